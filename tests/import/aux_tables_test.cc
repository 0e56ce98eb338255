// The copy of last year's auxiliary tables.
#include "import/aux_tables.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "store/table.h"

namespace dodu::import {
namespace {

class AuxTablesTest : public ::testing::Test {
 protected:
  AuxTablesTest() {
    for (const char* f : {"/inst", "/prev", "/dest"}) EXPECT_TRUE(env.CreateDir(f).ok());
  }

  // A table of one record holding `text`.
  void Table(const std::string& path, const std::string& text) {
    const store::Layout layout = {{"NOME", store::FieldType::kChar, 20, 0}};
    auto t = store::Table::Create(env, path, layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("NOME", text).ok());
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  std::string Text(const std::string& path) {
    auto t = store::Table::Open(env, path, store::Sharing::kShared);
    if (!t.ok()) return t.status().ToString();
    auto r = (*t)->Read(store::RecNo{1});
    return r.ok() ? r->GetTrimmed("NOME").value_or("?") : r.status().ToString();
  }

  platform::MemoryEnv env;
};

// Copied as a plain file over tables other stations may hold, keeping their
// old index files, the copy gave stations a table whose indexes described
// another file; and origin and destination in one folder destroyed it.
TEST_F(AuxTablesTest, HeldTableIsNamedTheOthersCopiedWithoutTheirOldIndexes) {
  for (const char* name : {"/inst/AUXBANCO.DBF", "/inst/auxtab.dbf"}) Table(name, "INSTALADA");
  Table("/prev/AUXBANCO.DBF", "NOVA A");
  Table("/prev/AUXTAB.DBF", "NOVA B");
  Table("/dest/AUXBANCO.DBF", "VELHA A");
  Table("/dest/AUXTAB.DBF", "VELHA B");
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/dest/AUXBANCO.CDX", "old index").ok());
  auto held = store::Table::Open(env, "/dest/AUXTAB.DBF", store::Sharing::kShared);
  ASSERT_TRUE(held.ok());

  Result<AuxCopy> copy = CopyAuxiliaryTables(env, "/inst", "/prev", "/dest");
  ASSERT_TRUE(copy.ok()) << copy.status().ToString();
  EXPECT_EQ(copy->copied, std::vector<std::string>{"AUXBANCO.DBF"});
  EXPECT_EQ(copy->held, std::vector<std::string>{"auxtab.dbf"});
  EXPECT_EQ(Text("/dest/AUXBANCO.DBF"), "NOVA A");
  EXPECT_FALSE(env.Exists("/dest/AUXBANCO.CDX"));
  held->reset();
  EXPECT_EQ(Text("/dest/AUXTAB.DBF"), "VELHA B");

  Result<AuxCopy> same = CopyAuxiliaryTables(env, "/inst", "/dest/", "/dest");
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.status().message(),
            core::Cp850("A pasta de origem é a mesma do destino. Nada foi copiado."));
  EXPECT_EQ(Text("/dest/AUXBANCO.DBF"), "NOVA A");
}

}  // namespace
}  // namespace dodu::import
