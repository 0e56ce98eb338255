#include "declaration/record_fields.h"
#include "shell/internal/print_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <span>

#include "platform/memory_env.h"
#include "print/print_stream.h"
#include "print/run_folha.h"
#include "print/run_group.h"
#include "store/folder_list.h"
#include "screen/toolkit_sink.h"
#include "screen/virtual_terminal.h"
#include "declaration/testutil.h"
#include "print/run_testutil.h"
#include "shell/print_run_testutil.h"
#include "shell/internal/print_station.h"
#include "shell/testutil.h"

namespace dodu::shell {
namespace printrun_test {

using declaration::testing::kCpfA;
using testing::CountingDispatch;
using declaration::testing::kCpfB;
using declaration::testing::MakeFolders;
using declaration::testing::Put;
using declaration::testing::SessionStation;

const std::string kCpfC = "44444444444";
const std::string kCpfGone = "55555555555";
const std::string kCpfD = "66666666666";

void WriteFile(platform::Env& env, const std::string& path, const std::string& text) {
  auto f = env.Open(path, platform::OpenMode::kTruncate);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->WriteAt(0, std::as_bytes(std::span(text.data(), text.size()))).ok());
}

// Answers scripted in order; what the run told the operator is kept.
class RunScript final : public PrintRunPrompts {
 public:
  bool YesNo(const std::vector<std::string>& lines, const std::string&) override {
    asked.push_back(lines.front());
    return Next(yes_no, false);
  }
  char YesNoCancel(const std::vector<std::string>& lines) override {
    asked.push_back(lines.front());
    return Next(yes_no_cancel, 'C');
  }
  int Choose(const std::vector<std::string>& choices, const std::string&) override {
    asked.push_back(choices.front());
    return Next(choices_, 0);
  }
  std::optional<std::string> Text(const std::string& prompt, int, bool) override {
    asked.push_back(prompt);
    return Next(texts, std::optional<std::string>());
  }
  std::optional<std::pair<int, int>> CodeRange(const std::string& prompt) override {
    asked.push_back(prompt);
    return std::make_pair(1, 99);
  }
  void Tell(const std::vector<std::string>& lines) override { told.push_back(lines); }
  void Status(const std::string&) override {}
  void MarkTaxpayers(int profile) override {
    marking_lists.push_back(profile);
    if (mark) mark();
  }
  bool Abandon() override { return false; }

  std::deque<bool> yes_no;
  std::deque<char> yes_no_cancel;
  std::deque<int> choices_;
  std::deque<std::optional<std::string>> texts;
  std::function<void()> mark;
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> told;
  std::vector<int> marking_lists;

 private:
  template <typename T>
  static T Next(std::deque<T>& q, T otherwise) {
    if (q.empty()) return otherwise;
    T v = q.front();
    q.pop_front();
    return v;
  }
};

class PrintRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(mem_, "/r");
    Put(office_, 9, kCpfA, {{"NOMECONTR", "ANA MARIA SOUZA"}, {"ESTATUS", "1"}, {"IMPRE", "S"},
                        {"TEMRURAL", "N"}});
    Put(office_, 9, kCpfB, {{"NOMECONTR", "BRUNO LIMA"}, {"ESTATUS", "3"}, {"IMPRE", "S"}});
    Put(office_, 9, kCpfC, {{"NOMECONTR", "CARLA"}, {"ESTATUS", "0"}, {"IMPRE", "S"}});
    Put(office_, 9, kCpfD, {{"NOMECONTR", "DANIEL"}, {"ESTATUS", "2"}});
    Put(office_, 1, kCpfA, {{"I13_27", "100"}, {"I13_39", "1"}});
    Put(office_, 4, kCpfA, {{"I7_0", "20"}, {"I7_2", "A CASA"}, {"I7_3", "100"}, {"I7_4", "150"}});
    Put(office_, 4, kCpfB, {{"I7_0", "10"}, {"I7_2", "B CASA"}, {"I7_4", "999"}});
    Put(office_, 4, kCpfA, {{"I7_0", "10"}, {"I7_2", "A CARRO"}, {"I7_3", "50"}, {"I7_4", "40"}});
    Put(office_, 4, kCpfA, {{"I7_0", "5"}, {"I7_2", "A APAGADO"}, {"I7_4", "7"}}, true);
    Put(office_, 5, kCpfA, {{"I8_0", "1"}, {"I8_3", "30"}, {"I8_4", "20"}, {"I8_7", "10"}});
    run_.hooks.page = [this](print::PrintOutput& out, const print::DeclarationData& d,
                             const print::RunAnswers&, int page) {
      out.Say(0, 0, d.vars.Text("CPF") + " page " + std::to_string(page));
      out.Eject();
      return Status::Ok();
    };
  }

  std::string Job() { return *platform::ReadWholeFile(mem_, "/r/work01/NAO-DOS.TXT"); }

  platform::MemoryEnv mem_;
  SessionStation office_{mem_, "/r"};
  declaration::PrintSelection sel_;
  RunScript prompts_;
  CountingDispatch dispatch_;
  PrintRunContext run_{office_.ctx, office_.areas, sel_, prompts_, dispatch_, {}, {}, "", {}};
  screen::VirtualTerminal term_{mem_.fake_clock()};
  screen::Toolkit tk_{term_};
  MainMenuState menu_;
  std::string ult_cpf_;
  SelectionContext selection_{tk_, office_.ctx, office_.areas, menu_, ult_cpf_};
  screen::ToolkitMessageSink box_sink_{tk_};
  testing::ScriptedPrompts menu_prompts_;
  testing::StillClock still_{{2020, 5, 29, 9, 0, 0}};
  Dispatcher dispatcher_{menu_, box_sink_, menu_prompts_, nullptr, still_};
  Station station_{mem_, tk_};
  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, office_.ctx, office_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
};

