// The check's stage of capital gains and estate.
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {
namespace {

using core::Decimal;
using field::Blank;
using field::Int;
using field::Num;
using field::Text;
using field::TwoDigits;
using rows::CheckRow;

// Gain records of this kind are skipped entirely: they run no row checks and do not count towards
// gain_records.
constexpr int kVariableIncome = 4;  // rows of the variable-income schedule

// Read from the register record only, not from the declaration or the figures.
bool Rectifying(const CheckInput& in) { return field::Is(in.taxpayer, "RETIFICA", "S"); }

// Adds one numeric field over every row; a row lacking it, or holding another type, adds zero.
Decimal Sum(const InputRows& rows, const char* name) {
  Decimal total;
  for (const InputRow& r : rows) total += Num(r.fields, name);
  return total;
}

// Declaration-level rows, run once at record 1. The two I3_10 notes can both fire: 45000 records
// 79 and 87. Codes 40, 41 and 53 keep their code's own severity.
constexpr CheckRow<CheckInput> kDeclarationRows[] = {
    {[](const CheckInput& in) { return Num(in.declaration, "I3_10").Sign() > 0; }, 79, "", nullptr,
     3, 31, 0, true},
    {[](const CheckInput& in) { return Num(in.declaration, "I3_10") >= Decimal::FromInt(30000); },
     87, "", nullptr, 3, 31, 0, true},
    // The previous year's totals against those carried from the previous declaration.
    {[](const CheckInput& in) {
       // Compared exactly, so a difference of one cent records code 40; a rectifying declaration
       // skips this and the debts' comparison below.
       return !Rectifying(in) && Sum(in.assets, "I7_3") != Sum(in.assets, "I7_9");
     },
     40, "", nullptr, 4, 41, 0},
    {[](const CheckInput& in) {
       return !Rectifying(in) && Sum(in.debts, "I8_3") != Sum(in.debts, "I8_6");
     },
     41, "", nullptr, 4, 41, 0},
    {[](const CheckInput& in) { return Rectifying(in) && Blank(in.taxpayer, "NRORECIBO"); }, 53,
     "", nullptr, 6, 61, 0},
};

struct Gain {
  // Borrows the row's fields, so a Gain must not outlive the InputRow it is built from.
  const core::VariableMap& g;

  int Kind() const { return Int(g, "TIPO_BEM"); }
  // A blank or non-numeric BEM_NRO shows as "0" in the texts.
  std::string Number() const { return std::to_string(Int(g, "BEM_NRO")); }
  bool Instalments() const { return field::Is(g, "VEN_PRAZO", "S"); }
  bool EarlierSale() const { return field::Is(g, "VENDAANT", "S"); }
  Decimal Received() const {
    Decimal total;
    for (int m = 1; m <= 12; ++m) total += Num(g, "REC_MES" + TwoDigits(m));
    return total;
  }
  // "mm " for each month with an amount and no day.
  std::string MonthsWithoutDay() const {
    // With REC_MES03 at 100 and DIA_REC03 blank, and REC_MES07 having its day, this gives "03 ",
    // trailing blank included.
    std::string months;
    for (int m = 1; m <= 12; ++m) {
      if (Num(g, "REC_MES" + TwoDigits(m)).Sign() > 0 && Int(g, "DIA_REC" + TwoDigits(m)) == 0) {
        months += TwoDigits(m) + " ";
      }
    }
    return months;
  }
};

// Every row here is a note on screen 8; each finding's option is set afterwards by CheckGains from
// the record's kind.
constexpr CheckRow<Gain> kGainRows[] = {
    {[](const Gain& g) { return g.Instalments() && Num(g.g, "VAL_ALI").IsZero(); }, 83, "",
     [](const Gain& g) { return " o valor da venda no GCAP " + g.Number(); }, 8, 0, 0, true},
    // An earlier year's sale receives at most its deferred value.
    {[](const Gain& g) {
       // A sale from an earlier year is held to VAL_DIFE and any other to VAL_ALI: 1200 received
       // against a VAL_ALI of 1000 records note 78.
       return g.Instalments() &&
              g.Received() > Num(g.g, g.EarlierSale() ? "VAL_DIFE" : "VAL_ALI");
     },
     78, "", nullptr, 8, 0, 0, true},
    {[](const Gain& g) { return g.Instalments() && g.Received().IsZero(); }, 99, "",
     [](const Gain& g) { return "Venda parcelada no GCAP " + g.Number() + " sem valor recebido"; },
     8, 0, 0, true},
    {[](const Gain& g) { return g.Instalments() && !g.MonthsWithoutDay().empty(); }, 99, "",
     [](const Gain& g) {
       return "No GCAP " + g.Number() + " falta o dia de recebimento no(s) mes(es) " +
              g.MonthsWithoutDay();
     },
     8, 0, 0, true},
    {[](const Gain& g) { return g.Kind() == 1 && Blank(g.g, "ESPC_BEM"); }, 60, "", nullptr, 8, 0,
     0, true},
    {[](const Gain& g) {
       return g.Kind() == 1 &&
              (Blank(g.g, "ENDEIMO") || Blank(g.g, "CEPIMO") || Blank(g.g, "MUNICIMO"));
     },
     20, "", nullptr, 8, 0, 0, true},
    {[](const Gain& g) { return g.Kind() == 2 && Blank(g.g, "ESPC_BEM"); }, 63, "", nullptr, 8, 0,
     0, true},
    {[](const Gain& g) { return g.Kind() == 3 && Blank(g.g, "ESPC_BEM"); }, 64, "", nullptr, 8, 0,
     0, true},
    {[](const Gain& g) {
       return g.Kind() == 3 && Num(g.g, "CUS_ATUAL").IsZero() && !g.EarlierSale();
     },
     23, "", nullptr, 8, 0, 0, true},
};

// The menu option that opens the gains of the kind.
int GainOption(int kind) {
  // Kind 4 never reaches here; any other unlisted kind gives option 0.
  switch (kind) {
    case 1: return 81;
    case 2: return 82;
    case 3: return 83;
    case 5: return 84;
    default: return 0;
  }
}

}  // namespace

Findings CheckGains(const CheckInput& in) {
  Findings out;
  rows::Run<CheckInput>(kDeclarationRows, in, 1, out);
  bool gain_records = false;
  for (const InputRow& row : in.gains) {
    const Gain g{row.fields};
    if (g.Kind() == kVariableIncome) continue;
    // Only kinds 1, 2, 3 and 5 count; a record of another kind still runs the table but does not
    // prevent note 6.
    gain_records = gain_records || g.Kind() == 1 || g.Kind() == 2 || g.Kind() == 3 ||
                   g.Kind() == 5;
    // Marks where this record's findings start, so only they get the option of its kind.
    const size_t first = out.size();
    rows::Run<Gain>(kGainRows, g, static_cast<int>(row.recno), out);
    for (size_t i = first; i < out.size(); ++i) out[i].option = GainOption(g.Kind());
  }
  // A positive I4_02 with no gain record of the counted kinds records note 6, pointing to screen 3
  // and option 32.
  if (Num(in.declaration, "I4_02").Sign() > 0 && !gain_records) {
    out.push_back(rows::NoteAt(6, "", 3, 32));
  }
  return out;
}

}  // namespace dodu::housekeeping
