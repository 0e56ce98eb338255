// A write that fails anywhere in an import leaves the taxpayer as it was
// before, in every table, or as the file says, in every table; never a mix.
#include <functional>
#include <set>

#include "import/control_numbers.h"
#include "import/declaration_journal.h"
#include "import/held_tables.h"
#include "import/import_file.h"
#include "import/internal/table_open.h"
#include "import/store_fixture.h"
#include "import/testutil.h"
#include "platform/fault_env.h"
#include "platform/power_cut_env.h"
#include "store/catalogue.h"
#include "store/cdx_index.h"
#include "store/opener.h"
#include "store/table.h"
#include "store/table_hook.h"

namespace dodu::import {
namespace {

using testing::PlannedFault;

using testing::kCpf;
using testing::Rec;

Rec Asset(std::string_view text) {
  Rec r(std::string_view("27"), 1110, kCpf, ' ');
  r.Num(14, 2, 11).Put(16, "0").Put(17, "105").Text(20, 512, text).Cents(532, 100).Cents(545, 200);
  return r;
}

Rec Payment(std::string_view name) {
  Rec r(std::string_view("26"), 156, kCpf, ' ');
  r.Num(14, 2, 10).Text(35, 50, name).Cents(106, 5000);
  return r;
}

std::string Declaration(const std::vector<Rec>& body) {
  std::vector<Rec> recs = {testing::Header(2020), testing::Identification()};
  recs.insert(recs.end(), body.begin(), body.end());
  recs.push_back(testing::End());
  return testing::File(recs);
}

class ApplyFaultTest : public testing::StoreFixture {
 protected:
  // Every order of the tables an import writes against their records, as the
  // tables are (no rollback or rebuild first): "" when all agree.
  std::string IndexDamage() {
    std::string out;
    for (int table : {1, 4, 6, 9}) {
      const store::TableDef* def = store::FindTable(table);
      const std::string base = store::TableFileName(*def, ctx.names());
      if (!env.Exists("/data/" + base + ".DBF")) continue;
      auto t = store::Table::Open(env, "/data/" + base + ".DBF", store::Sharing::kShared);
      if (!t.ok()) return t.status().ToString();
      for (const store::IndexDef& k : def->keys) {
        const std::string index = "/data/" + store::IndexFileName(k, base);
        if (!env.Exists(index)) continue;
        auto cdx = store::CdxIndex::Open(env, index, (*t)->layout().fields(), false);
        if (!cdx.ok()) return cdx.status().ToString();
        // Stale by its stamp: the opener rebuilds it, nobody believes it.
        auto stamp = (*t)->Stamp();
        const store::CdxStamp& s = cdx->stamp();
        if (!stamp.ok() || s.interrupted ||
            !store::IndexAgreesWithTable(*stamp, {s.generation, s.record_count}))
          continue;
        std::set<std::pair<std::string, uint32_t>> want, have;
        for (uint32_t n = 1; n <= stamp->record_count; ++n) {
          auto r = (*t)->Read(store::RecNo{n});
          if (!r.ok()) return r.status().ToString();
          want.insert({cdx->expr().EvaluateImage(r->bytes()), n});
        }
        auto entries = cdx->ReadAll();
        if (!entries.ok()) return entries.status().ToString();
        for (const store::CdxEntry& e : *entries) have.insert({e.key, e.recno});
        if (want != have) out += index + " believed but stale; ";
      }
    }
    return out;
  }