TEST_F(PrintRunTest, MarkedTaxpayersPrintIntoOneJobWithACopyEach) {
  sel_.queimp = 2;
  sel_.quepag = 4;  // pages 1..4
  sel_.quecon = 2;
  sel_.moscpf = "S";
  prompts_.yes_no = {false};  // company income without values: no
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(prompts_.marking_lists, (std::vector<int>{kPrintMarkProfile}));
  EXPECT_EQ(prompts_.asked.front(), core::Cp850(kAskEmptyIncome));

  const std::vector<std::string> pages = print::testing::PageHeads(Job());
  ASSERT_EQ(pages.size(), 12u);
  EXPECT_EQ(pages[0], kCpfA + " page 1");
  EXPECT_EQ(pages[4], kCpfB + " page 1");
  EXPECT_EQ(pages[11], kCpfC + " page 4");
  EXPECT_EQ(print::testing::PageHeads(*platform::ReadWholeFile(mem_, "/r/work01/11111111111ANA SOUZA.TXT")),
            (std::vector<std::string>{kCpfA + " page 1", kCpfA + " page 2", kCpfA + " page 3",
                                      kCpfA + " page 4"}));
  // Besides the job file, one copy for each taxpayer printed and nothing else.
  std::vector<std::string> copies;
  Result<std::vector<platform::DirEntry>> work = mem_.ListDir("/r/work01");
  ASSERT_TRUE(work.ok());
  for (const platform::DirEntry& e : *work) {
    if (e.name.find(".TXT") != std::string::npos && e.name != "NAO-DOS.TXT") {
      copies.push_back(e.name.substr(0, 11));
    }
  }
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{kCpfA, kCpfB, kCpfC}));
  // One dispatch for the whole run.
  EXPECT_EQ(dispatch_.jobs, (std::vector<std::pair<std::string, bool>>{{"NAO-DOS", false}}));
  EXPECT_EQ(run_.last_cpf, kCpfC);
}

TEST_F(PrintRunTest, AGroupFileMarksItsTaxpayersAndPrintsThem) {
  // Written by hand: LF ends, one taxpayer no longer in the register.
  WriteFile(mem_, "/r/inst/CLIENTES.grp",
            "\"" + kCpfA + "\"\n\"" + kCpfGone + "\"\n\"" + kCpfD + "\"");
  sel_.queimp = 1;
  sel_.quepag = 5;  // page 1
  sel_.quecon = 5;
  prompts_.yes_no_cancel = {'N'};  // use a saved group
  prompts_.texts = {std::string("nada"), std::string("  CLIENTES ")};
  D_ASSERT_OK(SELECIONA(run_, selection_));
  ASSERT_FALSE(prompts_.told.empty());
  EXPECT_EQ(prompts_.told.front(), (std::vector<std::string>{core::Cp850(kGroupMissing)}));

  EXPECT_EQ(print::testing::PageHeads(Job()), (std::vector<std::string>{kCpfA + " page 1", kCpfD + " page 1"}));
  // The register's marks are those of the group now.
  Result<std::vector<std::string>> marked = declaration::MarkedCpfs(office_.ctx, office_.areas);
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(*marked, (std::vector<std::string>{kCpfA, kCpfD}));
}

