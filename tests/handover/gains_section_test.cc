// The gcap section of declarations with capital gains: golden sections (the
// section alone, byte for byte, against golden/gcap_<case>.xml), the values
// worked by hand beside the fixtures, and the faults mended in the statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>

#include "gains/gain_chain.h"
#include "gains/statement_figures.h"
#include "handover/document_writer.h"
#include "handover/gain_fixtures.h"
#include "handover/internal/gains.h"

namespace dodu::handover {
namespace {

using testing::Fixture;

struct GcapRun {
  std::string document;
  std::string gcap;  // "<gcap>" .. "</gcap>"
  int statements = 0;
  testing::ScriptedDialog dialog;
};

GcapRun RunGcap(Fixture f) {
  GcapRun run;
  run.dialog.choices = f.choices;
  auto out = WriteDeclaration(f.in, f.vars.map, run.dialog, [&](std::string_view piece) {
    run.document += piece;
    return Status::Ok();
  });
  EXPECT_TRUE(out.ok()) << out.status().ToString();
  if (out.ok()) run.statements = out->gain_statements;
  const size_t b = run.document.find("<gcap>");
  const size_t e = run.document.find("</gcap>");
  if (b != std::string::npos && e != std::string::npos) {
    run.gcap = run.document.substr(b, e + 7 - b);
  }
  return run;
}

// The value of `attribute` at `path` (pugixml XPath from the gcap element).
std::string GcapAttr(const std::string& gcap, const std::string& path,
                     const std::string& attribute) {
  pugi::xml_document doc;
  if (!doc.load_string(gcap.c_str())) return "<unreadable>";
  pugi::xpath_node n = doc.select_node(("/gcap/" + path).c_str());
  if (!n) return "<no " + path + ">";
  pugi::xml_attribute a = n.node().attribute(attribute.c_str());
  return a ? a.value() : "<no @" + attribute + ">";
}

// The attribute names of the element at `path`, in order.
std::vector<std::string> GcapNames(const std::string& gcap, const std::string& path) {
  pugi::xml_document doc;
  std::vector<std::string> names;
  if (!doc.load_string(gcap.c_str())) return names;
  pugi::xpath_node n = doc.select_node(("/gcap/" + path).c_str());
  for (pugi::xml_attribute a : n.node().attributes()) names.push_back(a.name());
  return names;
}

void ExpectXmllintAcceptsGcap(const std::string& name, const std::string& text) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return;
  const std::string path = "/tmp/dodu_gcap_" + name + "_" + std::to_string(getpid()) + ".xml";
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << name;
  std::remove(path.c_str());
}

struct GainCase {
  const char* name;
  Fixture (*make)();
  int statements;
};

Fixture EstateWithDecision() { return testing::EstateSale(true); }
Fixture EstateWithoutDecision() { return testing::EstateSale(false); }

const GainCase kGainCases[] = {
    {"variable_income_only", testing::VariableIncomeOnly, 0},
    {"property_at_once", testing::PropertyAtOnce, 1},
    {"movable_at_once", testing::MovableAtOnce, 1},
    {"sole_property", testing::SolePropertySale, 1},
    {"taxpayer_abroad", testing::TaxpayerAbroad, 1},
    {"small_property", testing::SmallProperty, 1},
    {"estate_with_decision", EstateWithDecision, 1},
    {"estate_without_decision", EstateWithoutDecision, 1},
    {"property_instalments", testing::PropertyInInstalments, 1},
    {"movable_abroad_instalments", testing::MovableAbroadInInstalments, 1},
    {"shares_withheld_tax", testing::SharesWithWithheldTax, 1},
    {"currency_sales", testing::CurrencySales, 1},
};

TEST(GainsSectionTest, GoldenSections) {
  for (const GainCase& c : kGainCases) {
    SCOPED_TRACE(c.name);
    GcapRun run = RunGcap(c.make());
    ASSERT_FALSE(run.gcap.empty());
    testing::ExpectGolden(std::string("gcap_") + c.name + ".xml", run.gcap);
    EXPECT_EQ(testing::XmlError(run.document), "");
    ExpectXmllintAcceptsGcap(c.name, run.document);
    EXPECT_EQ(run.statements, c.statements);
  }
}

// The gains report prints the figures gains::StatementFiguresOf works out
// from the stored gain. For every sale of the golden declarations, stored as
// the gain computation leaves it (CALC_LUCRO, as the gain screen saves it),
// the report's figures are the computation's: what is printed and what is
// stored agree.
TEST(GainsSectionTest, TheReportsFiguresAreTheComputations) {
  int sales = 0;
  for (const GainCase& c : kGainCases) {
    const Fixture f = c.make();
    const bool abroad = f.vars.map.Has("EXTERIOR") && f.vars.map.Text("EXTERIOR") == "S";
    for (const Row& row : f.in.Of(Schedule::kGains)) {
      gains::Gain g = internal::GainOfRow(row);
      if (g.tipo_bem == gains::kVariableIncome || g.IsEarlierSale()) continue;
      std::vector<gains::CostRow> costs;
      for (const Row& cost : f.in.Of(Schedule::kGainCosts)) {
        if (internal::CostOfRow(cost).bem_nro == g.bem_nro) {
          costs.push_back(internal::CostOfRow(cost));
        }
      }
      SCOPED_TRACE(std::string(c.name) + ", gain " + std::to_string(g.bem_nro));
      ++sales;
      gains::DeclarationFacts facts;
      facts.exterior = abroad;
      const gains::ChainResult chain = gains::CALC_LUCRO(g, costs, facts);
      const gains::StatementFigures report =
          gains::StatementFiguresOf(g, costs, g.natuoper.rfind("Permuta", 0) == 0, abroad);
      if (g.tipo_bem == gains::kRealEstate) {
        EXPECT_EQ(report.r4, chain.r4);
        EXPECT_EQ(report.reducao, g.reducao);
        // The rates printed are the ones applied: a property of one parcel
        // printed FATOR2 / R3 (4,105980 % for a rate of 4,105990 %).
        EXPECT_EQ(report.fr1, g.fr1);
        EXPECT_EQ(report.fr2, g.fr2);
      }
      if (g.tipo_bem == gains::kRealEstate || (g.tipo_bem == gains::kMovable && !g.IsAbroad()) ||
          g.tipo_bem == gains::kParticipation) {
        EXPECT_EQ(report.r1, chain.r1);
      }
      // An exempt property's statement still shows the gain before its
      // exemption in the band section; the computation stores no taxable gain.
      if (!report.exempt_property) {
        EXPECT_EQ(report.gan_triv, g.gan_triv);
      }
      EXPECT_EQ(report.val_imposv, g.val_imposv);
      EXPECT_EQ(report.val_naotri, g.val_naotri);
      if (!g.IsInstalment()) {
        EXPECT_EQ(report.val_tribu, g.val_tribu);
      }
    }
  }
  EXPECT_GE(sales, 10);
}

// Values worked by hand beside the fixtures.
TEST(GainsSectionTest, HandWorkedValues) {
  struct Expect {
    const char* name;
    Fixture (*make)();
    const char* path;
    const char* attribute;
    const char* value;
  };
  const char* kBrazil = "consolidacoesBrasil/item";
  const Expect cases[] = {
      // The frame: the taxpayer's item and the empty groups.
      {"only variable income", testing::VariableIncomeOnly, "ids/item", "cpf", "222.222.223-03"},
      {"only variable income", testing::VariableIncomeOnly, "ids/item", "dataInicioPermanencia",
       "01/01/2019"},
      {"only variable income", testing::VariableIncomeOnly, "ids/item", "exercicio", "2019"},
      {"only variable income", testing::VariableIncomeOnly, "ids/item", "dddDeclarante", "11"},
      {"only variable income", testing::VariableIncomeOnly, kBrazil, "impostoTotal", "0,00"},
      {"only variable income", testing::VariableIncomeOnly, "consolidacaoGeralEspecie/item",
       "aliquotaMedia", ""},
      // A house sold at once.
      {"house", testing::PropertyAtOnce, "bensImoveis/item", "codigoOperacao", "0001"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item", "nomePaisDeclarante",
       "105 - Brasil"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/apuracao", "ganhoCapital1",
       "290.000,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/apuracao", "ganhoCapital3",
       "261.000,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/apuracao", "ganhoCapital5",
       "208.800,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/apuracao",
       "percentualReducaoLei11196FR2", "20,000000"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/colecaoParcelaAlienacao",
       "custoAquisicaoProporcionalTotal", "200.000,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/colecaoParcelaAlienacao",
       "custoCorretagemTotal", "10.000,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/calculoImposto", "faixasCalculoImposto",
       "208.800,00;0,00;208.800,00 0,00;0,00;0,00 0,00;0,00;0,00 0,00;0,00;0,00 "
       "208.800,00;0,00;208.800,00"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/bemImovel/adquirentes/item", "nome",
       "Joao Comprador"},
      {"house", testing::PropertyAtOnce, kBrazil, "impostoDevidoAnoAtual", "31.320,00"},
      // taxable 208.800,00 less the year's tax 31.320,00
      {"house", testing::PropertyAtOnce, kBrazil, "totalRendSujeitosTributacao", "177.480,00"},
      // A boat sold at once.
      {"boat", testing::MovableAtOnce, "bensMoveis/item", "cotacaoDolarDataAlienacao", ""},
      {"boat", testing::MovableAtOnce, "bensMoveis/item/bemMovel", "sujeitoRegistroPublico", "1"},
      {"boat", testing::MovableAtOnce, "bensMoveis/item/apuracao", "ganhoCapital1", "30.000,00"},
      {"boat", testing::MovableAtOnce, kBrazil, "impostoTotal", "4.500,00"},
      // The sole property.
      {"sole", testing::SolePropertySale, "bensImoveis/item/apuracao", "ganhoCapital4",
       "180.000,00"},
      {"sole", testing::SolePropertySale, "bensImoveis/item/apuracao", "ganhoCapital5", "0,00"},
      {"sole", testing::SolePropertySale, "bensImoveis/item/apuracao", "valorReducaoUnicoImovel",
       "180.000,00"},
      {"sole", testing::SolePropertySale, "bensImoveis/item/apuracao",
       "percentualReducaoUnicoImovel", "100,000000"},
      {"sole", testing::SolePropertySale, "bensImoveis/item/perguntas", "outraAlienacao", "0"},
      {"sole", testing::SolePropertySale, "bensImoveis/item/perguntas", "propriedadeOutroImovel",
       "0"},
      // Abroad.
      {"abroad", testing::TaxpayerAbroad, "bensImoveis/item/perguntas", "imovelResidencial", ""},
      {"abroad", testing::TaxpayerAbroad, "bensImoveis/item/perguntas", "mP252", ""},
      {"abroad", testing::TaxpayerAbroad, "bensImoveis/item", "nomePaisDeclarante",
       "249 - Estados Unidos"},
      {"abroad", testing::TaxpayerAbroad, "ids/item", "paisDeclarante", "249"},
      // A house of the taxpayer in Brazil: residence asked, reinvestment "0".
      {"house", testing::PropertyAtOnce, "bensImoveis/item/perguntas", "imovelResidencial", "0"},
      {"house", testing::PropertyAtOnce, "bensImoveis/item/perguntas", "mP252", "0"},
      // Small value.
      {"small", testing::SmallProperty, "bensImoveis/item", "bemGrandeValor", "0"},
      {"small", testing::SmallProperty, "bensImoveis/item/apuracao",
       "percentualReducaoBemPequenoValor", "100,000000"},
      {"small", testing::SmallProperty, "bensImoveis/item/apuracao", "valorReducaoBemPequenoValor",
       "10.000,00"},
      {"small", testing::SmallProperty, "bensImoveis/item/perguntas", "outraAlienacao", ""},
      // Final estate declarations.
      {"estate", EstateWithDecision, "bensImoveis/item", "dataTransitoJulgado", "02/09/2019"},
      {"estate", EstateWithDecision, "bensImoveis/item",
       "motivoTransmissaoCausaMortisDecisaoJudicial", "1"},
      {"estate", EstateWithDecision, "bensImoveis/item", "dataVencimentoTCM", "30/06/2020"},
      {"estate", EstateWithoutDecision, "bensImoveis/item", "dataTransitoJulgado", " /  /  "},
      {"estate", EstateWithoutDecision, "bensImoveis/item",
       "motivoTransmissaoCausaMortisDecisaoJudicial", "0"},
      // Three instalments, April without a day.
      {"instalments", testing::PropertyInInstalments, "bensImoveis/item/colecaoParcelaAlienacao",
       "ganho5ProporcionalTotal", "150.000,00"},
      {"instalments", testing::PropertyInInstalments,
       "bensImoveis/item/colecaoParcelaAlienacao/item[2]", "dataRecebimento", "01/04/2019"},
      {"instalments", testing::PropertyInInstalments,
       "bensImoveis/item/colecaoParcelaAlienacao/item[2]", "custoAquisicaoProporcional",
       "50.000,00"},
      {"instalments", testing::PropertyInInstalments,
       "bensImoveis/item/colecaoParcelaAlienacao/item[3]", "ganhoCapital5Proporcional",
       "50.000,00"},
      {"instalments", testing::PropertyInInstalments,
       "bensImoveis/item/colecaoParcelaAlienacao/item[3]", "ultimaParcela", "1"},
      {"instalments", testing::PropertyInInstalments, "bensImoveis/item/consolidacao",
       "impostoDevidoAnoAtual", "22.500,00"},
      // The movable asset abroad.
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/bemMovel/aquisicao",
       "percentualCustoAquisicaoOrigemNacional", "25,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/apuracao",
       "valorLiquidoAlienacaoOrigemNacionalReal", "60.000,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/apuracao",
       "ganhoCapital1OrigemMEDolar", "15.000,00"},
      {"abroad asset", testing::MovableAbroadInInstalments,
       "bensMoveis/item/colecaoParcelaAlienacao/item[1]", "ganhoCapital1ProporcionalOrigemNacionalReal",
       "20.000,00"},
      {"abroad asset", testing::MovableAbroadInInstalments,
       "bensMoveis/item/colecaoParcelaAlienacao/item[2]", "ganhoCapital1ProporcionalTotalReal",
       "53.000,00"},
      {"abroad asset", testing::MovableAbroadInInstalments,
       "bensMoveis/item/colecaoParcelaAlienacao/item[2]", "impostoDevido2", "6.950,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/colecaoParcelaAlienacao",
       "custoAquisicaoProporcionalOrigemMEDolarTotal", "30.000,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/ajuste",
       "saldoImpostoDevido", "7.950,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item/ajuste",
       "impostoDevidoRelativoParcelasAnteriores", "7.500,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, "bensMoveis/item", "paisAcordo",
       "249"},
      {"abroad asset", testing::MovableAbroadInInstalments, "consolidacoesExterior/item",
       "impostoTotal", "15.450,00"},
      {"abroad asset", testing::MovableAbroadInInstalments, kBrazil, "impostoTotal", "0,00"},
      // Shares.
      {"shares", testing::SharesWithWithheldTax, "pSocietarias/item/participacaoSocietaria",
       "especie", "A"},
      {"shares", testing::SharesWithWithheldTax,
       "pSocietarias/item/colecaoParcelaAquisicaoParticipacaoSocietaria/item", "especieAquisicao",
       "1"},
      {"shares", testing::SharesWithWithheldTax,
       "pSocietarias/item/colecaoParcelaAquisicaoParticipacaoSocietaria",
       "quantidadeQuotasTotal", "150"},
      {"shares", testing::SharesWithWithheldTax, "pSocietarias/item", "natureza", "14"},
      // Currency.
      {"currency", testing::CurrencySales, "especie/item", "moeda", "USA"},
      {"currency", testing::CurrencySales, "especie/item", "estoqueInicial", "1.000,00"},
      {"currency", testing::CurrencySales, "especie/item", "custoMedioInicial", "3,500000"},
      {"currency", testing::CurrencySales, "especie/item/operacoesEspecie", "totalQtdAlienada",
       "2.000,00"},
      {"currency", testing::CurrencySales, "especie/item/operacoesEspecie/item[2]", "ganhoCapital",
       "500,00"},
      {"currency", testing::CurrencySales, "especie/item/operacoesEspecie/item[2]", "valor",
       "4.500,00"},
      {"currency", testing::CurrencySales, "consolidacaoGeralEspecie", "ganhoCapitalTotal",
       "1.000,00"},
      {"currency", testing::CurrencySales, "consolidacaoGeralEspecie/item", "aliquotaMedia",
       "0,150000"},
  };
  for (const Expect& c : cases) {
    GcapRun run = RunGcap(c.make());
    EXPECT_EQ(GcapAttr(run.gcap, c.path, c.attribute), c.value)
        << c.name << ": " << c.path << "@" << c.attribute;
  }
}

