// One part of a declaration copied onto another taxpayer of the same folder.
#include "declaration/partial_copy.h"
#include "declaration/estate_shares.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "testutil.h"

namespace dodu::declaration {
namespace {

using testing::AllRecords;
using testing::kCpfA;
using testing::kCpfB;
using testing::Put;
using testing::SessionStation;

class PartialCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dodu_partial_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    testing::MakeFolders(*env, root);
    station = std::make_unique<SessionStation>(*env, root);
    // A, the origin: two assets, income lines of each kind, two gains (1 and
    // 2) and a variable-income row (3), each with a cost row.
    Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"AAR_EXTER", "S"}});
    Put(*station, 4, kCpfA, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "A CASA"}});
    Put(*station, 4, kCpfA, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "A CARRO"}});
    Put(*station, 2, kCpfA, {{"I1_1", "J"}, {"I1_2", "A EMPRESA"}});
    Put(*station, 2, kCpfA, {{"I1_1", "F"}, {"I1_2", "A ALUGUEL"}});
    Put(*station, 7, kCpfA, {{"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"CPFALIEN", kCpfA}});
    Put(*station, 7, kCpfA, {{"BEM_NRO", "2"}, {"TIPO_BEM", "2"}, {"CPFALIEN", kCpfA}});
    Put(*station, 7, kCpfA, {{"BEM_NRO", "3"}, {"TIPO_BEM", "4"}});
    for (const char* n : {"1", "2", "3"}) Put(*station, 8, kCpfA, {{"BEM_NRO", n}});
    Put(*station, 17, kCpfA, {{"I8R_0", "10"}, {"ITEM", "1"}});
    Put(*station, 1, kCpfA, {{"I13_27", "100"}});
    Put(*station, 15, kCpfA, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "1"}});
    // B, the destination: three assets, an income line of each kind, gain 1
    // with its cost row.
    Put(*station, 9, kCpfB, {{"NOMECONTR", "BRUNO"}});
    for (const char* d : {"B UM", "B DOIS", "B TRES"}) Put(*station, 4, kCpfB, {{"I7_2", d}});
    Put(*station, 2, kCpfB, {{"I1_1", "J"}, {"I1_2", "B EMPRESA"}});
    Put(*station, 2, kCpfB, {{"I1_1", "L"}, {"I1_2", "B CONSULTORIO"}});
    Put(*station, 7, kCpfB, {{"BEM_NRO", "1"}, {"TIPO_BEM", "1"}});
    Put(*station, 8, kCpfB, {{"BEM_NRO", "1"}});
    Put(*station, 1, kCpfB, {{"I13_27", "7"}});
    Put(*station, 15, kCpfB, {{"TIPO_LANCA", "2"}});
  }
  void TearDown() override {
    station.reset();
    std::filesystem::remove_all(root);
  }

  // `field` of each live record of `cpf` in table n, trimmed, in record order.
  std::vector<std::string> Values(int n, const std::string& cpf, const std::string& field,
                                  bool trim_left = true) {
    std::vector<std::string> out;
    auto t = store::Table::Open(
        *env, root + "/data/" + store::TableFileName(*store::FindTable(n), {}) + ".DBF",
        store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("CPF").value_or("") != cpf) continue;
      std::string v(r->Raw(field).value_or("?"));
      v.erase(v.find_last_not_of(' ') + 1);
      if (trim_left) v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
      out.push_back(v);
    }
    return out;
  }

  Result<PartialCopyEnd> Copy(int kind, bool add, bool monthly = false) {
    station->areas.CloseAll();
    PartialCopyRequest request{kind, kCpfA, kCpfB, add, nullptr};
    request.confirm = [this, monthly](const std::vector<std::string>& q) {
      asked.push_back(q.front());
      return monthly;
    };
    return CopyPart(station->ctx, request);
  }
  std::vector<std::string> asked;

  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string root;
  std::unique_ptr<SessionStation> station;
};

using Strings = std::vector<std::string>;