TEST_F(PrintRunTest, CreatingAGroupWritesTheMarkedCpfs) {
  prompts_.texts = {std::string("NOVO")};
  Result<bool> made = BUSGRUPO(run_, 1);
  ASSERT_TRUE(made.ok() && *made);
  EXPECT_EQ(prompts_.marking_lists, (std::vector<int>{kPrintMarkProfile}));
  EXPECT_EQ(*platform::ReadWholeFile(mem_, "/r/inst/NOVO.grp"),
            print::GroupFileText({kCpfA, kCpfB, kCpfC}));

  // The name again: recreating is asked; "no" asks the name again, Esc ends.
  prompts_.texts = {std::string("NOVO"), std::nullopt};
  prompts_.yes_no = {false};
  made = BUSGRUPO(run_, 1);
  ASSERT_TRUE(made.ok());
  EXPECT_FALSE(*made);
  EXPECT_EQ(prompts_.asked[prompts_.asked.size() - 2], core::Cp850(kGroupExists));
}

TEST_F(PrintRunTest, OneTaxpayerFromTheChooser) {
  sel_.queimp = 1;
  sel_.quepag = 5;
  sel_.quecon = 1;
  // Typed in the chooser, the CPF is checked: it must be a valid one.
  const std::string typed = "52998224725";
  Put(office_, 9, typed, {{"NOMECONTR", "BRUNO LIMA"}, {"ESTATUS", "3"}, {"IMPRE", "S"}});
  RegisterPrintRun(dispatcher_.registry(), selection_, run_);
  term_.Feed(typed + "{Enter}");
  EXPECT_TRUE(dispatcher_.MenuSelect(51));
  // A single taxpayer's run ends its last page.
  EXPECT_EQ(print::testing::PageHeads(Job()), (std::vector<std::string>{typed + " page 1"}));
  ASSERT_EQ(dispatch_.jobs.size(), 1u);
  EXPECT_EQ(dispatch_.jobs[0], std::make_pair(typed + " BRUNO LIMA", true));
  EXPECT_EQ(run_.last_cpf, typed);
}

// The whole declaration of a taxpayer with notes: the notes have no routine in
// this version, and the operator is told so instead of getting the
// declaration without them in silence.
TEST_F(PrintRunTest, PartsThisVersionDoesNotPrintAreTold) {
  Put(office_, 11, kCpfB, {{"codERR", "0"}, {"OBSERV", "LIGAR PARA O CLIENTE"}});
  sel_.queimp = 1;
  sel_.quepag = 1;
  sel_.quecon = 1;
  Result<std::optional<print::RunSummary>> r =
      FAZIMP(run_, {{kCpfB, "BRUNO LIMA", "", 3}});
  D_ASSERT_OK(r.status());
  ASSERT_FALSE(prompts_.told.empty());
  EXPECT_EQ(prompts_.told.back(),
            (std::vector<std::string>{core::Cp850("Não impresso nesta versão: anotações")}));
  // Without notes nothing is said.
  prompts_.told.clear();
  D_ASSERT_OK(FAZIMP(run_, {{kCpfA, "ANA MARIA SOUZA", "", 1}}).status());
  EXPECT_TRUE(prompts_.told.empty());
}

// A report this version cannot print (labels, page 13, whose routine these
// hooks do not set) answered "Nada para imprimir!!" even for a full
// declaration: the operator now hears that it is not available yet, and
// nothing is dispatched.
TEST_F(PrintRunTest, AReportWithoutARoutineIsSaidToBeNotAvailable) {
  print::UseDeclarationPrintout(run_.hooks, {});
  sel_.queimp = print::report::kLabels;
  sel_.quecon = 1;
  sel_.nomeimp = print::kPdfFile;  // no label window
  D_ASSERT_OK(FAZIMP(run_, {{kCpfB, "BRUNO LIMA", "", 3}}).status());
  EXPECT_TRUE(dispatch_.jobs.empty());
  ASSERT_FALSE(prompts_.told.empty());
  EXPECT_EQ(prompts_.told.back(), (std::vector<std::string>{core::Cp850(kReportNotBuilt),
                                                            core::Cp850(kReportNotBuiltWhy)}));
}

