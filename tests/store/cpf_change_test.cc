// The CPF change across the declaration tables: all or none.
#include "store/cpf_change.h"

#include <gtest/gtest.h>

#include "core/ids.h"
#include "platform/fault_env.h"
#include "store/maintenance_messages.h"
#include "store/maintenance_testutil.h"
#include "store/upgrade.h"

namespace dodu::store {
namespace {

using testing::AppendTo;
using testing::ExpectIndexFresh;

std::string ValidCpf(const std::string& base9) { return base9 + *core::CpfDigits(base9); }

class CpfChangeTest : public testing::OpenerFixture {
 protected:
  CpfChangeTest() : old_cpf(ValidCpf("111444777")), new_cpf(ValidCpf("529982247")) {}

  std::string Path(int n) { return "/data/" + TableFileName(*FindTable(n), ctx.names()) + ".DBF"; }
  // One record of `cpf` in every table 01..21 (two in 21) and one of another.
  void Fill() {
    {
      WorkAreas a;
      for (int n = 1; n <= 21; ++n) OPENER_ASSERT_OK(ABERTURA(ctx, a, n));
    }
    for (int n = 1; n <= 21; ++n) {
      AppendTo(env, Path(n), {{"CPF", old_cpf}});
      AppendTo(env, Path(n), {{"CPF", "00000000191"}});
    }
    AppendTo(env, Path(21), {{"CPF", old_cpf}, {"COD_CONTA", "7"}});
    // Index files made to agree with the records written behind the opener.
    WorkAreas a;
    for (int n = 1; n <= 21; ++n) OPENER_ASSERT_OK(ABERTURA(ctx, a, n));
  }
  int CountOf(int n, const std::string& cpf) {
    int c = 0;
    for (const std::string& img : testing::RecordImages(env, Path(n))) c += img.substr(1, 11) == cpf;
    return c;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& b : sink.boxes) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }

  // The fixture's context over another Env (a fault-injecting one).
  OpenerContext ContextOver(platform::Env& other) {
    OpenerContext c(other, sink, wait);
    c.terminal = ctx.terminal;
    c.installation_folder = ctx.installation_folder;
    c.data_folder = ctx.data_folder;
    c.work_folder = ctx.work_folder;
    return c;
  }

  std::string old_cpf, new_cpf;
  WorkAreas areas;
};

TEST_F(CpfChangeTest, ChangesEveryTableTheRuralAccountsIncluded) {
  // Fault: table 21 (the rural bank accounts) was never changed and kept the
  // old CPF, so the declaration lost its accounts.
  Fill();
  Result<CpfChangeResult> r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->outcome, CpfChangeOutcome::kChanged);
  EXPECT_EQ(r->records, 22);
  for (int n = 1; n <= 21; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(CountOf(n, old_cpf), 0);
    EXPECT_EQ(CountOf(n, new_cpf), n == 21 ? 2 : 1);
    EXPECT_EQ(CountOf(n, "00000000191"), 1);
  }
  EXPECT_EQ(Texts(), std::vector<std::string>{"Pronto. CPF Trocado!"});
  areas.CloseAll();
  for (int n = 1; n <= 21; ++n) {
    const TableDef* def = FindTable(n);
    for (const IndexFile& f : CatalogueIndexFiles(ctx, *def, Path(n))) {
      ExpectIndexFresh(env, Path(n), f.path, f.expression);
    }
  }
}

TEST_F(CpfChangeTest, OneBusyTableChangesNothing) {
  // Fault: the register was changed first and tables another station held
  // were passed over in silence, leaving the declaration split over two CPFs
  // while the box said "Pronto. CPF Trocado!".
  Fill();
  Result<std::unique_ptr<Table>> other = Table::Open(env, Path(13), Sharing::kShared);
  ASSERT_TRUE(other.ok());
  Result<CpfChangeResult> r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->outcome, CpfChangeOutcome::kBusy);
  EXPECT_EQ(r->busy_table, "IMP1320");
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(CountOf(n, new_cpf), 0) << n;
  for (const std::string& t : Texts()) EXPECT_NE(t, msg::CpfChanged());
  // The register record is free again for the next try.
  other->reset();
  r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->outcome, CpfChangeOutcome::kChanged);
}

