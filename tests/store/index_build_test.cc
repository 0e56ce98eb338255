// Building index files from a table: every order in one read of the table, the
// keys sorted as fixed-width byte strings, the tree filled from the leaves up.
// Checked against what does not share that path: the entries read record by
// record and ordered by the national comparison of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/collation.h"
#include "dbf_testutil.h"
#include "platform/memory_env.h"
#include "store/cdx_index.h"
#include "store/table.h"
#include "store/workarea_index.h"

namespace dodu::store {
namespace {

using testing::C;
using testing::N;

// Names that differ in accents only, share prefixes, or end in blanks; some
// repeat, so equal keys are ordered by record number.
std::string BuildTestName(std::mt19937& rng) {
  static const char* const kNames[] = {"AGUAS",          "\xb5GUAS DA PRATA", "AMERICO", "AM\x90RICO",
                                       "AMPARO",         "CONCEI\x80\xc7O",    "CONCEICAO", "ZULMIRA",
                                       "a min\xa3scula", "",                  "~TIL"};
  return kNames[rng() % 11];
}

struct OrderCase {
  const char* expression;
};

class IndexBuildTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  // A table of `records` records; the wide filler makes one read of the
  // builder take a few hundred records, so the build crosses several reads.
  void MakeTable(uint32_t records) {
    auto t = Table::Create(env, "/R.DBF", {C("CPF", 11), C("NOME", 30), N("ESTATUS", 2), C("FILLER", 3000)},
                           Sharing::kExclusive);
    ASSERT_OK(t);
    std::mt19937 rng(11);
    std::string chunk;
    for (uint32_t i = 1; i <= records; ++i) {
      Record r = (*t)->BlankRecord();
      char cpf[16];
      std::snprintf(cpf, sizeof cpf, "%011u", static_cast<unsigned>(rng() % 5000u));
      ASSERT_OK(r.PutText("CPF", cpf));
      ASSERT_OK(r.PutText("NOME", BuildTestName(rng)));
      ASSERT_OK(r.PutNumber("ESTATUS", core::Decimal::FromInt(static_cast<int64_t>(rng() % 4))));
      if (i % 9 == 0) r.set_deleted(true);
      chunk += r.bytes();
    }
    ASSERT_OK((*t)->file().AppendBulk(chunk, {2020, 1, 1}));
    table = std::move(*t);
  }

  // The order's entries read record by record, sorted by the national order
  // of names (character keys) or by bytes (others), then record number.
  std::vector<CdxEntry> Expected(const std::string& expression) {
    auto expr = KeyExpr::Compile(expression, table->layout().fields());
    EXPECT_TRUE(expr.ok());
    std::vector<CdxEntry> want;
    for (uint32_t n = 1; n <= table->record_count(); ++n) {
      auto image = table->file().ReadRecord(RecNo{n});
      EXPECT_TRUE(image.ok());
      want.push_back({expr->EvaluateImage(*image), n});
    }
    const bool national = expr->type() == KeyType::kCharacter;
    std::stable_sort(want.begin(), want.end(), [national](const CdxEntry& a, const CdxEntry& b) {
      const int c = national ? core::CompareNational(a.key, b.key) : a.key.compare(b.key);
      return c != 0 ? c < 0 : a.recno < b.recno;
    });
    return want;
  }

  platform::MemoryEnv env;
  std::unique_ptr<Table> table;
};

TEST_P(IndexBuildTest, EveryOrderFromOneReadEqualsTheRecordByRecordOrder) {
  MakeTable(GetParam());
  const std::vector<IndexBuild> files = {
      {"/RCPF.CDX", "CPF"}, {"/RNOME.CDX", "UPPER(NOME)+CPF"}, {"/RNOME2.CDX", "NOME"}, {"/RSTAT.CDX", "ESTATUS"}};
  auto stamp = table->Stamp();
  ASSERT_OK(stamp);
  auto built = BuildIndexFiles(env, table->file(), files, *stamp);
  ASSERT_OK(built);
  ASSERT_EQ(built->size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].expression);
    CdxIndex& idx = (*built)[i];
    ASSERT_OK(idx.Check());
    auto all = idx.ReadAll();
    ASSERT_OK(all);
    EXPECT_EQ(*all, Expected(files[i].expression));
    EXPECT_EQ(idx.stamp().record_count, GetParam());
    // The same entries handed over in any order build the same file.
    std::vector<CdxEntry> shuffled = *all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    auto again = CdxIndex::Create(env, "/AGAIN.CDX", idx.expr(), shuffled, stamp->generation,
                                  stamp->record_count, idx.tag());
    ASSERT_OK(again);
    EXPECT_EQ(*platform::ReadWholeFile(env, "/AGAIN.CDX"), *platform::ReadWholeFile(env, files[i].path));
  }
}

// None, one leaf, one read, several reads with a tree of three levels.
INSTANTIATE_TEST_SUITE_P(Sizes, IndexBuildTest, ::testing::Values(0u, 1u, 300u, 2500u));

TEST(IndexBuildKeysTest, RecordKeysThatAreNotWholeAreRefused) {
  platform::MemoryEnv env;
  auto expr = KeyExpr::Compile("CPF", {C("CPF", 11)});
  ASSERT_OK(expr);
  EXPECT_EQ(CdxIndex::CreateFromRecordKeys(env, "/X.CDX", *expr, "12345678901123", 1, 1).status().code(),
            StatusCode::kInvalid);
  auto two = CdxIndex::CreateFromRecordKeys(env, "/X.CDX", *expr, "2222222222211111111111", 1, 2);
  ASSERT_OK(two);
  EXPECT_EQ(*two->ReadAll(), (std::vector<CdxEntry>{{"11111111111", 2}, {"22222222222", 1}}));
}

// Entries handed over out of record order: equal keys still run by record
// number, one record may stand under two keys, and the same key of the same
// record twice is refused wherever the two stand in the input.
TEST(IndexBuildKeysTest, EntriesInAnyOrderAreOrderedByKeyThenRecord) {
  platform::MemoryEnv env;
  auto expr = KeyExpr::Compile("NOME", {C("NOME", 20)});
  ASSERT_OK(expr);
  auto key = [](std::string text) {
    text.resize(20, ' ');
    return text;
  };
  const std::string maria = key("MARIA DA CONCEI\x80\xc7O");  // its last 10 bytes past the first word
  const std::string ana = key("ANA");
  auto built = CdxIndex::Create(env, "/X.CDX", *expr, {{maria, 9}, {ana, 4}, {maria, 2}, {ana, 9}, {maria, 5}}, 1, 9);
  ASSERT_OK(built);
  EXPECT_EQ(*built->ReadAll(), (std::vector<CdxEntry>{{ana, 4}, {ana, 9}, {maria, 2}, {maria, 5}, {maria, 9}}));
  for (uint32_t first : {1u, 7u}) {
    auto twice = CdxIndex::Create(env, "/Y.CDX", *expr, {{maria, first}, {ana, 3}, {maria, 4}, {maria, first}}, 1, 9);
    EXPECT_EQ(twice.status().code(), StatusCode::kInvalid) << "record " << first;
  }
}

}  // namespace
}  // namespace dodu::store
