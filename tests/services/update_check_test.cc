/*
 * Tests UpdateCheck against a LoopbackServer whose canned HTTP replies are built from a SELIC
 * block and a version block. The check runs on a StationFolders context whose installation folder
 * holds an empty UFIRM.DBF made from catalogue table 51. A ScriptedOperator records every box,
 * question and line. Run points the settings at the server's port before each check, since the
 * port is chosen when the server binds. Each test then compares the UpdateReport with the table's
 * raw records and the operator's texts. The download tests add a second server for the installer,
 * write its base URL into veskbase.txt, and route settings_.download to DownloadInstaller.
 */
#include "services/update_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>

#include "core/sha256.h"
#include "services/download.h"
#include "services/testutil.h"
#include "store/catalogue.h"
#include "store/maintenance_testutil.h"
#include "store/opener.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using testing::LoopbackServer;
using testing::ScriptedOperator;
using testing::StationFolders;

// Twelve entries laid out from 16 characters after "SELIC".
std::string SelicBlock(const std::vector<std::pair<std::string, std::string>>& months) {
  // "SELIC" plus 11 dots is 16 characters, so the first month starts at the offset the check
  // expects. Each entry is "YYYYMM rate" followed by a blank.
  std::string s = "SELIC" + std::string(11, '.');
  for (const auto& [m, rate] : months) s += m + " " + rate + " ";
  return s;
}

std::vector<std::pair<std::string, std::string>> Year2020() {
  std::vector<std::pair<std::string, std::string>> m;
  const char* rates[] = {"0.38", "0.29", "0.34", "0.28", "0.24", "0.21",
                         "0.19", "0.16", "0.16", "0.16", "0.15", "0.16"};
  // Months 1 to 9 get a leading zero, so the keys run from "202001" to "202012". Every rate lies
  // between 0.15 and 0.38, inside the accepted range.
  for (int i = 0; i < 12; ++i) m.push_back({"2020" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1), rates[i]});
  return m;
}

// "KEVA20" then the version from +5, the build date from +10, the size from
// +19 and the installer's SHA-256 from +27 when given.
std::string VersionBlock(const std::string& version4, const std::string& date, long size,
                         const std::string& sha256 = "") {
  // Worked example: "KEVA20" + "2.1" puts '0' at +5, so the four characters from +5 read "02.1",
  // the version the report gives. The block is then padded to 10 so the date starts at +10. The
  // 8-character date and a blank bring the size to +19. The size is right-aligned in 7 columns, so
  // it must have at most seven digits. A blank then puts the digest at +27.
  std::string s = "KEVA20" + version4;  // +5 is the marker's last character
  s.resize(10, ' ');
  s += date + " ";
  std::string n = std::to_string(size);
  s += std::string(7 - n.size(), ' ') + n;
  if (!sha256.empty()) s += " " + sha256;
  return s;
}

std::string HttpReply(const std::string& body) {
  // No Content-Length is sent, so the body ends only where the server closes the connection.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the SELIC table empty and shared, so each test starts with no months. "Lib  " keeps
    // its two blanks because it appears verbatim in the version question.
    ASSERT_TRUE(store::Table::Create(f_.env, f_.ctx.installation_folder + "/UFIRM.DBF",
                                     store::FindTable(51)->layout, store::Sharing::kShared).ok());
    settings_.versao = "Lib  ";
    settings_.dirinst = f_.ctx.installation_folder;
    settings_.connect_ms = 2000;
    settings_.reply_ms = 2000;
  }
  void AddMonth(const std::string& m, const std::string& rate) {
    store::testing::AppendTo(f_.env, f_.ctx.installation_folder + "/UFIRM.DBF",
                             {{"ANOMES", m}, {"TJM", rate}, {"SIMB_MOED", "R$"}});
  }
  UpdateReport Run(LoopbackServer& server, UpdateMode mode) {
    // The port is read from the server given, since each LoopbackServer binds to a port of its
    // own.
    settings_.server = UpdateServer{"127.0.0.1", server.port()};
    return UpdateCheck(f_.ctx, f_.areas, op_, settings_, mode);
  }
  std::vector<std::string> Selic() {
    // Raw record images let a test see whether a record was rewritten, not just whether its values
    // match.
    return store::testing::RecordImages(f_.env, f_.ctx.installation_folder + "/UFIRM.DBF");
  }

  StationFolders f_;
  ScriptedOperator op_;
  UpdateSettings settings_;
};