TEST_F(PartialCopyTest, EachKindWhatTheDestinationEndsWith) {
  struct Case {
    int kind;
    bool add;
    int table;
    const char* field;
    Strings expected;
  };
  const Case cases[] = {
      // Copied assets follow the destination's three lines: 40, 50.
      {2, true, 4, "I7_2", {"B UM", "B DOIS", "B TRES", "A CASA", "A CARRO"}},
      {2, true, 4, "I7_0", {"0", "0", "0", "40", "50"}},
      {2, true, 4, "I7_1", {"0", "0", "0", "4", "5"}},
      {2, false, 4, "I7_2", {"A CASA", "A CARRO"}},
      {2, false, 4, "I7_0", {"10", "20"}},
      // Only the income lines of the kind give way.
      {5, false, 2, "I1_2", {"B CONSULTORIO", "A EMPRESA"}},
      {4, false, 2, "I1_2", {"B EMPRESA", "A ALUGUEL"}},
      {4, true, 2, "I1_2", {"B EMPRESA", "B CONSULTORIO", "A ALUGUEL"}},
      // The whole declaration added: the lines beside the destination's, the
      // one-per-taxpayer records replaced (table 15 used to get a second).
      {1, true, 4, "I7_2", {"B UM", "B DOIS", "B TRES", "A CASA", "A CARRO"}},
      {1, true, 1, "I13_27", {"100.00"}},
      {1, true, 15, "TIPO_LANCA", {"1"}},
      {1, false, 4, "I7_2", {"A CASA", "A CARRO"}},
      // Every rural table the origin has; the others stay as they are.
      {10, false, 15, "TIPO_LANCA", {"1"}},
      {10, true, 17, "I8R_0", {"10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.add ? " adding" : " replacing") + " " +
                 c.field);
    TearDown();
    SetUp();
    auto r = Copy(c.kind, c.add);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, PartialCopyEnd::kCopied);
    EXPECT_EQ(Values(c.table, kCpfB, c.field), c.expected);
  }
}

