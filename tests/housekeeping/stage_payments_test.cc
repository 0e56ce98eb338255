// The check's stage of assets, debts, expenses and payments, on fixture
// declarations that are clean but for the case's change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "check_fixture.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {
namespace {

// A declaration the stage finds nothing in: the standard deduction, the
// holder's NIT, no property, no payments.
CheckInput CleanPaymentsInput() {
  CheckInput in;
  // CODAT 01 and CDPRO 291 give an occupation that raises no finding. The cases switch CODAT to 81
  // or 11 and CDPRO to 225 or 226 to bring in the estate and professional rules.
  SetAll(in.taxpayer, {{"USAPADRAO", "S"}, {"NIT_TIT", "12345678901"}, {"CODAT", "01"},
                       {"CDPRO", "291"}, {"REGPROF", ""}});
  // DECFINAL N and CAL_AUTO 1 keep the estate and mode-2 rules quiet. Each estate case fills the
  // CPFINVENT, NOMINVENT and ENDINVENT fields it needs.
  SetAll(in.declaration, {{"DESPNAO", Amount("0")}, {"OUTRDES", Amount("0")},
                          {"CAL_AUTO", Amount("1")}, {"CPFINVENT", ""}, {"NOMINVENT", ""},
                          {"ENDINVENT", ""}, {"DECFINAL", "N"}});
  SetAll(in.figures, {{"TOTTRABT", Amount("0")}, {"TOTTRABD", Amount("0")},
                      {"CARNEINSS", Amount("0")}});
  // Rate the abroad cases convert by: US$ 100,000 × 4.0307 = 403070.00.
  in.december_dollar = Amount("4.0307");
  return in;
}

// A payment of code 10 (a doctor) with a punctuated CPF.
InputRow Payment(uint32_t recno, const Fields& changes) {
  // I6_5 of 0 means nothing refunded, and I6_6 of 0 names no person. The identifier cases swap
  // I6_2 for a CNPJ or clear it.
  InputRow r = RowOf(recno, {{"I6_1", "DR. FULANO"},
                             {"I6_2", "123.456.789-09"},
                             {"I6_3", Amount("10")},
                             {"I6_4", Amount("100")},
                             {"I6_5", Amount("0")},
                             {"I6_6", Amount("0")}});
  SetAll(r.fields, changes);
  return r;
}


class PaymentsStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(PaymentsStageTest, FindsExactlyTheCasesFindings) {
  CheckInput in = CleanPaymentsInput();
  GetParam().change(in);
  // Only findings are compared here. Removals and asset marks have their own tests at the end.
  EXPECT_EQ(Shown(CheckPaymentsStage(in).findings), GetParam().findings);
}

// A property asset worth 300000 with its address, area and purchase date filled. Alone it yields
// 24, and a DESPNAO of 2400 makes that finding go away.
const Fields kHouse = {{"I7_1", Amount("1")},      {"I7_5", Amount("11")},
                       {"I7_4", Amount("300000")}, {"I7_3", Amount("300000")},
                       {"JA_FEZ", "S"},            {"ENDEIMO", "RUA A"},
                       {"NUMIMO", "1"},            {"BAIRIMO", "B"},
                       {"MUNICIMO", "C"},          {"AREAIMO", Amount("50")},
                       {"UNIDADE", "S"},           {"REG_IPTU", "9"},
                       {"DATA_IMO", core::Date::FromDays(10000)}};

INSTANTIATE_TEST_SUITE_P(
    Declaration, PaymentsStageTest,
    ::testing::Values(
        StageCase{"CleanFindsNothing", [](CheckInput&) {}, {}},
        StageCase{"HouseWithoutUpkeep",
                  [](CheckInput& in) { in.assets.push_back(RowOf(4, kHouse)); },
                  {"24 \"\" note 10/1/101/4"}},
        StageCase{"HouseWithUpkeep",
                  [](CheckInput& in) {
                    in.assets.push_back(RowOf(4, kHouse));
                    in.declaration.Set("DESPNAO", Amount("2400"));
                  },
                  {}},
        // US$ 100,000 at the December rate of 4.0307.
        StageCase{"AbroadAboveTheLimit",
                  [](CheckInput& in) {
                    in.assets.push_back(RowOf(2, {{"I7_1", Amount("1")},
                                                  {"I7_5", Amount("45")},
                                                  {"I7_7", "S"},
                                                  {"I7_8", "249"},
                                                  {"I7_4", Amount("403070.00")}}));
                  },
                  {"50 \"\" note 5/1/51/0"}},
        StageCase{"AbroadJustBelowUs99999",
                  [](CheckInput& in) {
                    // 403065.96 / 4.0307 is just under US$ 99,999 (99,999 × 4.0307 = 403065.9693),
                    // so no finding.
                    in.assets.push_back(RowOf(2, {{"I7_1", Amount("1")},
                                                  {"I7_5", Amount("45")},
                                                  {"I7_8", "249"},
                                                  {"I7_4", Amount("403065.96")}}));
                  },
                  {}},
        StageCase{"AbroadWithoutTheRate",
                  [](CheckInput& in) {
                    // With a zero rate even 9,000,000 yields nothing, so the limit check needs a
                    // rate to compare against.
                    in.december_dollar = core::Decimal();
                    in.assets.push_back(RowOf(2, {{"I7_1", Amount("1")},
                                                  {"I7_5", Amount("45")},
                                                  {"I7_7", "S"},
                                                  {"I7_4", Amount("9000000")}}));
                  },
                  {}},
        StageCase{"EstateWithoutItsAdministrator",
                  [](CheckInput& in) {
                    // An estate (CODAT 81) with the administrator's CPF but no name or address
                    // yields 58.
                    in.taxpayer.Set("CODAT", std::string("81"));
                    in.declaration.Set("CPFINVENT", std::string("12345678909"));
                  },
                  {"58 \"\" 5/1/57/0"}},
        StageCase{"NoExpensesInTheCompleteModel",
                  [](CheckInput& in) { in.taxpayer.Set("USAPADRAO", std::string("N")); },
                  {"25 \"\" note 10/1/101/4"}},
        StageCase{"NoExpensesOfAnEstate",
                  [](CheckInput& in) {
                    // In the complete model an estate yields 51 in place of the 25 that the
                    // non-estate case gets.
                    in.taxpayer.Set("USAPADRAO", std::string("N"));
                    in.taxpayer.Set("CODAT", std::string("81"));
                    SetAll(in.declaration,
                           {{"CPFINVENT", "1"}, {"NOMINVENT", "X"}, {"ENDINVENT", "Y"}});
                  },
                  {"51 \"\" note 10/1/101/4"}},
        StageCase{"SocialSecurityWithoutNit",
                  [](CheckInput& in) {
                    // Social security paid on the holder's own book without NIT_TIT yields 83 at
                    // 6/1/61.
                    in.taxpayer.Set("NIT_TIT", std::string());
                    in.figures.Set("CARNEINSS", Amount("500"));
                  },
                  {"83 \" o nro do NIT/PIS/PASEP devido o INSS recolhido na P.Fisica.\" 6/1/61/0"}},
        StageCase{"SelfEmployedWithoutNit",
                  [](CheckInput& in) {
                    // Self-employed income without NIT_TIT also yields 83, at a different position
                    // (4/1/61) and with a shorter suffix.
                    in.taxpayer.Set("NIT_TIT", std::string());
                    in.taxpayer.Set("CODAT", std::string("11"));
                    in.figures.Set("TOTTRABT", Amount("5000"));
                  },
                  {"83 \" o nro do NIT/PIS/PASEP\" 4/1/61/0"}},
        StageCase{"HealthProfessionInMonthlyMode2",
                  [](CheckInput& in) {
                    // Profession 225 in mode 2 with TOTTRABD set yields a 99, since that
                    // profession may not use mode 2 or 4.
                    SetAll(in.taxpayer, {{"CODAT", "11"}, {"CDPRO", "225"}, {"REGPROF", "CRM 1"}});
                    in.declaration.Set("CAL_AUTO", Amount("2"));
                    in.figures.Set("TOTTRABD", Amount("100"));
                  },
                  {"99 \"Na profissao indicada nao pode usar o modo 2 ou 4 na Pessoa Fisica\" "
                   "2/1/21/0"}},
        StageCase{"HealthProfessionWithoutRegistration",
                  [](CheckInput& in) { SetAll(in.taxpayer, {{"CODAT", "11"}, {"CDPRO", "226"}}); },
                  {"83 \" o registro profissional\" 6/1/61/0"}},
        StageCase{"DebtWithoutCode",
                  [](CheckInput& in) {
                    // Debt item 2 with a zero code yields an 83 naming the item, at record 6 and
                    // column 6.
                    in.debts.push_back(RowOf(6, {{"I8_1", Amount("2")}, {"I8_5", Amount("0")}}));
                  },
                  {"83 \" codigo da divida no Item 2\" 23/6/53/6"}},
        StageCase{"DebtDecreasedWithNothingPaid",
                  [](CheckInput& in) {
                    // The debt drops from 5000 to 3000 while nothing paid in the year is given, so
                    // the stage asks for the total paid.
                    in.debts.push_back(RowOf(6, {{"I8_1", Amount("1")},
                                                 {"I8_5", Amount("11")},
                                                 {"I8_3", Amount("5000")},
                                                 {"I8_4", Amount("3000")}}));
                  },
                  {"83 \" a divida total paga no ano - Item 1\" 23/6/53/5"}}));

// The payments, each case one payment (record 9) among two people.
struct PaymentCase {
  const char* name;
  Fields change;
  std::vector<std::string> findings;
};
// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.name; }

class PaymentRowTest : public ::testing::TestWithParam<PaymentCase> {};

TEST_P(PaymentRowTest, FindsExactlyTheCasesFindings) {
  CheckInput in = CleanPaymentsInput();
  // Two people: record 1 with code 21 and record 2 with code 99. In the cases, I6_6 values 1 and 2
  // name these rows and 3 names neither.
  in.people = {RowOf(1, {{"CODIDEPEN", Amount("21")}}), RowOf(2, {{"CODIDEPEN", Amount("99")}})};
  in.payments.push_back(Payment(9, GetParam().change));
  const CheckOutcome out = CheckPaymentsStage(in);
  EXPECT_EQ(Shown(out.findings), GetParam().findings);
  // None of these cases uses code 50, so nothing should be removed.
  EXPECT_TRUE(out.removed_payments.empty());
}

// Code 80 yields 80 at any amount, and 86 is added from 30000. Code 81 at 30000 yields only 80.
// Code 30 with no person yields 35, and with person 3 yields 48. A CNPJ code given a CPF yields
// 61, and the reverse yields 62.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaymentRowTest,
    ::testing::Values(
        PaymentCase{"Clean", {}, {}},
        PaymentCase{"PayeeNameMissing", {{"I6_1", ""}}, {"18 \"\" 4/9/43/1"}},
        PaymentCase{"IdentifierMissing", {{"I6_2", ""}}, {"19 \"\" 4/9/43/4"}},
        PaymentCase{"ExpenseAbroadHasNone", {{"I6_2", ""}, {"I6_3", Amount("16")}}, {}},
        PaymentCase{"CnpjCodeWithACpf", {{"I6_3", Amount("1")}}, {"61 \" cod. 1\" 4/9/43/4"}},
        PaymentCase{"CnpjCodeWithACnpj",
                    {{"I6_3", Amount("26")}, {"I6_2", "12.345.678/0001-90"}}, {}},
        PaymentCase{"CpfCodeWithACnpj", {{"I6_2", "12.345.678/0001-90"}},
                    {"62 \" cod. 10\" 4/9/43/4"}},
        PaymentCase{"CodeMissing", {{"I6_3", Amount("0")}}, {"31 \"\" 4/9/43/2"}},
        PaymentCase{"NoValues", {{"I6_4", Amount("0")}}, {"27 \" cod. 10\" 4/9/43/5"}},
        PaymentCase{"AlimonyWithoutPerson", {{"I6_3", Amount("30")}}, {"35 \"\" 4/9/43/3"}},
        PaymentCase{"AlimonyToAnUnknownPerson", {{"I6_3", Amount("30")}, {"I6_6", Amount("3")}},
                    {"48 \"\" 4/9/43/3"}},
        PaymentCase{"AlimonyToPersonTwo", {{"I6_3", Amount("30")}, {"I6_6", Amount("2")}}, {}},
        PaymentCase{"OtherCodeToAnUnknownPerson", {{"I6_6", Amount("3")}}, {"47 \"\" 4/9/43/3"}},
        PaymentCase{"DonationNamesNoPerson",
                    {{"I6_3", Amount("40")}, {"I6_6", Amount("1")}, {"I6_2", "12.345.678/0001-90"}},
                    {"77 \"\" 4/9/43/3"}},
        PaymentCase{"Code80", {{"I6_3", Amount("80")}}, {"80 \"\" note 4/9/43/5"}},
        PaymentCase{"Code80From30000", {{"I6_3", Amount("80")}, {"I6_4", Amount("30000")}},
                    {"80 \"\" note 4/9/43/5", "86 \"\" note 4/9/43/5"}},
        PaymentCase{"Code81", {{"I6_3", Amount("81")}, {"I6_4", Amount("30000")}},
                    {"80 \"\" note 4/9/43/5"}}));