TEST_F(UpdateCheckTest, SendsExactlyTheRequestAndStaysSilentOnTheSameBuild) {
  LoopbackServer server([](const std::string&) {
    return HttpReply(SelicBlock(Year2020()) + "\n" + VersionBlock("2.1", "22/07/21", 1234));
  });
  // Silent mode shows no box when a valid block is merged and nothing is offered.
  UpdateReport r = Run(server, UpdateMode::kSilent);
  ASSERT_EQ(server.requests().size(), 1u);
  // The request must match byte for byte: request line, Host, User-Agent and the blank line that
  // ends it.
  EXPECT_EQ(server.requests()[0],
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Programa DODU2020\r\n\r\n");
  EXPECT_TRUE(r.reached);
  EXPECT_EQ(r.selic_written, 12);
  ASSERT_TRUE(r.version.has_value());
  EXPECT_EQ(r.version->version, "02.1");
  EXPECT_EQ(r.version->build_date, "22/07/21");
  EXPECT_EQ(r.version->size, 1234);
  EXPECT_TRUE(op_.boxes.empty()) << op_.AllBoxes();
  EXPECT_TRUE(op_.questions.empty());
  // The progress line is shown first and cleared with an empty line at the end.
  EXPECT_EQ(op_.lines.front(), "Verificando se existe atualização....");
  EXPECT_EQ(op_.lines.back(), "");

  // From the menu, the same reply gives the "no update" box. All twelve months already hold their
  // rates, so nothing is written.
  UpdateReport again = Run(server, UpdateMode::kFromMenu);
  EXPECT_EQ(again.selic_written, 0);  // every month already there with its rate
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].lines[0], "Não existe atualização no momento!");
  EXPECT_EQ(op_.boxes[0].title, "Atualização de versão");
}

TEST_F(UpdateCheckTest, MergesMonthByMonth) {
  // 202001 keeps its rate and must keep its exact record image. 202002 is replaced by 0.29. The
  // other ten months are appended: 1 + 10 = 11 written.
  AddMonth("202001", "0.38");  // same rate: untouched
  AddMonth("202002", "0.99");  // changed: replaced
  const std::string untouched = Selic()[0];
  LoopbackServer server([](const std::string&) { return HttpReply(SelicBlock(Year2020())); });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  EXPECT_EQ(r.selic_written, 11);
  std::vector<std::string> rows = Selic();
  ASSERT_EQ(rows.size(), 12u);  // ten appended, none twice
  EXPECT_EQ(rows[0], untouched);
  // Opens area 51 to look months up by key instead of by position.
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 51).ok());
  store::WorkArea* a = f_.areas.Get(store::kSelicArea);
  ASSERT_TRUE(*a->Seek("202002"));
  EXPECT_EQ(a->Current()->GetNumber("TJM").value_or(core::Decimal()), *core::Decimal::Parse("0.29"));
  ASSERT_TRUE(*a->Seek("202012"));
  // An appended month gets "R$" padded with blanks to the field's width.
  EXPECT_EQ(a->Current()->GetText("SIMB_MOED").value_or(""), "R$  ");
}

// Fault: without the marker "SELIC" the reply was read from a fixed position
// and whatever stood there went into the SELIC table; an entry that is not a
// month and a rate spoils the whole block.
TEST_F(UpdateCheckTest, NothingIsMergedWithoutAValidSelicBlock) {
  auto bad = Year2020();
  // "202013" is not a month, so the sixth entry spoils its block.
  bad[5].first = "202013";
  // The three replies are a block without its marker, a block with a bad month, and a block of one
  // entry instead of twelve. The server is reached each time, but nothing is merged.
  const std::string replies[] = {
      HttpReply("202001 0.38 202002 0.29 " + VersionBlock("2.1", "22/07/21", 1)),
      HttpReply(SelicBlock(bad)),
      HttpReply(SelicBlock({{"202001", "0.38"}})),
  };
  for (const std::string& reply : replies) {
    LoopbackServer server([&](const std::string&) { return reply; });
    UpdateReport r = Run(server, UpdateMode::kSilent);
    EXPECT_TRUE(r.reached);
    EXPECT_EQ(r.selic_written, 0);
  }
  EXPECT_TRUE(Selic().empty());
}

