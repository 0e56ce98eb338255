// The gcap section (GANHOCAP): the frame with the taxpayer's item, the three
// groups of statements, the currency statements and the consolidations; the
// empty skeleton when the capital-gain table has no record at all.
#include <array>

#include "core/id_format.h"
#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

using gains::Gain;

// Twelve attribute names carried by each group element that WriteGains writes, all with the value
// "0,00"; the groups' sums appear only in the consolidations.
constexpr char kGroupTotals[][40] = {
    "totalImpostoDevidoAnoAtual",           "totalImpostoDiferidoAnosAnteriores",
    "totalImpostoDiferidoAnosPosteriores",  "totalImpostoPagoBrasil",
    "totalImpostoPagoExterior",             "totalImpostoReferenteAlienacaoAnoAtual",
    "totalImpostoTotal",                    "totalRendIsentosNaoTributaveisBrasil",
    "totalRendIsentosNaoTributaveisExterior", "totalRendSujeitosTributacaoBrasil",
    "totalRendSujeitosTributacaoExterior",  "totalValorIRF"};

// The dereference relies on FromYmd accepting the date, which holds for the two calls here, 1
// January and 31 December of the base year.
std::string BaseYearDate(int day, int month) {
  return FormatDate(*core::Date::FromYmd(gains::kBaseYear, month, day));
}

// The area code written for the taxpayer: only 10..99 is a Brazilian area code,
// the rule of the taxpayer's own element.
std::string AreaCode(const Doc& d) {
  // A blank or unparsable DDDTEL gives 0 and so an empty code; "11" gives "11", while "5" or "100"
  // give "".
  auto n = Decimal::Parse(d.VarT("DDDTEL"));
  const int value = n ? IntOf(*n) : 0;
  return value >= 10 && value <= 99 ? std::to_string(value) : "";
}

// Gathers the values every statement shares. The period is the whole base year unless DECSAIDA is
// "S": then a non-blank DATADECIS moves the start to that date, otherwise DATASAIDA becomes the
// end.
GainsFrame FrameOf(const Doc& d) {
  GainsFrame f;
  f.cpf = std::string(Trim(core::PoePonto(d.in.cpf, 0)));
  f.abroad = d.Is("EBRASIL", "N");
  if (f.abroad) {
    const std::string code = d.VarT("CODPAIS");
    // country_name is optional; without it the country is written as the code followed by " - "
    // and nothing more.
    const std::string name = d.in.country_name ? d.in.country_name(code) : "";
    f.country = code + " - " + std::string(Trim(name));
  } else {
    f.country = "105 - Brasil";
  }
  f.start = BaseYearDate(1, 1);
  f.end = BaseYearDate(31, 12);
  if (d.Is("DECSAIDA", "S")) {
    if (!d.Day("DATADECIS").IsBlank()) {
      f.start = FormatDate(d.Day("DATADECIS"));
    } else {
      f.end = FormatDate(d.Day("DATASAIDA"));
    }
  }
  f.final_estate = d.Is("DECFINAL", "S");
  f.judicial = d.Is("DECJUDI", "S");
  f.decision = d.Day("DATADECIS");
  f.deadline = d.Day("DDIAENTRA");
  // A blank DDIAENTRA falls back to 30 June of the year after the base year.
  if (f.deadline.IsBlank()) f.deadline = *core::Date::FromYmd(gains::kBaseYear + 1, 6, 30);
  return f;
}

// The ids element holds a single item. Abroad, paisDeclarante is the bare CODPAIS, not the "code -
// name" text kept in f.country.
void WriteIds(Doc& d, const GainsFrame& f) {
  d.Raw("<ids tipoItens=\"serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP\"><item");
  d.Txt("cpf", f.cpf);
  d.Txt("dataFimPermanencia", f.end);
  d.Txt("dataInicioPermanencia", f.start);
  d.Lit("dataUltimoAcesso", "  /  /       :  :  ");
  d.Lit("dddDeclarante", AreaCode(d));
  d.Lit("exercicio", std::to_string(gains::kBaseYear));
  d.Conv("nome", d.Var("NOMECONTR"));
  d.Txt("paisDeclarante", f.abroad ? d.Var("CODPAIS") : "105");
  d.Txt("telefoneDeclarante", d.Var("TELEFO"));
  d.Raw("/></ids>");
}

