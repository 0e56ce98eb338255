// A record's key change under a failing disk: the record is written and its
// entry moved in its index (the old key out, the new one in). Whatever call
// fails, the index must afterwards either hold exactly the table's keys or be
// marked interrupted, which the opener rebuilds; never a sound-looking index
// without the record's key or with its old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dbf_testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/cdx_index.h"
#include "store/table.h"
#include "store/workarea.h"

namespace dodu::store {
namespace {

using platform::FaultEnv;
using testing::C;
using testing::N;

constexpr int kKeyChangeRecords = 300;  // several leaves: the entry moves between them

std::string KeyChangeKey(int i) {
  char key[8];
  snprintf(key, sizeof key, "%04d", i);
  return key;
}

void BuildKeyedTable(platform::Env& env) {
  auto t = Table::Create(env, "/T.DBF", {C("K", 4), N("V", 6)}, Sharing::kExclusive);
  ASSERT_OK(t);
  std::string chunk;
  for (int i = 1; i <= kKeyChangeRecords; ++i) {
    Record r = (*t)->BlankRecord();
    ASSERT_OK(r.PutText("K", KeyChangeKey(i)));
    ASSERT_OK(r.PutNumber("V", core::Decimal::FromInt(i)));
    chunk += r.bytes();
  }
  ASSERT_OK((*t)->file().AppendBulk(chunk, {2020, 1, 1}));
  auto stamp = (*t)->Stamp();
  ASSERT_OK(stamp);
  ASSERT_OK(BuildIndexFile(env, (*t)->file(), "/T.CDX", "K", *stamp));
}

// The keyed table with a second order, on V, in /TV.CDX.
void BuildKeyedTableWithValueOrder(platform::Env& env) {
  BuildKeyedTable(env);
  auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
  ASSERT_OK(t);
  auto stamp = (*t)->Stamp();
  ASSERT_OK(stamp);
  ASSERT_OK(BuildIndexFile(env, (*t)->file(), "/TV.CDX", "V", *stamp));
}

// The index `index_path` on `env` either is one the opener rebuilds (marked
// interrupted, or, when `count_may_disagree`, stamped for a record count the
// table does not have) or lists exactly the keys of the table's records.
// Answers whether the opener rebuilds it.
bool ExpectRebuiltOrExact(platform::Env& env, const std::string& index_path, bool count_may_disagree) {
  auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return false;
  auto idx = CdxIndex::Open(env, index_path, (*t)->layout().fields());
  EXPECT_TRUE(idx.ok()) << idx.status().ToString();
  if (!idx.ok()) return false;
  if (idx->stamp().interrupted) return true;
  if (count_may_disagree && idx->stamp().record_count != (*t)->record_count()) return true;
  std::map<uint32_t, std::string> want, got;
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    auto r = (*t)->Read(RecNo{n});
    EXPECT_TRUE(r.ok());
    if (r.ok()) want[n] = idx->expr().EvaluateImage(r->bytes());
  }
  auto all = idx->ReadAll();
  EXPECT_TRUE(all.ok()) << all.status().ToString();
  if (all.ok()) {
    for (const CdxEntry& e : *all) {
      EXPECT_TRUE(got.emplace(e.recno, e.key).second) << "record " << e.recno << " twice";
    }
  }
  EXPECT_EQ(got, want) << "an index not marked interrupted that is not its table's";
  EXPECT_OK(idx->Check());
  return false;
}

// The index of the key change tests: a key change never changes the count.
bool ExpectMarkedOrExact(platform::Env& env) { return ExpectRebuiltOrExact(env, "/T.CDX", false); }

// Fault mended: the key change was two changes of the index, each marked and
// cleared on its own, after the record's write. A failure between them (or in
// the second before its mark) left a clean index without the record's key; a
// failure before the first left the old key for the new record. The change is
// now one, marked before the record is written.
TEST(IndexKeyChangeFaultTest, FailingCallLeavesTheIndexExactOrMarked) {
  for (FaultEnv::Op op : {FaultEnv::Op::kWrite, FaultEnv::Op::kRead, FaultEnv::Op::kLock,
                          FaultEnv::Op::kUnlock, FaultEnv::Op::kSize}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(platform::FaultOpName(op)) + " " + std::to_string(nth));
      platform::MemoryEnv mem;
      BuildKeyedTable(mem);
      FaultEnv env(mem);
      Status st;
      {
        auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
        ASSERT_OK(t);
        auto idx = CdxIndex::Open(env, "/T.CDX", (*t)->layout().fields());
        ASSERT_OK(idx);
        std::vector<std::unique_ptr<OrderIndex>> orders;
        orders.push_back(std::make_unique<OrderIndex>(env, "/T.CDX", std::move(*idx)));
        WorkArea area(WorkAreaId::OfTable(1), "T", std::move(*t), std::move(orders));
        auto r = area.table().Read(RecNo{2});
        ASSERT_OK(r);
        Record changed = *r;
        ASSERT_OK(changed.PutText("K", "9999"));
        env.FailNth(op, nth);
        st = area.table().Write(RecNo{2}, changed);
        env.Clear();
      }
      const bool marked = ExpectMarkedOrExact(mem);
      if (env.failures() == 0) {
        EXPECT_OK(st);
        EXPECT_FALSE(marked);
        break;
      }
      if (st.ok()) {
        EXPECT_FALSE(marked) << "a write reported done left its index to rebuild";
      }
      ASSERT_LT(nth, 100);
    }
  }
}