// Fault: a month whose record another station held was written without its
// lock (or the merge appended it twice); it is skipped and named.
TEST_F(UpdateCheckTest, ABusyMonthIsSkippedAndNamed) {
  // 202003 holds a different rate, so the merge has to replace record 1.
  AddMonth("202003", "0.10");
  // Opening the area builds the index. Closing it again lets UpdateCheck open the table itself.
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 51).ok());  // its index built
  f_.areas.Close(store::kSelicArea);
  Result<std::unique_ptr<store::Table>> other =
      store::Table::Open(f_.env, f_.ctx.installation_folder + "/UFIRM.DBF", store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  // A second handle on the same file holds record 1, standing for another station.
  ASSERT_TRUE((*other)->LockRecord(store::RecNo{1}).ok());
  LoopbackServer server([](const std::string&) { return HttpReply(SelicBlock(Year2020())); });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  // The other eleven months are appended. The busy one is skipped and named in a box, and the
  // total of 12 records shows none was added twice.
  EXPECT_EQ(r.selic_written, 11);
  EXPECT_EQ(op_.AllBoxes(),
            "Selic de 03/2020 não atualizada: registro em uso em outro terminal|\n");
  EXPECT_EQ(Selic().size(), 12u);
}

// Fault: the check had no time limit and took one receive as the whole reply.
TEST_F(UpdateCheckTest, AServerThatNeverAnswersEndsWithinTheLimit) {
  // The handler answers nullopt, so the server accepts, reads the request and then keeps the
  // connection silent until it is destroyed.
  LoopbackServer server([](const std::string&) { return std::nullopt; });
  settings_.reply_ms = 300;
  std::string stored;
  // Captures what the check stores for ver_atual.
  settings_.store_ver_atual = [&](const std::string& v) { stored = v; };
  // The question about checking on each start is answered "Não", so ver_atual becomes "N" both in
  // the report and through the callback.
  op_.answers = {false};
  const auto start = std::chrono::steady_clock::now();
  UpdateReport r = Run(server, UpdateMode::kSilent);
  // Three seconds is far above the 300 ms reply limit yet well below a check that waits without
  // end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(r.reached);
  EXPECT_EQ(op_.AllBoxes(),
            "Erro no acesso a Internet. Tente depois!|Não é possível saber se há atualização!|\n");
  ASSERT_EQ(op_.questions.size(), 1u);
  EXPECT_EQ(op_.questions[0].lines[0], "Continua a fazer essa verificação sempre na entrada?");
  EXPECT_EQ(r.ver_atual, "N");
  EXPECT_EQ(stored, "N");
}

TEST_F(UpdateCheckTest, AReplyInPiecesIsReadWhole) {
  // 3000 characters of filler put the SELIC block far into the reply, so it is found only if the
  // whole reply is read.
  const std::string body = HttpReply(std::string(3000, '-') + SelicBlock(Year2020()));
  LoopbackServer server([&](const std::string&) { return body; });
  EXPECT_EQ(Run(server, UpdateMode::kSilent).selic_written, 12);
}

TEST_F(UpdateCheckTest, WithoutServerSilentDoesNothingAndTheMenuSaysSo) {
  // settings_.server was never set, so there is no server to reach. Silent mode then shows
  // nothing.
  UpdateReport r = UpdateCheck(f_.ctx, f_.areas, op_, settings_, UpdateMode::kSilent);
  EXPECT_FALSE(r.reached);
  EXPECT_TRUE(op_.boxes.empty());
  // With ver_atual "N", the menu check shows one box and asks nothing.
  settings_.ver_atual = "N";
  (void)UpdateCheck(f_.ctx, f_.areas, op_, settings_, UpdateMode::kFromMenu);
  EXPECT_EQ(op_.boxes.size(), 1u);
  EXPECT_TRUE(op_.questions.empty());
}