  // The first letters of the taxpayer's asset descriptions and payees, read
  // after an exclusive open (which rolls back an interrupted replacement).
  std::string State() {
    std::string out;
    store::WorkAreas fresh;
    for (auto [table, field] : {std::pair{4, "I7_2"}, std::pair{6, "I6_1"}}) {
      if (!store::ABERTURA(ctx, fresh, table, true).ok()) return "<open failed>";
      store::WorkArea& a = *fresh.Get(store::WorkAreaId::OfTable(table));
      (void)a.SetOrder(1);
      Result<bool> hit = a.Seek(kCpf);
      out += "|";
      while (hit.ok() && *hit && !a.eof()) {
        Result<store::Record> r = a.Current();
        if (!r.ok() || r->GetTrimmed("CPF").value_or("") != kCpf) break;
        out += r->GetTrimmed(field).value_or("?").substr(0, 2) + " ";
        if (!a.Skip(1).ok()) break;
      }
      fresh.Close(store::WorkAreaId::OfTable(table));
    }
    return out;
  }
};

TEST_F(ApplyFaultTest, FailedWriteLeavesOldOrNewNeverAMix) {
  WriteFile("/src/OLD.DEC", Declaration({Payment("P1"), Asset("A1"), Asset("A2")}));
  WriteFile("/src/NEW.DEC",
            Declaration({Payment("Q1"), Payment("Q2"), Asset("B1"), Asset("B2"), Asset("B3")}));
  ASSERT_TRUE(ImportFile(ctx, areas, "/src/OLD.DEC", ImportMode::kWhole, {}).ok());
  areas.CloseAll();
  const std::string old_state = State();
  ASSERT_EQ(old_state, "|A1 A2 |P1 ");
  const std::string new_state = "|B1 B2 B3 |Q1 Q2 ";
  bool finished = false;
  for (int n = 1; n < 400 && !finished; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(ImportFile(ctx, areas, "/src/OLD.DEC", ImportMode::kWhole, {}).ok());
    areas.CloseAll();
    platform::FaultEnv faulty(env);
    store::OpenerContext fctx = ContextOver(faulty);
    faulty.FailNth(platform::FaultEnv::Op::kWrite, n);
    {
      store::WorkAreas fareas;
      Result<ImportOutcome> r = ImportFile(fctx, fareas, "/src/NEW.DEC", ImportMode::kWhole, {});
      finished = r.ok() && faulty.count(platform::FaultEnv::Op::kWrite) < n;
      fareas.CloseAll();
      EXPECT_EQ(IndexDamage(), "") << (r.ok() ? "ok" : r.status().ToString());
      const std::string now = State();
      if (r.ok()) {
        EXPECT_EQ(now, new_state);
      } else {
        EXPECT_EQ(now, old_state) << r.status().ToString();
      }
    }
  }
  EXPECT_TRUE(finished) << "the import never ran without a failure";
}

// An import killed half-way over an existing taxpayer left some tables with
// the old declaration and others with the new one (the rollback journal
// covered one table at a time). The machine stops after every possible number
// of writes of a two-taxpayer import; the next run completes or forgets it,
// and then each taxpayer holds the old declaration in every table, or the new
// one in every table.
constexpr char kCpfB[] = "11144477735";

// The file with taxpayer B's CPF, its control numbers and hash made again.
std::string ForTaxpayerB(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < file.size();) {
    const size_t end = file.find('\n', at);
    lines.push_back(file.substr(at, end - at));
    at = end + 1;
  }
  for (std::string& l : lines) {
    for (size_t at = l.find(kCpf); at != std::string::npos; at = l.find(kCpf, at + 1))
      l.replace(at, 11, kCpfB);
  }
  std::vector<std::string_view> hashed;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string& l = lines[i];
    l.replace(l.size() - kControlNumberLength, kControlNumberLength, ControlNumberFor(l));
    hashed.push_back(l);
  }
  lines[0].replace(kHeaderHashStart, kControlNumberLength, HeaderHashFor(hashed));
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class ImportCrashTest : public ApplyFaultTest {
 protected:
  // Table number -> the taxpayer's live records (raw bytes) in record order,
  // for every declaration table of the folder.
  using Tables = std::map<int, std::vector<std::string>>;
  Tables TaxpayerTables(const std::string& cpf) {
    Tables out;
    for (int n = 1; n <= 21; ++n) {
      const store::TableDef* def = store::FindTable(n);
      if (def == nullptr) continue;
      const std::string path = "/data/" + store::TableFileName(*def, ctx.names()) + ".DBF";
      if (!env.Exists(path)) continue;
      auto t = store::Table::Open(env, path, store::Sharing::kShared);
      if (!t.ok()) {
        out[n] = {"<" + t.status().ToString() + ">"};
        continue;
      }
      std::vector<std::string>& rows = out[n];
      for (uint32_t r = 1; r <= (*t)->record_count(); ++r) {
        auto rec = (*t)->Read({r});
        if (rec.ok() && !rec->deleted() && rec->GetTrimmed("CPF").value_or("") == cpf)
          rows.push_back(rec->bytes());
      }
    }
    return out;
  }
};

TEST_F(ImportCrashTest, KilledAtAnyWriteLeavesEachTaxpayerWholeOldOrWholeNew) {
  const std::string old_a = Declaration({Payment("P1"), Asset("A1"), Asset("A2")});
  const std::string new_a =
      Declaration({Payment("Q1"), Payment("Q2"), Asset("B1"), Asset("B2"), Asset("B3")});
  WriteFile("/src/OLDA.DEC", old_a);
  WriteFile("/src/OLDB.DEC", ForTaxpayerB(Declaration({Asset("C1")})));
  WriteFile("/src/NEWA.DEC", new_a);
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1"), Asset("D2")})));
  auto import_both = [&](const char* a, const char* b) {
    for (const char* f : {a, b}) {
      ASSERT_TRUE(ImportFile(ctx, areas, f, ImportMode::kWhole, {}).ok()) << f;
      areas.CloseAll();
    }
  };
  import_both("/src/OLDA.DEC", "/src/OLDB.DEC");
  const Tables old_tables_a = TaxpayerTables(kCpf), old_tables_b = TaxpayerTables(kCpfB);
  const std::map<std::string, std::string> before = Snapshot();
  import_both("/src/NEWA.DEC", "/src/NEWB.DEC");
  const Tables new_tables_a = TaxpayerTables(kCpf), new_tables_b = TaxpayerTables(kCpfB);
  ASSERT_NE(old_tables_a, new_tables_a);
  ASSERT_NE(old_tables_b, new_tables_b);

  bool finished = false;
  int mixes = 0;
  for (int n = 0; n < 2000 && !finished; ++n) {
    SCOPED_TRACE("crash after write " + std::to_string(n));
    Restore(before);
    {
      platform::FaultEnv faulty(env);
      store::OpenerContext fctx = ContextOver(faulty);
      faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 5);
      store::WorkAreas fareas;
      for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"}) {
        (void)ImportFile(fctx, fareas, f, ImportMode::kWhole, {});
        fareas.CloseAll();
      }
      finished = !faulty.crashed();
    }
    // The next run, at any station or batch.
    Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
    areas.CloseAll();
    ASSERT_TRUE(rec.ok()) << rec.status().ToString();
    const Tables a = TaxpayerTables(kCpf), b = TaxpayerTables(kCpfB);
    const bool a_whole = a == old_tables_a || a == new_tables_a;
    const bool b_whole = b == old_tables_b || b == new_tables_b;
    EXPECT_TRUE(a_whole);
    EXPECT_TRUE(b_whole);
    mixes += !a_whole + !b_whole;
    if (mixes > 3) break;
  }
  EXPECT_TRUE(finished) << "the import never ran to its end";
  // And the folder is left usable: the import runs again over it.
  Restore(before);
  import_both("/src/NEWA.DEC", "/src/NEWB.DEC");
  EXPECT_EQ(TaxpayerTables(kCpf), new_tables_a);
  EXPECT_EQ(TaxpayerTables(kCpfB), new_tables_b);
}

