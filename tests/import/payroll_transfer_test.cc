// The payroll statements of table 63 transferred into the taxpayers'
// declarations, and table 63 replaced by a file, on real tables.
#include "import/payroll_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "import/apply.h"
#include "import/carry_over.h"
#include "import/payroll.h"
#include "import/store_fixture.h"
#include "platform/fault_env.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::import {
namespace payroll_transfer_test {
namespace {

using testing::PlannedFault;

constexpr char kHolder[] = "52998224725";    // registered
constexpr char kStranger[] = "39053344705";  // registered nowhere
constexpr char kThird[] = "11144477735";     // registered nowhere

// One line of "FOLHA.TXT": income, payer, alimony paid, other exempt income,
// and further fields by their place.
std::string Line(const std::string& cpf, const std::string& payer, const char* income,
                 const char* alimony = "0", const char* other = "0",
                 const std::vector<std::pair<int, std::string>>& at = {}) {
  std::vector<std::string> f(29, "0");
  f[0] = "\"" + cpf + "\"";
  f[1] = "\"FULANO " + cpf.substr(0, 3) + "\"";
  f[2] = "\"EMPRESA " + payer.substr(0, 2) + "\"";
  f[3] = "\"" + payer + "\"";
  f[4] = income;
  f[7] = alimony;
  f[16] = "\"PENSAO\"";
  f[17] = "\"BOLSA\"";
  f[18] = "\"\"";
  f[19] = other;
  for (const auto& [i, v] : at) f[i] = v;
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
  return line + "\r\n";
}

class TransferIntoDeclarationsTest : public testing::StoreFixture {
 protected:
  void Register(const std::string& cpf) {
    TaxpayerPlan plan;
    plan.cpf = cpf;
    plan.register_new_fields.Set("NOMECONTR", std::string("REGISTRADO"));
    ASSERT_TRUE(ApplyPlan(ctx, areas, plan).ok());
    areas.CloseAll();
  }

  void Load(const std::string& file) {
    Result<std::vector<Row>> rows = ReadPayrollFile(file);
    ASSERT_TRUE(rows.ok()) << rows.status().ToString();
    ASSERT_TRUE(ReplacePayrollTable(ctx, areas, *rows).ok());
  }

  // The CPFs of table 63's live statements, in order.
  std::vector<std::string> Waiting() {
    std::vector<std::string> out;
    auto t = store::Table::Open(
        env, "/inst/" + store::TableFileName(*store::FindTable(63), ctx.names()) + ".DBF",
        store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read({n});
      if (r.ok() && !r->deleted()) out.push_back(r->GetTrimmed("CPF").value_or(""));
    }
    return out;
  }

  // A taxpayer's income lines as "kind payer I1_4 I1_9;" and payments as
  // "code amount;".
  std::string Lines(const std::string& cpf) {
    std::string out;
    for (const store::Record& r : RecordsOf(kIncomeTable, cpf)) {
      Row row = RowFromRecord(r);
      out += row.TextOf("I1_1") + " " + row.TextOf("I1_3") + " " + row.NumberOf("I1_4").ToString() +
             " " + row.NumberOf("I1_9").ToString() + ";";
    }
    out += "|";
    for (const store::Record& r : RecordsOf(kPaymentTable, cpf)) {
      Row row = RowFromRecord(r);
      out += row.NumberOf("I6_3").ToString() + " " + row.NumberOf("I6_4").ToString() + ";";
    }
    return out;
  }

