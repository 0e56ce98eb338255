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
  EXPECT_EQ(names, Cp850All({"ADAMANTINA", "AMÉRICO BRASILIENSE", "AMPARO", "ÁGUAS DA PRATA",
                             "CACHOEIRA", "CAÇAPAVA", "ÉDEN", "ITAPEVA", "ÍNDIA", "ÓLEO", "SANTOS",
                             "SÃO PAULO", "ZACARIAS"}));
}

// Accents folded into their base letters at the first level was an order no
// xBase engine keeps: an outside tool walking the banks' name index found
// "BANCO CRÉDIT AGRICOLE" before "Banco Crefisa" and missed its seeks. The
// order is the one the office's other tools read with the Portuguese code
// page 850: each accented letter a letter of its own right after its base
// letter, the capitals before the small letters.
TEST(Collation, RunsAsTheOutsideEnginesPortugueseOrder) {
  const std::vector<std::string> expected = Cp850All(
      {"ACZ", "AÇO", "ADA", "AGUA", "AGUAS", "AMÉRICO", "AMPARO", "ANZOL", "ÁGUAS", "ÂNGELO",
       "BANCO DA AMAZONIA", "BANCO DA AMAZOZ", "BANCO DA AMAZÔNIA", "CA", "CREFISA", "CRÉDIT", "CZ",
       "ÇA", "EZ", "Ea", "ÉA", "ZEBRA", "ea", "éa"});
  std::vector<std::string> names(expected.rbegin(), expected.rend());
  std::rotate(names.begin(), names.begin() + 7, names.end());
  std::sort(names.begin(), names.end(), NationalLess);
  EXPECT_EQ(names, expected);
  for (size_t i = 1; i < expected.size(); ++i) {
    EXPECT_LT(Cp850SortKey(expected[i - 1]), Cp850SortKey(expected[i])) << "the sort keys agree";
  }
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
      {"JOSÉ A", "JOSE B", 1},   // É is a letter of its own, after E
      {"ANA", "ANAS", -1},       // a prefix first
      {"ação", "acao", 1},       // ç right after c
      {"Ação", "ação", -1},      // the capitals first
      {"Zz", "a", -1},           //
      {"Z[", "Za", -1},          // a sign between Z and a sorts between them
      {"z", "{", -1},            // and one after z after them
      {"123", "124", -1},        // digits as bytes
      {"1", "A", -1},            // before the letters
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