// Each Fields entry becomes one doctor payment built by Payment, numbered from record 1.
struct SumCase {
  const char* name;
  std::vector<Fields> payments;
  std::vector<std::string> findings;
};
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class MedicalSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(MedicalSumTest, NotesOfTheYearsMedicalExpenses) {
  CheckInput in = CleanPaymentsInput();
  uint32_t recno = 0;
  for (const Fields& p : GetParam().payments) in.payments.push_back(Payment(++recno, p));
  EXPECT_EQ(Shown(CheckPaymentsStage(in).findings), GetParam().findings);
}

// Code 26 payments do not count toward the 18000 bound. HealthPlanAndMedicalAbove10000 totals
// 20500.01 but yields only 52, not 49. Above18000 counts its code 25 payment net of refund: 10000
// + 9000 − 999.99 = 18000.01 > 18000. RefundKeepsItBelow reaches exactly 18000 and passes.
INSTANTIATE_TEST_SUITE_P(
    Sums, MedicalSumTest,
    ::testing::Values(
        SumCase{"Exactly18000", {{{"I6_4", Amount("18000")}}}, {}},
        // Paid less refunded, over the year's medical payments.
        SumCase{"Above18000",
                {{{"I6_4", Amount("10000")}},
                 {{"I6_3", Amount("25")}, {"I6_4", Amount("9000")}, {"I6_5", Amount("999.99")}}},
                {"49 \"\" note 4/1/43/5"}},
        SumCase{"RefundKeepsItBelow",
                {{{"I6_4", Amount("10000")}}, {{"I6_4", Amount("9000")}, {"I6_5", Amount("1000")}}},
                {}},
        SumCase{"HealthPlanAndMedicalAbove10000",
                {{{"I6_4", Amount("10000.01")}},
                 {{"I6_3", Amount("26")}, {"I6_2", "12.345.678/0001-90"}, {"I6_4", Amount("10500")}}},
                {"52 \"\" note 4/1/43/5"}},
        SumCase{"HealthPlanAloneAbove10000",
                {{{"I6_3", Amount("26")}, {"I6_2", "12.345.678/0001-90"}, {"I6_4", Amount("50000")}}},
                {}}));

