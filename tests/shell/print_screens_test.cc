// The printer choice, the reprint and the viewer on a started station.
#include "shell/internal/print_screens.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "platform/testutil.h"
#include "print/print_output.h"
#include "startup_testutil.h"

namespace dodu::shell {
namespace {

using core::Cp850;

class ListedPrinters final : public print::PrinterSystem {
 public:
  Result<print::PrinterList> List() override { return list; }
  Status Submit(const std::string& queue, const std::string&, bool, const std::string& job,
                int) override {
    sent.push_back(queue + ":" + job);
    return Status::Ok();
  }
  print::PrinterList list;
  std::vector<std::string> sent;
};

class PrintScreensTest : public testing::StartupFixture {
 protected:
  void SetUp() override { ASSERT_OK(Start()); }
  Station& st() { return station().station; }
  ListedPrinters printers;
};

TEST_F(PrintScreensTest, TheChosenPrinterIsStoredInTheTerminalsRecord) {
  printers.list = {{"Laser", "Matricial"}, "Laser"};
  // NAO DOS (the current one) is highlighted: one up is "Matricial".
  station().vt.Feed("{Up}{Enter}");
  ASSERT_OK(ChoosePrinter(st(), printers));
  EXPECT_EQ(st().menu.print.nomeimp, "Matricial");
  EXPECT_EQ(declaration::CharOf(ReadRecord("ListaIMP.DBF"), "NOMEIMP").substr(0, 9), "Matricial");
  EXPECT_EQ(RecordCount("ListaIMP.DBF"), 1u);
}

// "Não há impressora Instalada !!" stood in a box before a list that offered
// three destinations: the list now comes at once, and the status line says
// that the system has no printer of its own.
TEST_F(PrintScreensTest, NoPrinterInstalledIsSaidAndTheOthersAreOffered) {
  std::string shown;
  (void)st().tk.BindKey(screen::Key::Alt('Q'), [&] {
    for (int row = 0; row < 25; ++row) shown += core::Cp850ToUtf8(st().tk.RowText(row)) + "\n";
    shown += core::Cp850ToUtf8(station().vt.status_part(0));
  });
  // The first entry is "NAO DOS"; End is "Arquivo PDF".
  station().vt.Feed("{Alt Q}{End}{Enter}");
  ASSERT_OK(ChoosePrinter(st(), printers));
  EXPECT_FALSE(station().ShowedBox("Não há impressora Instalada !!"));
  EXPECT_NE(shown.find("Nenhuma impressora instalada no sistema"), std::string::npos) << shown;
  EXPECT_NE(shown.find("NAO DOS"), std::string::npos) << shown;
  EXPECT_EQ(st().menu.print.nomeimp, "Arquivo PDF");
}

// The list took no Esc (a choice was required), so an operator who opened it
// by mistake could not get out. Esc leaves it and the destination stays.
TEST_F(PrintScreensTest, EscLeavesTheListKeepingTheDestination) {
  printers.list = {{"Laser", "Matricial"}, "Laser"};
  st().menu.print.nomeimp = "NAO DOS";
  station().vt.Feed("{Up}{Esc}");
  EXPECT_TRUE(ChoosePrinter(st(), printers).IsCancelled());
  EXPECT_EQ(st().menu.print.nomeimp, "NAO DOS");
}

TEST_F(PrintScreensTest, ReprintWithoutAJobSaysSoAndWithOneDispatchesIt) {
  RegisterPrintOptions(st().dispatcher->registry(), st(), printers);
  station().vt.Feed("{Enter}");
  st().dispatcher->MenuSelect(52);
  EXPECT_TRUE(station().ShowedBox("Gere antes o arquivo a ser impresso!"));

  ASSERT_OK(platform::WriteFileAtomic(env, st().ctx.work_folder + "/NAO-DOS.TXT", "texto"));
  st().menu.print.nomeimp = "Laser";
  st().menu.print.mosimp = "N";
  st().menu.print.mostel = "N";
  st().dispatcher->MenuSelect(52);
  EXPECT_EQ(printers.sent, std::vector<std::string>{"Laser:NAO-DOS"});
}

// nodosimp previews the text and asks its questions on the terminal: it is
// started with the terminal handed over, not under the running screen.
TEST_F(PrintScreensTest, NaoDosGetsTheTerminal) {
  ASSERT_OK(platform::WriteFileAtomic(env, st().ctx.work_folder + "/NAO-DOS.TXT", "texto"));
  st().menu.print.nomeimp = "NAO DOS";
  st().menu.print.mostel = "S";
  st().menu.print.mosimp = "N";
  ASSERT_OK(DispatchJob(st(), printers, "NAO-DOS", true));
  ASSERT_EQ(station().vt.launches().size(), 1u);
  const std::vector<std::string>& argv = station().vt.launches()[0].argv;
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0].substr(argv[0].rfind('/') + 1), "nodosimp");
  EXPECT_EQ(argv[1], st().ctx.work_folder + "/NAO-DOS.TXT");
  EXPECT_EQ(argv[3], "pre");
}

TEST_F(PrintScreensTest, TheViewerShowsPagesAndOverprintMerged) {
  ASSERT_OK(platform::WriteFileAtomic(
      env, "/inst/V.TXT", "RELATORIO\r\n\x0F" "condensado\x12\r\nSALDO\r      1.234,56\x0C\rSEGUNDA"));
  // The script runs out while the viewer waits: the screen is as it showed the file.
  EXPECT_THROW(ViewPrintFile(station().tk, env, "/inst/V.TXT"), screen::ScriptExhausted);
  const std::string shown = station().vt.DumpUtf8();
  EXPECT_NE(shown.find("RELATORIO"), std::string::npos) << shown;
  EXPECT_NE(shown.find("condensado"), std::string::npos) << shown;
  EXPECT_NE(shown.find("SALDO 1.234,56"), std::string::npos) << shown;
  EXPECT_NE(shown.find("SEGUNDA"), std::string::npos) << shown;
}

}  // namespace
}  // namespace dodu::shell