// Kinds 7 and 8 copied every cost row of the origin and kept the gain
// numbers, so cost rows landed on the destination's gain of the same number:
// the gains copied take free numbers, and only their cost rows go, renumbered.
TEST_F(PartialCopyTest, CopiedGainsTakeFreeNumbersWithTheirCostRows) {
  auto r = Copy(7, true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(Values(7, kCpfB, "BEM_NRO"), (Strings{"1", "2", "3"}));
  EXPECT_EQ(Values(7, kCpfB, "CPFALIEN"), (Strings{"", kCpfB, kCpfB}));
  EXPECT_EQ(Values(8, kCpfB, "BEM_NRO"), (Strings{"1", "2", "3"}));

  // Replacing: the destination's gain 1 and its cost row go; the
  // variable-income row is not a gain.
  TearDown();
  SetUp();
  r = Copy(7, false);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(Values(7, kCpfB, "BEM_NRO"), (Strings{"1", "2"}));
  EXPECT_EQ(Values(8, kCpfB, "BEM_NRO"), (Strings{"1", "2"}));

  TearDown();
  SetUp();
  r = Copy(8, true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(Values(7, kCpfB, "BEM_NRO"), (Strings{"1", "2"}));
  EXPECT_EQ(Values(7, kCpfB, "TIPO_BEM"), (Strings{"1", "4"}));
  EXPECT_EQ(Values(8, kCpfB, "BEM_NRO"), (Strings{"1", "2"}));
}

TEST_F(PartialCopyTest, PastTheNinetyNinthGainNothingIsCopied) {
  for (int n = 2; n <= 99; ++n) {
    Put(*station, 7, kCpfB, {{"BEM_NRO", std::to_string(n)}, {"TIPO_BEM", "1"}});
  }
  std::vector<std::vector<std::string>> before;
  for (int n : {7, 8}) before.push_back(AllRecords(*env, root + "/data", n));
  auto r = Copy(7, true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, PartialCopyEnd::kNoFreeGainNumber);
  std::vector<std::vector<std::string>> after;
  for (int n : {7, 8}) after.push_back(AllRecords(*env, root + "/data", n));
  EXPECT_EQ(after, before);
}

TEST_F(PartialCopyTest, NothingOfThePartLeavesTheFolderAsItWas) {
  std::vector<std::vector<std::string>> before;
  for (int n = 1; n <= 21; ++n) before.push_back(AllRecords(*env, root + "/data", n));
  auto r = Copy(3, true);  // A has no debts
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, PartialCopyEnd::kNothingToCopy);
  std::vector<std::vector<std::string>> after;
  for (int n = 1; n <= 21; ++n) after.push_back(AllRecords(*env, root + "/data", n));
  EXPECT_EQ(after, before);
}

TEST_F(PartialCopyTest, RuralAssetsMarkTheDestinationWithRuralActivity) {
  auto r = Copy(11, true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(Values(17, kCpfB, "I8R_0"), Strings{"10"});
  EXPECT_EQ(Values(9, kCpfB, "TEMRURAL"), Strings{"S"});
  EXPECT_EQ(Values(9, kCpfB, "ATV_BRASIL"), Strings{"S"});
  EXPECT_EQ(Values(9, kCpfB, "AAR_EXTER"), Strings{"S"});
  EXPECT_EQ(Values(9, kCpfB, "NOMECONTR"), Strings{"BRUNO"});
}

// The rural cash book: its lines, and the book's way of keeping (TIPO_LANCA)
// onto the destination's rural identification in Brazil; an origin without
// lines that keeps monthly totals copies those when the operator wants.
TEST_F(PartialCopyTest, RuralCashBookWithItsWayOfKeeping) {
  Put(*station, 19, kCpfA, {{"ATV_BRASIL", "S"}});
  auto r = Copy(13, true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, PartialCopyEnd::kCopied);
  EXPECT_EQ(Values(19, kCpfB, "CPF").size(), 1u);
  // B's record in Brazil is made (its own one is not marked "S").
  EXPECT_EQ(Values(15, kCpfB, "TIPO_LANCA"), (Strings{"2", "1"}));
  EXPECT_TRUE(asked.empty());

  for (bool monthly : {false, true}) {
    SCOPED_TRACE(monthly ? "monthly totals wanted" : "not wanted");
    TearDown();
    SetUp();
    asked.clear();
    Put(*station, 15, kCpfA, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "1"}, {"I3_03OR", "500"}});
    r = Copy(13, true, monthly);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, monthly ? PartialCopyEnd::kCopied : PartialCopyEnd::kNothingToCopy);
    EXPECT_EQ(asked, Strings{core::Cp850("Esse contribuinte não tem o Livro Caixa Rural!")});
    EXPECT_EQ(Values(15, kCpfB, "I3_03OR"),
              monthly ? (Strings{"0.00", "500.00"}) : (Strings{"0.00"}));
  }
}

TEST_F(PartialCopyTest, AnUnregisteredDestinationIsRefused) {
  station->areas.CloseAll();
  auto r = CopyPart(station->ctx, {2, kCpfA, testing::kCpfNew, true, nullptr});
  EXPECT_TRUE(r.status().IsNotFound()) << r.status().ToString();
  EXPECT_TRUE(Values(4, testing::kCpfNew, "I7_2").empty());
}

}  // namespace
}  // namespace dodu::declaration

