// The DARFs of a print run (report 5) on the station: the marked taxpayers
// loaded from real tables, the DARF menu scripted on the virtual terminal for
// the first one, the work file and the jobs of the run, the PDF files of the
// "Arquivo PDF" destination, and the station's DARF setup read from table 51.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "core/codepage.h"
#include "golden_bytes.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/testutil.h"
#include "print/dispatch_testutil.h"
#include "screen/virtual_terminal.h"
#include "declaration/testutil.h"
#include "declaration/carne_leao_pass.h"
#include "shell/internal/print_run.h"
#include "shell/print_run_testutil.h"
#include "shell/internal/print_screens.h"
#include "store/catalogue.h"
#include "store/selic_register.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace darfrun_test {

using core::Date;
using declaration::testing::kCpfA;
using testing::CountingDispatch;
using declaration::testing::kCpfB;
using declaration::testing::MakeFolders;
using declaration::testing::Put;
using declaration::testing::SessionStation;
using namespace core::literals;

const std::string kCpfC = "44444444444";

Date D(int y, int m, int d) { return *Date::FromYmd(y, m, d); }

// Answers scripted in order; what the run asked and told is kept.
class Answers final : public PrintRunPrompts {
 public:
  bool YesNo(const std::vector<std::string>& lines, const std::string&) override {
    asked.push_back(lines.front());
    return false;
  }
  char YesNoCancel(const std::vector<std::string>& lines) override {
    asked.push_back(lines.front());
    return 'C';
  }
  int Choose(const std::vector<std::string>& choices, const std::string&) override {
    asked.push_back(choices.front());
    return 1;
  }
  std::optional<std::string> Text(const std::string& prompt, int, bool) override {
    asked.push_back(prompt);
    if (texts.empty()) return std::nullopt;
    std::optional<std::string> t = texts.front();
    texts.pop_front();
    return t;
  }
  std::optional<std::pair<int, int>> CodeRange(const std::string&) override { return std::nullopt; }
  void Tell(const std::vector<std::string>& lines) override { told.push_back(lines); }
  void Status(const std::string&) override {}
  void MarkTaxpayers(int profile) override { marking_lists.push_back(profile); }
  bool Abandon() override { return false; }

  std::deque<std::optional<std::string>> texts;
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> told;
  std::vector<int> marking_lists;
};

class NoPrinters final : public print::PrinterSystem {
 public:
  Result<print::PrinterList> List() override { return print::PrinterList{}; }
  Status Submit(const std::string&, const std::string&, bool, const std::string&, int) override {
    return Status::Ok();
  }
};

// The dispatch of the station (IMP_TXT with the selection's settings), on
// this test's folders.
class SelectionDispatch final : public PrintJobDispatch {
 public:
  SelectionDispatch(platform::Env& env, const declaration::PrintSelection& sel, std::string work)
      : env_(env), sel_(sel), work_(std::move(work)) {}
  Status Dispatch(const std::string& job, bool one) override {
    return print::DispatchPrintFile(env_, printers_, ports, PrintOptionsOf(sel_), {work_, ""}, job,
                                    one)
        .status();
  }
  print::testing::TellingPorts ports;

 private:
  platform::Env& env_;
  const declaration::PrintSelection& sel_;
  std::string work_;
  NoPrinters printers_;
};

