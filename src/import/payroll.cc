/*
 * Reads the comma-separated payroll statement file into Rows that follow the field layout of table
 * 63, and can replace that table's records with them. It also posts one statement into a
 * taxpayer's income and payment rows. PostPayrollStatement reuses the income lines an earlier
 * posting of the same payer wrote, so posting a statement again overwrites rather than doubles.
 * PayrollRun's set of written payment codes is shared across the statements of one run, so their
 * payments add up.
 */
#include "import/payroll.h"

#include <cctype>

#include "core/codepage.h"
#include "import/apply.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/upgrade.h"

namespace dodu::import {
namespace {

using core::Decimal;

constexpr int kPayrollTable = 63;

std::string TrimBlanksAndTabs(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

Status PayrollDamaged(size_t line) {
  return Status::Corrupt(core::Cp850("Arquivo FOLHA.TXT danificado (linha " + std::to_string(line) +
                                     "). Nada foi gravado."));
}

// Splits one line into its fields; false on an unclosed quote or text
// after a closing quote.
bool SplitFields(std::string_view line, std::vector<std::string>& out) {
  // Splits on commas. A field in double quotes keeps its inner text as it is, with no trimming. A
  // quote cannot appear inside a quoted field. A trailing comma yields one more, empty field.
  size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      field = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && line[i] != ',') return false;
    } else {
      const size_t comma = line.find(',', i);
      field = TrimBlanksAndTabs(
          line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
      i = comma == std::string_view::npos ? line.size() : comma;
    }
    out.push_back(std::move(field));
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

// A number of the file: digits with an optional sign and "." point, fitting
// `width` with `decimals` places. Blank is 0.
std::optional<Decimal> Number(const std::string& text, int width, int decimals) {
  // A lone "-" or "." has no digits and is rejected. For example, width 15 with 2 decimals leaves
  // 15 - 3 = 12 whole digits for the sign-free part.
  if (text.empty()) return Decimal();
  size_t i = text[0] == '-' ? 1 : 0;
  int whole = 0, places = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      (point ? places : whole)++;
    } else {
      return std::nullopt;
    }
  }
  // The sign is skipped by the scan, so it does not count against the width.
  if (whole + places == 0 || places > decimals) return std::nullopt;
  if (whole > width - (decimals > 0 ? decimals + 1 : 0)) return std::nullopt;
  return Decimal::Parse(text);
}

bool IsConvertedField(const std::string& name) {
  return name == "NOMECONTR" || name == "NOMEFONTE" || name == "COMPLENTA" || name == "OUTROS" ||
         name == "OUTROSEXC";
}

Row& Added(std::vector<Row>& rows, const std::string& cpf) {
  rows.emplace_back();
  rows.back().Set("CPF", cpf);
  return rows.back();
}

bool Positive(const Row& s, const char* field) { return s.NumberOf(field).Sign() > 0; }

// A payment of `code`: the first of the code gets the amount (added to what
// this run wrote there), or a new one named by the complementary text.
void AddPayment(const Row& s, const char* field, int code, const std::string& cpf,
             std::vector<Row>& payments, PayrollRun& run) {
  // Zero or negative amounts post nothing.
  if (!Positive(s, field)) return;
  const Decimal amount = s.NumberOf(field);
  for (Row& p : payments) {
    // Only the first payment row with this code is touched. If this run already wrote to it, the
    // amount is added; otherwise the old amount is overwritten. For example, two statements of 100
    // and 50 for the same code leave 150, whatever was there before the run.
    if (p.NumberOf("I6_3") != Decimal::FromInt(code)) continue;
    const bool ours = run.payment_codes_written.count(code) > 0;
    p.Set("I6_4", ours ? p.NumberOf("I6_4") + amount : amount);
    run.payment_codes_written.insert(code);
    return;
  }
  Row& p = Added(payments, cpf);
  p.Set("I6_1", s.TextOf("COMPLENTA")).Set("I6_3", Decimal::FromInt(code)).Set("I6_4", amount);
  run.payment_codes_written.insert(code);
}

}  // namespace

