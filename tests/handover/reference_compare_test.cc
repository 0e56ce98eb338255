// The official program's own file for a made-up taxpayer (read in place from
// the shared reference folder; skipped when it is absent) against the
// document our writer produces for the same declaration entered as a
// fixture: the same order of elements and attributes wherever both carry
// them, and the same values after folding case and accents, except where ours
// is meant to differ (kept below as data, each with its reason).
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "handover/document_writer.h"
#include "declaration_fixtures.h"
#include "xml_walk.h"

namespace dodu::handover {
namespace {

using testing::Day;
using testing::R;

// Built during static initialisation from the shared folder; the test below skips rather than
// fails when nothing can be opened at this path.
const std::string kOfficialFile =
    ::dodu::testing::SharedDir() + "/reference/22222222303-0000000000.xml";

// Starts from BaseVars and overrides the register fields and totals with the values the official
// file carries, so figures that agree compare equal instead of each needing an entry in the
// difference list.
testing::Vars ReferenceVars() {
  testing::Vars v = testing::BaseVars();
  auto& m = v.map;
  // Every name passed to t was already declared by BaseVars with another value, so these lines
  // count on a second Declare of a name taking effect.
  auto t = [&](const char* n, std::string s) { m.Declare(n, core::Value(std::move(s))); };
  t("NOMECONTR", "Olzefu Byaisno Asrim");
  t("BAIRRO", "Centro Hist\xA2rico de Sao Paulo");
  t("CPFCONJU", "33333333414");
  t("EMAIL", "Olzefu@exemple.com");
  t("BANCO", "001");
  t("AGENCIA", "0001");
  t("CONTACO", "000019");
  // Several figures repeat values of the rows built below: I3_05 321.86 is the I1_15 of the first
  // added income row, I4_08 87.53 the I1_32 of the next, and I3_24 21.80 the I1_9 of the first D
  // row.
  testing::DeclareNumbers(
      m, {{"I13_01", "97623.52"},  {"I13_02", "13000"},    {"I13_08", "110623.52"},
          {"I13_12", "2275.08"},   {"I13_19", "10388.52"}, {"I13_20", "93869.18"},
          {"I13_21", "9991.41"},   {"I13_23", "15381.70"}, {"I13_27", "15421.65"},
          {"I13_35", "15421.65"},  {"I13_38", "39.95"},    {"I13_39", "158024.67"},
          {"I13_40", "158024.99"}, {"I13_44", "343.66"},   {"I13_45", "8641.43"},
          {"I3_05", "321.86"},     {"I3_24", "21.80"},     {"I4_08", "87.53"},
          {"I4_09", "12.34"},      {"I4_10", "32.10"}});
  return v;
}

// Mirrors the reference file item by item: two dependants, six income rows, two payments, two
// assets and the shared pair of debts; push order matters because XmlWalk pairs items by position.
Snapshot ReferenceSnapshot() {
  Snapshot s = testing::BaseSnapshot("22222222303");
  auto& deps = s.rows[Schedule::kDependants];
  deps.push_back(testing::DependantAna());
  deps.push_back(testing::DependantArtur());
  auto& inc = s.rows[Schedule::kIncome];
  inc.push_back(testing::TaxpayerSalary("AAAegur Bayortur 2901507 LTDA"));
  inc.push_back(testing::DaughtersSalary("BBBuwir Koidirn 9364423 LTDA"));
  inc.push_back(R().Text("I1_1", "J")
                    .Text("I1_2", "CCCosoe Alungrim 3087491 LTDA")
                    .Text("I1_3", "99.333.333/0001-08")
                    .Num("I1_15", "321.86")
                    .Num("I1_33", "12.34")
                    .Text("I1_11", "S"));
  inc.push_back(R().Text("I1_1", "J")
                    .Text("I1_2", "BBBuwir Koidirn 9364423 LTDA")
                    .Text("I1_3", "99.222.222/0001-16")
                    .Num("I1_32", "87.53")
                    .Text("I1_11", "S"));
  // Both D rows set I1_8 to 33333333414, the same CPF that ReferenceVars declares as CPFCONJU.
  inc.push_back(R().Text("I1_1", "D")
                    .Text("I1_2", "AAAegur Bayortur 2901507 LTDA")
                    .Text("I1_3", "99.111.111/0001-32")
                    .Num("I1_9", "21.80")
                    .Text("I1_35", "Rendimento teste dependente")
                    .Text("I1_8", "33333333414")
                    .Text("I1_11", "N"));
  inc.push_back(R().Text("I1_1", "D")
                    .Text("I1_2", "AAAegur Bayortur 2901507 LTDA")
                    .Text("I1_3", "99.111.111/0001-32")
                    .Num("I1_34", "32.10")
                    .Text("I1_35", "Outros do Dependente CNPJ 1")
                    .Text("I1_8", "33333333414")
                    .Text("I1_11", "N"));
  auto& pay = s.rows[Schedule::kPayments];
  pay.push_back(R().Text("I6_1", "DDDaumu Tyuha 8491702 LTDA")
                    .Text("I6_2", "99.555.555/0001-67")
                    .Num("I6_3", "1")
                    .Num("I6_4", "4678.90"));
  pay.push_back(R().Text("I6_1", "AAAegur Bayortur 2901507 LTDA")
                    .Text("I6_2", "99.111.111/0001-32")
                    .Num("I6_3", "26")
                    .Num("I6_4", "1234")
                    .Num("I6_6", "1"));
  auto& assets = s.rows[Schedule::kAssets];
  assets.push_back(testing::Flat()
                       .Text("ENDEIMO", "RUA Jardim Bot\x83nico")
                       .Text("NUMIMO", " 414")
                       .Text("BAIRIMO", "Jardim Bot\x83nico"));
  assets.push_back(R().Num("I7_1", "2")
                       .Text("I7_2", "VEICULO AUTOMOTOR XYZ")
                       .Num("I7_3", "34567.89")
                       .Num("I7_4", "34568")
                       .Num("I7_5", "21")
                       .Text("RENAVAM", "99999999990"));
  // Assigns rather than appends; BaseSnapshot starts with no rows, so nothing is lost.
  s.rows[Schedule::kDebts] = testing::TwoDebts();
  return s;
}

// The reference file is read first, so a missing file skips the test before any fixture is built.
TEST(ReferenceCompareTest, AgreesWithTheOfficialFileWhereverBothCarryAValue) {
  std::ifstream in(kOfficialFile, std::ios::binary);
  if (!in.good()) GTEST_SKIP() << "no reference file at " << kOfficialFile;
  std::stringstream ss;
  ss << in.rdbuf();
  pugi::xml_document official;
  ASSERT_TRUE(official.load_string(ss.str().c_str()));

  testing::Vars vars = ReferenceVars();
  Snapshot snap = ReferenceSnapshot();
  testing::ScriptedDialog dialog;
  // DeclarationText is the writer under test; the dialog has no script, so any question it asks
  // fails the test.
  auto text = DeclarationText(snap, vars.map, dialog);
  ASSERT_TRUE(text.ok());
  pugi::xml_document ours;
  ASSERT_TRUE(ours.load_string(text->c_str()));

  // Lenient walk: strict stays false, so only what both documents carry is compared.
  testing::XmlWalk walk;
  walk.reasons = {
#include "reference_differences.inc"
#include "test_paths.h"
  };
  walk.Compare(ours.child("classe"), official.child("classe"), "classe");
  for (const auto& p : walk.problems) ADD_FAILURE() << p;
  // Every excuse must still be hit at least once, so an entry whose difference has gone away fails
  // and the list cannot go stale.
  for (const auto& [pattern, why] : walk.reasons) {
    EXPECT_TRUE(walk.used.count(pattern))
        << "difference no longer seen: " << pattern << " (" << why << ")";
  }
}

}  // namespace
}  // namespace dodu::handover
