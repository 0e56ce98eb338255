#include "handover/municipality_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "handover/testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::handover {
namespace {

void Fill(platform::MemoryEnv& env, const std::string& path,
          std::initializer_list<std::array<const char*, 4>> rows) {
  auto table =
      store::Table::Create(env, path, store::FindTable(64)->layout, store::Sharing::kExclusive);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  for (const auto& r : rows) {
    store::Record rec = (*table)->BlankRecord();
    ASSERT_OK(rec.PutText("NOMEMUNI", r[0]));
    ASSERT_OK(rec.PutText("UNIFED", r[1]));
    ASSERT_OK(rec.PutText("NROMUNI", r[2]));
    ASSERT_OK(rec.PutText("CODCID", r[3]));
    ASSERT_TRUE((*table)->Append(rec).ok());
  }
}

TEST(MunicipalityLookupTest, FirstTableThenTheSecond) {
  platform::MemoryEnv env;
  ASSERT_OK(env.CreateDir("/inst"));
  Fill(env, "/inst/TABMUNI.DBF",
       {{"SAO PAULO", "SP", "7107", "3550308"},
        {"CAMPINAS", "SP", "6291", "3509502"},
        {"SEM CODIGO", "GO", "", ""},
        {"SAO PAULO", "SP", "1111", "1111111"}});
  Fill(env, "/inst/TAB_MUNI.DBF",
       {{"CAMPINAS", "SP", "9999", "9999999"},
        {"NOVA CIDADE", "MT", "1234", "5100000"},
        {"SEM CODIGO", "GO", "5555", "5200000"}});
  // A run's lookups answer as the lookups one by one do.
  MunicipalityCodes run(env, "/inst");
  struct Case {
    const char* name;
    const char* uf;
    const char* code;
    const char* ibge;  // the seven-digit code the rural cash book carries
  } cases[] = {{"Sao Paulo", "SP", "7107", "3550308"},
               {" campinas ", "sp", "6291", "3509502"},
               {"Nova Cidade", "MT", "1234", "5100000"},
               // A blank code in the first table: the second one's.
               {"Sem Codigo", "GO", "5555", "5200000"},
               {"Sao Paulo", "RJ", "", ""},
               {"", "", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindMunicipalityCode(env, "/inst", c.name, c.uf), c.code) << c.name << "/" << c.uf;
    EXPECT_EQ(FindMunicipalityIbgeCode(env, "/inst", c.name, c.uf), c.ibge)
        << c.name << "/" << c.uf;
    EXPECT_EQ(run.Code(c.name, c.uf), c.code) << c.name << "/" << c.uf;
  }
  EXPECT_EQ(FindMunicipalityCode(env, "/nowhere", "Sao Paulo", "SP"), "");
  EXPECT_EQ(MunicipalityCodes(env, "/nowhere").Code("Sao Paulo", "SP"), "");
}

// A hand-over of a whole folder read both municipality tables for each
// taxpayer, half of the hand-over's own time. A run reads each table once.
TEST(MunicipalityLookupTest, ARunReadsEachTableOnce) {
  platform::MemoryEnv mem;
  ASSERT_OK(mem.CreateDir("/inst"));
  Fill(mem, "/inst/TABMUNI.DBF", {{"SAO PAULO", "SP", "7107", "3550308"}});
  Fill(mem, "/inst/TAB_MUNI.DBF", {{"NOVA CIDADE", "MT", "1234", "5100000"}});
  platform::FaultEnv env(mem);
  MunicipalityCodes run(env, "/inst");
  struct Case {
    const char* name;
    const char* uf;
    const char* code;
    int opens;  // tables opened by this lookup
  } cases[] = {{"Sao Paulo", "SP", "7107", 1},  // the second table is not needed yet
               {"Nova Cidade", "MT", "1234", 1},
               {"Cidade Nenhuma", "MT", "", 0},
               {"SAO PAULO", "SP", "7107", 0}};
  for (const Case& c : cases) {
    env.ResetCounts();
    EXPECT_EQ(run.Code(c.name, c.uf), c.code) << c.name;
    EXPECT_EQ(env.count(platform::FaultEnv::Op::kOpen) > 0 ? 1 : 0, c.opens) << c.name;
  }
}

// Each lookup read the tables one record at a time: with the country's five
// and a half thousand municipalities in each table, a taxpayer whose city is
// in neither cost eleven thousand reads, most of a hand-over's own time. The
// tables are now read in runs; a damaged record still hides only itself.
TEST(MunicipalityLookupTest, ReadsTheTablesInRunsAndSkipsADamagedRecord) {
  platform::MemoryEnv mem;
  ASSERT_OK(mem.CreateDir("/inst"));
  constexpr int kRecords = 5600;
  // The same cities in both tables, the second's codes 4000 higher.
  for (const char* file : {"/inst/TABMUNI.DBF", "/inst/TAB_MUNI.DBF"}) {
    const int offset = file == std::string("/inst/TABMUNI.DBF") ? 0 : 4000;
    auto table =
        store::Table::Create(mem, file, store::FindTable(64)->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    for (int n = 1; n <= kRecords; ++n) {
      store::Record rec = (*table)->BlankRecord();
      ASSERT_OK(rec.PutText("NOMEMUNI", "CIDADE " + std::to_string(n)));
      ASSERT_OK(rec.PutText("UNIFED", "MG"));
      ASSERT_OK(rec.PutText("NROMUNI", std::to_string(n + offset)));
      ASSERT_TRUE((*table)->Append(rec).ok());
    }
  }
  platform::FaultEnv env(mem);
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {{"CIDADE 5600", "5600"}, {"CIDADE 0", ""}};  // the last record; in neither table
  for (const Case& c : cases) {
    env.ResetCounts();
    EXPECT_EQ(FindMunicipalityCode(env, "/inst", c.name, "MG"), c.code) << c.name;
    EXPECT_LT(env.count(platform::FaultEnv::Op::kRead), 100) << c.name;
  }
  // Record 100 of the first table loses its deletion flag.
  {
    auto table = store::Table::Open(mem, "/inst/TABMUNI.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    const store::DbfHeader& h = (*table)->file().header();
    const uint64_t at = h.header_length + uint64_t{99} * h.record_length;
    table->reset();
    auto file = mem.Open("/inst/TABMUNI.DBF", platform::OpenMode::kReadWrite);
    ASSERT_TRUE(file.ok());
    const char bad = 'X';
    ASSERT_OK((*file)->WriteAt(at, std::as_bytes(std::span(&bad, 1))));
  }
  EXPECT_EQ(FindMunicipalityCode(env, "/inst", "CIDADE 101", "MG"), "101");
  EXPECT_EQ(FindMunicipalityCode(env, "/inst", "CIDADE 100", "MG"), "4100");
  MunicipalityCodes run(env, "/inst");
  EXPECT_EQ(run.Code("CIDADE 101", "MG"), "101");
  EXPECT_EQ(run.Code("CIDADE 100", "MG"), "4100");
}

}  // namespace
}  // namespace dodu::handover
