// Stage 2 of the declaration check: the income lines. Every line starts
// complete (named, identified, with a value and a description) so that each
// case finds only what it changes.
#include <gtest/gtest.h>

#include "housekeeping/checks.h"
#include "check_fixture.h"

namespace dodu::housekeeping {
namespace {

// Record number given to the one income row, and so the record every expected finding must carry.
constexpr uint32_t kLineRec = 7;

// A line each case starts from. The dependant's CPF in I1_8 is filled only for type D, so D cases
// start with it and other types start with it empty.
Fields CompleteLine(const char* type) {
  return {{"I1_1", type},
          {"I1_2", "EMPRESA PAGADORA LTDA"},
          {"I1_3", "12.345.678/0001-90"},
          {"I1_8", std::string(type) == "D" ? "98765432100" : ""},
          {"I1_35", "DESCRICAO"},
          {"TIPOCR", "S"},
          {"I1_4", Amount("1000")}};
}

struct IncomeCase {
  const char* name;
  Fields line;
  Findings expected;
};

// Unlike FindingAt, option and column come before the screen, which defaults to 1. The record is
// always kLineRec.
Finding Line(int code, std::string suffix, int option, int column, int screen = 1) {
  return FindingAt(code, std::move(suffix), screen, option, column, kLineRec);
}

class IncomeChecks : public ::testing::TestWithParam<IncomeCase> {};

TEST_P(IncomeChecks, FindsExactlyTheExpected) {
  CheckInput in;
  // The taxpayer's CPF and CDPRO. The payer-name and identifier checks below run with these set.
  SetAll(in.declaration, {{"CPF", "11122233396"}, {"CDPRO", "225"}});
  in.income.push_back(RowOf(kLineRec, GetParam().line));
  EXPECT_EQ(CheckIncome(in), GetParam().expected);
}

// The payer name as it appears in the suffixes. It must match I1_2 in CompleteLine.
const std::string kN = "EMPRESA PAGADORA LTDA";

// Each case changes CompleteLine through With(). The suffixes show "(Tit.)" with option 11 on J
// lines and "(Dep.)" with option 13 on D lines. Withheld tax of 1000.01 on income of 1000 gives
// code 14, while 1000 gives nothing. A blank payer name with I1_30 filled gives one finding 81 per
// filled column, and a blank identifier with I1_15 and I1_24 filled gives three findings 84.
INSTANTIATE_TEST_SUITE_P(
    LegalEntities, IncomeChecks,
    ::testing::Values(
        IncomeCase{"CompleteHolderLine", CompleteLine("J"), {}},
        IncomeCase{"OtherExemptWithoutDescription",
                   With(CompleteLine("J"), {{"I1_35", ""}, {"I1_9", Amount("5")}}),
                   {Line(82, " (Tit.) Outros isento da - " + kN, 11, 24)}},
        IncomeCase{"OtherTaxableWithoutDescriptionOnADependantsLine",
                   With(CompleteLine("D"), {{"I1_35", ""}, {"I1_34", Amount("5")}}),
                   {Line(82, " (Dep.) Outros Tributado - " + kN, 13, 25)}},
        IncomeCase{"TaxableOfOneCent",
                   With(CompleteLine("J"), {{"I1_4", Amount("0.01")}}),
                   {Line(83, " (Tit.) o Rend. Tributado - " + kN, 11, 2)}},
        IncomeCase{"DistributedProfitOfOneCent",
                   With(CompleteLine("J"), {{"I1_15", Amount("0.01")}}),
                   {Line(83, " (Tit.) o Lucro distribuido - " + kN, 11, 11)}},
        IncomeCase{"PartnersIncomeOfOneCent",
                   With(CompleteLine("J"), {{"I1_16", Amount("0.01")}}),
                   {Line(83, " (Tit.) o rend. do socio - " + kN, 11, 16)}},
        IncomeCase{"RetirementOver65OfOneCent",
                   With(CompleteLine("J"), {{"I1_17", Amount("0.01")}}),
                   {Line(83, " (Tit.) o rendimento da aposentadoria maior de 65 anos", 11, 12)}},
        IncomeCase{"InterestOnCapitalOfOneCentOnADependantsLine",
                   With(CompleteLine("D"), {{"I1_32", Amount("0.01")}}),
                   {Line(83, " (Dep.) o Juros capital - " + kN, 13, 28)}},
        IncomeCase{"ProfitSharingOfOneCent",
                   With(CompleteLine("J"), {{"I1_33", Amount("0.01")}}),
                   {Line(83, " (Tit.) a Particao nos Lucros - " + kN, 11, 28)}},
        IncomeCase{"SavingsAndInvestmentOfOneCent",
                   With(CompleteLine("J"), {{"I1_37", Amount("0.01")}, {"I1_38", Amount("0.01")}}),
                   {Line(83, " (Tit.) o rend. da Poupanca - " + kN, 11, 14),
                    Line(83, " (Tit.) o rend. da Aplicacao - " + kN, 11, 15)}},
        IncomeCase{"TaxableAndIllnessRetirementOnOneLine",
                   With(CompleteLine("J"), {{"I1_18", Amount("50")}}),
                   {Line(99, "Nao pode colocar na mesma linha rend. tributavel e aposen. Molestia",
                         11, 0)}},
        IncomeCase{"NoPayerNameOneFindingPerFilledColumn",
                   With(CompleteLine("J"), {{"I1_2", ""}, {"I1_30", Amount("3")}}),
                   {Line(81, " Pagadora Pessoa Juridica  (Tit.)", 11, 1),
                    Line(81, " Indenizacoes (Tit.)", 11, 1)}},
        IncomeCase{"NamedPayerWithoutAnyValue",
                   With(CompleteLine("J"), {{"I1_4", Amount("0")}}),
                   {Line(26, " (Tit.) - " + kN, 11, 1)}},
        IncomeCase{"WithheldTaxAloneIsNoValue",
                   With(CompleteLine("J"), {{"I1_4", Amount("0")}, {"I1_5", Amount("0")},
                                            {"I1_6", Amount("9")}}),
                   {Line(26, " (Tit.) - " + kN, 11, 1)}},
        IncomeCase{"NoPayerIdentifierOneFindingPerFilledColumn",
                   With(CompleteLine("J"), {{"I1_3", ""}, {"I1_15", Amount("2")},
                                            {"I1_24", Amount("2")}}),
                   {Line(84, " (Tit.)- rendimento Pessoa Juridica", 11, 7),
                    Line(84, " (Tit.)- Lucro Real", 11, 7),
                    Line(84, " (Tit.)- na bolsa de medico residente", 11, 7)}},
        IncomeCase{"WithheldTaxAboveTheIncome",
                   With(CompleteLine("J"), {{"I1_5", Amount("1000.01")}}),
                   {Line(14, " (Tit.)", 11, 4)}},
        IncomeCase{"WithheldTaxEqualToTheIncome",
                   With(CompleteLine("J"), {{"I1_5", Amount("1000")}}), {}},
        IncomeCase{"DependantsLineWithoutTheDependantsCpf",
                   With(CompleteLine("D"), {{"I1_8", ""}}), {Line(45, "", 13, 0)}},
        IncomeCase{"ProfitFromAPayerWithoutACnpj",
                   With(CompleteLine("J"), {{"I1_3", "123.456.789-09"}, {"I1_15", Amount("9")}}),
                   {Line(74, "", 11, 6)}},
        IncomeCase{"AccumulatedWithoutTheAdjustmentChoice",
                   With(CompleteLine("A"), {{"TIPOCR", ""}}),
                   {Line(83, " com S ou N o campo AA/EF no acumulado", 12, 8)}},
        IncomeCase{"AccumulatedOfADependantExclusiveWithoutMonths",
                   With(CompleteLine("A"), {{"I1_8", "98765432100"}, {"TIPOCR", "N"}}),
                   {Line(75, "", 14, 7)}}),
    [](const ::testing::TestParamInfo<IncomeCase>& info) { return info.param.name; });

// Income from individuals: the lines of the holder and of the dependants are
// numbered apart, as their lists show them.
TEST(IndividualIncomeChecks, NumbersLinesPerListAndComparesPayerBeneficiaryAndTaxpayer) {
  CheckInput in;
  SetAll(in.declaration, {{"CPF", "11122233396"}, {"CDPRO", "225"}});
  in.income = {
      RowOf(1, {{"I1_1", "F"}, {"I1_3", "55566677788"}, {"I1_4", Amount("10")}}),
      RowOf(2, {{"I1_1", "F"}, {"I1_41", "T"}, {"I1_3", ""}, {"I1_4", Amount("10")}}),
      RowOf(3, {{"I1_1", "F"}, {"I1_8", "98765432100"}, {"I1_3", "111.222.333-96"}}),
      RowOf(4, {{"I1_1", "F"}, {"I1_3", "55566677788"}, {"I1_40", "11122233396"}}),
      RowOf(5, {{"I1_1", "F"}, {"I1_3", "55566677788"}, {"I1_40", "555.666.777-88"}}),
  };
  // The comparisons ignore punctuation: row 3's payer "111.222.333-96" matches the taxpayer's
  // 11122233396, and row 5's beneficiary "555.666.777-88" matches its payer. Row 2, with I1_41 T
  // and no payer CPF, is flagged under CDPRO 225.
  const Findings expected = {
      FindingAt(83, " CPF do pagador no rendimento nao Assalariado - Linha 2", 2, 21, 8, 2),
      FindingAt(99, "O pagador nao pode ser do proprio contribuinte - Linha 1", 2, 22, 0, 3),
      FindingAt(99, "O Beneficiario nao pode ser o proprio contribuinte - Linha 3", 2, 21, 0, 4),
      FindingAt(99, "O Beneficiario nao pode ser o proprio pagador - Linha 4", 2, 21, 0, 5),
  };
  EXPECT_EQ(CheckIncome(in), expected);
}

// This is the same kind of line as row 2 above, without a payer CPF. Under CDPRO 410 no finding is
// expected, so the requirement depends on the occupation.
TEST(IndividualIncomeChecks, NonSalariedPayerCpfOnlyForOccupationsThatNeedIt) {
  CheckInput in;
  SetAll(in.declaration, {{"CPF", "11122233396"}, {"CDPRO", "410"}});
  in.income = {RowOf(1, {{"I1_1", "F"}, {"I1_41", "T"}, {"I1_4", Amount("10")}})};
  EXPECT_TRUE(CheckIncome(in).empty());
}

}  // namespace
}  // namespace dodu::housekeeping