// The bracket text as the section writes it, for a current gain of 100.000,00.
TEST(GainsSectionTest, BracketTextOfACurrentGain) {
  Fixture f = testing::PropertyAtOnce();
  f.in.rows[Schedule::kGains][0].Num("GAN_TRIV", "100000");
  GcapRun run = RunGcap(std::move(f));
  EXPECT_EQ(GcapAttr(run.gcap, "bensImoveis/item/calculoImposto", "faixasCalculoImposto"),
            "100.000,00;0,00;100.000,00 0,00;0,00;0,00 0,00;0,00;0,00 0,00;0,00;0,00 "
            "100.000,00;0,00;100.000,00");
}

// A month without a day of receipt: one information box per statement.
TEST(GainsSectionTest, MonthWithoutDayIsToldOnce) {
  GcapRun run = RunGcap(testing::PropertyInInstalments());
  int told = 0;
  for (size_t i = 0; i < run.dialog.boxes.size(); ++i) {
    if (run.dialog.boxes[i] == std::vector<std::string>{"Mes sem dia marcado assumido dia 01"}) {
      ++told;
      EXPECT_EQ(run.dialog.titles[i], "Ganho Imovel 03");
    }
  }
  EXPECT_EQ(told, 1);
}

// The lists whose counts the writer's description got wrong hold their names:
// apuracaoFinal repeats apuracao's names (76, 18 of them percentages), the
// movable asset's instalment list carries the property's 63 names, and the
// company share's header is the header less inCobranca and paisResidencia.
TEST(GainsSectionTest, ListsCarryTheirNames) {
  GcapRun house = RunGcap(testing::PropertyAtOnce());
  const auto assessment = GcapNames(house.gcap, "bensImoveis/item/apuracao");
  EXPECT_EQ(assessment.size(), 76u);
  EXPECT_EQ(GcapNames(house.gcap, "bensImoveis/item/apuracaoFinal"), assessment);
  int percentages = 0;
  for (const auto& n : assessment) percentages += n.rfind("percentualReducao", 0) == 0;
  EXPECT_EQ(percentages, 18);
  for (const auto& n : assessment) {
    if (n.rfind("percentualReducao", 0) == 0) {
      EXPECT_EQ(GcapAttr(house.gcap, "bensImoveis/item/apuracaoFinal", n), "0,000000") << n;
    }
  }

  const auto list = GcapNames(house.gcap, "bensImoveis/item/colecaoParcelaAlienacao");
  EXPECT_EQ(list.size(), 63u);
  GcapRun boat = RunGcap(testing::MovableAtOnce());
  EXPECT_EQ(GcapNames(boat.gcap, "bensMoveis/item/colecaoParcelaAlienacao"), list);
  GcapRun abroad = RunGcap(testing::MovableAbroadInInstalments());
  EXPECT_EQ(GcapNames(abroad.gcap, "bensMoveis/item/colecaoParcelaAlienacao"), list);

  GcapRun shares = RunGcap(testing::SharesWithWithheldTax());
  // 26 header attributes, then valorAlienacao and the two earlier-year values.
  EXPECT_EQ(GcapNames(shares.gcap, "pSocietarias/item").size(), 29u);
  EXPECT_EQ(GcapNames(boat.gcap, "bensMoveis/item").size(), 28u + 8u);
}

