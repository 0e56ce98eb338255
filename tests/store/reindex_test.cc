// The index rebuild of data folders and the reindex of option 29.
#include "store/reindex.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/fault_env.h"
#include "store/dbf_file.h"
#include "store/folder_list.h"
#include "store/rec_lock.h"
#include "store/maintenance_testutil.h"

namespace dodu::store {
namespace {

using testing::AppendTo;
using testing::ExpectIndexFresh;

class ReindexTest : public testing::OpenerFixture {
 protected:
  // Every declaration table of /data opened once (tables and indexes made),
  // then records appended to 02, 09 and 19, some deleted.
  void MakeFolder() {
    {
      WorkAreas a;
      for (int n = 1; n <= 21; ++n) OPENER_ASSERT_OK(ABERTURA(ctx, a, n));
    }
    AppendTo(env, "/data/IMP0220.DBF", {{"CPF", "22222222222"}});
    AppendTo(env, "/data/IMP0220.DBF", {{"CPF", "11111111111"}}, true);
    AppendTo(env, "/data/IMP0920.DBF", {{"CPF", "33333333333"}, {"NOMECONTR", "zeca"}});
    AppendTo(env, "/data/IMP0920.DBF", {{"CPF", "44444444444"}, {"NOMECONTR", "ANA"}}, true);
    AppendTo(env, "/data/IMP1920.DBF",
             {{"CPF", "55555555555"}, {"ATV_BRASIL", "S"}, {"DT_LC", "20190305"}});
    AppendTo(env, "/data/IMP1920.DBF",
             {{"CPF", "55555555555"}, {"ATV_BRASIL", "S"}, {"DT_LC", "20190101"}});
    AppendTo(env, "/data/IMP1920.DBF", {{"CPF", "66666666666"}}, true);
  }
  void ExpectAllFresh(platform::Env& e) {
    for (int n = 1; n <= 21; ++n) {
      const TableDef* def = FindTable(n);
      const std::string path = "/data/" + TableFileName(*def, ctx.names()) + ".DBF";
      for (const IndexFile& f : CatalogueIndexFiles(ctx, *def, path)) {
        ExpectIndexFresh(e, path, f.path, f.expression);
      }
    }
  }
  WorkAreas areas;
};

TEST_F(ReindexTest, RemovesDeletedRecordsAndLeavesFreshIndexes) {
  MakeFolder();
  Result<ReorgReport> r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(r->rebuilt);
  EXPECT_TRUE(r->busy.empty());
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0220.DBF").size(), 1u);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0920.DBF").size(), 1u);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP1920.DBF").size(), 2u);
  ExpectAllFresh(env);
}

// After an import (mode 3) a table the import left without deleted records
// and with every index sound and holding its keys is not rewritten: the pack
// would write the same table and indexes, one sync per file. A table with a
// deleted record is still packed, and the operator's reindex (mode 4)
// rewrites everything.
TEST_F(ReindexTest, AfterAnImportOnlyTablesThatNeedItAreRewritten) {
  MakeFolder();
  ASSERT_TRUE(REORG(ctx, areas, "/data", 3).ok());
  auto generation = [&](const std::string& path) {
    auto dbf = DbfFile::Open(env, path, false);
    EXPECT_TRUE(dbf.ok());
    return dbf.ok() ? (*dbf)->generation() : 0u;
  };
  struct Pass {
    int mode;
    const char* deleted_in;  // a table given a deleted record first, or null
    std::vector<const char*> rewritten, kept;
  };
  const Pass passes[] = {
      {3, nullptr, {}, {"/data/IMP0220.DBF", "/data/IMP0920.DBF", "/data/IMP1920.DBF"}},
      {3, "/data/IMP0220.DBF", {"/data/IMP0220.DBF"}, {"/data/IMP0920.DBF", "/data/IMP1920.DBF"}},
      {4, nullptr, {"/data/IMP0220.DBF", "/data/IMP0920.DBF", "/data/IMP1920.DBF"}, {}},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(::testing::Message() << "mode " << p.mode << (p.deleted_in ? " after a delete" : ""));
    if (p.deleted_in) AppendTo(env, p.deleted_in, {{"CPF", "99999999999"}}, true);
    std::map<std::string, uint32_t> before;
    for (const char* t : p.rewritten) before[t] = generation(t);
    for (const char* t : p.kept) before[t] = generation(t);
    WorkAreas a;
    Result<ReorgReport> r = REORG(ctx, a, "/data", p.mode);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    for (const char* t : p.rewritten) EXPECT_NE(generation(t), before[t]) << t;
    for (const char* t : p.kept) EXPECT_EQ(generation(t), before[t]) << t;
    ExpectAllFresh(env);
  }
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0220.DBF").size(), 1u);
}