// Fault: the status line kept the last page's "Imprimindo a malha fina."
// after the run had ended, in the main menu as everywhere.
TEST_F(PrintRunTest, TheRunLeavesNoPageTextOnTheStatusLine) {
  sel_.queimp = 1;
  sel_.quepag = 1;
  sel_.quecon = 1;
  ToolkitPrintRunPrompts prompts(station_, entry_, profiles_);
  PrintRunContext run{office_.ctx, office_.areas, sel_, prompts, dispatch_, {}, {}, "", {}};
  std::string while_printing;
  run.hooks.page = [this, &while_printing](print::PrintOutput& out, const print::DeclarationData&,
                                           const print::RunAnswers&, int) {
    // What the declaration's pages do on the station.
    StationPrintoutSettings(station_).status_line("Imprimindo a malha fina.");
    while_printing = term_.status_part(0);
    out.Say(0, 0, "page");
    out.Eject();
    return Status::Ok();
  };
  D_ASSERT_OK(FAZIMP(run, {{kCpfA, "ANA MARIA SOUZA", "", 1}}).status());
  EXPECT_EQ(while_printing, "Imprimindo a malha fina.");
  EXPECT_EQ(term_.status_part(0), "");
  ASSERT_EQ(dispatch_.jobs.size(), 1u);
}

TEST_F(PrintRunTest, QuestionsEndTheRunBeforeTheWorkFileIsTouched) {
  WriteFile(mem_, "/r/work01/NAO-DOS.TXT", "LAST JOB");
  sel_.queimp = 9;  // notes: which ones is asked
  sel_.quecon = 3;
  prompts_.choices_ = {1};  // CPF order, then Esc at the kind of notes
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(Job(), "LAST JOB");
  EXPECT_TRUE(dispatch_.jobs.empty());

  // Letters: a template that is not there.
  sel_.queimp = 8;
  prompts_.choices_ = {1};
  prompts_.texts = {std::string("CARTA1")};
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(prompts_.told.back(), (std::vector<std::string>{core::Cp850(kLetterMissing)}));
  EXPECT_EQ(Job(), "LAST JOB");
  WriteFile(mem_, "/r/inst/CARTA1.TXT", "Prezado");
  prompts_.texts = {std::string("carta1")};
  EXPECT_EQ(PEGA_CARTA(run_), std::optional<std::string>("carta1"));
}

// Page set 8 with the third choice of its question, through the declaration
// printout over the folder's records: only the pending asset is printed.
TEST_F(PrintRunTest, AssetsWithPendingDetailsFromTheQuestion) {
  Put(office_, 4, kCpfB, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_5", "21"}, {"I7_2", "B CARRO"},
                          {"JA_FEZ", "N"}});
  Put(office_, 4, kCpfB, {{"I7_0", "30"}, {"I7_1", "3"}, {"I7_5", "26"}, {"I7_2", "B QUADRO"},
                          {"JA_FEZ", "S"}});
  print::UseDeclarationPrintout(run_.hooks, [] { return print::PrintoutSettings{}; });
  sel_.queimp = 1;
  sel_.quepag = 8;
  sel_.quecon = 1;
  prompts_.choices_ = {3};
  D_ASSERT_OK(FAZIMP(run_, {{kCpfB, "BRUNO LIMA", "", 3}}).status());
  EXPECT_EQ(prompts_.asked.front(), " 1 - Todos os bens da declaracao ");
  const std::string job = Job();
  EXPECT_NE(job.find("B CARRO"), std::string::npos) << job;
  EXPECT_EQ(job.find("B QUADRO"), std::string::npos);

  // Nothing pending: taxpayer A's lines carry no item number.
  prompts_.choices_ = {3};
  D_ASSERT_OK(FAZIMP(run_, {{kCpfA, "ANA MARIA SOUZA", "", 1}}).status());
  EXPECT_NE(Job().find("Sem Bens com pendencia!"), std::string::npos) << Job();
}