std::string Poppler(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Ana and Bruno are marked for the DARFs, Carla is not. Ana's quota is
// 1,000.00 (3 quotas), Bruno's 250.50 (2 quotas). Today is the deadline.
class DarfRunTest : public ::testing::Test {
 protected:
  DarfRunTest() : env_(platform::NewPosixEnv()), root_(dir_.path()), office_(*env_, root_) {}

  void SetUp() override {
    MakeFolders(*env_, root_);
    Put(office_, 9, kCpfA,
        {{"NOMECONTR", "ANA MARIA SOUZA"},
         {"IMPRE", "S"},
         {"TELEFO", "987654321"},
         {"DEBITAUT", "N"}});
    Put(office_, 9, kCpfB, {{"NOMECONTR", "BRUNO LIMA"}, {"IMPRE", "S"}, {"DEBITAUT", "N"}});
    Put(office_, 9, kCpfC, {{"NOMECONTR", "CARLA"}, {"IMPRE", "N"}});
    Put(office_, 1, kCpfA, {{"I13_37", "1000"}, {"QTD_QUOTA", "3"}, {"DECFINAL", "N"}});
    Put(office_, 1, kCpfB, {{"I13_37", "250.50"}, {"QTD_QUOTA", "2"}, {"DECFINAL", "N"}});
    Put(office_, 1, kCpfC, {{"I13_37", "99"}, {"QTD_QUOTA", "1"}, {"DECFINAL", "N"}});
    sel_.queimp = print::report::kDarf;
    sel_.quemod = 1;
    sel_.quecon = 2;  // the marked taxpayers
    sel_.nomeimp = "Laser";
    sel_.mostel = "N";
    context_.today = D(2020, 6, 30);
    context_.deadline = D(2020, 6, 30);
    context_.dates.due = {D(2020, 6, 30),  D(2020, 7, 31),  D(2020, 8, 31),  D(2020, 9, 30),
                          D(2020, 10, 30), D(2020, 11, 30), D(2020, 12, 30), D(2021, 1, 29)};
    context_.dates.dollar = "4.0301"_dec;
    run_.darf = [this]() -> Result<DarfRunSetup> {
      DarfRunSetup s;
      s.tk = &tk_;
      s.context = context_;
      return s;
    };
  }

  std::string Work() const { return root_ + "/work01"; }
  std::string Job() const {
    return *platform::ReadWholeFile(*env_, platform::JoinPath(Work(), print::kJobFile));
  }
  void WriteJob(const std::string& text) {
    ASSERT_TRUE(
        platform::WriteFileAtomic(*env_, platform::JoinPath(Work(), print::kJobFile), text).ok());
  }

  ::dodu::testing::TempDir dir_;
  std::unique_ptr<platform::Env> env_;
  std::string root_;
  SessionStation office_;
  declaration::PrintSelection sel_;
  Answers prompts_;
  CountingDispatch dispatch_;
  PrintRunContext run_{office_.ctx, office_.areas, sel_, prompts_, dispatch_, {}, {}, "", {}};
  DarfScreenContext context_;
  screen::ManualClock clock_;
  screen::VirtualTerminal term_{clock_};
  screen::Toolkit tk_{term_};
  MainMenuState menu_;
  std::string ult_cpf_;
  SelectionContext selection_{tk_, office_.ctx, office_.areas, menu_, ult_cpf_};
};

TEST_F(DarfRunTest, TwoMarkedTaxpayersShareTheRunsJob) {
  // The DARF marking list, then quota 1 chosen once on Ana's menu and
  // confirmed; Bruno follows without questions. Both sets stay in the one work
  // file, dispatched once at the end of the run.
  tk_.Start("DODU2020");
  term_.Feed("{Enter}1{PgDn}S");
  ASSERT_TRUE(SELECIONA(run_, selection_).ok());
  EXPECT_EQ(prompts_.marking_lists, (std::vector<int>{kDarfMarkProfile}));
  EXPECT_EQ(dispatch_.jobs, (std::vector<std::pair<std::string, bool>>{{"NAO-DOS", false}}));
  EXPECT_EQ(run_.last_cpf, kCpfB);
  EXPECT_TRUE(prompts_.told.empty());
  const std::string job = Job();
  EXPECT_EQ(job.find("CARLA"), std::string::npos);
  dodu::testing::ExpectGoldenBytes("shell/darf_screen", "run_two_marked.txt", job);
}

TEST_F(DarfRunTest, ArquivoPdfSavesOnePdfPerTaxpayer) {
  sel_.nomeimp = print::kPdfFile;
  SelectionDispatch pdf(*env_, sel_, Work());
  PrintRunContext run{office_.ctx, office_.areas, sel_, prompts_, pdf, {}, {}, "", {}};
  run.darf = run_.darf;
  tk_.Start("DODU2020");
  term_.Feed("{Enter}1{PgDn}S");
  Result<std::optional<print::RunSummary>> r =
      FAZIMP(run, {{kCpfA, "ANA MARIA SOUZA", ""}, {kCpfB, "BRUNO LIMA", ""}});
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->printed, (std::vector<std::string>{kCpfA, kCpfB}));

  const std::string ana = platform::JoinPath(Work(), "Darf Quota 1 - do IRPF2020 - ANA SOUZA.pdf");
  const std::string bruno =
      platform::JoinPath(Work(), "Darf Quota 1 - do IRPF2020 - BRUNO LIMA.pdf");
  ASSERT_TRUE(env_->Exists(ana));
  ASSERT_TRUE(env_->Exists(bruno));
  EXPECT_EQ(platform::ReadWholeFile(*env_, ana)->substr(0, 5), "%PDF-");
  // Each saved file was told; the end of the run sent nothing more.
  ASSERT_EQ(pdf.ports.told.size(), 2u);
  EXPECT_EQ(pdf.ports.told[1].back(), core::Cp850(bruno));

  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils not installed: the PDF text is not read";
  }
  const std::string text = Poppler("pdftotext -layout '" + ana + "' -");
  EXPECT_NE(text.find("ANA MARIA SOUZA"), std::string::npos) << text;
  EXPECT_NE(text.find("1.000,00"), std::string::npos) << text;
  EXPECT_EQ(text.find("BRUNO"), std::string::npos) << text;
  const std::string info = Poppler("pdfinfo '" + bruno + "'");
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
}

TEST_F(DarfRunTest, OneTaxpayerGetsItsSetAsItsOwnJob) {
  // A single DARF used to be followed by a second dispatch of the emptied work
  // file at the end of the run.
  sel_.quecon = 1;
  tk_.Start("DODU2020");
  term_.Feed("{Enter}1{PgDn}SN");  // no other DARF
  Result<std::optional<print::RunSummary>> r = FAZIMP(run_, {{kCpfA, "ANA MARIA SOUZA", ""}});
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(dispatch_.jobs, (std::vector<std::pair<std::string, bool>>{
                                {"Darf Quota 1 - do IRPF2020 - ANA SOUZA", true}}));
  EXPECT_NE(Job().find("ANA MARIA SOUZA"), std::string::npos);  // left for the reprint
}

