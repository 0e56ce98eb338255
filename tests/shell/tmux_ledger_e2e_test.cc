// The ledger entries of the real program in a real terminal (tmux), on the
// demonstration installation: Declaração › Lancamentos for the demonstration
// taxpayer, an entry of a company's income and one of an individual's,
// "Transferir", then the stored income lines, the declaration opened with
// option 11 and the batch's calculation; and two stations, each refused the
// taxpayer while the other has it. Skipped where tmux or the built program is
// missing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using core::Decimal;
using namespace core::literals;

constexpr char kInUse[] = "A declaração desse contribuinte está aberta no terminal";

class TmuxLedgerTest : public testing::TmuxDemoTest {
 protected:
  TmuxLedgerTest() : TmuxDemoTest("dodu_ledger") {}

  // Declaração › Lancamentos, the demonstration taxpayer chosen.
  void ChooseLedger(const std::function<void(const std::string&)>& keys,
                    const std::function<bool(const std::string&)>& wait) {
    keys("C-F10");
    keys("Down Down Enter");
    ASSERT_TRUE(wait("Pasta atual")) << Capture();
    keys(kDemoTaxpayerCpf);
  }

  // The window's bar: its `n`th item (0 "Lancar" .. 4 "Sair").
  void WindowItem(int n) {
    Keys("C-F10");
    std::string moves;
    for (int i = 0; i < n; ++i) moves += "Right ";
    Keys(moves + "Enter");
  }

  // One entry of the form "Criando Lancamentos", confirmed.
  void TypeEntry(const std::string& keys) {
    Keys(keys);
    ASSERT_TRUE(WaitFor("Confirma ?")) << Capture();
    Keys("Enter");
    ASSERT_TRUE(WaitForGone("Confirma ?")) << Capture();
  }

