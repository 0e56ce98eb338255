// The capital gains report's behaviour: the rate bands, the exemptions and the
// taxes it states, the buyers, the operator's choice of the gains (IMPGANHO)
// and the statements after a whole declaration.
#include "print/gain_statement.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "core/picture.h"
#include "gains/gains_fixture.h"
#include "gains/progressive.h"
#include "print/gain_statement_testutil.h"
#include "print/run_folha.h"
#include "print/run_output.h"
#include "print/run_testutil.h"

namespace dodu::print::gain_testing {
namespace {

using gains::testing::Compute;
using gains::testing::D;
using gains::testing::Dec;
using gains::testing::Property;
using testing::Laid;
using testing::PageHas;
using testing::PageTexts;

std::string Amt(const char* v) { return core::Transform(Dec(v), "@Ez 999,999,999.99"); }

// The lines of every page printed, in order.
std::vector<std::string> AllLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (const auto& page : PageTexts(bytes)) lines.insert(lines.end(), page.begin(), page.end());
  return lines;
}

// The first line that starts with `start` ("" when none).
std::string LineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines) {
    if (l.rfind(start, 0) == 0) return l;
  }
  return "";
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> StatementLines(const DeclarationData& d) {
  return AllLines(PrintedBytes([&](PrintOutput& out) {
    for (const core::VariableMap& row : d.Rows(7)) {
      ASSERT_TRUE(IMPRGAN(out, d, row, TestOptions(), 5).ok());
    }
  }));
}

// A car sold at once in 2019 whose stored taxable gain and earlier gains are
// `gain` and `earlier`.
gains::Gain CarSale(const char* gain, const char* earlier) {
  gains::Gain g;
  g.bem_nro = 1;
  g.tipo_bem = gains::kMovable;
  g.natuoper = "Venda";
  g.data_adq = D(2015, 1, 1);
  g.data_ali = D(2019, 6, 1);
  g.val_ali = Dec(gain);
  g.gan_triv = Dec(gain);
  g.val_tribu = Dec(gain);
  g.ganhoan = Dec(earlier);
  g.val_imposv = gains::VALIMP(g.gan_triv, g.ganhoan, g.data_ali, g.tipo_bem, 0).tax;
  return g;
}

TEST(GainStatement, TheGainIsDistributedOverTheRateBands) {
  const std::string five = "5000000", three = "3000000", two = "2000000", one = "1000000";
  struct Case {
    const char* gain;
    const char* earlier;
    // Earlier and current part of each band ("" for none).
    std::array<std::pair<std::string, std::string>, 4> bands;
  } cases[] = {
      {"5000000", "0", {{{"", five}, {"", ""}, {"", ""}, {"", ""}}}},
      {"12000000", "0", {{{"", five}, {"", five}, {"", two}, {"", ""}}}},
      // The earlier gain fills the first two bands; the current one is at 20 %.
      {"1000000", "10000000", {{{five, ""}, {five, ""}, {"", one}, {"", ""}}}},
      // The current gain crosses from the 17.5 % band into the 20 % band.
      {"3000000", "8000000", {{{five, ""}, {three, two}, {"", one}, {"", ""}}}},
  };
  const char* labels[] = {" ate 5 milhoes         15%", " de  5 ate 10 milhoes  17,5%",
                          " de 10 ate 30 milhoes  20%", " Acima de  30 milhoes  22,5%"};
  for (const Case& c : cases) {
    DeclarationData d = GainsDeclaration();
    AddGain(d, CarSale(c.gain, c.earlier));
    const std::vector<std::string> lines = StatementLines(d);
    for (int b = 0; b < 4; ++b) {
      const auto& [earlier, current] = c.bands[b];
      const core::Decimal total =
          (earlier.empty() ? core::Decimal() : Dec(earlier.c_str())) +
          (current.empty() ? core::Decimal() : Dec(current.c_str()));
      const std::string expected = Laid({{0, labels[b]},
                                         {34, core::Transform(total, "@Ez 999,999,999.99")},
                                         {50, earlier.empty() ? "" : Amt(earlier.c_str())},
                                         {66, current.empty() ? "" : Amt(current.c_str())}});
      std::string trimmed = expected;
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      EXPECT_EQ(LineStarting(lines, labels[b]), trimmed) << c.gain << " after " << c.earlier;
    }
  }
}