TEST(UpdateServerTest, ParsesHostAndPort) {
  // Blanks are trimmed and the port defaults to 80. An empty text, port 0 or a port that is not a
  // number give nullopt.
  EXPECT_EQ(ParseUpdateServer("atualiza.exemplo")->port, 80);
  EXPECT_EQ(ParseUpdateServer(" 127.0.0.1:8080 ")->port, 8080);
  EXPECT_EQ(ParseUpdateServer("127.0.0.1:8080")->host, "127.0.0.1");
  EXPECT_FALSE(ParseUpdateServer("").has_value());
  EXPECT_FALSE(ParseUpdateServer("host:0").has_value());
  EXPECT_FALSE(ParseUpdateServer("host:x").has_value());
}

// An HTTP server for the installer: HEAD and GET of one file.
std::optional<std::string> ServeInstaller(const std::string& request, const std::string& name,
                                          const std::string& body) {
  // A request for any other path gets a 404.
  if (request.find(" /" + name + " ") == std::string::npos) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  // HEAD gets only the headers, with the full body's Content-Length, so its size can be compared
  // before a GET.
  return request.rfind("HEAD", 0) == 0 ? head : head + body;
}

// Fault: the downloaded installer was started unchecked (and ended the
// program); it is saved, checked against the announced size, and nothing runs.
TEST_F(UpdateCheckTest, ANewerBuildIsDownloadedIntoInstalAndNotStarted) {
  const std::string installer(4321, 'x');
  LoopbackServer http([&](const std::string& req) {
    return ServeInstaller(req, "DODU2020-021.exe", installer);
  });
  // The base URL ends in CR LF here; other tests write it without one.
  std::ofstream(f_.ctx.installation_folder + "/veskbase.txt")
      << "http://127.0.0.1:" << http.port() << "/\r\n";
  // The folder text and date given here reappear in the final box ("C:\DODU2020\INSTAL") and in
  // the confirmation question.
  DownloadSettings ds{f_.ctx.installation_folder, "C:\\DODU2020\\", "22/07/21", 10};
  settings_.download = [&](const VersionRecord& v) {
    return DownloadInstaller(f_.env, op_, ds, v.version, v.size, v.sha256);
  };
  LoopbackServer server([&](const std::string&) {
    // The index announces the exact size and SHA-256 of the installer served.
    return HttpReply(VersionBlock("2.1", "01/09/21", static_cast<long>(installer.size()),
                                  core::Sha256Hex(installer)));
  });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  EXPECT_TRUE(r.downloaded) << op_.AllBoxes();
  const std::string saved = f_.ctx.installation_folder + "/instal/DODU2020-021.exe";
  Result<std::string> bytes = platform::ReadWholeFile(f_.env, saved);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, installer);
  // No process is spawned: the installer is saved, not run.
  EXPECT_TRUE(f_.env.spawned.empty());
  // The operator is asked twice, to update now and to confirm the download. Both come from the
  // empty queue, so both are answered "Sim".
  ASSERT_EQ(op_.questions.size(), 2u);
  EXPECT_EQ(op_.questions[0].lines, (std::vector<std::string>{
                                        "Aviso! Existe a versão 02.1 diferente da sua Lib  ",
                                        "Atualização feita em 01/09/21. Deseja atualizar agora?"}));
  EXPECT_EQ(op_.questions[1].lines[0], "Confirme baixar a atualização DODU2020-02.1 de 22/07/21");
  EXPECT_EQ(op_.AllBoxes(),
            "O programa DODU2020-021.exe foi salvo na pasta abaixo:|C:\\DODU2020\\INSTAL|"
            "Instale-o depois de sair do DODU2020 em todos os terminais.|\n");
}

