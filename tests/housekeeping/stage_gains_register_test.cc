// The check's stages of capital gains and of register data, on fixture
// declarations that are clean but for the case's change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {
namespace {

// Baseline where every carried total agrees. Assets have I7_3 equal to I7_9 (100 each) and debts
// have I8_3 equal to I8_6 (50 each). No exempt or exclusive gains, not rectifying, and no receipt
// number. Changing asset I7_3 to 101 yields 40, and setting debt I8_6 to 0 yields 41.
CheckInput CleanGainsInput() {
  CheckInput in;
  SetAll(in.declaration, {{"I3_10", Amount("0")}, {"I4_02", Amount("0")}});
  SetAll(in.taxpayer, {{"RETIFICA", "N"}, {"NRORECIBO", ""}});
  in.assets.push_back(RowOf(1, {{"I7_3", Amount("100")}, {"I7_9", Amount("100")}}));
  in.debts.push_back(RowOf(1, {{"I8_3", Amount("50")}, {"I8_6", Amount("50")}}));
  return in;
}

// A sale of real estate in instalments, received in March on the 10th.
InputRow InstalmentSale(uint32_t recno, const Fields& changes) {
  // Real estate (TIPO_BEM 1) with a description and address, sold this year (VENDAANT N) in
  // instalments for 100000. It receives 20000 in month 03 on day 10, well inside the sale value,
  // so it yields nothing on its own.
  InputRow r = RowOf(recno, {{"BEM_NRO", Amount("2")},
                             {"TIPO_BEM", Amount("1")},
                             {"ESPC_BEM", "CASA"},
                             {"ENDEIMO", "RUA A"},
                             {"CEPIMO", "13000000"},
                             {"MUNICIMO", "CAMPINAS"},
                             {"VEN_PRAZO", "S"},
                             {"VENDAANT", "N"},
                             {"VAL_ALI", Amount("100000")},
                             {"VAL_DIFE", Amount("0")},
                             {"REC_MES03", Amount("20000")},
                             {"DIA_REC03", Amount("10")}});
  // Changes land on top of the defaults, so a case can zero a default or add a field the defaults
  // lack, such as REC_MES11.
  SetAll(r.fields, changes);
  return r;
}

class GainsStageTest : public ::testing::TestWithParam<StageCase> {};

// Findings are compared through Shown, so a failure prints readable lines. Each line is code,
// quoted suffix, an optional note marker, then the four numbers of its position.
TEST_P(GainsStageTest, FindsExactlyTheCasesFindings) {
  CheckInput in = CleanGainsInput();
  GetParam().change(in);
  EXPECT_EQ(Shown(CheckGains(in)), GetParam().findings);
}

// I3_10 of 100 yields 79 alone, while 30000 adds 87 after it. Assets and debts each only yield
// their own total finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, GainsStageTest,
    ::testing::Values(
        StageCase{"CleanFindsNothing", [](CheckInput&) {}, {}},
        StageCase{"CleanInstalmentSale",
                 [](CheckInput& in) { in.gains.push_back(InstalmentSale(4, {})); }, {}},
        StageCase{"ExemptGain", [](CheckInput& in) { in.declaration.Set("I3_10", Amount("100")); },
                 {"79 \"\" note 3/1/31/0"}},
        StageCase{"ExemptGainFrom30000",
                 [](CheckInput& in) { in.declaration.Set("I3_10", Amount("30000")); },
                 {"79 \"\" note 3/1/31/0", "87 \"\" note 3/1/31/0"}},
        StageCase{"AssetTotalsDifferFromTheCarriedOnes",
                 [](CheckInput& in) { in.assets[0].fields.Set("I7_3", Amount("101")); },
                 {"40 \"\" 4/1/41/0"}},
        StageCase{"DebtTotalsDifferFromTheCarriedOnes",
                 [](CheckInput& in) { in.debts[0].fields.Set("I8_6", Amount("0")); },
                 {"41 \"\" 4/1/41/0"}},
        StageCase{"RectifyingIgnoresTheTotalsButNeedsTheReceipt",
                 [](CheckInput& in) {
                   // Rectifying with the asset totals out of step yields only 53, for the missing
                   // NRORECIBO. The totals finding 40 does not appear, so the total comparison is
                   // not made when rectifying.
                   in.taxpayer.Set("RETIFICA", std::string("S"));
                   in.assets[0].fields.Set("I7_3", Amount("101"));
                 },
                 {"53 \"\" 6/1/61/0"}},
        StageCase{"InstalmentsWithoutSaleValue",
                 [](CheckInput& in) {
                   // A zero sale value yields two findings. The first is 83, whose suffix names
                   // the row by its BEM_NRO 2. The second is 78, since the 20000 received now
                   // exceeds the sale.
                   in.gains.push_back(InstalmentSale(4, {{"VAL_ALI", Amount("0")}}));
                 },
                 {"83 \" o valor da venda no GCAP 2\" note 8/4/81/0", "78 \"\" note 8/4/81/0"}},
        StageCase{"ReceivedMoreThanTheSale",
                 [](CheckInput& in) {
                   // One cent under the 20000 received is enough for 78.
                   in.gains.push_back(InstalmentSale(4, {{"VAL_ALI", Amount("19999.99")}}));
                 },
                 {"78 \"\" note 8/4/81/0"}},
        // An earlier year's sale receives at most the deferred value.
        StageCase{"EarlierSaleAboveTheDeferredValue",
                 [](CheckInput& in) {
                   // For an earlier year's sale the bound is VAL_DIFE: 20000 received against
                   // 15000 deferred yields 78, although the sale value is 100000.
                   in.gains.push_back(InstalmentSale(
                       4, {{"VENDAANT", "S"}, {"VAL_DIFE", Amount("15000")}}));
                 },
                 {"78 \"\" note 8/4/81/0"}},
        StageCase{"InstalmentsWithNothingReceived",
                 [](CheckInput& in) {
                   // With no month received, the row yields one 99 with its own text and no 78.
                   in.gains.push_back(InstalmentSale(4, {{"REC_MES03", Amount("0")}}));
                 },
                 {"99 \"Venda parcelada no GCAP 2 sem valor recebido\" note 8/4/81/0"}},
        StageCase{"MonthsWithoutTheDay",
                 [](CheckInput& in) {
                   // Two months have money but no day: month 03 had its day zeroed, and month 11
                   // never had one. The message lists them in month order, each followed by a
                   // space, including after the last.
                   in.gains.push_back(InstalmentSale(4, {{"DIA_REC03", Amount("0")},
                                                         {"REC_MES11", Amount("100")}}));
                 },
                 {"99 \"No GCAP 2 falta o dia de recebimento no(s) mes(es) 03 11 \" note "
                  "8/4/81/0"}},
        StageCase{"RealEstateWithoutDescriptionOrPostcode",
                 [](CheckInput& in) {
                   // Both gaps are reported from one row, description (60) before postcode (20).
                   in.gains.push_back(InstalmentSale(4, {{"ESPC_BEM", ""}, {"CEPIMO", ""}}));
                 },
                 {"60 \"\" note 8/4/81/0", "20 \"\" note 8/4/81/0"}},
        StageCase{"MovableWithoutDescription",
                 [](CheckInput& in) {
                   // TIPO_BEM 2 needs only a description (63). The record number 5 shows in the
                   // position, and the third number changes with the asset type.
                   in.gains.push_back(RowOf(5, {{"BEM_NRO", Amount("1")}, {"TIPO_BEM", Amount("2")}}));
                 },
                 {"63 \"\" note 8/5/82/0"}},
        StageCase{"ParticipationWithoutDescriptionOrCost",
                 [](CheckInput& in) {
                   // TIPO_BEM 3 with nothing else yields the description finding 64 and then the
                   // cost finding 23.
                   in.gains.push_back(RowOf(5, {{"BEM_NRO", Amount("1")}, {"TIPO_BEM", Amount("3")}}));
                 },
                 {"64 \"\" note 8/5/83/0", "23 \"\" note 8/5/83/0"}},
        StageCase{"EarlierSaleOfParticipationHasNoCost",
                 [](CheckInput& in) {
                   // Marked as an earlier year's sale and described, the participation needs no
                   // cost, so nothing is found.
                   in.gains.push_back(RowOf(5, {{"BEM_NRO", Amount("1")},
                                                {"TIPO_BEM", Amount("3")},
                                                {"ESPC_BEM", "QUOTAS"},
                                                {"VENDAANT", "S"}}));
                 },
                 {}},
        StageCase{"ExclusiveGainsWithoutAGain",
                 [](CheckInput& in) {
                   // I4_02 of 10 with only a type 4 row yields 6, so a type 4 row does not count
                   // as a gain for this test. The type 5 case that follows shows that a type 5 row
                   // does.
                   in.declaration.Set("I4_02", Amount("10"));
                   // The variable-income schedule is no capital gain.
                   in.gains.push_back(RowOf(5, {{"TIPO_BEM", Amount("4")}}));
                 },
                 {"6 \"\" note 3/1/32/0"}},
        StageCase{"ExclusiveGainsOfForeignCurrency",
                 [](CheckInput& in) {
                   in.declaration.Set("I4_02", Amount("10"));
                   in.gains.push_back(RowOf(5, {{"TIPO_BEM", Amount("5")}}));
                 },
                 {}}));

