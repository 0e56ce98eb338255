// Stage 3 of the declaration check: the people. Every person starts complete
// (named, coded, born, with a CPF) so that each case finds only what it changes.
#include <gtest/gtest.h>

#include "housekeeping/checks.h"
#include "housekeeping/hk_fixture.h"

namespace dodu::housekeeping {
namespace {

constexpr uint32_t kPersonRec = 3;

HkFields Person(const char* code, core::Date born) {
  return {{"NOMEDEPEN", "MARIA DA SILVA SANTOS OLIVEIRA"},
          {"CODIDEPEN", HkMoney(code)},
          {"DATADEPEN", born},
          {"CPFDEPEN", "98765432100"},
          {"NITDEPEN", "12345678901"},
          {"SAIUJUNT", "S"}};
}

struct PeopleCase {
  const char* name;
  HkFields declaration;
  HkFields person;
  Findings expected;
};

Finding At(int code, std::string suffix, int column) {
  return HkFinding(code, std::move(suffix), 4, 41, column, kPersonRec);
}

class PeopleChecks : public ::testing::TestWithParam<PeopleCase> {};

TEST_P(PeopleChecks, FindsExactlyTheExpected) {
  CheckInput in;
  HkPut(in.declaration, {{"NASCIMENTO", HkDate(1970, 1, 1)}, {"NBASEAN1", HkMoney("22847.76")}});
  HkPut(in.declaration, GetParam().declaration);
  in.people.push_back(HkRow(kPersonRec, GetParam().person));
  EXPECT_EQ(CheckPeople(in), GetParam().expected);
}

HkFields Changed(HkFields base, const HkFields& changes) {
  for (const auto& c : changes) {
    for (auto& b : base) {
      if (b.first == c.first) b.second = c.second;
    }
  }
  return base;
}

INSTANTIATE_TEST_SUITE_P(
    Dependants, PeopleChecks,
    ::testing::Values(
        PeopleCase{"CompleteChild", {}, Person("21", HkDate(2010, 5, 5)), {}},
        PeopleCase{"ExitWithoutTheLeftWithHolderMark",
                   {{"DECSAIDA", "S"}},
                   Changed(Person("21", HkDate(2010, 5, 5)), {{"SAIUJUNT", ""}}),
                   {At(99, "Falta marcar se MARIA DA SILVA SANTOS OL saiu com o titular", 7)}},
        PeopleCase{"SpouseWithAnotherCpf",
                   {{"CPFCONJU", "55566677788"}},
                   Person("11", HkDate(1972, 1, 1)),
                   {At(92, "", 5)}},
        PeopleCase{"SpouseWithTheDeclarationsCpf",
                   {{"CPFCONJU", "98765432100"}},
                   Person("11", HkDate(1972, 1, 1)),
                   {}},
        PeopleCase{"NoName", {}, Changed(Person("21", HkDate(2010, 1, 1)), {{"NOMEDEPEN", ""}}),
                   {At(15, "", 2)}},
        PeopleCase{"NoCode", {}, Changed(Person("21", HkDate(2010, 1, 1)), {{"CODIDEPEN", HkMoney("0")}}),
                   {At(16, "", 3)}},
        PeopleCase{"NoBirthDate", {}, Person("21", core::Date()), {At(17, "", 4)}},
        PeopleCase{"StudentAged21", {}, Person("22", HkDate(1998, 12, 31)), {At(55, "", 3)}},
        PeopleCase{"StudentAged22", {}, Person("22", HkDate(1997, 1, 1)), {}},
        PeopleCase{"StudentAged25", {}, Person("25", HkDate(1994, 1, 1)), {}},
        PeopleCase{"StudentAged26", {}, Person("22", HkDate(1993, 1, 1)), {At(56, "", 3)}},
        PeopleCase{"ChildAged21", {}, Person("21", HkDate(1998, 1, 1)), {}},
        PeopleCase{"ChildAged22", {}, Person("24", HkDate(1997, 1, 1)), {At(57, "", 3)}},
        PeopleCase{"ChildAged25", {}, Person("21", HkDate(1994, 1, 1)), {At(57, "", 3)}},
        PeopleCase{"ChildAged26", {}, Person("21", HkDate(1993, 1, 1)), {}},
        PeopleCase{"WardAged21", {}, Person("41", HkDate(1998, 1, 1)), {}},
        PeopleCase{"WardAged22", {}, Person("41", HkDate(1997, 1, 1)), {At(56, "", 3)}},
        PeopleCase{"ParentLessThanTenYearsOlderThanTheHolder", {}, Person("31", HkDate(1961, 1, 1)),
                   {At(85, "", 4)}},
        PeopleCase{"ParentTenYearsOlderThanTheHolder", {}, Person("31", HkDate(1960, 1, 1)), {}},
        PeopleCase{"NoCpfAtAnyAge", {}, Changed(Person("21", HkDate(2018, 1, 1)), {{"CPFDEPEN", ""}}),
                   {At(46, " qualquer idade", 5)}},
        PeopleCase{"NoNitWithSocialSecurityPaidForDependants",
                   {{"CARNEDEPEN", HkMoney("100")}},
                   Changed(Person("21", HkDate(2010, 1, 1)), {{"NITDEPEN", ""}}),
                   {At(83, " o NIT/PIS/PASEP do dependente 98765432100", 6)}},
        PeopleCase{"NoNitWithoutSocialSecurity", {},
                   Changed(Person("21", HkDate(2010, 1, 1)), {{"NITDEPEN", ""}}), {}},
        PeopleCase{"ParentWhileTheDependantsIncomeExceedsTheExemptBand",
                   {{"I13_02", HkMoney("20000")}, {"I13_04", HkMoney("2847.77")}},
                   Person("31", HkDate(1940, 1, 1)),
                   {At(99, "O valor maximo permitido para pais e avos como dependente e de R$22.847,76",
                       1)}},
        PeopleCase{"ParentWhileTheDependantsIncomeIsTheExemptBand",
                   {{"I13_02", HkMoney("22847.76")}},
                   Person("31", HkDate(1940, 1, 1)),
                   {}},
        PeopleCase{"AlimonyRecipientIsNoDependant", {},
                   {{"NOMEDEPEN", "JOAO"}, {"CODIDEPEN", HkMoney("101")}},
                   {}}),
    [](const ::testing::TestParamInfo<PeopleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dodu::housekeeping
