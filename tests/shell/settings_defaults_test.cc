/*
 * Tests the builders of default settings records for a terminal, an installation, a printer and
 * its colours, and the readers that turn such records back into settings structs. Each record is a
 * FieldValues list compared in order against name and type-tagged text pairs. Installation records
 * are changed with ApplyFields before they are read, to show which values survive. The last test
 * follows a terminal record from ReadTerminalSettings through MainMenuStateFrom and StoreBack to
 * the field list ExitFields writes back.
 */
#include "declaration/settings_defaults.h"

#include <gtest/gtest.h>

#include "shell/dispatcher.h"
#include "declaration/settings_defaults_terminal.h"

namespace dodu::shell {
namespace {

// Dereferences FromYmd's result unchecked, so every caller here passes a real calendar date.
core::Date Ymd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }
// Dereferences Parse's result unchecked, so the text must be a valid decimal.
core::Decimal Dec(const char* text) { return *core::Decimal::Parse(text); }

// How a value is written in the expectations below: text as it is, numbers in
// their shortest form, dates as DTOS, logicals T/F.
std::string Show(const declaration::FieldValue& f) {
  // Alternatives are tried as text, number, then date. A NumericField of 60 shows as "N:60" and
  // 2020-06-15 shows as "D:20200615".
  if (auto* s = std::get_if<std::string>(&f.value)) return "C:" + *s;
  if (auto* d = std::get_if<core::Decimal>(&f.value)) return "N:" + d->ToString();
  if (auto* t = std::get_if<core::Date>(&f.value)) return "D:" + t->Dtos();
  // Anything left is read as bool; std::get throws std::bad_variant_access if the variant holds
  // another type.
  return std::string("L:") + (std::get<bool>(f.value) ? "T" : "F");
}

// Compares position by position, so a field that is present but in another slot still fails.
void ExpectRecord(const declaration::FieldValues& got,
                  const std::vector<std::pair<std::string, std::string>>& want) {
  // ASSERT_EQ returns from this helper only, not the test, and keeps the loop from indexing past
  // the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].first) << "field " << i;
    EXPECT_EQ(Show(got[i]), want[i].second) << want[i].first;
  }
}

// rotadef and dirdef are the same folder, so this record cannot show which of the two feeds
// ROTADOANO, DIRPROV or the TRAB07 work folder. DIRINST comes from the second NativeOutsideFolders
// argument and ULTBACK from today.
TEST(SettingsDefaultsTest, NewSettingsRecordOfATerminal) {
  declaration::ConfigInput in;
  in.terminal = "07";
  in.rotadef = "/srv/dodu";
  in.dirdef = "/srv/dodu";
  in.today = Ymd(2020, 6, 15);
  in.outside = declaration::NativeOutsideFolders("/home/ana", "/opt/dodu2020");
  ExpectRecord(declaration::ConfigDefaults(in),
               {
                   {"NRO_TERM", "C:07"},
                   {"ROTAANTER", "C:/home/ana/KEVA2019"},
                   {"ROTADOANO", "C:/srv/dodu"},
                   {"ROTAREANT", "C:/home/ana/ProgramasRFB/IRPF2019/TRANSMITIDAS"},
                   {"ROTARECEI", "C:/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS"},
                   {"ROTAJAVA", "C:/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS"},
                   {"DIRTRAB", "C:/srv/dodu/TRAB07"},
                   {"DIRPROV", "C:/srv/dodu"},
                   {"DIRINST", "C:/opt/dodu2020"},
                   {"QUEIMP", "N:1"},
                   {"QUEMOD", "N:1"},
                   {"QUEPAG", "N:1"},
                   {"QUECON", "N:1"},
                   {"ENV_STAT", "N:2"},
                   {"MARESQ", "N:0"},
                   {"INIFOL", "N:0"},
                   {"LINETI", "N:6"},
                   {"NRO_LIN", "N:60"},
                   {"OPC_TRAN", "N:7"},
                   {"COMPAGA", "N:1"},
                   {"IMPBEM", "C:1"},
                   {"IMPBAL", "C:1"},
                   {"MOSIMP", "C:S"},
                   {"MOSTEL", "C:S"},
                   {"MOSCPF", "C:"},
                   {"ULT_TER", "N:0"},
                   {"ULT_MOD", "N:1"},
                   {"ULT_CPF", "C:"},
                   {"XDRIVE", "C:C"},
                   {"SOESTE", "N:9"},
                   {"OPTTRAN", "N:0"},
                   {"ULTBACK", "D:20200615"},
                   {"OPCIRPF", "C:J"},
                   {"NOMEAG", "C:"},
                   {"OPCFIM", "N:0"},
               });
}

