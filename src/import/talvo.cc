/*
 * Reads the cash-book program's TLM tables and turns each marked taxpayer's rows into a
 * TaxpayerPlan: fields to set, rows to replace, append or update, and the kinds of row that give
 * way. ReadTalvo loads all eight tables once; it fails when a required one is missing and records
 * a cp850 line for each optional one. TalvoTaxpayer builds a plan from those rows without touching
 * the store, in this order: register, income lines, monthly values (only when TLM1's automatic
 * flag is set), payments, declaration fields and rural activity. TalvoMarked hands that function
 * to the shared carry-over loop, which writes each plan.
 */
#include "import/talvo.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/codepage.h"
#include "import/internal/carry_over_parts.h"
#include "import/internal/convert_util.h"
#include "import/internal/source_text.h"

namespace dodu::import {
namespace {

using core::Decimal;

// Talvo's tables by their number.
constexpr int kTlmDeclaration = 1;
constexpr int kTlmLines = 2;
constexpr int kTlmPayments = 6;
// The static_assert below holds this to 9, so the file ReadTalvo builds from it is "TLM9.DBF", and
// its rows are found as this year's register number.
constexpr int kTlmRegister = kRegisterTable;  // TLM9, listed as the origin register
constexpr int kTlmRuralResults = 10;
constexpr int kTlmProperties = 15;
constexpr int kTlmMonthly = 16;
constexpr int kTlmBanks = 17;
static_assert(kTlmRegister == 9);

// A table whose absence only drops part of the data; `what` is spliced into the message ReadTalvo
// adds to `missing`.
struct OptionalTlm {
  int number;
  const char* what;  // what is not imported without it
};
// Any table ReadTalvo reads that is not listed here (1, 2, 6 and 9) is required, and its absence
// fails the whole read.
constexpr OptionalTlm kOptionalTlm[] = {
    {kTlmRuralResults, "resultados da atividade rural"},
    {kTlmProperties, "dados da atividade rural"},
    {kTlmMonthly, "valores mensais do carnê-leão"},
    {kTlmBanks, "dados das contas bancárias rurais"},
};

// Zero-pads a month 1 to 12 into the suffix of a monthly field, e.g. 3 gives "03", so I1_4 + "03"
// names I1_403.
std::string TwoDigits(int n) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// A code that one version keeps as text and another as a number.
std::string CodeText(const Row& r, std::string_view name) {
  // A missing field gives "", which matches no code. A Decimal goes through ToString and any other
  // cell is read as trimmed text, so a caller can compare either form with one string.
  const Cell* c = r.Get(name);
  if (c == nullptr) return "";
  if (const auto* d = std::get_if<Decimal>(c)) return d->ToString();
  return internal::TrimBlanks(r.TextOf(name));
}

// Talvo's field `from` into this year's `to`, when both are there.
void CopyAs(Row& out, const Row& origin, int table,
            std::initializer_list<std::pair<const char*, const char*>> names) {
  // Each pair is {this year's name, Talvo's name}. A field missing from the origin, or unknown to
  // this year's `table`, is skipped and leaves `out` without it.
  for (const auto& [to, from] : names) {
    const Cell* c = origin.Get(from);
    if (c != nullptr && internal::HasField(table, to)) out.Set(to, *c);
  }
}

// Whether TLM1's automatic-calculation flag (CAL_AUTO) is set, whatever type
// the version keeps it in.
bool AutomaticMonths(const Row* decl) {
  // A missing declaration or field counts as not set. A bool is taken as is and a number counts
  // when non-zero. Text counts when, trimmed and upper-cased, it reads "S" or "T", so " s" counts
  // too.
  if (decl == nullptr) return false;
  const Cell* c = decl->Get("CAL_AUTO");
  if (c == nullptr) return false;
  if (const auto* b = std::get_if<bool>(c)) return *b;
  if (const auto* d = std::get_if<Decimal>(c)) return !d->IsZero();
  const std::string t = internal::Upper(internal::TrimBlanks(decl->TextOf("CAL_AUTO")));
  return t == "S" || t == "T";
}

// A one-field row naming a kind of row; it is pushed into the plan's replaced_kinds so the
// taxpayer's rows matching it give way.
Row Kind(const char* field, std::string value) {
  Row r;
  r.Set(field, std::move(value));
  return r;
}

// Register: the common fields, the country from UF; status, model, working
// time and data size only for a taxpayer added now.
void TalvoRegister(const Row& reg, TaxpayerPlan& plan) {
  Row common;
  internal::CommonRegister(reg, common);
  // TEM_USO and TAM_USO go to the fields set only for a taxpayer added now; every other common
  // field is set for all.
  for (const auto& [name, cell] : common.cells()) {
    if (name == "TEM_USO" || name == "TAM_USO") {
      plan.register_new_fields.Set(name, cell);
    } else {
      plan.register_fields.Set(name, cell);
    }
  }
  Row& r = plan.register_fields;
  const std::string uf = internal::TrimBlanks(reg.TextOf("UF"));
  // "EX" marks a taxpayer abroad and blanks UF. Any other value, blank included, is kept as a
  // state in Brazil.
  if (uf == "EX") {
    r.Set("EXTERIOR", std::string("S")).Set("EBRASIL", std::string("N")).Set("UF", std::string());
  } else {
    r.Set("EXTERIOR", std::string("N")).Set("EBRASIL", std::string("S")).Set("UF", uf);
  }
  r.Set("I9_5", std::string("N"));
  plan.register_new_fields.Set("ESTATUS", internal::Int(4));
  plan.register_new_fields.Set("USAPADRAO", std::string("N"));
}

// Income lines (table 02), each kind written replacing the taxpayer's lines
// of that kind; "L" and "F" always give way.
void TalvoIncome(const std::vector<Row>& origin, TaxpayerPlan& plan) {
  // "R" lines are left for the rural cash book (TalvoRural) and "A" lines are dropped. Seeding
  // `kinds` with L and F makes those kinds give way even when Talvo has no such line.
  std::vector<Row>& out = plan.replace[kIncomeTable];
  std::vector<std::string> kinds = {"L", "F"};
  for (const Row& o : origin) {
    const std::string kind = internal::TrimBlanks(o.TextOf("I1_1"));
    if (kind == "R" || kind == "A") continue;
    Row r;
    r.Set("CPF", plan.cpf);
    internal::CopyFields(r, o, kIncomeTable, {"I1_1", "I1_2", "I1_3", "I1_8"});
    // For J, F and L the year's totals are read from the thirteenth-month fields. For L and F, a
    // blank account I1_41 comes from CDCONTA: "1001" gives "T", "1002" gives "A", any other gives
    // "".
    if (kind == "J" || kind == "F" || kind == "L") {
      // The thirteenth-month fields hold the year's totals.
      CopyAs(r, o, kIncomeTable,
             {{"I1_4", "I1_413"}, {"I1_5", "I1_513"}, {"I1_6", "I1_613"}, {"I1_7", "I1_713"}});
      if (kind != "J") {
        internal::CopyFields(r, o, kIncomeTable, {"TIPOCR", "DT_LC"});
        std::string account = internal::TrimBlanks(o.TextOf("I1_41"));
        if (account.empty()) {
          const std::string code = CodeText(o, "CDCONTA");
          account = code == "1001" ? "T" : code == "1002" ? "A" : "";
        }
        r.Set("I1_41", account);
      }
    } else {
      // For the other kinds, the totals are the sums of months 01 to 12, e.g. I1_401 = 100 and
      // I1_402 = 50 give I1_4 = 150. A monthly field is copied only when the origin has it.
      Decimal received, withheld;
      for (int mm = 1; mm <= 12; ++mm) {
        const std::string m = TwoDigits(mm);
        received = received + o.NumberOf("I1_4" + m);
        withheld = withheld + o.NumberOf("I1_5" + m);
        if (o.Get("I1_4" + m) != nullptr) r.Set("I1_4" + m, o.NumberOf("I1_4" + m));
        if (o.Get("I1_5" + m) != nullptr) r.Set("I1_5" + m, o.NumberOf("I1_5" + m));
      }
      r.Set("I1_4", received).Set("I1_5", withheld);
    }
    CopyAs(r, o, kIncomeTable, {{"I1_40", "CPFBENF"}});
    r.Set("I1_11", std::string("S"));
    // Each kind is recorded once, after L and F, in the order it first appears.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    out.push_back(std::move(r));
  }
  for (const std::string& k : kinds) plan.replaced_kinds[kIncomeTable].push_back(Kind("I1_1", k));
}

// Payments (table 06) with their months; code 69 is the complementary tax of
// the declaration. Each code written replaces the taxpayer's payments of it.
Decimal TalvoPayments(const std::vector<Row>& origin, TaxpayerPlan& plan) {
  // Codes 0, 39 and 50 are dropped. Code 69 writes no row; its months are summed into the
  // complementary tax, e.g. months 03 = 200 and 04 = 100 add 300. I6_4 gets the year's sum of
  // every other code.
  Decimal complementary;
  std::vector<int> codes;
  std::vector<Row>& out = plan.replace[kPaymentTable];
  for (const Row& o : origin) {
    const int code = internal::IntOf(o, "I6_3");
    if (code == 0 || code == 39 || code == 50) continue;
    Decimal year;
    for (int mm = 1; mm <= 12; ++mm) year = year + o.NumberOf("I6_4" + TwoDigits(mm));
    if (code == 69) {
      complementary = complementary + year;
      continue;
    }
    Row r;
    internal::CopyFields(r, o, kPaymentTable, {"I6_1", "I6_2", "I6_3", "I6_6"});
    for (int mm = 1; mm <= 12; ++mm) {
      const std::string f = "I6_4" + TwoDigits(mm);
      r.Set(f, o.NumberOf(f));
    }
    r.Set("I6_4", year).Set("CPF", plan.cpf);
    out.push_back(std::move(r));
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  // Only codes actually written give way, so code 69 and the dropped codes leave the taxpayer's
  // payments untouched.
  for (int c : codes) plan.replaced_kinds[kPaymentTable].push_back(Kind("I6_3", std::to_string(c)));
  return complementary;
}

// The monthly carnê-leão rows, one per month (MES), into one record of table
// 12 for the holder, replacing his.
void TalvoMonths(const std::vector<Row>& rows, TaxpayerPlan& plan) {
  // With no monthly rows, table 12 gets neither a record nor a replacement, and the taxpayer's
  // record stays.
  if (rows.empty()) return;
  Row r;
  r.Set("CPF", plan.cpf).Set("CPFDEPEN", std::string());
  for (const Row& o : rows) {
    const int month = internal::IntOf(o, "MES");
    if (month < 1 || month > 12) continue;
    // I2_k of month m goes into I2_k + mm, e.g. MES 3 and I2_2 give I2_203. A later row of the
    // same month overwrites an earlier one.
    for (int k = 1; k <= 6; ++k) {
      const std::string from = "I2_" + std::to_string(k);
      r.Set(from + TwoDigits(month), o.NumberOf(from));
    }
  }
  plan.replace[12].push_back(std::move(r));
  // A blank CPFDEPEN is the holder's record, which is replaced by the one built here.
  plan.replaced_kinds[12].push_back(Kind("CPFDEPEN", ""));
}

// The rural activity in Brazil: properties, results, bank accounts and the
// cash book of the "R" lines.
void TalvoRural(const TalvoOrigin& origin, const Row* decl, const TalvoAnswers& answers,
                TaxpayerPlan& plan) {
  const std::vector<Row>& properties = origin.tables.Of(kTlmProperties, plan.cpf);
  // Without TLM15 rows for the taxpayer, nothing rural is written: no TEMRURAL, and no results,
  // accounts or cash book.
  if (properties.empty()) return;
  const std::string cpf = plan.cpf;
  plan.register_fields.Set("TEMRURAL", std::string("S"));
  if (internal::HasField(kRegisterTable, "ATV_BRASIL")) {
    plan.register_fields.Set("ATV_BRASIL", std::string("S"));
  }
  const Row brazil = Kind("ATV_BRASIL", "S");

  std::vector<Row> props;
  for (const Row& o : properties) {
    Row r;
    r.Set("CPF", cpf).Set("ATV_BRASIL", std::string("S"));
    CopyAs(r, o, kRuralPropertyTable,
           {{"I2R_01", "I2_01"}, {"I2R_02", "I2_02"}, {"I2R_03", "I2_03"}, {"I2R_04", "I2_04"},
            {"I2R_05", "I2_05"}, {"I2R_06", "I2_06"}, {"I2R_07", "I2_07"}});
    // The location and contract fields are copied only when this year's property table has CAEPF.
    if (internal::HasField(kRuralPropertyTable, "CAEPF")) {
      internal::CopyFields(r, o, kRuralPropertyTable,
                           {"CAEPF", "INSCR_ES", "NUM_IMR", "COMP_IMR", "DISTR_IMR", "UF_IMR",
                            "CODM_IMR", "CEP_IMR", "TIPO_CONTR", "CPF_CONTR", "NOME_CONTR",
                            "PERC_CONTR"});
    }
    props.push_back(std::move(r));
  }
  if (answers.replace_properties) {
    plan.replace[kRuralPropertyTable] = std::move(props);
    plan.replaced_kinds[kRuralPropertyTable].push_back(brazil);
  } else {
    // Kept when the taxpayer has them; a taxpayer without any gets Talvo's.
    plan.append[kRuralPropertyTable] = std::move(props);
    plan.append_when_empty.insert(kRuralPropertyTable);
  }

  Row result;
  const std::vector<Row>& results = origin.tables.Of(kTlmRuralResults, cpf);
  // Only the first TLM10 row of the taxpayer is used. OPTA's presence decides whether the fields
  // that go with it are copied.
  if (!results.empty()) {
    const Row& o = results.front();
    CopyAs(result, o, kRuralResultTable,
           {{"I4R_04", "I4_04"}, {"I4R_07", "I4_07"}, {"I5_09", "I5_09"}, {"I5_10", "I5_10"}});
    if (o.Get("OPTA") != nullptr) {
      CopyAs(result, o, kRuralResultTable,
             {{"I4R_01", "I4_01"}, {"I4R_02", "I4_02"}, {"I4R_03", "I4_03"}, {"I4R_05", "I4_05"},
              {"I4R_06", "I4_06"}, {"OPT_20", "OPTA"}});
    }
    for (int mm = 1; mm <= 12; ++mm) {
      for (const char* side : {"OR", "OD"}) {
        const std::string f = "I3_" + TwoDigits(mm) + side;
        if (o.Get(f) != nullptr && internal::HasField(kRuralResultTable, f)) {
          result.Set(f, o.NumberOf(f));
        }
      }
    }
  }
  // The accountant's fields come from TLM1 only in a version that has TIPO_LANCA.
  if (decl != nullptr && decl->Get("TIPO_LANCA") != nullptr) {
    internal::CopyFields(result, *decl, kRuralResultTable,
                         {"TIPO_LANCA", "NOME_CONT", "CPFCNPJ_CO", "CRC_CONT", "EMAIL_CONT",
                          "FONE_CONT"});
  }
  // The results are merged into the row keyed ATV_BRASIL "S" only when something was copied.
  if (!result.empty()) {
    plan.update[kRuralResultTable].push_back({"ATV_BRASIL", "S", std::move(result)});
  }

  // The accounts are replaced only when TLM17 was read. If it was, but holds no rows for this CPF,
  // the taxpayer's Brazil accounts give way to none.
  if (origin.tables.tables.count(kTlmBanks)) {
    std::vector<Row>& banks = plan.replace[kRuralBankTable];
    for (const Row& o : origin.tables.Of(kTlmBanks, cpf)) {
      Row r;
      r.Set("CPF", cpf).Set("ATV_BRASIL", std::string("S"));
      internal::CopyFields(r, o, kRuralBankTable,
                           {"COD_CONTA", "NRO_BANCO", "NOM_BANCO", "NRO_AGENC", "NRO_CONTA",
                            "PAIS_CTA"});
      banks.push_back(std::move(r));
    }
    plan.replaced_kinds[kRuralBankTable].push_back(brazil);
  }

  // The Brazil cash book is replaced whenever properties exist, and is emptied when no "R" line
  // has a non-zero I1_413.
  std::vector<Row>& book = plan.replace[kRuralLedgerTable];
  const bool with_documents = internal::HasField(kRuralLedgerTable, "TIPODOC");
  for (const Row& o : origin.tables.Of(kTlmLines, cpf)) {
    if (internal::TrimBlanks(o.TextOf("I1_1")) != "R" || o.NumberOf("I1_413").IsZero()) continue;
    Row r;
    r.Set("CPF", cpf).Set("ATV_BRASIL", std::string("S"));
    internal::CopyFields(r, o, kRuralLedgerTable, {"DT_LC", "TIPOCR"});
    CopyAs(r, o, kRuralLedgerTable, {{"DESCR", "I1_2"}, {"VALOR", "I1_413"}});
    if (with_documents) {
      CopyAs(r, o, kRuralLedgerTable, {{"ID_PARTIC", "I1_3"}});
      internal::CopyFields(r, o, kRuralLedgerTable, {"TIPODOC", "COD_CONTA", "NUM_DOC", "NROIMO"});
    }
    book.push_back(std::move(r));
  }
  plan.replaced_kinds[kRuralLedgerTable].push_back(brazil);
}

}  // namespace

Result<TalvoOrigin> ReadTalvo(platform::Env& env, const std::string& folder) {
  std::vector<internal::OriginTable> tables;
  for (int n : {kTlmDeclaration, kTlmLines, kTlmPayments, kTlmRegister, kTlmRuralResults,
                kTlmProperties, kTlmMonthly, kTlmBanks}) {
    tables.push_back({n, "TLM" + std::to_string(n) + ".DBF"});
  }
  std::vector<int> missing;
  TalvoOrigin out;
  // ReadOriginTables reports in `missing` the numbers of the tables not found. The first required
  // one among them ends the read; each optional one adds a line.
  DODU_ASSIGN_OR_RETURN(out.tables, internal::ReadOriginTables(env, folder, tables, &missing));
  for (int n : missing) {
    const OptionalTlm* optional = nullptr;
    for (const OptionalTlm& o : kOptionalTlm) {
      if (o.number == n) optional = &o;
    }
    const std::string name = "TLM" + std::to_string(n);
    if (optional == nullptr) {
      return Status::NotFound(
          core::Cp850("A pasta " + folder + " não contém a tabela " + name + " do Talvo."));
    }
    out.missing.push_back(core::Cp850("Tabela " + name + " do Talvo não encontrada: " +
                                      optional->what + " não importados"));
  }
  return out;
}

Result<TaxpayerPlan> TalvoTaxpayer(const TalvoOrigin& origin, const std::string& cpf,
                                   const TalvoAnswers& answers, const ConversionInputs& in) {
  // A CPF absent from TLM9 fails. The first TLM1 row, if any, is the declaration; AgreeToConvert
  // may refuse it before any plan exists.
  const Row* reg = origin.tables.Register(cpf);
  if (reg == nullptr) {
    return Status::NotFound(core::Cp850("CPF " + cpf + " não cadastrado no Talvo"));
  }
  const std::vector<Row>& decls = origin.tables.Of(kTlmDeclaration, cpf);
  const Row* decl = decls.empty() ? nullptr : &decls.front();
  DODU_RETURN_IF_ERROR(internal::AgreeToConvert(decl, in));
  TaxpayerPlan plan;
  plan.cpf = cpf;
  plan.name = reg->TextOf("NOMECONTR");
  TalvoRegister(*reg, plan);
  TalvoIncome(origin.tables.Of(kTlmLines, cpf), plan);
  const bool automatic = AutomaticMonths(decl);
  if (automatic) TalvoMonths(origin.tables.Of(kTlmMonthly, cpf), plan);
  const Decimal complementary = TalvoPayments(origin.tables.Of(kTlmPayments, cpf), plan);
  Row& d = plan.declaration_fields;
  // CAL_AUTO is written as 2 when TLM1's flag is set and 3 otherwise. I13_31 is written only for a
  // positive complementary tax.
  d.Set("CPF", cpf).Set("CAL_AUTO", internal::Int(automatic ? 2 : 3));
  if (complementary > Decimal()) d.Set("I13_31", complementary);
  // The rural activity comes for every taxpayer converted, after the monthly
  // values and the payments.
  TalvoRural(origin, decl, answers, plan);
  return plan;
}

Counters TalvoMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                     const TalvoOrigin& origin, const std::vector<ListingEntry>& entries,
                     const TalvoAnswers& answers, const ConversionInputs& in,
                     RunObserver& observer) {
  // The lambda ignores the existing records and passes on the inputs the loop hands it (`asking`),
  // not `in`.
  return internal::CarryOverLoop(
      ctx, areas, origin.tables, entries, in, observer, answers.replace_books,
      [&](const std::string& cpf, const Existing&, const ConversionInputs& asking) {
        return TalvoTaxpayer(origin, cpf, answers, asking);
      });
}

}  // namespace dodu::import
