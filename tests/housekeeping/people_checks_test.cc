// Stage 3 of the declaration check: the people. Every person starts complete
// (named, coded, born, with a CPF) so that each case finds only what it changes.
#include <gtest/gtest.h>

#include "housekeeping/checks.h"
#include "check_fixture.h"

namespace dodu::housekeeping {
namespace {

// Record number of the single person row. At passes the same number into every expected finding,
// so the row and the findings it should produce stay tied to each other.
constexpr uint32_t kPersonRec = 3;

// Fills every field the cases change, so each case starts from a person the stage accepts and
// changes one thing. CODIDEPEN holds the kind code as a number parsed from text. The CPF matches
// what SpouseWithTheDeclarationsCpf puts in CPFCONJU, and it reappears in the NIT finding's
// suffix.
Fields Person(const char* code, core::Date born) {
  return {{"NOMEDEPEN", "MARIA DA SILVA SANTOS OLIVEIRA"},
          {"CODIDEPEN", Amount(code)},
          {"DATADEPEN", born},
          {"CPFDEPEN", "98765432100"},
          {"NITDEPEN", "12345678901"},
          {"SAIUJUNT", "S"}};
}

// declaration holds fields set after the base pair the test always sets. expected is compared as a
// whole: order counts, and an empty list means the case must produce no findings at all.
struct PeopleCase {
  const char* name;
  Fields declaration;
  Fields person;
  Findings expected;
};

// Every expected finding here shares the fixed arguments 4 and 41 and the person's record. A case
// gives only the code, the suffix text and the column.
Finding At(int code, std::string suffix, int column) {
  return FindingAt(code, std::move(suffix), 4, 41, column, kPersonRec);
}

class PeopleChecks : public ::testing::TestWithParam<PeopleCase> {};

TEST_P(PeopleChecks, FindsExactlyTheExpected) {
  CheckInput in;
  // Holder born 1970-01-01 and NBASEAN1 of 22847.76. These anchor the parent cases. A parent born
  // 1961 is nine years older and yields 85, while one born 1960 is ten years older and passes.
  // Income of 20000 + 2847.77 = 22847.77 exceeds 22847.76 by one cent and yields 99, while exactly
  // 22847.76 passes.
  SetAll(in.declaration, {{"NASCIMENTO", DateYmd(1970, 1, 1)}, {"NBASEAN1", Amount("22847.76")}});
  // Applied after the base pair, so a case adds or overrides declaration fields, such as DECSAIDA,
  // CPFCONJU, CARNEDEPEN or the I13 incomes.
  SetAll(in.declaration, GetParam().declaration);
  in.people.push_back(RowOf(kPersonRec, GetParam().person));
  // The whole result must equal expected, so a stray extra finding fails a case just as a missing
  // one does.
  EXPECT_EQ(CheckPeople(in), GetParam().expected);
}

// The name lambda turns each case's name into the test suffix, so names must be unique
// identifiers. The age cases sit on either side of each bound. Code 22 passes at 22 and 25 but
// yields 55 at 21 and 56 at 26. Codes 21 and 24 yield 57 only between 22 and 25. Code 41 yields 56
// from 22. Code 101 with only a name and code yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Dependants, PeopleChecks,
    ::testing::Values(
        PeopleCase{"CompleteChild", {}, Person("21", DateYmd(2010, 5, 5)), {}},
        PeopleCase{"ExitWithoutTheLeftWithHolderMark",
                   {{"DECSAIDA", "S"}},
                   With(Person("21", DateYmd(2010, 5, 5)), {{"SAIUJUNT", ""}}),
                   {At(99, "Falta marcar se MARIA DA SILVA SANTOS OL saiu com o titular", 7)}},
        PeopleCase{"SpouseWithAnotherCpf",
                   {{"CPFCONJU", "55566677788"}},
                   Person("11", DateYmd(1972, 1, 1)),
                   {At(92, "", 5)}},
        PeopleCase{"SpouseWithTheDeclarationsCpf",
                   {{"CPFCONJU", "98765432100"}},
                   Person("11", DateYmd(1972, 1, 1)),
                   {}},
        PeopleCase{"NoName", {}, With(Person("21", DateYmd(2010, 1, 1)), {{"NOMEDEPEN", ""}}),
                   {At(15, "", 2)}},
        PeopleCase{"NoCode", {}, With(Person("21", DateYmd(2010, 1, 1)), {{"CODIDEPEN", Amount("0")}}),
                   {At(16, "", 3)}},
        PeopleCase{"NoBirthDate", {}, Person("21", core::Date()), {At(17, "", 4)}},
        PeopleCase{"StudentAged21", {}, Person("22", DateYmd(1998, 12, 31)), {At(55, "", 3)}},
        PeopleCase{"StudentAged22", {}, Person("22", DateYmd(1997, 1, 1)), {}},
        PeopleCase{"StudentAged25", {}, Person("25", DateYmd(1994, 1, 1)), {}},
        PeopleCase{"StudentAged26", {}, Person("22", DateYmd(1993, 1, 1)), {At(56, "", 3)}},
        PeopleCase{"ChildAged21", {}, Person("21", DateYmd(1998, 1, 1)), {}},
        PeopleCase{"ChildAged22", {}, Person("24", DateYmd(1997, 1, 1)), {At(57, "", 3)}},
        PeopleCase{"ChildAged25", {}, Person("21", DateYmd(1994, 1, 1)), {At(57, "", 3)}},
        PeopleCase{"ChildAged26", {}, Person("21", DateYmd(1993, 1, 1)), {}},
        PeopleCase{"WardAged21", {}, Person("41", DateYmd(1998, 1, 1)), {}},
        PeopleCase{"WardAged22", {}, Person("41", DateYmd(1997, 1, 1)), {At(56, "", 3)}},
        PeopleCase{"ParentLessThanTenYearsOlderThanTheHolder", {}, Person("31", DateYmd(1961, 1, 1)),
                   {At(85, "", 4)}},
        PeopleCase{"ParentTenYearsOlderThanTheHolder", {}, Person("31", DateYmd(1960, 1, 1)), {}},
        PeopleCase{"NoCpfAtAnyAge", {}, With(Person("21", DateYmd(2018, 1, 1)), {{"CPFDEPEN", ""}}),
                   {At(46, " qualquer idade", 5)}},
        PeopleCase{"NoNitWithSocialSecurityPaidForDependants",
                   {{"CARNEDEPEN", Amount("100")}},
                   With(Person("21", DateYmd(2010, 1, 1)), {{"NITDEPEN", ""}}),
                   {At(83, " o NIT/PIS/PASEP do dependente 98765432100", 6)}},
        PeopleCase{"NoNitWithoutSocialSecurity", {},
                   With(Person("21", DateYmd(2010, 1, 1)), {{"NITDEPEN", ""}}), {}},
        PeopleCase{"ParentWhileTheDependantsIncomeExceedsTheExemptBand",
                   {{"I13_02", Amount("20000")}, {"I13_04", Amount("2847.77")}},
                   Person("31", DateYmd(1940, 1, 1)),
                   {At(99, "O valor maximo permitido para pais e avos como dependente e de R$22.847,76",
                       1)}},
        PeopleCase{"ParentWhileTheDependantsIncomeIsTheExemptBand",
                   {{"I13_02", Amount("22847.76")}},
                   Person("31", DateYmd(1940, 1, 1)),
                   {}},
        PeopleCase{"AlimonyRecipientIsNoDependant", {},
                   {{"NOMEDEPEN", "JOAO"}, {"CODIDEPEN", Amount("101")}},
                   {}}),
    [](const ::testing::TestParamInfo<PeopleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dodu::housekeeping