// The Windows set is fixed on drive C and takes no base, unlike NativeOutsideFolders, which builds
// every outside path under the home folder given.
TEST(SettingsDefaultsTest, OutsideFoldersInBothStyles) {
  EXPECT_EQ(declaration::WindowsOutsideFolders(),
            (declaration::OutsideFolders{"C:\\KEVA2019",
                            "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\APLICACAO\\DADOS",
                            "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2019\\TRANSMITIDAS",
                            "C:\\DODU2020"}));
  // A closing separator of the base is not doubled; "/" as base stays absolute.
  EXPECT_EQ(declaration::NativeOutsideFolders("/home/ana/", "/p").rotaanter, "/home/ana/KEVA2019");
  // With "/" as base, the result is "/ProgramasRFB/..." and not "//ProgramasRFB/...".
  EXPECT_EQ(declaration::NativeOutsideFolders("/", "/p").rotarecei, "/ProgramasRFB/IRPF2020/APLICACAO/DADOS");
  // The transmitted folder is derived from the part before "APLICACAO", in both styles.
  for (const declaration::OutsideFolders& f :
       {declaration::WindowsOutsideFolders(), declaration::NativeOutsideFolders("/home/ana", "/opt/dodu2020")}) {
    // ASSERT inside the loop stops the test at the first style whose receipt folder has no
    // APLICACAO component.
    ASSERT_TRUE(declaration::OfficialProgramRoot(f.rotarecei).has_value()) << f.rotarecei;
  }
}