// A batch run keeps its tables between the files and syncs them once at its
// commit: the declarations it reported written rest on their journals until
// then. Killed after any number of writes, or failing any one write, the run
// leaves each taxpayer whole (old or new), and every taxpayer whose import was
// reported done holds the new declaration once the next run has recovered.
TEST_F(ImportCrashTest, HeldRunKilledOrFailingKeepsFinishedImportsAndNoMix) {
  WriteFile("/src/OLDA.DEC", Declaration({Payment("P1"), Asset("A1"), Asset("A2")}));
  WriteFile("/src/OLDB.DEC", ForTaxpayerB(Declaration({Asset("C1")})));
  WriteFile("/src/NEWA.DEC",
            Declaration({Payment("Q1"), Payment("Q2"), Asset("B1"), Asset("B2"), Asset("B3")}));
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1"), Asset("D2")})));
  for (const char* f : {"/src/OLDA.DEC", "/src/OLDB.DEC"}) {
    ASSERT_TRUE(ImportFile(ctx, areas, f, ImportMode::kWhole, {}).ok()) << f;
    areas.CloseAll();
  }
  const Tables old_a = TaxpayerTables(kCpf), old_b = TaxpayerTables(kCpfB);
  const std::map<std::string, std::string> before = Snapshot();
  {
    ConversionInputs in;
    HeldTables held(ctx, areas);
    in.held = &held;
    for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"})
      ASSERT_TRUE(ImportFile(ctx, areas, f, ImportMode::kWhole, in).ok()) << f;
    ASSERT_OK(held.Commit());
    areas.CloseAll();
  }
  const Tables new_a = TaxpayerTables(kCpf), new_b = TaxpayerTables(kCpfB);
  ASSERT_NE(old_a, new_a);
  ASSERT_NE(old_b, new_b);

  for (bool crash : {true, false}) {
    bool finished = false;
    int wrong = 0;
    for (int n = 1; n < 2000 && !finished && wrong <= 3; ++n) {
      SCOPED_TRACE((crash ? "crash after write " : "failed write ") + std::to_string(n));
      Restore(before);
      bool done[2] = {false, false};
      {
        platform::FaultEnv faulty(env);
        store::OpenerContext fctx = ContextOver(faulty);
        if (crash) {
          faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 5);
        } else {
          faulty.FailNth(platform::FaultEnv::Op::kWrite, n);
        }
        store::WorkAreas fareas;
        {
          ConversionInputs in;
          HeldTables held(fctx, fareas);
          in.held = &held;
          int i = 0;
          for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"})
            done[i++] = ImportFile(fctx, fareas, f, ImportMode::kWhole, in).ok();
          finished = held.Commit().ok() && done[0] && done[1] &&
                     (crash ? !faulty.crashed() : faulty.failures() == 0);
        }
        fareas.CloseAll();
      }
      Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(rec.ok()) << rec.status().ToString();
      const Tables a = TaxpayerTables(kCpf), b = TaxpayerTables(kCpfB);
      EXPECT_TRUE(done[0] ? a == new_a : (a == old_a || a == new_a));
      EXPECT_TRUE(done[1] ? b == new_b : (b == old_b || b == new_b));
      wrong +=
          !(a == new_a || (!done[0] && a == old_a)) + !(b == new_b || (!done[1] && b == old_b));
    }
    EXPECT_TRUE(finished) << "the run never went to its end";
  }
}

