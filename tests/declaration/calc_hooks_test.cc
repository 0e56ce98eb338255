// The annual calculation with its steps over an open declaration, as the save
// and the calculation screen run it: the quotas follow the balance, the
// single-quota debit rule and the cash balance are current afterwards.
#include "declaration/calc_hooks.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "declaration/testutil.h"
#include "declaration/work_copy_rows.h"

namespace dodu::declaration {
namespace {

using namespace testing;

class NoPasses : public DeclarationHooks {};

class DeclarationCalcHooksTest : public ::testing::Test {
 protected:
  // One office with one declaration; each case starts a new one in folders
  // of its own.
  struct Office {
    explicit Office(const std::string& root) : st(mem, root) { MakeFolders(mem, root); }
    platform::MemoryEnv mem;
    SessionStation st;
    NoPasses hooks;
    std::unique_ptr<DeclarationSession> session;
  };

  // A titular with one company income line of 80,000.00 and nothing withheld:
  // 7,167.68 to pay in the simplified model.
  void Declaration(const Fields& register_fields, const Fields& declaration_fields) {
    office_ = std::make_unique<Office>("/office" + std::to_string(++offices_));
    Fields r = {{"NOMECONTR", "ANA"}, {"USAPADRAO", "S"}, {"SO_SIMPLES", "S"}};
    r.insert(r.end(), register_fields.begin(), register_fields.end());
    Put(office_->st, 9, kCpfA, r);
    Put(office_->st, 1, kCpfA, declaration_fields);
    Put(office_->st, 2, kCpfA, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_4", "80000"}});
  }

  // The save's whole calculation on `today`, the declaration delivered on
  // `delivered` (DENTREGA) when that is not blank.
  void Save(int year, int month, int day, core::Date delivered = core::Date()) {
    Office& o = *office_;
    o.mem.fake_clock().Set({year, month, day, 10, 0, 0});
    o.session = std::make_unique<DeclarationSession>(o.st.ctx, o.st.areas,
                                                     SessionSettings{"OPERADOR"}, o.hooks,
                                                     o.st.display);
    DeclarationSession& s = *o.session;
    D_ASSERT_OK(s.Load({LoadKind::kExisting, kCpfA, "ANA", 11}));
    if (!delivered.IsBlank()) s.vars().SetDate("DENTREGA", delivered);
    auto last = std::make_shared<Status>();
    D_ASSERT_OK(AnnualCalc(s.vars(), s.ctx(), [&s](int n) { return s.WorkCopy(n); }, 7, 0,
                           DeclarationCalcHooks(s, last)));
    D_ASSERT_OK(*last);
    QuotaStep(s.vars(), core::Date::FromYmd(year, month, day).value());
  }
  std::string Var(const char* name) { return office_->session->vars().Number(name).ToString(); }
  std::string Flag(const char* name) { return office_->session->vars().Text(name); }

  std::unique_ptr<Office> office_;
  int offices_ = 0;
};

TEST_F(DeclarationCalcHooksTest, QuotasFollowTheBalanceToPay) {
  struct Case {
    const char* stored;
    const char* count;
    const char* value;
  };
  const Case cases[] = {
      {"0", "8", "895.96"},   // none chosen: the most allowed (7,167.68 / 8)
      {"3", "3", "2389.22"},  // a chosen count is kept; the cent lost is carried nowhere
  };
  for (const Case& c : cases) {
    Declaration({}, {{"QTD_QUOTA", c.stored}});
    Save(2020, 5, 10);
    EXPECT_EQ(Var("I13_36"), "7167.68");
    EXPECT_EQ(Var("QTD_QUOTA"), c.count) << c.stored;
    EXPECT_EQ(Var("I13_37"), c.value) << c.stored;
  }
}

TEST_F(DeclarationCalcHooksTest, SingleQuotaDebitAfterTheDeadlineNeedsAnEarlyDelivery) {
  struct Case {
    core::Date delivered;
    const char* debit;
  };
  const Case cases[] = {
      {core::Date(), "N"},                        // not delivered by 10/06: no automatic debit
      {*core::Date::FromYmd(2020, 6, 5), "S"},  // delivered on 05/06: kept
  };
  for (const Case& c : cases) {
    Declaration({{"DEBITAUT", "S"}}, {{"QTD_QUOTA", "1"}});
    Save(2020, 7, 10, c.delivered);
    EXPECT_EQ(Var("QTD_QUOTA"), "1");
    EXPECT_EQ(Var("I13_37"), "7167.68");
    EXPECT_EQ(Flag("DEBITAUT"), c.debit) << c.delivered.ToDmy();
  }
}

TEST_F(DeclarationCalcHooksTest, CashBalanceFollowsTheCalculation) {
  // Receipts 80,000.00 against the simplified discount of 16,000.00 and the
  // tax paid (none): a balance of 64,000.00, 80 % of the receipts.
  Declaration({}, {});
  Save(2020, 5, 10);
  EXPECT_EQ(Var("SALDO"), "64000");
  EXPECT_EQ(Var("INDGAS"), "80");
}

}  // namespace
}  // namespace dodu::declaration