// Fault: the tax withheld on shares and the tax paid abroad are kept in
// LEI_11083 and IMP_PAGEX, yet the description wrote VAL_PARTE (a property's
// reinvested amount) in their places, so a withheld or foreign tax typed on
// the screen was handed over as 0.
TEST(GainsSectionTest, WithheldAndForeignTaxesComeFromTheirOwnFields) {
  Fixture f = testing::SharesWithWithheldTax();
  f.in.rows[Schedule::kGains][0].Num("VAL_PARTE", "777");
  GcapRun shares = RunGcap(std::move(f));
  EXPECT_EQ(GcapAttr(shares.gcap, "pSocietarias/item/calculoImposto", "iRRFLei110332004"), "2,50");
  EXPECT_EQ(GcapAttr(shares.gcap, "pSocietarias/item/calculoImposto", "impostoDevido2"),
            "2.997,50");
  // 2.997,50 paid + 2,50 withheld.
  EXPECT_EQ(GcapAttr(shares.gcap, "consolidacoesBrasil/item", "totalImpostoPago"), "3.000,00");

  Fixture g = testing::MovableAbroadInInstalments();
  g.in.rows[Schedule::kGains][0].Num("VAL_PARTE", "777");
  GcapRun abroad = RunGcap(std::move(g));
  EXPECT_EQ(GcapAttr(abroad.gcap, "bensMoveis/item/ajuste", "impostoPagoExterior"), "1.000,00");

  // The property keeps its reinvested amount.
  Fixture h = testing::PropertyAtOnce();
  h.in.rows[Schedule::kGains][0].Num("VAL_PARTE", "777");
  GcapRun house = RunGcap(std::move(h));
  EXPECT_EQ(GcapAttr(house.gcap, "bensImoveis/item", "valorAplicado"), "777,00");
}

