#include "import/history_summary.h"

#include <initializer_list>
#include <span>

#include "import/declaration_file.h"
#include "import/internal/source_text.h"
#include "import/parsed_record.h"
#include "import/record_layout.h"

namespace dodu::import {
namespace {

using core::Decimal;

constexpr FieldLayout AmountField(std::string_view name, int start) {
  return {name, start, 13, FieldKind::kNumber, 2, PreviousRule::kRead};
}

// The header's totals moved 13 positions to the right in the 2020 exercise.
constexpr FieldLayout kTotals2020[] = {AmountField("TOTRTRIB", 696), AmountField("TOTRISEN", 737),
                                       AmountField("TOTRTRIE", 750), AmountField("TOTPAGTO", 763)};
constexpr FieldLayout kTotalsBefore[] = {AmountField("TOTRTRIB", 683), AmountField("TOTRISEN", 724),
                                         AmountField("TOTRTRIE", 737), AmountField("TOTPAGTO", 750)};

constexpr RecordLayout Totals(std::span<const FieldLayout> fields) {
  return {"IR", FileKind::kDeclaration, fields.back().start + 12, false, fields};
}

Decimal Sum(const ParsedRecord& r, std::initializer_list<std::string_view> names) {
  Decimal total;
  for (std::string_view n : names) total += r.Number(n);
  return total;
}

}  // namespace

Result<HistorySummary> ReadHistorySummary(std::string_view file_name, std::string_view bytes) {
  DODU_ASSIGN_OR_RETURN(DeclarationFile file, ParseDeclarationFile(file_name, bytes));
  const std::string_view first = SplitLines(bytes).front();
  const RecordLayout header_layout = *FindLayout(FileKind::kDeclaration, "IR");
  DODU_ASSIGN_OR_RETURN(ParsedRecord header,
                        ParseRecord(header_layout, first, 1, Exercise::kCurrent));
  HistorySummary s;
  s.cpf = header.Text("CPF");
  s.anobase = first.substr(8, 4);
  s.nomecontr = header.Text("NOMECONTR");
  s.completa = header.Text("COMPLETA");
  const std::string& result = header.Text("RESULTAD");
  s.resultad = result.size() == 1 && result[0] >= '0' && result[0] <= '9' ? result[0] - '0' : 0;

  const RecordLayout totals_layout =
      file.header.exercise == 2020 ? Totals(kTotals2020) : Totals(kTotalsBefore);
  Result<ParsedRecord> totals = ParseRecord(totals_layout, first, 1, Exercise::kCurrent);
  if (!totals.ok()) {
    return internal::DamagedFile(file_name, 1, "IR", totals.status().message());
  }
  s.totrtrib = totals->Number("TOTRTRIB");
  s.totrisen = totals->Number("TOTRISEN");
  s.totrtrie = totals->Number("TOTRTRIE");
  s.totpagto = totals->Number("TOTPAGTO");

  const ParsedRecord* model = nullptr;
  bool complete = false;
  for (const ParsedRecord& r : file.records) {
    if (r.type() == "18" || r.type() == "20") {
      model = &r;
      complete = r.type() == "20";
      break;
    }
  }
  if (model == nullptr) {
    return internal::DamagedFile(file_name, file.end_line, "T9",
                                 "sem os totais da declaração (registro 18 ou 20)");
  }
  s.abatimen = model->Number("ABATIMEN");
  s.basecalc = model->Number("BASECALC");
  s.totimpos = complete ? Sum(*model, {"IMP_1", "IMP_2", "IMP_3", "IMP_4", "IMP_5"})
                        : Sum(*model, {"IMP_1", "IMP_2", "IMP_3", "IMP_4"});
  if (s.resultad == 2) {
    s.valirpf = -model->Number("RESTITUIR");
  } else if (s.resultad > 0) {
    s.valirpf = model->Number("PAGAR");
  }
  s.bensana = model->Number("BENSANA");
  s.bensbase = model->Number("BENSBASE");
  s.divana = model->Number("DIVANA");
  s.divbase = model->Number("DIVBASE");
  if (file.header.exercise > 2017) s.aliqefet = model->Number("ALIQEFET");
  return s;
}

}  // namespace dodu::import
