// Records 40 and 42: the monthly stock and fund statements of the holder and
// of each dependant, stored as the statement screens store them. The typed
// lines of each person's statement are filled from the file, the statement is
// recomputed (tax::LoadStatement) and its non-empty lines become rows of
// table 07, so that an imported statement computes as a typed one.
#include <cstdio>
#include <map>

#include "import/internal/convert_parts.h"
#include "import/internal/convert_util.h"
#include "tax/variable_income.h"

namespace dodu::import::internal {
namespace {

using core::Decimal;

std::string ReceiptMonthField(int m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "REC_MES%02d", m);
  return buf;
}

std::string LineField(char prefix, int line) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%c%02d", prefix, line);
  return buf;
}

// The person of a statement record: blank for the holder, else the
// dependant's CPF.
std::string PersonOf(const ParsedRecord& r) {
  if (r.Text("DEPENDENT") != "S") return std::string();
  return r.Text("CPF_DEPE");
}

// A carried loss is kept negative in the statement (lines 15 and fund line
// 2), as the screen holds it; the file gives it as a positive amount.
Decimal Loss(const Decimal& file_amount) {
  return file_amount > Decimal() ? -file_amount : Decimal();
}

// The typed lines of one person's statements, by column.
struct Typed {
  std::string person;
  std::vector<tax::VariableIncomeRow> rows;

  tax::MonthAmounts& Line(char column, int line) {
    for (tax::VariableIncomeRow& r : rows) {
      if (r.line == line && r.column[0] == column) return r.months;
    }
    tax::VariableIncomeRow r;
    r.line = line;
    r.column = std::string(1, column);
    r.person = person;
    rows.push_back(r);
    return rows.back().months;
  }
};

tax::VariableIncomeRow AsRow(const std::string& person, char column, int line,
                             const tax::MonthAmounts& months) {
  tax::VariableIncomeRow r;
  r.line = line;
  r.column = std::string(1, column);
  r.person = person;
  r.months = months;
  return r;
}

Row StoredRow(const std::string& cpf, const std::string& person, char column, int line,
              const tax::MonthAmounts& months) {
  Row row;
  row.Set("CPF", cpf)
      .Set("TIPO_BEM", Int(tax::kVariableIncomeKind))
      .Set("BEM_NRO", Int(0))
      .Set("RVAR_NRO", Int(line))
      .Set("DAY_TRADE", std::string(1, column))
      .Set("CPF_DEPE", person);
  for (int m = 1; m <= 12; ++m) row.Set(ReceiptMonthField(m), months[m - 1]);
  return row;
}

// The common and day-trade statements of a person recomputed from the typed
// lines. The two read each other's lines (the common tax into the day-trade
// statement, the day-trade tax into the common one): each is recomputed over
// the other as last stored, day trade first, as the screen saves them.
void StoreStock(const std::string& cpf, const Typed& typed, std::vector<Row>& out) {
  std::vector<tax::VariableIncomeRow> common, day_trade;
  for (const tax::VariableIncomeRow& r : typed.rows) {
    (r.column[0] == tax::kCommonColumn ? common : day_trade).push_back(r);
  }
  auto stored = [&](char column, const std::vector<tax::VariableIncomeRow>& own,
                    const std::vector<tax::VariableIncomeRow>& other) {
    std::vector<tax::VariableIncomeRow> all = own;
    all.insert(all.end(), other.begin(), other.end());
    std::vector<tax::VariableIncomeRow> lines;
    for (const tax::StoredLine& l :
         tax::LinesToStore(tax::LoadStatement(all, column, typed.person))) {
      lines.push_back(AsRow(typed.person, column, l.line, l.months));
    }
    return lines;
  };
  std::vector<tax::VariableIncomeRow> dt = stored(tax::kDayTradeColumn, day_trade, common);
  std::vector<tax::VariableIncomeRow> cm = stored(tax::kCommonColumn, common, dt);
  dt = stored(tax::kDayTradeColumn, day_trade, cm);
  for (const auto* part : {&cm, &dt}) {
    for (const tax::VariableIncomeRow& r : *part)
      out.push_back(StoredRow(cpf, r.person, r.column[0], r.line, r.months));
  }
}

// The fund statement of a person: its non-empty lines, and lines 1 and 6
// also when all their months are zero.
void StoreFund(const std::string& cpf, const Typed& typed, std::vector<Row>& out) {
  const tax::Statement s = tax::LoadStatement(typed.rows, tax::kFundColumn, typed.person);
  const std::vector<tax::StoredLine> lines = tax::LinesToStore(s);
  for (int line = 1; line <= tax::kFundLines; ++line) {
    const tax::StoredLine* value = nullptr;
    for (const tax::StoredLine& l : lines) {
      if (l.line == line) value = &l;
    }
    if (value != nullptr) {
      out.push_back(StoredRow(cpf, typed.person, tax::kFundColumn, line, value->months));
    } else if (line == 1 || line == 6) {
      out.push_back(StoredRow(cpf, typed.person, tax::kFundColumn, line, tax::MonthAmounts{}));
    }
  }
}

