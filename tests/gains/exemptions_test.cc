/*
 * Tests the exemption and sale-date decisions of a gain: the small-value and single-property
 * flags, the single-property check against the property count, the reinvestment amount and its
 * five-year rule, and the checks on the sale date. Each test builds a Gain, often with the
 * fixture's Property, sets the flags under test and calls one decision. It then compares the
 * returned Decision's question, messages and refusal with the flags written back into the Gain. An
 * answer of std::nullopt means the user has not answered yet, so the decision returns its
 * question; a bool replays Yes or No.
 */
#include "gains/exemptions.h"

#include <gtest/gtest.h>

#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;
using testing::Property;

// The second line carries the sale's month and the limit. The month is 02/2019 because every
// EveryPath row is sold on 2019-02-20, and the limit is 35.000,00 for these properties.
const Message kAboveLimitQuestion = {
    "O valor do conjunto dos bens ou direitos da mesma natureza,",
    "alienados em 02/2019, é superior a  R$      35.000,00?"};
// A dependant's sale asks this question with a third line added, as the last EveryPath row shows.
const Message kFiveYearQuestion = {"Nos últimos 5 anos foi efetuada outra alienação",
                                   "de imóvel a qualquer título, tributada ou não?"};

// The flags a decision leaves.
struct Flags {
  // The order here is not the order of the input flags in Case (peq_valor, unic_imov, usu_440,
  // outraven), so read each row's last brace in this order.
  char peq_valor, outraven, usu_440, usa_art31;
};

