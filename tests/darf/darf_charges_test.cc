/*
 * Checks the DARF charge steps: BusImpo fills a slip from the declaration sources, CalcJu adds
 * fine and interest from the SELIC table for the payment date, ValidUntilOf says how long the
 * amount holds, Preenche writes the slip's text lines and BelowMinimum judges the 10,00 floor. The
 * tests call these in that order on the same Darf. Declaration variables, sources, the 2020 SELIC
 * table and today's date come from the darf test helpers. Each case changes only the variable or
 * Darf field it is about.
 */
#include <gtest/gtest.h>

#include "darf/darf.h"
#include "darf/darf_texts.h"
#include "darf/testutil.h"


namespace dodu::darf {
namespace {

using testing::D;
using testing::Dec;

// One expected CalcJu outcome. Rates are percentages of the principal, as 1 % of 1000.00 giving
// 10.00 shows. valid_word and valid_date are what ValidUntilOf should return.
struct ChargeCase {
  const char* what;
  Kind kind;
  int number;
  Decimal principal;  // typed (free DARF) or the declaration's quota
  Date due;           // free DARF only
  Date payment;
  Decimal fine_rate, fine, interest_rate, interest, total;
  const char* valid_word;
  Date valid_date;
};

TEST(CalcJuTest, FineAndInterestByPaymentDate) {
  // Traced from the cases, the fine rate grows 0.33 % per day late: 4 days give 1.32 %, 10 days
  // 3.30 % and 35 days 11.55 %, and it stops at 20 %. For quota 2 paid 4 days late: 13.20 + 11.90
  // + 1000.00 = 1025.10. A free DARF paid late but within its due month carries no interest.
  const ChargeCase cases[] = {
      {"quota 1 on its due date", Kind::kQuota, 1, Dec("1000.00"), {}, D(2020, 6, 30), Dec("0"),
       Dec("0"), Dec("0"), Dec("0"), Dec("1000.00"), "dia", D(2020, 6, 30)},
      {"quota 2 before its due date carries July's 1 %", Kind::kQuota, 2, Dec("1000.00"), {},
       D(2020, 7, 15), Dec("0"), Dec("0"), Dec("1"), Dec("10.00"), Dec("1010.00"), "ate",
       D(2020, 7, 31)},
      {"quota 2 four days late", Kind::kQuota, 2, Dec("1000.00"), {}, D(2020, 8, 4), Dec("1.32"),
       Dec("13.20"), Dec("1.19"), Dec("11.90"), Dec("1025.10"), "dia", D(2020, 8, 4)},
      {"late within the due month: fine only", Kind::kFree, 1, Dec("500.00"), D(2020, 8, 10),
       D(2020, 8, 20), Dec("3.30"), Dec("16.50"), Dec("0"), Dec("0"), Dec("516.50"), "dia",
       D(2020, 8, 20)},
      {"late across months: fine and 1 %", Kind::kFree, 1, Dec("1000.00"), D(2020, 8, 31),
       D(2020, 10, 5), Dec("11.55"), Dec("115.50"), Dec("1.16"), Dec("11.60"), Dec("1127.10"),
       "dia", D(2020, 10, 5)},
      {"fine at the 20 % cap: valid to the month's last business day", Kind::kFree, 1,
       Dec("600.00"), D(2019, 12, 30), D(2020, 12, 1), Dec("20"), Dec("120.00"), Dec("3.56"),
       Dec("21.36"), Dec("741.36"), "ate", D(2020, 12, 30)},
      {"due date inside the payment month: valid only to the due date", Kind::kFree, 1,
       Dec("100.00"), D(2020, 9, 15), D(2020, 9, 1), Dec("0"), Dec("0"), Dec("0"), Dec("0"),
       Dec("100.00"), "ate", D(2020, 9, 15)},
  };
  const core::VariableMap vars = testing::DeclarationVars();
  const DarfSources src = testing::Sources(vars);
  const auto selic = testing::Selic2020();
  for (const ChargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Darf d = testing::HolderDarf(c.kind, c.payment);
    // first, last and number are set to one quota so the lookup reads a single one. A free DARF
    // also needs its typed principal and due date before BusImpo runs.
    d.number = d.first = d.last = c.number;
    if (c.kind == Kind::kFree) {
      d.principal = c.principal;
      d.due = c.due;
    }
    // The lookup must succeed first, because CalcJu charges the principal and due date that it
    // fills in.
    ASSERT_TRUE(BusImpo(d, src, Mode::kSilent).found);
    ASSERT_OK(CalcJu(d, selic, testing::Today()));
    EXPECT_EQ(d.principal, c.principal);
    EXPECT_EQ(d.fine_rate, c.fine_rate);
    EXPECT_EQ(d.fine, c.fine);
    EXPECT_EQ(d.interest_rate, c.interest_rate);
    EXPECT_EQ(d.interest, c.interest);
    EXPECT_EQ(d.total, c.total);
    // "dia" means the amount holds only on the payment date. "ate" means it holds up to
    // valid_date, as with a quota paid before its due date or a fine already at its cap.
    const ValidUntil v = ValidUntilOf(d);
    EXPECT_EQ(v.word, c.valid_word);
    EXPECT_EQ(v.date, c.valid_date);
  }
}

// Fault: fine and interest were kept unrounded and the total was their exact
// sum, so the printed fine (0,50), interest (1,51) and principal (150,50) added
// up to 152,51 while the slip's total showed 152,50.
TEST(CalcJuTest, TotalIsTheSumOfTheRoundedParts) {
  const core::VariableMap vars = testing::DeclarationVars();
  Darf d = testing::HolderDarf(Kind::kFree, D(2020, 9, 1));
  d.principal = Dec("150.50");
  d.due = D(2020, 8, 31);
  ASSERT_TRUE(BusImpo(d, testing::Sources(vars), Mode::kSilent).found);
  // One day late on 150.50 is 0.33 % = 0.49665, rounded to 0.50. The interest rounds to 1.51, and
  // 150.50 + 0.50 + 1.51 = 152.51.
  ASSERT_OK(CalcJu(d, testing::Selic2020(), testing::Today()));
  EXPECT_EQ(d.fine, Dec("0.50"));
  EXPECT_EQ(d.interest, Dec("1.51"));
  EXPECT_EQ(d.total, Dec("152.51"));
}

// A February 2021 payment needs SELIC months that the 2020 table lacks, so CalcJu returns
// kNotFound and the total stays zero.
TEST(CalcJuTest, MissingSelicMonthFailsAndLeavesTheDarf) {
  const core::VariableMap vars = testing::DeclarationVars();
  Darf d = testing::HolderDarf(Kind::kFree, D(2021, 2, 10));
  d.principal = Dec("100.00");
  d.due = D(2020, 11, 30);
  ASSERT_TRUE(BusImpo(d, testing::Sources(vars), Mode::kSilent).found);
  const Status s = CalcJu(d, testing::Selic2020(), testing::Today());
  EXPECT_EQ(s.code(), StatusCode::kNotFound);
  EXPECT_TRUE(d.total.IsZero());
}

// Fault: the "VALOR INFERIOR R$ 10,00 - NAO PAGAR" lines were decided on the
// principal, so a 9,95 quota paid late (total 10,71) was marked not to be paid.
TEST(BelowMinimumTest, DecidedOnTheTotal) {
  struct Case {
    const char* what;
    Decimal quota;
    Date payment;
    bool below;
  } cases[] = {
      {"8,00 on time", Dec("8.00"), D(2020, 6, 30), true},
      {"9,95 with fine and interest", Dec("9.95"), D(2020, 7, 20), false},
      {"10,00 on time", Dec("10.00"), D(2020, 6, 30), false},
  };
  // 9,95 paid on 20/07/2020, after the 30/06/2020 due date of quota 1, rises above 10,00 with fine
  // and interest. Checking lines[2] shows that the text written by Preenche agrees with
  // BelowMinimum.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::VariableMap vars = testing::DeclarationVars();
    // I13_37 holds the quota amount that the quota lookup reads.
    vars.SetNumber("I13_37", c.quota);
    const DarfSources src = testing::Sources(vars);
    Darf d = testing::HolderDarf(Kind::kQuota, c.payment);
    ASSERT_TRUE(BusImpo(d, src, Mode::kSilent).found);
    ASSERT_OK(CalcJu(d, testing::Selic2020(), testing::Today()));
    Preenche(d, src);
    EXPECT_EQ(BelowMinimum(d), c.below);
    // rfind from position 0 tests only whether the third line starts with the warning.
    EXPECT_EQ(d.lines[2].rfind("VALOR INFERIOR R$ 10,00 - NAO PAGAR", 0) == 0, c.below);
  }
}

// Fault: a quota of 617,82 whose charges could not be computed (the SELIC
// month of a later payment date not published yet) kept the total 0,00, and
// its slip said "VALOR INFERIOR R$ 10,00 - NAO PAGAR". Every kind, above and
// below 10,00, with the total computed or not.
TEST(BelowMinimumTest, PrincipalCountsUntilTheTotalIsKnown) {
  // The same rule is checked for each of these ten kinds, on a bare Darf without any lookup.
  const Kind kinds[] = {Kind::kQuota,          Kind::kCarneLeao,       Kind::kCapitalGain,
                        Kind::kVariableIncome, Kind::kInvestmentFund,  Kind::kLateFilingFine,
                        Kind::kChildrenFund,   Kind::kForeignCash,     Kind::kFree,
                        Kind::kElderlyFund};
  struct Case {
    const char* principal;
    bool total_known;
    bool below;
  } cases[] = {
      {"617.82", false, false}, {"617.82", true, false}, {"10.00", false, false},
      {"9.99", false, true},    {"9.99", true, true},
  };
  for (Kind kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + c.principal +
                   (c.total_known ? " computed" : " not computed"));
      Darf d;
      d.kind = kind;
      d.principal = Dec(c.principal);
      if (c.total_known) d.total = d.principal;
      EXPECT_EQ(BelowMinimum(d), c.below);
    }
  }
}

