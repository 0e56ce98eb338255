// The asset pass: the completeness marks by code group, the items abroad, the
// dependant's-CPF test with its word order and articles, and the findings on
// the assets when it runs within the check.
#include "housekeeping/asset_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check_fixture.h"

namespace dodu::housekeeping {
namespace {

// Address, area and unit shared by the real-estate cases. With() replaces or appends on top of it,
// so each case's expected mark turns only on the code and the fields that case adds.
const Fields kFullAddress = {{"ENDEIMO", "RUA DAS FLORES"}, {"NUMIMO", "120"},
                             {"BAIRIMO", "CENTRO"},         {"MUNICIMO", "CAMPINAS"},
                             {"AREAIMO", Amount("80")},     {"UNIDADE", "S"}};

// One item run through the asset pass: its fields, an optional dependant row, the mode, what
// JA_FEZ should read afterwards and the findings expected.
struct MarkCase {
  const char* name;
  Fields asset;           // I7_1 1 is added
  Fields person;          // empty: no people
  AssetPassMode mode;
  std::optional<std::string> mark;  // nullopt: left as it was
  // Expected findings in the Shown layout and in order. The whole list is compared, so an extra or
  // reordered finding fails the case.
  std::vector<std::string> findings;
};
// Lets gtest print a failing instance by its case name.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

constexpr AssetPassMode kCheck = AssetPassMode::kCheck;
// In kMarksOnly the cases expect marks but no findings. MarksOnlyRecordsNothing still marks a car
// without RENAVAM as N, with an empty findings list.
constexpr AssetPassMode kMarksOnly = AssetPassMode::kMarksOnly;
// Shared text of the completeness finding. The trailing 5/7/51/0 is screen/record/option/column as
// Shown lays them out, and 7 is the row number the test gives the item.
const char* const kPending = "83 \" informacoes na declaracao de Bens no Item 1\" 5/7/51/0";

class AssetMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(AssetMarkTest, MarkAndFindingsOfOneItem) {
  const MarkCase& c = GetParam();
  // Item number I7_1 is forced to 1 so every suffix reads "Item 1". The row number 7 is the record
  // each mark must carry and the record shown in each expected finding.
  const InputRows assets = {RowOf(7, With({{"I7_1", Amount("1")}}, c.asset))};
  InputRows people;
  // An empty person list means no people rows at all, not one blank row.
  if (!c.person.empty()) people.push_back(RowOf(1, c.person));
  // The false third member is the one the final-estate test sets to true to get finding 93. It
  // stays false here so that finding never enters these lists.
  const AssetPass pass = RunAssetPass({assets, people, false}, c.mode);
  // The mark the item came in with, or empty text when it had no JA_FEZ field. This is the
  // baseline a nullopt case must still see afterwards.
  const std::string before = MapOf(c.asset).Has("JA_FEZ")
                                 ? MapOf(c.asset).Text("JA_FEZ")
                                 : std::string();
  // Starting from the baseline keeps a case valid when the pass emits no mark. If several marks
  // come back, the last one is what the case checks.
  std::string after = before;
  for (const AssetMark& m : pass.marks) {
    EXPECT_EQ(m.recno, 7u);
    after = m.ja_fez;
  }
  // A nullopt mark means the value must be unchanged. For example, OtherCodesKeepTheirMark keeps
  // its P on code 33 while still getting the pending finding.
  if (c.mark) {
    EXPECT_EQ(after, *c.mark);
  } else {
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(Shown(pass.findings), c.findings);
}

// Cases grouped by the code in I7_5. HouseWithoutIptu is HouseComplete minus REG_IPTU and drops
// from S to P with kPending. CarWithoutRenavam instead drops to N. A dependant's word in I7_2 with
// a dependant present adds finding 99 before kPending. CodeMissing, with code 0, gives a different
// finding at column 5 and no mark. OneCentAfterAValue, with 500 before and 0.01 now, keeps S and
// adds a note showing the value as "R$ 0,01".
INSTANTIATE_TEST_SUITE_P(
    ByCodeGroup, AssetMarkTest,
    ::testing::Values(
        MarkCase{"HouseComplete",
                 With(kFullAddress, {{"I7_5", Amount("11")},
                                     {"DATA_IMO", *core::Date::FromYmd(2010, 5, 2)},
                                     {"REG_IPTU", "1234"}}),
                 {}, kCheck, "S", {}},
        // A house in Brazil without its municipal registration stays partial.
        MarkCase{"HouseWithoutIptu",
                 With(kFullAddress, {{"I7_5", Amount("11")}, {"DATA_IMO", *core::Date::FromYmd(2010, 5, 2)}}),
                 {}, kCheck, "P", {kPending}},
        MarkCase{"Code17NeedsTheAddressAlone", With(kFullAddress, {{"I7_5", Amount("17")}}), {},
                 kCheck, "S", {}},
        MarkCase{"RuralLandNeedsItsNirf",
                 With(kFullAddress, {{"I7_5", Amount("14")}, {"DATA_IMO", *core::Date::FromYmd(2001, 1, 1)}}),
                 {}, kCheck, "P", {kPending}},
        MarkCase{"PropertyAbroadNeedsTheRegistryBook",
                 With(kFullAddress, {{"I7_5", Amount("12")},
                                     {"I7_8", "249"},
                                     {"LIVRORG", "BOOK 7"},
                                     {"DATA_IMO", *core::Date::FromYmd(2015, 3, 3)}}),
                 {}, kCheck, "S", {}},
        MarkCase{"CarWithRenavam", {{"I7_5", Amount("21")}, {"RENAVAM", "12345678901"}}, {},
                 kCheck, "S", {}},
        MarkCase{"CarWithoutRenavam", {{"I7_5", Amount("21")}}, {}, kCheck, "N", {kPending}},
        MarkCase{"BoatNeedsItsRegistration", {{"I7_5", Amount("23")}, {"REG_AVI", "X"}}, {},
                 kCheck, "N", {kPending}},
        MarkCase{"CodesWithoutDetails", {{"I7_5", Amount("26")}}, {}, kCheck, "S", {}},
        MarkCase{"IdentifiedWithItsCnpj",
                 {{"I7_5", Amount("45")}, {"CPF_CNPJ", "00.000.000/0001-91"}}, {}, kCheck, "S", {}},
        MarkCase{"IdentifiedWithoutCnpj", {{"I7_5", Amount("45")}}, {}, kCheck, "N", {kPending}},
        MarkCase{"IdentifiedAbroadIsComplete", {{"I7_5", Amount("45")}, {"I7_7", "S"}}, {},
                 kCheck, "S", {}},
        // The import's pass leaves the items abroad of this group as they are.
        MarkCase{"IdentifiedAbroadLeftByTheImport",
                 {{"I7_5", Amount("45")}, {"I7_7", "S"}, {"JA_FEZ", ""}}, {}, kMarksOnly,
                 std::nullopt, {}},
        MarkCase{"AccountComplete",
                 {{"I7_5", Amount("61")},
                  {"AGENCBAN", "1234"},
                  {"CONTABAN", "0000000056789"},
                  {"DVBAN", "1"},
                  {"CPF_CNPJ", "00.000.000/0001-91"},
                  {"NROBANCO", "001"}},
                 {}, kCheck, "S", {}},
        MarkCase{"AccountWithoutCheckDigits",
                 {{"I7_5", Amount("41")},
                  {"AGENCBAN", "1234"},
                  {"CONTABAN", "0000000056789"},
                  {"CPF_CNPJ", "00.000.000/0001-91"},
                  {"NROBANCO", "001"}},
                 {}, kCheck, "P", {kPending}},
        MarkCase{"DependantsCpfMissingOnAnIdentifiedItem",
                 {{"I7_5", Amount("45")},
                  {"I7_2", "CDB EM NOME DO FILHO PEDRO"},
                  {"CPF_CNPJ", "00.000.000/0001-91"}},
                 {{"CODIDEPEN", Amount("21")}}, kCheck, "N",
                 {"99 \"Falta colocar o cpf do FILHO no Item 1\" 5/7/51/6", kPending}},
        MarkCase{"DependantsCpfMissingOnAnAccount",
                 {{"I7_5", Amount("61")},
                  {"I7_2", "CONTA DA FILHA"},
                  {"AGENCBAN", "1234"},
                  {"CONTABAN", "1"},
                  {"DVBAN", "1"},
                  {"CPF_CNPJ", "00.000.000/0001-91"},
                  {"NROBANCO", "001"}},
                 {{"CODIDEPEN", Amount("24")}}, kCheck, "P",
                 {"99 \"Falta colocar o cpf da FILHA no Item 1\" 5/7/51/6", kPending}},
        // Shares (51, 52) are not tested for a dependant's CPF.
        MarkCase{"SharesAreNotTestedForTheDependant",
                 {{"I7_5", Amount("51")},
                  {"I7_2", "ACOES DO FILHO"},
                  {"CPF_CNPJ", "00.000.000/0001-91"}},
                 {{"CODIDEPEN", Amount("21")}}, kCheck, "S", {}},
        MarkCase{"MarksOnlyRecordsNothing", {{"I7_5", Amount("21")}}, {}, kMarksOnly, "N", {}},
        MarkCase{"OtherCodesKeepTheirMark", {{"I7_5", Amount("33")}, {"JA_FEZ", "P"}}, {}, kCheck,
                 std::nullopt, {"83 \" informacoes na declaracao de Bens no Item 1\" 5/7/51/0"}},
        MarkCase{"CodeMissing", {{"I7_5", Amount("0")}}, {}, kCheck, std::nullopt,
                 {"83 \" codigo do bem no Item 1\" 5/7/51/5"}},
        MarkCase{"OneCentAfterAValue",
                 {{"I7_5", Amount("26")}, {"I7_3", Amount("500")}, {"I7_4", Amount("0.01")}}, {},
                 kCheck, "S",
                 {"99 \"Verifique o valor de R$ 0,01 na Declaracao de Bens - Item 1\" 5/7/51/0"}}));

// Code 26 with a previous value of 900 in I7_3 and no current I7_4 gives finding 93 only when the
// third input member is true. The suffix names item 2, and 5/3/51/4 places it at row 3.
TEST(AssetPassTest, FinalEstateWithAPreviousValueAndNoCurrentOne) {
  const InputRows assets = {
      RowOf(3, {{"I7_1", Amount("2")}, {"I7_5", Amount("26")}, {"I7_3", Amount("900")}})};
  EXPECT_EQ(Shown(RunAssetPass({assets, {}, true}, AssetPassMode::kCheck).findings),
            std::vector<std::string>{"93 \" no Item 2\" 5/3/51/4"});
  EXPECT_TRUE(RunAssetPass({assets, {}, false}, AssetPassMode::kCheck).findings.empty());
}

// A line without an item number goes on with the item above: not marked, not
// checked, its value abroad counted when it is abroad itself.
TEST(AssetPassTest, CountsPropertyAndSumsTheItemsAbroad) {
  // The abroad total of 1020 is row 3's 1000, abroad by its country in I7_8, plus row 4's 20. Row
  // 4 has item number 0 but carries I7_7 S itself. Row 5 has a country but no I7_4, so it adds
  // nothing. Rows 1 and 2 have values but are not abroad.
  const InputRows assets = {
      RowOf(1, {{"I7_1", Amount("1")}, {"I7_5", Amount("11")}, {"I7_4", Amount("100")}}),
      RowOf(2, {{"I7_1", Amount("2")}, {"I7_5", Amount("28")}, {"I7_4", Amount("50")}}),
      // Marked abroad by its country.
      RowOf(3, {{"I7_1", Amount("3")},
                {"I7_5", Amount("61")},
                {"I7_8", "249"},
                {"I7_4", Amount("1000")}}),
      RowOf(4, {{"I7_1", Amount("0")}, {"I7_7", "S"}, {"I7_4", Amount("20")}}),
      RowOf(5, {{"I7_1", Amount("4")}, {"I7_5", Amount("29")}, {"I7_8", "105"}}),
  };
  // Run in kMarksOnly, so the findings list is expected to be empty.
  const AssetPass pass = RunAssetPass({assets, {}, false}, AssetPassMode::kMarksOnly);
  // Two of the codes 11, 28, 61 and 29 are expected to count as property.
  EXPECT_EQ(pass.property_items, 2);
  EXPECT_EQ(pass.abroad_total, Amount("1020"));
  // There are four marks for five rows, because continuation row 4 gets none. So marks[2] is row 3
  // and marks[3] is row 5.
  ASSERT_EQ(pass.marks.size(), 4u);
  // AssetMark is compared whole: the row number, the mark, then a third text field that is S here
  // and empty for row 5.
  EXPECT_EQ(pass.marks[2], (AssetMark{3, "P", "S"}));
  EXPECT_EQ(pass.marks[3], (AssetMark{5, "S", ""}));
  EXPECT_TRUE(pass.findings.empty());
}

// Inputs to MissingDependantCpf alone: the description searched for words, the dependant codes of
// the people rows, the CPFDEP already on the item, and the sentence expected, or nullopt for none.
struct WordCase {
  const char* description;
  std::vector<int> people;  // their codes
  const char* cpfdep;
  std::optional<std::string> text;
};
// Two pairs of cases share a description and differ only in their people codes, so the printed
// name alone does not tell them apart.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.description; }

class DependantCpfTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(DependantCpfTest, WordOrderAndArticles) {
  const WordCase& c = GetParam();
  InputRows people;
  // Each code becomes its own people row, all with record 1 and only CODIDEPEN set.
  for (int code : c.people) {
    people.push_back(RowOf(1, {{"CODIDEPEN", core::Decimal::FromInt(code)}}));
  }
  // No item code is given, so only the words, CPFDEP and the people decide. The 3 passed below is
  // the item number that ends the sentence.
  const core::VariableMap asset = MapOf({{"I7_2", c.description}, {"CPFDEP", c.cpfdep}});
  EXPECT_EQ(MissingDependantCpf(asset, people, 3), c.text);
}

// The word found sets the article: FILHA and ESPOSA take "da", while FILHO, MARIDO, CONJUGE and
// DEPENDENTE take "do". Lower-case "conta do marido" still yields MARIDO in capitals. With people
// {21} only, ESPOSA gives nullopt, but DEPENDENTE in the same text is reported. A filled CPFDEP,
// or people coded only 99 and 100, give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Words, DependantCpfTest,
    ::testing::Values(
        WordCase{"APARTAMENTO DA FILHA", {21}, "", "Falta colocar o cpf da FILHA no Item 3"},
        // FILHO is looked for before FILHA.
        WordCase{"CONTA DA FILHA E DO FILHO", {21}, "", "Falta colocar o cpf do FILHO no Item 3"},
        WordCase{"conta do marido", {11}, "", "Falta colocar o cpf do MARIDO no Item 3"},
        WordCase{"CONTA DA ESPOSA", {11, 21}, "", "Falta colocar o cpf da ESPOSA no Item 3"},
        WordCase{"CONTA DO CONJUGE", {11}, "", "Falta colocar o cpf do CONJUGE no Item 3"},
        // The spouse's words only when the spouse is a dependant.
        WordCase{"CONTA DA ESPOSA", {21}, "", std::nullopt},
        WordCase{"CONTA DA ESPOSA E DO DEPENDENTE", {21}, "",
                 "Falta colocar o cpf do DEPENDENTE no Item 3"},
        WordCase{"CONTA DO FILHO", {21}, "12345678909", std::nullopt},
        // Alimony recipients and heirs are not dependants.
        WordCase{"CONTA DO FILHO", {99, 100}, "", std::nullopt},
        WordCase{"CONTA CORRENTE", {21}, "", std::nullopt}));

// An item's fields and whether AssetPending should call it pending.
struct PendingCase {
  const char* name;
  Fields asset;
  bool pending;
};
void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class AssetPendingTest : public ::testing::TestWithParam<PendingCase> {};

TEST_P(AssetPendingTest, ByTheMarkAndTheCodeGroup) {
  EXPECT_EQ(AssetPending(MapOf(GetParam().asset)), GetParam().pending);
}

// A JA_FEZ of N or P is pending and S is not. With no mark, the code group decides: 11 and 45 are
// pending, but 26 is not, and 45 with a country in I7_8 is not. The row with item number 0 is not
// pending even though it is marked N.
INSTANTIATE_TEST_SUITE_P(
    Marks, AssetPendingTest,
    ::testing::Values(
        PendingCase{"None", {{"I7_1", Amount("1")}, {"I7_5", Amount("26")}, {"JA_FEZ", "N"}}, true},
        PendingCase{"Partial", {{"I7_1", Amount("1")}, {"I7_5", Amount("11")}, {"JA_FEZ", "P"}},
                    true},
        PendingCase{"Complete", {{"I7_1", Amount("1")}, {"I7_5", Amount("11")}, {"JA_FEZ", "S"}},
                    false},
        PendingCase{"BlankHouse", {{"I7_1", Amount("1")}, {"I7_5", Amount("11")}}, true},
        PendingCase{"BlankCodeWithoutDetails", {{"I7_1", Amount("1")}, {"I7_5", Amount("26")}},
                    false},
        PendingCase{"BlankIdentifiedInBrazil", {{"I7_1", Amount("1")}, {"I7_5", Amount("45")}},
                    true},
        PendingCase{"BlankIdentifiedAbroad",
                    {{"I7_1", Amount("1")}, {"I7_5", Amount("45")}, {"I7_8", "249"}}, false},
        PendingCase{"LineGoingOnWithTheItemAbove", {{"I7_1", Amount("0")}, {"JA_FEZ", "N"}},
                    false}));

}  // namespace
}  // namespace dodu::housekeeping