// Fault: the instalment list of a share sale gave the tax due as the total tax
// paid, beside items whose paid tax adds up to IMPPAGO.
TEST(GainsSectionTest, ShareInstalmentsTotalThePaidTax) {
  Fixture f = testing::SharesWithWithheldTax();
  Row& r = f.in.rows[Schedule::kGains][0];
  r.Text("VEN_PRAZO", "S").Num("VAL_RECOL", "50000").Num("IMPPAGO", "1000");
  r.Num("REC_MES07", "50000").Num("DIA_REC07", "1").Num("VAL_TRI07", "20000");
  r.Num("IMP_DEV07", "3000").Num("IMP_PAG07", "1000").Num("IMP_LEI07", "2.50");
  GcapRun run = RunGcap(std::move(f));
  const char* list = "pSocietarias/item/colecaoParcelaAlienacao";
  EXPECT_EQ(GcapAttr(run.gcap, list, "impostoPagoTotal"), "1.000,00");
  EXPECT_EQ(GcapAttr(run.gcap, list, "impostoDevidoTotal"), "3.000,00");
  EXPECT_EQ(GcapAttr(run.gcap, list, "irrfLei110332004Total"), "2,50");
  EXPECT_EQ(GcapAttr(run.gcap, std::string(list) + "/item", "irrfLei110332004"), "2,50");
}