TEST_F(CpfChangeTest, RefusesWhatCannotBeChanged) {
  Fill();
  const std::string third = ValidCpf("123456789");
  AppendTo(env, Path(9), {{"CPF", third}});
  struct Case {
    std::string from, to;
    CpfChangeOutcome want;
    std::string box;
  } cases[] = {
      {old_cpf, third, CpfChangeOutcome::kNewExists, msg::NewCpfExists()},
      {ValidCpf("987654321"), new_cpf, CpfChangeOutcome::kOldNotFound, msg::OldCpfNotFound()},
      {old_cpf, "52998224700", CpfChangeOutcome::kInvalidNew, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    sink.boxes.clear();
    Result<CpfChangeResult> r = ChangeCpf(ctx, areas, c.from, c.to);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(r->outcome, c.want);
    ASSERT_EQ(sink.boxes.size(), 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(sink.boxes[0].lines[0], c.box);
    }
  }
  EXPECT_EQ(CountOf(2, old_cpf), 1);
}

// A register record of the new CPF missing from the register's CPF order
// (damage under an intact stamp): the change found no such CPF and gave the
// old declaration the new CPF, two register records for one CPF. In a register
// too large for every seek to check its order whole, the change now checks it
// and stops with "index damaged", nothing changed.
TEST_F(CpfChangeTest, NewCpfMissingFromTheRegisterOrderIsNotDoubled) {
  Fill();
  const std::string third = ValidCpf("123456789");
  {
    auto reg = Table::Open(env, Path(9), Sharing::kExclusive);
    ASSERT_TRUE(reg.ok());
    for (uint32_t i = 0; i < WorkArea::kVerifiedSeekRecords + 8; ++i) {
      Record r = (*reg)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", std::to_string(80000000000ull + i)).ok());
      ASSERT_TRUE((*reg)->Append(r).ok());
    }
  }
  AppendTo(env, Path(9), {{"CPF", third}});
  uint32_t third_at = 0;
  {
    WorkAreas a;
    OPENER_ASSERT_OK(ABERTURA(ctx, a, 9));  // the register's indexes rebuilt
    WorkArea& reg = *a.Get(kRegisterArea);
    third_at = reg.table().record_count();
    ASSERT_EQ(reg.order(0).expr().text(), "CPF");
    ASSERT_TRUE(reg.order(0).index().Remove(third, third_at).ok());
  }
  Result<CpfChangeResult> r = ChangeCpf(ctx, areas, old_cpf, third);
  ASSERT_FALSE(r.ok()) << "changed to a CPF its register order had lost";
  EXPECT_TRUE(r.status().IsCorrupt());
  EXPECT_NE(r.status().message().find("index damaged: record " + std::to_string(third_at)),
            std::string::npos)
      << r.status().ToString();
  EXPECT_EQ(CountOf(9, third), 1);
  EXPECT_EQ(CountOf(9, old_cpf), 1);
  EXPECT_EQ(CountOf(2, old_cpf), 1);
}

TEST_F(CpfChangeTest, DeclarationOpenOnARunningStationIsNotChanged) {
  Fill();
  {
    Result<std::unique_ptr<Table>> t = Table::Open(env, Path(9), Sharing::kExclusive);
    ASSERT_TRUE(t.ok());
    Record r = *(*t)->Read(RecNo{1});
    ASSERT_TRUE(r.PutText("NUSUAT", "03").ok());
    ASSERT_TRUE((*t)->Write(RecNo{1}, r).ok());
  }
  OpenerContext other(env, sink, wait);
  other.terminal = "03";
  other.installation_folder = "/inst";
  WorkAreas other_areas;
  OPENER_ASSERT_OK(ABERTURA(other, other_areas, 50));
  Result<CpfChangeResult> r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->outcome, CpfChangeOutcome::kOpenElsewhere);
  EXPECT_EQ(CountOf(9, old_cpf), 1);
  // Once terminal 03 has stopped, its NUSUAT no longer blocks.
  other_areas.CloseAll();
  r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->outcome, CpfChangeOutcome::kChanged);
}