// Each row sets four input flags, the seller and the last recorded exemption date, and gives the
// answers to both questions. A row with no answers expects the question back. "Answered No" ends
// with peq_valor 'S' and usa_art31 'N'; "answered Yes" ends with peq_valor 'N' and outraven 'S'.
TEST(CheckValTest, EveryPath) {
  struct Case {
    const char* what;
    const char* sale;
    char peq_valor, unic_imov, usu_440, outraven;
    Seller seller;
    Date ultimov;
    std::optional<bool> above_limit, other_sale;
    std::optional<Message> question;
    Messages messages;
    Flags flags;
  };
  const Date sold = D(2019, 2, 20);
  const Case cases[] = {
      {"within the limit, not yet marked: asked", "30000", ' ', ' ', ' ', ' ', Seller::kHolder,
       Date(), std::nullopt, std::nullopt, kAboveLimitQuestion, {}, {' ', ' ', ' ', ' '}},
      {"answered No: small value, no reinvestment", "30000", ' ', ' ', ' ', ' ', Seller::kHolder,
       Date(), false, std::nullopt, std::nullopt, {}, {'S', ' ', ' ', 'N'}},
      {"answered Yes: other sales above the limit", "30000", ' ', ' ', ' ', ' ', Seller::kHolder,
       Date(), true, std::nullopt, std::nullopt, {}, {'N', 'S', ' ', ' '}},
      {"above the limit: the mark cleared, not single", "50000", 'S', 'N', 'N', ' ',
       Seller::kHolder, Date(), std::nullopt, std::nullopt, std::nullopt, {},
       {'N', ' ', 'S', ' '}},
      {"single, another sale in five years: asked", "300000", ' ', 'S', 'N', 'S', Seller::kHolder,
       Date(), std::nullopt, std::nullopt, kFiveYearQuestion, {}, {'N', 'S', 'N', ' '}},
      {"single, no other sale: exemption used", "300000", ' ', 'S', 'S', 'S', Seller::kHolder,
       Date(), std::nullopt, false, std::nullopt, {}, {'N', 'N', 'N', ' '}},
      {"single, other sale: no exemption", "300000", ' ', 'S', 'N', 'S', Seller::kHolder, Date(),
       std::nullopt, true, std::nullopt, {}, {'N', 'S', 'S', ' '}},
      {"single, exemption recorded in 2016", "300000", ' ', 'S', 'N', ' ', Seller::kHolder,
       D(2016, 8, 1), std::nullopt, std::nullopt, std::nullopt,
       {{"ATENÇÃO! Embora sendo o único imóvel existe o registro ",
         "de outra alienação em 01/08/2016 feito a menos de 5 anos.",
         "Logo ele não poderá usar o recurso da redução do único imóvel.",
         "Confira essa informação na Tela F11"}},
       {'N', ' ', 'S', ' '}},
      {"single above 440,000.00: removed", "440000.01", ' ', 'S', 'N', ' ', Seller::kHolder,
       Date(), std::nullopt, std::nullopt, std::nullopt, {}, {'N', ' ', 'S', ' '}},
      {"a dependant's sale: asked with the third line", "300000", ' ', 'S', 'N', 'S',
       Seller::kDependant, Date(), std::nullopt, std::nullopt,
       Message{kFiveYearQuestion[0], kFiveYearQuestion[1], "no CPF desse dependente? "},
       {}, {'N', 'S', 'N', ' '}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cost is 10,000.00 and the property was bought 2010-01-10. Only the sale value changes
    // between rows: 30,000.00 lies within the 35,000.00 limit, and 440,000.01 is a cent above the
    // single-property limit.
    Gain g = Property(1, c.sale, sold, "10000", D(2010, 1, 10));
    g.peq_valor = c.peq_valor;
    g.unic_imov = c.unic_imov;
    g.usu_440 = c.usu_440;
    g.outraven = c.outraven;
    // The mark is cleared first, so any usa_art31 in the result was written by CHECK_VAL.
    g.usa_art31 = ' ';
    DeclarationFacts f;
    // A default Date() means no earlier exemption is recorded. The 2016-08-01 row lies within five
    // years of the 2019 sale and yields the four-line warning.
    f.ultimov = c.ultimov;
    const Decision d = CHECK_VAL(g, f, c.seller, c.above_limit, c.other_sale);
    EXPECT_EQ(d.question, c.question);
    EXPECT_EQ(d.messages, c.messages);
    EXPECT_EQ(g.peq_valor, c.flags.peq_valor);
    EXPECT_EQ(g.outraven, c.flags.outraven);
    EXPECT_EQ(g.usu_440, c.flags.usu_440);
    EXPECT_EQ(g.usa_art31, c.flags.usa_art31);
  }
}

// A sale of exactly 20,000.00 in shares of nature 1 still gets the question, and the question
// shows 20.000,00 and the sale month 07/2019.
TEST(CheckValTest, SharesLimitIsTwentyThousand) {
  Gain g;
  g.tipo_bem = kParticipation;
  g.codnatur = 1;
  g.data_ali = D(2019, 7, 1);
  g.val_ali = Dec("20000");
  const Decision d = CHECK_VAL(g, {}, Seller::kHolder, std::nullopt, std::nullopt);
  ASSERT_TRUE(d.question.has_value());
  EXPECT_EQ((*d.question)[1], "alienados em 07/2019, é superior a  R$      20.000,00?");
}

TEST(SinglePropertyFieldTest, VerUnic) {
  struct Case {
    char unic_imov;
    const char* sale;
    int properties;
    char usu_440;
    Messages messages;
  };
  const Case cases[] = {
      {'S', "400000", 1, 'N', {}},
      {'S', "400000", 3,
       'N',
       {{"Consta na Declaração de Bens a existência de 03 imóveis",
         "portanto não deveria ser utilizada essa opcão para o ganho de capital."}}},
      {'S', "35000", 1, 'S', {}},
      {'S', "450000", 1, 'S', {}},
      {'N', "400000", 1, 'S', {}},
  };
  for (const Case& c : cases) {
    Gain g = Property(1, c.sale, D(2019, 5, 5), "1000", D(2010, 1, 1));
    g.unic_imov = c.unic_imov;
    // The mark is reset to 'N' before each call so that an 'S' can only come from VER_UNIC.
    g.usu_440 = 'N';
    const Decision d = VER_UNIC(g, c.properties);
    EXPECT_EQ(g.usu_440, c.usu_440) << c.unic_imov << c.sale;
    EXPECT_EQ(d.messages, c.messages) << c.unic_imov << c.sale;
  }
}

// The sale is 500,000.00 with 10,000.00 brokerage and a cost of 300,000.00. The 190,000.00 passed
// below is 500,000.00 less both.
TEST(ReinvestmentTest, PodeEAvisoEParte) {
  Gain g = Property(1, "500000", D(2019, 9, 10), "300000", D(2010, 3, 1));
  g.val_corr = Dec("10000");
  DeclarationFacts f;
  EXPECT_TRUE(PODE_31(g, f));
  // A declaration marked abroad rules the reinvestment out.
  f.exterior = true;
  EXPECT_FALSE(PODE_31(g, f));
  f.exterior = false;

  // Unanswered: the question; No clears the amount.
  Decision d = AVISO_ART31(g, f, Dec("190000"), std::nullopt);
  ASSERT_TRUE(d.question.has_value());
  EXPECT_EQ(d.question->size(), 5u);
  EXPECT_EQ(d.question->back(), "ao valor usado Art. 39 da lei 11.196.  Ele será usado ?");
  g.val_parte = Dec("1000");
  // After a No, usa_art31 is 'N' and the amount is cleared, and PODE_31 then answers false for the
  // same gain.
  d = AVISO_ART31(g, f, Dec("190000"), false);
  EXPECT_EQ(g.usa_art31, 'N');
  EXPECT_EQ(g.val_parte, Decimal());
  EXPECT_FALSE(PODE_31(g, f));

  // An earlier use less than 60 months back refuses the amount.
  g.usa_art31 = 'S';
  g.val_parte = Dec("1000");
  // 2016-03-01 is 42 months before the 2019-09-10 sale, under 60. The message names the earlier
  // date and the same day five years on, 01/03/2021.
  f.ultresi = D(2016, 3, 1);
  d = AVISO_ART31(g, f, Dec("190000"), std::nullopt);
  EXPECT_TRUE(d.refused);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0],
            (Message{"A lei 11.119 não poderá ser usada nesse imóvel.",
                     "Esse recurso ou parte dele, só pode ser usado",
                     "a cada 5 anos. Consta venda em 01/03/2016",
                     "O abatimento só poderá ser usado após 01/03/2021",
                     "Confira essa data na tela F11."}));
  // A refusal also clears the typed amount.
  EXPECT_EQ(g.val_parte, Decimal());
  // Within 180 days it is the same reinvestment; five years on it is free again.
  for (const Date& earlier : {D(2019, 5, 1), D(2014, 9, 9)}) {
    f.ultresi = earlier;
    g.val_parte = Dec("1000");
    EXPECT_FALSE(AVISO_ART31(g, f, Dec("190000"), std::nullopt).refused) << earlier;
  }

  // With 10,000.00 brokerage the ceiling is 490,000.00, so a cent above it is refused with the
  // brokerage wording.
  g.val_parte = Dec("490000.01");
  EXPECT_EQ(CHECK_PARTE(g).messages,
            Messages{{"O valor não pode ser maior do que o da alienação menos a corretagem!"}});
  // Without brokerage the ceiling is the sale itself, and exactly 500,000.00 is accepted.
  g.val_corr = Decimal();
  g.val_parte = Dec("500000.01");
  EXPECT_EQ(CHECK_PARTE(g).messages,
            Messages{{"O valor não pode ser maior do que o da alienação!"}});
  g.val_parte = Dec("500000");
  EXPECT_FALSE(CHECK_PARTE(g).refused);
}