// Fault: a cost per share of 100,00 or more is above the rate format's usual
// width; it is written with all its integer digits, never cut or starred.
TEST(GainsSectionTest, CostPerShareKeepsItsIntegerDigits) {
  GcapRun run = RunGcap(testing::SharesWithWithheldTax());
  const char* list = "pSocietarias/item/colecaoParcelaAquisicaoParticipacaoSocietaria";
  EXPECT_EQ(GcapAttr(run.gcap, list, "custoMedioTotal"), "200,000000");
  EXPECT_EQ(GcapAttr(run.gcap, std::string(list) + "/item", "custoMedio"), "200,000000");
}

// Fault: the description tested the single-property limits as "strictly
// between 35 000,01 and 440 000,01", so a sale of 35 000,01, exempt for the
// gain computation, was handed over taxed. The limits are the computation's.
TEST(GainsSectionTest, SinglePropertyLimitsAreTheComputations) {
  struct Case {
    const char* sale;
    const char* r5;
  };
  // Cost 10.000,00, no reductions: R4 = sale - 10.000,00.
  const Case cases[] = {
      {"35000.00", "25.000,00"},  // not above the floor: taxed
      {"35000.01", "0,00"},       // exempt, as the computation has it
      {"440000.00", "0,00"},      // the ceiling itself is exempt
      {"440000.01", "430.000,01"},
  };
  for (const Case& c : cases) {
    Fixture f = testing::SolePropertySale();
    Row& r = f.in.rows[Schedule::kGains][0];
    r.Num("VAL_ALI", c.sale).Num("CUS_ATUAL", "10000").Num("FR2", "0").Num("FATOR2", "0");
    f.in.rows[Schedule::kGainCosts][0].Num("PER_RED2", "0");
    GcapRun run = RunGcap(std::move(f));
    EXPECT_EQ(GcapAttr(run.gcap, "bensImoveis/item/apuracao", "ganhoCapital5"), c.r5) << c.sale;
  }
}

