// The declaration's capital-gain figures rebuilt from all gains of the
// taxpayer (SOMA_NTRIB), the deletion of a gain (DEL_GP) and the number a new
// gain takes. Rows of the variable-income schedule (`TIPO_BEM` 4) share the
// table but take part in none of these.
#ifndef DODU_GAINS_TOTALS_H_
#define DODU_GAINS_TOTALS_H_

#include <optional>
#include <vector>

#include "gains/gain.h"

namespace dodu::gains {

// The summary figures, each rebuilt from 0.
struct GainTotals {
  Decimal i3_04gcpvc;  // I3_04GCPVC: exempt small-value gains
  Decimal i3_04unicc;  // I3_04UNICC: exempt single-property gains
  Decimal i3_04reduc;  // I3_04REDUC: reductions of real-estate gains
  Decimal i3_04extrc;  // I3_04EXTRC: exempt small-value gains abroad
  Decimal i4_02;       // I4_02: taxable gains less tax paid
  Decimal i4_11;       // I4_11: the same for assets abroad
  Decimal i4_12;       // I4_12: the same for foreign currency
  Decimal i13_46;      // I13_46: tax paid on gains
  Decimal i13_48;      // I13_48: tax withheld
  Decimal valfutur;    // VALFUTUR: receivable in later years
  Decimal custoano;    // CUSTOANO: cost of assets bought in the base year
  Decimal custoant;    // CUSTOANT: cost of assets bought earlier
  Decimal entradgp;    // ENTRADGP: amounts received
  Decimal isentnao;    // ISENTNAO: not taxed + taxable - tax paid
  Decimal totcorret;   // TOTCORRET: brokerage
  Date ultresi;        // ULTRESI: last use of the reinvestment exemption
  Date ultimov;        // ULTIMOV: last use of the single-property exemption
};

// SOMA_NTRIB over every row of table 07 (`rows`, variable-income rows included
// and skipped) and every cost row of table 08 (`costs`), from the stored
// figures of each gain. `edited` is the number of the gain just edited (0 on
// load): a property among them carries its sale date into `ULTRESI` /
// `ULTIMOV` when it used the reinvestment / single-property exemption and the
// date there is empty or more than five years older. The tax withheld or paid
// abroad of an instalment sale of this year counts in `I13_46` only; `I13_48`
// takes the withheld or foreign tax columns of instalment sales of an earlier
// year. The exempt parts follow limits.h.
GainTotals SOMA_NTRIB(const std::vector<Gain>& rows, const std::vector<CostRow>& costs,
                      const DeclarationFacts& facts, int edited);

// The register's summary of the gains and of the variable income of a save
// (`NRGCAPIT`, `DFGCAPIT`, `NRRVARIV`, `DFRVARIV`) over every row of table 07.
// A gain counts its months with tax due (IMP_DEVmm above 0); a gain sold at no
// profit (VAL_ALI not above CUS_ATUAL) or with nothing taxed counts once. The
// months' tax still to pay (due - paid) add up by month, and each month with
// a positive sum is one month and adds to the total. The variable income
// takes the monthly tax (REC_MESmm) of row 25 less the rows after it (rows
// 24 and before and day-trade rows are the schedule's own). A count of 0
// while something counted reads -1: operations without tax to pay.
struct RegisterSummary {
  int gain_months = 0;        // NRGCAPIT
  Decimal gain_due;           // DFGCAPIT
  int variable_months = 0;    // NRRVARIV
  Decimal variable_due;       // DFRVARIV
};
RegisterSummary RegisterSummaryOf(const std::vector<Gain>& rows);

// The first free gain number: walking the numbers in order (0 skipped), the
// candidate starts at 1 and moves on past each number taken. nullopt when 1 to
// 99 are all taken (`BEM_NRO` holds two digits): see NoFreeNumberMessage.
std::optional<int> FirstFreeNumber(const std::vector<Gain>& rows);
// The refusal of a 100th gain.
Message NoFreeNumberMessage();

// DEL_GP.
// The question asked before deleting gain `bem_nro`.
Message DeleteQuestion(int bem_nro);
// "Ganho de Capital não existente".
Message MissingGainMessage();
struct Deletion {
  bool found = false;
  Date ultresi;  // the dates after the deletion (cleared when they held the gain's sale date)
  Date ultimov;
};
// Which `ULTRESI` / `ULTIMOV` remain once gain `bem_nro` (not a
// variable-income row) is deleted. The caller deletes the gain and its cost
// rows and then runs SOMA_NTRIB again.
Deletion DEL_GP(const std::vector<Gain>& rows, int bem_nro, const DeclarationFacts& facts);

}  // namespace dodu::gains

#endif  // DODU_GAINS_TOTALS_H_
