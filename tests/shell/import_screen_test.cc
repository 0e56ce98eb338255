// The import of the official files on the virtual terminal: the folder
// dialog, the marking of the selection list and the conversion.
#include "shell/internal/import_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/codepage.h"
#include "entry/profile_import.h"
#include "import/listing.h"
#include "import/testutil.h"
#include "platform/memory_env.h"
#include "screen/toolkit_sink.h"
#include "screen/virtual_terminal.h"
#include "shell/internal/import_window.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::shell {
namespace {

using core::Cp850;

// The virtual terminal, keeping the status line each box was shown over and
// the screen it left when it closed.
class StatusAtBoxTerminal : public screen::VirtualTerminal {
 public:
  using VirtualTerminal::VirtualTerminal;
  void RecordBox(const screen::BoxRecord& box) override {
    VirtualTerminal::RecordBox(box);
    std::string status = status_text();
    status.erase(status.find_last_not_of(' ') + 1);
    status_at_box.push_back(status);
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(RowUtf8(r));
    screen_at_box.push_back(std::move(rows));
  }
  std::vector<std::string> status_at_box;
  std::vector<std::vector<std::string>> screen_at_box;
};

class ImportScreenTest : public ::testing::Test {
 protected:
  ImportScreenTest()
      : sink(tk), ctx(env, sink, wait), ec{tk, ctx, areas, state},
        s{tk, ctx, areas, ec, profiles, nullptr, nullptr} {
    ctx.terminal = "01";
    ctx.installation_folder = "/inst";
    ctx.data_folder = "/data";
    ctx.work_folder = "/work";
    for (const char* f : {"/inst", "/data", "/work", "/src"}) EXPECT_TRUE(env.CreateDir(f).ok());
    entry::RegisterImportProfiles(profiles);
    tk.Start("DODU2020");
    const std::string file = import::testing::File(
        {import::testing::Header(2020), import::testing::Identification(), import::testing::End()});
    EXPECT_TRUE(
        platform::WriteFileAtomic(env, "/src/22222222303-IRPF-A-2020-2019-ORIGI.DEC", file).ok());
  }

  std::vector<std::string> BoxLines() {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }

  // A record of table `n` of `folder`'s year `year` (the table created with
  // its first record); fields typed by the layout, dates as dd/mm/yyyy.
  void AddRecord(const std::string& folder, int n, const std::string& year,
                 const std::vector<std::pair<const char*, const char*>>& fields) {
    char name[16];
    std::snprintf(name, sizeof name, "/IMP%02d%s.DBF", n, year.c_str());
    auto t = store::Table::Open(env, folder + name, store::Sharing::kExclusive);
    if (!t.ok()) {
      t = store::Table::Create(env, folder + name, store::FindTable(n)->layout,
                               store::Sharing::kExclusive);
    }
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    for (const auto& [field, value] : fields) {
      const store::FieldSlot* f = r.layout().Find(field);
      ASSERT_NE(f, nullptr) << field;
      Status put;
      if (f->spec.type == store::FieldType::kNumeric) {
        put = r.PutNumber(field, *core::Decimal::Parse(value));
      } else if (f->spec.type == store::FieldType::kDate) {
        put = r.PutDate(field, *core::Date::ParseDmy(value));
      } else {
        put = r.PutText(field, value);
      }
      ASSERT_TRUE(put.ok()) << field << " " << put.ToString();
    }
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  bool Registered() {
    auto t = store::Table::Open(env, "/data/IMP0920.DBF", store::Sharing::kShared);
    return t.ok() && (*t)->record_count() == 1;
  }

  screen::ManualClock clock;
  StatusAtBoxTerminal term{clock};
  screen::Toolkit tk{term};
  screen::ToolkitMessageSink sink;
  platform::MemoryEnv env;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
  entry::EntryState state;
  entry::EntryContext ec;
  entry::ProfileRegistry profiles;
  ImportScreenContext s;
};

TEST_F(ImportScreenTest, MarkedTaxpayerIsConverted) {
  // Origin typed, destination kept; "S" in the mark column (a one-letter cell
  // is left as it fills); Esc leaves the list. The fixture's sentinel texts are
  // longer than some fields: the summary names them.
  term.Feed("{Ctrl Y}/src{Enter}{Enter}S{Esc}{Enter}{Enter}");
  ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
  EXPECT_TRUE(Registered());
  EXPECT_EQ(BoxLines(), std::vector<std::string>{Cp850("Observações da importação:")});
}

// The counters window closed as soon as the loop ended, so the operator never
// saw how many taxpayers were converted or refused. It now waits for a key;
// a second import of the same file is counted as converted again.
TEST_F(ImportScreenTest, CountersStayUntilAKey) {
  std::string shown;
  (void)tk.BindKey(screen::Key::Alt('Q'), [&] { shown = term.DumpUtf8(); });
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    shown.clear();
    term.Feed("{Ctrl Y}/src{Enter}{Enter}S{Esc}{Alt Q}{Enter}{Enter}");
    ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
    EXPECT_NE(shown.find("Convertidos       1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Faltam ......     0"), std::string::npos) << shown;
    EXPECT_TRUE(Registered());
  }
}

TEST_F(ImportScreenTest, NothingMarkedConvertsNothing) {
  term.Feed("{Ctrl Y}/src{Enter}{Enter}{Esc}{Enter}");
  ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
  EXPECT_EQ(BoxLines(),
            std::vector<std::string>{Cp850("Nenhum contribuinte foi marcado para a conversão.")});
  EXPECT_FALSE(Registered());
}

// A POSIX origin came back as "/src\" (a backslash added to it) and the
// destination showed as "C:\data\": both are shown as the system writes them.
// The cash-book program's carry-over (code 2) shows "ESC - Interrompe a
// conversão" while it converts, and an Esc typed then stops it after the
// taxpayer under way.
TEST_F(ImportScreenTest, TalvoCarryOverStopsAtEsc) {
  ASSERT_TRUE(env.CreateDir("/tlv").ok());
  for (int n : {1, 2, 6, 9}) {
    store::Layout layout = {{"CPF", store::FieldType::kChar, 11, 0}};
    if (n == 9) layout.push_back({"NOMECONTR", store::FieldType::kChar, 60, 0});
    auto t = store::Table::Create(env, "/tlv/TLM" + std::to_string(n) + ".DBF", layout,
                                  store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const char* cpf : {"22222222303", "33333333404"}) {
      store::Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", cpf).ok());
      if (n == 9) {
        ASSERT_TRUE(r.PutText("NOMECONTR", cpf[0] == '2' ? "ANA" : "BIA").ok());
      }
      ASSERT_TRUE((*t)->Append(r).ok());
    }
  }
  // Go on; the folders; the box naming the optional tables missing; both
  // marked; "S" to both questions; the Esc typed ahead stops the run after the
  // first taxpayer ("S" to the question); the counters left.
  term.Feed("S{Ctrl Y}/tlv{Enter}{Enter}{Enter}S{Down}S{Esc}SS{Esc}S{Enter}");
  ASSERT_TRUE(SEL_ITEM(s, 2, 0).ok());
  const std::vector<std::string> boxes = BoxLines();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), Cp850("Abandona a conversão dos dados?"));
  EXPECT_EQ(term.status_at_box.back(), Cp850("ESC - Interrompe a conversão"));
  EXPECT_TRUE(Registered());  // one taxpayer, the other not reached
}

