// The fee slips in table 67: nosso números handed out under the lock of the
// defaults record (two stations, one process), the marked taxpayers' run, and
// the remittance file with its hold of the slip table.
#include "declaration/fee_slips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/rec_lock.h"
#include "store/work_areas.h"
#include "testutil.h"

namespace dodu::declaration {
namespace {

using testing::Put;
using testing::SessionStation;

core::Date Ymd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

// Both stations share the one MemoryEnv `mem`, as terminals 01 and 02, so an append by one is seen
// by the other and by Slips(), which opens the slip table directly. The clock is fixed at
// 2020-07-09, which is the date part of every remittance file name the tests expect, such as
// C200709A.
class FeeSlipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.fake_clock().Set({2020, 7, 9, 10, 0, 0});
    testing::MakeFolders(mem, "", {"01", "02"});
  }

  // Builds a slip with document 1, due 2020-07-20, amount 150 and payer MARIA. The default CPF is
  // the only one the remittance tests' address lookup knows, so a slip with any other CPF makes
  // the run stop with kPayerMissing.
  NewSlip Slip(int64_t nosso, const std::string& cpf = "38491756264") {
    NewSlip s;
    s.document = 1;
    s.nosso_numero = nosso;
    s.due = Ymd(2020, 7, 20);
    s.amount = core::Decimal::FromInt(150);
    s.payer_name = "MARIA";
    s.payer_cpf = cpf;
    return s;
  }

  // The live slips of table 67: nosso número -> document number.
  std::vector<std::pair<int64_t, int64_t>> Slips() {
    std::vector<std::pair<int64_t, int64_t>> out;
    auto t = store::Table::Open(mem, "/inst/BOLETO.DBF", store::Sharing::kShared);
    if (!t.ok()) return out;
    // Record numbers run from 1 to record_count(). Deleted records are skipped, so after the
    // remittance empties the table this list is empty even if the file still holds records.
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      out.emplace_back(r->GetNumber("NOSSONRO")->ToScaled(0),
                       r->GetNumber("NRODOCUM")->ToScaled(0));
    }
    return out;
  }

  int64_t StoredNext(SessionStation& s) {
    // On failure the expectation is recorded and -1 is returned, so the test goes on and reports
    // its own mismatch too.
    Result<int64_t> n = NextNossoNumero(s.ctx, s.areas);
    EXPECT_TRUE(n.ok()) << n.status().ToString();
    return n.value_or(-1);
  }

  // `mem` is declared before `a` and `b` because members are built in order and both stations take
  // a reference to it.
  platform::MemoryEnv mem;
  SessionStation a{mem, "", "01"};
  SessionStation b{mem, "", "02"};
};

// Both dialogs were offered 1. With typed = false the number is handed out again under the lock:
// `a` takes 1, `b` finds 1 taken and gets 2, so the next stored number is 3.
TEST_F(FeeSlipsTest, TwoStationsOfferedTheSameNumberGetDifferentOnes) {
  ASSERT_EQ(StoredNext(a), 1);
  ASSERT_EQ(StoredNext(b), 1);  // both dialogs open offering 1
  Result<int64_t> first = AppendSlip(a.ctx, a.areas, Slip(1), false);
  Result<int64_t> second = AppendSlip(b.ctx, b.areas, Slip(1), false);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  ASSERT_TRUE(second.ok()) << second.status().ToString();
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(*second, 2);
  EXPECT_EQ(StoredNext(a), 3);
}

// A typed number already in the table is refused with kInvalid and nothing is appended. Typing 50
// moves the next number to 51, while typing the lower 7 leaves it at 51.
TEST_F(FeeSlipsTest, TypedNumberAlreadyInTheTableIsRefused) {
  ASSERT_TRUE(AppendSlip(a.ctx, a.areas, Slip(50), true).ok());
  Result<int64_t> again = AppendSlip(b.ctx, b.areas, Slip(50), true);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.status().code(), StatusCode::kInvalid);
  EXPECT_EQ(Slips().size(), 1u);
  EXPECT_EQ(StoredNext(b), 51);
  // A lower typed number is kept and leaves the next one where it was.
  ASSERT_TRUE(AppendSlip(b.ctx, b.areas, Slip(7), true).ok());
  EXPECT_EQ(StoredNext(b), 51);
}