// One group of the consolidation.
struct Consolidated {
  // Running sums over the gains of one group, filled by Add; year is the tax due in the base year,
  // total the full tax of the sales.
  Decimal paid, exempt, taxable, total, year;
  // For instalment sales, the tax left for later years: total 150 with 50 due this year gives 100;
  // never below zero.
  Decimal Deferred() const { return AtLeastZero(total - year); }
};

// After each gain, the taxable income is reduced by that gain's tax for the year and kept at zero
// or above: a gain of 1000 with 150 tax paid at once raises taxable by 850.
void Add(Consolidated& c, const Gain& g) {
  c.paid += g.imppago;
  // The tax withheld on shares is kept in LEI_11083 (VAL_PARTE is a property's
  // reinvested amount).
  if (g.tipo_bem == gains::kParticipation) c.paid += g.lei_11083;
  c.exempt += g.val_naotri;
  c.taxable += g.gan_triv;
  c.total += g.val_imposv;
  const Decimal year = g.IsInstalment() ? g.val_imposp : g.val_imposv;
  c.year += year;
  c.taxable = AtLeastZero(c.taxable - year);
}

void WriteConsolidatedValues(Doc& d, const Consolidated& c) {
  d.Amt("impostoDevidoAnoAtual", c.year);
  // Tax deferred from earlier years and the IRF are never summed here, so they are fixed zeros.
  d.Lit("impostoDiferidoAnosAnteriores", "0,00");
  d.Amt("impostoDiferidoAnosPosteriores", c.Deferred());
  d.Amt("impostoReferenteAlienacaoAnoAtual", c.total);
  d.Amt("impostoTotal", c.total);
  d.Amt("totalImpostoPago", c.paid);
  d.Amt("totalRendIsentosNaoTributaveis", c.exempt);
  d.Amt("totalRendSujeitosTributacao", c.taxable);
  d.Lit("valorIRF", "0,00");
}

// Sorts the sales into the Brazil and abroad groups and sums currency sales apart. It then writes
// the per-taxpayer lists, the two general consolidations without CPF and the currency
// consolidation, all from the same sums. Kinds other than the four listed add nothing.
void WriteConsolidations(Doc& d, const GainsFrame& f, const std::vector<Sale>& sales) {
  Consolidated brazil, abroad;
  Decimal currency_gain, currency_tax;
  for (const Sale& s : sales) {
    const Gain& g = s.g;
    switch (g.tipo_bem) {
      case gains::kRealEstate:
      case gains::kParticipation:
        Add(brazil, g);
        break;
      case gains::kMovable:
        // A movable asset counts abroad only when marked so; a blank flag
        // counts in Brazil, so that its tax is in one of the groups.
        Add(g.bembrasil == 'N' ? abroad : brazil, g);
        break;
      case gains::kCurrency:
        // Currency sales add their taxable value val_tribu, not gan_triv, and stay out of both
        // groups.
        currency_gain += g.val_tribu;
        currency_tax += g.val_imposv;
        break;
      default:
        break;
    }
  }
  const char* kClass = "serpro.ppgd.irpf.gcap.consolidacao.Consolidacao";
  for (int group = 0; group < 2; ++group) {
    const char* name = group == 0 ? "consolidacoesBrasil" : "consolidacoesExterior";
    if (group == 1) d.Raw(" ");
    d.Raw("<");
    d.Raw(name);
    d.Lit("tipoItens", kClass);
    d.Raw("><item");
    d.Txt("cpf", f.cpf);
    d.Txt("dataFimPermanencia", f.end);
    d.Txt("dataInicioPermanencia", f.start);
    WriteConsolidatedValues(d, group == 0 ? brazil : abroad);
    d.Raw("/> </");
    d.Raw(name);
    d.Raw(">");
  }
  for (int group = 0; group < 2; ++group) {
    d.Raw(group == 0 ? "<consolidacaoGeralBrasil" : "<consolidacaoGeralExterior");
    d.Raw(kNoCpf);
    WriteConsolidatedValues(d, group == 0 ? brazil : abroad);
    d.Raw("/>");
  }
  d.Raw("<consolidacaoGeralEspecie");
  d.Amt("ganhoCapitalTotal", currency_gain);
  d.Amt("impostoDevido", currency_tax);
  d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.ConsolidacaoEspecie");
  d.Raw("><item");
  // A fraction (0,15 for 15 %), as the official program keeps it here.
  d.NumF("aliquotaMedia", Ratio(currency_tax, currency_gain, 6), NumberFormat::kRate);
  d.Txt("cpf", f.cpf);
  d.Txt("dataFimPermanencia", f.end);
  d.Txt("dataInicioPermanencia", f.start);
  d.Amt("ganhoCapitalTotal", currency_gain);
  d.Amt("impostoDevido", currency_tax);
  d.Raw("/></consolidacaoGeralEspecie>");
}

