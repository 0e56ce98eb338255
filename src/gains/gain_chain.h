// The gain of one sale, from its record and cost rows to its tax: the chain of
// results R1 .. R5 of a property, the split of an asset abroad, the average
// cost of shares and currency, the exemptions and the reinvested share, and
// the earlier-year sale with its deferral summary.
//
// CALC_LUCRO (ESCR_TELA's computation) writes the computed fields of the gain
// (`REDUCAO`, `FR1`, `FR2`, `FATOR1`, `FATOR2`, `PERART31`, `GAN_TRIV`,
// `VAL_NAOTRI`, `VAL_IMPOSV`, `PERIMP`, `VAL_TRIBU`, `VAL_IMPOSP`, the split
// abroad, the average cost) and of its cost rows, and answers the results the
// screen shows with the warnings met on the way (the computation goes on with
// the values as entered).
#ifndef DODU_GAINS_GAIN_CHAIN_H_
#define DODU_GAINS_GAIN_CHAIN_H_

#include <string>
#include <vector>

#include "gains/gain.h"

namespace dodu::gains {

struct ChainResult {
  Decimal cost;  // the cost shown
  Decimal r1;    // "Ganho - Resultado 1"
  Decimal r2;    // R1 - REDUCAO
  Decimal r3;    // R2 - FATOR1
  Decimal r4;    // R3 - FATOR2
  Decimal r5;    // the taxable gain
  Decimal total_reduction;       // FATOR1 + FATOR2
  Decimal reinvested_reduction;  // "Aplic.em outro Imov"
  Decimal cus_torna;             // cost of the cash part of an exchange (nature 11)
  std::string label;  // "Reducao Peq. valor " / "Reducao Unic Imovel" / ""
  Messages messages;
};

// FCUS_TOT and steps 1 to 8 of a property's chain. With one parcel the single
// cost row is created or refreshed from `DATA_ADQ` and `CUS_ATUAL`.
ChainResult RealEstateGain(Gain& g, std::vector<CostRow>& rows, const DeclarationFacts& f);

// MOSGAN's reinvested share: `PERART31` = reinvested / (sale - brokerage) x 100
// (6 decimals) and the reduction it gives: R4 at 100 %, else (R1 - REDUCAO -
// total reduction) x `PERART31` / 100 rounded to cents. 0 without a
// reinvestment and for a taxpayer resident abroad.
struct Reinvestment {
  Decimal perart31;
  Decimal reduction;
};
Reinvestment MOSGAN(const Gain& g, const ChainResult& r, bool exterior);

// CALCPORC: the split of an asset abroad (`ALIE_BR`, `ALIE_US`, `GCAP_BR`,
// `GCAP_US`) and its taxable gain (their sum).
struct AbroadSplit {
  Decimal share_br;  // the part paid with Brazilian money, % (8 decimals)
  Decimal share_us;  // 100 - share_br
  Decimal cost_br;   // AQUI_BR x acquisition rate, truncated to cents
  Decimal cost_shown;
  Decimal taxable;
};
AbroadSplit CALCPORC(Gain& g);

// FPER_TRI: taxable gain / (sale - brokerage) x 100 to 8 decimals when both are
// positive, else 0.
Decimal FPER_TRI(const Decimal& taxable_gain, const Decimal& sale, const Decimal& brokerage);

// CALC_LUCRO: the whole computation of the gain by its kind. For an instalment
// sale `VAL_TRIBU` and `VAL_IMPOSP` are left for the monthly grid (FX_GANHO);
// for a cash sale they are the gain's taxable gain and tax to pay. A sale of an
// earlier year goes through CALCINVER. A property of one parcel and a movable
// asset leave `rows` as their single cost row (cost and acquisition date).
ChainResult CALC_LUCRO(Gain& g, std::vector<CostRow>& rows, const DeclarationFacts& f);

// CALCINVER, after the earlier sale value and the deferred value of a sale of an
// earlier year: `GANHOAN` and, for movable assets and participations, the
// taxable gain and its tax. Participations without a taxable percentage are an
// exempt small sale: above the limit they are refused (false, with the
// message), otherwise marked small value.
bool CALCINVER(Gain& g, ChainResult& r);

// SOMADIFE: the rows "Diferido 2018", "Valores  2019", "Diferido 2020".
struct DeferralRow {
  std::string caption;
  Decimal value;
  Decimal tax;
};
std::vector<DeferralRow> SOMADIFE(Gain& g);

// The label of an exempt sale ("Reducao Peq. valor ", "Reducao Unic Imovel"),
// "" for a taxed one.
std::string ExemptionLabel(const Gain& g);

}  // namespace dodu::gains

#endif  // DODU_GAINS_GAIN_CHAIN_H_