// The persons of a run of records in file order, each with its records: a
// record of another person than the one being collected starts that person.
std::vector<std::pair<std::string, std::vector<const ParsedRecord*>>> ByPerson(
    const std::vector<const ParsedRecord*>& records) {
  std::vector<std::pair<std::string, std::vector<const ParsedRecord*>>> out;
  for (const ParsedRecord* r : records) {
    const std::string person = PersonOf(*r);
    if (out.empty() || out.back().first != person) out.push_back({person, {}});
    out.back().second.push_back(r);
  }
  return out;
}

void StockStatements(const DeclarationFile& file, std::vector<Row>& out) {
  const bool current = file.exercise == Exercise::kCurrent;
  for (const auto& [person, records] : ByPerson(file.OfType("40"))) {
    Typed t{person, {}};
    for (const ParsedRecord* r : records) {
      const int m = r->Int("MONTH");
      if (!current) {
        // Only December's carried losses continue into the new year.
        if (m != 12) continue;
        t.Line(tax::kCommonColumn, 15)[0] = Loss(r->Number("LOSS_COMMON"));
        t.Line(tax::kDayTradeColumn, 15)[0] = Loss(r->Number("LOSS_DAY_TRADE"));
        continue;
      }
      for (int line = 1; line <= 13; ++line) {
        t.Line(tax::kCommonColumn, line)[m - 1] = r->Number(LineField('C', line));
        t.Line(tax::kDayTradeColumn, line)[m - 1] = r->Number(LineField('D', line));
      }
      t.Line(tax::kCommonColumn, 28)[m - 1] = r->Number("TAX_PAID");
      t.Line(tax::kCommonColumn, 24)[m - 1] = r->Number("LAW_WITHHELD");
      // The day-trade tax withheld in the month is line 21, where the screen
      // types it; line 22 is the withholding carried from earlier months.
      t.Line(tax::kDayTradeColumn, 21)[m - 1] = r->Number("DT_WITHHELD");
      if (m == 1) {
        t.Line(tax::kCommonColumn, 15)[0] = Loss(r->Number("LOSS_COMMON"));
        t.Line(tax::kDayTradeColumn, 15)[0] = Loss(r->Number("LOSS_DAY_TRADE"));
        t.Line(tax::kDayTradeColumn, 22)[0] = r->Number("DT_EARLIER");
        t.Line(tax::kCommonColumn, 25)[0] = r->Number("LAW_EARLIER");
      }
    }
    StoreStock(file.cpf(), t, out);
  }
}

void FundStatements(const DeclarationFile& file, std::vector<Row>& out) {
  const bool current = file.exercise == Exercise::kCurrent;
  for (const auto& [person, records] : ByPerson(file.OfType("42"))) {
    Typed t{person, {}};
    t.Line(tax::kFundColumn, 1);
    t.Line(tax::kFundColumn, 6);
    for (const ParsedRecord* r : records) {
      const int m = r->Int("MONTH");
      if (!current) {
        if (m == 12) t.Line(tax::kFundColumn, 2)[0] = Loss(r->Number("LOSS"));
        continue;
      }
      t.Line(tax::kFundColumn, 1)[m - 1] = r->Number("NET");
      t.Line(tax::kFundColumn, 6)[m - 1] = r->Number("LINE6");
      if (m == 1) t.Line(tax::kFundColumn, 2)[0] = Loss(r->Number("LOSS"));
    }
    // A previous-exercise file carries only the loss into the new year.
    if (!current) {
      std::vector<tax::VariableIncomeRow> kept;
      for (const tax::VariableIncomeRow& row : t.rows)
        if (row.line == 2 && !row.months[0].IsZero()) kept.push_back(row);
      if (kept.empty()) continue;
      t.rows = kept;
    }
    StoreFund(file.cpf(), t, out);
  }
}

}  // namespace

bool ConvertVariableIncome(const DeclarationFile& file, TaxpayerPlan& plan) {
  const bool stock = !file.OfType("40").empty();
  const bool funds = !file.OfType("42").empty();
  if (!stock && !funds) return false;
  std::vector<Row>& rows = plan.replace[kGainTable];
  std::vector<Row>& kinds = plan.replaced_kinds[kGainTable];
  Row kind;
  kind.Set("TIPO_BEM", std::to_string(tax::kVariableIncomeKind));
  // The first record 40 replaces every statement of the taxpayer; a file with
  // fund records only, the fund statements.
  if (!stock) kind.Set("DAY_TRADE", std::string(1, tax::kFundColumn));
  kinds.push_back(kind);
  StockStatements(file, rows);
  FundStatements(file, rows);
  return true;
}

}  // namespace dodu::import::internal
