// The start-up of a station against an installation in memory, with the date
// and the operator's keys given by the test.
#include "shell/internal/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "platform/paths.h"
#include "print/run_output.h"
#include "shell/internal/copy_options.h"
#include "startup_testutil.h"

namespace dodu::shell {
namespace {

using testing::Dmy;
using testing::StartupFixture;

// One expected field of a record: the field's name and the text that Shown must produce for it.
struct Expected {
  const char* field;
  const char* text;  // character fields as stored, trailing blanks dropped; numbers as whole
};

// Turns one field of a record into the text the tables compare against. A field the record lacks
// gives "<missing>", so a wrong name fails the comparison instead of crashing. Character fields
// lose only their trailing blanks. Decimals are truncated to whole units, so 12.99 is shown as
// "12". Dates use their day/month/year form, and any other value is taken as a bool shown as "T"
// or "F".
std::string Shown(const declaration::FieldValues& record, const char* field) {
  const declaration::FieldValue* f = declaration::FindField(record, field);
  if (f == nullptr) return "<missing>";
  if (const auto* s = std::get_if<std::string>(&f->value)) {
    std::string t = *s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  if (const auto* d = std::get_if<core::Decimal>(&f->value)) {
    return std::to_string(d->ToScaled(0, core::Rounding::kTruncate));
  }
  if (const auto* d = std::get_if<core::Date>(&f->value)) return d->ToDmy();
  return std::get<bool>(f->value) ? "T" : "F";
}

// Compares every row rather than stopping at the first mismatch, and tags each failure with the
// field's name so one run reports all wrong fields.
void ExpectFields(const declaration::FieldValues& record, const std::vector<Expected>& rows) {
  for (const Expected& e : rows) EXPECT_EQ(Shown(record, e.field), e.text) << e.field;
}

using StartupTest = StartupFixture;

// A start on an empty installation must create one settings, one colour and one printer record for
// terminal 01, a work folder of the terminal's own under the installation folder, and the folder
// list.
TEST_F(StartupTest, FirstRunCreatesTheSettingsColourAndPrinterRecordsWithTheirDefaults) {
  ASSERT_TRUE(Start().ok());
  // The fixture's clock is the same day the settings record takes as ULTBACK, so no backup
  // reminder box may appear. The streamed first box shows what did appear if the check fails.
  EXPECT_TRUE(station().Boxes().empty()) << station().Boxes()[0];  // ULTBACK is today: no reminder
  EXPECT_EQ(station().station.ctx.terminal, "01");
  EXPECT_EQ(station().station.ctx.data_folder, "/inst");
  EXPECT_EQ(station().station.ctx.work_folder, "/inst/TRAB01");
  EXPECT_TRUE(env.IsDirectory("/inst/TRAB01"));

  // The count is checked before reading, so a duplicate record for the terminal fails here rather
  // than hiding behind the first record read.
  ASSERT_EQ(RecordCount("CONFIG.DBF"), 1u);
  ExpectFields(ReadRecord("CONFIG.DBF"),
               {{"NRO_TERM", "01"},
                {"ROTAANTER", "/home/ana/KEVA2019"},
                {"ROTADOANO", "/inst"},
                {"ROTARECEI", "/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS"},
                {"ROTAREANT", "/home/ana/ProgramasRFB/IRPF2019/TRANSMITIDAS"},
                {"ROTAJAVA", "/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS"},
                {"DIRTRAB", "/inst/TRAB01"},
                {"DIRPROV", "/inst"},
                {"DIRINST", "/"},
                {"QUEIMP", "1"},
                {"QUEMOD", "1"},
                {"QUEPAG", "1"},
                {"QUECON", "1"},
                {"ENV_STAT", "2"},
                {"MARESQ", "0"},
                {"LINETI", "6"},
                {"INIFOL", "0"},
                {"NRO_LIN", "60"},
                {"OPC_TRAN", "7"},
                {"COMPAGA", "1"},
                {"IMPBEM", "1"},
                {"IMPBAL", "1"},
                {"MOSIMP", "S"},
                {"MOSTEL", "S"},
                {"MOSCPF", ""},
                {"ULT_TER", "0"},
                {"ULT_MOD", "1"},
                {"ULT_CPF", ""},
                {"XDRIVE", "C"},
                {"SOESTE", "9"},
                {"OPTTRAN", "0"},
                {"ULTBACK", "02/03/2020"},
                {"OPCIRPF", "J"},
                {"NOMEAG", ""},
                {"OPCFIM", "0"}});

  ASSERT_EQ(RecordCount("CORES.DBF"), 1u);
  ExpectFields(ReadRecord("CORES.DBF"), {{"NRO_TERM", "01"},
                                         {"COR_TEL1", "30"},
                                         {"COR_TEL2", "31"},
                                         {"COR_TEL3", "63"},
                                         {"COR_MENS", "112"},
                                         {"COR_PEGA", "15"},
                                         {"COR_HELP", "112"},
                                         {"COR_FERID", "28"},
                                         {"COR_ESCOL", "79"},
                                         {"COR_ENCHE", "31"},
                                         {"COR_1_CLI", "GR+/B"},
                                         {"COR_2_CLI", "W+/B"},
                                         {"COR_INI", "W+/B"},
                                         {"COR_SAY", "N/W+"},
                                         {"COR_GET", "W/N"},
                                         {"COR_CLI_HE", "N/W"},
                                         {"COR_ESC_CL", "W/R+"},
                                         {"COR_ENCH_C", "W+/B"}});

  ASSERT_EQ(RecordCount("ListaIMP.DBF"), 1u);
  ExpectFields(ReadRecord("ListaIMP.DBF"),
               {{"NRO_TERM", "01"}, {"NOMEIMP", "NAO DOS"}, {"SEQ0", "\x12"}, {"SEQ1", "\x0F"}});

  // The main screen's banner names the terminal, the program's version (it
  // showed the licence label, "Versão Lib") and the operator.
  std::string banner;
  // All 25 screen rows are joined, so the banner is found whichever row it is on, and the whole
  // screen is printed when it is not.
  for (int r = 0; r < 25; ++r) banner += station().vt.RowUtf8(r) + "\n";
  EXPECT_NE(
      banner.find("Terminal 01 IR Versão 2020.1       USUARIO DO TERMINAL 01      de 22/07/21"),
      std::string::npos)
      << banner;
  // The data folder is this terminal's only, selected, folder.
  CloseStation();
  // The running station holds its folder list, so the station is closed before that list is read.
  ASSERT_EQ(RecordCount("DIRET01.DBF"), 1u);
  ExpectFields(ReadRecord("DIRET01.DBF"), {{"SELEC", "S"}, {"DIRETOR", "C:\\inst"}});
  // The upgrade check created the declaration tables, the register among them.
  EXPECT_TRUE(env.Exists("/inst/IMP0920.DBF"));
  // These two tables exist only if the upgrade check ran during the start.
  EXPECT_TRUE(env.Exists("/inst/IMP2120.DBF"));
}

// A second start finds the records and must neither add records nor reset fields the operator
// changed.
TEST_F(StartupTest, ASecondRunKeepsTheRecordsItFinds) {
  ASSERT_TRUE(Start().ok());
  // NOMEAG and QUEIMP are changed between the starts; the second start must load these values into
  // the station's settings and print menu.
  Rewrite("CONFIG.DBF", {declaration::CharField("NOMEAG", "ANA"), declaration::NumericField("QUEIMP", 5)});
  // The first start stored today as the last backup, so one day later ndiasem counts 1 day without
  // a backup.
  SetToday(2020, 3, 3);
  ASSERT_TRUE(Start().ok());
  EXPECT_EQ(RecordCount("CONFIG.DBF"), 1u);
  EXPECT_EQ(RecordCount("CORES.DBF"), 1u);
  EXPECT_EQ(RecordCount("ListaIMP.DBF"), 1u);
  EXPECT_EQ(station().station.settings.nomeag, "ANA");
  EXPECT_EQ(station().station.menu.print.queimp, 5);
  EXPECT_EQ(station().station.ndiasem, 1);
  CloseStation();
  // The second start must not add the same data folder to the list again.
  EXPECT_EQ(RecordCount("DIRET01.DBF"), 1u);
}

// A DEFINE record whose first due date is the old one must get the whole new series of eight due
// dates. It must also get the new dollar value, while its stored bank text is kept and the run
// uses bank 341.
TEST_F(StartupTest, DefineWithTheOldFirstDueDateIsRewrittenAndTheBankIsAlways341) {
  ASSERT_TRUE(Start().ok());
  Rewrite("DEFINE.DBF", {declaration::DateField("VCTO1", Dmy(30, 4, 2020)), declaration::DateField("VCTO8", Dmy(31, 1, 2020)),
                         declaration::NumericField("VAL_DOLAR", core::Decimal::FromScaled(31000, 4)),
                         declaration::CharField("BOL_BANCO", "237")});
  ASSERT_TRUE(Start().ok());
  // The rewritten VCTO8 of 31/01/2020 comes back as 29/01/2021, so every date was replaced, not
  // only VCTO1. BOL_BANCO keeps the "237" written to the record.
  ExpectFields(ReadRecord("DEFINE.DBF"), {{"VCTO1", "30/06/2020"},
                                          {"VCTO2", "31/07/2020"},
                                          {"VCTO3", "31/08/2020"},
                                          {"VCTO4", "30/09/2020"},
                                          {"VCTO5", "30/10/2020"},
                                          {"VCTO6", "30/11/2020"},
                                          {"VCTO7", "30/12/2020"},
                                          {"VCTO8", "29/01/2021"},
                                          {"BOL_BANCO", "237"}});
  declaration::FieldValues define = ReadRecord("DEFINE.DBF");
  // The written VAL_DOLAR was FromScaled(31000, 4), that is 3.1000. The rewrite replaced it with
  // 4.0301, the same value the installation settings carry as the text "4.0301".
  EXPECT_EQ(declaration::DecimalOf(define, "VAL_DOLAR"), core::Decimal::FromScaled(40301, 4));
  const declaration::InstallationSettings& i = station().station.installation;
  ASSERT_EQ(i.adatvenc.size(), 8u);
  EXPECT_EQ(i.adatvenc[0], Dmy(30, 6, 2020));
  EXPECT_EQ(i.adatvenc[7], Dmy(29, 1, 2021));
  EXPECT_EQ(i.cvaldolar, "4.0301");
  // The run's bank is 341 even though the record still says 237.
  EXPECT_EQ(i.bol_banco, 341);
}

// Any other first due date leaves the record untouched. VCTO2 still holds the value the first
// start wrote.
TEST_F(StartupTest, DefineWithOtherDatesIsLeftAsItIs) {
  ASSERT_TRUE(Start().ok());
  Rewrite("DEFINE.DBF", {declaration::DateField("VCTO1", Dmy(15, 5, 2020))});
  ASSERT_TRUE(Start().ok());
  ExpectFields(ReadRecord("DEFINE.DBF"), {{"VCTO1", "15/05/2020"}, {"VCTO2", "31/07/2020"}});
}

// Only whether a reminder is returned is checked per case. In the mid-June cases 2 days are
// enough, in the mid-May cases 5 are needed, and any date outside the first half of 2020 never
// gives one, even after 100 days.
TEST(BackupReminderTest, DueOnlyInTheFirstHalfOf2020AfterTheInterval) {
  struct Case {
    core::Date today;
    int days;
    bool due;
  } cases[] = {
      {Dmy(15, 6, 2020), 3, true},    {Dmy(15, 6, 2020), 2, true},    {Dmy(15, 6, 2020), 1, false},
      {Dmy(15, 5, 2020), 4, false},   {Dmy(15, 5, 2020), 5, true},    {Dmy(1, 7, 2020), 100, false},
      {Dmy(15, 6, 2021), 100, false}, {Dmy(15, 6, 2019), 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(declaration::BackupReminder(c.today, c.days).has_value(), c.due)
        << c.today.ToDmy() << " " << c.days;
  }
  // Twelve days in May give the three lines of the box. The "Não" line offers the May interval of
  // 5 days.
  auto q = declaration::BackupReminder(Dmy(15, 5, 2020), 12);
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (std::vector<std::string>{" Atenção  12 dias sem fazer o Backup completo.",
                                          " Sim - Faça o Backup agora. ",
                                          " Não - Avise novamente em 5 dias. "}));
}

// The first start stores 12 June as the last backup. Three days later the reminder is due, with
// the June interval of 2 days in its "Não" line.
TEST_F(StartupTest, BackupReminderOf15June2020AnsweredNoStoresToday) {
  SetToday(2020, 6, 12);
  ASSERT_TRUE(Start().ok());
  SetToday(2020, 6, 15);
  // "N" answers the reminder. The start must still succeed and store today as ULTBACK, which is
  // why the next start the same day shows no box.
  ASSERT_TRUE(Start("N").ok());
  ASSERT_EQ(station().Boxes().size(), 1u);
  EXPECT_EQ(station().Boxes()[0],
            " Atenção   3 dias sem fazer o Backup completo. /  Sim - Faça o Backup agora.  / "
            " Não - Avise novamente em 2 dias. ");
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"ULTBACK", "15/06/2020"}});
  // The next start the same day asks nothing.
  ASSERT_TRUE(Start().ok());
  EXPECT_TRUE(station().Boxes().empty());
}