// The slip of a quota whose SELIC month is missing: CALCJU fails, the texts
// still judge the quota by its principal.
TEST(BelowMinimumTest, QuotaWithoutItsSelicMonthIsNotMarkedNotToPay) {
  core::VariableMap vars = testing::DeclarationVars();
  vars.SetNumber("I13_37", Dec("617.82"));
  const DarfSources src = testing::Sources(vars);
  // A payment on 31/03/2021 needs a SELIC month the 2020 table lacks, so CalcJu fails and the slip
  // is written from the principal alone.
  Darf d = testing::HolderDarf(Kind::kQuota, D(2021, 3, 31));
  ASSERT_TRUE(BusImpo(d, src, Mode::kSilent).found);
  EXPECT_FALSE(CalcJu(d, testing::Selic2020(), testing::Today()).ok());
  Preenche(d, src);
  EXPECT_FALSE(BelowMinimum(d));
  EXPECT_EQ(d.lines[2].find("VALOR INFERIOR"), std::string::npos) << d.lines[2];
}

// Traced from the cases, the fine is 1 % of the tax due per month late, raised to 165.74 when
// lower: 10000.00 over 2 months gives 200.00, while 1000.00 over 2 months gives 20.00, raised to
// 165.74. A payment on 25/06/2020, before the 30/06/2020 due date, finds nothing and leaves every
// figure zero.
TEST(LateFilingFineTest, MinimumCapAndMonths) {
  struct Case {
    Decimal tax_due;
    Date payment;
    bool found;
    Decimal fine, uncapped;
    int months;
  } cases[] = {
      {Dec("10000.00"), D(2020, 8, 20), true, Dec("200.00"), Dec("200.00"), 2},
      {Dec("1000.00"), D(2020, 8, 20), true, Dec("165.74"), Dec("20.00"), 2},
      {Dec("500.00"), D(2020, 7, 20), true, Dec("165.74"), Dec("5.00"), 1},
      {Dec("10000.00"), D(2020, 6, 25), false, Dec("0"), Dec("0"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tax_due.ToString() + " paid " + c.payment.ToDmy());
    core::VariableMap vars = testing::DeclarationVars();
    vars.SetNumber("I13_23", c.tax_due);
    const DarfSources src = testing::Sources(vars);
    Darf d = testing::HolderDarf(Kind::kLateFilingFine, c.payment);
    EXPECT_EQ(BusImpo(d, src, Mode::kSilent).found, c.found);
    // CalcJu succeeds even when the lookup found nothing.
    ASSERT_OK(CalcJu(d, testing::Selic2020(), testing::Today()));
    EXPECT_EQ(d.principal, c.fine);
    // The fine is the principal itself, and CalcJu adds neither fine nor interest to this kind.
    EXPECT_EQ(d.total, c.fine);
    EXPECT_TRUE(d.interest.IsZero() && d.fine.IsZero());
    EXPECT_EQ(d.uncapped_fine, c.uncapped);
    EXPECT_EQ(d.late_months, c.months);
    EXPECT_EQ(d.code, "5320");
    EXPECT_EQ(d.due, D(2020, 6, 30));
  }
}

}  // namespace
}  // namespace dodu::darf
