// What a seek costs and catches in a table past the size whose orders every
// exact seek checks whole: a key leading to another record is still caught
// where it is met; a record missing from the order only by the full check the
// adding paths call.
#include <gtest/gtest.h>

#include <functional>

#include "dbf_testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/cdx_index.h"
#include "store/table.h"
#include "store/workarea.h"

namespace dodu::store {
namespace {

using testing::C;

constexpr uint32_t kLargeTableRecords = WorkArea::kVerifiedSeekRecords + 40;

std::string LargeTableKey(uint32_t i) {
  char key[8];
  snprintf(key, sizeof key, "%05u", i);
  return key;
}

class LargeOrderDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // The table and its index made afresh (closing what is open), held
  // exclusively in `area`.
  void Build() {
    area.reset();
    for (const char* f : {"/L.DBF", "/L.CDX", "/L.DBF.LCK"}) {
      if (mem.Exists(f)) ASSERT_OK(mem.Remove(f));
    }
    // Wide records: the full check reads the table in runs of about 1 MiB,
    // and this table takes two of them.
    auto t = Table::Create(env, "/L.DBF", {C("K", 5), C("NOME", 3000)}, Sharing::kExclusive);
    ASSERT_OK(t);
    std::string chunk;
    for (uint32_t i = 1; i <= kLargeTableRecords; ++i) {
      Record r = (*t)->BlankRecord();
      ASSERT_OK(r.PutText("K", LargeTableKey(i)));
      chunk += r.bytes();
    }
    ASSERT_OK((*t)->file().AppendBulk(chunk, {2020, 1, 1}));
    auto stamp = (*t)->Stamp();
    ASSERT_OK(stamp);
    auto idx = BuildIndexFile(env, (*t)->file(), "/L.CDX", "K", *stamp);
    ASSERT_OK(idx);
    std::vector<std::unique_ptr<OrderIndex>> orders;
    orders.push_back(std::make_unique<OrderIndex>(env, "/L.CDX", std::move(*idx)));
    area =
        std::make_unique<WorkArea>(WorkAreaId::OfTable(1), "L", std::move(*t), std::move(orders));
  }
  CdxIndex& index() { return area->order(0).index(); }
  // The table opened shared with its order, as another station opens it.
  void OpenShared(std::unique_ptr<WorkArea>& out) {
    auto t = Table::Open(env, "/L.DBF", Sharing::kShared);
    ASSERT_OK(t);
    auto idx = CdxIndex::Open(env, "/L.CDX", (*t)->layout().fields());
    ASSERT_OK(idx);
    std::vector<std::unique_ptr<OrderIndex>> orders;
    orders.push_back(std::make_unique<OrderIndex>(env, "/L.CDX", std::move(*idx)));
    out = std::make_unique<WorkArea>(WorkAreaId::OfTable(1), "L", std::move(*t), std::move(orders));
    ASSERT_OK(out->SetOrder(1));
  }

