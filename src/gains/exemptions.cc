/*
 * Each dialogue step reads the gain's flags and either returns a question with nothing changed or
 * applies the answer. Where the screen's order needs it, a step calls the next one itself:
 * CHECK_VAL hands a property within the ceiling to AVISO_440. Flags are the stored letters, so a
 * blank means not yet asked. DropSingleProperty flips only an exemption in use, and AddMonths
 * gives the five-year reinvestment boundary.
 */
#include "gains/exemptions.h"

#include <string>

#include "core/picture.h"
#include "gains/limits.h"

namespace dodu::gains {
namespace {

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  // 5 gives "05"; numbers of two or more digits are kept as they are.
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

void DropSingleProperty(Gain& g) {
  // Only 'N' (exemption in use) becomes 'S'; a blank stays blank, so an unanswered flag is never
  // turned into an answer.
  if (g.usu_440 == 'N') g.usu_440 = 'S';
}

// The same day `months` later (the last day of a shorter month).
Date AddMonths(const Date& d, int months) {
  const core::YearMonth ym = core::YearMonth::Of(d).AddMonths(months);
  // Example: 29 Feb 2016 plus 60 months falls in Feb 2021, which has 28 days, so the result is 28
  // Feb 2021.
  const int day = d.day() <= ym.Days() ? d.day() : ym.Days();
  return *Date::FromYmd(ym.year(), ym.month(), day);
}

}  // namespace

Decision AVISO_440(Gain& g, Seller seller, std::optional<bool> other_sale) {
  Decision d;
  // Unless both flags are 'S', the step is skipped and nothing changes.
  if (g.unic_imov != 'S' || g.outraven != 'S') return d;
  if (!other_sale) {
    Message q = {"Nos últimos 5 anos foi efetuada outra alienação",
                 "de imóvel a qualquer título, tributada ou não?"};
    if (seller == Seller::kDependant) q.push_back("no CPF desse dependente? ");
    d.question = std::move(q);
    return d;
  }
  g.outraven = *other_sale ? 'S' : 'N';
  // Yes (another sale) sets USU_440 to 'S', so the exemption is not used; No sets it to 'N', so
  // the exemption is used.
  g.usu_440 = *other_sale ? 'S' : 'N';
  g.peq_valor = 'N';
  return d;
}

Decision CHECK_VAL(Gain& g, const DeclarationFacts& f, Seller seller,
                   std::optional<bool> above_limit, std::optional<bool> other_sale) {
  Decision d;
  const Decimal limit = SmallValueLimit(g);
  const Decimal sale = SaleValueForLimits(g);
  bool asked = false;
  // These cases never get the small-value exemption and are not asked; a sale above the limit is
  // settled the same way.
  if ((g.IsAbroad() && g.codnatur == 13) || g.tipo_bem == kCurrency) {
    g.peq_valor = 'N';
  } else if (sale > limit) {
    g.peq_valor = 'N';
  } else if (g.peq_valor != 'S') {
    if (!above_limit) {
      // A blank sale date shows as month "00" in the question.
      const int month = g.data_ali.IsBlank() ? 0 : g.data_ali.month();
      d.question = Message{"O valor do conjunto dos bens ou direitos da mesma natureza,",
                           "alienados em " + TwoDigits(month) + "/20" + "19" +
                               ", é superior a " + " R$ " +
                               core::Transform(limit, "@Ez 999,999,999.99") + "?"};
      return d;
    }
    // Once the question has been answered on this call, the single-property checks below are
    // skipped.
    asked = true;
    if (*above_limit) {
      g.peq_valor = 'N';
      g.outraven = 'S';
    } else {
      g.peq_valor = 'S';
    }
    if (g.tipo_bem == kRealEstate) {
      DropSingleProperty(g);
      if (g.peq_valor == 'S') {
        g.usa_art31 = 'N';
        // A small-value sale gives up the reinvestment exemption, so its answer and amounts are
        // cleared.
        g.val_parte = g.perart31 = Decimal();
      }
    }
  }
  if (g.tipo_bem != kRealEstate || asked) return d;

  const bool within = g.val_ali <= SinglePropertyCeiling();
  if (seller == Seller::kDependant) {
    // For a dependant neither UNIC_IMOV nor ULTIMOV is checked here; AVISO_440 still requires
    // UNIC_IMOV 'S'.
    if (within) return AVISO_440(g, seller, other_sale);
    DropSingleProperty(g);
    return d;
  }
  if (!within || g.unic_imov != 'S') {
    DropSingleProperty(g);
    return d;
  }
  // With the exemption in use, only the years are compared: ULTIMOV in Dec 2015 and a sale in Jan
  // 2019 differ by 4 and warn, while ULTIMOV in 2014 does not.
  if (g.usu_440 == 'N' && !f.ultimov.IsBlank() && f.ultimov != g.data_ali &&
      !g.data_ali.IsBlank() && g.data_ali.year() - f.ultimov.year() < 5) {
    d.messages.push_back({"ATENÇÃO! Embora sendo o único imóvel existe o registro ",
                          "de outra alienação em " + f.ultimov.ToDmy() + " feito a menos de 5 anos.",
                          "Logo ele não poderá usar o recurso da redução do único imóvel.",
                          "Confira essa informação na Tela F11"});
    DropSingleProperty(g);
    return d;
  }
  return AVISO_440(g, seller, other_sale);
}

Decision VER_UNIC(Gain& g, int properties) {
  Decision d;
  // The floor is exclusive and the ceiling inclusive, so a sale equal to the floor does not
  // qualify.
  const bool in_range = g.val_ali > SinglePropertyFloor() && g.val_ali <= SinglePropertyCeiling();
  if (g.unic_imov == 'S' && in_range) {
    // The exemption is set even when several properties are on record; the warning only informs.
    g.usu_440 = 'N';
    if (properties > 1) {
      d.messages.push_back({"Consta na Declaração de Bens a existência de " +
                                TwoDigits(properties) + " imóveis",
                            "portanto não deveria ser utilizada essa opcão para o ganho de capital."});
    }
  } else {
    DropSingleProperty(g);
  }
  return d;
}

bool PODE_31(const Gain& g, const DeclarationFacts& f) {
  if (g.tipo_bem != kRealEstate || f.exterior) return false;
  // A blank USA_ART31 still allows the amount; only an explicit 'N' blocks it.
  if (IsSingleProperty(g) || IsSmallValue(g)) return false;
  return g.usa_art31 != 'N';
}

Decision AVISO_ART31(Gain& g, const DeclarationFacts& f, const Decimal& r1,
                     std::optional<bool> will_reinvest) {
  Decision d;
  // There is nothing to check when R1 is zero or negative, and an earlier-year sale is not
  // checked.
  if (g.IsEarlierSale() || r1 <= Decimal()) return d;
  if (!f.ultresi.IsBlank() && f.ultresi != g.data_ali && !g.data_ali.IsBlank()) {
    // A sale fewer than 180 days after ULTRESI is taken as the same reinvestment and passes.
    // Otherwise the sale must come on or after ULTRESI plus 60 months. Example: with ULTRESI 10
    // Mar 2016, a sale on 5 Jun 2019 is refused, because the exemption is free again only on 10
    // Mar 2021.
    const bool same_reinvestment = g.data_ali.DaysSince(f.ultresi) < 180;
    const Date free_again = AddMonths(f.ultresi, 60);
    if (!same_reinvestment && g.data_ali < free_again) {
      d.messages.push_back({"A lei 11.119 não poderá ser usada nesse imóvel.",
                            "Esse recurso ou parte dele, só pode ser usado",
                            "a cada 5 anos. Consta venda em " + f.ultresi.ToDmy(),
                            "O abatimento só poderá ser usado após " + free_again.ToDmy(),
                            "Confira essa data na tela F11."});
      d.refused = true;
      g.val_parte = g.perart31 = Decimal();
      return d;
    }
  }
  // An earlier answer is not asked again.
  if (g.usa_art31 == 'S' || g.usa_art31 == 'N') return d;
  if (!will_reinvest) {
    d.question = Message{"Se esse imóvel é residencial e o recurso ou parte dele obtido",
                         "na venda for usado em até 180 dias, uma única vez nos ",
                         "últimos 5 anos, para a aquisição de outro imóvel residencial",
                         "ele será isento de imposto ou tributado proporcionalmente",
                         "ao valor usado Art. 39 da lei 11.196.  Ele será usado ?"};
    return d;
  }
  g.usa_art31 = *will_reinvest ? 'S' : 'N';
  if (!*will_reinvest) g.val_parte = g.perart31 = Decimal();
  return d;
}

Decision CHECK_PARTE(const Gain& g) {
  Decision d;
  // Example: a sale of 500,000.00 with brokerage of 20,000.00 allows at most 480,000.00; an equal
  // amount passes.
  if (g.val_parte > g.val_ali - g.val_corr) {
    d.messages.push_back({std::string("O valor não pode ser maior do que o da alienação") +
                          (g.val_corr > Decimal() ? " menos a corretagem!" : "!")});
    d.refused = true;
  }
  return d;
}

Decision VEIND_VEN(Gain& g, const DeclarationFacts& f, std::optional<bool> instalments_now) {
  Decision d;
  if (f.final_estate) {
    // A blank estate date only warns; the sale date is left as typed.
    if (f.data_espo.IsBlank()) {
      d.messages.push_back({"Preencha a " + f.estate_reason,
                            "Colocando outra data causará erro na Receita"});
    } else if (g.data_ali != f.data_espo) {
      d.messages.push_back({"A data venda deve ser " + f.data_espo.ToDmy(), f.estate_reason});
      // The year checks below use this replaced date.
      g.data_ali = f.data_espo;
    }
  }
  if (g.data_ali.IsBlank()) return d;
  if (g.data_ali.year() > kBaseYear) {
    d.messages.push_back({"Atenção! O cálculo para o ganho de capital",
                          std::string(" só é válido para o ano base de 20") + "19"});
    d.refused = true;
    return d;
  }
  // A base-year sale is never an earlier sale, so a previous 'S' is cleared.
  if (g.data_ali.year() == kBaseYear) {
    g.vendaant = 'N';
  } else {
    if (!instalments_now) {
      Message q = {"A data informada para esse ganho de capital    ",
                   "indica que esse bem foi vendido em outro exercício e ",
                   "parcelas estão sendo pagas este ano?                 "};
      if (g.tipo_bem == kMovable && !g.IsAbroad()) {
        q.push_back("Nesse caso deve apenas informar abaixo valor  do ");
        q.push_back(" diferimento calculado no ano da venda anterior.   ");
      } else {
        q.push_back("Nesse caso os dados de alienaçao e aquisição devem   ");
        q.push_back("ser de acordo com a alienação do ano anterior.    ");
      }
      d.question = std::move(q);
      return d;
    }
    // No refuses the date and leaves the flags as they were.
    if (!*instalments_now) {
      d.refused = true;
      return d;
    }
    g.vendaant = 'S';
    g.ven_prazo = 'S';
    // Participations sold in an earlier year are also marked as made of several parcels.
    if (g.tipo_bem == kParticipation) g.parcompra = 'S';
  }
  if (!g.data_adq.IsBlank() && g.data_adq > g.data_ali) {
    // This is only a warning; the date is still accepted.
    d.messages.push_back({"Confira! A data de aquisição está posterior a da alienação!"});
  }
  if (!g.data_adq.IsBlank() && g.data_adq.year() == g.data_ali.year()) {
    if (g.tipo_bem == kRealEstate) {
      d.messages.push_back({"Atenção! Para compra e venda no mesmo exercício",
                            "é necessário informar como aquisição parcelada ",
                            "mesmo que aquisição tenha apenas uma parcela."});
      // A property bought and sold in the same year is forced to several parcels even with a
      // single parcel; a movable asset taken from the assets table only gets the message.
      g.parcompra = 'S';
    } else if (g.tipo_bem == kMovable && g.nro_item != 0) {
      d.messages.push_back({"Atenção! Para compra e venda no mesmo exercício",
                            "Basta informar o valor no custo de aquisição"});
    }
  }
  return d;
}

}  // namespace dodu::gains