// A page of the register's index zeroed under its intact stamp was believed: a
// registered CPF was not found (an import then added a second register record
// for it) and a listing failed with "no record 0". The damage now stops the
// read with "index damaged" naming the file; the rebuild repairs it.
TEST_F(ReindexTest, ZeroedIndexPageIsReportedAndTheRebuildRepairsIt) {
  MakeFolder();
  {
    WorkAreas a;
    OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));  // the indexes made fresh
  }
  {
    auto f = env.Open("/data/IMP0920.CDX", platform::OpenMode::kReadWrite);
    ASSERT_TRUE(f.ok());
    std::string tag(4, '\0');
    ASSERT_TRUE((*f)->ReadAt(1536, {reinterpret_cast<std::byte*>(tag.data()), 4}).ok());
    uint32_t root = 0;
    for (int i = 3; i >= 0; --i) root = (root << 8) | static_cast<uint8_t>(tag[static_cast<size_t>(i)]);
    const std::string zeros(512, '\0');
    ASSERT_TRUE((*f)->WriteAt(root, {reinterpret_cast<const std::byte*>(zeros.data()), 512}).ok());
  }
  {
    WorkAreas a;
    OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));
    WorkArea& reg = *a.Get(kRegisterArea);
    Result<bool> hit = reg.Seek("33333333333");
    ASSERT_FALSE(hit.ok()) << "the damaged index was believed: found " << (hit.ok() && *hit);
    EXPECT_TRUE(hit.status().IsCorrupt());
    EXPECT_NE(hit.status().message().find("index damaged"), std::string::npos) << hit.status().ToString();
    EXPECT_NE(hit.status().message().find("IMP0920.CDX"), std::string::npos) << hit.status().ToString();
    EXPECT_FALSE(reg.Top().ok());
  }
  Result<ReorgReport> r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  WorkAreas a;
  OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));
  Result<bool> hit = a.Get(kRegisterArea)->Seek("33333333333");
  ASSERT_TRUE(hit.ok()) << hit.status().ToString();
  EXPECT_TRUE(*hit);
}

// Damage under an intact stamp that no page check sees: an entry taken out
// of the register's CPF order (a live record missing from it: the seek said
// "not registered" and an import added a second register record for the
// CPF), and an entry moved to another record (the seek answered with another
// taxpayer's record). The seek stops with "index damaged" naming the file,
// nothing is written, and the rebuild repairs it.
struct IndexDamageCase {
  const char* name;
  // Changes the entries of the register's CPF index, open on `idx`: (ka, a)
  // is the entry of the taxpayer sought, (kb, b) another taxpayer's.
  std::function<Status(CdxIndex& idx, const std::string& ka, uint32_t a, const std::string& kb,
                       uint32_t b)>
      damage;
  const char* says;
};