// A run that decides its declarations in groups (one sync of its log for
// several) tells a declaration durable only once its group is synced, and
// writes the register record, which no rollback journal covers, only then.
// Killed after any number of writes, or failing any one write, sync or
// truncation, every taxpayer told durable holds the new declaration once the
// next run has recovered, and every other one is whole: old or new.
TEST_F(ImportCrashTest, GroupedRunTellsOnlyDurableDeclarationsAndKeepsEachWhole) {
  WriteFile("/src/OLDA.DEC", Declaration({Payment("P1"), Asset("A1"), Asset("A2")}));
  WriteFile("/src/OLDB.DEC", ForTaxpayerB(Declaration({Asset("C1")})));
  WriteFile("/src/NEWA.DEC",
            Declaration({Payment("Q1"), Payment("Q2"), Asset("B1"), Asset("B2"), Asset("B3")}));
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1"), Asset("D2")})));
  const std::map<std::string, std::string> pristine = Snapshot();
  // Taxpayers already registered (their records updated) and new ones (appended).
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "registered taxpayers" : "new taxpayers");
    Restore(pristine);
    for (const char* f : {"/src/OLDA.DEC", "/src/OLDB.DEC"}) {
      if (!registered) break;
      ASSERT_TRUE(ImportFile(ctx, areas, f, ImportMode::kWhole, {}).ok()) << f;
      areas.CloseAll();
    }
    const Tables old_a = TaxpayerTables(kCpf), old_b = TaxpayerTables(kCpfB);
    const std::map<std::string, std::string> before = Snapshot();
    HeldTables::Limits grouped;
    grouped.group_declarations = 2;
    grouped.group_ms = 3600 * 1000;
    Tables new_a, new_b;
    {
      ConversionInputs in;
      HeldTables held(ctx, areas, grouped);
      std::set<std::string> told;
      held.OnDurable(
          [&](const std::vector<std::string>& cpfs) { told.insert(cpfs.begin(), cpfs.end()); });
      in.held = &held;
      ASSERT_TRUE(ImportFile(ctx, areas, "/src/NEWA.DEC", ImportMode::kWhole, in).ok());
      // Logged, not yet durable: neither told nor in the register.
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(env.Exists(RunJournalPath("/data")));
      // (a new taxpayer has no register record yet)
      const auto register_of = [](const Tables& t) {
        const auto it = t.find(9);
        return it == t.end() ? Tables::mapped_type{} : it->second;
      };
      EXPECT_EQ(register_of(TaxpayerTables(kCpf)), register_of(old_a));
      ASSERT_TRUE(ImportFile(ctx, areas, "/src/NEWB.DEC", ImportMode::kWhole, in).ok());
      EXPECT_EQ(told, (std::set<std::string>{kCpf, kCpfB}));
      ASSERT_OK(held.Commit());
      EXPECT_FALSE(env.Exists(RunJournalPath("/data")));
      areas.CloseAll();
      new_a = TaxpayerTables(kCpf);
      new_b = TaxpayerTables(kCpfB);
    }
    ASSERT_NE(old_a, new_a);
    ASSERT_NE(old_b, new_b);

    for (const PlannedFault& fault :
         {PlannedFault{"crash after write", true, platform::FaultEnv::Op::kWrite},
          PlannedFault{"failed write", false, platform::FaultEnv::Op::kWrite},
          PlannedFault{"failed sync", false, platform::FaultEnv::Op::kSync},
          PlannedFault{"failed truncation", false, platform::FaultEnv::Op::kTruncate}}) {
      bool finished = false;
      int wrong = 0;
      for (int n = 1; n < 2000 && !finished && wrong <= 3; ++n) {
        SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(n));
        Restore(before);
        std::set<std::string> told;
        bool done[2] = {false, false};
        {
          platform::FaultEnv faulty(env);
          store::OpenerContext fctx = ContextOver(faulty);
          fault.PlanOn(faulty, n);
          store::WorkAreas fareas;
          {
            ConversionInputs in;
            HeldTables held(fctx, fareas, grouped);
            held.OnDurable([&](const std::vector<std::string>& cpfs) {
              told.insert(cpfs.begin(), cpfs.end());
            });
            in.held = &held;
            int i = 0;
            for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"})
              done[i++] = ImportFile(fctx, fareas, f, ImportMode::kWhole, in).ok();
            finished = held.Commit().ok() && done[0] && done[1] &&
                       (fault.crash ? !faulty.crashed() : faulty.failures() == 0);
          }
          fareas.CloseAll();
        }
        Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
        areas.CloseAll();
        ASSERT_TRUE(rec.ok()) << rec.status().ToString();
        const Tables a = TaxpayerTables(kCpf), b = TaxpayerTables(kCpfB);
        // A table file the run created, with none of the taxpayers' rows, is no change.
        const auto rows_of = [](Tables t) {
          std::erase_if(t, [](const auto& table) { return table.second.empty(); });
          return t;
        };
        const bool a_ok =
            rows_of(a) == rows_of(new_a) || (!told.count(kCpf) && rows_of(a) == rows_of(old_a));
        const bool b_ok =
            rows_of(b) == rows_of(new_b) || (!told.count(kCpfB) && rows_of(b) == rows_of(old_b));
        EXPECT_TRUE(a_ok) << "told: " << told.count(kCpf);
        EXPECT_TRUE(b_ok) << "told: " << told.count(kCpfB);
        // Told durable only what ImportFile reported done.
        EXPECT_TRUE(!told.count(kCpf) || done[0]);
        EXPECT_TRUE(!told.count(kCpfB) || done[1]);
        wrong += !a_ok + !b_ok;
      }
      EXPECT_TRUE(finished) << "the run never went to its end";
    }
  }
}