TEST_F(PrintRunTest, WarningsOnlyPassTheDeclarationsWithoutStatus) {
  sel_.queimp = 9;
  sel_.quecon = 3;
  prompts_.choices_ = {2, 2};  // name order; warnings only
  D_ASSERT_OK(SELECIONA(run_, selection_));
  // Carla has status 0.
  EXPECT_EQ(print::testing::PageHeads(Job()), (std::vector<std::string>{kCpfA + " page 9", kCpfB + " page 9",
                                                         kCpfD + " page 9"}));
}

TEST_F(PrintRunTest, EscBetweenPagesAsksWhetherToAbandon) {
  ToolkitPrintRunPrompts prompts(station_, entry_, profiles_);
  EXPECT_FALSE(prompts.Abandon());  // nothing typed: no question
  term_.Feed("{Esc}{Wait 10}N");
  EXPECT_FALSE(prompts.Abandon());
  term_.Feed("xy{Esc}{Wait 10}S");
  EXPECT_TRUE(prompts.Abandon());
  // Keys typed before the Esc are dropped.
  ASSERT_EQ(term_.boxes().size(), 2u);
  EXPECT_EQ(term_.boxes()[1].lines[0], core::Cp850(kAbandonQuestion));
  // Other keys without an Esc are drained and ask nothing.
  term_.Feed("xy");
  EXPECT_FALSE(prompts.Abandon());
  EXPECT_EQ(term_.boxes().size(), 2u);
}

// Fault: only the last key drained was looked at, so an Esc followed by any
// other key between pages was lost and the run went on without a question.
TEST_F(PrintRunTest, EscFollowedByAnotherKeyStillAsks) {
  ToolkitPrintRunPrompts prompts(station_, entry_, profiles_);
  term_.Feed("{Esc}x{Wait 10}S");
  EXPECT_TRUE(prompts.Abandon());
  ASSERT_EQ(term_.boxes().size(), 1u);
  EXPECT_EQ(term_.boxes()[0].lines[0], core::Cp850(kAbandonQuestion));
  // The keys after the Esc were drained, not left for the question.
  term_.Feed("{Esc}xy{Esc}z{Wait 10}N");
  EXPECT_FALSE(prompts.Abandon());
  EXPECT_EQ(term_.boxes().size(), 2u);
}

// F1 at the letter's name lists the templates of the installation folder and
// at the group's name the groups; the name picked is the answer.
TEST_F(PrintRunTest, F1ListsTheTemplatesAndTheGroups) {
  WriteFile(mem_, "/r/inst/aviso.txt", "Prezado");
  WriteFile(mem_, "/r/inst/COBRANCA.TXT", "Prezado");
  WriteFile(mem_, "/r/inst/CLIENTES.grp", "\"" + kCpfA + "\"");
  WriteFile(mem_, "/r/inst/FORNEC.grp", "\"" + kCpfD + "\"");
  ToolkitPrintRunPrompts prompts(station_, entry_, profiles_);
  PrintRunContext run{office_.ctx, office_.areas, sel_, prompts, dispatch_, {}, {}, "", {}};
  term_.Feed("{F1}{Down}{Enter}{Enter}");
  EXPECT_EQ(PEGA_CARTA(run), std::optional<std::string>("COBRANCA.TXT"));
  // Esc in the list keeps what was typed.
  term_.Feed("AVISO{F1}{Esc}{Enter}");
  EXPECT_EQ(PEGA_CARTA(run), std::optional<std::string>("AVISO"));
  // The groups without their extension; the second one marks its taxpayer.
  term_.Feed("{F1}{End}{Enter}{Enter}");
  D_ASSERT_OK(BUSGRUPO(run, 2).status());
  Result<std::vector<std::string>> marked = declaration::MarkedCpfs(office_.ctx, office_.areas);
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(*marked, (std::vector<std::string>{kCpfD}));
}