// "S" leads into the copy option. Without the main menu's actions registered, the option ends in
// its "not available" box and ULTBACK keeps the earlier date, because no copy ran.
TEST_F(StartupTest, BackupReminderAnsweredYesRunsTheCopyOption) {
  SetToday(2020, 6, 12);
  ASSERT_TRUE(Start().ok());
  SetToday(2020, 6, 15);
  ASSERT_TRUE(Start("S{Enter}{Enter}").ok());
  std::vector<std::string> boxes = station().Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  // The second box only has to begin with the pen-drive instructions. rfind at position 0 checks
  // that prefix.
  EXPECT_EQ(boxes[1].rfind("Deve ser informado a seguir a letra do PenDrive", 0), 0u);
  // Without the main menu's actions: their box, and the date of the last backup stays.
  EXPECT_EQ(boxes[2], "Opção não disponível nesta versão");
  EXPECT_EQ(station().station.menu.opcao_1, 71);
  EXPECT_EQ(station().station.ctx.data_folder, "/inst");
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"ULTBACK", "12/06/2020"}});
}

// Fault: the program registered the main menu's actions only after the
// start-up, so the reminder's "Sim" always met "Opção não disponível nesta
// versão" instead of the copy of every folder.
TEST_F(StartupTest, BackupReminderAnsweredYesReachesTheCopyOfEveryFolder) {
  SetToday(2020, 6, 12);
  ASSERT_TRUE(Start().ok());
  SetToday(2020, 6, 15);
  // The default hooks are kept except register_actions, which registers the copy options on the
  // station's dispatcher before the reminder can run "S".
  StartupHooks hooks = DefaultStartupHooks();
  hooks.register_actions = [](Station& st) { RegisterCopyOptions(st.dispatcher->registry(), st); };
  // Yes, the information acknowledged, drive Q (not mapped here), its box.
  ASSERT_TRUE(StartWith(hooks, "S{Enter}Q{Enter}{Enter}").ok());
  std::vector<std::string> boxes = station().Boxes();
  ASSERT_EQ(boxes.size(), 3u) << boxes.back();
  EXPECT_EQ(boxes[2], "Foi colocado o PenDrive?");
  EXPECT_EQ(station().station.menu.xdrive, "Q");
  // Nothing was copied: the date of the last backup stays.
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"ULTBACK", "12/06/2020"}});
}