TEST_F(ReindexTest, EntryMissingOrLeadingToAnotherRecordIsReportedAndRebuilt) {
  const IndexDamageCase cases[] = {
      {"record missing from the order",
       [](CdxIndex& idx, const std::string& ka, uint32_t a, const std::string&, uint32_t) {
         return idx.Remove(ka, a);
       },
       "is missing from the order"},
      {"key leading to another record",
       [](CdxIndex& idx, const std::string& ka, uint32_t a, const std::string&, uint32_t b) {
         DODU_RETURN_IF_ERROR(idx.Remove(ka, a));
         return idx.Insert(ka, b);
       },
       "which does not carry it"},
      {"two records' keys swapped",
       [](CdxIndex& idx, const std::string& ka, uint32_t a, const std::string& kb, uint32_t b) {
         DODU_RETURN_IF_ERROR(idx.Remove(ka, a));
         DODU_RETURN_IF_ERROR(idx.Remove(kb, b));
         DODU_RETURN_IF_ERROR(idx.Insert(ka, b));
         return idx.Insert(kb, a);
       },
       "which does not carry it"},
  };
  MakeFolder();
  AppendTo(env, "/data/IMP0920.DBF", {{"CPF", "77777777777"}, {"NOMECONTR", "BIA"}});
  for (const IndexDamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      WorkAreas a;
      OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));  // the indexes made fresh
      WorkArea& reg = *a.Get(kRegisterArea);
      const KeyExpr& expr = reg.order(0).expr();
      ASSERT_EQ(expr.text(), "CPF");
      std::map<std::string, uint32_t> recno;
      for (uint32_t n = 1; n <= reg.table().record_count(); ++n) {
        auto r = reg.table().Read(RecNo{n});
        ASSERT_TRUE(r.ok());
        recno[expr.EvaluateImage(r->bytes())] = n;
      }
      const std::string ka = "33333333333", kb = "77777777777";
      ASSERT_TRUE(recno.count(ka) && recno.count(kb));
      ASSERT_TRUE(c.damage(reg.order(0).index(), ka, recno[ka], kb, recno[kb]).ok());
    }
    const std::vector<std::string> before = testing::RecordImages(env, "/data/IMP0920.DBF");
    {
      WorkAreas a;
      OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));
      Result<bool> hit = a.Get(kRegisterArea)->Seek("33333333333");
      ASSERT_FALSE(hit.ok()) << "the damaged index was believed: found " << (hit.ok() && *hit);
      EXPECT_TRUE(hit.status().IsCorrupt());
      for (const char* part : {"/data/IMP0920.CDX", "index damaged", c.says}) {
        EXPECT_NE(hit.status().message().find(part), std::string::npos) << hit.status().ToString();
      }
    }
    EXPECT_EQ(testing::RecordImages(env, "/data/IMP0920.DBF"), before);
    WorkAreas rebuilt;
    Result<ReorgReport> r = REORG(ctx, rebuilt, "/data", 3);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    WorkAreas a;
    OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));
    WorkArea& reg = *a.Get(kRegisterArea);
    Result<bool> hit = reg.Seek("33333333333");
    ASSERT_TRUE(hit.ok()) << hit.status().ToString();
    ASSERT_TRUE(*hit);
    auto got = reg.Current();
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got->GetTrimmed("NOMECONTR"), "zeca");
  }
}

TEST_F(ReindexTest, CashBookGetsTheCatalogueKey) {
  // Fault: the rebuild indexed table 19 on CPF while the opener's key is
  // CPF+ATV_BRASIL+DTOS(DT_LC), so the entries came out in the wrong order.
  MakeFolder();
  ASSERT_TRUE(REORG(ctx, areas, "/data", 3).ok());
  ExpectIndexFresh(env, "/data/IMP1920.DBF", "/data/IMP1920.CDX", "CPF+ATV_BRASIL+DTOS(DT_LC)");
}

TEST_F(ReindexTest, BusyTableIsSkippedNamedAndItsIndexKept) {
  // Fault: the rebuild deleted every index file first, then skipped a table
  // another station held, which was left without its indexes.
  MakeFolder();
  Result<std::unique_ptr<Table>> other = Table::Open(env, "/data/IMP0220.DBF", Sharing::kShared);
  ASSERT_TRUE(other.ok());
  const std::string cdx = *platform::ReadWholeFile(env, "/data/IMP0220.CDX");
  Result<ReorgReport> r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->busy, std::vector<std::string>{"IMP0220"});
  EXPECT_EQ(*platform::ReadWholeFile(env, "/data/IMP0220.CDX"), cdx);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0220.DBF").size(), 2u);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0920.DBF").size(), 1u);  // others go on
}

TEST_F(ReindexTest, FolderWithADeclarationOpenOnARunningStationIsRefused) {
  // Fault: the reindex ran under a station that had a declaration of the
  // folder open. A NUSUAT of a station that is not running does not count.
  MakeFolder();
  AppendTo(env, "/data/IMP0920.DBF", {{"CPF", "77777777777"}, {"NUSUAT", "02"}});
  Result<ReorgReport> r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->rebuilt);  // terminal 02 is not running

  AppendTo(env, "/data/IMP0220.DBF", {{"CPF", "1"}}, true);
  OpenerContext other(env, sink, wait);
  other.terminal = "02";
  other.installation_folder = "/inst";
  other.data_folder = "/data";
  WorkAreas other_areas;
  OPENER_ASSERT_OK(ABERTURA(other, other_areas, 50));  // terminal 02 runs
  ASSERT_TRUE(IsTerminalRunning(ctx, "02"));
  sink.boxes.clear();
  r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->blocked_by, std::optional<std::string>("02"));
  EXPECT_FALSE(r->rebuilt);
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0220.DBF").size(), 2u);
}

TEST_F(ReindexTest, FolderWithoutIndexFilesIsLeftForTheOpener) {
  ASSERT_TRUE(Table::Create(env, "/data/IMP0220.DBF", FindTable(2)->layout, Sharing::kShared).ok());
  AppendTo(env, "/data/IMP0220.DBF", {{"CPF", "1"}}, true);
  Result<ReorgReport> r = REORG(ctx, areas, "/data", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->rebuilt);
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0220.DBF").size(), 1u);
}