// The rows use a default DeclarationFacts, whose base year the messages show as 2019. A sale in
// 2018 with no answer asks the question. No refuses it, and Yes sets vendaant, ven_prazo and
// parcompra to 'S'. A sale before its purchase only warns, while a purchase and sale in 2019 warns
// and sets parcompra 'S'.
TEST(SaleDateTest, VeindVen) {
  struct Case {
    const char* what;
    int tipo_bem;
    Date sale, bought;
    std::optional<bool> answer;
    bool question, refused;
    Messages messages;
    char vendaant, ven_prazo, parcompra;
  };
  const Message movable_question = {"A data informada para esse ganho de capital    ",
                                    "indica que esse bem foi vendido em outro exercício e ",
                                    "parcelas estão sendo pagas este ano?                 ",
                                    "Nesse caso deve apenas informar abaixo valor  do ",
                                    " diferimento calculado no ano da venda anterior.   "};
  const Case cases[] = {
      {"this year", kRealEstate, D(2019, 5, 5), D(2010, 1, 1), std::nullopt, false, false, {},
       'N', 'N', 'N'},
      {"an earlier year: asked", kMovable, D(2018, 5, 5), D(2010, 1, 1), std::nullopt, true,
       false, {}, 'N', 'N', 'N'},
      {"an earlier year, No", kMovable, D(2018, 5, 5), D(2010, 1, 1), false, false, true, {}, 'N',
       'N', 'N'},
      {"an earlier year, Yes", kParticipation, D(2018, 5, 5), D(2010, 1, 1), true, false, false,
       {}, 'S', 'S', 'S'},
      {"after the base year", kRealEstate, D(2020, 1, 5), D(2010, 1, 1), std::nullopt, false, true,
       {{"Atenção! O cálculo para o ganho de capital", " só é válido para o ano base de 2019"}},
       'N', 'N', 'N'},
      {"sold before bought", kMovable, D(2019, 1, 5), D(2019, 3, 1), std::nullopt, false, false,
       {{"Confira! A data de aquisição está posterior a da alienação!"}}, 'N', 'N', 'N'},
      {"bought and sold in 2019", kRealEstate, D(2019, 5, 5), D(2019, 1, 1), std::nullopt, false,
       false,
       {{"Atenção! Para compra e venda no mesmo exercício",
         "é necessário informar como aquisição parcelada ",
         "mesmo que aquisição tenha apenas uma parcela."}},
       'N', 'N', 'S'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gain g;
    g.tipo_bem = c.tipo_bem;
    g.data_ali = c.sale;
    g.data_adq = c.bought;
    const Decision d = VEIND_VEN(g, DeclarationFacts{}, c.answer);
    EXPECT_EQ(d.question.has_value(), c.question);
    // Only the movable asset's question text is compared; the other rows check only whether a
    // question came.
    if (c.question && c.tipo_bem == kMovable) {
      EXPECT_EQ(*d.question, movable_question);
    }
    EXPECT_EQ(d.refused, c.refused);
    EXPECT_EQ(d.messages, c.messages);
    EXPECT_EQ(g.vendaant, c.vendaant);
    EXPECT_EQ(g.ven_prazo, c.ven_prazo);
    EXPECT_EQ(g.parcompra, c.parcompra);
  }
}

// Without data_espo the message asks for the date named by estate_reason. Once data_espo is set,
// VEIND_VEN overwrites the sale date with it and names that date.
TEST(SaleDateTest, FinalEstateDeclarationTakesTheEstateDate) {
  DeclarationFacts f;
  f.final_estate = true;
  f.estate_reason = "Data trânsito em julgado da partilha";
  Gain g;
  g.data_ali = D(2019, 5, 5);
  Decision d = VEIND_VEN(g, f, std::nullopt);
  EXPECT_EQ(d.messages, (Messages{{"Preencha a Data trânsito em julgado da partilha",
                                   "Colocando outra data causará erro na Receita"}}));
  f.data_espo = D(2019, 4, 2);
  d = VEIND_VEN(g, f, std::nullopt);
  EXPECT_EQ(d.messages, (Messages{{"A data venda deve ser 02/04/2019",
                                   "Data trânsito em julgado da partilha"}}));
  EXPECT_EQ(g.data_ali, D(2019, 4, 2));
}

}  // namespace
}  // namespace dodu::gains