// Each case sets or unsets TERMINAL, then starts with the given argument. A refused number must
// end the start with kInvalid and a single box naming the terminal. An accepted one must be padded
// to two digits and name the terminal's folder-list file.
TEST_F(StartupTest, TerminalNumbers) {
  struct Case {
    std::optional<std::string> arg;
    std::optional<std::string> terminal_env;
    const char* terminal;  // nullptr: the start-up ends
  } cases[] = {
      // Refused ones first: no file may be named after them.
      {"123", std::nullopt, nullptr},
      {"7a", std::nullopt, nullptr},
      {"12", "x", nullptr},
      {"7", std::nullopt, "07"},
      {"12", "3", "03"},
      {std::nullopt, std::nullopt, "00"},  // local drive: no question
  };
  // The refused cases come first because an accepted start creates CONFIG.DBF, and the later check
  // that no file exists would then prove nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg.value_or("-") + " / " + c.terminal_env.value_or("-"));
    if (c.terminal_env)
      env.SetEnv("TERMINAL", *c.terminal_env);
    else
      env.UnsetEnv("TERMINAL");
    Status st = Start("{Enter}", c.arg);
    if (c.terminal == nullptr) {
      EXPECT_EQ(st.code(), StatusCode::kInvalid);
      ASSERT_EQ(station().vt.boxes().size(), 1u);
      EXPECT_EQ(station().vt.boxes()[0].style, 8);
      EXPECT_NE(station().Boxes()[0].find("terminal"), std::string::npos) << station().Boxes()[0];
      EXPECT_FALSE(env.Exists("/inst/CONFIG.DBF")) << "no file is named after a bad number";
    } else {
      ASSERT_TRUE(st.ok()) << st.ToString();
      EXPECT_EQ(station().station.ctx.terminal, c.terminal);
      EXPECT_TRUE(env.Exists(std::string("/inst/DIRET") + c.terminal + ".DBF"));
    }
  }
}