// A write failing part way leaves some tables under the new CPF and the
// register under the old one; the same change run again completes it. Every
// write of the tables' pass and the register's first write are made to fail
// in turn, the direction of the change swapped after each completed one.
// Fault: a record written while its index entry was not (a key removed and
// not yet inserted) stayed out of the index, so the next run or a later
// change met "record not in the index".
TEST_F(CpfChangeTest, ChangeStoppedByADiskErrorCompletesWhenRunAgain) {
  Fill();
  platform::FaultEnv faulty(env);
  OpenerContext fctx = ContextOver(faulty);
  std::string from = old_cpf, to = new_cpf;
  int incomplete = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_LT(nth, 2000);
    sink.boxes.clear();
    const int failures = faulty.failures();
    faulty.FailNth(platform::FaultEnv::Op::kWrite, nth);
    Result<CpfChangeResult> r = ChangeCpf(fctx, areas, from, to);
    faulty.Clear();
    if (faulty.failures() == failures) {
      ASSERT_TRUE(r.ok()) << r.status().ToString();
      EXPECT_EQ(r->outcome, CpfChangeOutcome::kChanged) << r->error.ToString();
      ADD_FAILURE() << "the register's write was never reached";
      break;
    }
    if (!r.ok()) {
      // Failed before the first record was written: nothing changed.
      for (int n = 1; n <= 21; ++n) EXPECT_EQ(CountOf(n, to), 0) << n;
      continue;
    }
    ASSERT_EQ(r->outcome, CpfChangeOutcome::kIncomplete);
    ++incomplete;
    // Every table record changed: the failure hit the register's write, the
    // last step; the writes after it are the register's own.
    const bool last_step = r->records == 21;
    EXPECT_FALSE(r->error.ok());
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_EQ(sink.boxes.back().lines[0], msg::CpfChangeIncomplete());
    EXPECT_EQ(CountOf(9, from), 1);
    const std::string failed = r->error.ToString() + " after " + std::to_string(r->records);
    r = ChangeCpf(fctx, areas, from, to);
    ASSERT_TRUE(r.ok()) << r.status().ToString() << failed;
    ASSERT_EQ(r->outcome, CpfChangeOutcome::kChanged) << r->error.ToString() << failed;
    for (int n = 1; n <= 21; ++n) {
      EXPECT_EQ(CountOf(n, from), 0) << n;
      EXPECT_EQ(CountOf(n, to), n == 21 ? 2 : 1) << n;
    }
    std::swap(from, to);
    if (last_step) break;
  }
  EXPECT_GT(incomplete, 20);
  areas.CloseAll();
  for (int n = 1; n <= 21; ++n) {
    const TableDef* def = FindTable(n);
    for (const IndexFile& f : CatalogueIndexFiles(ctx, *def, Path(n))) {
      ExpectIndexFresh(env, Path(n), f.path, f.expression);
    }
  }
}

// A change cut short by a crash (here: a failed write, after which the change
// stops as a killed station would) was completed only if the operator thought
// of running it again; meanwhile part of the declaration sat under each CPF.
// Its intent now lets the next start complete it, at every point it can stop.
TEST_F(CpfChangeTest, ChangeCutShortIsCompletedByTheNextStart) {
  Fill();
  platform::FaultEnv faulty(env);
  OpenerContext fctx = ContextOver(faulty);
  std::string from = old_cpf, to = new_cpf;
  int completed = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_LT(nth, 2000);
    const int failures = faulty.failures();
    faulty.FailNth(platform::FaultEnv::Op::kWrite, nth);
    Result<CpfChangeResult> r = ChangeCpf(fctx, areas, from, to);
    faulty.Clear();
    if (faulty.failures() == failures) break;  // the change ran through
    const bool intent_left = env.Exists(CpfChangeIntentPath("/data", from));
    // Nothing written yet, or the intent is there to complete what was.
    if (!intent_left) {
      for (int n = 1; n <= 21; ++n) EXPECT_EQ(CountOf(n, to), 0) << n;
      continue;
    }
    // The next start is another process: its own areas, the tables reopened.
    areas.CloseAll();
    WorkAreas next;
    Result<std::vector<std::string>> done = CompleteInterruptedCpfChanges(ctx, next);
    next.CloseAll();
    ASSERT_TRUE(done.ok()) << done.status().ToString();
    EXPECT_EQ(*done, std::vector<std::string>{from});
    EXPECT_FALSE(env.Exists(CpfChangeIntentPath("/data", from)));
    for (int n = 1; n <= 21; ++n) {
      EXPECT_EQ(CountOf(n, from), 0) << n;
      EXPECT_EQ(CountOf(n, to), n == 21 ? 2 : 1) << n;
    }
    ++completed;
    std::swap(from, to);
  }
  EXPECT_GT(completed, 20);
  EXPECT_FALSE(env.Exists(CpfChangeIntentPath("/data", from)));
}

TEST_F(CpfChangeTest, IntentsOfCompletedOrDamagedChanges) {
  Fill();
  // The change completed but its intent was left: removed, nothing changed.
  ASSERT_TRUE(ChangeCpf(ctx, areas, old_cpf, new_cpf).ok());
  ASSERT_TRUE(platform::WriteFileAtomic(env, CpfChangeIntentPath("/data", old_cpf),
                                        old_cpf + " " + new_cpf + "\n")
                  .ok());
  Result<std::vector<std::string>> done = CompleteInterruptedCpfChanges(ctx, areas);
  ASSERT_TRUE(done.ok()) << done.status().ToString();
  EXPECT_TRUE(done->empty());
  EXPECT_FALSE(env.Exists(CpfChangeIntentPath("/data", old_cpf)));
  EXPECT_EQ(CountOf(9, new_cpf), 1);
  // An intent without two CPFs is reported and left for a person to see.
  ASSERT_TRUE(platform::WriteFileAtomic(env, CpfChangeIntentPath("/data", old_cpf), "lixo").ok());
  done = CompleteInterruptedCpfChanges(ctx, areas);
  EXPECT_TRUE(done.status().IsCorrupt()) << done.status().ToString();
  EXPECT_TRUE(env.Exists(CpfChangeIntentPath("/data", old_cpf)));
}

}  // namespace
}  // namespace dodu::store