  platform::MemoryEnv mem;
  platform::FaultEnv env{mem};  // counts the reads
  std::unique_ptr<WorkArea> area;
};

// Fault mended: an entry moved to another record under an intact stamp was
// believed, and the seek answered with that other record.
TEST_F(LargeOrderDamageTest, KeyLeadingToAnotherRecordStopsTheSeek) {
  ASSERT_OK(index().Remove(LargeTableKey(7), 7));
  ASSERT_OK(index().Insert(LargeTableKey(7), 9));
  Result<bool> hit = area->Seek(LargeTableKey(7));
  ASSERT_FALSE(hit.ok());
  EXPECT_TRUE(hit.status().IsCorrupt());
  EXPECT_NE(hit.status().message().find("/L.CDX: index damaged: a key leads to record 9 of /L.DBF"),
            std::string::npos)
      << hit.status().ToString();
  // Walking onto it in order stops too.
  ASSERT_OK(area->Seek(LargeTableKey(6)));
  EXPECT_TRUE(area->Skip(1).IsCorrupt());
}

// A record missing from the order: a plain seek of so large a table answers
// "not found" (checking it would read the whole table); the full check that
// a path calls before adding a record for the key sees it.
TEST_F(LargeOrderDamageTest, RecordMissingFromTheOrderIsSeenByTheFullCheck) {
  ASSERT_OK(index().Remove(LargeTableKey(300), 300));
  Result<bool> hit = area->Seek(LargeTableKey(300));
  ASSERT_OK(hit);
  EXPECT_FALSE(*hit);
  Status st = area->VerifyOrderFor(LargeTableKey(300));
  EXPECT_TRUE(st.IsCorrupt());
  EXPECT_NE(st.message().find("/L.CDX: index damaged: record 300 of /L.DBF is missing from the order"),
            std::string::npos)
      << st.ToString();
  EXPECT_OK(area->VerifyOrderFor(LargeTableKey(301)));
  EXPECT_OK(area->VerifyOrderFor("99999"));
}

// The full check read the table one record at a time: every new taxpayer of
// an import cost a read per register record, and a run of 1,000 imports made
// three million reads. It now reads runs of records; a record missing from
// the order is seen wherever it lies among them.
TEST_F(LargeOrderDamageTest, FullCheckSeesAMissingRecordInEveryRunOfTheTable) {
  const uint32_t per_run = (1u << 20) / area->table().file().header().record_length;
  ASSERT_LT(per_run + 2, kLargeTableRecords);
  for (uint32_t n : {1u, per_run, per_run + 1, per_run + 2, kLargeTableRecords}) {
    SCOPED_TRACE(n);
    ASSERT_OK(index().Remove(LargeTableKey(n), n));
    Status st = area->VerifyOrderFor(LargeTableKey(n));
    EXPECT_TRUE(st.IsCorrupt()) << st.ToString();
    EXPECT_NE(st.message().find("record " + std::to_string(n) + " of /L.DBF is missing from the order"),
              std::string::npos)
        << st.ToString();
    ASSERT_OK(index().Insert(LargeTableKey(n), n));
    env.ResetCounts();
    EXPECT_OK(area->VerifyOrderFor(LargeTableKey(n)));
    EXPECT_LT(env.count(platform::FaultEnv::Op::kRead), 40) << "reads for " << kLargeTableRecords << " records";
  }
}

// An import held the register exclusively and checked the whole order for
// every new taxpayer: a run of N imports read the register N times. Under an
// exclusive open the order is compared once; the appends made through the
// open keep it right, so the next taxpayers' checks read nothing, while a
// change of the index made any other way brings the whole comparison back.
TEST_F(LargeOrderDamageTest, ExclusiveOpenComparesTheWholeOrderOnceForItsOwnAppends) {
  ASSERT_EQ(area->table().sharing(), Sharing::kExclusive);
  EXPECT_OK(area->VerifyOrderFor("99999"));
  int check_reads = 0;
  for (uint32_t i = 0; i < 20; ++i) {
    const std::string key = LargeTableKey(90000 + i);
    env.ResetCounts();
    EXPECT_OK(area->VerifyOrderFor(key));
    check_reads += env.count(platform::FaultEnv::Op::kRead);
    Record r = area->table().BlankRecord();
    ASSERT_OK(r.PutText("K", key));
    ASSERT_OK(area->table().Append(r));
    area->table().UnlockRecord(RecNo{kLargeTableRecords + i + 1});
  }
  EXPECT_EQ(check_reads, 0);
  // Taken out other than through the open: seen again.
  ASSERT_OK(index().Remove(LargeTableKey(90005), kLargeTableRecords + 6));
  Status st = area->VerifyOrderFor(LargeTableKey(90005));
  EXPECT_TRUE(st.IsCorrupt()) << st.ToString();
}

// A batch import's held run keeps the register open shared and checked the
// whole table for every new taxpayer: a run of 1,000 imports read it three
// thousand times. A shared open now trusts a whole comparison as an exclusive
// one does while the index's change counter and the table's count show only
// its own appends; an append of another station through the index, or one of
// a program that leaves the index alone, brings the comparison back.
TEST_F(LargeOrderDamageTest, SharedOpenComparesTheWholeOrderOnceWhileOnlyItsOwnAppendsCame) {
  area.reset();
  std::unique_ptr<WorkArea> other;
  OpenShared(area);
  OpenShared(other);
  auto append = [](WorkArea& a, const std::string& key) {
    Record r = a.table().BlankRecord();
    ASSERT_OK(r.PutText("K", key));
    auto n = a.table().Append(r);
    ASSERT_OK(n);
    a.table().UnlockRecord(*n);
  };
  ASSERT_OK(area->Seek("99999"));
  env.ResetCounts();
  EXPECT_OK(area->VerifyOrderFor("99999"));
  const int whole = env.count(platform::FaultEnv::Op::kRead);
  for (uint32_t i = 0; i < 10; ++i) {
    const std::string key = LargeTableKey(90000 + i);
    ASSERT_OK(area->Seek(key));
    env.ResetCounts();
    EXPECT_OK(area->VerifyOrderFor(key));
    EXPECT_LT(env.count(platform::FaultEnv::Op::kRead), whole / 2) << "the whole table read again";
    append(*area, key);
  }

  // Another station's append, through the index: compared whole again, and
  // still right.
  append(*other, LargeTableKey(90100));
  ASSERT_OK(area->Seek(LargeTableKey(90100)));
  env.ResetCounts();
  EXPECT_OK(area->VerifyOrderFor(LargeTableKey(90100)));
  EXPECT_GT(env.count(platform::FaultEnv::Op::kRead), whole / 2);

  // A record appended past the index: seen.
  Record raw = other->table().BlankRecord();
  ASSERT_OK(raw.PutText("K", LargeTableKey(90200)));
  ASSERT_OK(other->table().file().AppendBulk(raw.bytes(), {2020, 1, 1}));
  ASSERT_OK(area->Seek(LargeTableKey(90200)));
  Status st = area->VerifyOrderFor(LargeTableKey(90200));
  EXPECT_TRUE(st.IsCorrupt()) << st.ToString();
}

// A batch calculation opens every shared table afresh for each taxpayer, and
// each small order was compared whole at its first seek: tables nobody had
// touched read whole again for every taxpayer. The process now keeps a whole
// comparison across opens while neither the table's file nor the index's
// changed since; a change of either, by another station through the store or
// by a program that leaves the index alone, brings the comparison back. An
// open that compared the order itself and then changed the table through the
// store leaves it compared as it leaves the files (each taxpayer's save wrote
// the tables the next load and save compared whole again).
TEST_F(LargeOrderDamageTest, WholeComparisonHoldsAcrossOpensUntilEitherFileChanges) {
  auto append = [](WorkArea& a) {
    Record r = a.table().BlankRecord();
    ASSERT_OK(r.PutText("K", LargeTableKey(90000)));
    auto n = a.table().Append(r);
    ASSERT_OK(n);
    a.table().UnlockRecord(*n);
  };
  auto write_name = [](WorkArea& a) {
    ASSERT_OK(a.table().LockRecord(RecNo{5}));
    auto r = a.table().Read(RecNo{5});
    ASSERT_OK(r);
    ASSERT_OK(r->PutText("NOME", "OUTRO NOME"));
    ASSERT_OK(a.table().Write(RecNo{5}, *r));
    a.table().UnlockRecord(RecNo{5});
  };
  auto raw_key = [](WorkArea& a) {
    auto r = a.table().Read(RecNo{5});
    ASSERT_OK(r);
    ASSERT_OK(r->PutText("K", "99998"));
    ASSERT_OK(a.table().file().WriteRecord(RecNo{5}, r->bytes()));
  };
  auto raw_append = [](WorkArea& a) {
    Record r = a.table().BlankRecord();
    ASSERT_OK(r.PutText("K", LargeTableKey(90200)));
    ASSERT_OK(a.table().file().AppendBulk(r.bytes(), {2020, 1, 1}));
  };
  struct Case {
    const char* between;
    std::function<void(WorkArea&)> change;
    bool compared_again;
    const char* damaged_key;  // the key the order is then damaged for, or null
    bool changer_compares_first = false;
  };
  const Case cases[] = {
      {"nothing", [](WorkArea&) {}, false, nullptr},
      {"another station's append through the index", append, true, nullptr},
      {"another station's write of a field outside the key", write_name, true, nullptr},
      {"another program's change of a key, the index left alone", raw_key, true, "99998"},
      {"another program's append past the index", raw_append, true, "90200"},
      {"an append through the index by an open that compared the order", append, false, nullptr,
       true},
      {"a write outside the key by an open that compared the order", write_name, false, nullptr,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    Build();
    area.reset();
    OpenShared(area);
    ASSERT_OK(area->Seek("99999", true));
    env.ResetCounts();
    ASSERT_OK(area->VerifyOrderFor("99999"));
    const int whole = env.count(platform::FaultEnv::Op::kRead);
    area.reset();

    std::unique_ptr<WorkArea> other;
    OpenShared(other);
    if (c.changer_compares_first) {
      ASSERT_OK(other->Seek("99999", true));
      ASSERT_OK(other->VerifyOrderFor("99999"));
    }
    c.change(*other);
    other.reset();

    OpenShared(area);
    ASSERT_OK(area->Seek("99999", true));
    env.ResetCounts();
    Status st = area->VerifyOrderFor(c.damaged_key != nullptr ? c.damaged_key : "99999");
    if (c.damaged_key != nullptr) {
      EXPECT_TRUE(st.IsCorrupt()) << st.ToString();
      continue;
    }
    EXPECT_OK(st);
    const int reads = env.count(platform::FaultEnv::Op::kRead);
    if (c.compared_again) {
      EXPECT_GT(reads, whole / 2);
    } else {
      EXPECT_LT(reads, whole / 2);
    }
  }
}

}  // namespace
}  // namespace dodu::store