// Pairs each capital-gain row with the cost rows whose BEM_NRO equals its bem_nro, in table order;
// a cost row may match no sale or several. The pointers refer to rows held in d's snapshot.
std::vector<Sale> SalesOf(const Doc& d) {
  std::vector<Sale> sales;
  for (const Row& r : d.in.Of(Schedule::kGains)) {
    Sale s;
    s.row = &r;
    s.g = GainOfRow(r);
    for (const Row& c : d.in.Of(Schedule::kGainCosts)) {
      if (IntOf(RowNum(c, "BEM_NRO")) == s.g.bem_nro) s.costs.push_back(&c);
    }
    sales.push_back(std::move(s));
  }
  return sales;
}

}  // namespace

void WriteGains(Doc& d) {
  // Reset first, so a declaration without gain rows reports zero statements.
  d.gain_statements = 0;
  if (d.in.Of(Schedule::kGains).empty()) {
    WriteEmptyGains(d);
    return;
  }
  const GainsFrame f = FrameOf(d);
  const std::vector<Sale> sales = SalesOf(d);
  d.Raw("<gcap>");
  WriteIds(d, f);
  // Each group ties an element and its item class to one tipo_bem and its writer; the groups are
  // written in this fixed order, and each one scans all sales for its kind.
  struct Group {
    const char* element;
    const char* item_class;
    int kind;
    void (*write)(Doc&, const GainsFrame&, const Sale&);
  };
  const Group groups[] = {
      {"bensImoveis", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemImovel", gains::kRealEstate,
       WritePropertyStatement},
      {"bensMoveis", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemMovel", gains::kMovable,
       WriteMovableStatement},
      {"pSocietarias", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoParticipacaoSocietaria",
       gains::kParticipation, WriteParticipationStatement},
  };
  for (const Group& group : groups) {
    d.Raw("<");
    d.Raw(group.element);
    d.Lit("tipoItens", group.item_class);
    for (const char* total : kGroupTotals) d.Lit(total, "0,00");
    d.Raw(">");
    for (const Sale& s : sales) {
      if (s.g.tipo_bem != group.kind) continue;
      group.write(d, f, s);
      // Each statement written raises gain_statements, currency ones included; sales of any other
      // kind are neither written nor counted.
      ++d.gain_statements;
    }
    d.Raw("</");
    d.Raw(group.element);
    d.Raw(">");
  }
  d.Raw("<especie aliquotaMedia=\"0,000000\"");
  d.Raw(kNoCpf);
  d.Raw(
      " ganhoCapitalTotal=\"0,00\" impostoDevido=\"0,00\" "
      "tipoItens=\"serpro.ppgd.irpf.gcap.especie.MoedaAlienada\">");
  for (const Sale& s : sales) {
    if (s.g.tipo_bem != gains::kCurrency) continue;
    WriteCurrencyStatement(d, f, s);
    ++d.gain_statements;
  }
  d.Raw("</especie>");
  WriteConsolidations(d, f, sales);
  d.Raw("</gcap>");
}

}  // namespace dodu::handover::internal