// A loss of power instead of a kill: each file keeps what was synced and a
// prefix of the rest, the folder the names it had at its last sync and a
// prefix of the changes since. A grouped run re-importing two registered
// taxpayers (their slots overwritten, its rollback journals grown), the power
// cut after every write with several choices of what the disk had written
// back: after the next run's recovery a taxpayer told durable holds the new
// declaration, and every one is whole.
TEST_F(ImportCrashTest, GroupedRunCutByAPowerLossKeepsEachWhole) {
  WriteFile("/src/OLDA.DEC", Declaration({Payment("P1"), Asset("A1"), Asset("A2")}));
  WriteFile("/src/OLDB.DEC", ForTaxpayerB(Declaration({Payment("S1"), Asset("C1")})));
  WriteFile("/src/NEWA.DEC", Declaration({Payment("Q1"), Asset("B1")}));
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1"), Asset("D2")})));
  for (const char* f : {"/src/OLDA.DEC", "/src/OLDB.DEC"}) {
    ASSERT_TRUE(ImportFile(ctx, areas, f, ImportMode::kWhole, {}).ok()) << f;
    areas.CloseAll();
  }
  const auto rows_of = [](Tables t) {
    std::erase_if(t, [](const auto& table) { return table.second.empty(); });
    return t;
  };
  const Tables old_a = rows_of(TaxpayerTables(kCpf)), old_b = rows_of(TaxpayerTables(kCpfB));
  const std::map<std::string, std::string> before = Snapshot();
  HeldTables::Limits grouped;
  grouped.group_declarations = 2;
  grouped.group_ms = 3600 * 1000;
  struct Outcome {
    std::set<std::string> told;
    bool finished = false;
  };
  // Both files in one grouped run over `over`, stopped after `writes` writes
  // (none: to its end).
  const auto run = [&](platform::Env& over, int writes) {
    Outcome out;
    platform::FaultEnv faulty(over);
    store::OpenerContext fctx = ContextOver(faulty);
    if (writes >= 0) faulty.CrashAfterWrites(writes, writes % 3 == 0 ? 0 : 5);
    store::WorkAreas fareas;
    {
      ConversionInputs in;
      HeldTables held(fctx, fareas, grouped);
      held.OnDurable(
          [&](const std::vector<std::string>& cpfs) { out.told.insert(cpfs.begin(), cpfs.end()); });
      in.held = &held;
      bool done = true;
      for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"})
        done &= ImportFile(fctx, fareas, f, ImportMode::kWhole, in).ok();
      out.finished = held.Commit().ok() && done && !faulty.crashed();
    }
    fareas.CloseAll();
    return out;
  };
  ASSERT_TRUE(run(env, -1).finished);
  const Tables new_a = rows_of(TaxpayerTables(kCpf)), new_b = rows_of(TaxpayerTables(kCpfB));
  ASSERT_NE(new_a, old_a);
  ASSERT_NE(new_b, old_b);

  bool finished = false;
  int wrong = 0;
  for (int n = 0; n < 3000 && !finished && wrong <= 3; ++n) {
    for (uint32_t seed = 0; seed < 4; ++seed) {
      SCOPED_TRACE("power cut at write " + std::to_string(n) + ", disk choice " +
                   std::to_string(seed));
      Restore(before);
      Outcome out;
      {
        platform::PowerCutEnv power(env, "/data");
        out = run(power, n);
        finished = out.finished;
        // 0: only what was synced; 1: every byte written; else a prefix of each file's changes.
        ASSERT_OK(power.Cut(seed == 0 ? platform::PowerCutEnv::Keep(platform::PowerCutEnv::KeepNone)
                            : seed == 1
                                ? platform::PowerCutEnv::Keep(platform::PowerCutEnv::KeepAll)
                                : platform::PowerCutEnv::KeepRandomPrefixes(seed * 7919 + n)));
      }
      Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(rec.ok()) << rec.status().ToString();
      const Tables a = rows_of(TaxpayerTables(kCpf)), b = rows_of(TaxpayerTables(kCpfB));
      const bool a_ok = a == new_a || (!out.told.count(kCpf) && a == old_a);
      const bool b_ok = b == new_b || (!out.told.count(kCpfB) && b == old_b);
      EXPECT_TRUE(a_ok) << "told: " << out.told.count(kCpf);
      EXPECT_TRUE(b_ok) << "told: " << out.told.count(kCpfB);
      EXPECT_EQ(IndexDamage(), "");
      wrong += !a_ok + !b_ok;
    }
  }
  EXPECT_TRUE(finished) << "the run never went to its end";
}