// On a network drive the start asks for the number. The Enter key answers, and the number comes
// out as EQUIP "4" padded to "04".
TEST_F(StartupTest, OnANetworkDriveTheOperatorIsAskedTheTerminalNumber) {
  env.SetNetwork("/", true);
  env.SetEnv("USUAR", "ANA");
  env.SetEnv("EQUIP", "4");
  ASSERT_TRUE(Start("{Enter}", std::nullopt).ok());
  EXPECT_EQ(station().station.ctx.terminal, "04");
}

// DIR2020 names a missing folder. The start must fall back to the current folder, create the
// settings there, and tell this on the first part of the status line.
TEST_F(StartupTest, AMissingInstallationFolderIsToldAndTheCurrentFolderUsed) {
  env.SetEnv("DIR2020", "/nao/existe");
  ASSERT_TRUE(env.CreateDir("/cwd").ok());
  auto& s = NewStation();
  declaration::StartOptions o = Options();
  o.current_folder = "/cwd";
  ASSERT_TRUE(StartUp(s.station, o).ok());
  EXPECT_EQ(s.station.ctx.installation_folder, "/cwd");
  EXPECT_TRUE(env.Exists("/cwd/CONFIG.DBF"));
  EXPECT_EQ(core::Cp850ToUtf8(s.vt.status_part(0)),
            "<Dir> /nao/existenão encontrado. Assumindo o padrão!");
}

