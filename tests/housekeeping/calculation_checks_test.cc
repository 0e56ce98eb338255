// Stage 1 of the declaration check: the calculation's figures.
#include <gtest/gtest.h>

#include "housekeeping/checks.h"
#include "housekeeping/hk_fixture.h"

namespace dodu::housekeeping {
namespace {

struct CalculationCase {
  const char* name;
  HkFields declaration;
  HkFields figures;
  HkFields months;  // the holder's monthly record (empty: none)
  core::Date today;
  Findings expected;
};

CheckInput CalculationInput(const CalculationCase& c) {
  CheckInput in;
  HkPut(in.declaration, c.declaration);
  HkPut(in.figures, c.figures);
  if (c.months.size() > 0) in.monthly.push_back(HkRow(1, c.months));
  in.today = c.today;
  return in;
}

class CalculationChecks : public ::testing::TestWithParam<CalculationCase> {};

TEST_P(CalculationChecks, FindsExactlyTheExpected) {
  EXPECT_EQ(CheckCalculation(CalculationInput(GetParam())), GetParam().expected);
}

const core::Date kMay = HkDate(2020, 5, 10);

INSTANTIATE_TEST_SUITE_P(
    Figures, CalculationChecks,
    ::testing::Values(
        CalculationCase{"NothingOnAnEmptyDeclaration", {}, {}, {}, kMay, {}},
        CalculationCase{"DonationRoomOfBothFundsInTheCompleteModel",
                        {{"USAPADRAO", "N"}},
                        {{"LIMDOA1", HkMoney("1234.5")}, {"LIMDOA2", HkMoney("10")}},
                        {},
                        kMay,
                        {HkFinding(99, "Pode-se fazer doacao direta para o ECA ate R$ 1.234,50", 4,
                                   44, 0, 1, true),
                         HkFinding(99, "Pode-se fazer doacao direta para o Idoso ate R$ 10,00", 4,
                                   44, 0, 1, true)}},
        CalculationCase{"NoDonationNoteInTheSimplifiedModel",
                        {{"USAPADRAO", "S"}},
                        {{"LIMDOA1", HkMoney("100")}},
                        {},
                        kMay,
                        {}},
        CalculationCase{"DonationNoteOnTheDeadlineItself",
                        {},
                        {{"LIMDOA1", HkMoney("1")}},
                        {},
                        HkDate(2020, 6, 30),
                        {HkFinding(99, "Pode-se fazer doacao direta para o ECA ate R$ 1,00", 4, 44,
                                   0, 1, true)}},
        CalculationCase{"NoDonationNoteAfterTheDeadline",
                        {},
                        {{"LIMDOA1", HkMoney("100")}},
                        {},
                        HkDate(2020, 7, 1),
                        {}},
        CalculationCase{"NegativeExemptAndExclusiveLinesAreNotes",
                        {{"I3_24", HkMoney("-1")}, {"I4_10", HkMoney("-0.01")},
                         {"I4_11", HkMoney("-5")}},
                        {},
                        {},
                        kMay,
                        {HkFinding(2, "", 0, 0, 0, 1, true), HkFinding(1, "", 0, 0, 0, 1, true)}},
        CalculationCase{"IncomeMonthAboveThreeTimesTheMeanOnce",
                        {{"I13_03", HkMoney("1300")}},
                        {},
                        {{"CPFDEPEN", ""},
                         {"I2_101", HkMoney("100")},
                         {"I2_102", HkMoney("100")},
                         {"I2_103", HkMoney("100")},
                         {"I2_104", HkMoney("976")},
                         {"I2_105", HkMoney("976")}},
                        kMay,
                        {HkFinding(10, "", 2, 21, 2)}},
        CalculationCase{"IncomeMonthOfExactlyThreeTimesTheMeanIsNoSpike",
                        {{"I13_03", HkMoney("1200")}},
                        {},
                        {{"I2_101", HkMoney("100")},
                         {"I2_102", HkMoney("100")},
                         {"I2_103", HkMoney("100")},
                         {"I2_104", HkMoney("900")}},
                        kMay,
                        {}},
        CalculationCase{"ThreeMonthsOfIncomeAreNeverASpike",
                        {{"I13_03", HkMoney("1200")}},
                        {},
                        {{"I2_101", HkMoney("10")}, {"I2_102", HkMoney("10")},
                         {"I2_103", HkMoney("1180")}},
                        kMay,
                        {}},
        CalculationCase{"CashBookMonthSpike",
                        {{"I13_18", HkMoney("1000")}, {"TOTTRABT", HkMoney("5000")}},
                        {},
                        {{"I2_301", HkMoney("10")},
                         {"I2_302", HkMoney("10")},
                         {"I2_303", HkMoney("10")},
                         {"I2_304", HkMoney("970")}},
                        kMay,
                        {HkFinding(11, "", 2, 21, 3)}},
        CalculationCase{"CashBookAboveTheWorkIncome",
                        {{"I13_18", HkMoney("100.01")},
                         {"TOTTRABT", HkMoney("25")},
                         {"I13_01", HkMoney("25")},
                         {"TOTTRABD", HkMoney("25")},
                         {"I13_02", HkMoney("25")}},
                        {},
                        {},
                        kMay,
                        {HkFinding(73, "", 2, 21, 2)}},
        CalculationCase{"CashBookEqualToTheWorkIncome",
                        {{"I13_18", HkMoney("100")}, {"TOTTRABT", HkMoney("100")}},
                        {},
                        {},
                        kMay,
                        {}},
        CalculationCase{"EntriesAfterTheDeedMonthOfAFinalEstate",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "N"},
                         {"DATALAVRA", HkDate(2019, 10, 15)},
                         {"NOMECARTO", "CARTORIO"},
                         {"CNPJCARTO", "12345678000190"},
                         {"MUNICARTO", "SANTOS"},
                         {"LIVRCARTO", HkMoney("1")},
                         {"FOLHCARTO", HkMoney("2")},
                         {"UFPROCES", "SP"},
                         {"TOTTRABT", HkMoney("1000")}},
                        {},
                        {{"I2_110", HkMoney("1")}, {"I2_311", HkMoney("1")}},
                        kMay,
                        {HkFinding(91, "", 2, 21, 11)}},
        CalculationCase{"AdministratorWithoutAddress",
                        {{"CPFINVENT", "12345678909"}, {"NOMINVENT", "JOSE"}},
                        {},
                        {},
                        kMay,
                        {HkFinding(28, "", 5, 57, 0)}},
        CalculationCase{"SpousesShareWithoutTheSpousesCpf",
                        {{"DECFINAL", "S"}, {"MEEIRO", "S"}, {"CPFCONJU", ""}},
                        {},
                        {},
                        kMay,
                        {HkFinding(83, " o CPF do meeeiro na tela F6", 5, 57, 0)}},
        CalculationCase{"JudicialSharingWithoutItsCourt",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "S"},
                         {"DATAPARTI", HkDate(2019, 3, 1)},
                         {"DATADECIS", HkDate(2019, 4, 1)},
                         {"NROPROCES", "123"},
                         {"VARACIVIL", "2"},
                         {"COMARCA", ""},
                         {"UFPROCES", "SP"}},
                        {},
                        {},
                        kMay,
                        {HkFinding(32, "", 5, 57, 0)}},
        CalculationCase{"DeedWithoutItsBook",
                        {{"DECFINAL", "S"},
                         {"DECJUDI", "N"},
                         {"DATALAVRA", HkDate(2019, 12, 1)},
                         {"NOMECARTO", "CARTORIO"},
                         {"CNPJCARTO", "12345678000190"},
                         {"MUNICARTO", "SANTOS"},
                         {"LIVRCARTO", HkMoney("0")},
                         {"FOLHCARTO", HkMoney("2")},
                         {"UFPROCES", "SP"}},
                        {},
                        {},
                        kMay,
                        {HkFinding(32, "", 5, 57, 0)}}),
    [](const ::testing::TestParamInfo<CalculationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dodu::housekeeping