// The rollback journals of a held run's tables are made durable by one sync
// (of the file system, or on a network share of each journal and then the
// folder) after the declaration's image is ready and before its tables are
// written, and at the commit every table is made durable before the first
// journal goes, the journals' removal before the run log's. Whatever sync,
// folder sync or removal fails: a taxpayer told durable holds the new
// declaration after the next run's recovery; a failure of the journals' sync
// writes nothing of that declaration (it stays old, its image out of the log)
// and the run goes on with the next.
TEST_F(ImportCrashTest, HeldRunSyncsItsJournalsBeforeItsTablesAndDropsTheLogLast) {
  WriteFile("/src/NEWA.DEC", Declaration({Payment("Q1"), Asset("B1"), Asset("B2")}));
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1")})));
  const Tables old_a = TaxpayerTables(kCpf), old_b = TaxpayerTables(kCpfB);
  const std::map<std::string, std::string> before = Snapshot();
  HeldTables::Limits grouped;
  grouped.group_declarations = 2;
  grouped.group_ms = 3600 * 1000;
  struct Run {
    std::set<std::string> told;
    bool done[2] = {false, false};
    bool finished = false;
    std::string failed_on;  // the file or folder of the failed call
  };
  // Both files imported in one grouped run over `faulty` as `plan` sets it;
  // with `killed` the run is killed as soon as the first file failed.
  const auto run = [&](const std::function<void(platform::FaultEnv&)>& plan, bool killed = false) {
    Restore(before);
    Run r;
    platform::FaultEnv faulty(env);
    store::OpenerContext fctx = ContextOver(faulty);
    plan(faulty);
    store::WorkAreas fareas;
    {
      ConversionInputs in;
      HeldTables held(fctx, fareas, grouped);
      held.OnDurable([&](const std::vector<std::string>& cpfs) {
        r.told.insert(cpfs.begin(), cpfs.end());
      });
      in.held = &held;
      int i = 0;
      for (const char* f : {"/src/NEWA.DEC", "/src/NEWB.DEC"}) {
        r.done[i++] = ImportFile(fctx, fareas, f, ImportMode::kWhole, in).ok();
        if (killed && !r.done[0]) {
          faulty.Clear();
          faulty.CrashAfterWrites(0);
        }
      }
      r.finished = held.Commit().ok() && faulty.failures() == 0;
      faulty.Clear();
    }
    fareas.CloseAll();
    return r;
  };
  // Whether a table file of the folder has a record of `cpf`, read as it
  // lies (the run holds the tables).
  const auto TablesHold = [&](const std::string& cpf) {
    Result<std::vector<platform::DirEntry>> files = env.ListDir("/data");
    for (const platform::DirEntry& e : files.ok() ? *files : std::vector<platform::DirEntry>{}) {
      if (!e.name.ends_with(".DBF")) continue;
      Result<std::string> bytes = platform::ReadWholeFile(env, "/data/" + e.name);
      if (bytes.ok() && bytes->find(cpf) != std::string::npos) return true;
    }
    return false;
  };
  const auto recover = [&] {
    Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
    areas.CloseAll();
    return rec.status();
  };
  const auto rows_of = [](Tables t) {
    std::erase_if(t, [](const auto& table) { return table.second.empty(); });
    return t;
  };
  struct Fault {
    const char* name;
    platform::FaultEnv::Op op;
    bool from;  // every call from the nth on fails (the machine stopped there)
  };
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network share" : "local disk");
    env.SetNetwork("/data", network);
    ASSERT_TRUE(run([](platform::FaultEnv&) {}).finished);
    const Tables new_a = rows_of(TaxpayerTables(kCpf)), new_b = rows_of(TaxpayerTables(kCpfB));
    ASSERT_NE(new_a, rows_of(old_a));
    ASSERT_NE(new_b, rows_of(old_b));
    for (const Fault& fault : {Fault{"failed sync", platform::FaultEnv::Op::kSync, false},
                               Fault{"failed folder sync", platform::FaultEnv::Op::kSyncDir, false},
                               Fault{"removals stopped", platform::FaultEnv::Op::kRemove, true}}) {
      bool finished = false;
      for (int n = 1; n < 200 && !finished; ++n) {
        SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(n));
        std::string failed_on;
        bool tables_had_a = false;  // when the failed call came
        const auto plan = [&](platform::FaultEnv& faulty) {
          if (fault.from) {
            faulty.FailFrom(fault.op, n);
          } else {
            faulty.FailNth(fault.op, n);
          }
          faulty.BeforeNth(fault.op, n, [&](const std::string& what) {
            failed_on = what;
            tables_had_a = TablesHold(kCpf);
          });
        };
        const Run r = run(plan);
        finished = r.finished;
        ASSERT_OK(recover());
        const Tables a = rows_of(TaxpayerTables(kCpf)), b = rows_of(TaxpayerTables(kCpfB));
        EXPECT_TRUE(a == new_a || (!r.told.count(kCpf) && a == rows_of(old_a)));
        EXPECT_TRUE(b == new_b || (!r.told.count(kCpfB) && b == rows_of(old_b)));
        // The sync of the first declaration's rollback journals failed.
        if (!fault.from && !r.done[0] && (failed_on == "/data" || failed_on.ends_with(".DBF.JNL"))) {
          EXPECT_EQ(a, rows_of(old_a)) << "failed on " << failed_on;
          EXPECT_FALSE(tables_had_a) << "a table written before its journal was durable";
          EXPECT_TRUE(r.done[1]);
          EXPECT_EQ(b, new_b);
          // Killed right after that failure: the log holds nothing of it.
          run(plan, /*killed=*/true);
          ASSERT_OK(recover());
          EXPECT_EQ(rows_of(TaxpayerTables(kCpf)), rows_of(old_a)) << "killed after " << failed_on;
        }
      }
      EXPECT_TRUE(finished);
    }
  }
  env.SetNetwork("/data", false);
}

// A batch run let its tables go only on its time or count bound: a station
// waiting to load a declaration waited up to a second (or 500 declarations).
// Now the waiter's mark on any table of the run (one it holds exclusively or
// the declaration table it has shared) makes the run commit and let every
// table go at the end of the declaration it is writing.
TEST_F(ApplyFaultTest, HeldRunLetsAWaitingStationInAfterOneDeclaration) {
  WriteFile("/src/NEWA.DEC", Declaration({Payment("Q1"), Asset("B1")}));
  WriteFile("/src/NEWB.DEC", ForTaxpayerB(Declaration({Payment("R1"), Asset("D1")})));
  WriteFile("/src/NEWC.DEC", ForTaxpayerB(Declaration({Payment("S1"), Asset("E1")})));
  auto path_of = [&](int n) {
    return "/data/" + store::TableFileName(*store::FindTable(n), ctx.names()) + ".DBF";
  };
  for (int marked : {0, 4, 1}) {
    SCOPED_TRACE("waiting for table " + std::to_string(marked));
    store::WorkAreas run_areas;
    HeldTables::Limits limits;
    limits.max_yield_ms = 200;
    HeldTables held(ctx, run_areas, limits);
    ConversionInputs in;
    in.held = &held;
    ASSERT_TRUE(ImportFile(ctx, run_areas, "/src/NEWA.DEC", ImportMode::kWhole, in).ok());
    const int waited_for = marked == 0 ? 4 : marked;
    // The other station: refused at first, it marks the table as it waits.
    auto waiter = store::LockFile::Open(env, path_of(waited_for));
    ASSERT_TRUE(waiter.ok());
    EXPECT_TRUE(store::Table::Open(env, path_of(waited_for), store::Sharing::kExclusive)
                    .status()
                    .IsLocked());
    if (marked != 0) {
      ASSERT_TRUE((*waiter)->MarkWaiting().ok());
    }
    ASSERT_TRUE(ImportFile(ctx, run_areas, "/src/NEWB.DEC", ImportMode::kWhole, in).ok());
    auto turn = store::Table::Open(env, path_of(waited_for), store::Sharing::kExclusive);
    if (marked == 0) {
      // Nobody waits: the run holds on.
      EXPECT_TRUE(turn.status().IsLocked());
    } else {
      ASSERT_TRUE(turn.ok()) << turn.status().ToString();
      // Committed: no declaration journal left.
      for (const char* cpf : {kCpf, kCpfB})
        EXPECT_FALSE(env.Exists(DeclarationJournalPath("/data", cpf)));
      (*waiter)->UnmarkWaiting();
      // The run waits its turn in its own next declaration.
      turn->reset();
    }
    ASSERT_TRUE(ImportFile(ctx, run_areas, "/src/NEWC.DEC", ImportMode::kWhole, in).ok());
    ASSERT_TRUE(held.Commit().ok());
    run_areas.CloseAll();
  }
}