// A movable asset whose country flag is blank counts in the Brazil group, so
// its tax is in one of the consolidations.
TEST(GainsSectionTest, MovableAssetWithBlankFlagCountsInBrazil) {
  Fixture f = testing::MovableAtOnce();
  f.in.rows[Schedule::kGains][0].Text("BEMBRASIL", " ");
  GcapRun run = RunGcap(std::move(f));
  EXPECT_EQ(GcapAttr(run.gcap, "consolidacoesBrasil/item", "impostoTotal"), "4.500,00");
  EXPECT_EQ(GcapAttr(run.gcap, "consolidacoesExterior/item", "impostoTotal"), "0,00");
}

// Fault: the currency statement recomputed the balance from 0 (leaving out the
// currency held at the start) and took a sale off the stock twice; the stored
// running cost and quantity of each movement are what it shows.
TEST(GainsSectionTest, CurrencyBalanceAndStockFollowTheMovements) {
  GcapRun run = RunGcap(testing::CurrencySales());
  const std::string ops = "especie/item/operacoesEspecie/";
  const struct {
    const char* item;
    const char* saldo;
    const char* estoque;
  } rows[] = {{"item[1]", "8.000,00", "2.000,00"},
              {"item[2]", "4.000,00", "1.000,00"},
              {"item[3]", "0,00", "0,00"}};
  for (const auto& r : rows) {
    EXPECT_EQ(GcapAttr(run.gcap, ops + r.item, "saldo"), r.saldo) << r.item;
    EXPECT_EQ(GcapAttr(run.gcap, ops + r.item, "estoque"), r.estoque) << r.item;
  }
}

// Without any record in the capital-gain table the section is the skeleton,
// which the other golden documents carry unchanged.
TEST(GainsSectionTest, NoRecordsWriteTheSkeleton) {
  GcapRun run = RunGcap(Fixture{testing::BaseVars(), testing::BaseSnapshot(), {}});
  EXPECT_EQ(run.gcap.rfind("<gcap><ids tipoItens=\"serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP\"/>",
                           0),
            0u);
  EXPECT_EQ(run.statements, 0);
}

}  // namespace
}  // namespace dodu::handover