// Fault: the check deleted the payments of code 50 without a word, so the
// operator never learnt what left the declaration. Each payment removed now
// leaves a note with its payee and amount.
TEST(PaymentsStageTest, Code50PaymentsAreRemovedEachWithItsNote) {
  CheckInput in = CleanPaymentsInput();
  // The payee name is cut to its first 20 characters ("JOAQUIM DA SILVA XAV") in the note. The
  // amount 1234.5 is shown as R$ 1.234,50.
  in.payments.push_back(Payment(3, {{"I6_3", Amount("50")},
                                    {"I6_1", "JOAQUIM DA SILVA XAVIER DE ALMEIDA"},
                                    {"I6_2", "123.45678.90-1"},
                                    {"I6_4", Amount("1234.5")}}));
  // A code 10 payment between the two code 50 ones must stay, which the expected removals {3, 5}
  // check.
  in.payments.push_back(Payment(4, {}));
  // A name padded and accented as stored (code page 850), shorter than 20.
  in.payments.push_back(Payment(5, {{"I6_3", Amount("50")},
                                    {"I6_1", core::Cp850("JOSÉ LUZ                      ")},
                                    {"I6_4", Amount("999999.99")}}));
  // Trailing blanks are trimmed from the stored name, leaving "JOSÉ LUZ" in code page 850.
  // 999999.99 is shown as R$ 999.999,99.
  const CheckOutcome out = CheckPaymentsStage(in);
  // Removed payments are listed by record number in input order, one note each, in the same order.
  EXPECT_EQ(out.removed_payments, (std::vector<uint32_t>{3, 5}));
  EXPECT_EQ(Shown(out.findings),
            (std::vector<std::string>{
                "99 \"Excluido o pagamento codigo 50 de JOAQUIM DA SILVA XAV R$ 1.234,50\" note "
                "4/1/43/0",
                "99 \"Excluido o pagamento codigo 50 de JOSÉ LUZ R$ 999.999,99\" note 4/1/43/0"}));
}

// The asset pass's marks come out of the stage for the caller to apply.
TEST(PaymentsStageTest, CarriesTheAssetMarks) {
  CheckInput in = CleanPaymentsInput();
  // An asset with I7_5 of 21 at record 8. The stage reports a mark for that record rather than
  // applying it.
  in.assets.push_back(RowOf(8, {{"I7_1", Amount("1")}, {"I7_5", Amount("21")}}));
  const CheckOutcome out = CheckPaymentsStage(in);
  EXPECT_EQ(out.asset_marks, (std::vector<AssetMark>{{8, "N", ""}}));
  // The asset yields an 83 placed at record 8, followed by the 24 that the house case also
  // produces.
  EXPECT_EQ(Shown(out.findings),
            (std::vector<std::string>{"83 \" informacoes na declaracao de Bens no Item 1\" 5/8/51/0",
                                      "24 \"\" note 10/1/101/4"}));
}

}  // namespace
}  // namespace dodu::housekeeping
