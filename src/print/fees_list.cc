// Page 11: the fees to charge, one condensed row per taxpayer of the run.
#include <algorithm>

#include "core/picture.h"
#include "core/time_helpers.h"
#include "print/folha_writer.h"
#include "print/office_reports.h"

namespace dodu::print {
namespace {

using folha::Document;
using folha::Fit;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Each column constant below is the column where a value starts so that it ends under its part of
// this title line.
constexpr char kTitles[] =
    "    CPF                NOME                               TEMPO      Valor tempo  Tamanho   "
    "Valor Tam.    Valor Calc.   Valor Defin  ";
// Columns of the row's values, each ending under its title.
constexpr int kNameCol = 15;
constexpr int kTimeCol = 56;
constexpr int kTimeFeeCol = 66;    // 14 wide, under "Valor tempo"
constexpr int kSizeCol = 82;       // 7 wide, under "Tamanho"
constexpr int kDataFeeCol = 92;    // 10 wide, under "Valor Tam."
constexpr int kComputedCol = 103;  // 14 wide, under "Valor Calc."
constexpr int kAgreedCol = 117;    // 14 wide, under "Valor Defin"
// The total size column starts one column left of kSizeCol because the total uses the 8-wide
// picture.
constexpr int kTotalSizeCol = 81;  // "@ez 9999.999", 8 wide
// Rows the counts and totals take at the foot of a sheet.
constexpr int kFeesFootRows = 4;

// Right-aligns a count in five columns; longer numbers are kept whole, so 42 gives "   42" and
// 123456 stays "123456".
std::string Count(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 5 ? 5 - s.size() : 0, ' ') + s;
}

core::Decimal Thousands(const core::Decimal& bytes) {
  // Bytes to thousands with three places, truncated: 12345 gives 12.345.
  return bytes.Div(core::Decimal::FromInt(1000), 3, core::Rounding::kTruncate);
}

core::Decimal Average(const core::Decimal& total, int n, int places = 2) {
  // A zero count gives a zero Decimal instead of dividing.
  if (n == 0) return core::Decimal();
  return total.Div(core::Decimal::FromInt(n), places, core::Rounding::kHalfAwayFromZero);
}

int64_t Seconds(const core::VariableMap& v) {
  // TEM_USO in whole seconds, with the fraction dropped.
  return NumOf(v, "TEM_USO").ToScaled(0, core::Rounding::kTruncate);
}

}  // namespace

void FeesList::Heading(PrintOutput& out) {
  // The heading is printed in condensed pitch on rows 0 to 3.
  out.Pitch(true);
  out.Say(0, 0,
          "Relacao dos contribuintes, das declaracoes feitas e valores a cobrar na pasta: " +
              o_.folder);
  out.Say(1, 0, o_.lin_div2);
  out.Say(2, 0, kTitles);
  out.Say(3, 0, o_.lin_div2);
}

void FeesList::Totals(PrintOutput& out) {
  // The totals take the rows after the current one: a separator, the labels, then the counts and
  // sums on the third row.
  out.Say(out.row() + 1, 0, o_.lin_div2);
  out.Say(out.row() + 1, 0, "Declaracoes:Feitas     Nao     Total");
  out.Say(out.row() + 1, 13, Count(made_));
  out.Say(out.row(), 21, Count(not_made_));
  out.Say(out.row(), 31, Count(made_ + not_made_));
  out.Say(out.row(), 40, "TOTAIS...");
  out.Say(out.row(), kTimeCol, core::SegHor2(seconds_));
  out.Say(out.row(), kTotalSizeCol, core::Transform(Thousands(size_), "@ez 9999.999"));
  out.Say(out.row(), kComputedCol, Money(computed_));
  out.Say(out.row(), kAgreedCol, Money(agreed_));
}

Status FeesList::Add(PrintOutput& out, const DeclarationData& d) {
  if (!started_) {
    // The first row of the list ejects only when the output is not at the top of a sheet.
    if (out.row() > 0 || out.col() > 0) out.Eject();
    Heading(out);
    started_ = true;
  } else if (out.row() + 1 > o_.lines_per_page - kFeesFootRows) {
    Totals(out);
    out.Eject();
    Heading(out);
  }
  const core::VariableMap& v = d.vars;
  const int64_t seconds = Seconds(v);
  const core::Decimal size = NumOf(v, "TAM_USO");
  const tax::OfficeFees fees = FeesOf(v, rates_);
  const core::Decimal agreed = NumOf(v, "VALOREC");
  (seconds > 0 ? made_ : not_made_)++;
  seconds_ += std::max<int64_t>(seconds, 0);
  size_ += size;
  computed_ += fees.declaration;
  agreed_ += agreed;

  out.Say(out.row() + 1, 0, Document(TextOf(v, "CPF")));
  out.Say(out.row(), kNameCol, Fit(Trim(TextOf(v, "NOMECONTR")), 40));
  out.Say(out.row(), kTimeCol, core::SegHor2(seconds));
  out.Say(out.row(), kTimeFeeCol, Money(fees.time));
  out.Say(out.row(), kSizeCol, core::Transform(size, "@Ez 999,999"));
  out.Say(out.row(), kDataFeeCol, core::Transform(fees.data, "@Ez 999,999.99"));
  out.Say(out.row(), kComputedCol, Money(fees.declaration));
  out.Say(out.row(), kAgreedCol, Money(agreed));
  // The output is flushed after each taxpayer's row, so a work-file failure is returned at once.
  return out.Flush();
}

Status FeesList::End(PrintOutput& out) {
  // When no row was added, End prints nothing.
  if (!started_) return Status::Ok();
  Totals(out);
  out.Say(out.row() + 1, 40, "MEDIAS.......");
  // Integer division, so the average time drops any fraction of a second.
  out.Say(out.row(), kTimeCol, core::SegHor2(made_ == 0 ? 0 : seconds_ / made_));
  out.Say(out.row(), kTotalSizeCol,
          core::Transform(Average(Thousands(size_), made_, 3), "@ez 9999.999"));
  out.Say(out.row(), kComputedCol, Money(Average(computed_, made_)));
  out.Say(out.row(), kAgreedCol, Money(Average(agreed_, made_)));
  out.MoveTo(out.row() + 1, 0);
  // Normal pitch is restored before the final page break.
  out.Pitch(false);
  out.Eject();
  return out.Flush();
}

}  // namespace dodu::print