// A station waiting for a shared open of a table a batch run held (a print
// run, a report, another import reading the register) left no waiting mark: the
// run went on to its time bound, several declarations, before letting it go.
// Its wait now marks the table, and the run lets every table go at the end of
// the declaration it is writing: the station has the table after at most one
// more declaration.
TEST_F(ApplyFaultTest, HeldRunLetsAStationWaitingForASharedOpenInAfterOneDeclaration) {
  WriteFile("/src/NEWA.DEC", Declaration({Payment("Q1"), Asset("B1")}));
  // Taxpayers in turn, each file another content.
  std::vector<std::string> next;
  for (int i = 0; i < 6; ++i) {
    const std::string body =
        Declaration({Payment("R" + std::to_string(i)), Asset("D" + std::to_string(i))});
    const std::string path = "/src/NEXT" + std::to_string(i) + ".DEC";
    WriteFile(path, i % 2 == 0 ? ForTaxpayerB(body) : body);
    next.push_back(path);
  }
  for (int table : {4, 6}) {
    SCOPED_TRACE("waiting for table " + std::to_string(table));
    store::WorkAreas run_areas;
    HeldTables::Limits limits;
    limits.max_yield_ms = 200;
    HeldTables held(ctx, run_areas, limits);
    ConversionInputs in;
    in.held = &held;
    ASSERT_TRUE(ImportFile(ctx, run_areas, "/src/NEWA.DEC", ImportMode::kWhole, in).ok());
    ASSERT_TRUE(held.holds(table));

    // The other station, with its own context: while it waits, the run goes on
    // writing declarations, one at each poll of the wait.
    store::RecordingWaitObserver station_wait;
    store::OpenerContext station(env, sink, station_wait);
    station.terminal = "02";
    station.installation_folder = ctx.installation_folder;
    station.data_folder = ctx.data_folder;
    station.work_folder = ctx.work_folder;
    store::WorkAreas station_areas;
    size_t written = 0;
    station_wait.on_poll = [&](int) {
      if (written < next.size()) {
        EXPECT_TRUE(ImportFile(ctx, run_areas, next[written], ImportMode::kWhole, in).ok());
        ++written;
      }
      return false;
    };
    const Status got = internal::OpenSharedWaiting(station, station_areas, table);
    EXPECT_EQ(written, 1u);
    ASSERT_TRUE(got.ok()) << got.ToString();
    EXPECT_NE(station_areas.Get(store::WorkAreaId::OfTable(table)), nullptr);
    // The run committed for it: no declaration journal left.
    for (const char* cpf : {kCpf, kCpfB})
      EXPECT_FALSE(env.Exists(DeclarationJournalPath("/data", cpf)));
    station_areas.CloseAll();
    // The run takes the tables again for its next declaration.
    ASSERT_TRUE(ImportFile(ctx, run_areas, next.back(), ImportMode::kWhole, in).ok());
    ASSERT_TRUE(held.Commit().ok());
    run_areas.CloseAll();
  }
}

// Fault: a batch import printed "convertido" and exited 1 because another
// process's start-up completed its intent log while it was writing (the
// log's tables were free for a moment). A log is now held by its writer
// (a lock on the file) from before its name appears to its removal: the
// start of another station passes it over, a load or an import of the
// taxpayer is told it is being written, and once the writer is gone the log
// is completed as before.
// Fault: one of eight stations saving at once failed "D….JNL.<pid>-0.tmp~:
// locked by another station": another station's start-up took the log's
// temporary, created and not yet locked, for one a dead writer had left, and
// held it to remove it. The writer now writes its log under another name.
TEST_F(ImportCrashTest, ALogWhoseTemporaryAnotherStationTookIsWrittenUnderAnother) {
  const std::string path = DeclarationJournalPath("/data", kCpf);
  platform::FaultEnv faulty(env);
  faulty.FailNth(platform::FaultEnv::Op::kLock, 1, StatusCode::kLocked);
  Result<JournalHold> writer = WriteHeldJournal(faulty, path, {DeclarationImage{kCpf, {}}});
  ASSERT_TRUE(writer.ok()) << writer.status().ToString();
  EXPECT_TRUE(writer->held());
  EXPECT_EQ(faulty.count(platform::FaultEnv::Op::kLock), 2);
  Result<std::vector<platform::DirEntry>> entries = env.ListDir("/data");
  ASSERT_TRUE(entries.ok());
  for (const platform::DirEntry& e : *entries)
    EXPECT_FALSE(IsLeftTemporaryJournal(e.name)) << e.name;
  Result<std::optional<DeclarationImage>> read = ReadDeclarationJournal(env, path);
  ASSERT_TRUE(read.ok() && read->has_value());
  EXPECT_EQ((*read)->cpf, kCpf);
  writer->Release();
}

