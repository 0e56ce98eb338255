#include "services/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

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
  std::string s = "SELIC" + std::string(11, '.');
  for (const auto& [m, rate] : months) s += m + " " + rate + " ";
  return s;
}

std::vector<std::pair<std::string, std::string>> Year2020() {
  std::vector<std::pair<std::string, std::string>> m;
  const char* rates[] = {"0.38", "0.29", "0.34", "0.28", "0.24", "0.21",
                         "0.19", "0.16", "0.16", "0.16", "0.15", "0.16"};
  for (int i = 0; i < 12; ++i) m.push_back({"2020" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1), rates[i]});
  return m;
}

// "KEVA20" then the version from +5, the build date from +10, the size from +19.
std::string VersionBlock(const std::string& version4, const std::string& date, long size) {
  std::string s = "KEVA20" + version4;  // +5 is the marker's last character
  s.resize(10, ' ');
  s += date + " ";
  std::string n = std::to_string(size);
  s += std::string(7 - n.size(), ' ') + n;
  return s;
}

std::string HttpReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    settings_.server = UpdateServer{"127.0.0.1", server.port()};
    return UpdateCheck(f_.ctx, f_.areas, op_, settings_, mode);
  }
  std::vector<std::string> Selic() {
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
  UpdateReport r = Run(server, UpdateMode::kSilent);
  ASSERT_EQ(server.requests().size(), 1u);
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
  EXPECT_EQ(op_.lines.front(), "Verificando se existe atualização....");
  EXPECT_EQ(op_.lines.back(), "");

  UpdateReport again = Run(server, UpdateMode::kFromMenu);
  EXPECT_EQ(again.selic_written, 0);  // every month already there with its rate
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].lines[0], "Não existe atualização no momento!");
  EXPECT_EQ(op_.boxes[0].title, "Atualização de versão");
}

TEST_F(UpdateCheckTest, MergesMonthByMonth) {
  AddMonth("202001", "0.38");  // same rate: untouched
  AddMonth("202002", "0.99");  // changed: replaced
  const std::string untouched = Selic()[0];
  LoopbackServer server([](const std::string&) { return HttpReply(SelicBlock(Year2020())); });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  EXPECT_EQ(r.selic_written, 11);
  std::vector<std::string> rows = Selic();
  ASSERT_EQ(rows.size(), 12u);  // ten appended, none twice
  EXPECT_EQ(rows[0], untouched);
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 51).ok());
  store::WorkArea* a = f_.areas.Get(51);
  ASSERT_TRUE(*a->Seek("202002"));
  EXPECT_EQ(a->Current()->GetNumber("TJM").value_or(core::Decimal()), *core::Decimal::Parse("0.29"));
  ASSERT_TRUE(*a->Seek("202012"));
  EXPECT_EQ(a->Current()->GetText("SIMB_MOED").value_or(""), "R$  ");
}

// Fault: without the marker "SELIC" the reply was read from a fixed position
// and whatever stood there went into the SELIC table; an entry that is not a
// month and a rate spoils the whole block.
TEST_F(UpdateCheckTest, NothingIsMergedWithoutAValidSelicBlock) {
  auto bad = Year2020();
  bad[5].first = "202013";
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
  AddMonth("202003", "0.10");
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 51).ok());  // its index built
  f_.areas.Close(51);
  Result<std::unique_ptr<store::Table>> other =
      store::Table::Open(f_.env, f_.ctx.installation_folder + "/UFIRM.DBF", store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(store::RecNo{1}).ok());
  LoopbackServer server([](const std::string&) { return HttpReply(SelicBlock(Year2020())); });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  EXPECT_EQ(r.selic_written, 11);
  EXPECT_EQ(op_.AllBoxes(),
            "Selic de 03/2020 não atualizada: registro em uso em outro terminal|\n");
  EXPECT_EQ(Selic().size(), 12u);
}

// Fault: the check had no time limit and took one receive as the whole reply.
TEST_F(UpdateCheckTest, AServerThatNeverAnswersEndsWithinTheLimit) {
  LoopbackServer server([](const std::string&) { return std::nullopt; });
  settings_.reply_ms = 300;
  std::string stored;
  settings_.store_ver_atual = [&](const std::string& v) { stored = v; };
  op_.answers = {false};
  const auto start = std::chrono::steady_clock::now();
  UpdateReport r = Run(server, UpdateMode::kSilent);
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
  const std::string body = HttpReply(std::string(3000, '-') + SelicBlock(Year2020()));
  LoopbackServer server([&](const std::string&) { return body; });
  EXPECT_EQ(Run(server, UpdateMode::kSilent).selic_written, 12);
}

TEST_F(UpdateCheckTest, WithoutServerSilentDoesNothingAndTheMenuSaysSo) {
  UpdateReport r = UpdateCheck(f_.ctx, f_.areas, op_, settings_, UpdateMode::kSilent);
  EXPECT_FALSE(r.reached);
  EXPECT_TRUE(op_.boxes.empty());
  settings_.ver_atual = "N";
  (void)UpdateCheck(f_.ctx, f_.areas, op_, settings_, UpdateMode::kFromMenu);
  EXPECT_EQ(op_.boxes.size(), 1u);
  EXPECT_TRUE(op_.questions.empty());
}

TEST(UpdateServerTest, ParsesHostAndPort) {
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
  if (request.find(" /" + name + " ") == std::string::npos) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  return request.rfind("HEAD", 0) == 0 ? head : head + body;
}

// Fault: the downloaded installer was started unchecked (and ended the
// program); it is saved, checked against the announced size, and nothing runs.
TEST_F(UpdateCheckTest, ANewerBuildIsDownloadedIntoInstalAndNotStarted) {
  const std::string installer(4321, 'x');
  LoopbackServer http([&](const std::string& req) {
    return ServeInstaller(req, "DODU2020-021.exe", installer);
  });
  std::ofstream(f_.ctx.installation_folder + "/veskbase.txt")
      << "http://127.0.0.1:" << http.port() << "/\r\n";
  DownloadSettings ds{f_.ctx.installation_folder, "C:\\DODU2020\\", "22/07/21", 10};
  settings_.download = [&](const std::string& version, long size) {
    return DownloadInstaller(f_.env, op_, ds, version, size);
  };
  LoopbackServer server([&](const std::string&) {
    return HttpReply(VersionBlock("2.1", "01/09/21", static_cast<long>(installer.size())));
  });
  UpdateReport r = Run(server, UpdateMode::kSilent);
  EXPECT_TRUE(r.downloaded) << op_.AllBoxes();
  const std::string saved = f_.ctx.installation_folder + "/instal/DODU2020-021.exe";
  Result<std::string> bytes = platform::ReadWholeFile(f_.env, saved);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, installer);
  EXPECT_TRUE(f_.env.spawned.empty());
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
  EXPECT_FALSE(DownloadInstaller(f_.env, op_, ds, "02.1", 4321));
  EXPECT_EQ(op_.AllBoxes(), "Erro na carga do arquivo na internet!|Tente novamente mais tarde|\n");
  Result<std::vector<platform::DirEntry>> left =
      f_.env.ListDir(f_.ctx.installation_folder + "/instal");
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());
}

TEST(InstallerNameTest, DotsGoExceptForFreeAndLib) {
  EXPECT_EQ(InstallerName("02.1"), "DODU2020-021.exe");
  EXPECT_EQ(InstallerName("Free"), "DODU2020-Free.exe");
  EXPECT_EQ(InstallerName("Lib.1"), "DODU2020-Lib.1.exe");
}

}  // namespace
}  // namespace dodu::services