TEST(GainStatement, APropertyGainOfSixMillionIsTaxed925Thousand) {
  gains::Gain g = Property(1, "6500000", D(2019, 4, 1), "500000", D(2010, 1, 1));
  g.gan_triv = g.val_tribu = Dec("6000000");
  DeclarationData d = GainsDeclaration();
  AddGain(d, g);
  const std::vector<std::string> lines = StatementLines(d);
  EXPECT_NE(LineStarting(lines, " Imposto devido ").find("925.000,00"), std::string::npos);
  EXPECT_NE(LineStarting(lines, " Referente a alienacao em 2019").find("925.000,00"),
            std::string::npos);
}

TEST(GainStatement, ACashSaleWithoutTaxSaysSoAndHasNoConsolidation) {
  gains::Gain g = Property(1, "30000", D(2019, 2, 20), "10000", D(2010, 1, 10));
  g.peq_valor = 'S';
  std::vector<gains::CostRow> costs;
  Compute(g, {}, costs);
  ASSERT_TRUE(g.val_imposv.IsZero());
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs);
  const std::vector<std::string> lines = StatementLines(d);
  EXPECT_EQ(LineStarting(lines, " Imposto devido "),
            Laid({{1, "Imposto devido "}, {19, "(Zero devido aos dados digitados)"}}));
  EXPECT_FALSE(AnyLineHas(lines, "CONSOLIDACAO DO BEM"));
  EXPECT_TRUE(AnyLineHas(lines, "Valor da reducao do imovel pequeno valor"));
}

// The rates of the statement (the reduction factors, the tax rate, the
// average rate) were printed with a decimal point ("36.465870%") among
// amounts written with a decimal comma.
TEST(GainStatement, RatesArePrintedWithADecimalComma) {
  gains::Gain g = Property(1, "500000", D(2019, 8, 15), "300000", D(2010, 3, 15));
  std::vector<gains::CostRow> costs;
  Compute(g, {}, costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs);
  const std::vector<std::string> lines = StatementLines(d);
  const std::regex comma_rate(R"( [0-9]{1,3},[0-9]{6}%)");
  for (const char* start :
       {" Valor de reducao (Lei n. 11.196, de 2005 - FR2)", " Imposto devido "}) {
    const std::string line = LineStarting(lines, start);
    EXPECT_TRUE(std::regex_search(line, comma_rate)) << start << "\n" << line;
  }
  const std::regex point_rate(R"([0-9]\.[0-9]{5,6}\b)");
  for (const std::string& l : lines) EXPECT_FALSE(std::regex_search(l, point_rate)) << l;
}

// The tax withheld on shares (LEI_11083) and the tax paid abroad (IMP_PAGEX)
// were printed from VAL_PARTE, the amount reinvested in another property, so a
// tax typed on the gain screen printed as 0 (or as the reinvested amount).
TEST(GainStatement, WithheldAndForeignTaxesAreTheirOwnFields) {
  gains::Gain shares;
  shares.bem_nro = 1;
  shares.tipo_bem = gains::kParticipation;
  shares.codnatur = 1;
  shares.natuoper = "Acoes";
  shares.data_ali = D(2019, 10, 7);
  shares.val_ali = Dec("50000");
  shares.cus_atual = Dec("44000");
  shares.gan_triv = shares.val_tribu = Dec("6000");
  shares.val_imposv = Dec("900");
  shares.lei_11083 = Dec("2.50");
  shares.val_parte = Dec("777.77");
  gains::Gain abroad = gains::testing::MakeSixGains().gains[4];
  abroad.bem_nro = 2;
  abroad.val_parte = Dec("777.77");
  DeclarationData d = GainsDeclaration();
  AddGain(d, shares);
  AddGain(d, abroad);
  const std::vector<std::string> lines = StatementLines(d);
  EXPECT_EQ(LineStarting(lines, " Imposto Renda retido (lei 11.033)"),
            Laid({{1, "Imposto Renda retido (lei 11.033)"}, {48, Amt("2.50")}}));
  EXPECT_EQ(LineStarting(lines, " Imposto devido apos compensacao"),
            Laid({{1, "Imposto devido apos compensacao"}, {48, Amt("897.50")}}));
  EXPECT_EQ(LineStarting(lines, " Ir na fonte (Lei 11.033/2014)"),
            Laid({{1, "Ir na fonte (Lei 11.033/2014)"}, {66, Amt("2.50")}}));
  EXPECT_EQ(LineStarting(lines, "ESTADOS UNIDOS"),
            Laid({{0, "ESTADOS UNIDOS"}, {48, Amt(abroad.imp_pagex.ToString().c_str())}}));
  EXPECT_FALSE(AnyLineHas(lines, "777,77"));
}