// The machine stopping after any write of the change (the last one torn).
TEST(IndexKeyChangeFaultTest, CrashAfterAnyWriteLeavesTheIndexExactOrMarked) {
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE("crash after " + std::to_string(writes) + " writes");
    platform::MemoryEnv mem;
    BuildKeyedTable(mem);
    FaultEnv env(mem);
    {
      auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
      ASSERT_OK(t);
      auto idx = CdxIndex::Open(env, "/T.CDX", (*t)->layout().fields());
      ASSERT_OK(idx);
      std::vector<std::unique_ptr<OrderIndex>> orders;
      orders.push_back(std::make_unique<OrderIndex>(env, "/T.CDX", std::move(*idx)));
      WorkArea area(WorkAreaId::OfTable(1), "T", std::move(*t), std::move(orders));
      auto r = area.table().Read(RecNo{2});
      ASSERT_OK(r);
      Record changed = *r;
      ASSERT_OK(changed.PutText("K", "9999"));
      env.CrashAfterWrites(writes, 3);
      (void)area.table().Write(RecNo{2}, changed);
    }
    const bool crashed = env.crashed();
    (void)ExpectMarkedOrExact(mem);
    if (!crashed) break;
    ASSERT_LT(writes, 100);
  }
}

// Appends with two live indexes, opened shared as stations do: into the
// middle of a full leaf (a split), into the half it left (that leaf alone
// changes) and after the last key (the parents change too). Each index's
// change is written before the table's count; the machine stopping after any
// write (the last one torn) leaves every index exact or one the opener
// rebuilds, and an append reported done never leaves one to rebuild.
TEST(IndexAppendFaultTest, CrashAfterAnyWriteLeavesEachIndexExactOrRebuilt) {
  const std::vector<std::string> kIndexes = {"/T.CDX", "/TV.CDX"};
  const std::vector<std::pair<std::string, int>> kAppends = {{"0150", 150}, {"0151", 151}, {"9999", 999}};
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE("crash after " + std::to_string(writes) + " writes");
    platform::MemoryEnv mem;
    ASSERT_NO_FATAL_FAILURE(BuildKeyedTableWithValueOrder(mem));
    FaultEnv env(mem);
    size_t done = 0;
    {
      auto t = Table::Open(env, "/T.DBF", Sharing::kShared);
      ASSERT_OK(t);
      std::vector<std::unique_ptr<OrderIndex>> orders;
      for (const std::string& path : kIndexes) {
        auto idx = CdxIndex::Open(env, path, (*t)->layout().fields());
        ASSERT_OK(idx);
        orders.push_back(std::make_unique<OrderIndex>(env, path, std::move(*idx)));
        (*t)->AttachIndex(*orders.back());
      }
      env.CrashAfterWrites(writes, 3);
      for (const auto& [key, value] : kAppends) {
        Record r = (*t)->BlankRecord();
        ASSERT_OK(r.PutText("K", key));
        ASSERT_OK(r.PutNumber("V", core::Decimal::FromInt(value)));
        auto n = (*t)->Append(r);
        if (!n.ok()) break;
        (*t)->UnlockRecord(*n);
        ++done;
      }
      for (auto& o : orders) (*t)->DetachIndex(*o);
    }
    const bool crashed = env.crashed();
    env.Clear();
    for (const std::string& path : kIndexes) {
      SCOPED_TRACE(path);
      const bool rebuilt = ExpectRebuiltOrExact(mem, path, true);
      if (!crashed) {
        EXPECT_FALSE(rebuilt) << "appends reported done left their index to rebuild";
      }
    }
    if (!crashed) {
      EXPECT_EQ(done, kAppends.size());
      break;
    }
    ASSERT_LT(writes, 100);
  }
}