  Result<PayrollCounts> Transfer(PayrollTransferHooks hooks = {}) {
    Result<PayrollCounts> r = TransferPayroll(ctx, areas, hooks);
    areas.CloseAll();
    return r;
  }
};

TEST_F(TransferIntoDeclarationsTest, PostsEachTaxpayerAndEmptiesTheTable) {
  Register(kHolder);
  Load(Line(kHolder, "11.222.333/0001-81", "50000.00", "1200.00", "300.00") +
       Line(kStranger, "11.222.333/0001-81", "9000.00") +
       Line("12345678900", "11.222.333/0001-81", "1.00") +  // check digits wrong
       Line(kHolder, "99.888.777/0001-66", "7000.00", "800.00"));
  int asked = 0;
  PayrollTransferHooks hooks;
  hooks.unregistered = [&](const std::string& cpf, const std::string&) {
    ++asked;
    EXPECT_EQ(cpf, kStranger);
    return UnregisteredChoice::kInclude;
  };
  // The status line names each taxpayer written, never one passed.
  std::vector<std::string> written;
  hooks.writing = [&](const std::string& cpf, const std::string&) { written.push_back(cpf); };
  Result<PayrollCounts> c = Transfer(hooks);
  ASSERT_TRUE(c.ok()) << c.status().ToString();
  EXPECT_EQ(*c, (PayrollCounts{.read = 4, .skipped = 0, .invalid = 1, .posted = 3, .added = 1}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(written, (std::vector<std::string>{kHolder, kStranger}));
  // The two statements of the holder in one write; their alimony added up.
  EXPECT_EQ(Lines(kHolder), "J 11.222.333/0001-81 50000 300;J 99.888.777/0001-66 7000 0;|30 2000;");
  EXPECT_EQ(Lines(kStranger), "J 11.222.333/0001-81 9000 0;|");
  EXPECT_EQ(RecordsOf(kRegisterTable, kStranger).size(), 1u) << "\"Inclui\" registers";
  EXPECT_TRUE(Waiting().empty());
}

// A statement transferred again (the file imported twice, or a kill after the
// write and before table 63 was emptied) must not count its figures twice.
TEST_F(TransferIntoDeclarationsTest, ASecondTransferDoesNotDoubleTheFigures) {
  Register(kHolder);
  const std::string file = Line(kHolder, "11.222.333/0001-81", "50000.00", "1200.00", "300.00") +
                           Line(kHolder, "99.888.777/0001-66", "7000.00", "800.00");
  // Cumulative income less lawsuit costs, over 3 months: an "A" line.
  const std::string rra = Line(kHolder, "44.555.666/0001-77", "0", "0", "0",
                               {{22, "20000.00"}, {23, "2000.00"}, {28, "3"}});
  Load(file + rra);
  ASSERT_TRUE(Transfer().ok());
  const std::string once = Lines(kHolder);
  EXPECT_NE(once.find("A 44.555.666/0001-77 18000 "), std::string::npos) << once;
  Load(file + rra);
  ASSERT_TRUE(Transfer().ok());
  EXPECT_EQ(Lines(kHolder), once);
}

// Fault: a declaration open at a station was passed and its statements removed
// from table 63 all the same: they were lost.
TEST_F(TransferIntoDeclarationsTest, ADeclarationOpenAtAStationKeepsItsStatements) {
  Register(kHolder);
  {
    auto reg = store::Table::Open(
        env,
        "/data/" + store::TableFileName(*store::FindTable(kRegisterTable), ctx.names()) + ".DBF",
        store::Sharing::kExclusive);
    ASSERT_TRUE(reg.ok());
    auto rec = (*reg)->Read({1});
    ASSERT_TRUE(rec.ok());
    ASSERT_TRUE(rec->PutText("NUSUAT", "07").ok());
    ASSERT_TRUE((*reg)->Write({1}, *rec).ok());
  }
  Load(Line(kHolder, "11.222.333/0001-81", "50000.00") +
       Line(kStranger, "11.222.333/0001-81", "1.00"));
  std::vector<std::string> refused;
  PayrollTransferHooks hooks;
  hooks.refused = [&](const std::string& cpf, const Status& why) {
    refused.push_back(cpf);
    EXPECT_NE(why.message().find("terminal 07"), std::string::npos) << why.ToString();
  };
  Result<PayrollCounts> c = Transfer(hooks);
  ASSERT_TRUE(c.ok()) << c.status().ToString();
  EXPECT_EQ(*c, (PayrollCounts{.read = 2, .skipped = 2}));
  EXPECT_EQ(refused, std::vector<std::string>{kHolder});
  EXPECT_EQ(Lines(kHolder), "|");
  EXPECT_EQ(Waiting(), std::vector<std::string>{kHolder}) << "the stranger was passed for good";
}

// A taxpayer registered in another data folder has its lines written there,
// and the destination is the transfer's own again for the next taxpayer.
TEST_F(TransferIntoDeclarationsTest, ATaxpayerOfAnotherFolderIsWrittenThere) {
  ASSERT_TRUE(env.CreateDir("/other").ok());
  ctx.data_folder = "/other";
  Register(kStranger);
  ctx.data_folder = "/data";
  Register(kHolder);
  Load(Line(kStranger, "11.222.333/0001-81", "9000.00") +
       Line(kHolder, "11.222.333/0001-81", "100.00"));
  PayrollTransferHooks hooks;
  hooks.locate = [](const std::string& cpf) -> std::optional<std::string> {
    if (cpf == kStranger) return "/other";
    return std::nullopt;
  };
  Result<PayrollCounts> c = Transfer(hooks);
  ASSERT_TRUE(c.ok()) << c.status().ToString();
  EXPECT_EQ(*c, (PayrollCounts{.read = 2, .posted = 2, .added = 1}));
  EXPECT_EQ(ctx.data_folder, "/data");
  EXPECT_EQ(Lines(kStranger), "|");
  EXPECT_EQ(Lines(kHolder), "J 11.222.333/0001-81 100 0;|");
  auto there = store::Table::Open(
      env, "/other/" + store::TableFileName(*store::FindTable(kIncomeTable), ctx.names()) + ".DBF",
      store::Sharing::kShared);
  ASSERT_TRUE(there.ok()) << there.status().ToString();
  ASSERT_EQ((*there)->record_count(), 1u);
  auto r = (*there)->Read({1});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->GetTrimmed("CPF").value_or(""), kStranger);
  EXPECT_EQ(r->GetNumber("I1_4").value_or(core::Decimal()), core::Decimal::FromInt(9000));
}

TEST_F(TransferIntoDeclarationsTest, AnswersForTaxpayersFoundNowhere) {
  struct Case {
    const char* what;
    bool skip_registered;
    std::vector<UnregisteredChoice> answers;  // asked in this order
    PayrollCounts counts;
    std::vector<std::string> waiting;
    std::string holder;
  };
  using C = UnregisteredChoice;
  const std::string holder = "J 11.222.333/0001-81 100 0;|";
  const Case cases[] = {
      {"Sim - Salte o CPF", true, {C::kSkip, C::kSkip}, {3, 3, 0, 0, 0}, {}, "|"},
      {"Pula todos is kept", false, {C::kSkipAll}, {3, 2, 0, 1, 0}, {}, holder},
      {"inclui Todos is kept", false, {C::kIncludeAll}, {3, 0, 0, 3, 2}, {}, holder},
      {"Salta asks again", false, {C::kSkip, C::kInclude}, {3, 1, 0, 2, 1}, {}, holder},
      {"Abandona leaves the rest",
       false,
       {C::kAbandon},
       {1, 0, 0, 1, 0},
       {kStranger, kThird},
       holder},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    areas.CloseAll();
    for (const char* folder : {"/inst", "/data"}) {
      auto list = env.ListDir(folder);
      ASSERT_TRUE(list.ok());
      for (const platform::DirEntry& e : *list) {
        if (!e.is_dir) {
          ASSERT_TRUE(env.Remove(std::string(folder) + "/" + e.name).ok());
        }
      }
    }
    Register(kHolder);
    Load(Line(kHolder, "11.222.333/0001-81", "100.00") +
         Line(kStranger, "11.222.333/0001-81", "1.00") +
         Line(kThird, "11.222.333/0001-81", "2.00"));
    size_t asked = 0;
    PayrollTransferHooks hooks;
    hooks.skip_registered = k.skip_registered;
    hooks.unregistered = [&](const std::string&, const std::string&) {
      EXPECT_LT(asked, k.answers.size());
      return asked < k.answers.size() ? k.answers[asked++] : C::kAbandon;
    };
    Result<PayrollCounts> c = Transfer(hooks);
    ASSERT_TRUE(c.ok()) << c.status().ToString();
    EXPECT_EQ(*c, k.counts);
    EXPECT_EQ(asked, k.answers.size());
    EXPECT_EQ(Waiting(), k.waiting);
    EXPECT_EQ(Lines(kHolder), k.holder);
  }
}

// Fault: table 63 was emptied and then the file appended, so a failure
// between left it empty or half full. A failure at any write or rename leaves
// the old statements or the new ones.
TEST_F(TransferIntoDeclarationsTest, ReplacingTheTableIsWholeOrNothing) {
  Load(Line(kHolder, "11.222.333/0001-81", "1.00"));
  Result<std::vector<Row>> fresh = ReadPayrollFile(Line(kStranger, "11.222.333/0001-81", "2.00") +
                                                   Line(kThird, "11.222.333/0001-81", "3.00"));
  ASSERT_TRUE(fresh.ok());
  const std::vector<std::string> old_rows = {kHolder}, new_rows = {kStranger, kThird};
  for (platform::FaultEnv::Op op : {platform::FaultEnv::Op::kWrite, platform::FaultEnv::Op::kRename,
                                    platform::FaultEnv::Op::kSync}) {
    bool finished = false;
    for (int n = 1; n < 60 && !finished; ++n) {
      SCOPED_TRACE(n);
      platform::FaultEnv faulty(env);
      store::OpenerContext fctx = ContextOver(faulty);
      faulty.FailNth(op, n);
      store::WorkAreas fareas;
      Result<int> r = ReplacePayrollTable(fctx, fareas, *fresh);
      fareas.CloseAll();
      finished = r.ok() && faulty.failures() == 0;
      const std::vector<std::string> now = Waiting();
      if (r.ok()) {
        EXPECT_EQ(now, new_rows);
        Load(Line(kHolder, "11.222.333/0001-81", "1.00"));
      } else {
        // A failure past the rename (an index) is reported with the new
        // statements in: either way the table is whole.
        EXPECT_TRUE(now == old_rows || now == new_rows) << r.status().ToString();
        EXPECT_TRUE(now == old_rows || op == platform::FaultEnv::Op::kRename)
            << r.status().ToString();
        if (now == new_rows) Load(Line(kHolder, "11.222.333/0001-81", "1.00"));
      }
    }
    EXPECT_TRUE(finished);
  }
}

// The transfer writes its taxpayers in groups, one sync of the run's log for
// each. Killed after any write, or failing any write or sync, and the next
// start's recovery run: each taxpayer holds the figures it had or all of its
// statements, and a statement whose figures are not in stays in table 63.
TEST_F(TransferIntoDeclarationsTest, AGroupedTransferKilledOrFailingLosesNoStatement) {
  Register(kHolder);
  const std::string file = Line(kHolder, "11.222.333/0001-81", "50000.00", "1200.00") +
                           Line(kStranger, "11.222.333/0001-81", "9000.00") +
                           Line(kThird, "99.888.777/0001-66", "7000.00");
  Load(file);
  const std::string installation = "/inst", data = "/data";
  std::map<std::string, std::string> before;
  for (const std::string& folder : {installation, data}) {
    const Result<std::vector<platform::DirEntry>> entries = env.ListDir(folder);
    ASSERT_TRUE(entries.ok());
    for (const platform::DirEntry& e : *entries) {
      if (e.is_dir) continue;
      Result<std::string> bytes = platform::ReadWholeFile(env, folder + "/" + e.name);
      ASSERT_TRUE(bytes.ok()) << folder << "/" << e.name;
      before[folder + "/" + e.name] = *bytes;
    }
  }
  auto restore = [&] {
    for (const std::string& folder : {installation, data}) {
      const Result<std::vector<platform::DirEntry>> entries = env.ListDir(folder);
      ASSERT_TRUE(entries.ok());
      for (const platform::DirEntry& e : *entries) {
        if (!e.is_dir && !before.count(folder + "/" + e.name)) {
          ASSERT_TRUE(env.Remove(folder + "/" + e.name).ok());
        }
      }
    }
    for (const auto& [path, bytes] : before) WriteFile(path, bytes);
  };
  const std::vector<std::string> cpfs = {kHolder, kStranger, kThird};
  std::map<std::string, std::string> old_lines, new_lines;
  for (const std::string& cpf : cpfs) old_lines[cpf] = Lines(cpf);
  PayrollTransferHooks include_all;
  include_all.unregistered = [](const std::string&, const std::string&) {
    return UnregisteredChoice::kIncludeAll;
  };
  ASSERT_TRUE(Transfer(include_all).ok());
  for (const std::string& cpf : cpfs) new_lines[cpf] = Lines(cpf);
  ASSERT_NE(old_lines, new_lines);

  for (const PlannedFault& fault :
       {PlannedFault{"crash after write", true, platform::FaultEnv::Op::kWrite},
        PlannedFault{"failed write", false, platform::FaultEnv::Op::kWrite},
        PlannedFault{"failed sync", false, platform::FaultEnv::Op::kSync}}) {
    bool finished = false;
    for (int n = 1; n < 2000 && !finished; ++n) {
      SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(n));
      restore();
      {
        platform::FaultEnv faulty(env);
        store::OpenerContext fctx = ContextOver(faulty);
        fault.PlanOn(faulty, n);
        store::WorkAreas fareas;
        Result<PayrollCounts> r = TransferPayroll(fctx, fareas, include_all);
        fareas.CloseAll();
        finished = r.ok() && (fault.crash ? !faulty.crashed() : faulty.failures() == 0);
      }
      Result<std::vector<std::string>> recovered = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(recovered.ok()) << recovered.status().ToString();
      const std::vector<std::string> waiting = Waiting();
      for (const std::string& cpf : cpfs) {
        SCOPED_TRACE(cpf);
        const std::string now = Lines(cpf);
        EXPECT_TRUE(now == old_lines[cpf] || now == new_lines[cpf]) << now;
        if (now == old_lines[cpf]) {
          EXPECT_TRUE(std::find(waiting.begin(), waiting.end(), cpf) != waiting.end())
              << "its statement is lost";
        }
      }
    }
    EXPECT_TRUE(finished) << "the transfer never went to its end";
  }
}

}  // namespace
}  // namespace payroll_transfer_test
}  // namespace dodu::import