// The statement named an exemption by the record's flags (PEQ_VALOR "S", USU_440
// "N") with no limit, or with a limit of its own, while the computation applies
// the sale-value limits: a flag left from an earlier value printed a tax-free
// statement for a taxed sale.
TEST(GainStatement, ExemptionsAreThoseTheComputationApplied) {
  struct Case {
    const char* what;
    gains::Gain g;
    const char* exemption;  // the reduction row printed, "" for none
    bool taxed;
  };
  auto property = [](const char* sale, char peq, char usu) {
    gains::Gain g = Property(1, sale, D(2019, 5, 5), "20000", D(2012, 2, 2));
    g.peq_valor = peq;
    g.usu_440 = usu;
    return g;
  };
  gains::Gain shares;
  shares.bem_nro = 1;
  shares.tipo_bem = gains::kParticipation;
  shares.codnatur = 1;
  shares.data_ali = D(2019, 3, 3);
  shares.val_ali = Dec("25000");
  shares.cus_atual = Dec("20000");
  shares.peq_valor = 'S';
  const Case cases[] = {
      {"small value within 35,000", property("30000", 'S', ' '),
       "Valor da reducao do imovel pequeno valor", false},
      {"small-value flag on a sale above 35,000", property("50000", 'S', ' '), "", true},
      {"single property up to 440,000", property("400000", ' ', 'N'),
       "Valor da reducao do unico imovel residencial", false},
      {"single-property flag on a sale above 440,000", property("500000", ' ', 'N'), "", true},
      {"shares above their 20,000 limit", shares, "", true},
  };
  for (const Case& c : cases) {
    DeclarationData d = GainsDeclaration();
    gains::Gain g = c.g;
    std::vector<gains::CostRow> costs;
    Compute(g, {}, costs);
    AddGain(d, g, costs);
    const std::vector<std::string> lines = StatementLines(d);
    EXPECT_EQ(AnyLineHas(lines, "Valor da reducao do imovel pequeno valor") ||
                  AnyLineHas(lines, "Valor da reducao do unico imovel residencial"),
              c.exemption[0] != '\0')
        << c.what;
    if (c.exemption[0] != '\0') {
      EXPECT_TRUE(AnyLineHas(lines, c.exemption)) << c.what;
    }
    EXPECT_EQ(AnyLineHas(lines, "superior a R$35.000,00     Nao"),
              std::string(c.exemption).find("pequeno") != std::string::npos)
        << c.what;
    EXPECT_EQ(AnyLineHas(lines, "(Zero devido aos dados digitados)"), !c.taxed) << c.what;
  }
}

// What the statement prints of a gain computed by the gain chain is what the
// chain stored. The reinvested share's reduction cut to cents (instead of the
// computation's rounding) printed a taxable gain a cent above the stored one.
TEST(GainStatement, PrintedTaxGainAndExemptAmountAreTheStoredOnes) {
  gains::Gain g = Property(1, "900000", D(2019, 8, 20), "300000", D(1985, 4, 10));
  g.parcompra = 'S';
  g.val_corr = Dec("27000");
  g.usa_art31 = 'S';
  g.val_parte = Dec("436500");
  std::vector<gains::CostRow> costs, rows;
  for (auto [v, y] : {std::pair{"100000", 1985}, {"120000", 2000}, {"80000", 2012}}) {
    gains::CostRow c;
    c.bem_nro = 1;
    c.valor_cust = Dec(v);
    c.data_cust = D(y, 4, 10);
    rows.push_back(c);
  }
  Compute(g, rows, costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs);
  const std::vector<std::string> lines = StatementLines(d);
  auto amount_after = [&](const std::string& label, int col) {
    const std::string l = LineStarting(lines, label);
    return l.size() > static_cast<size_t>(col) ? l.substr(col) : "<" + l + ">";
  };
  auto stored = [](const core::Decimal& v) {
    std::string t = core::Transform(v, "@Ez 999,999,999.99");
    return t.substr(t.find_first_not_of(' '));
  };
  EXPECT_NE(amount_after(" Ganho de capital de alineacao atual:", 55).find(stored(g.gan_triv)),
            std::string::npos);
  EXPECT_NE(amount_after(" Ganhos de Capital - Resultado 5", 66).find(stored(g.val_tribu)),
            std::string::npos);
  EXPECT_NE(amount_after(" Imposto devido ", 48).find(stored(g.val_imposv)), std::string::npos);
  EXPECT_NE(amount_after(" Rendimento isento e nao-tributavel", 48).find(stored(g.val_naotri)),
            std::string::npos);
}