namespace dodu::declaration {
namespace {

class EstateTest : public PartialCopyTest {
 protected:
  void SetUp() override {
    PartialCopyTest::SetUp();
    const std::string estate = "52998224725";
    Put(*station, 9, estate, {{"NOMECONTR", "ESPOLIO DE ZE"}});
    Put(*station, 1, estate, {{"DECFINAL", "S"}, {"DECJUDI", "N"}, {"DATALAVRA", "20190315"}});
    Put(*station, 3, estate, {{"NOMEDEPEN", "BRUNO"}, {"CODIDEPEN", "100"}});
    Put(*station, 20, estate,
        {{"NOMEDEPEN", "BRUNO"}, {"CPFHERDE", "222.222.222-22"}, {"PERCENT", "50"},
         {"VALORBEM", "200000"}, {"DESCRBEM", "CASA"}, {"CODIGBEM", "11"}, {"ENDEIMO", "RUA A"}});
    Put(*station, 20, estate,
        {{"NOMEDEPEN", "BRUNO"}, {"CPFHERDE", "222.222.222-22"}, {"PERCENT", "100"},
         {"VALORBEM", "1000"}, {"DESCRBEM", "CARRO"}});
    Put(*station, 20, estate,
        {{"NOMEDEPEN", "CARLA"}, {"CPFHERDE", "333.333.333-33"}, {"PERCENT", "50"},
         {"VALORBEM", "200000"}, {"DESCRBEM", "CASA"}});
  }
  Result<EstateDistribution> Distribute(bool add) {
    station->areas.CloseAll();
    return DistributeEstate(station->ctx, kEstate, add, [this](const std::vector<std::string>& q) {
      asked.push_back(q.front());
      return true;
    });
  }
  static constexpr char kEstate[] = "52998224725";
  std::vector<std::string> asked;
};

TEST_F(EstateTest, EachHeirGetsHisSharesAsAssetsAndOneIncomeLine) {
  auto r = Distribute(true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->heirs, (Strings{kCpfB, testing::kCpfNew}));
  const std::string tail = ". Havido em 15/03/2019 de heranca de ESPOLIO DE ZE 529.982.247-25";
  // B's three assets of the fixture come first; 50 % of 200000.00 is 100000.00.
  EXPECT_EQ(Values(4, kCpfB, "I7_2", false),
            (Strings{"B UM", "B DOIS", "B TRES", " 50.00% CASA" + tail, "CARRO" + tail}));
  EXPECT_EQ(Values(4, kCpfB, "I7_4"), (Strings{"0.00", "0.00", "0.00", "100000.00", "1000.00"}));
  EXPECT_EQ(Values(4, kCpfB, "I7_0"), (Strings{"0", "0", "0", "10", "20"}));
  EXPECT_EQ(Values(4, kCpfB, "ENDEIMO"), (Strings{"", "", "", "RUA A", ""}));
  EXPECT_EQ(Values(4, kCpfB, "DATA_IMO"), (Strings{"", "", "", "20190315", "20190315"}));
  EXPECT_EQ(Values(2, kCpfB, "I1_23").back(), "101000.00");
  EXPECT_EQ(Values(2, kCpfB, "I1_3").back(), "529.982.247-25");
  // Carla was not registered: created, asked first.
  EXPECT_EQ(asked, Strings{core::Cp850("CARLA - 333.333.333-33 não foi localizado !")});
  EXPECT_EQ(Values(9, testing::kCpfNew, "NOMECONTR"), Strings{"CARLA"});
  EXPECT_EQ(Values(4, testing::kCpfNew, "I7_4"), Strings{"100000.00"});
}

// "Não" deleted every asset of the heir before the distribution: only the
// lines that came from this estate go, with the income line from it.
TEST_F(EstateTest, DistributingAgainReplacesOnlyWhatCameFromTheEstate) {
  ASSERT_TRUE(Distribute(true).ok());
  auto r = Distribute(false);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  const auto assets = Values(4, kCpfB, "I7_2");
  ASSERT_EQ(assets.size(), 5u);
  EXPECT_EQ(Strings(assets.begin(), assets.begin() + 3), (Strings{"B UM", "B DOIS", "B TRES"}));
  EXPECT_EQ(Values(2, kCpfB, "I1_23"), (Strings{"0.00", "0.00", "101000.00"}));
}

TEST_F(EstateTest, OnlyAFinalEstateDeclarationIsDistributed) {
  station->areas.CloseAll();
  auto final_one = IsFinalEstate(station->ctx, kEstate);
  ASSERT_TRUE(final_one.ok());
  EXPECT_TRUE(*final_one);
  auto other = IsFinalEstate(station->ctx, kCpfA);
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(*other);
  auto heirs = EstateHeirNames(station->ctx, kEstate);
  ASSERT_TRUE(heirs.ok());
  EXPECT_EQ(*heirs, Strings{"BRUNO"});
}

}  // namespace
}  // namespace dodu::declaration