TEST_F(UpdateCheckTest, AShortDownloadIsRefused) {
  LoopbackServer http([&](const std::string& req) {
    return ServeInstaller(req, "DODU2020-021.exe", std::string(100, 'x'));
  });
  std::ofstream(f_.ctx.installation_folder + "/veskbase.txt")
      << "http://127.0.0.1:" << http.port() << "/";
  DownloadSettings ds{f_.ctx.installation_folder, "C:\\DODU2020\\", "22/07/21", 10};
  // 100 bytes are served against an announced 4321, so the download is refused.
  EXPECT_FALSE(DownloadInstaller(f_.env, op_, ds, "02.1", 4321,
                                core::Sha256Hex(std::string(4321, 'x'))));
  EXPECT_EQ(op_.AllBoxes(), "Erro na carga do arquivo na internet!|Tente novamente mais tarde|\n");
  Result<std::vector<platform::DirEntry>> left =
      f_.env.ListDir(f_.ctx.installation_folder + "/instal");
  ASSERT_TRUE(left.ok());
  // The instal folder exists but is empty, so nothing of the short file is left.
  EXPECT_TRUE(left->empty());
}

// Fault: the installer was placed when only its size agreed with the update
// index, so any file of that size (a damaged or foreign one) became the
// program the operator runs next; and an index without a digest could not
// tell such a file apart at all.
TEST_F(UpdateCheckTest, TheInstallerIsPlacedOnlyWhenItsSizeAndDigestMatchTheIndex) {
  const std::string installer(4321, 'x');
  // Same length as the installer but a different last byte, so only the digest can tell the two
  // apart.
  const std::string other = std::string(4320, 'x') + "y";  // same size, another file
  struct Case {
    const char* name;
    std::string digest;  // what the index states
    bool placed;
    std::string box;     // the start of the box shown
    bool fetched;        // the file was asked for at all
  } cases[] = {
      {"digest of the file served", core::Sha256Hex(installer), true,
       "O programa DODU2020-021.exe foi salvo", true},
      {"digest of another file", core::Sha256Hex(other), false,
       "O programa baixado não confere com o código SHA-256", true},
      {"digest in capitals", [&] {
         std::string d = core::Sha256Hex(installer);
         for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return d;
       }(), true, "O programa DODU2020-021.exe foi salvo", true},
      {"no digest in the index", "", false,
       "O índice de atualização não traz o código SHA-256", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh operator for each case, so boxes[0] is this case's first box.
    ScriptedOperator op;
    LoopbackServer http([&](const std::string& req) {
      return ServeInstaller(req, "DODU2020-021.exe", installer);
    });
    std::ofstream(f_.ctx.installation_folder + "/veskbase.txt")
        << "http://127.0.0.1:" << http.port() << "/";
    DownloadSettings ds{f_.ctx.installation_folder, "C:\\DODU2020\\", "22/07/21", 10};
    settings_.download = [&](const VersionRecord& v) {
      return DownloadInstaller(f_.env, op, ds, v.version, v.size, v.sha256);
    };
    LoopbackServer server([&](const std::string&) {
      return HttpReply(VersionBlock("2.1", "01/09/21", 4321, c.digest));
    });
    settings_.server = UpdateServer{"127.0.0.1", server.port()};
    UpdateReport r = UpdateCheck(f_.ctx, f_.areas, op, settings_, UpdateMode::kSilent);

    EXPECT_EQ(r.downloaded, c.placed);
    const std::string saved = f_.ctx.installation_folder + "/instal/DODU2020-021.exe";
    EXPECT_EQ(f_.env.Exists(saved), c.placed);
    ASSERT_FALSE(op.boxes.empty());
    EXPECT_EQ(op.boxes[0].lines[0].rfind(c.box, 0), 0u) << op.AllBoxes();
    bool got = false;
    for (const std::string& req : http.requests()) got = got || req.rfind("GET", 0) == 0;
    EXPECT_EQ(got, c.fetched);
    if (!c.placed) {
      Result<std::vector<platform::DirEntry>> left =
          f_.env.ListDir(f_.ctx.installation_folder + "/instal");
      EXPECT_TRUE(!left.ok() || left->empty());
    }
    (void)f_.env.Remove(saved);
  }
}

// Fault: any twelve month/rate pairs went into the SELIC table, so a reply
// with a rate of 50 % a month or months still to come set the DARF interest.
// Such a block is refused whole and the box names the entries.
TEST_F(UpdateCheckTest, ImplausibleRatesAndMonthsToComeAreRefused) {
  struct Case {
    const char* name;
    int entry;
    std::string month, rate;
    std::string named;  // the line naming it; empty: accepted
  } cases[] = {
      {"a rate above 5 % a month", 3, "202004", "5.01", "04/2020: taxa de 5,01% ao mês"},
      {"a negative rate", 7, "202008", "-0.1", "08/2020: taxa de -0,1% ao mês"},
      {"a month to come", 11, "209912", "0.16", "12/2099: mês ainda por vir"},
      {"exactly 5 %", 0, "202001", "5.00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOperator op;
    auto months = Year2020();
    // Replaces one entry of an otherwise valid year.
    months[c.entry] = {c.month, c.rate};
    LoopbackServer server([&](const std::string&) { return HttpReply(SelicBlock(months)); });
    settings_.server = UpdateServer{"127.0.0.1", server.port()};
    UpdateReport r = UpdateCheck(f_.ctx, f_.areas, op, settings_, UpdateMode::kSilent);
    EXPECT_TRUE(r.reached);
    if (c.named.empty()) {
      EXPECT_EQ(r.selic_written, 12);
      EXPECT_TRUE(op.boxes.empty()) << op.AllBoxes();
      continue;
    }
    EXPECT_EQ(r.selic_written, 0);
    EXPECT_TRUE(Selic().empty());
    // The box shows the month as MM/YYYY and the rate with a decimal comma, such as "5,01%".
    EXPECT_EQ(op.AllBoxes(), "As taxas SELIC recebidas não foram aceitas:|" + c.named +
                                 "|A tabela SELIC ficou como estava.|\n");
  }
}

// A server that cannot be reached is told as one that refuses: the operator
// sees the same box whatever the network did.
TEST_F(UpdateCheckTest, EveryFailureToReachTheServerGivesTheSameInternetError) {
  // The probe server is destroyed when the lambda returns, so its port is no longer listened on
  // and stands for a refused connection.
  const int closed_port = [] {
    LoopbackServer probe([](const std::string&) { return std::string(); });
    return probe.port();
  }();
  // The handler returns an empty reply, so the server closes the connection without sending
  // anything.
  LoopbackServer silent_close([](const std::string&) { return std::string(); });
  struct Case {
    const char* name;
    UpdateServer server;
  } cases[] = {
      {"connection refused", {"127.0.0.1", closed_port}},
      {"an address nobody answers (TEST-NET-1)", {"192.0.2.1", 80}},
      {"closed without a word", {"127.0.0.1", silent_close.port()}},
  };
  // Short limits keep the unanswered address from stretching the test.
  settings_.connect_ms = 300;
  settings_.reply_ms = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOperator op;
    op.answers = {true};
    settings_.server = c.server;
    UpdateReport r = UpdateCheck(f_.ctx, f_.areas, op, settings_, UpdateMode::kFromMenu);
    EXPECT_FALSE(r.reached);
    // Refused, unanswered and silently closed connections must all give the same two-line box.
    EXPECT_EQ(op.AllBoxes(),
              "Erro no acesso a Internet. Tente depois!|Não é possível saber se há atualização!|\n");
    EXPECT_TRUE(Selic().empty());
  }
}

TEST(InstallerNameTest, DotsGoExceptForFreeAndLib) {
  // "02.1" loses its dot, while "Lib.1" keeps it.
  EXPECT_EQ(InstallerName("02.1"), "DODU2020-021.exe");
  EXPECT_EQ(InstallerName("Free"), "DODU2020-Free.exe");
  EXPECT_EQ(InstallerName("Lib.1"), "DODU2020-Lib.1.exe");
}

}  // namespace
}  // namespace dodu::services
