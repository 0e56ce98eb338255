// Records 50 to 56: the rural activity's properties (table 16), results by
// activity (table 15), herd, assets (table 17) and debts (table 18).
#include <cstdio>
#include <map>

#include "import/internal/convert_parts.h"
#include "import/internal/convert_util.h"
#include "import/internal/source_text.h"
#include "tax/rural.h"

namespace dodu::import::internal {
namespace {

using core::Decimal;
using core::Rounding;

// "S" for a record of the activity in Brazil (flag "0"), "N" abroad.
std::string Activity(const ParsedRecord& r) { return r.Text("FLAG") == "0" ? "S" : "N"; }

std::string MonthField(int m, const char* suffix) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "I3_%02d%s", m, suffix);
  return buf;
}

// The herd's field suffix by kind (1 cattle .. 5 others); nullptr otherwise.
const char* HerdSuffix(int kind) {
  static constexpr const char* kSuffixes[] = {"B", "S", "C", "A", "V1"};
  return kind >= 1 && kind <= 5 ? kSuffixes[kind - 1] : nullptr;
}

void Properties(const DeclarationFile& file, std::vector<Row>& out) {
  std::map<std::string, int> numbers;
  for (const ParsedRecord* r : file.OfType("50")) {
    const std::string activity = Activity(*r);
    Row p;
    p.Set("CPF", file.cpf()).Set("ATV_BRASIL", activity);
    p.Set("I2R_00", Int(++numbers[activity]));
    CopyText(p, *r, {"I2R_03", "I2R_01", "I2R_06"});
    CopyNumber(p, *r, {"I2R_02", "I2R_04", "I2R_05", "I2R_07"});
    out.push_back(std::move(p));
  }
}

// Record 56 fills the next property abroad that has no country yet; a record
// without one is not stored. The 20 % option abroad is worked out as the
// property screen works it out, at the settings' dollar rate.
void ResultsAbroad(const DeclarationFile& file, const Decimal& dollar_rate,
                   std::vector<Row>& properties, std::vector<std::string>& notes) {
  size_t next = 0;
  for (const ParsedRecord* r : file.OfType("56")) {
    while (next < properties.size() && properties[next].TextOf("ATV_BRASIL") != "N") ++next;
    if (next == properties.size()) {
      notes.push_back("Resultado no exterior (linha " + std::to_string(r->line()) +
                      ") sem imovel no exterior: nao gravado");
      continue;
    }
    Row& p = properties[next++];
    const Decimal receipts = r->Number("RECEIPTS");
    const Decimal expenses = r->Number("EXPENSES");
    const Decimal dollar_result = r->Number("RESULT_US");
    const Decimal per_dollar =
        dollar_result.IsZero()
            ? Decimal()
            : r->Number("RESULT").Div(dollar_result, 2, Rounding::kHalfAwayFromZero);
    const tax::PropertyAbroad figures =
        tax::PropertyAbroadResult(receipts, expenses, per_dollar, dollar_rate);
    p.Set("CODPAIS", r->Text("CODPAIS")).Set("RECEXT", receipts).Set("DESEXT", expenses);
    p.Set("VALUSE", per_dollar).Set("RESUS", dollar_result);
    p.Set("OPC20US", figures.twenty_us).Set("OPC20RS", figures.twenty_rs);
  }
}

