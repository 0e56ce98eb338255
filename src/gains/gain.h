// The plain records the capital-gain computations work on: one gain (a row of
// table 07), its cost rows (table 08) and the few declaration fields the rules
// read. The shell fills them from the work copies and writes the computed fields
// back; the report and the hand-over read the same records. Nothing here knows
// a table, a screen or a clock.
//
// Flags keep the letters the tables store ('S', 'N' or blank), so that a blank
// answer ("not asked yet") stays apart from a "N".
#ifndef DODU_GAINS_GAIN_H_
#define DODU_GAINS_GAIN_H_

#include <array>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"

namespace dodu::gains {

using core::Date;
using core::Decimal;

// `TIPO_BEM`: the asset kinds.
enum AssetKind : int {
  kRealEstate = 1,      // "Imóvel"
  kMovable = 2,         // in Brazil (`BEMBRASIL` "S") or abroad (values in US$)
  kParticipation = 3,   // shares, quotas, funds; average-cost movements
  kVariableIncome = 4,  // rows of the variable-income schedule, never a gain here
  kCurrency = 5,        // foreign currency in cash; average-cost movements
};

// The base year of the declaration: sales of other years are earlier sales.
inline constexpr int kBaseYear = 2019;

// One month of the instalment grid (mm = 01 .. 12).
struct GainMonth {
  Decimal rec_mes;  // REC_MESmm: received in R$
  int dia_rec = 0;  // DIA_RECmm: day received
  Decimal val_tri;  // VAL_TRImm: taxable gain of the month
  Decimal imp_dev;  // IMP_DEVmm: tax due
  Decimal imp_pag;  // IMP_PAGmm: tax paid
  Decimal imp_lei;  // IMP_LEImm: tax withheld (shares) or paid abroad
  Decimal rec_usa;  // REC_USAmm: received in US$
  Decimal val_usa;  // VAL_USAmm: the month's dollar rate
  Decimal val_cor;  // VAL_CORmm: brokerage deducted in the month
  Decimal val_a31;  // VAL_A31mm: amount reinvested in the month
};

// One gain: a table-07 row whose `TIPO_BEM` is not 4.
struct Gain {
  int bem_nro = 0;        // BEM_NRO: gain number, 1 .. 99
  int rvar_nro = 0;       // RVAR_NRO: 0 for a gain
  std::string day_trade;  // DAY_TRADE (variable-income rows)
  int tipo_bem = kRealEstate;
  char bembrasil = 'S';   // BEMBRASIL: 'N' movable asset abroad
  std::string cpfalien;   // CPFALIEN: the seller
  int codnatur = 1;       // CODNATUR: nature of the operation (participations: the kind)
  std::string natuoper;   // NATUOPER: its text
  int cod_oper = 1;       // COD_OPER: participations' operation
  int tipopart = 0;       // TIPOPART: participation sub-kind (1 shares, 3 real-estate funds)
  std::string codexte;    // CODEXTE: country of an asset abroad
  int nro_item = 0;       // NRO_ITEM: the item of the assets table it came from, or 0

  Date data_adq;  // DATA_ADQ: acquisition
  Date data_ali;  // DATA_ALI: sale
  Date data_par;  // DATA_PAR: last instalment

  Decimal val_ali;     // VAL_ALI: sale value, R$
  Decimal val_corr;    // VAL_CORR: brokerage (US$ abroad)
  Decimal cus_atual;   // CUS_ATUAL: acquisition cost
  char parcompra = 'N';  // PARCOMPRA: 'S' cost made of several parcels / movements
  char ven_prazo = 'N';  // VEN_PRAZO: 'S' instalment sale
  Decimal per_tri;     // PER_TRI: taxable percentage of an instalment sale
  Decimal gan_triv;    // GAN_TRIV: taxable gain
  Decimal gan_trip;    // GAN_TRIP: taxable gain received in the year
  Decimal perimp;      // PERIMP: effective rate, %
  Decimal val_imposv;  // VAL_IMPOSV: tax due
  Decimal val_imposp;  // VAL_IMPOSP: tax due on the instalments of the year
  Decimal imppago;     // IMPPAGO: tax paid
  Decimal val_naotri;  // VAL_NAOTRI: gain not taxed
  Decimal val_tribu;   // VAL_TRIBU: taxable amount of the year
  Decimal val_recol;   // VAL_RECOL: amount received in the year
  Decimal reducao;     // REDUCAO: pre-1988 reduction
  Decimal fr1, fr2;    // FR1, FR2: reduction rates shown
  Decimal fator1, fator2;  // FATOR1, FATOR2: reductions by FR1 and FR2

