// Stage 1 of the declaration check: the calculation's figures.
#include <gtest/gtest.h>

#include "housekeeping/checks.h"
#include "check_fixture.h"

namespace dodu::housekeeping {
namespace {

// One run of CheckCalculation: the declaration and figures fields, an optional monthly row for the
// holder, the day the check runs, and the exact findings expected.
struct CalculationCase {
  const char* name;
  Fields declaration;
  Fields figures;
  Fields months;  // the holder's monthly record (empty: none)
  // The run date decides the donation notes: on 2020-06-30 the note appears, and on 2020-07-01 it
  // does not.
  core::Date today;
  // Compared whole and in order. In CashBookAboveTheWorkIncome, I13_18 of 100.01 exceeds TOTTRABT,
  // I13_01, TOTTRABD and I13_02 summing to 100, giving finding 73. CashBookEqualToTheWorkIncome,
  // at 100 against 100, gives nothing.
  Findings expected;
};

// Builds an input holding only what the case sets. Every other map stays empty, so an omitted
// field reads as absent, and the monthly row, when given, gets record 1.
CheckInput CalculationInput(const CalculationCase& c) {
  CheckInput in;
  SetAll(in.declaration, c.declaration);
  SetAll(in.figures, c.figures);
  // An empty months list adds no row at all, rather than a row with no fields.
  if (c.months.size() > 0) in.monthly.push_back(RowOf(1, c.months));
  in.today = c.today;
  return in;
}

class CalculationChecks : public ::testing::TestWithParam<CalculationCase> {};

TEST_P(CalculationChecks, FindsExactlyTheExpected) {
  EXPECT_EQ(CheckCalculation(CalculationInput(GetParam())), GetParam().expected);
}

// A date before the donation deadline of the cases below, used wherever the date should not
// matter.
const core::Date kMay = DateYmd(2020, 5, 10);

// Worked spike figures: I13_03 of 1200 over four filled months gives a mean of 300. The 900 month
// is exactly three times that, so there is no finding. In CashBookMonthSpike, 1000 over four
// months gives a mean of 250, and 970 is above 750, giving finding 11 at column 3. The donation
// amounts print Brazilian style, with 1234.5 becoming "1.234,50". The three negative lines give
// two notes, code 2 before code 1. The final lambda names each instance by its case name, so those
// names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Figures, CalculationChecks,
    ::testing::Values(
        CalculationCase{"NothingOnAnEmptyDeclaration", {}, {}, {}, kMay, {}},
        CalculationCase{"DonationRoomOfBothFundsInTheCompleteModel",
                        {{"USAPADRAO", "N"}},
                        {{"LIMDOA1", Amount("1234.5")}, {"LIMDOA2", Amount("10")}},
                        {},
                        kMay,
                        {FindingAt(99, "Pode-se fazer doacao direta para o ECA ate R$ 1.234,50", 4,
                                   44, 0, 1, true),
                         FindingAt(99, "Pode-se fazer doacao direta para o Idoso ate R$ 10,00", 4,
                                   44, 0, 1, true)}},
        CalculationCase{"NoDonationNoteInTheSimplifiedModel",
                        {{"USAPADRAO", "S"}},
                        {{"LIMDOA1", Amount("100")}},
                        {},
                        kMay,
                        {}},
        CalculationCase{"DonationNoteOnTheDeadlineItself",
                        {},
                        {{"LIMDOA1", Amount("1")}},
                        {},
                        DateYmd(2020, 6, 30),
                        {FindingAt(99, "Pode-se fazer doacao direta para o ECA ate R$ 1,00", 4, 44,
                                   0, 1, true)}},
        CalculationCase{"NoDonationNoteAfterTheDeadline",
                        {},
                        {{"LIMDOA1", Amount("100")}},
                        {},
                        DateYmd(2020, 7, 1),
                        {}},
        CalculationCase{"NegativeExemptAndExclusiveLinesAreNotes",
                        {{"I3_24", Amount("-1")}, {"I4_10", Amount("-0.01")},
                         {"I4_11", Amount("-5")}},
                        {},
                        {},
                        kMay,
                        {FindingAt(2, "", 0, 0, 0, 1, true), FindingAt(1, "", 0, 0, 0, 1, true)}},
        CalculationCase{"IncomeMonthAboveThreeTimesTheMeanOnce",
                        {{"I13_03", Amount("1300")}},
                        {},
                        {{"CPFDEPEN", ""},
                         {"I2_101", Amount("100")},
                         {"I2_102", Amount("100")},
                         {"I2_103", Amount("100")},
                         {"I2_104", Amount("976")},
                         {"I2_105", Amount("976")}},
                        kMay,
                        {FindingAt(10, "", 2, 21, 2)}},
        CalculationCase{"IncomeMonthOfExactlyThreeTimesTheMeanIsNoSpike",
                        {{"I13_03", Amount("1200")}},
                        {},
                        {{"I2_101", Amount("100")},
                         {"I2_102", Amount("100")},
                         {"I2_103", Amount("100")},
                         {"I2_104", Amount("900")}},
                        kMay,
                        {}},
        CalculationCase{"ThreeMonthsOfIncomeAreNeverASpike",
                        {{"I13_03", Amount("1200")}},
                        {},
                        {{"I2_101", Amount("10")}, {"I2_102", Amount("10")},
                         {"I2_103", Amount("1180")}},
                        kMay,
                        {}},
        CalculationCase{"CashBookMonthSpike",
                        {{"I13_18", Amount("1000")}, {"TOTTRABT", Amount("5000")}},
                        {},
                        {{"I2_301", Amount("10")},
                         {"I2_302", Amount("10")},
                         {"I2_303", Amount("10")},
                         {"I2_304", Amount("970")}},
                        kMay,
                        {FindingAt(11, "", 2, 21, 3)}},
        CalculationCase{"CashBookAboveTheWorkIncome",
                        {{"I13_18", Amount("100.01")},
                         {"TOTTRABT", Amount("25")},
                         {"I13_01", Amount("25")},
                         {"TOTTRABD", Amount("25")},
                         {"I13_02", Amount("25")}},
                        {},
                        {},
                        kMay,
                        {FindingAt(73, "", 2, 21, 2)}},
        CalculationCase{"CashBookEqualToTheWorkIncome",
                        {{"I13_18", Amount("100")}, {"TOTTRABT", Amount("100")}},
                        {},
                        {},
                        kMay,
                        {}},
        CalculationCase{"EntriesAfterTheDeedMonthOfAFinalEstate",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "N"},
                         {"DATALAVRA", DateYmd(2019, 10, 15)},
                         {"NOMECARTO", "CARTORIO"},
                         {"CNPJCARTO", "12345678000190"},
                         {"MUNICARTO", "SANTOS"},
                         {"LIVRCARTO", Amount("1")},
                         {"FOLHCARTO", Amount("2")},
                         {"UFPROCES", "SP"},
                         {"TOTTRABT", Amount("1000")}},
                        {},
                        {{"I2_110", Amount("1")}, {"I2_311", Amount("1")}},
                        kMay,
                        {FindingAt(91, "", 2, 21, 11)}},
        CalculationCase{"AdministratorWithoutAddress",
                        {{"CPFINVENT", "12345678909"}, {"NOMINVENT", "JOSE"}},
                        {},
                        {},
                        kMay,
                        {FindingAt(28, "", 5, 57, 0)}},
        CalculationCase{"SpousesShareWithoutTheSpousesCpf",
                        {{"DECFINAL", "S"}, {"MEEIRO", "S"}, {"CPFCONJU", ""}},
                        {},
                        {},
                        kMay,
                        {FindingAt(83, " o CPF do meeeiro na tela F6", 5, 57, 0)}},
        CalculationCase{"JudicialSharingWithoutItsCourt",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "S"},
                         {"DATAPARTI", DateYmd(2019, 3, 1)},
                         {"DATADECIS", DateYmd(2019, 4, 1)},
                         {"NROPROCES", "123"},
                         {"VARACIVIL", "2"},
                         {"COMARCA", ""},
                         {"UFPROCES", "SP"}},
                        {},
                        {},
                        kMay,
                        {FindingAt(32, "", 5, 57, 0)}},
        CalculationCase{"DeedWithoutItsBook",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "N"},
                         {"DATALAVRA", DateYmd(2019, 12, 1)},
                         {"NOMECARTO", "CARTORIO"},
                         {"CNPJCARTO", "12345678000190"},
                         {"MUNICARTO", "SANTOS"},
                         {"LIVRCARTO", Amount("0")},
                         {"FOLHCARTO", Amount("2")},
                         {"UFPROCES", "SP"}},
                        {},
                        {},
                        kMay,
                        {FindingAt(32, "", 5, 57, 0)}}),
    [](const ::testing::TestParamInfo<CalculationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dodu::housekeeping
