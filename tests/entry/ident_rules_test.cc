/*
 * Table-driven tests of the identification screen's rules, with no screen or file involved. They
 * cover age at the end of the base year, birthday notices, receipt check digits, rectification
 * choices, the bank's purpose and account pictures, letter codes, removing the rural activity, the
 * spouse's net figure and the special declaration's dates. Each case feeds fixed dates, texts or
 * amounts and compares the returned value, verdict or refusal text.
 */
#include "entry/ident_rules.h"

#include <gtest/gtest.h>

namespace dodu::entry {
namespace {

using core::Date;
using core::Decimal;

// Dereferences FromYmd's result unchecked, so every date built here must be a real calendar date.
Date D(int y, int m, int d) { return *Date::FromYmd(y, m, d); }
// Likewise, every amount written with M must be text that parses.
Decimal M(const char* s) { return *Decimal::Parse(s); }

// Age is counted up to 31/12 of the base year. Born 15/03/1980 gives 39 full years and 9 full
// months (March to December), while a later birth or a blank date gives no age at all.
TEST(IdentAgeTest, CountedAtTheEndOfTheBaseYear) {
  struct Case {
    Date birth;
    std::optional<Age> age;
  } cases[] = {
      {D(1980, 3, 15), Age{39, 9}},
      {D(2019, 12, 31), Age{0, 0}},
      {D(2020, 1, 1), std::nullopt},  // born after 31/12/2019: blank
      {Date(), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Age> a = AgeAt(c.birth, 2019);
    // An ASSERT rather than an EXPECT, so c.age is dereferenced only when both sides hold a value.
    ASSERT_EQ(a.has_value(), c.age.has_value()) << c.birth;
    if (a) {
      EXPECT_EQ(a->years, c.age->years) << c.birth;
      EXPECT_EQ(a->months, c.age->months) << c.birth;
    }
  }
}

// Every notice has the same padded width of 22 characters. The window is today plus the next five
// days: from 30/06, the 05/07 birthday is named by weekday and the 06/07 one gives nothing. A
// 29/02 birthday falls on 28/02 in a year without a 29th.
TEST(IdentBirthdayTest, NoticeForTheNextFiveDays) {
  struct Case {
    Date birth, today;
    const char* notice;
  } cases[] = {
      {D(1980, 6, 30), D(2020, 6, 30), "Faz Aniversário Hoje  "},
      {D(1980, 7, 1), D(2020, 6, 30), "Faz Aniversário Amanha"},
      {D(1980, 7, 3), D(2020, 6, 30), "Aniversário na Sexta  "},
      {D(1980, 7, 5), D(2020, 6, 30), "Aniversário no Domingo"},
      {D(1980, 7, 6), D(2020, 6, 30), ""},
      {D(1980, 6, 29), D(2020, 6, 30), ""},                        // yesterday: next year's is far
      {D(1990, 1, 2), D(2020, 12, 30), "Aniversário no Sábado "},  // across the new year
      {D(1980, 2, 29), D(2021, 2, 27), "Faz Aniversário Amanha"},  // 28/02 without a 29th
      {Date(), D(2020, 6, 30), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BirthdayNotice(c.birth, c.today), c.notice) << c.birth << " on " << c.today;
  }
}

// Twelve blanks stay empty. Ten digits followed by two blanks get both check digits appended, and
// twelve digits are only checked. A blank among the digits makes the receipt invalid, and only a
// completed receipt comes back changed.
TEST(IdentReceiptTest, CheckDigitsFilledOrChecked) {
  struct Case {
    const char* typed;
    ReceiptVerdict verdict;
    const char* value;
  } cases[] = {
      {"            ", ReceiptVerdict::kEmpty, "            "},
      {"1234567890  ", ReceiptVerdict::kCompleted, "123456789091"},
      {"123456789091", ReceiptVerdict::kValid, "123456789091"},
      {"123456789019", ReceiptVerdict::kInvalid, "123456789019"},
      {"0000000000  ", ReceiptVerdict::kCompleted, "000000000000"},  // 11 -> 0 twice
      {"12345 7890  ", ReceiptVerdict::kInvalid, "12345 7890  "},
      {"1234567890 1", ReceiptVerdict::kInvalid, "1234567890 1"},
  };
  for (const Case& c : cases) {
    ReceiptCheck r = CheckReceipt(c.typed);
    EXPECT_EQ(r.verdict, c.verdict) << c.typed;
    EXPECT_EQ(r.value, c.value) << c.typed;
  }
}

// Any answer other than S, N or blank is refused. With S and only a current receipt, that receipt
// is moved. An all-zero rectified number asks for a new one only when a current receipt exists. S
// with neither number still needs a receipt.
TEST(IdentRectificationTest, Decisions) {
  struct Case {
    const char* answer;
    const char* nrorecibo;
    const char* reciboatu;
    RetifDecision decision;
  } cases[] = {
      {"X", "", "", RetifDecision::kRefused},
      {" ", "", "", RetifDecision::kAccepted},
      {"N", "", "123456789091", RetifDecision::kAccepted},
      {"S", "", "123456789091", RetifDecision::kMoveReceipt},
      {"S", "000000000000", "123456789091", RetifDecision::kAskNew},
      {"S", "000000000000", "", RetifDecision::kAccepted},
      {"S", "", "", RetifDecision::kNeedsReceipt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideRectification(c.answer, c.nrorecibo, c.reciboatu), c.decision)
        << c.answer << " rectified '" << c.nrorecibo << "' current '" << c.reciboatu << "'";
  }
  // The year is passed as two digits and shown in full in the second line.
  EXPECT_EQ(NeedsReceiptLines("20")[1], "Último recibo de 2020 preenchido");
}

// Only a positive tax with debit "S" is a debit; zero or negative tax, or any other answer, means
// a deposit. The bank is then checked against its mark for that purpose.
TEST(IdentBankTest, PurposeAndMarks) {
  struct Case {
    const char* tax;
    const char* debit;
    BankPurpose purpose;
    const char* debauto;
    const char* deposito;
    bool allowed;
  } cases[] = {
      {"100.00", "S", BankPurpose::kDebit, "S", "N", true},
      {"100.00", "S", BankPurpose::kDebit, "N", "S", false},
      {"100.00", "N", BankPurpose::kDeposit, "N", "S", true},
      {"0", "S", BankPurpose::kDeposit, "S", " ", false},  // nothing to pay: a refund account
      {"-50.00", " ", BankPurpose::kDeposit, "S", "S", true},
  };
  for (const Case& c : cases) {
    const BankPurpose p = BankPurposeOf(M(c.tax), c.debit);
    EXPECT_EQ(p, c.purpose) << c.tax << " " << c.debit;
    EXPECT_EQ(BankAllowed(p, c.debauto, c.deposito), c.allowed) << c.tax << " " << c.debit;
  }
  EXPECT_EQ(BankRefusalLines(BankPurpose::kDeposit)[0],
            "Atenção! Para depósito em conta somente  os bancos");
  // The account picture depends on the bank code.
  EXPECT_EQ(AccountPicture("104"), "@r !!!--!!!!!!!!-!");
  EXPECT_EQ(AccountPicture("001"), "@r !!!!!!!!!!!!!-!!");
}

// The second argument lets a blank pass as an answer; lowercase letters never pass.
TEST(IdentLettersTest, YesNoStatesOccupations) {
  EXPECT_TRUE(IsYesNo("S", false));
  EXPECT_TRUE(IsYesNo(" ", true));
  EXPECT_FALSE(IsYesNo(" ", false));
  EXPECT_FALSE(IsYesNo("s", true));
  EXPECT_TRUE(IsStateCode("SP"));
  EXPECT_TRUE(IsStateCode("EX"));
  EXPECT_FALSE(IsStateCode("XX"));
  EXPECT_FALSE(IsStateCode("  "));
  EXPECT_TRUE(NeedsProfessionalRegistration("225"));
  EXPECT_FALSE(NeedsProfessionalRegistration("224"));
  EXPECT_EQ(NatureWithoutOccupationText("81"), "O código 81 não tem a ocupação principal");
}

TEST(IdentRuralTest, RemovalRefusedWhileFiguresExist) {
  RuralFigures none;
  RuralFigures brazil;
  brazil.divad_br = M("10.00");
  RuralFigures abroad;
  abroad.preju_ex = M("0.01");
  EXPECT_TRUE(RuralRemovable(none, false));
  EXPECT_FALSE(RuralRemovable(brazil, false));
  // The flag limits the check to the activity abroad, so Brazilian figures no longer block
  // removal.
  EXPECT_TRUE(RuralRemovable(brazil, true));  // only the activity abroad goes
  EXPECT_FALSE(RuralRemovable(abroad, true));
  EXPECT_FALSE(RuralRemovable(abroad, false));
}

TEST(IdentSpouseTest, NetFigure) {
  // The last amount is subtracted and the others added: 1000 + 200 + 300 + 50 − 120.50 = 1429.50.
  EXPECT_EQ(SpouseNet(M("1000.00"), M("200.00"), M("300.00"), M("50.00"), M("120.50")),
            M("1429.50"));
}

TEST(IdentSpecialDeclarationTest, Dates) {
  // A decision on the same day as the partition, or with no decision date, counts as after it.
  EXPECT_TRUE(DecisionAfterPartition(D(2019, 5, 1), D(2019, 5, 1)));
  EXPECT_FALSE(DecisionAfterPartition(D(2019, 5, 2), D(2019, 5, 1)));
  EXPECT_TRUE(DecisionAfterPartition(Date(), D(2019, 5, 1)));

  // The exit must fall in the base year. A resident date, when given, must also fall in that year
  // and precede the exit.
  struct Case {
    Date exit, resident;
    const char* refusal;
  } cases[] = {
      {D(2019, 8, 1), D(2019, 1, 1), ""},
      {D(2019, 8, 1), Date(), ""},
      {D(2020, 1, 5), Date(), "O programa destina-se apenas a saída Definitiva ocorrida em 2019"},
      {D(2019, 8, 1), D(2018, 12, 31),
       "O programa destina-se apenas a saída Definitiva ocorrida em 2019"},
      {D(2019, 8, 1), D(2019, 9, 1), "A data de residente deve ser anterior a de saída"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> r = ExitDateRefusal(c.exit, c.resident, 2019);
    EXPECT_EQ(r.empty() ? "" : r[0], c.refusal) << c.exit << " " << c.resident;
  }
  EXPECT_TRUE(AllZeros("00000000000"));
  // Blanks are not zeros; every character must be the digit 0.
  EXPECT_FALSE(AllZeros("           "));
  EXPECT_FALSE(AllZeros("00000000001"));
}

}  // namespace
}  // namespace dodu::entry