// A data folder stored in the settings but missing is asked about in one box.
TEST_F(StartupTest, AMissingDataFolderIsAskedAbout) {
  ASSERT_TRUE(Start().ok());
  Rewrite("CONFIG.DBF", {declaration::CharField("ROTADOANO", "/sumiu")});
  // "Não" ends the program.
  Status st = Start("N");
  // "N" cancels the start and leaves ROTADOANO as stored.
  EXPECT_TRUE(st.IsCancelled()) << st.ToString();
  ASSERT_EQ(station().Boxes().size(), 1u);
  EXPECT_EQ(station().Boxes()[0],
            "A Pasta /sumiu não foi encontrada! / Sim - Assume: /inst / Não - Sai do programa!");
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"ROTADOANO", "/sumiu"}});
  // "Sim" takes the installation folder and stores it.
  ASSERT_TRUE(Start("S").ok());
  EXPECT_EQ(station().station.ctx.data_folder, "/inst");
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"ROTADOANO", "/inst"}});
}

// The data folder exists, but DIRTRAB names a missing folder. The run uses the terminal's own
// folder, says nothing, and keeps DIRTRAB as stored.
TEST_F(StartupTest, AMissingWorkFolderIsReplacedByTheTerminalsOwnFolderForTheRun) {
  ASSERT_TRUE(env.CreateDir("/dados").ok());
  ASSERT_TRUE(Start().ok());
  Rewrite("CONFIG.DBF", {declaration::CharField("ROTADOANO", "/dados"), declaration::CharField("DIRTRAB", "/sumiu")});
  ASSERT_TRUE(Start().ok());
  EXPECT_TRUE(station().Boxes().empty());
  EXPECT_EQ(station().station.ctx.data_folder, "/dados");
  EXPECT_EQ(station().station.ctx.work_folder, "/inst/TRAB01");
  ExpectFields(ReadRecord("CONFIG.DBF"), {{"DIRTRAB", "/sumiu"}});
  // The new data folder joined the folder list as the selected one.
  CloseStation();
  // The list held the installation folder from the first start, so the new data folder is record 2
  // and is marked as the selected one.
  ASSERT_EQ(RecordCount("DIRET01.DBF"), 2u);
  ExpectFields(ReadRecord("DIRET01.DBF", 2), {{"SELEC", "S"}, {"DIRETOR", "C:\\dados"}});
}