Result<std::vector<Row>> ReadPayrollFile(std::string_view bytes) {
  // Bytes from the first 0x1A on are ignored.
  if (size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  const store::Layout& layout = store::FindTable(kPayrollTable)->layout;
  std::vector<Row> out;
  size_t start = 0, number = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    // Blank lines are counted too, so the line number in an error matches the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimBlanksAndTabs(line).empty()) continue;
    std::vector<std::string> fields;
    // More fields than the layout has make the file damaged. Fewer fields are allowed, and the
    // missing ones read as blank, which is 0 for numbers.
    if (!SplitFields(line, fields) || fields.size() > layout.size()) return PayrollDamaged(number);
    Row r;
    for (size_t f = 0; f < layout.size(); ++f) {
      const store::FieldSpec& spec = layout[f];
      const std::string value = f < fields.size() ? fields[f] : "";
      if (spec.type == store::FieldType::kNumeric) {
        std::optional<Decimal> n = Number(TrimBlanksAndTabs(value), spec.length, spec.decimals);
        if (!n) return PayrollDamaged(number);
        r.Set(spec.name, *n);
        continue;
      }
      std::string text = core::Cp1252ToCp850(TrimBlanksAndTabs(value));
      if (spec.name == "CPF") {
        // The CPF is either empty or exactly eleven digits.
        if (!text.empty() &&
            (text.size() != 11 || text.find_first_not_of("0123456789") != std::string::npos)) {
          return PayrollDamaged(number);
        }
      }
      if (IsConvertedField(spec.name)) text = TrimBlanksAndTabs(core::ConvCar(text));
      // The text is cut to the field length only after conversion, so the conversion's output is
      // what must fit.
      if (text.size() > static_cast<size_t>(spec.length)) text.resize(spec.length);
      r.Set(spec.name, text);
    }
    out.push_back(std::move(r));
  }
  return out;
}

Result<int> ReplacePayrollTable(store::OpenerContext& ctx, store::WorkAreas& areas,
                                const std::vector<Row>& statements) {
  // Both steps must succeed before anything is read or written. Any failure is returned as it is,
  // without opening or changing the table.
  DODU_RETURN_IF_ERROR(store::CORRIGE(ctx, kPayrollTable).status());
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kPayrollTable, true));
  const store::WorkAreaId id = store::WorkAreaId::OfTable(kPayrollTable);
  store::WorkArea* area = areas.Get(id);
  if (area == nullptr) return Status::NotFound("table 63 is not open");
  std::vector<store::Record> records;
  std::vector<std::string> notes;
  Status st;
  for (const Row& r : statements) {
    store::Record rec = area->table().BlankRecord();
    st = FillRecord(rec, r, notes);
    // The first row that FillRecord cannot fill stops the loop, and the table is then left
    // unchanged.
    if (!st.ok()) break;
    records.push_back(std::move(rec));
  }
  // One rewrite beside the table and a rename: a kill leaves the old
  // statements or the new ones, never an emptied table.
  if (st.ok()) st = area->table().ReplaceAll(records);
  // The area is closed whether or not the replacement succeeded. On success, the number of records
  // written is returned.
  areas.Close(id);
  if (!st.ok()) return st;
  return static_cast<int>(records.size());
}