TEST(GainStatement, BuyersOneAndSeveral) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::string> rows;  // the rows after the heading's two
  } cases[] = {
      {"one buyer",
       {{"CPFADQ", "529.982.247-25"}, {"NOME_ADQ", "BRUNO LIMA"}},
       {Laid({{1, "529.982.247-25"}, {25, "BRUNO LIMA"}})}},
      {"two buyers",
       {{"MAISDE1", "S"}, {"CPFNOME", "529.982.247-25, BRUNO LIMA, 111.444.777-35, ANA,"}},
       {Laid({{1, "529.982.247-25"}, {25, "BRUNO LIMA"}}),
        Laid({{1, "111.444.777-35"}, {25, "ANA"}})}},
      // A number without its name was overprinted by the next one (and the
      // last one by the separator line): each keeps its row.
      {"a number without a name",
       {{"MAISDE1", "S"}, {"CPFNOME", "529.982.247-25, 111.444.777-35, ANA, 39053344705"}},
       {"  529.982.247-25", Laid({{1, "111.444.777-35"}, {25, "ANA"}}), " 39053344705"}},
  };
  for (const Case& c : cases) {
    DeclarationData d = GainsDeclaration();
    AddGain(d, CarSale("1000", "0"), {}, c.texts);
    const std::vector<std::string> lines = StatementLines(d);
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(" ADQUIRENTE", 0) != 0) ++at;
    ASSERT_LT(at + 2 + c.rows.size(), lines.size()) << c.what;
    const bool several = c.texts.front().first == "MAISDE1";
    EXPECT_EQ(lines[at], several ? " ADQUIRENTES" : " ADQUIRENTE") << c.what;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string want = c.rows[i];
      if (want == "  529.982.247-25") want = " 529.982.247-25";
      EXPECT_EQ(lines[at + 2 + i], want) << c.what << " row " << i;
    }
    EXPECT_EQ(lines[at + 2 + c.rows.size()], std::string(79, '-')) << c.what;
  }
}

// The shares table is of the shares sold: its total quantity counted the
// purchases too (4,000 shares for 2,000 sold).
TEST(GainStatement, TheSharesTableListsTheSharesSold) {
  gains::Gain g;
  g.bem_nro = 3;
  g.tipo_bem = gains::kParticipation;
  g.codnatur = 1;
  g.parcompra = 'S';
  g.data_ali = D(2019, 10, 7);
  g.val_ali = Dec("50000");
  std::vector<gains::CostRow> costs;
  Compute(g,
          {gains::testing::Movement(3, gains::kPurchase, "1000", "20000", D(2017, 3, 1)),
           gains::testing::Movement(3, gains::kPurchase, "1000", "24000", D(2018, 3, 1)),
           gains::testing::Movement(3, gains::kSale, "2000", "0", D(2019, 10, 7))},
          costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs);
  const std::vector<std::string> lines = StatementLines(d);
  EXPECT_EQ(LineStarting(lines, "       1.000"), "");
  EXPECT_EQ(LineStarting(lines, "       2.000").substr(0, 43),
            Laid({{3, "    2.000"}, {16, "     22,0000"}, {29, "    44.000,00"}}));
  EXPECT_EQ(LineStarting(lines, "       4.000"), "");
}

// Every ratio of the statement has a divisor that may be zero (no cost, no
// gain, no sale in US$): a gain of zeros of each kind prints, with zeros.
TEST(GainStatement, ZeroDivisorsPrintZero) {
  DeclarationData d = GainsDeclaration();
  int number = 0;
  for (int kind : {1, 2, 3, 5}) {
    for (char brazil : {'S', 'N'}) {
      if (kind != 2 && brazil == 'N') continue;
      gains::Gain g;
      g.bem_nro = ++number;
      g.tipo_bem = kind;
      g.bembrasil = brazil;
      g.ven_prazo = 'S';
      g.data_par = D(2019, 5, 5);
      g.data_ali = D(2019, 1, 1);
      g.parcompra = 'S';
      g.months[4].rec_mes = Dec("10");
      g.months[4].rec_usa = Dec("10");
      gains::CostRow sale;
      sale.bem_nro = g.bem_nro;
      sale.tipo_oper = gains::kSale;
      AddGain(d, g, {sale});
    }
  }
  const std::string bytes = PrintedBytes([&](PrintOutput& out) {
    ASSERT_TRUE(PrintDeclarationGains(out, d, TestOptions()).ok());
    for (const core::VariableMap& row : d.Rows(7)) {
      ASSERT_TRUE(IMPRGAN(out, d, row, TestOptions(), 5).ok());
    }
  });
  EXPECT_FALSE(bytes.empty());
}

