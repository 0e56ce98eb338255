// The capital-gain statements of the gcap section: the values prepared once for
// the section, one sale as the statements read it (its table-07 row, the same
// row as the gains library's record, its table-08 rows), and the pieces the
// statements of several kinds share. The gain rules themselves (the tax bands,
// the exemption limits) come from the gains library, never from here.
#ifndef DODU_HANDOVER_INTERNAL_GAINS_H_
#define DODU_HANDOVER_INTERNAL_GAINS_H_

#include <string>
#include <string_view>
#include <vector>

#include "gains/gain.h"
#include "handover/internal/doc.h"

namespace dodu::handover::internal {

// The placeholder of a buyer or heir without a CPF.
inline constexpr char kNoCpf[] =
    " cpf=\"   .   .   -  \" dataFimPermanencia=\"  /  /    \" dataInicioPermanencia=\"  /  /    "
    "\"";

// What every statement repeats: the taxpayer and the period of residence.
struct GainsFrame {
  std::string cpf;       // CPFMASC, trimmed
  std::string country;   // CNOMPAIS: "105 - Brasil" or code + " - " + name
  std::string start;     // DATAINI, dd/mm/yyyy
  std::string end;       // DATAFIM
  bool abroad = false;   // the register's EBRASIL "N"
  bool final_estate = false;
  bool judicial = false;  // DECJUDI "S"
  core::Date decision;    // DATADECIS
  core::Date deadline;    // DDIAENTRA, the delivery deadline
};

// One sale.
struct Sale {
  const Row* row = nullptr;          // the table-07 record (fields not in `g`)
  gains::Gain g;                     // the same record, typed
  std::vector<const Row*> costs;     // its table-08 records in table order

  std::string Text(std::string_view field) const { return RowText(*row, field); }
  Decimal Num(std::string_view field) const { return RowNum(*row, field); }
};

// The typed record of a table-07 row and of a table-08 row, read as the
// declaration and the print run read them (gains::GainOfFields).
gains::Gain GainOfRow(const Row& r);
gains::CostRow CostOfRow(const Row& r);

// a / b, 0 when b is 0.
Decimal Ratio(const Decimal& a, const Decimal& b, int places = 8,
              core::Rounding mode = core::Rounding::kHalfAwayFromZero);
// The larger of v and 0.
inline Decimal AtLeastZero(const Decimal& v) { return v.IsNegative() ? Decimal() : v; }
// a x b / 100.
Decimal Percent(const Decimal& a, const Decimal& b);

// The receipt date of month `month` (1..12) of the base year: "dd/mm/2019",
// day "01" when the month carries none (`assumed` is then set).
std::string ReceiptDate(const gains::Gain& g, int month, bool& assumed);
// The information box of a month without a day, under `title`.
void TellAssumedDay(Doc& d, const std::string& title);
// `prefix` + the sale number in two digits (message titles).
std::string NumberedTitle(std::string_view prefix, int bem_nro);

// The bracket text of `faixasCalculoImposto` for the earlier gains `ganhoan`
// and the current gain `gan_triv` (FAIXAIMP of the gains library).
std::string BracketText(const Decimal& gan_triv, const Decimal& ganhoan);

// The statement kinds of the header.
enum class StatementKind { kProperty, kMovable, kParticipation };

// The item start tag's 28 (company shares 26) header attributes, the kind's
// value attributes and the two earlier-year values, ending with ">".
void WriteStatementHeader(Doc& d, const GainsFrame& f, const Sale& s, StatementKind kind);
// The buyers list (empty for a movable asset of nature 9, 15 or 17).
void WriteBuyers(Doc& d, const Sale& s, bool empty);
// The statement's own `consolidacao`.
void WriteStatementConsolidation(Doc& d, const Sale& s, StatementKind kind);
// `ajuste` of a statement without adjustment: every value zero, the average
// rate written as `rate_zero`.
void WriteZeroAdjustment(Doc& d, std::string_view rate_zero);
// The nature code of a sale ("" for a code outside the kind's table).
std::string NatureCode(const Sale& s, StatementKind kind);

// The attribute names a property's instalment list and its items carry; the
// movable asset's list carries the same start tag.
// The names of a statement's `apuracao`, in order (`apuracaoFinal` carries
// the same): a property's, and a movable asset's (a property's without the
// reductions, the exchange's cost and Results 2 to 5).
const std::vector<std::string_view>& PropertyAssessmentNames();
const std::vector<std::string_view>& MovableAssessmentNames();
const std::vector<std::string_view>& InstalmentListNames();
const std::vector<std::string_view>& ItemPercentNames();    // percentualGanho .. (21)
const std::vector<std::string_view>& ItemReductionNames();  // valorReducao... (18)

// Writes ` name="value"` for each name, the value from `value_of`.
template <typename F>
void WriteNames(Doc& d, const std::vector<std::string_view>& names, F value_of) {
  for (std::string_view n : names) d.Attr(n, value_of(n));
}

// The statements.
void WritePropertyStatement(Doc& d, const GainsFrame& f, const Sale& s);
void WriteMovableStatement(Doc& d, const GainsFrame& f, const Sale& s);
void WriteParticipationStatement(Doc& d, const GainsFrame& f, const Sale& s);
void WriteCurrencyStatement(Doc& d, const GainsFrame& f, const Sale& s);

// The currency code of a description ("" when not in the list).
std::string CurrencyCode(std::string_view description);

}  // namespace dodu::handover::internal

#endif  // DODU_HANDOVER_INTERNAL_GAINS_H_