void PostPayrollStatement(const Row& s, const std::string& cpf, std::vector<Row>& income,
                          std::vector<Row>& payments, PayrollRun& run) {
  const std::string payer = s.TextOf("CNPJFONTE");
  // The main line is the first "J" income row whose payer matches once blanks and tabs are
  // trimmed. A new row is added when none matches.
  Row* line = nullptr;
  for (Row& r : income) {
    if (r.TextOf("I1_1") == "J" && TrimBlanksAndTabs(r.TextOf("I1_3")) == TrimBlanksAndTabs(payer)) {
      line = &r;
      break;
    }
  }
  if (line == nullptr) line = &Added(income, cpf);
  line->Set("I1_1", std::string("J")).Set("I1_2", s.TextOf("NOMEFONTE")).Set("I1_3", payer);
  static const char* const kMap[][2] = {
      {"I1_4", "RENDIMENT"},  {"I1_5", "IRRETIDO"},   {"I1_6", "PREVOFICA"},
      {"I1_7", "DECIMO3RO"},  {"I1_15", "LUCRODIV"},  {"I1_16", "SOCIO"},
      {"I1_17", "ISENTOAPO"}, {"I1_18", "PENSAOREC"}, {"I1_30", "IDENIZA"}};
  for (const auto& [to, from] : kMap) line->Set(to, s.NumberOf(from));
  // Rows are added below: the main line is kept by its place.
  const size_t main_line = static_cast<size_t>(line - income.data());
  // A further line of the same payer: the one an earlier transfer of this
  // statement wrote (same payer and description) is overwritten, so that a
  // statement transferred twice is not counted twice.
  auto another = [&](const char* field, const char* amount, const char* text) {
    Row* found = nullptr;
    for (size_t i = 0; i < income.size(); ++i) {
      Row& r = income[i];
      // The match needs the same payer and the same description in I1_35, and a positive amount
      // already in the target field.
      if (i != main_line && r.TextOf("I1_1") == "J" && TrimBlanksAndTabs(r.TextOf("I1_3")) == TrimBlanksAndTabs(payer) &&
          TrimBlanksAndTabs(r.TextOf("I1_35")) == TrimBlanksAndTabs(s.TextOf(text)) && r.NumberOf(field).Sign() > 0) {
        found = &r;
        break;
      }
    }
    Row& r = found != nullptr ? *found : Added(income, cpf);
    r.Set("I1_1", std::string("J")).Set("I1_2", s.TextOf("NOMEFONTE")).Set("I1_3", payer);
    r.Set(field, s.NumberOf(amount)).Set("I1_35", s.TextOf(text));
    return &r;
  };
  Row* last = line;
  // The main line carries the first of the daily allowances, the other income and the exempt other
  // income that is positive. Each later one goes to a line of its own, and `last` ends on the line
  // written last.
  if (Positive(s, "DIARIAS")) {
    line->Set("I1_35", std::string("DIARIAS E AJUDA DE CUSTO")).Set("I1_9", s.NumberOf("DIARIAS"));
    if (Positive(s, "VALOUTRO")) last = another("I1_9", "VALOUTRO", "OUTROS");
    if (Positive(s, "VALOUTRE")) last = another("I1_34", "VALOUTRE", "OUTROSEXC");
  } else if (Positive(s, "VALOUTRO")) {
    line->Set("I1_35", s.TextOf("OUTROS")).Set("I1_9", s.NumberOf("VALOUTRO"));
    if (Positive(s, "VALOUTRE")) last = another("I1_34", "VALOUTRE", "OUTROSEXC");
  } else if (Positive(s, "VALOUTRE")) {
    line->Set("I1_34", s.NumberOf("VALOUTRE")).Set("I1_35", s.TextOf("OUTROSEXC"));
  }
  if (Positive(s, "VALRENRRA") || Positive(s, "VALMOLRRA")) {
    // The serious-illness part of the cumulative income adds to the pension
    // the statement wrote on that line, which it replaced before.
    if (Positive(s, "VALMOLRRA")) {
      // The amount is added to the I1_18 already on that line rather than replacing it.
      last->Set("I1_18", last->NumberOf("I1_18") + s.NumberOf("VALMOLRRA"));
    }
    Row* earlier = nullptr;
    for (Row& r : income) {
      // With no break, the last "A" row of the payer is the one reused.
      if (r.TextOf("I1_1") == "A" && TrimBlanksAndTabs(r.TextOf("I1_3")) == TrimBlanksAndTabs(payer)) earlier = &r;
    }
    Row& a = earlier != nullptr ? *earlier : Added(income, cpf);
    a.Set("I1_1", std::string("A")).Set("I1_11", std::string("S")).Set("I1_36", std::string("12"));
    a.Set("TIPOCR", std::string("N")).Set("I1_2", s.TextOf("NOMEFONTE")).Set("I1_3", payer);
    a.Set("I1_21", s.NumberOf("QTDMES"));
    // The taxable cumulative income is net of VALACAO. For example, 10000 with 1500 gives 8500.
    a.Set("I1_4", s.NumberOf("VALRENRRA") - s.NumberOf("VALACAO"));
    a.Set("I1_5", s.NumberOf("VALIRFRRA")).Set("I1_6", s.NumberOf("VALPRERRA"));
    a.Set("I1_12", s.NumberOf("VALPENRRA"));
  }
  // Each payment is posted only when its statement field is positive; see AddPayment.
  AddPayment(s, "PENSAOPAG", 30, cpf, payments, run);
  AddPayment(s, "PREVPRIVA", 38, cpf, payments, run);
}

}  // namespace dodu::import