// The result record of each activity, as the file gives it.
std::map<std::string, Row> Results(const DeclarationFile& file) {
  const bool current = file.exercise == Exercise::kCurrent;
  std::map<std::string, Row> results;
  for (const ParsedRecord* r : file.OfType("51")) {
    // The file's monthly totals are the activity's: kept as typed totals,
    // never rebuilt from a cash book the taxpayer does not have here.
    Row& s = results["S"];
    s.Set("SO_TOTAL", true).Set("TIPO_LANCA", Int(tax::kLedgerTotalsOnly));
    const int m = r->Int("MONTH");
    s.Set(MonthField(m, "OD"), r->Number("EXPENSE")).Set(MonthField(m, "OR"), r->Number("REVENUE"));
  }
  for (const ParsedRecord* r : file.OfType("52")) {
    const std::string activity = Activity(*r);
    Row& s = results[activity];
    s.Set("OPT_20", std::string("N")).Set("OPT_20E", std::string("N"));
    if (current) {
      s.Set("I4R_04", r->Number("I4R_04")).Set("I5_09", r->Number("AT119"));
      s.Set("I5_10", r->Number("AT132"));
      s.Set(activity == "S" ? "OPT_20" : "OPT_20E",
            std::string(r->Text("OPT_20") == "1" ? "S" : "N"));
    } else {
      s.Set("I4R_04", r->Number("LOSS_PREVIOUS")).Set("I5_09", Decimal());
      s.Set("I5_10", r->Number("AT119"));
    }
  }
  for (const ParsedRecord* r : file.OfType("53")) {
    const char* suffix = HerdSuffix(r->Int("KIND"));
    if (suffix == nullptr) continue;
    Row& s = results[Activity(*r)];
    const std::string f = suffix;
    if (current) {
      s.Set("I7_1" + f, r->Number("INITIAL")).Set("I7_2" + f, r->Number("BOUGHT"));
      s.Set("I7_3" + f, r->Number("BORN")).Set("I7_4" + f, r->Number("CONSUMED"));
      s.Set("I7_5" + f, r->Number("SOLD"));
    } else {
      // The stock at the end of that year begins the new one.
      s.Set("I7_1" + f, r->Number("INITIAL") + r->Number("BOUGHT") + r->Number("BORN") -
                            r->Number("CONSUMED") - r->Number("SOLD"));
    }
    if (f == "V1") s.Set("I7_V1", std::string("OUTROS"));
  }
  return results;
}

// The figures the result screen computes from what was typed (CALCRUR), so
// that the imported activity counts in the calculation as a typed one does.
void ComputeFigures(const std::string& activity, const std::vector<Row>& properties,
                    const Decimal& dollar_rate, Row& r) {
  const bool brazil = activity == "S";
  tax::RuralFigures f;
  if (brazil) {
    tax::RuralMonths months;
    for (int m = 1; m <= 12; ++m) {
      months[m - 1].receipts = r.NumberOf(MonthField(m, "OR"));
      months[m - 1].expenses = r.NumberOf(MonthField(m, "OD"));
    }
    const tax::RuralMonth year = tax::RuralYearTotals(months);
    f.i4r_01 = year.receipts;
    f.i4r_02 = year.expenses;
  }
  f.i4r_04 = r.NumberOf("I4R_04");
  f.i5_09 = r.NumberOf("I5_09");
  f.i5_10 = r.NumberOf("I5_10");
  f.option20 = r.TextOf(brazil ? "OPT_20" : "OPT_20E") == "S";
  std::vector<tax::PropertyAbroad> abroad;
  for (const Row& p : properties) {
    if (p.TextOf("ATV_BRASIL") != "N") continue;
    abroad.push_back({p.NumberOf("RESUS"), p.NumberOf("OPC20US"), p.NumberOf("OPC20RS")});
  }
  const tax::RuralAbroadInput in{tax::SumPropertiesAbroad(abroad), dollar_rate};
  tax::ComputeRuralResult(f, brazil ? nullptr : &in);
  r.Set("I4R_01", f.i4r_01).Set("I4R_02", f.i4r_02).Set("I4R_03", f.i4r_03);
  r.Set("I4R_05", f.i4r_05).Set("I4R_06", f.i4r_06).Set("I4R_07", f.i4r_07);
  r.Set("I5_08", f.i5_08).Set("I6_10", f.i6_10);
}

void Assets(const DeclarationFile& file, std::vector<Row>& out) {
  const bool current = file.exercise == Exercise::kCurrent;
  int item = 0;
  for (const ParsedRecord* r : file.OfType("54")) {
    ++item;
    Row a;
    a.Set("CPF", file.cpf()).Set("ATV_BRASIL", Activity(*r));
    a.Set("I8R_0", Int(10 * (item - 1) + 1)).Set("ITEM", Int(item));
    CopyText(a, *r, {"I8R_3", "I8R_1"});
    a.Set("CODIGO", r->Number("CODIGO"));
    a.Set("I8R_2", current ? r->Number("I8R_2") : Decimal());
    out.push_back(std::move(a));
  }
}