// A station opened shared with the table's two orders, as a station keeps it.
struct KeyedStation {
  std::unique_ptr<Table> table;
  std::vector<std::unique_ptr<OrderIndex>> orders;

  static KeyedStation Open(platform::Env& env, const std::vector<std::string>& index_paths) {
    KeyedStation s;
    auto t = Table::Open(env, "/T.DBF", Sharing::kShared);
    EXPECT_OK(t);
    if (!t.ok()) return s;
    s.table = std::move(t).value();
    for (const std::string& path : index_paths) {
      auto idx = CdxIndex::Open(env, path, s.table->layout().fields());
      EXPECT_OK(idx);
      if (!idx.ok()) continue;
      s.orders.push_back(std::make_unique<OrderIndex>(env, path, std::move(*idx)));
      s.table->AttachIndex(*s.orders.back());
    }
    return s;
  }
  Result<RecNo> Append(const std::string& key, int value) {
    Record r = table->BlankRecord();
    DODU_RETURN_IF_ERROR(r.PutText("K", key));
    DODU_RETURN_IF_ERROR(r.PutNumber("V", core::Decimal::FromInt(value)));
    DODU_ASSIGN_OR_RETURN(RecNo n, table->Append(r));
    table->UnlockRecord(n);
    return n;
  }
  void Close() {
    for (auto& o : orders) table->DetachIndex(*o);
    orders.clear();
    table.reset();
  }
};

// Fault mended: a station killed after its orders took the entries of its new
// record n and before the table's count did, while another station held the
// table open, let that station append its own record as n beside them. Both
// entries of n then stood in each order under stamps that agreed with the
// table, so nothing rebuilt the orders and every seek near them failed. The
// next append now takes out what the killed station left (its order's stamp
// counts n already), or leaves the order marked for the rebuild.
TEST(IndexAppendFaultTest, AnAppendAfterAStationKilledInsideItsOwnLeavesEachOrderExact) {
  const std::vector<std::string> kIndexes = {"/T.CDX", "/TV.CDX"};
  struct Case {
    const char* what;
    std::string killed_key;  // the killed station's record
    int killed_value;
    std::string next_key;  // the other station's next record
    int next_value;
  };
  const Case kCases[] = {
      {"inside a leaf", "0150", 150, "0077", 77},
      {"after the last key, then inside a leaf", "9999", 999, "0151", 151},
      {"inside a leaf, then after the last key", "0150", 150, "9999", 999},
      {"the same keys", "0150", 150, "0150", 150},
  };
  for (const Case& c : kCases) {
    for (int writes = 0;; ++writes) {
      SCOPED_TRACE(std::string(c.what) + ", killed after " + std::to_string(writes) + " writes");
      platform::MemoryEnv mem;
      ASSERT_NO_FATAL_FAILURE(BuildKeyedTableWithValueOrder(mem));
      KeyedStation other = KeyedStation::Open(mem, kIndexes);
      ASSERT_EQ(other.orders.size(), kIndexes.size());
      // The other station has read its orders before the kill.
      for (auto& o : other.orders) ASSERT_OK(o->index().Refresh());
      FaultEnv env(mem);
      {
        KeyedStation killed = KeyedStation::Open(env, kIndexes);
        ASSERT_EQ(killed.orders.size(), kIndexes.size());
        env.CrashAfterWrites(writes);
        (void)killed.Append(c.killed_key, c.killed_value);
        killed.Close();
      }
      const bool crashed = env.crashed();
      env.Clear();
      Result<RecNo> n = other.Append(c.next_key, c.next_value);
      ASSERT_OK(n);
      EXPECT_EQ(n->value, crashed ? kKeyChangeRecords + 1u : kKeyChangeRecords + 2u);
      other.Close();
      for (const std::string& path : kIndexes) {
        SCOPED_TRACE(path);
        (void)ExpectRebuiltOrExact(mem, path, false);
      }
      if (!crashed) break;
      ASSERT_LT(writes, 100);
    }
  }
}