TEST_F(DarfRunTest, PreprintedSheetsAreMovedDownByTheOffsetAsked) {
  sel_.quemod = 3;
  prompts_.texts = {std::string("5")};
  tk_.Start("DODU2020");
  term_.Feed("{Enter}1{PgDn}S");
  ASSERT_TRUE(SELECIONA(run_, selection_).ok());
  EXPECT_NE(
      std::find(prompts_.asked.begin(), prompts_.asked.end(), print::kDarfVerticalOffsetPrompt),
      prompts_.asked.end());
  // The first slip's period stands on row offset + 10.
  const std::string job = Job();
  const size_t period = job.find("31/12/2019");
  ASSERT_NE(period, std::string::npos);
  size_t rows = 0;
  for (size_t at = job.find("\r\n"); at < period; at = job.find("\r\n", at + 2)) ++rows;
  EXPECT_EQ(rows, 15u);
}

TEST_F(DarfRunTest, LeavingTheFirstMenuEndsTheRunAndKeepsTheLastJob) {
  WriteJob("LAST JOB");
  int loads = 0;
  run_.hooks.load = [this, &loads](const print::RunTaxpayer& t,
                                   std::optional<print::TableRange> range) {
    ++loads;
    return declaration::LoadForPrinting(office_.ctx, office_.areas, t, range);
  };
  tk_.Start("DODU2020");
  term_.Feed("{Esc}");
  ASSERT_TRUE(SELECIONA(run_, selection_).ok());
  EXPECT_EQ(loads, 1);  // Bruno is not loaded for nothing
  EXPECT_TRUE(dispatch_.jobs.empty());
  EXPECT_EQ(Job(), "LAST JOB");
}

// Without the DARF routine nothing can be printed for anyone: the operator
// hears that the report is not available (not "Nada para imprimir!!" from a
// dispatch of nothing, nor a list of taxpayers "not printed").
TEST_F(DarfRunTest, WithoutTheDarfRoutineTheReportIsSaidToBeNotAvailable) {
  run_.darf = {};
  tk_.Start("DODU2020");
  ASSERT_TRUE(SELECIONA(run_, selection_).ok());
  ASSERT_EQ(prompts_.told.size(), 1u);
  EXPECT_EQ(prompts_.told[0], (std::vector<std::string>{core::Cp850(kReportNotBuilt),
                                                         core::Cp850(kReportNotBuiltWhy)}));
  EXPECT_TRUE(dispatch_.jobs.empty());
}

TEST_F(DarfRunTest, TheStationsSetupReadsTheSelicRegisterAndTheInstallationDates) {
  Station st(*env_, tk_);
  st.ctx.terminal = "01";
  st.ctx.installation_folder = root_ + "/inst";
  st.ctx.data_folder = root_ + "/data";
  st.ctx.work_folder = Work();
  st.today = D(2020, 9, 15);
  st.installation.adatvenc = {D(2020, 6, 29), D(2020, 7, 31)};
  st.installation.nvaldolar = "5.1234"_dec;
  ASSERT_TRUE(store::Table::Create(*env_, root_ + "/inst/UFIRM.DBF",
                                   store::FindTable(store::kSelicArea.number())->layout,
                                   store::Sharing::kShared)
                  .ok());
  ASSERT_TRUE(store::ABERTURA(st.ctx, st.areas, store::kSelicArea.number()).ok());
  ASSERT_NE(st.areas.Get(store::kSelicArea), nullptr);
  store::WorkArea& selic = *st.areas.Get(store::kSelicArea);
  ASSERT_TRUE(store::SaveRate(st.ctx, selic, *core::YearMonth::Of(2020, 7), "0.19"_dec).ok());
  ASSERT_TRUE(store::SaveRate(st.ctx, selic, *core::YearMonth::Of(2020, 8), "0.16"_dec).ok());
  st.areas.Close(store::kSelicArea);

  Result<DarfRunSetup> setup = StationDarfRun(st)();
  ASSERT_TRUE(setup.ok()) << setup.status().ToString();
  EXPECT_EQ(setup->tk, &tk_);
  EXPECT_EQ(setup->context.today, D(2020, 9, 15));
  EXPECT_EQ(setup->context.deadline, D(2020, 6, 30));
  EXPECT_EQ(setup->context.dates.due[0], D(2020, 6, 29));
  EXPECT_EQ(setup->context.dates.dollar, "5.1234"_dec);
  ASSERT_EQ(setup->context.selic.size(), 2u);
  EXPECT_EQ(setup->context.selic[1].rate, "0.16"_dec);
  EXPECT_TRUE(setup->context.save_dates);
  EXPECT_EQ(st.areas.Get(store::kSelicArea), nullptr);  // read and let go
}

}  // namespace darfrun_test
}  // namespace dodu::shell