TEST_F(FeeSlipsTest, DefaultsRecordHeldElsewhereAppendsNothing) {
  // Station `b` opens area 43 and locks the defaults record. Station `a` then cannot take that
  // lock, so its append fails and table 67 stays empty.
  ASSERT_TRUE(store::ABERTURA(b.ctx, b.areas, 43).ok());
  store::WorkArea* define = b.areas.Get(store::kDefaultsArea);
  ASSERT_TRUE(define->Top().ok());
  ASSERT_TRUE(store::REC_LOCK(b.ctx, *define, 0).ok());
  Result<int64_t> n = AppendSlip(a.ctx, a.areas, Slip(1), false);
  EXPECT_FALSE(n.ok());
  EXPECT_TRUE(Slips().empty());
}

TEST_F(FeeSlipsTest, MarkedTaxpayersWithAFeeGetOneSlipEach) {
  Put(a, 9, "52998224725", {{"NOMECONTR", "JOAO"}, {"IMPRE", "S"}, {"VALOREC", "200"}});
  Put(a, 9, "38491756264", {{"NOMECONTR", "MARIA"}, {"IMPRE", "S"}, {"VALOREC", "150"}});
  Put(a, 9, "11144477735", {{"NOMECONTR", "ANA"}, {"IMPRE", "S"}});  // no fee
  Put(a, 9, "12345678909", {{"NOMECONTR", "PEDRO"}, {"IMPRE", "N"}, {"VALOREC", "90"}});
  // Slip 11 is already taken. The run starting at 10 gives MARIA 10 and JOAO 12, so the next nosso
  // número is 13. ANA has no fee and PEDRO is marked "N", so they get no slip. Documents 100 and
  // 101 are used, so the next document is 102.
  ASSERT_TRUE(AppendSlip(b.ctx, b.areas, Slip(11), true).ok());  // taken: passed over

  Result<MarkedRun> run = AppendSlipsForMarked(a.ctx, a.areas, 100, 10, true, Ymd(2020, 7, 9));
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_EQ(run->slips, 2);
  EXPECT_EQ(run->next_document, 102);
  EXPECT_EQ(run->next_nosso_numero, 13);
  // In CPF order: MARIA (384...) first, then JOAO (529...).
  EXPECT_EQ(Slips(), (std::vector<std::pair<int64_t, int64_t>>{{11, 1}, {10, 100}, {12, 101}}));
  EXPECT_EQ(StoredNext(a), 13);
}

class RemittanceRunTest : public FeeSlipsTest {
 protected:
  void SetUp() override {
    FeeSlipsTest::SetUp();
    payee.agency = "0123";
    payee.account = "456781";
    payee.name = "ESCRITORIO";
    payee.cnpj = "11222333000181";
    payee.portfolio = "109";
    // The slips are appended out of order (3, 1, 2) so that the file's number order can be
    // checked.
    for (int64_t n : {3, 1, 2}) ASSERT_TRUE(AppendSlip(a.ctx, a.areas, Slip(n), true).ok());
  }

  Result<RemittanceOutcome> Write(SessionStation& s) {
    // The address lookup answers only for 38491756264, the default payer of Slip().
    return WriteRemittance(s.ctx, s.areas, payee, Ymd(2020, 7, 9), [](const std::string& cpf) {
      return cpf == "38491756264" ? std::optional(services::PayerAddress{"RUA", "A", "1", "B",
                                                                         "01310100", "SP", "SP"})
                                  : std::nullopt;
    });
  }

  services::SlipPayee payee;
};