// Regression: a new terminal's work folder was the installation folder, the
// same for every station, and every station writes its print job into the work
// folder's "NAO-DOS.TXT": two stations printing at once wrote one file, and one
// job was lost or mixed with the other.
TEST_F(StartupTest, TwoNewTerminalsPrintIntoWorkFoldersOfTheirOwn) {
  // Terminal 01 stays open while terminal 02 starts on the same memory installation and clock.
  // Each gets its own settings record, so record 1 and record 2 are checked separately.
  ASSERT_TRUE(Start().ok());  // terminal 01, kept running
  testing::TestStation two(env, env.fake_clock());
  ASSERT_TRUE(StartUp(two.station, Options("02")).ok());
  const std::string one_folder = station().station.ctx.work_folder;
  const std::string two_folder = two.station.ctx.work_folder;
  EXPECT_EQ(one_folder, "/inst/TRAB01");
  EXPECT_EQ(two_folder, "/inst/TRAB02");
  EXPECT_TRUE(env.IsDirectory(one_folder));
  EXPECT_TRUE(env.IsDirectory(two_folder));
  ExpectFields(ReadRecord("CONFIG.DBF", 1), {{"NRO_TERM", "01"}, {"DIRTRAB", "/inst/TRAB01"}});
  ExpectFields(ReadRecord("CONFIG.DBF", 2), {{"NRO_TERM", "02"}, {"DIRTRAB", "/inst/TRAB02"}});

  // Both print at the same time, as a print run starts its job.
  auto job_one = print::JobFiles::Start(env, one_folder, false);
  auto job_two = print::JobFiles::Start(env, two_folder, false);
  ASSERT_TRUE(job_one.ok() && job_two.ok());
  (*job_one)->out().Say(0, 0, "JOB DO TERMINAL 01");
  (*job_two)->out().Say(0, 0, "JOB DO TERMINAL 02");
  ASSERT_TRUE((*job_one)->Finish().ok());
  ASSERT_TRUE((*job_two)->Finish().ok());
  // Each job file must lie in its own terminal's work folder and contain only that terminal's
  // text. No job file may be left in the installation folder.
  EXPECT_EQ(platform::ParentPath((*job_one)->job_path()), one_folder);
  EXPECT_EQ(platform::ParentPath((*job_two)->job_path()), two_folder);
  Result<std::string> text_one = platform::ReadWholeFile(env, (*job_one)->job_path());
  Result<std::string> text_two = platform::ReadWholeFile(env, (*job_two)->job_path());
  ASSERT_TRUE(text_one.ok() && text_two.ok());
  EXPECT_NE(text_one->find("TERMINAL 01"), std::string::npos) << *text_one;
  EXPECT_EQ(text_one->find("TERMINAL 02"), std::string::npos) << *text_one;
  EXPECT_NE(text_two->find("TERMINAL 02"), std::string::npos) << *text_two;
  EXPECT_FALSE(env.Exists("/inst/NAO-DOS.TXT"));
}