// ---- IMPGANHO ----

class ScriptedGainChoice : public GainChoice {
 public:
  int kind = 0;
  std::vector<std::optional<int>> numbers;  // answered in order
  std::vector<bool> answers;                // Yes/No, in order
  std::vector<std::string> asked;           // every prompt and question line

  int Kind(const std::vector<std::string>& items) override {
    for (const std::string& i : items) asked.push_back("item " + core::Cp850ToUtf8(i));
    return kind;
  }
  std::optional<int> Number(const std::string& prompt) override {
    asked.push_back("number " + core::Cp850ToUtf8(prompt));
    if (next_number_ >= numbers.size()) return std::nullopt;
    return numbers[next_number_++];
  }
  bool YesNo(const std::vector<std::string>& lines) override {
    for (const std::string& l : lines) asked.push_back("question " + core::Cp850ToUtf8(l));
    if (next_answer_ >= answers.size()) return false;
    return answers[next_answer_++];
  }

 private:
  size_t next_number_ = 0, next_answer_ = 0;
};

// The six gains of the gains fixture with their two variable-income rows.
DeclarationData SixGainsDeclaration() {
  const gains::testing::SixGains six = gains::testing::MakeSixGains();
  DeclarationData d = GainsDeclaration();
  for (const gains::Gain& g : six.gains) AddGain(d, g, six.costs);
  return d;
}

// The statements printed: each one's title row "... N. nn  KIND".
std::vector<std::string> Titles(const std::string& bytes) {
  std::vector<std::string> titles;
  for (const std::string& l : AllLines(bytes)) {
    const size_t at = l.find("DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N. ");
    if (at == std::string::npos) continue;
    const std::string title = l.substr(at + 51);
    if (titles.empty() || titles.back() != title) titles.push_back(title);
  }
  return titles;
}

TEST(GainChoiceTest, AMissingNumberAsksAgainAndPrintsTheNextOne) {
  DeclarationData d = SixGainsDeclaration();
  ScriptedGainChoice choice;
  choice.kind = 2;
  choice.numbers = {9, 5};
  choice.answers = {true, false};
  const std::string bytes = PrintedBytes(
      [&](PrintOutput& out) { ASSERT_TRUE(IMPGANHO(out, d, TestOptions(), choice).ok()); });
  const std::vector<std::string> expected = {
      "item 1 - Ganho de Imóveis",
      "item 2 - Ganho de Móveis ",
      "item 3 - Ganho de P. Societária",
      "item 4 - Ganho de Moedas ",
      "item 5 - Todos os Ganhos",
      "number Nro. do Ganho de Móveis  a ser impresso (0 todos)",
      "question  Ganho de Móveis  com esse número não existe!",
      "question Imprima outro número de ganho?}",
      "number Nro. do Ganho de Móveis  a ser impresso (0 todos)",
      "question Imprime outro ganho?",
  };
  EXPECT_EQ(choice.asked, expected);
  EXPECT_EQ(Titles(bytes), (std::vector<std::string>{"05  BENS MOVEIS"}));
}