  // The summary line `field` of `batch calc` for the demonstration taxpayer.
  std::optional<Decimal> BatchLine(const std::string& demo, const std::string& field) {
    const auto [out, status] = RunProgram("batch calc --installation '" + demo + "' --data '" +
                                          demo + "' " + kDemoTaxpayerCpf);
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(field + "=", 0) == 0) return Decimal::Parse(line.substr(field.size() + 1));
    }
    ADD_FAILURE() << field << " not in\n" << out;
    return std::nullopt;
  }

  // The command line of a station whose process id is written to
  // `pid_file` (the shell gives its own to the program with exec).
  std::string KillableStation(const std::string& demo, const std::string& pid_file) const {
    return "'sh -c \"echo \\$\\$ > " + pid_file +
           "; exec env -u DIR2020 -u TERMINAL -u PRINTER -u DODU_REFDATA HOME=" + folder_ + " " +
           program_ + " --demo " + demo + " 2>/dev/null\"; echo EXIT=$?; sleep 30'";
  }

  // Kills the station started by KillableStation, as a power cut would.
  void Kill(::dodu::testing::TmuxSession& station, const std::string& pid_file) {
    std::string pid = ReadText(pid_file);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(testing::RunCommand("kill -9 " + pid).second, 0);
    ASSERT_TRUE(station.WaitFor("EXIT=", 20)) << station.Capture();
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxLedgerTest, EntriesTypedAndTransferredReachTheDeclarationAndItsTax) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  const size_t lines_before = DemoTaxpayerRows(*env_, demo, 2).size();
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  const std::optional<Decimal> taxable_before = BatchLine(demo, "I13_01");
  ASSERT_TRUE(taxable_before.has_value());

  ASSERT_NO_FATAL_FAILURE(ChooseLedger([this](const std::string& k) { Keys(k); },
                                       [this](const std::string& t) { return WaitFor(t); }));
  ASSERT_TRUE(WaitFor("Lancamentos para")) << Capture();
  WindowItem(0);
  ASSERT_TRUE(WaitFor("Criando Lancamentos")) << Capture();
  // A title account is refused.
  Keys("1000");
  ASSERT_TRUE(WaitFor("Essa conta é só título")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Essa conta é só título")) << Capture();
  // 1.040: a company's income (source, value, CNPJ, no dependant).
  ASSERT_NO_FATAL_FAILURE(
      TypeEntry("C-u 1040 'EMPRESA BETA' Enter 24000, Enter 11222333000181 "
                "Enter Enter"));
  // 2.010: an individual's income, 500,00 from March to May.
  ASSERT_NO_FATAL_FAILURE(TypeEntry("2010 500, Enter 3 Enter 5 Enter Enter"));
  Escape();
  ASSERT_TRUE(WaitForGone("Criando Lancamentos")) << Capture();

  WindowItem(1);
  ASSERT_TRUE(WaitFor("Feitos   2 lancamentos")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Feitos   2 lancamentos")) << Capture();
  // "Visualizar": the two entries, transferred.
  WindowItem(2);
  ASSERT_TRUE(WaitFor("EMPRESA BETA")) << Capture();
  ASSERT_TRUE(WaitFor("24.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("EMPRESA BETA")) << Capture();
  WindowItem(4);
  ASSERT_TRUE(WaitForGone("Lancamentos para")) << Capture();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // Posted into the stored declaration, the entries kept as transferred.
  std::vector<store::Record> income = DemoTaxpayerRows(*env_, demo, 2);
  ASSERT_EQ(income.size(), lines_before + 2);
  std::optional<store::Record> company, individual;
  for (const store::Record& r : income) {
    if (r.GetTrimmed("I1_3").value_or("") == "11.222.333/0001-81") company = r;
    if (r.GetTrimmed("I1_1").value_or("") == "F" &&
        r.GetNumber("I1_403").value_or(Decimal()) == "500"_dec) {
      individual = r;
    }
  }
  ASSERT_TRUE(company.has_value());
  EXPECT_EQ(company->GetTrimmed("I1_2").value_or(""), "EMPRESA BETA");
  EXPECT_EQ(company->GetNumber("I1_4").value_or(Decimal()), "24000"_dec);
  ASSERT_TRUE(individual.has_value());
  EXPECT_EQ(individual->GetNumber("I1_4").value_or(Decimal()), "1500"_dec);
  const std::vector<store::Record> entries = DemoTaxpayerRows(*env_, demo, 13);
  ASSERT_EQ(entries.size(), 2u);
  for (const store::Record& e : entries) EXPECT_TRUE(e.GetLogical("LANCADO").value_or(false));
  const std::vector<store::Record> reg = DemoTaxpayerRows(*env_, demo, 9);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].GetTrimmed("NUSUAT").value_or("?"), "");

  // Option 11 shows the posted line; closing recomputes and stores the tax.
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F1");
  ASSERT_TRUE(WaitFor("EMPRESA BETA")) << Capture();
  ASSERT_TRUE(WaitFor("24.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
  const std::optional<Decimal> taxable_after = BatchLine(demo, "I13_01");
  ASSERT_TRUE(taxable_after.has_value());
  EXPECT_EQ(*taxable_after, *taxable_before + "24000"_dec);
}

// A declaration open at a running station refuses option 12 at another; a
// station in option 12 makes the other's option 11 refuse the taxpayer.
TEST_F(TmuxLedgerTest, TwoStationsRefuseEachOtherTheTaxpayer) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ::dodu::testing::TmuxSession other("dodu_ledger_02");
  ASSERT_TRUE(other.Start("'env -u DIR2020 -u TERMINAL -u PRINTER -u DODU_REFDATA HOME=" + folder_ +
                              " " + program_ + " --demo \"" + demo +
                              "\" 02 2>/dev/null; echo EXIT=$?; sleep 30'",
                          80, 28));
  ASSERT_TRUE(other.WaitFor(kMenuBar, 20)) << other.Capture();

  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(ChooseLedger([&](const std::string& k) { other.Keys(k); },
                                       [&](const std::string& t) { return other.WaitFor(t, 20); }));
  ASSERT_TRUE(other.WaitFor(kInUse, 20)) << other.Capture();
  other.Keys("Enter");
  ASSERT_TRUE(other.WaitForGone(kInUse, 20)) << other.Capture();
  EXPECT_EQ(other.Capture().find("Lancamentos para"), std::string::npos);
  ASSERT_TRUE(other.WaitFor(kMenuBar, 20)) << other.Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());

  // This station in option 12; the other's option 11 is refused.
  ASSERT_NO_FATAL_FAILURE(ChooseLedger([this](const std::string& k) { Keys(k); },
                                       [this](const std::string& t) { return WaitFor(t); }));
  ASSERT_TRUE(WaitFor("Lancamentos para")) << Capture();
  other.Keys("M-i");
  ASSERT_TRUE(other.WaitFor("F1=Nome F2=CPF", 20)) << other.Capture();
  other.Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(other.WaitFor(kInUse, 20)) << other.Capture();
  other.Keys("Enter");
  EXPECT_EQ(other.Capture().find("Alt T sai"), std::string::npos);
  WindowItem(4);
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// A station killed inside option 12 (its work copies of an earlier option 11
// still on disk) leaves the register marked: the next start opens the
// taxpayer normally, with no recovery offered, and the entry typed before the
// kill is kept.
TEST_F(TmuxLedgerTest, AStationKilledInsideOption12OpensTheTaxpayerNormallyAfterwards) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  const std::string pid_file = folder_ + "/station.pid";
  {
    ::dodu::testing::TmuxSession killed("dodu_ledger_killed");
    ASSERT_TRUE(killed.Start(KillableStation(demo, pid_file), 80, 28));
    ASSERT_TRUE(killed.WaitFor(kMenuBar, 20)) << killed.Capture();
    // Option 11 opened and closed: its work copies stay on this terminal.
    killed.Keys("M-i");
    ASSERT_TRUE(killed.WaitFor("F1=Nome F2=CPF", 20)) << killed.Capture();
    killed.Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    ASSERT_TRUE(killed.WaitFor("Alt T sai", 20)) << killed.Capture();
    killed.Keys("M-t");
    ASSERT_TRUE(killed.WaitFor("F1=Nome F2=CPF", 20)) << killed.Capture();
    killed.Escape();
    ASSERT_TRUE(killed.WaitFor(kMenuBar, 20)) << killed.Capture();
    ASSERT_NO_FATAL_FAILURE(
        ChooseLedger([&](const std::string& k) { killed.Keys(k); },
                     [&](const std::string& t) { return killed.WaitFor(t, 20); }));
    ASSERT_TRUE(killed.WaitFor("Lancamentos para", 20)) << killed.Capture();
    killed.Keys("C-F10");
    killed.Keys("Enter");
    ASSERT_TRUE(killed.WaitFor("Criando Lancamentos", 20)) << killed.Capture();
    killed.Keys("9310 777, Enter Enter");
    ASSERT_TRUE(killed.WaitFor("Confirma ?", 20)) << killed.Capture();
    killed.Keys("Enter");
    ASSERT_TRUE(killed.WaitForGone("Confirma ?", 20)) << killed.Capture();
    ASSERT_NO_FATAL_FAILURE(Kill(killed, pid_file));
  }
  const std::vector<store::Record> reg = DemoTaxpayerRows(*env_, demo, 9);
  ASSERT_EQ(reg.size(), 1u);
  ASSERT_EQ(reg[0].GetTrimmed("NUSUAT").value_or(""), "00") << "the mark the kill left";

  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_EQ(WaitForAny({"Alt T sai", "não terminou corretamente"}), "Alt T sai") << Capture();
  const std::vector<store::Record> entries = DemoTaxpayerRows(*env_, demo, 13);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetNumber("VALODESP").value_or(Decimal()), "777"_dec);
  EXPECT_FALSE(entries[0].GetLogical("LANCADO").value_or(true));
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// A declaration this station left open when it was killed (its work copies
// to recover) is refused by option 12 until option 11 has recovered it: the
// recovery would put the old figures back over the postings.
TEST_F(TmuxLedgerTest, ADeclarationToRecoverHereIsRefusedByOption12) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  const std::string pid_file = folder_ + "/station.pid";
  {
    ::dodu::testing::TmuxSession killed("dodu_ledger_open");
    ASSERT_TRUE(killed.Start(KillableStation(demo, pid_file), 80, 28));
    ASSERT_TRUE(killed.WaitFor(kMenuBar, 20)) << killed.Capture();
    killed.Keys("M-i");
    ASSERT_TRUE(killed.WaitFor("F1=Nome F2=CPF", 20)) << killed.Capture();
    killed.Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    ASSERT_TRUE(killed.WaitFor("Alt T sai", 20)) << killed.Capture();
    ASSERT_NO_FATAL_FAILURE(Kill(killed, pid_file));
  }
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(ChooseLedger([this](const std::string& k) { Keys(k); },
                                       [this](const std::string& t) { return WaitFor(t); }));
  ASSERT_TRUE(WaitFor("não terminou corretamente neste terminal")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(Capture().find("Lancamentos para"), std::string::npos);
  EXPECT_TRUE(DemoTaxpayerRows(*env_, demo, 13).empty());
  // Option 11 still offers the recovery.
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Deseja recuperar as últimas informações trabalhadas?")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
