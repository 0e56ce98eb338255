/*
 * Computes the gain and tax of one sale and writes them both into the Gain and its cost rows and
 * into the returned ChainResult. CALC_LUCRO picks the path by tipo_bem: property through
 * RealEstateGain, a movable asset directly or through CALCPORC when abroad, and participations and
 * currency through FCALGAN's average cost. Each path ends in TaxOf and then YearFigures, and an
 * earlier-year sale is then adjusted by CALCINVER, whose return value CALC_LUCRO discards.
 * Warnings pile up in messages and never stop the computation.
 */
#include "gains/gain_chain.h"

#include "gains/average_cost.h"
#include "gains/internal/amounts.h"
#include "gains/internal/reductions.h"
#include "gains/limits.h"
#include "gains/progressive.h"

namespace dodu::gains {
namespace {

using core::Rounding;
using namespace core::literals;

// x x pct / 100 truncated to cents.
Decimal PercentOf(const Decimal& x, const Decimal& pct) { return Percent(x * pct).Despreza(2); }

// The tax of a taxable gain, written into the gain.
void TaxOf(Gain& g, const Decimal& taxable) {
  g.gan_triv = taxable;
  if (taxable > Decimal()) {
    // VALIMP also receives ganhoan as it stands at the call, so CALCINVER sets ganhoan before it
    // calls TaxOf.
    const ProgressiveTax t = VALIMP(taxable, g.ganhoan, g.data_ali, g.tipo_bem, g.tipopart);
    g.val_imposv = t.tax;
    g.perimp = t.rate;
  } else {
    // Zero or negative taxable clears the taxable gain, tax and rate together.
    g.gan_triv = g.val_imposv = g.perimp = Decimal();
  }
}

// A cash sale's figures of the year are the gain's own.
void YearFigures(Gain& g, const Decimal& tax_to_pay) {
  // An instalment sale keeps its stored val_tribu and val_imposp.
  if (g.IsInstalment()) return;
  g.val_tribu = g.gan_triv;
  // Max0 gives a tax to pay of 0 when the foreign tax or the lei_11083 amount exceeds the tax.
  g.val_imposp = Max0(tax_to_pay);
}

std::string DateText(const Date& d) { return d.ToDmy(); }

}  // namespace

std::string ExemptionLabel(const Gain& g) {
  // Small value is tested first, so a sale meeting both tests gets the small-value label.
  if (IsSmallValue(g)) return "Reducao Peq. valor ";
  if (IsSingleProperty(g)) return "Reducao Unic Imovel";
  return "";
}

namespace {

// A movable asset's tax on `taxable`; a sale of small value pays none and the
// gain is exempt instead (a sale of an earlier year adds nothing exempt).
void TaxOfMovable(Gain& g, ChainResult& r, const Decimal& taxable) {
  if (IsSmallValue(g)) {
    r.label = ExemptionLabel(g);
    TaxOf(g, Decimal());
    // An earlier-year sale records no exempt amount; otherwise the whole taxable figure is exempt.
    g.val_naotri = g.IsEarlierSale() ? Decimal() : taxable;
  } else {
    TaxOf(g, taxable);
    g.val_naotri = Decimal();
  }
  r.r5 = g.gan_triv;
}

// The gain's one cost row, refreshed from its cost and acquisition date: the
// cash balance counts the cost of what was sold from the cost rows
// (CUSTOANO/CUSTOANT), so a sale without its row would show no cost.
void SingleCostRow(const Gain& g, std::vector<CostRow>& rows) {
  // An empty vector gets one row, and resize drops any extra rows. Bem_nro, cost and date are then
  // overwritten, while the row's other fields are kept.
  if (rows.empty()) rows.emplace_back();
  rows.resize(1);
  rows[0].bem_nro = g.bem_nro;
  rows[0].valor_cust = g.cus_atual;
  rows[0].data_cust = g.data_adq;
}

}  // namespace

Reinvestment MOSGAN(const Gain& g, const ChainResult& r, bool exterior) {
  Reinvestment out;
  // Returns zero share and zero reduction when abroad, when usa_art31 is not set, or when nothing
  // was reinvested.
  if (exterior || !Yes(g.usa_art31) || g.val_parte <= Decimal()) return out;
  const Decimal net = g.val_ali - g.val_corr;
  // Example: val_parte 50 on a net sale of 200 gives perart31 = 5000 / 200 = 25.
  out.perart31 = (g.val_parte * kHundred).Div(net, 6, Rounding::kHalfAwayFromZero);
  if (out.perart31 == kHundred) {
    out.reduction = r.r4;
  } else {
    // This reads r.r1, r.r4, total_reduction and g.reducao, so MOSGAN must run after step 4 has
    // filled them.
    out.reduction = Percent((r.r1 - g.reducao - r.total_reduction) * out.perart31)
                        .RoundHalfAway(2);
  }
  return out;
}

ChainResult RealEstateGain(Gain& g, std::vector<CostRow>& rows, const DeclarationFacts& f) {
  ChainResult r;
  // 1. The cost: the parcels, or the one cost refreshed into its single row.
  if (!g.HasSeveralParcels()) SingleCostRow(g, rows);
  Decimal cost;
  for (const CostRow& row : rows) cost += row.valor_cust;
  // With several parcels the parcel sum replaces cus_atual. With one parcel the row was just
  // copied from cus_atual, so the sum already equals it.
  if (g.HasSeveralParcels()) g.cus_atual = cost;
  r.cost = cost;

  // 2. Result 1.
  const Decimal sale = g.val_ali;
  const Decimal brokerage = g.val_corr;
  if (g.codnatur == 11) {
    const Decimal net = sale - brokerage;
    // Example: cost 100 and net 300 give share 300 / 400 = 0.75, cus_torna 75 and R1 225.
    const Decimal share = net.Div(cost + net, 8, Rounding::kHalfAwayFromZero);
    r.cus_torna = (cost * share).RoundHalfAway(6);
    r.r1 = Max0(net - r.cus_torna);
    // Warns when half the net sale exceeds the cost. For example, net 300 and cost 100 give 150 >
    // 100.
    if (net.Div(Decimal::FromInt(2), 8, Rounding::kHalfAwayFromZero) > cost) {
      r.messages.push_back({"Atenção! Não pode ser uma permuta com torna quando",
                            "o valor da torna for superior a 50% do bem permutado",
                            "Deve ser usado código 03 Dação em pagamento"});
    }
  } else {
    // A loss gives R1 = 0.
    r.r1 = Max0(sale - cost - brokerage);
  }

  // 3. Each parcel's share of the gain and its reductions.
  Decimal reducao, fator1, fator2;
  ReductionRates only_rates;
  for (CostRow& row : rows) {
    // Each share is truncated to 6 decimals, so the shares may add up to slightly under 100.
    // Parcels of 30 and 70 on a cost of 100 give 30 and 70. A zero cost gives every row 100.
    row.per_cust = cost.IsZero()
                       ? kHundred
                       : (row.valor_cust * kHundred).Div(cost, 8, Rounding::kTruncate).Truncate(6);
    row.per_red = FPER_RED(row.data_cust, f.exterior);
    // At most one date warning per row, and a date before acquisition takes precedence. A blank
    // date on either side skips its check.
    if (!row.data_cust.IsBlank() && !g.data_adq.IsBlank() && row.data_cust < g.data_adq) {
      r.messages.push_back({"Atenção " + DateText(row.data_cust) + "é menor que a data de aquisição!",
                            "O cálculo não estará correto mantendo essa data!"});
    } else if (!row.data_cust.IsBlank() && !g.data_ali.IsBlank() && row.data_cust > g.data_ali) {
      r.messages.push_back({"Atenção " + DateText(row.data_cust) + " é maior que a data da venda!",
                            "O cálculo não estará correto mantendo essa data!"});
    }
    const Decimal part = Percent(row.per_cust * r.r1);  // the parcel's share of R1
    const Decimal per_red = Decimal::FromInt(row.per_red);
    row.valor_redu = PercentOf(part, per_red);
    const Decimal gain_part = Max0(part);
    const ReductionRates rates = CALC_RED(row.data_cust, g.data_ali, f.exterior);
    if (!rates.message.empty()) r.messages.push_back(rates.message);
    row.per_red1 = rates.rate1;
    row.per_red2 = rates.rate2;
    // Rates are multipliers, and rate2 applies to what remains after rate1. Example: 1000 with
    // rate1 0.1 gives 100, and rate2 0.2 gives 0.2 × 900 = 180. Both are then cut by per_red
    // percent.
    const Decimal fr1_part = (gain_part * rates.rate1).Despreza(2);
    const Decimal fr2_part = ((gain_part - fr1_part) * rates.rate2).Despreza(2);
    const Decimal kept = kHundred - per_red;
    row.resul_2 = PercentOf(fr1_part, kept);
    row.resul_3 = PercentOf(fr2_part, kept);
    row.cust_uni = gain_part.RoundHalfAway(2);
    reducao += row.valor_redu;
    fator1 += row.resul_2;
    fator2 += row.resul_3;
    // Ends holding the last row's rates, which the single-parcel case uses for fr1 and fr2.
    only_rates = rates;
  }

  // 4. Results 2 to 4; FATOR2 is taken again over R3.
  g.reducao = reducao;
  g.fator1 = fator1;
  r.r2 = r.r1 - reducao;
  // With several parcels fr1 is the effective ratio of the summed factor to R2, not any one row's
  // rate.
  g.fr1 = g.HasSeveralParcels() ? fator1.Div(r.r2, 8, Rounding::kHalfAwayFromZero)
                                : only_rates.rate1;
  r.r3 = r.r2 - fator1;
  g.fr2 = g.HasSeveralParcels() ? fator2.Div(r.r3, 8, Rounding::kHalfAwayFromZero)
                                : only_rates.rate2;
  // This replaces the stored fator2 with R3 × fr2. The summed local fator2 serves only to derive
  // fr2.
  g.fator2 = (r.r3 * g.fr2).Despreza(2);
  r.total_reduction = (g.fator1 + g.fator2).Despreza(2);
  r.r4 = (r.r3 - g.fator2).Despreza(2);

  // 5. The reinvested share.
  const Reinvestment re = MOSGAN(g, r, f.exterior);
  g.perart31 = re.perart31;
  r.reinvested_reduction = re.reduction;

  // 6, 7. Exemptions, or the taxable gain R5.
  r.label = ExemptionLabel(g);
  // An exempt sale taxes nothing and counts all of R1 as not taxed, except for an earlier-year
  // sale.
  if (!r.label.empty()) {
    r.r5 = Decimal();
    g.val_naotri = g.IsEarlierSale() ? Decimal() : r.r1;
  } else if (r.r1 > Decimal()) {
    // Example: reducao 100, reductions 200 and reinvested 50 on R1 1000 give R5 650 and 350 not
    // taxed.
    const Decimal not_taxed = g.reducao + r.total_reduction + r.reinvested_reduction;
    r.r5 = r.r1 - not_taxed;
    g.val_naotri = g.IsEarlierSale() ? Decimal() : not_taxed;
  } else {
    r.r5 = g.val_naotri = Decimal();
  }

  // 8. The tax.
  TaxOf(g, r.r5);
  YearFigures(g, g.val_imposv);
  return r;
}

AbroadSplit CALCPORC(Gain& g) {
  AbroadSplit s;
  // Example: aqui_br 300 and aqui_us 100 give share_br 75 and share_us 25.
  s.share_br = (g.aqui_br * kHundred).Div(g.aqui_br + g.aqui_us, 8, Rounding::kHalfAwayFromZero);
  s.share_us = kHundred - s.share_br;
  const Decimal net_us = g.valalius - g.val_corr;
  g.alie_br = PercentOf(net_us, s.share_br);
  g.alie_us = PercentOf(net_us, s.share_us);
  // The foreign-money part is gained in foreign currency and converted at the sale rate. The
  // Brazilian part converts the sale at the sale rate and the cost at the acquisition rate.
  const Decimal gain_us = Max0(g.alie_us - g.aqui_us);
  g.gcap_us = (gain_us * g.dolarven).Despreza(2);
  const Decimal sold_br = (g.alie_br * g.dolarven).Despreza(2);
  s.cost_br = (g.aqui_br * g.dolaraqu).Despreza(2);
  g.gcap_br = Max0(sold_br - s.cost_br).Despreza(2);
  s.taxable = g.gcap_us + g.gcap_br;
  s.cost_shown = s.cost_br + (g.aqui_us * g.dolaraqu).Despreza(2);
  return s;
}

Decimal FPER_TRI(const Decimal& taxable_gain, const Decimal& sale, const Decimal& brokerage) {
  const Decimal net = sale - brokerage;
  // Returns 0 for a non-positive gain, sale or net sale. Example: gain 50, sale 220 and brokerage
  // 20 give 25.
  if (taxable_gain <= Decimal() || sale <= Decimal() || net <= Decimal()) return Decimal();
  return (taxable_gain * kHundred).Div(net, 8, Rounding::kHalfAwayFromZero);
}

ChainResult CALC_LUCRO(Gain& g, std::vector<CostRow>& rows, const DeclarationFacts& f) {
  ChainResult r;
  switch (g.tipo_bem) {
    case kRealEstate:
      r = RealEstateGain(g, rows, f);
      break;
    case kMovable:
      if (g.IsAbroad()) {
        const AbroadSplit s = CALCPORC(g);
        r.cost = s.cost_shown;
        g.cus_atual = s.cost_shown;
        r.r1 = s.taxable;
        // An empty or all-blank codexte drops the foreign tax paid, so none is deducted below.
        if (g.codexte.find_first_not_of(' ') == std::string::npos) g.imp_pagex = Decimal();
        TaxOfMovable(g, r, s.taxable);
        YearFigures(g, g.val_imposv - g.imp_pagex);
      } else {
        r.cost = g.cus_atual;
        r.r1 = Max0(g.val_ali - g.cus_atual - g.val_corr);
        TaxOfMovable(g, r, r.r1);
        YearFigures(g, g.val_imposv);
      }
      // A movable asset's single cost row is written after its cost is final, including the abroad
      // cost_shown.
      SingleCostRow(g, rows);
      break;
    case kParticipation:
    case kCurrency: {
      AverageCost avg = FCALGAN(rows, g.tipo_bem);
      r.messages = std::move(avg.messages);
      // An earlier-year sale keeps its stored cost, average and quantity instead of the recomputed
      // ones.
      if (!g.IsEarlierSale()) {
        g.cus_atual = avg.cost;
        g.cm_ponder = avg.average;
        g.mov_acao = avg.quantity_sold;
        // A blank sale date from the average cost leaves data_ali as entered.
        if (!avg.sale_date.IsBlank()) g.data_ali = avg.sale_date;
      }
      r.cost = g.cus_atual;
      r.r1 = Max0(g.val_ali - g.cus_atual - g.val_corr);
      // Only participations can be small-value exempt, and currency is always taxed.
      if (g.tipo_bem == kParticipation && IsSmallValue(g)) {
        r.label = ExemptionLabel(g);
        TaxOf(g, Decimal());
        g.val_naotri = g.IsEarlierSale() ? Decimal() : r.r1;
      } else {
        TaxOf(g, r.r1);
        g.val_naotri = Decimal();
      }
      r.r5 = g.gan_triv;
      YearFigures(g, g.tipo_bem == kParticipation ? g.val_imposv - g.lei_11083 : g.val_imposv);
      break;
    }
    default:
      // Any other kind returns an empty result and leaves the gain and its rows untouched.
      return r;
  }
  if (g.IsEarlierSale()) (void)CALCINVER(g, r);
  return r;
}

bool CALCINVER(Gain& g, ChainResult& r) {
  if (g.per_tri.IsZero() && g.tipo_bem == kParticipation) {
    // Without a taxable percentage an earlier sale of shares is an exempt small sale.
    if (g.val_ali > SmallValueLimit(g)) {
      r.messages.push_back({"Ganho Isento o valor não pode ser Superior a R$20.000,00",
                            "Corrija o diferimento ou o valor digitado."});
      return false;
    }
    g.peq_valor = 'S';
    TaxOf(g, Decimal());
    YearFigures(g, Decimal());
    return true;
  }
  // Nothing deferred or no percentage leaves the chain's figures unchanged.
  if (g.per_tri.IsZero() || g.val_dife.IsZero()) return true;
  const Decimal net = g.val_ali - g.val_corr;
  switch (g.tipo_bem) {
    case kRealEstate: {
      const Decimal before = g.val_ante - g.val_dife;
      // i1 is the earlier applied and corrected amount per unit of the value before deferral, and
      // i2 is R4 per unit of the earlier net value. ganhoan is part × (1 − i1).
      const Decimal i1 = (g.apli_ante + g.corr_ante).Div(before, 8, Rounding::kHalfAwayFromZero);
      const Decimal i2 = r.r4.Div(g.val_ante - g.val_corr, 8, Rounding::kHalfAwayFromZero);
      const Decimal part = (before * i2).RoundHalfAway(8);
      g.ganhoan = Max0(part - (part * i1)).Despreza(2);
      break;
    }
    case kMovable: {
      const Decimal before = Max0(g.val_ali - g.val_dife);
      g.ganhoan = PercentOf(before - g.corr_ante, g.per_tri);
      TaxOf(g, PercentOf(net, g.per_tri));
      // Unlike the chain, this R1 is not clamped at zero.
      r.r1 = net - g.cus_atual;
      r.r5 = g.gan_triv;
      g.val_naotri = Decimal();
      break;
    }
    case kParticipation: {
      const Decimal before = Max0(g.val_ali - g.val_dife);
      const Decimal taxable = PercentOf(net, g.per_tri);
      g.ganhoan = Max0((taxable * before).Div(g.val_ali, 8, Rounding::kHalfAwayFromZero))
                      .Despreza(2);
      TaxOf(g, taxable);
      // The cost becomes whatever net sale is not attributed to the value before deferral.
      g.cus_atual = net - before;
      r.cost = g.cus_atual;
      r.r5 = g.gan_triv;
      break;
    }
    default:
      break;
  }
  return true;
}

std::vector<DeferralRow> SOMADIFE(Gain& g) {
  std::vector<DeferralRow> rows = {
      {"Diferido 2018", {}, {}}, {"Valores  2019", {}, {}}, {"Diferido 2020", {}, {}}};
  // A current-year sale fills only the middle row, with its sale and tax.
  if (!g.IsEarlierSale()) {
    rows[1].value = g.val_ali;
    rows[1].tax = g.val_imposv;
    return rows;
  }
  // The taxed part of the deferred value less the brokerage added since the earlier sale is taxed
  // at perimp. The third row is what is still deferred after val_recol and the tax paid.
  const Decimal taxed_part = PercentOf(g.val_dife - (g.val_corr - g.corr_ante), g.per_tri);
  g.imp_dife = PercentOf(taxed_part, g.perimp);
  rows[0].value = g.val_dife;
  rows[0].tax = g.imp_dife;
  rows[1].value = g.val_recol;
  rows[1].tax = g.val_imposp;
  rows[2].value = g.val_dife - g.val_recol;
  rows[2].tax = g.imp_dife - g.val_imposp;
  return rows;
}

}  // namespace dodu::gains