// Last year's taxpayer under way is shown in the identification screen's
// layout with "Convertendo", under the counters, while he is converted (the
// question of his final-estate declaration comes then); one already
// registered is counted and never shown; once the run is over the last one
// stays shown without "Convertendo".
TEST_F(ImportScreenTest, CarriedTaxpayerIsShownWhileConverted) {
  ASSERT_TRUE(env.CreateDir("/prev").ok());
  const char* ana = "22222222303";
  const char* bia = "33333333404";
  AddRecord("/prev", 9, "19",
            {{"CPF", ana},
             {"NOMECONTR", "ANA ANTIGA"},
             {"NASCIMENTO", "04/03/1980"},
             {"ENDERECO", "RUA DAS FLORES"},
             {"MUNICIPIO", "SAO PAULO"},
             {"UF", "SP"}});
  AddRecord("/prev", 9, "19", {{"CPF", bia}, {"NOMECONTR", "BIA ANTIGA"}});
  for (const char* cpf : {ana, bia}) {
    AddRecord("/prev", 1, "19", {{"CPF", cpf}, {"DECFINAL", cpf == ana ? "S" : "N"}});
    for (int n : {2, 3, 4, 5}) AddRecord("/prev", n, "19", {{"CPF", cpf}});
  }
  AddRecord("/data", 9, "20", {{"CPF", bia}, {"NOMECONTR", "BIA JA AQUI"}});
  std::vector<std::string> after;
  (void)tk.BindKey(screen::Key::Alt('Q'), [&] {
    for (int r = 0; r < 25; ++r) after.push_back(term.RowUtf8(r));
  });
  // The folders; both marked; sold assets and individuals' lines not carried;
  // the final-estate declaration converted ("S"); a key that is not Esc
  // between the two taxpayers; the counters read and left; the notes.
  term.Feed("{Ctrl Y}/prev{Enter}{Enter}S{Down}S{Esc}NNSx{Alt Q}{Enter}{Enter}{Enter}");
  ASSERT_TRUE(SEL_ITEM(s, 1, 0).ok());

  std::vector<std::string> during;
  for (size_t i = 0; i < term.boxes().size(); ++i) {
    if (term.boxes()[i].lines[0] == "Essa e uma declaracao final de espolio.") {
      during = term.screen_at_box[i];
      EXPECT_EQ(term.status_at_box[i], Cp850("ESC - Interrompe a conversão"));
    }
  }
  ASSERT_EQ(during.size(), 25u) << "the final-estate question was not asked";
  auto row = [](const std::vector<std::string>& screen, int r) {
    return r < static_cast<int>(screen.size()) ? screen[r] : std::string();
  };
  const std::string shown = [&] {
    std::string all;
    for (const std::string& r : during) all += r + "\n";
    return all;
  }();
  EXPECT_NE(row(during, 0).find("Identificação do Contribuinte"), std::string::npos) << shown;
  EXPECT_NE(row(during, 1).find("CPF 222.222.223-03"), std::string::npos) << shown;
  EXPECT_NE(row(during, 1).find("Convertendo"), std::string::npos) << shown;
  EXPECT_NE(row(during, 2).find("Nome       ANA ANTIGA"), std::string::npos) << shown;
  EXPECT_NE(row(during, 3).find("Nascimento 04/03/1980  39 anos e 9 meses"), std::string::npos)
      << shown;
  EXPECT_NE(row(during, 15).find("UF SP  Município SAO PAUL"), std::string::npos) << shown;
  // The counters over the layout.
  EXPECT_NE(row(during, 9).find("A converter       2"), std::string::npos) << shown;
  EXPECT_NE(row(during, 13).find("Faltam ......     2"), std::string::npos) << shown;

  ASSERT_EQ(after.size(), 25u);
  EXPECT_NE(row(after, 2).find("ANA ANTIGA"), std::string::npos) << row(after, 2);
  EXPECT_EQ(row(after, 1).find("Convertendo"), std::string::npos) << row(after, 1);
  EXPECT_NE(row(after, 10).find("Convertidos       1"), std::string::npos) << row(after, 10);
  EXPECT_NE(row(after, 11).find("Já existente      1"), std::string::npos) << row(after, 11);
}

