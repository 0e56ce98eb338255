// The ledger entries over real tables: the work copy, the transfer into the
// stored declaration all or nothing, the write-back, a station killed inside.
#include "declaration/ledger.h"

#include <gtest/gtest.h>

#include <map>

#include "services/reference_tables.h"
#include "declaration/record_fields.h"
#include "declaration/testutil.h"
#include "import/apply.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace ledger_test {
namespace {

using core::Decimal;
using namespace testing;

const std::string kPayer = "11222333000181";
using Snapshot = std::map<int, std::vector<std::string>>;

Snapshot TablesOf(platform::Env& env) {
  Snapshot v;
  for (int n : {1, 2, 6, 9, 13}) v[n] = RecordsOf(env, "/data", n, kCpfA);
  return v;
}

// The office: taxpayers A and B, the chart installed, A paid by a company.
void Office(platform::MemoryEnv& mem) {
  MakeFolders(mem, "", {"01", "02"});
  TwoTaxpayers(mem, "");
  services::ReferenceReport built = services::BuildReferenceTables(mem, "/inst", "");
  ASSERT_NE(built.Find(62), nullptr);
  SessionStation s(mem, "");
  Put(s, 2, kCpfA,
      {{"I1_1", "J"}, {"I1_2", "EMPRESA"}, {"I1_3", "11.222.333/0001-81"}, {"I1_4", "900"}});
}

LedgerEntry Entry(const char* code, const char* value, int from = 0, int to = 0) {
  LedgerEntry e;
  e.account = code;
  e.value = *Decimal::Parse(value);
  e.number = kPayer;
  e.source = "EMPRESA";
  e.month_from = from;
  e.month_to = to;
  return e;
}

// Option 12 at terminal 01 up to the transfer: a company's income, an
// individual's income from March to May, a payment for someone who is no
// dependant.
void TypeEntries(SessionStation& s) {
  D_ASSERT_OK(BeginLedger(s.ctx, s.areas, kCpfA));
  D_ASSERT_OK(AppendLedgerEntry(s.areas, kCpfA, Entry("1040", "1500")));
  LedgerEntry individual = Entry("2010", "500", 3, 5);
  individual.source = "PACIENTE";
  D_ASSERT_OK(AppendLedgerEntry(s.areas, kCpfA, individual));
  LedgerEntry payment = Entry("7100", "300");
  payment.dependant_cpf = "52998224725";
  D_ASSERT_OK(AppendLedgerEntry(s.areas, kCpfA, payment));
}

std::vector<LedgerAccount> Chart(SessionStation& s) {
  Result<std::vector<LedgerAccount>> c = ReadLedgerAccounts(s.ctx, s.areas);
  EXPECT_TRUE(c.ok()) << c.status().ToString();
  return c.ok() ? *c : std::vector<LedgerAccount>{};
}

std::vector<store::Record> Stored(platform::Env& env, int n, const std::string& cpf) {
  SessionStation probe(env, "", "09");
  std::vector<store::Record> out;
  EXPECT_TRUE(store::ABERTURA(probe.ctx, probe.areas, n).ok());
  store::WorkArea* a = probe.areas.Get(store::WorkAreaId::OfTable(n));
  if (a == nullptr) return out;
  for (Status st = a->Top(); st.ok() && !a->eof(); st = a->Skip()) {
    store::Record r = *a->Current();
    if (r.GetTrimmed("CPF").value_or("") == cpf) out.push_back(r);
  }
  probe.areas.CloseAll();
  return out;
}

std::string Nusuat(platform::Env& env) {
  std::vector<store::Record> r = Stored(env, 9, kCpfA);
  return r.empty() ? "?" : r[0].GetTrimmed("NUSUAT").value_or("?");
}

Decimal Number(const store::Record& r, const char* field) {
  return r.GetNumber(field).value_or(Decimal::FromInt(-1));
}

TEST(LedgerTest, TransferPostsIntoTheStoredDeclarationOnceAndEndWritesTheEntriesBack) {
  platform::MemoryEnv mem;
  ASSERT_NO_FATAL_FAILURE(Office(mem));
  SessionStation s(mem, "");
  ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
  EXPECT_EQ(Nusuat(mem), "01");
  const Snapshot b_before = [&] {
    Snapshot v;
    for (int n : {2, 6, 13}) v[n] = RecordsOf(mem, "/data", n, kCpfB);
    return v;
  }();

  Result<LedgerTransfer> t = TransferLedger(s.ctx, s.areas, kCpfA, "ANA", Chart(s));
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ(t->posting.count, 2);
  EXPECT_EQ(t->posting.messages, std::vector<std::string>{kNoDependants});

  std::vector<store::Record> income = Stored(mem, 2, kCpfA);
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(income[0].GetTrimmed("I1_1").value_or(""), "J");
  EXPECT_EQ(Number(income[0], "I1_4"), Decimal::FromInt(1500)) << "the value replaces";
  EXPECT_EQ(income[1].GetTrimmed("I1_1").value_or(""), "F");
  EXPECT_EQ(income[1].GetTrimmed("I1_2").value_or(""), "PACIENTE");
  EXPECT_EQ(Number(income[1], "I1_402"), Decimal());
  EXPECT_EQ(Number(income[1], "I1_403"), Decimal::FromInt(500));
  EXPECT_EQ(Number(income[1], "I1_405"), Decimal::FromInt(500));
  EXPECT_EQ(Number(income[1], "I1_4"), Decimal::FromInt(1500));
  EXPECT_TRUE(Stored(mem, 6, kCpfA).empty());
  std::vector<store::Record> entries = Stored(mem, 13, kCpfA);
  ASSERT_EQ(entries.size(), 3u) << "the entries are stored with the transfer";
  for (const store::Record& e : entries) EXPECT_TRUE(e.GetLogical("LANCADO").value_or(false));

  // Transferring twice posts each entry once.
  const Snapshot after = TablesOf(mem);
  t = TransferLedger(s.ctx, s.areas, kCpfA, "ANA", Chart(s));
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ(t->posting.count, 0);
  EXPECT_EQ(TablesOf(mem), after);

  D_ASSERT_OK(EndLedger(s.ctx, s.areas, kCpfA));
  EXPECT_EQ(Nusuat(mem), "");
  EXPECT_FALSE(LedgerInterrupted(s.ctx, kCpfA));
  EXPECT_EQ(Stored(mem, 13, kCpfA).size(), 3u);
  for (int n : {2, 6, 13}) EXPECT_EQ(RecordsOf(mem, "/data", n, kCpfB), b_before.at(n)) << n;
}

TEST(LedgerTest, ADeclarationOpenAtARunningStationRefusesOption12) {
  platform::MemoryEnv mem;
  ASSERT_NO_FATAL_FAILURE(Office(mem));
  SessionStation other(mem, "", "02");
  D_ASSERT_OK(store::ABERTURA(other.ctx, other.areas, 0));  // station 02 is running
  {
    SessionStation probe(mem, "", "09");
    D_ASSERT_OK(store::ABERTURA(probe.ctx, probe.areas, 9));
    store::WorkArea* reg = probe.areas.Get(store::kRegisterArea);
    ASSERT_TRUE(reg->Seek(kCpfA).value_or(false));
    D_ASSERT_OK(WriteCurrentFields(probe.ctx, *reg, {CharField("NUSUAT", "02")}));
  }
  const Snapshot before = TablesOf(mem);
  SessionStation s(mem, "");
  Status st = BeginLedger(s.ctx, s.areas, kCpfA);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_EQ(TablesOf(mem), before);
  EXPECT_FALSE(LedgerInterrupted(s.ctx, kCpfA));
}

// A kill inside option 12 leaves the register marked and the entries in the
// work copy; the next selection writes them back and clears the mark.
TEST(LedgerTest, AStationKilledInsideOption12IsFinishedByTheNextSelection) {
  platform::MemoryEnv mem;
  ASSERT_NO_FATAL_FAILURE(Office(mem));
  {
    SessionStation s(mem, "");
    ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
  }  // killed: no EndLedger
  EXPECT_EQ(Nusuat(mem), "01");
  EXPECT_TRUE(Stored(mem, 13, kCpfA).empty());
  SessionStation again(mem, "");
  EXPECT_TRUE(LedgerInterrupted(again.ctx, kCpfA));
  EXPECT_FALSE(LedgerInterrupted(again.ctx, kCpfB));
  D_ASSERT_OK(FinishInterruptedLedger(again.ctx, again.areas, kCpfA));
  EXPECT_EQ(Nusuat(mem), "");
  EXPECT_EQ(Stored(mem, 13, kCpfA).size(), 3u);
  EXPECT_FALSE(LedgerInterrupted(again.ctx, kCpfA));
}

// A station killed inside option 12 whose taxpayer another station took up
// since (its operator agreed to go on over the stale mark): the leftover copy
// would undo what that station did, and its mark is not this one's to clear.
TEST(LedgerTest, AnInterruptedLedgerLeavesATaxpayerTakenUpElsewhereAlone) {
  platform::MemoryEnv mem;
  ASSERT_NO_FATAL_FAILURE(Office(mem));
  {
    SessionStation s(mem, "");
    ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
  }  // killed
  {
    SessionStation other(mem, "", "02");
    D_ASSERT_OK(BeginLedger(other.ctx, other.areas, kCpfA));
    D_ASSERT_OK(AppendLedgerEntry(other.areas, kCpfA, Entry("9310", "5")));
  }  // station 02 still has it (its mark stands)
  SessionStation again(mem, "");
  D_ASSERT_OK(FinishInterruptedLedger(again.ctx, again.areas, kCpfA));
  EXPECT_EQ(Nusuat(mem), "02");
  EXPECT_TRUE(Stored(mem, 13, kCpfA).empty());
  EXPECT_FALSE(LedgerInterrupted(again.ctx, kCpfA));
}

// Fault: a kill after the transfer's intent log was rolled forward, before
// the work copy was marked, wrote the entries back as not transferred, and
// the next transfer posted them a second time.
TEST(LedgerTest, WriteBackKeepsWhatTheTransferMarked) {
  platform::MemoryEnv mem;
  ASSERT_NO_FATAL_FAILURE(Office(mem));
  SessionStation s(mem, "");
  ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
  ASSERT_TRUE(TransferLedger(s.ctx, s.areas, kCpfA, "ANA", Chart(s)).ok());
  store::WorkArea* copy = s.areas.Get(kLedgerCopyArea);
  ASSERT_NE(copy, nullptr);
  for (uint32_t i = 1; i <= 3; ++i) {
    store::Record r = *copy->table().Read(store::RecNo{i});
    D_ASSERT_OK(r.PutLogical("LANCADO", false));
    D_ASSERT_OK(copy->table().Write(store::RecNo{i}, r));
  }
  D_ASSERT_OK(EndLedger(s.ctx, s.areas, kCpfA));
  for (const store::Record& e : Stored(mem, 13, kCpfA)) {
    EXPECT_TRUE(e.GetLogical("LANCADO").value_or(false));
  }
}

enum class Step { kTransfer, kWriteBack };

// The transfer and the write-back, their Nth write failing or the machine
// stopping after N writes: once the next station has started, every table of
// the taxpayer holds the old rows or every one the new; a write-back that did
// not happen leaves the work copy for the next selection.
TEST(LedgerTest, TransferOrWriteBackCutShortLeavesOldOrNewTables) {
  for (Step step : {Step::kTransfer, Step::kWriteBack}) {
    Snapshot old_rows, new_rows;
    {
      platform::MemoryEnv mem;
      ASSERT_NO_FATAL_FAILURE(Office(mem));
      SessionStation s(mem, "");
      ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
      if (step == Step::kWriteBack) {
        D_ASSERT_OK(s.areas.Get(kLedgerCopyArea)->table().SetDeleted(store::RecNo{3}, true));
      }
      old_rows = TablesOf(mem);
      if (step == Step::kTransfer) {
        ASSERT_TRUE(TransferLedger(s.ctx, s.areas, kCpfA, "ANA", Chart(s)).ok());
      } else {
        D_ASSERT_OK(EndLedger(s.ctx, s.areas, kCpfA));
      }
      new_rows = TablesOf(mem);
      if (step == Step::kWriteBack) old_rows[9] = new_rows[9];  // the mark is cleared afterwards
    }
    ASSERT_NE(old_rows[step == Step::kTransfer ? 2 : 13],
              new_rows[step == Step::kTransfer ? 2 : 13]);
    for (bool crash : {false, true}) {
      for (int n = 0;; ++n) {
        SCOPED_TRACE(::testing::Message() << (step == Step::kTransfer ? "transfer " : "write-back ")
                                          << (crash ? "crash after " : "failed write ") << n);
        platform::MemoryEnv mem;
        ASSERT_NO_FATAL_FAILURE(Office(mem));
        platform::FaultEnv faulty(mem);
        bool injected = false;
        {
          SessionStation s(faulty, "");
          ASSERT_NO_FATAL_FAILURE(TypeEntries(s));
          if (step == Step::kWriteBack) {
            D_ASSERT_OK(s.areas.Get(kLedgerCopyArea)->table().SetDeleted(store::RecNo{3}, true));
          }
          const std::vector<LedgerAccount> chart = Chart(s);
          if (crash) {
            faulty.CrashAfterWrites(n, n % 2 == 0 ? 0 : 5);
          } else {
            faulty.FailNth(platform::FaultEnv::Op::kWrite, n + 1);
          }
          Status st = step == Step::kTransfer
                          ? TransferLedger(s.ctx, s.areas, kCpfA, "ANA", chart).status()
                          : EndLedger(s.ctx, s.areas, kCpfA);
          injected = crash ? faulty.crashed() : faulty.failures() > 0;
          if (!injected) {
            ASSERT_TRUE(st.ok()) << st.ToString();
          } else if (step == Step::kWriteBack && !st.ok()) {
            EXPECT_TRUE(mem.Exists("/work01/TMP_1301.DBF")) << "the work copy stays";
          }
          s.areas.CloseAll();
        }
        // The next start of any station completes what an intent log holds.
        SessionStation next(mem, "", "02");
        ASSERT_TRUE(import::RecoverInterruptedImports(next.ctx, next.areas).ok());
        next.areas.CloseAll();
        Snapshot now = TablesOf(mem);
        if (step == Step::kWriteBack) now[9] = new_rows[9];
        if (step == Step::kWriteBack) {
          EXPECT_TRUE(now[13] == old_rows[13] || now[13] == new_rows[13]);
        } else {
          EXPECT_TRUE(now == old_rows || now == new_rows);
        }
        if (!injected) break;
        ASSERT_LT(n, 400);
      }
    }
  }
}

}  // namespace
}  // namespace ledger_test
}  // namespace dodu::declaration
