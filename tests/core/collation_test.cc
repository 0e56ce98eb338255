#include "core/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/codepage.h"

namespace dodu::core {
namespace {

std::vector<std::string> Cp850All(std::vector<std::string> utf8) {
  for (std::string& s : utf8) s = Cp850(s);
  return utf8;
}

// Names sorted by their bytes put every accented capital after Z ("ZACARIAS,
// ÁGUAS DA PRATA ... ÓLEO") and "AMÉRICO" after "AMPARO".
TEST(Collation, NamesRunAsABrazilianReaderExpects) {
  std::vector<std::string> names = Cp850All(
      {"ZACARIAS", "ÓLEO", "AMPARO", "ÁGUAS DA PRATA", "AMÉRICO BRASILIENSE", "ÉDEN", "ADAMANTINA",
       "CAÇAPAVA", "CACHOEIRA", "SÃO PAULO", "SANTOS", "ITAPEVA", "ÍNDIA"});
  std::sort(names.begin(), names.end(), NationalLess);
  EXPECT_EQ(names, Cp850All({"ADAMANTINA", "ÁGUAS DA PRATA", "AMÉRICO BRASILIENSE", "AMPARO",
                             "CAÇAPAVA", "CACHOEIRA", "ÉDEN", "ÍNDIA", "ITAPEVA", "ÓLEO", "SANTOS",
                             "SÃO PAULO", "ZACARIAS"}));
}

TEST(Collation, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"JOSE", "JOSÉ", -1},      // equal letters: the plain one first
      {"JOSÉ", "JOSE", 1},       //
      {"JOSÉ", "JOSÉ", 0},       //
      {"JOSÉ A", "JOSE B", -1},  // the letters decide before the accents
      {"ANA", "ANAS", -1},       // a prefix first
      {"ação", "acao", 1},       // lower case folds to lower case
      {"Ação", "ação", -1},      // case is not folded: bytes decide
      {"123", "124", -1},        // digits as bytes
  };
  for (const Case& c : cases) {
    const int got = CompareNational(Cp850(c.a), Cp850(c.b));
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(Cp850SortLetters(Cp850("ÇÃÕÑÜáéíóúâêô")), "CAONUaeiouaeo");
  EXPECT_EQ(Cp850SortLetter(0xC4), 0xC4) << "a box-drawing byte is itself";
}

}  // namespace
}  // namespace dodu::core