TEST_F(RemittanceRunTest, WrittenInNumberOrderThenTheTableIsEmptiedAndTheNextFileIsB) {
  Result<RemittanceOutcome> out = Write(a);
  ASSERT_TRUE(out.ok()) << out.status().ToString();
  ASSERT_EQ(out->kind, RemittanceOutcome::Kind::kWritten);
  EXPECT_EQ(out->path, "/inst/C200709A.txt");
  EXPECT_EQ(out->slips, 3);
  Result<std::string> text = platform::ReadWholeFile(mem, out->path);
  ASSERT_TRUE(text.ok());
  // The file has five 402-byte lines: the three slips plus two more. The slip lines start at the
  // second line, and at offset 62 each holds its nosso número in 8 digits, so 1 and 2 come first,
  // whatever the append order was.
  ASSERT_EQ(text->size(), 5u * 402u);
  EXPECT_EQ(text->substr(402 + 62, 8), "00000001");
  EXPECT_EQ(text->substr(2 * 402 + 62, 8), "00000002");
  EXPECT_TRUE(Slips().empty());
  EXPECT_FALSE(a.areas.Get(store::kSlipsArea));  // let go

  Result<RemittanceOutcome> empty = Write(a);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->kind, RemittanceOutcome::Kind::kNoSlips);

  ASSERT_TRUE(AppendSlip(a.ctx, a.areas, Slip(0), false).ok());
  Result<RemittanceOutcome> second = Write(b);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->path, "/inst/C200709B.txt");
}

// After Z no letter is left: the day's files are never written over.
TEST_F(RemittanceRunTest, TwentySeventhFileOfTheDayIsRefusedAndNothingIsOverwritten) {
  // Files A to Z for the day already exist, so no letter is left. The run must report kNoLetter
  // and leave Z's content and the three slips as they were.
  for (char c = 'A'; c <= 'Z'; ++c) {
    ASSERT_TRUE(
        platform::WriteFileAtomic(mem, std::string("/inst/C200709") + c + ".txt", "old").ok());
  }
  Result<RemittanceOutcome> out = Write(a);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->kind, RemittanceOutcome::Kind::kNoLetter);
  EXPECT_EQ(*platform::ReadWholeFile(mem, "/inst/C200709Z.txt"), "old");
  EXPECT_EQ(Slips().size(), 3u);
}

// The table was emptied after the file, in a separate open: a station holding
// it then made the slips go to the bank a second time.
TEST_F(RemittanceRunTest, TableHeldByAnotherStationLeavesNoFileAndTheSlips) {
  // Station `b` holds table 67 open. Station `a`'s run fails with kLocked before any file exists,
  // and the slips are still there once `b` lets go.
  ASSERT_TRUE(store::ABERTURA(b.ctx, b.areas, 67).ok());
  Result<RemittanceOutcome> out = Write(a);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.status().code(), StatusCode::kLocked);
  EXPECT_FALSE(mem.Exists("/inst/C200709A.txt"));
  b.areas.CloseAll();
  EXPECT_EQ(Slips().size(), 3u);
}

TEST_F(RemittanceRunTest, PayerInNoRegisterStopsBeforeAnythingIsWritten) {
  // A fourth slip whose payer the lookup does not know stops the run with its CPF. No file is
  // written and all four slips are kept.
  ASSERT_TRUE(AppendSlip(a.ctx, a.areas, Slip(9, "52998224725"), true).ok());
  Result<RemittanceOutcome> out = Write(a);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->kind, RemittanceOutcome::Kind::kPayerMissing);
  EXPECT_EQ(out->missing_cpf, "52998224725");
  EXPECT_FALSE(mem.Exists("/inst/C200709A.txt"));
  EXPECT_EQ(Slips().size(), 4u);
}

TEST_F(RemittanceRunTest, FailedWriteLeavesNoFileAndTheSlips) {
  platform::FaultEnv faulty(mem);
  SessionStation s(faulty, "", "01");
  // Every rename fails from the first one on, so the file never reaches its name. Clear() comes
  // only after the areas are closed, and the slips must then still be there.
  faulty.FailFrom(platform::FaultEnv::Op::kRename, 1);
  Result<RemittanceOutcome> out = Write(s);
  EXPECT_FALSE(out.ok());
  s.areas.CloseAll();
  faulty.Clear();
  EXPECT_FALSE(mem.Exists("/inst/C200709A.txt"));
  EXPECT_EQ(Slips().size(), 3u);
}

}  // namespace
}  // namespace dodu::declaration