// The work folder of a run: the settings' folder when it exists (never
// rewritten, so an older record naming the installation folder keeps it);
// otherwise the terminal's own folder, made when missing; the data folder only
// when the own folder cannot be made, and then the status line says so.
TEST_F(StartupTest, TheWorkFolderOfARun) {
  // Each case starts once to have records, closes, and removes any own folder in either spelling
  // so that only the case's setup decides. It then makes the case's folder or file, rewrites
  // DIRTRAB, and starts again. The work folder must exist after the start, DIRTRAB must stay as
  // written, and the status line may mention the work folder only in the case that expects it.
  struct Case {
    const char* what;
    const char* stored;        // DIRTRAB of the record
    const char* make_folder;   // made before the start, or nullptr
    const char* make_file;     // a file made before the start, or nullptr
    const char* expected;
    const char* status_part;   // in the status line, or nullptr
  };
  const Case cases[] = {
      {"an older record naming the installation folder", "/inst", nullptr, nullptr, "/inst",
       nullptr},
      {"another existing folder", "/trab", "/trab", nullptr, "/trab", nullptr},
      {"its own folder, removed since", "/inst/TRAB01", nullptr, nullptr, "/inst/TRAB01",
       nullptr},
      {"a blank folder", "", nullptr, nullptr, "/inst/TRAB01", nullptr},
      {"a missing folder, the own one there in another case", "/sumiu", "/inst/trab01", nullptr,
       "/inst/trab01", nullptr},
      {"a missing folder, the own name taken by a file", "/sumiu", nullptr, "/inst/TRAB01",
       "/inst", "Pasta de trabalho /inst/TRAB01 não pôde ser criada"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Start().ok()) << c.what;
    CloseStation();
    // Both spellings are cleared because one case makes the own folder in lower case and expects
    // that folder to be used as it is.
    for (const char* own : {"/inst/TRAB01", "/inst/trab01"}) {
      if (env.IsDirectory(own)) {
        ASSERT_TRUE(env.RemoveDir(own).ok()) << c.what;
      } else if (env.Exists(own)) {
        ASSERT_TRUE(env.Remove(own).ok()) << c.what;
      }
    }
    if (c.make_folder != nullptr && !env.IsDirectory(c.make_folder)) {
      ASSERT_TRUE(env.CreateDir(c.make_folder).ok()) << c.what;
    }
    // A plain file with the own folder's name stops that folder from being made. This is the only
    // case that must fall back to the data folder and tell so on the status line.
    if (c.make_file != nullptr) {
      ASSERT_TRUE(platform::WriteFileAtomic(env, c.make_file, "x").ok()) << c.what;
    }
    Rewrite("CONFIG.DBF", {declaration::CharField("DIRTRAB", c.stored)});

    ASSERT_TRUE(Start().ok()) << c.what;
    EXPECT_EQ(station().station.ctx.work_folder, c.expected) << c.what;
    EXPECT_TRUE(env.IsDirectory(station().station.ctx.work_folder)) << c.what;
    ExpectFields(ReadRecord("CONFIG.DBF"), {{"DIRTRAB", c.stored}});
    const std::string status = core::Cp850ToUtf8(station().vt.status_part(0));
    if (c.status_part != nullptr) {
      EXPECT_NE(status.find(c.status_part), std::string::npos) << c.what << ": " << status;
    } else {
      EXPECT_EQ(status.find("Pasta de trabalho"), std::string::npos) << c.what << ": " << status;
    }
    CloseStation();
    // The file is removed after its case so that no later start meets it.
    if (c.make_file != nullptr) {
      ASSERT_TRUE(env.Remove(c.make_file).ok()) << c.what;
    }
  }
}

// While the first station runs and holds the folder list of terminal 01, a second start with 01
// must end locked and show the in-use box. Starting with 02 must still succeed beside it.
TEST_F(StartupTest, ASecondStationWithTheSameNumberIsToldItIsInUse) {
  ASSERT_TRUE(Start().ok());
  // The first station keeps running (its folder list held); another one starts.
  testing::TestStation other(env, env.fake_clock());
  // The Enter keys answer any boxes the refused start shows, so it cannot wait for input.
  other.vt.Feed("{Enter}{Enter}{Enter}");
  Status st = StartUp(other.station, Options("01"));
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_TRUE(other.ShowedBox("O programa DODU2020 no terminal 01 está em uso"))
      << ::testing::PrintToString(other.Boxes());
  // Another number starts beside it.
  testing::TestStation third(env, env.fake_clock());
  EXPECT_TRUE(StartUp(third.station, Options("02")).ok());
}

}  // namespace
}  // namespace dodu::shell