// Labels of an own layout for "NAO DOS": the four values asked, a height
// below 5 refused in the window and asked again, the values kept in the
// terminal's selection; Esc there ends the run before the work file is
// touched and keeps the values as they were.
TEST_F(PrintRunTest, LabelConfigurationIsCheckedAndEscPrintsNothing) {
  WriteFile(mem_, "/r/work01/NAO-DOS.TXT", "LAST JOB");
  sel_.queimp = print::report::kLabels;
  sel_.quemod = 1;
  sel_.quecon = 3;
  prompts_.choices_ = {1};  // CPF order
  prompts_.texts = {std::string("1"), std::nullopt};
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(Job(), "LAST JOB");
  EXPECT_TRUE(dispatch_.jobs.empty());
  EXPECT_EQ(sel_.maresq, 0);

  print::RunAnswers seen;
  run_.hooks.listing = [&seen](const print::RunRequest&, const print::RunAnswers& a) {
    seen = a;
    return std::unique_ptr<print::RunListing>();
  };
  prompts_.choices_ = {1};
  prompts_.texts = {std::string("2"), std::string("3"), std::string("4"), std::string("7"),
                    std::string("40")};
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(prompts_.told.front(), std::vector<std::string>{core::Cp850(kLabelTooSmall) + "5"});
  EXPECT_EQ((std::vector<int>{sel_.maresq, sel_.inifol, sel_.lineti, sel_.nro_lin}),
            (std::vector<int>{2, 3, 7, 40}));
  EXPECT_EQ((std::vector<int>{seen.maresq, seen.inifol, seen.lineti, seen.nro_lin}),
            (std::vector<int>{2, 3, 7, 40}));
}

// The register listing's questions over several taxpayers: the order, the
// birth months of order 4, a status range, the tax filter; the summary is
// asked only for a list in orders 1 to 3.
TEST_F(PrintRunTest, RegisterListingQuestions) {
  sel_.queimp = print::report::kRegister;
  sel_.quemod = 2;
  sel_.quecon = 3;
  sel_.nomeimp = print::kPdfFile;
  print::RunAnswers seen;
  run_.hooks.listing = [&seen](const print::RunRequest&, const print::RunAnswers& a) {
    seen = a;
    return std::unique_ptr<print::RunListing>();
  };
  int months_asked = 0;
  run_.birth_months = [&months_asked](print::RunAnswers& a) {
    ++months_asked;
    a.quemes = 2;
    a.first_month = a.last_month = 4;
    return true;
  };
  prompts_.choices_ = {1, 4, 3};  // CPF order of the run; birth month; refunds
  prompts_.yes_no = {false};      // a range of statuses
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_EQ(seen.cad_order, 4);
  EXPECT_EQ(months_asked, 1);
  EXPECT_EQ(seen.first_month, 4);
  EXPECT_EQ(seen.statuses, std::make_optional(std::make_pair(1, 99)));
  EXPECT_EQ(seen.cad_tax, 3);
  EXPECT_EQ(std::count(prompts_.asked.begin(), prompts_.asked.end(), "Selecione escolhendo: "),
            0);

  // Order 2 asks summary or complete.
  prompts_.asked.clear();
  prompts_.choices_ = {1, 2, 1};
  prompts_.yes_no = {true, false};  // every status; the complete list
  D_ASSERT_OK(SELECIONA(run_, selection_));
  EXPECT_FALSE(seen.statuses.has_value());
  EXPECT_FALSE(seen.cad_summary);
  EXPECT_EQ(std::count(prompts_.asked.begin(), prompts_.asked.end(), "Selecione escolhendo: "),
            1);
}

// The fees list for one taxpayer runs from the chosen one to the end of the
// register, in one list: every taxpayer from there on is added to it.
TEST_F(PrintRunTest, FeesForOneRunFromTheChosenTaxpayerOn) {
  sel_.queimp = 11;
  sel_.quecon = 1;
  sel_.nomeimp = print::kPdfFile;
  struct Recording final : print::RunListing {
    explicit Recording(std::vector<std::string>& added) : added_(added) {}
    Status Add(print::PrintOutput&, const print::DeclarationData& d) override {
      added_.push_back(d.vars.Text("CPF"));
      return Status::Ok();
    }
    Status End(print::PrintOutput&) override { return Status::Ok(); }
    std::vector<std::string>& added_;
  };
  std::vector<std::string> added;
  int listings = 0;
  run_.hooks.listing = [&](const print::RunRequest&, const print::RunAnswers&) {
    ++listings;
    return std::unique_ptr<print::RunListing>(std::make_unique<Recording>(added));
  };
  D_ASSERT_OK(FAZIMP(run_, {{kCpfB, "BRUNO LIMA", "", 3}}).status());
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(added, (std::vector<std::string>{kCpfB, kCpfC, kCpfD}));
}

}  // namespace printrun_test
}  // namespace dodu::shell