// Fault: one of eight stations saving at once failed "o salvamento parou:
// NotFound": another station's start-up took the log's temporary before its
// writer locked it, removed it and let it go, and the writer's lock then held
// a file with no name, whose rename failed. The writer now starts over.
TEST_F(ImportCrashTest, ALogWhoseTemporaryAnotherStationRemovedIsWrittenUnderAnother) {
  const std::string path = DeclarationJournalPath("/data", kCpf);
  platform::FaultEnv racing(env);
  // The other station's start-up takes the temporary, removes it and lets it
  // go, all between its creation and its writer's lock.
  racing.BeforeNth(platform::FaultEnv::Op::kLock, 1,
                   [&](const std::string& temp) { EXPECT_TRUE(env.Remove(temp).ok()) << temp; });
  Result<JournalHold> writer = WriteHeldJournal(racing, path, {DeclarationImage{kCpf, {}}});
  ASSERT_TRUE(writer.ok()) << writer.status().ToString();
  EXPECT_TRUE(writer->held());
  Result<std::optional<DeclarationImage>> read = ReadDeclarationJournal(env, path);
  ASSERT_TRUE(read.ok() && read->has_value());
  EXPECT_EQ((*read)->cpf, kCpf);
  writer->Release();
}

TEST_F(ImportCrashTest, ALogWhoseWriterLivesIsLeftToIt) {
  WriteFile("/src/OLD.DEC", Declaration({Payment("P1"), Asset("A1")}));
  WriteFile("/src/NEW.DEC", Declaration({Payment("Q1"), Asset("B1"), Asset("B2")}));
  ASSERT_TRUE(ImportFile(ctx, areas, "/src/NEW.DEC", ImportMode::kWhole, {}).ok());
  areas.CloseAll();
  const Tables new_tables = TaxpayerTables(kCpf);
  ASSERT_TRUE(ImportFile(ctx, areas, "/src/OLD.DEC", ImportMode::kWhole, {}).ok());
  areas.CloseAll();
  const Tables old_tables = TaxpayerTables(kCpf);

  DeclarationImage image{kCpf, {}};
  for (const auto& [number, records] : new_tables) {
    if (number != 1 && number != 9 && records != old_tables.at(number))
      image.tables.push_back({number, false, records});
  }
  image.tables.push_back({1, true, new_tables.at(1)});
  image.tables.push_back({9, true, new_tables.at(9)});
  const std::string path = DeclarationJournalPath("/data", kCpf);
  Result<JournalHold> writer = WriteHeldJournal(env, path, {image});
  ASSERT_TRUE(writer.ok()) << writer.status().ToString();

  Result<std::vector<std::string>> at_start = RecoverInterruptedImports(ctx, areas);
  ASSERT_TRUE(at_start.ok()) << at_start.status().ToString();
  EXPECT_TRUE(at_start->empty());
  EXPECT_TRUE(RecoverInterruptedImport(ctx, areas, kCpf).status().IsLocked());
  EXPECT_TRUE(WriteHeldJournal(env, path, {image}).status().IsLocked());
  areas.CloseAll();
  EXPECT_TRUE(env.Exists(path));
  EXPECT_EQ(TaxpayerTables(kCpf), old_tables);

  writer->Release();  // the writer is gone
  at_start = RecoverInterruptedImports(ctx, areas);
  areas.CloseAll();
  ASSERT_TRUE(at_start.ok()) << at_start.status().ToString();
  EXPECT_EQ(*at_start, std::vector<std::string>{kCpf});
  EXPECT_FALSE(env.Exists(path));
  EXPECT_EQ(TaxpayerTables(kCpf), new_tables);
}

// Fault: no folder was ever synced, so a power cut could lose the rename that
// commits a log or the removal that ends it. An import now syncs the data
// folder, and a failure of that sync (or of a table's) leaves the taxpayer
// old or new as any other failure does.
TEST_F(ApplyFaultTest, AnImportSyncsItsFolderAndSurvivesAFailedSync) {
  WriteFile("/src/OLD.DEC", Declaration({Payment("P1"), Asset("A1"), Asset("A2")}));
  WriteFile("/src/NEW.DEC", Declaration({Payment("Q1"), Asset("B1")}));
  const std::string new_state = "|B1 |Q1 ";
  for (platform::FaultEnv::Op op :
       {platform::FaultEnv::Op::kSyncDir, platform::FaultEnv::Op::kSync}) {
    bool finished = false;
    for (int n = 1; n < 100 && !finished; ++n) {
      SCOPED_TRACE(std::string(platform::FaultOpName(op)) + " " + std::to_string(n));
      ASSERT_TRUE(ImportFile(ctx, areas, "/src/OLD.DEC", ImportMode::kWhole, {}).ok());
      areas.CloseAll();
      platform::FaultEnv faulty(env);
      store::OpenerContext fctx = ContextOver(faulty);
      faulty.FailNth(op, n);
      store::WorkAreas fareas;
      Result<ImportOutcome> r = ImportFile(fctx, fareas, "/src/NEW.DEC", ImportMode::kWhole, {});
      fareas.CloseAll();
      finished = faulty.failures() == 0;
      if (finished) {
        EXPECT_GT(faulty.count(platform::FaultEnv::Op::kSyncDir), 0);
      }
      Result<std::vector<std::string>> next = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(next.ok()) << next.status().ToString();
      const std::string now = State();
      EXPECT_TRUE(now == "|A1 A2 |P1 " || now == new_state) << now;
      if (r.ok()) {
        EXPECT_EQ(now, new_state);
      }
      EXPECT_EQ(IndexDamage(), "");
    }
    EXPECT_TRUE(finished);
  }
}

}  // namespace
}  // namespace dodu::import