// An append failing at any call is taken back from each order, whose stamp
// then counts what the table counts again: the opener finds nothing to
// rebuild, and the next append, under the same number, has no entry of the
// failed one to look for.
TEST(IndexAppendFaultTest, AFailedAppendIsTakenBackFromEachOrderWithItsCount) {
  const std::vector<std::string> kIndexes = {"/T.CDX", "/TV.CDX"};
  for (FaultEnv::Op op : {FaultEnv::Op::kWrite, FaultEnv::Op::kRead, FaultEnv::Op::kLock, FaultEnv::Op::kSize}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(platform::FaultOpName(op)) + " " + std::to_string(nth));
      platform::MemoryEnv mem;
      ASSERT_NO_FATAL_FAILURE(BuildKeyedTableWithValueOrder(mem));
      FaultEnv env(mem);
      KeyedStation station = KeyedStation::Open(env, kIndexes);
      ASSERT_EQ(station.orders.size(), kIndexes.size());
      env.FailNth(op, nth);
      Result<RecNo> failed = station.Append("0150", 150);
      env.Clear();
      if (env.failures() == 0) {
        ASSERT_OK(failed);
        break;
      }
      if (!failed.ok()) {
        for (auto& o : station.orders) {
          ASSERT_OK(o->index().Refresh());
          if (o->index().stamp().interrupted) continue;
          EXPECT_EQ(o->index().stamp().record_count, static_cast<uint32_t>(kKeyChangeRecords)) << o->path();
        }
        ASSERT_OK(station.Append("0077", 77));
      }
      station.Close();
      for (const std::string& path : kIndexes) {
        SCOPED_TRACE(path);
        (void)ExpectRebuiltOrExact(mem, path, false);
      }
      ASSERT_LT(nth, 100);
    }
  }
}


// An index of twelve long keys, in leaves of three under a root. An append
// after the last key fits the last leaf, and the root repeats that key: no
// mark is written, the stamp goes first, then the leaf, then the root. A
// station killed after any write of an append (there, or into any other gap
// of the order) that left no mark must find the dead append's entry taken
// out by the next append of the same number from a station that had the
// index open, whether the root already led to it or not.
TEST(IndexAppendFaultTest, AnAppendKilledWithoutAMarkIsTakenOutByTheNextOne) {
  const Layout layout = {C("K", 150)};
  constexpr uint32_t kKeys = 12;
  auto key = [](uint32_t i, const std::string& tail = "") {
    std::string k(120, static_cast<char>('A' + i));
    k += tail;
    k.resize(150, ' ');
    return k;
  };
  std::vector<CdxEntry> before;
  for (uint32_t i = 0; i < kKeys; ++i) before.push_back({key(i), i + 1});
  for (uint32_t gap = 0; gap < kKeys; ++gap) {
    for (int writes = 0;; ++writes) {
      SCOPED_TRACE("after key " + std::to_string(gap) + ", killed after " + std::to_string(writes) + " writes");
      platform::MemoryEnv mem;
      {
        auto expr = KeyExpr::Compile("K", layout);
        ASSERT_OK(expr);
        ASSERT_OK(CdxIndex::Create(mem, "/K.CDX", *expr, before, 1, kKeys));
      }
      auto other = CdxIndex::Open(mem, "/K.CDX", layout);
      ASSERT_OK(other);
      FaultEnv env(mem);
      {
        auto killed = CdxIndex::Open(env, "/K.CDX", layout);
        ASSERT_OK(killed);
        env.CrashAfterWrites(writes);
        (void)killed->Append(key(gap, "Z"), kKeys + 1);
      }
      const bool crashed = env.crashed();
      env.Clear();
      if (!crashed) break;
      auto left = CdxIndex::Open(mem, "/K.CDX", layout);
      ASSERT_OK(left);
      if (gap == kKeys - 1) {
        ASSERT_FALSE(left->stamp().interrupted) << "an append after the last key marked the index";
      } else if (left->stamp().interrupted) {
        continue;  // a split: the opener rebuilds the index
      }
      const CdxEntry next{key((gap + 6) % kKeys, "Y"), kKeys + 1};
      ASSERT_OK(other->Append(next.key, next.recno));
      EXPECT_FALSE(other->stamp().interrupted);
      EXPECT_EQ(other->stamp().record_count, kKeys + 1);
      std::vector<CdxEntry> want = before;
      want.push_back(next);
      std::sort(want.begin(), want.end(), [](const CdxEntry& a, const CdxEntry& b) { return a.key < b.key; });
      auto all = other->ReadAll();
      ASSERT_OK(all);
      EXPECT_EQ(*all, want);
      EXPECT_OK(other->Check());
      ASSERT_LT(writes, 20);
    }
  }
}

}  // namespace
}  // namespace dodu::store