void Debts(const DeclarationFile& file, std::vector<Row>& out) {
  const bool current = file.exercise == Exercise::kCurrent;
  int item = 0;
  for (const ParsedRecord* r : file.OfType("55")) {
    // A debt settled by the end of that year does not continue.
    if (!current && r->Number("SECOND").IsZero()) continue;
    ++item;
    Row d;
    d.Set("CPF", file.cpf()).Set("ATV_BRASIL", Activity(*r));
    d.Set("I9R_0", Int(10 * (item - 1) + 1)).Set("ITEM", Int(item));
    d.Set("I9R_1", r->Text("I9R_1"));
    d.Set("I9R_2", current ? r->Number("FIRST") : r->Number("SECOND"));
    d.Set("I9R_3", current ? r->Number("SECOND") : Decimal());
    out.push_back(std::move(d));
  }
}

// A herd count holds six whole digits, the value of a currency per dollar
// four: a larger one in the file is a format error of the record, named with
// its line, before anything is written.
Status CheckFits(const DeclarationFile& file) {
  const Decimal herd_limit = Decimal::FromInt(1000000);
  for (const ParsedRecord* r : file.OfType("53")) {
    for (const char* count : {"INITIAL", "BOUGHT", "BORN", "CONSUMED", "SOLD"}) {
      if (r->Number(count) >= herd_limit) {
        return DamagedFile(file.file_name, r->line(), "53",
                           std::string("campo ") + count + " fora do limite");
      }
    }
  }
  for (const ParsedRecord* r : file.OfType("56")) {
    const Decimal us = r->Number("RESULT_US");
    if (!us.IsZero() &&
        !r->Number("RESULT").Div(us, 2, Rounding::kHalfAwayFromZero).FitsField(7, 2)) {
      return DamagedFile(file.file_name, r->line(), "56", "campo VALUSE fora do limite");
    }
  }
  return Status::Ok();
}

}  // namespace

Result<bool> ConvertRural(const DeclarationFile& file, const Decimal& dollar_rate,
                          TaxpayerPlan& plan) {
  bool any = false;
  for (const ParsedRecord& r : file.records) {
    if (r.type() >= "50" && r.type() <= "56") any = true;
  }
  if (!any) return false;
  DODU_RETURN_IF_ERROR(CheckFits(file));
  const bool current = file.exercise == Exercise::kCurrent;
  if (!file.OfType("50").empty()) {
    plan.register_fields.Set("TEMRURAL", std::string("S")).Set("ATV_BRASIL", std::string("S"));
    std::vector<Row>& properties = plan.replace[kRuralPropertyTable];
    Properties(file, properties);
    ResultsAbroad(file, dollar_rate, properties, plan.notes);
  }
  std::map<std::string, Row> results = Results(file);
  if (current) {
    // The results of a current-exercise file replace the taxpayer's.
    std::vector<Row>& rows = plan.replace[kRuralResultTable];
    const auto listed = plan.replace.find(kRuralPropertyTable);
    const std::vector<Row> none;
    const std::vector<Row>& properties = listed != plan.replace.end() ? listed->second : none;
    for (auto& [activity, fields] : results) {
      Row r;
      r.Set("CPF", file.cpf()).Set("ATV_BRASIL", activity);
      for (const auto& [name, value] : fields.cells()) r.Set(name, value);
      ComputeFigures(activity, properties, dollar_rate, r);
      rows.push_back(std::move(r));
    }
  } else {
    for (auto& [activity, fields] : results) {
      plan.update[kRuralResultTable].push_back({"ATV_BRASIL", activity, std::move(fields)});
    }
  }
  if (!file.OfType("54").empty()) Assets(file, plan.replace[kRuralAssetTable]);
  if (!file.OfType("55").empty()) Debts(file, plan.replace[kRuralDebtTable]);
  return true;
}

}  // namespace dodu::import::internal