  char peq_valor = ' ';  // PEQ_VALOR: 'S' small-value exemption
  char outraven = ' ';   // OUTRAVEN: 'S' other sales above the limit / another property in 5 years
  char unic_imov = ' ';  // UNIC_IMOV: 'S' the taxpayer's only property
  char usu_440 = ' ';    // USU_440: 'N' the single-property exemption is used
  char usa_art31 = ' ';  // USA_ART31: 'S' reinvested in another residential property
  Decimal val_parte;     // VAL_PARTE: amount reinvested
  Decimal perart31;      // PERART31: reinvested percentage of the net sale

  char vendaant = 'N';  // VENDAANT: 'S' sold in an earlier year, instalments now
  char foidife = 'N';   // FOIDIFE: 'S' deferred value entered in the earlier assets
  Decimal val_ante;     // VAL_ANTE: sale value of the earlier sale
  Decimal val_dife;     // VAL_DIFE: deferred value
  Decimal imp_dife;     // IMP_DIFE: tax on the deferred value
  Decimal ganhoan;      // GANHOAN: earlier gains of the same asset
  Decimal corr_ante;    // CORR_ANTE: brokerage already deducted
  Decimal apli_ante;    // APLI_ANTE: reinvestment already used

  Decimal valalius;            // VALALIUS: sale value in US$
  Decimal dolaraqu, dolarven;  // DOLARAQU, DOLARVEN: dollar rates at acquisition and sale
  Decimal aqui_br, aqui_us;    // AQUI_BR, AQUI_US: cost in US$ paid with R$ / with US$
  Decimal alie_br, alie_us;    // ALIE_BR, ALIE_US: the sale split in the same proportion
  Decimal gcap_br, gcap_us;    // GCAP_BR, GCAP_US: gain in R$ of each part
  Decimal imp_pagex;           // IMP_PAGEX: tax paid abroad

  Decimal lei_11083;  // LEI_11083: tax withheld on the stock exchange
  Decimal cm_ponder;  // CM_PONDER: weighted average cost per unit
  Decimal mov_acao;   // MOV_ACAO: quantity sold

  std::array<GainMonth, 12> months{};

  bool IsVariableIncome() const { return tipo_bem == kVariableIncome; }
  bool IsAbroad() const { return tipo_bem == kMovable && bembrasil == 'N'; }
  bool IsInstalment() const { return ven_prazo == 'S'; }
  bool IsEarlierSale() const { return vendaant == 'S'; }
  bool HasSeveralParcels() const { return parcompra == 'S'; }
};

// `TIPO_OPER` of a movement row (participations and currency).
enum MovementKind : int {
  kOpeningBalance = 1,
  kPurchase = 2,  // purchase or bonus
  kSale = 3,
};

// One cost row (table 08) of a gain, in entry order: a parcel of the cost of a
// property or movable asset, or a movement of shares or currency.
struct CostRow {
  int bem_nro = 0;     // BEM_NRO: the gain it belongs to
  Decimal valor_cust;  // VALOR_CUST: parcel cost or movement value
  Date data_cust;      // DATA_CUST
  int per_red = 0;     // PER_RED: pre-1988 reduction percent of the parcel
  Decimal per_red1, per_red2;  // PER_RED1, PER_RED2: the parcel's FR1 / FR2 rates
  Decimal per_cust;    // PER_CUST: the parcel's share of the total cost, %
  Decimal valor_redu;  // VALOR_REDU: pre-1988 reduction of the parcel
  Decimal cust_uni;    // CUST_UNI: the parcel's share of the gain
  Decimal resul_2, resul_3;  // RESUL_2, RESUL_3: FR1 and FR2 reductions of the parcel
  int tipo_oper = 0;   // TIPO_OPER: movement kind (MovementKind), 0 for a parcel
  Decimal mov_acao;    // MOV_ACAO: quantity
  Decimal saldo_acao;  // SALDO_ACAO: running quantity
  Decimal cmed_coef;   // CMED_COEF: running cost
  Decimal cm_ponder;   // CM_PONDER: running average cost
};

// The declaration and register fields the rules read.
struct DeclarationFacts {
  bool exterior = false;  // EXTERIOR "S": taxpayer resident abroad
  Date ultresi;           // ULTRESI: last use of the reinvestment exemption
  Date ultimov;           // ULTIMOV: last use of the single-property exemption
  bool final_estate = false;  // DECFINAL "S"
  Date data_espo;             // the estate's date the sale must carry (`DATA_ESPO`)
  std::string estate_reason;  // what that date is ("Data trânsito em julgado da partilha"...)
};

// A message box: its lines, in order.
using Message = std::vector<std::string>;
using Messages = std::vector<Message>;

// "S" / "N" from a flag letter.
inline bool Yes(char flag) { return flag == 'S'; }

}  // namespace dodu::gains

#endif  // DODU_GAINS_GAIN_H_