// Register baseline. Every address, voter and municipality field is filled, the person resides in
// Brazil, and the register is not new. The declaration is not final, with no quotas, a positive
// SALDO of 10, no tax to pay (I13_36), no refund (I13_38), and no rural activity. The bank fields
// start empty, so each case shows which answer its change makes necessary.
CheckInput CleanRegisterInput() {
  CheckInput in;
  SetAll(in.taxpayer, {{"ENDERECO", "RUA A"},   {"CEP", "13000-000"},  {"MUNICIPIO", "CAMPINAS"},
                       {"UF", "SP"},            {"TITULO", "123"},     {"CODMUNI", "6291"},
                       {"RECIBOANT", "1234"},   {"EBRASIL", "S"},      {"EXTERIOR", "N"},
                       {"PROCBRASIL", ""},      {"CODPAIS", ""},       {"CODEMB", ""},
                       {"NOVO", "N"},           {"EMAIL", ""},         {"DEBITAUT", ""},
                       {"BANCO", ""},           {"AGENCIA", ""},       {"CONTACO", ""},
                       {"TEMRURAL", "N"}});
  SetAll(in.declaration, {{"DECFINAL", "N"}, {"QTD_QUOTA", Amount("0")}});
  SetAll(in.figures, {{"SALDO", Amount("10")}, {"I13_36", Amount("0")}, {"I13_38", Amount("0")}});
  return in;
}

class RegisterStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(RegisterStageTest, FindsExactlyTheCasesFindings) {
  CheckInput in = CleanRegisterInput();
  GetParam().change(in);
  EXPECT_EQ(Shown(CheckRegister(in)), GetParam().findings);
}

// A rural property with all seven I2R fields filled. It is paired with an empty row so that only
// the empty row's findings appear.
const Fields kFullProperty = {{"I2R_01", "SITIO"},        {"I2R_02", Amount("10")},
                              {"I2R_03", "12345678"},     {"I2R_04", Amount("100")},
                              {"I2R_05", Amount("1")},    {"I2R_06", "ESTRADA 5"},
                              {"I2R_07", Amount("1")}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterStageTest,
    ::testing::Values(
        StageCase{"CleanFindsNothing", [](CheckInput&) {}, {}},
        StageCase{"PostcodeMissing", [](CheckInput& in) { in.taxpayer.Set("CEP", std::string()); },
                 {"21 \"\" 6/1/61/0"}},
        // A text field left as NULs (as some writers leave an unfilled one)
        // read as filled in this stage, which trimmed blanks only: no finding.
        StageCase{"PostcodeOfNulsIsMissing",
                 [](CheckInput& in) { in.taxpayer.Set("CEP", std::string(9, '\0')); },
                 {"21 \"\" 6/1/61/0"}},
        StageCase{"VoterRegistrationMissing",
                 [](CheckInput& in) { in.taxpayer.Set("TITULO", std::string()); },
                 {"8 \"\" 6/1/61/0"}},
        StageCase{"FinalEstateNeedsNoVoterRegistration",
                 [](CheckInput& in) {
                   // A final-estate declaration (DECFINAL S) needs no voter registration, so
                   // clearing TITULO yields nothing here.
                   in.taxpayer.Set("TITULO", std::string());
                   in.declaration.Set("DECFINAL", std::string("S"));
                 },
                 {}},
        StageCase{"QuotasWithoutTheDebitAnswer",
                 [](CheckInput& in) {
                   // Quotas plus tax to pay with DEBITAUT left blank yields a noted 83 asking
                   // whether automatic debit is wanted.
                   in.declaration.Set("QTD_QUOTA", Amount("3"));
                   in.figures.Set("I13_36", Amount("900"));
                 },
                 {"83 \" se deseja ou nao debito automatico\" note 6/1/61/0"}},
        StageCase{"NegativeBalance", [](CheckInput& in) { in.figures.Set("SALDO", Amount("-1")); },
                 {"22 \"\" 10/1/101/0"}},
        StageCase{"MunicipalityCodeMissing",
                 [](CheckInput& in) { in.taxpayer.Set("CODMUNI", std::string()); },
                 {"34 \"\" 6/1/61/0"}},
        StageCase{"LastYearsReceiptMissing",
                 [](CheckInput& in) { in.taxpayer.Set("RECIBOANT", std::string()); },
                 {"54 \" 2019\" 6/1/61/0"}},
        StageCase{"ResidenceNotAnswered",
                 [](CheckInput& in) {
                   // Both residence answers blank yields a single 83, not one per field.
                   SetAll(in.taxpayer, {{"EBRASIL", ""}, {"EXTERIOR", ""}});
                 },
                 {"83 \" se o Declarante esta no Brasil ou Exterior\" 6/1/61/0"}},
        StageCase{"ResidentAbroadWithoutRepresentative",
                 [](CheckInput& in) {
                   // Abroad with an embassy code but no PROCBRASIL and no CODPAIS yields two 83s:
                   // representative first, then country.
                   SetAll(in.taxpayer, {{"EBRASIL", "N"}, {"EXTERIOR", "S"}, {"CODEMB", "12"}});
                 },
                 {"83 \" o cpf do procurador no Brasil\" 6/1/61/0",
                  "83 \" o País do contribuinte\" 6/1/61/0"}},
        StageCase{"NewRegisterWithoutEmail",
                 [](CheckInput& in) { in.taxpayer.Set("NOVO", std::string("S")); },
                 {"83 \" o email (opcional)\" 6/1/61/0"}},
        StageCase{"RefundWithoutAccount",
                 [](CheckInput& in) {
                   // A refund with only BANCO given asks for both the agency and the account, in
                   // that order.
                   in.figures.Set("I13_38", Amount("350"));
                   in.taxpayer.Set("BANCO", std::string("001"));
                 },
                 {"83 \" o Nome da Agencia para a Devolucao\" 6/1/61/0",
                  "83 \" o Nro da Conta para a Devolucao\" 6/1/61/0"}},
        StageCase{"AutomaticDebitWithoutBank",
                 [](CheckInput& in) {
                   // Automatic debit with agency and account but no bank asks only for the bank.
                   in.figures.Set("I13_36", Amount("350"));
                   in.declaration.Set("QTD_QUOTA", Amount("1"));
                   SetAll(in.taxpayer, {{"DEBITAUT", "S"}, {"AGENCIA", "1"}, {"CONTACO", "2"}});
                 },
                 {"83 \" o Nome do Banco para o Debito automatico\" 6/1/61/0"}},
        StageCase{"TaxToPayWithoutDebitNeedsNoAccount",
                 [](CheckInput& in) {
                   // With DEBITAUT N and no quotas, tax to pay alone requires no account details.
                   in.figures.Set("I13_36", Amount("350"));
                   SetAll(in.taxpayer, {{"DEBITAUT", "N"}});
                 },
                 {}},
        StageCase{"RuralActivityWithoutProperty",
                 [](CheckInput& in) { in.taxpayer.Set("TEMRURAL", std::string("S")); },
                 {"65 \"\" 12/1/121/0"}},
        StageCase{"RuralPropertyFieldsMissing",
                 [](CheckInput& in) {
                   // Declaring rural activity with no property row yields 65. Adding rows shows
                   // the per-field checks instead.
                   in.taxpayer.Set("TEMRURAL", std::string("S"));
                   in.rural_properties.push_back(RowOf(2, kFullProperty));
                   // A row with no fields at all. Each of codes 66 to 72 comes out for record 3
                   // with its own column, and the full row 2 adds nothing.
                   InputRow empty = RowOf(3, {});
                   in.rural_properties.push_back(empty);
                 },
                 {"66 \"\" 12/3/121/4", "67 \"\" 12/3/121/6", "68 \"\" 12/3/121/7",
                  "69 \"\" 12/3/121/2", "70 \"\" 12/3/121/6", "71 \"\" 12/3/121/5",
                  "72 \"\" 12/3/121/1"}}));

}  // namespace
}  // namespace dodu::housekeeping