TEST_F(ImportScreenTest, FoldersShownAsTheSystemWritesThem) {
  std::string shown;
  (void)tk.BindKey(screen::Key::Alt('Q'), [&] { shown = term.DumpUtf8(); });
  term.Feed("{Ctrl Y}/src{Enter}{Enter}{Esc}{Enter}");
  ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
  term.Feed("{Alt Q}{Esc}");
  ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
  EXPECT_NE(shown.find("/src/ "), std::string::npos) << shown;
  EXPECT_NE(shown.find("/data/ "), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
}

TEST_F(ImportScreenTest, MissingOriginAsksToGoOn) {
  term.Feed("{Ctrl Y}/nada{Enter}{Enter}{Enter}{Right}{Enter}");
  ASSERT_TRUE(LEIA_DISCO(s, OfficialImports()[0]).ok());
  EXPECT_EQ(BoxLines(), (std::vector<std::string>{"Drive e/ou Pasta de Origem inexistente !!",
                                                  "Continua procurando?"}));
}

// The LCDPR entry of the import window: the file the declaration menu writes,
// found by its name in the origin folder, marked and read into the rural
// tables of a taxpayer not yet registered (the operator agrees to register).
TEST_F(ImportScreenTest, LcdprFileIsListedMarkedAndRead) {
  std::ifstream in(::dodu::testing::SourceDir() + "/tests/handover/golden/lcdpr_two_properties.txt",
                   std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/src/LCDPR20-12345678909.txt", golden.str()).ok());
  term.Feed("{Ctrl Y}/src{Enter}{Enter}S{Esc}{Enter}{Enter}");
  ASSERT_TRUE(LE_LCDPR(s).ok());
  auto listed = import::ReadSelectionList(ctx, areas);
  ASSERT_TRUE(listed.ok()) << listed.status().ToString();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].file_name, "LCDPR20-12345678909.txt");
  EXPECT_EQ((*listed)[0].name, "JOSE DA SILVA");
  EXPECT_EQ((*listed)[0].cpf, "12345678909");
  EXPECT_TRUE((*listed)[0].marked);
  EXPECT_EQ(BoxLines(), std::vector<std::string>{
                            Cp850("Não encontrado o CPF 123.456.789-09! Crie um cadastro novo?")});
  auto properties = store::Table::Open(env, "/data/IMP1620.DBF", store::Sharing::kShared);
  ASSERT_TRUE(properties.ok()) << properties.status().ToString();
  EXPECT_EQ((*properties)->record_count(), 2u);
}

// The refusal of a damaged file was one line wider than the box, which cut
// it before "Nada foi gravado."; it is broken into lines the box shows whole.
TEST_F(ImportScreenTest, RefusedLcdprFileIsToldWhole) {
  const std::string cut =
      "0000|LCDPR|0013|12345678909|JOSE DA SILVA|0|0||01012019|31122019\r\n0010|1\r\n";
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/src/LCDPR20-12345678909.txt", cut).ok());
  term.Feed("{Ctrl Y}/src{Enter}{Enter}S{Esc}{Enter}{Enter}");
  ASSERT_TRUE(LE_LCDPR(s).ok());
  ASSERT_FALSE(term.boxes().empty());
  std::string joined;
  for (const std::string& l : term.boxes().front().lines) {
    EXPECT_LE(l.size(), 70u) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, Cp850("LCDPR20-12345678909.txt Arquivo LCDPR20-12345678909.txt incompleto ou "
                          "danificado (linha 3, registro 0030: fim do arquivo). Nada foi gravado."));
  EXPECT_FALSE(Registered());
}

TEST_F(ImportScreenTest, LcdprFolderWithoutSuchFilesSaysSo) {
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/src/notas.txt", "x\r\n").ok());
  term.Feed("{Ctrl Y}/src{Enter}{Enter}{Enter}");
  ASSERT_TRUE(LE_LCDPR(s).ok());
  EXPECT_EQ(BoxLines(), std::vector<std::string>{"Embora tenham   1 aquivos .TXT nessa pasta"});
}

}  // namespace
}  // namespace dodu::shell
