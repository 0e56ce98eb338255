// The rural cash-book file (mode 11): the entries of the taxpayer's cash book
// in Brazil (table 19), the monthly totals and advances of his activity in
// Brazil (table 15), and his properties when he has none yet (table 16).
#include <cstdio>

#include "import/internal/convert_parts.h"
#include "import/internal/convert_util.h"
#include "tax/rural.h"

namespace dodu::import::internal {
namespace {

using core::Decimal;

std::string BookMonthField(int m, const char* suffix) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "I3_%02d%s", m, suffix);
  return buf;
}

// The invoice mark of an entry's description: "NF -", else "NF-", else
// "NF ". With a mark the document kind is 1 and its number, when a hyphen
// follows from the mark's fifth character on, the text from the mark up to
// that hyphen.
void DocumentOf(const std::string& description, Row& entry) {
  size_t mark = std::string::npos;
  for (const char* m : {"NF -", "NF-", "NF "}) {
    mark = description.find(m);
    if (mark != std::string::npos) break;
  }
  if (mark == std::string::npos) {
    entry.Set("TIPODOC", Int(0)).Set("NUM_DOC", std::string());
    return;
  }
  entry.Set("TIPODOC", Int(1));
  const size_t hyphen = description.find('-', mark + 4);
  entry.Set("NUM_DOC", hyphen == std::string::npos ? std::string()
                                                   : description.substr(mark, hyphen - mark));
}

}  // namespace

void ConvertRuralBookRows(const RuralBookFile& file, TaxpayerPlan& plan) {
  const std::string& cpf = plan.cpf;
  plan.register_fields.Set("TEMRURAL", std::string("S")).Set("ATV_BRASIL", std::string("S"));
  std::vector<Row>& entries = plan.replace[kRuralLedgerTable];
  for (const ParsedRecord& r : file.entries) {
    const std::string& kind = r.Text("KIND");
    if (kind != "1" && kind != "2") continue;
    Row e;
    e.Set("CPF", cpf).Set("ATV_BRASIL", std::string("S"));
    e.Set("DT_LC", *core::Date::FromYmd(r.Int("YEAR"), r.Int("MONTH"), r.Int("DAY")));
    e.Set("DESCR", r.Text("DESCR")).Set("VALOR", r.Number("VALOR"));
    e.Set("TIPOCR", std::string(kind == "1" ? "C" : "D"));
    DocumentOf(r.Text("DESCR"), e);
    entries.push_back(std::move(e));
  }
  // The result record of the activity in Brazil; the abroad one, which sorts
  // first under the same CPF, is left alone.
  TaxpayerPlan::RecordUpdate result{"ATV_BRASIL", "S", Row()};
  result.fields.Set("TIPO_LANCA", Int(file.backup ? tax::kLedgerTotalsOnly : tax::kLedgerDigital));
  Decimal advances_year, advances_earlier;
  for (const ParsedRecord& r : file.months) {
    const int m = r.Text("LETTER")[0] - 'A' + 1;
    result.fields.Set(BookMonthField(m, "OR"), r.Number("RECEIPTS"));
    result.fields.Set(BookMonthField(m, "OD"), r.Number("EXPENSES"));
    advances_year += r.Number(file.backup ? "AT56" : "AT43");
    advances_earlier += r.Number(file.backup ? "AT43" : "AT30");
  }
  if (!file.months.empty()) {
    result.fields.Set("I5_09", advances_year).Set("I5_10", advances_earlier);
  }
  plan.update[kRuralResultTable].push_back(std::move(result));
  std::vector<Row>& properties = plan.append[kRuralPropertyTable];
  int number = 0;
  for (const ParsedRecord& r : file.properties) {
    Row p;
    p.Set("CPF", cpf).Set("ATV_BRASIL", std::string("S")).Set("I2R_00", Int(++number));
    CopyText(p, r, {"INSCR_ES", "I2R_03", "I2R_01", "UF_IMR"});
    properties.push_back(std::move(p));
  }
  plan.append_when_empty.insert(kRuralPropertyTable);
}

}  // namespace dodu::import::internal