// The root is everything up to and including the separator before a whole APLICACAO component. The
// match ignores case, as the "aplicacao" and "Aplicacao" cases show.
TEST(SettingsDefaultsTest, OfficialProgramRoot) {
  struct Case {
    const char* folder;
    // Optional, so "" (the component found at the very start) stays distinct from nullopt (no such
    // component).
    std::optional<std::string> root;
  } cases[] = {
      {"C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\APLICACAO\\DADOS",
       "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\"},
      {"C:\\Arquivos de Programas RFB\\IRPF2020\\aplicacao\\dados",
       "C:\\Arquivos de Programas RFB\\IRPF2020\\"},
      {"/home/ana/ProgramasRFB/IRPF2020/Aplicacao/dados", "/home/ana/ProgramasRFB/IRPF2020/"},
      {"APLICACAO", ""},
      // Only a whole component counts.
      {"/x/APLICACAO2/dados", std::nullopt},
      {"/x/MINHAAPLICACAO/dados", std::nullopt},
      {"/x/dados", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(declaration::OfficialProgramRoot(c.folder), c.root) << c.folder;
}

// Both functions give the same result in every case. Trailing blanks are dropped, one separator is
// added in the style the path already uses, an existing one is not doubled, and blank input gives
// "".
TEST(SettingsDefaultsTest, FolderSeparatorsAndLocIrpf) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\DODU2020", "C:\\DODU2020\\"}, {"C:\\DODU2020\\", "C:\\DODU2020\\"},
      {"/srv/dodu", "/srv/dodu/"},       {"/srv/dodu/", "/srv/dodu/"},
      {"/srv/dodu    ", "/srv/dodu/"},   {"", ""},
      {"     ", ""},
  };
  for (const Case& c : cases) {
    // The brackets make trailing blanks of the input visible in a failure message.
    EXPECT_EQ(declaration::WithFolderSeparator(c.in), c.out) << "[" << c.in << "]";
    EXPECT_EQ(declaration::LocIrpf(c.in), c.out) << "[" << c.in << "]";
  }
}

// Each terminal's own work folder, in the style of the installation folder's name.
TEST(SettingsDefaultsTest, TerminalWorkFolder) {
  // A trailing separator on the installation folder gives the same result as none. For example,
  // "/srv/dodu/" and "07" give "/srv/dodu/TRAB07".
  struct Case {
    const char* installation;
    const char* terminal;
    const char* out;
  } cases[] = {
      {"/srv/dodu", "07", "/srv/dodu/TRAB07"},
      {"/srv/dodu/", "07", "/srv/dodu/TRAB07"},
      {"/srv/dodu", "08", "/srv/dodu/TRAB08"},
      {"/", "00", "/TRAB00"},
      {"C:\\DODU2020", "01", "C:\\DODU2020\\TRAB01"},
      {"C:\\DODU2020\\", "01", "C:\\DODU2020\\TRAB01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(declaration::TerminalWorkFolder(c.installation, c.terminal), c.out)
        << "[" << c.installation << "] " << c.terminal;
  }
}

// A stored name that is empty or only spaces falls back to a label built from the terminal.
// Otherwise the name is kept with trailing blanks removed.
TEST(SettingsDefaultsTest, OperatorName) {
  EXPECT_EQ(declaration::OperatorName("", "07"), "USUARIO DO TERMINAL 07");
  EXPECT_EQ(declaration::OperatorName("                      ", "12"), "USUARIO DO TERMINAL 12");
  EXPECT_EQ(declaration::OperatorName("MARIA   ", "07"), "MARIA");
}

// DefineDefaults takes no input, so these values are fixed: eight due dates from 2020-06-30 to
// 2021-01-29, then the timing and rate fields.
TEST(SettingsDefaultsTest, NewInstallationDefaultsRecord) {
  ExpectRecord(declaration::DefineDefaults(), {
                                     {"VCTO1", "D:20200630"},
                                     {"VCTO2", "D:20200731"},
                                     {"VCTO3", "D:20200831"},
                                     {"VCTO4", "D:20200930"},
                                     {"VCTO5", "D:20201030"},
                                     {"VCTO6", "D:20201130"},
                                     {"VCTO7", "D:20201230"},
                                     {"VCTO8", "D:20210129"},
                                     {"VAL_SEG", "N:4"},
                                     {"VAL_BYTE", "N:3"},
                                     {"VAL_MIN", "N:120"},
                                     {"COMO_SAL", "N:2"},
                                     {"TEMP_SAL", "N:15"},
                                     {"TEMP_DES", "N:4"},
                                     {"VAL_CPMF", "N:0"},
                                     {"VAL_DOLAR", "N:4.0301"},
                                     {"PROCESSA", "C:N"},
                                     {"PROGCOMP", "C:S"},
                                 });
}

// Only the exact date 2020-04-30 asks for a refresh. The same day in 2019, the old second date
// 2020-05-29, the new first date and an empty Date all give false.
TEST(SettingsDefaultsTest, DueDateRefreshOnlyForTheOldFirstDueDate) {
  struct Case {
    core::Date vcto1;
    bool refresh;
  } cases[] = {
      {Ymd(2020, 4, 30), true},  {Ymd(2020, 6, 30), false}, {Ymd(2019, 4, 30), false},
      {Ymd(2020, 5, 29), false}, {core::Date(), false},
  };
  for (const Case& c : cases) {
    // A fresh default record for each case, so VCTO1 is the only field that differs.
    declaration::FieldValues r = declaration::DefineDefaults();
    declaration::ApplyFields(r, {declaration::DateField("VCTO1", c.vcto1)});
    EXPECT_EQ(declaration::NeedsDueDateRefresh(r), c.refresh) << c.vcto1.Dtos();
  }
}

TEST(SettingsDefaultsTest, RefreshedOldRecordReadsAsTheNewCalendar) {
  // An old record: first-calendar due dates, another dollar rate, another bank.
  declaration::FieldValues r = {declaration::DateField("VCTO1", Ymd(2020, 4, 30)), declaration::DateField("VCTO2", Ymd(2020, 5, 29)),
                   declaration::NumericField("VAL_DOLAR", Dec("3.9")), declaration::CharField("BOL_BANCO", "001 "),
                   declaration::NumericField("TEMP_SAL", 10), declaration::CharField("SER_SMTP", "smtp.x.com.br   "),
                   declaration::CharField("VER_ATUAL", "N")};
  ASSERT_TRUE(declaration::NeedsDueDateRefresh(r));
  declaration::ApplyFields(r, declaration::DueDateRefresh());
  EXPECT_FALSE(declaration::NeedsDueDateRefresh(r));
  declaration::InstallationSettings s = declaration::ReadInstallationSettings(r);
  // Eight dates are read back although the old record held only VCTO1 and VCTO2.
  ASSERT_EQ(s.adatvenc.size(), 8u);
  EXPECT_EQ(s.adatvenc[0], Ymd(2020, 6, 30));
  EXPECT_EQ(s.adatvenc[1], Ymd(2020, 7, 31));
  EXPECT_EQ(s.adatvenc[7], Ymd(2021, 1, 29));
  // The refresh replaced the old 3.9 rate, while TEMP_SAL 10 was left as stored.
  EXPECT_EQ(s.nvaldolar, Dec("4.0301"));
  EXPECT_EQ(s.cvaldolar, "4.0301");
  EXPECT_EQ(s.bol_banco, 341);  // whatever the record holds
  EXPECT_EQ(s.temp_sal, 10);
  // Text values lose their trailing padding on reading.
  EXPECT_EQ(s.ser_smtp, "smtp.x.com.br");
  EXPECT_EQ(s.ver_atual, "N");
}

// The text has four decimals in six characters. 5.12345 rounds to 5.1235, 0 becomes 0.0000, and
// 12.5, needing "12.5000", is shown as six asterisks.
TEST(SettingsDefaultsTest, DollarRateText) {
  struct Case {
    const char* rate;
    const char* text;
  } cases[] = {{"4.0301", "4.0301"}, {"0", "0.0000"}, {"5.12345", "5.1235"}, {"12.5", "******"}};
  for (const Case& c : cases) {
    declaration::FieldValues r = declaration::DefineDefaults();
    declaration::ApplyFields(r, {declaration::NumericField("VAL_DOLAR", Dec(c.rate))});
    EXPECT_EQ(declaration::ReadInstallationSettings(r).cvaldolar, c.text) << c.rate;
  }
}

// Only the terminal and the printer name come from the arguments. SEQ0 and SEQ1 are single control
// bytes compared raw.
TEST(SettingsDefaultsTest, PrinterRecord) {
  ExpectRecord(declaration::PrinterDefaults("03", "HP LaserJet"), {
                                                         {"NRO_TERM", "C:03"},
                                                         {"NOMEIMP", "C:NAO DOS"},
                                                         {"IPADRAO", "C:HP LaserJet"},
                                                         {"SEQ0", "C:\x12"},  // "<018>"
                                                         {"SEQ1", "C:\x0F"},  // "<015>"
                                                     });
}

TEST(SettingsDefaultsTest, ColourRecordAndComposites) {
  declaration::FieldValues colours = declaration::ColourDefaults("07");
  ExpectRecord(colours, {
                            {"NRO_TERM", "C:07"},    {"COR_TEL1", "N:30"},
                            {"COR_TEL2", "N:31"},    {"COR_TEL3", "N:63"},
                            {"COR_MENS", "N:112"},   {"COR_PEGA", "N:15"},
                            {"COR_HELP", "N:112"},   {"COR_FERID", "N:28"},
                            {"COR_ESCOL", "N:79"},   {"COR_ENCHE", "N:31"},
                            {"COR_1_CLI", "C:GR+/B"}, {"COR_2_CLI", "C:W+/B"},
                            {"COR_INI", "C:W+/B"},   {"COR_SAY", "C:N/W+"},
                            {"COR_GET", "C:W/N"},    {"COR_CLI_HE", "C:N/W"},
                            {"COR_ESC_CL", "C:W/R+"}, {"COR_ENCH_C", "C:W+/B"},
                        });
  // Each composite joins fields of the record. cornorm is COR_SAY, COR_GET, two quoted "N/N", then
  // COR_SAY again. corlimp and corsele swap COR_1_CLI and COR_CLI_HE into the first and last
  // slots... first slot, keeping COR_SAY last.
  declaration::CompositeColours c = declaration::BuildCompositeColours(colours);
  EXPECT_EQ(c.cornorm, "N/W+,W/N,\"N/N\",\"N/N\",N/W+");
  EXPECT_EQ(c.corlimp, "GR+/B,W/N,\"N/N\",\"N/N\",N/W+");
  EXPECT_EQ(c.corsele, "N/W,W/N,\"N/N\",\"N/N\",N/W+");
  EXPECT_EQ(c.invisivel, "W/W,W/W,N/N,N/N,W/W");
  EXPECT_EQ(c.cormenu, "GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B");
  // invisivel and coraten contain no value taken from this record.
  EXPECT_EQ(c.coraten, "R/W*");
  // A record read from the table pads its texts; a missing field keeps the default.
  declaration::FieldValues read = {declaration::CharField("COR_SAY", "W/B       ")};
  // COR_SAY "W/B" is trimmed and placed first and last, while the absent COR_GET falls back to
  // "W/N".
  EXPECT_EQ(declaration::BuildCompositeColours(read).cornorm, "W/B,W/N,\"N/N\",\"N/N\",W/B");
}

// dirdef is left unset here; rotadoano still comes out as rotadef.
TEST(SettingsDefaultsTest, NewRecordReadBackGivesTheStartValues) {
  declaration::ConfigInput in;
  in.terminal = "07";
  in.rotadef = "/srv/dodu";
  in.today = Ymd(2020, 6, 15);
  in.outside = declaration::NativeOutsideFolders("/home/ana", "/opt/dodu2020");
  declaration::TerminalSettings t = declaration::ReadTerminalSettings(declaration::ConfigDefaults(in), "07");
  EXPECT_EQ(t.rotadoano, "/srv/dodu");
  // The default receipt folder gains a trailing separator, as LocIrpf adds one.
  EXPECT_EQ(t.locirpf, "/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS/");
  EXPECT_EQ(t.nomeag, "USUARIO DO TERMINAL 07");
  EXPECT_EQ(t.ultback, Ymd(2020, 6, 15));
  EXPECT_EQ(t.print, declaration::PrintSelection());
  EXPECT_EQ(t.opcirpf, "J");
  EXPECT_EQ(t.env_stat, 2);
  EXPECT_EQ(t.opc_tran, 7);
  EXPECT_EQ(t.soeste, 9);
}

// A record read from the table: text fields padded, several fields missing and QUEMOD out of
// range.
TEST(SettingsDefaultsTest, StoredValuesReadAndWrittenBackOnLeaving) {
  declaration::FieldValues r = {declaration::CharField("ROTADOANO", "/srv/dados                    "),
                   declaration::CharField("ROTAJAVA", "                    "),
                   declaration::CharField("NOMEAG", "ANA                   "),
                   declaration::NumericField("QUEIMP", 14), declaration::NumericField("QUEMOD", 7),
                   declaration::NumericField("OPTTRAN", 2), declaration::CharField("XDRIVE", "E"),
                   declaration::DateField("ULTBACK", Ymd(2020, 6, 12))};
  // The record has no NOMEAG fallback to use since "ANA" is present, and the terminal argument is
  // not otherwise checked here.
  declaration::TerminalSettings t = declaration::ReadTerminalSettings(r, "03");
  EXPECT_EQ(t.rotadoano, "/srv/dados");
  EXPECT_EQ(t.locirpf, "");  // a blank folder disables the hand-over
  EXPECT_EQ(t.nomeag, "ANA");
  EXPECT_EQ(t.print.queimp, 14);
  EXPECT_EQ(t.print.quemod, 4);  // kept inside the four label sheets

  // temp_sal 15 comes from the installation defaults, not from the terminal record.
  MainMenuState state = MainMenuStateFrom(t, declaration::ReadInstallationSettings(declaration::DefineDefaults()));
  EXPECT_EQ(state.temp_sal, 15);
  EXPECT_EQ(state.captions.item2, "2 Pimaco 8296   ");
  state.opcirpf = "N";
  state.opttran = 1;
  // StoreBack copies the menu's changed opcirpf and opttran back into t before ExitFields reads
  // it.
  StoreBack(state, t);
  declaration::FieldValues out = declaration::ExitFields(t);
  std::vector<std::string> names;
  for (const declaration::FieldValue& f : out) names.push_back(f.name);
  // ExitFields writes this fixed list in this order, including SOESTE, which the read record never
  // held. It writes no print choices and no NRO_TERM.
  EXPECT_EQ(names, (std::vector<std::string>{"NOMEAG", "ROTADOANO", "ROTARECEI", "ROTAJAVA",
                                             "ULT_CPF", "DIRTRAB", "OPTTRAN", "SOESTE",
                                             "ULTBACK", "OPCIRPF", "ENV_STAT", "MARESQ",
                                             "INIFOL", "LINETI", "NRO_LIN", "OPC_TRAN",
                                             "XDRIVE"}));
  // Changed values come out as set in the menu, while XDRIVE and ULTBACK pass through unchanged
  // from the read record, and NOMEAG comes out trimmed.
  EXPECT_EQ(declaration::CharOf(out, "OPCIRPF"), "N");
  EXPECT_EQ(declaration::IntOf(out, "OPTTRAN"), 1);
  EXPECT_EQ(declaration::CharOf(out, "XDRIVE"), "E");
  EXPECT_EQ(declaration::DateOf(out, "ULTBACK"), Ymd(2020, 6, 12));
  EXPECT_EQ(declaration::CharOf(out, "NOMEAG"), "ANA");
}

}  // namespace
}  // namespace dodu::shell