TEST_F(ReindexTest, KilledMidwayTheFolderStaysConsistent) {
  // Fault: the index files were deleted before the tables were packed, so a
  // power cut in between left tables without indexes or with half-built ones.
  MakeFolder();
  platform::MemoryEnv& base = env;
  for (int writes = 0; writes < 400; writes += 7) {
    SCOPED_TRACE(writes);
    platform::MemoryEnv copy;
    for (const char* f : {"/data", "/inst", "/work"}) ASSERT_TRUE(copy.CreateDir(f).ok());
    const auto listing = base.ListDir("/data");
    for (const auto& e : *listing) {
      ASSERT_TRUE(platform::WriteFileAtomic(copy, "/data/" + e.name,
                                            *platform::ReadWholeFile(base, "/data/" + e.name))
                      .ok());
    }
    platform::FaultEnv faulty(copy);
    OpenerContext fctx(faulty, sink, wait);
    fctx.terminal = "01";
    fctx.installation_folder = "/inst";
    fctx.data_folder = "/data";
    WorkAreas fareas;
    faulty.CrashAfterWrites(writes, 5);
    Result<ReorgReport> r = REORG(fctx, fareas, "/data", 3);
    const bool crashed = faulty.crashed();
    // Every table keeps all its active records, and once opened has indexes
    // that agree with it.
    OpenerContext check(copy, sink, wait);
    check.installation_folder = "/inst";
    check.data_folder = "/data";
    WorkAreas ca;
    for (int n = 1; n <= 21; ++n) OPENER_ASSERT_OK(ABERTURA(check, ca, n));
    ca.CloseAll();
    EXPECT_EQ(testing::RecordImages(copy, "/data/IMP1920.DBF").size() >= 2u, true);
    ExpectAllFresh(copy);
    if (!crashed) {
      EXPECT_TRUE(r.ok());
      break;
    }
  }
}

TEST_F(ReindexTest, OnlyThisTerminalsWorkCopiesAreDeleted) {
  // Fault: the reindex deleted "tmp_*.*", the work copies of every terminal,
  // destroying the open declarations and crash recovery of other stations.
  for (const char* f : {"/work/TMP_0901.DBF", "/work/tmp_0201.cdx", "/work/TMP_0902.DBF",
                        "/work/TMP_1203.DBF", "/work/TMP_09011.DBF", "/work/OTHER.DBF"}) {
    ASSERT_TRUE(platform::WriteFileAtomic(env, f, "x").ok());
  }
  std::vector<std::string> own = OwnWorkCopyFiles(ctx);
  EXPECT_EQ(own, (std::vector<std::string>{"/work/TMP_0901.DBF", "/work/tmp_0201.cdx"}));

  ctx.confirm = [](const std::vector<std::string>&) { return true; };
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 50));
  WorkArea& list = *areas.Get(kFolderListArea);
  OPENER_ASSERT_OK(ADD_REC(ctx, list, 5));
  Record rec = *list.Current();
  OPENER_ASSERT_OK(rec.PutText("DIRETOR", FolderListName(ctx, "/data")));
  OPENER_ASSERT_OK(list.WriteCurrent(rec));
  list.table().UnlockRecord(list.recno());
  MakeFolder();
  Result<ReindexReport> r = REINDEXA(ctx, areas, "");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(r->asked);
  EXPECT_FALSE(env.Exists("/work/TMP_0901.DBF"));
  EXPECT_TRUE(env.Exists("/work/TMP_0902.DBF"));
  EXPECT_TRUE(env.Exists("/work/TMP_1203.DBF"));
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0920.DBF").size(), 1u);
  EXPECT_FALSE(ctx.show_messages);
  EXPECT_NE(areas.Get(kFolderListArea), nullptr);
  EXPECT_NE(areas.Get(kRegisterArea), nullptr);
}

TEST_F(ReindexTest, AnsweringNoChangesNothing) {
  MakeFolder();
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 50));
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/work/TMP_0901.DBF", "x").ok());
  std::vector<std::string> asked;
  ctx.confirm = [&](const std::vector<std::string>& lines) {
    asked = lines;
    return false;
  };
  Result<ReindexReport> r = REINDEXA(ctx, areas, "");
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->asked);
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_TRUE(env.Exists("/work/TMP_0901.DBF"));
  EXPECT_EQ(testing::RecordImages(env, "/data/IMP0920.DBF").size(), 2u);
}

}  // namespace
}  // namespace dodu::store
