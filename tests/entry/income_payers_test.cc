// The income lines seen from the other lists: the payer sent to the shared
// payers list, and a dependant's lines found and deleted with the dependant.
#include "entry/internal/income_payers.h"

#include <gtest/gtest.h>

#include "entry/income_testutil.h"
#include "store/opener.h"

namespace dodu::entry::testing {
namespace {

class IncomePayersTest : public IncomeTest {};

TEST_F(IncomePayersTest, PayerSentOnceToTheSharedList) {
  Result<bool> first = SendPayerToList(ec, "Empresa Alfa Ltda ", "11.222.333/0001-81");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_TRUE(*first);
  Result<bool> again = SendPayerToList(ec, "EMPRESA ALFA LTDA", "11.222.333/0001-81");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
  EXPECT_FALSE(*SendPayerToList(ec, "   ", ""));
  EXPECT_EQ(areas.Get(store::kPayersArea), nullptr) << "the list is closed again";
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 74));
  EXPECT_EQ(Live(*areas.Get(store::kPayersArea), "NOME"),
            std::vector<std::string>{"Empresa Alfa Ltda"});
}

TEST_F(IncomePayersTest, CtrlEnterOnALineSendsItsPayer) {
  Line("J", "S", {{"I1_2", "BANCO BETA"}, {"I1_3", "11.222.333/0001-81"}});
  Profile p = *registry.Build(ec, 1, 0);
  RecordBrowser b(ec, p, income, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  ASSERT_TRUE(b.Handle(screen::Key::CtrlEnter()).ok());
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 74));
  EXPECT_EQ(Live(*areas.Get(store::kPayersArea), "CGCCPF"),
            std::vector<std::string>{"11.222.333/0001-81"});
}

TEST_F(IncomePayersTest, DependantsLinesFoundAndDeleted) {
  Line("J", "S", {{"I1_2", "TITULAR"}, {"I1_4", "10.00"}});
  Line("D", "N", {{"I1_8", "52998224725"}, {"I1_2", "GAMA"}, {"I1_4", "10.00"}});
  Line("A", "N", {{"I1_8", "52998224725"}, {"I1_2", "INSS"}});
  Line("F", "N", {{"I1_8", "52998224725"}, {"I1_2", "ALUGUEL"}, {"I1_4", "10.00"}});
  Line("D", "N", {{"I1_8", "11144477735"}, {"I1_2", "OUTRO"}});
  const DependantIncome found = DependantIncomeOf(ec, "52998224725");
  EXPECT_TRUE(found.taxable);
  EXPECT_TRUE(found.exempt);
  Result<int> n = DeleteIncomeLinesOf(ec, "52998224725");
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 3);
  EXPECT_EQ(Live(income, "I1_2"), (std::vector<std::string>{"TITULAR", "OUTRO"}));
}

// Fault: a dependant without a CPF matched every line with a blank I1_8, the
// titular's own lines among them, and deleting the dependant took them along.
TEST_F(IncomePayersTest, BlankCpfDeletesNoLine) {
  Line("J", "S", {{"I1_2", "TITULAR"}, {"I1_4", "10.00"}});
  Line("D", "N", {{"I1_2", "SEM CPF"}});
  EXPECT_FALSE(DependantIncomeOf(ec, "  ").taxable);
  EXPECT_EQ(*DeleteIncomeLinesOf(ec, ""), 0);
  EXPECT_EQ(Live(income, "I1_2").size(), 2u);
}

}  // namespace
}  // namespace dodu::entry::testing