TEST(GainChoiceTest, WhatEachChoicePrints) {
  struct Case {
    const char* what;
    int quecon;
    int kind;
    std::vector<std::optional<int>> numbers;
    std::vector<std::string> titles;
    size_t numbers_asked;
  } cases[] = {
      {"Escape at the kind", 1, 0, {}, {}, 0},
      {"Escape at the number", 1, 1, {std::nullopt}, {}, 1},
      {"every property, number 0", 1, 1, {0},
       {"01  BENS IMOVEIS", "02  BENS IMOVEIS", "03  BENS IMOVEIS"}, 1},
      {"the currency gain by its number", 1, 4, {6}, {"06  MOEDA EM ESPECIE"}, 1},
      // Every gain but the variable-income rows; no number is asked.
      {"every gain", 1, 5, {},
       {"01  BENS IMOVEIS", "02  BENS IMOVEIS", "03  BENS IMOVEIS", "04  PARTICIPACAO SOCIETARIA",
        "05  BENS MOVEIS", "06  MOEDA EM ESPECIE"},
       0},
      // Several taxpayers: every gain of the kind, no number asked.
      {"several taxpayers", 3, 3, {}, {"04  PARTICIPACAO SOCIETARIA"}, 0},
  };
  for (const Case& c : cases) {
    DeclarationData d = SixGainsDeclaration();
    d.vars.Set("QUECON", core::Value(core::Decimal::FromInt(c.quecon)));
    ScriptedGainChoice choice;
    choice.kind = c.kind;
    choice.numbers = c.numbers;
    const std::string bytes = PrintedBytes(
        [&](PrintOutput& out) { ASSERT_TRUE(IMPGANHO(out, d, TestOptions(), choice).ok()); });
    EXPECT_EQ(Titles(bytes), c.titles) << c.what;
    size_t numbers_asked = 0;
    for (const std::string& a : choice.asked) numbers_asked += a.rfind("number ", 0) == 0;
    EXPECT_EQ(numbers_asked, c.numbers_asked) << c.what;
  }
}

TEST(GainChoiceTest, TheMessageLineNamesEachGainOfAllKinds) {
  DeclarationData d = SixGainsDeclaration();
  std::vector<std::string> status;
  GainStatementOptions o = TestOptions();
  o.status_line = [&status](std::string_view s) { status.emplace_back(s); };
  EveryGainChoice every;
  PrintedBytes([&](PrintOutput& out) { ASSERT_TRUE(IMPGANHO(out, d, o, every).ok()); });
  EXPECT_EQ(status.size(), 6u);
  EXPECT_EQ(status.front(), "Imprimindo o Ganho de Capital nro 01");
  EXPECT_EQ(status.back(), "Imprimindo o Ganho de Capital nro 06");
}

// ---- the whole declaration ----

TEST(GainStatementRun, TheWholeDeclarationPrintsItsGainsOfKindsOneToThree) {
  const gains::testing::SixGains six = gains::testing::MakeSixGains();
  platform::MemoryEnv env;
  ASSERT_TRUE(env.CreateDir("/w").ok());
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  ASSERT_TRUE(out.ok());
  PlainRunOutput output(**out);
  RunHooks hooks;
  UseDeclarationPrintout(hooks, [] { return PrintoutSettings{}; });
  // A marker for each page of the declaration itself.
  hooks.page = [](PrintOutput& o, const DeclarationData&, const RunAnswers&, int page) {
    o.Say(0, 0, "page " + std::to_string(page));
    o.Eject();
    return Status::Ok();
  };
  hooks.load = [&six](const RunTaxpayer&, std::optional<TableRange>) {
    DeclarationData d = GainsDeclaration();
    for (int i : {2, 3, 5}) AddGain(d, six.gains[i], six.costs);  // property, shares, currency
    return Result<DeclarationData>(d);
  };
  RunRequest req;
  req.queimp = 1;
  req.quepag = 1;
  Result<RunSummary> s =
      RunTaxpayers(output, req, RunAnswers{}, hooks, {{"11144477735", "ANA MARIA SOUZA", ""}});
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE((*out)->Close().ok());
  EXPECT_TRUE(s->omitted.empty());
  const auto pages = PageTexts(*platform::ReadWholeFile(env, "/w/NAO-DOS.TXT"));
  std::vector<std::string> firsts;
  for (const auto& page : pages) {
    if (page.empty()) continue;
    const std::string& first = page.front();
    if (first.rfind("page ", 0) == 0) {
      firsts.push_back(first);
    } else if (page.size() > 2) {
      firsts.push_back(page[2].substr(page[2].find("N. ")));
    }
  }
  // Each statement starts its own sheet (a continuation sheet repeats its title).
  std::vector<std::string> distinct;
  for (const std::string& f : firsts) {
    if (distinct.empty() || distinct.back() != f) distinct.push_back(f);
  }
  EXPECT_EQ(distinct, (std::vector<std::string>{"page 1", "page 2", "page 3", "page 4", "page 5",
                                                 "N. 03  BENS IMOVEIS",
                                                 "N. 04  PARTICIPACAO SOCIETARIA"}));
}

}  // namespace
}  // namespace dodu::print::gain_testing
