// Option 20's run over one exercise's transmitted folder: the real declaration
// read into table 80 once however often the run is repeated, a damaged file
// named and passed over, the year found inside the "IRPF" + year component
// even when another "2020" comes first in the path, and the folders that give
// nothing told.
#include "shell/history_years.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "screen/virtual_terminal.h"
#include "store/opener.h"
#include "test_paths.h"

namespace dodu::shell {
namespace {

// The reference declaration's file name, used both to read it from the shared test folder and to
// place it in the transmitted folder; its first eleven digits plus the year read from it form the
// key "222222223032020" that History returns.
constexpr char kReference[] = "22222222303-IRPF-A-2020-2019-ORIGI.DEC";

class HistoryOfAYearTest : public ::testing::Test {
 protected:
  HistoryOfAYearTest() {
    // EXPECT rather than ASSERT, since a constructor cannot return early on a fatal failure.
    for (const char* f : {"/inst", "/data", "/work"}) EXPECT_TRUE(mem_.CreateDir(f).ok());
    station_.ctx.installation_folder = "/inst";
    station_.ctx.data_folder = "/data";
    station_.ctx.work_folder = "/work";
    // A "2020" before the official program's own folder.
    station_.menu.locirpf = "/c/2020/IRPF2020/APLICACAO/DADOS/";
    // The same folder as locirpf without the trailing slash.
    station_.menu.rotajava = "/c/2020/IRPF2020/APLICACAO/DADOS";
    tk_.Start("DODU2020");
    // A missing reference file leaves reference_ empty, and the test that needs it then skips.
    std::ifstream in(::dodu::testing::SharedDir() + "/reference/" + kReference, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    reference_ = ss.str();
  }
  // Closes the station's tables before mem_, declared before station_, is destroyed.
  ~HistoryOfAYearTest() override { station_.areas.CloseAll(); }

  // Called twice in one test, so CreateDir must also succeed when kFolder already exists.
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(mem_.CreateDir(kFolder).ok());
    ASSERT_TRUE(platform::WriteFileAtomic(mem_, std::string(kFolder) + "/" + name, bytes).ok());
  }

  // Table 80's live records: CPF + year -> {VALIRPF, ALIQEFET, TOTRTRIB}.
  std::map<std::string, std::vector<std::string>> History() {
    std::map<std::string, std::vector<std::string>> out;
    // A separate set of work areas, so reading table 80 leaves the station's own areas as they
    // were.
    store::WorkAreas other;
    EXPECT_TRUE(store::ABERTURA(station_.ctx, other, 80).ok());
    store::WorkArea* t = other.Get(store::WorkAreaId::OfTable(80));
    if (t == nullptr) return out;
    // Record numbers start at 1 and run up to the count re-read from the table.
    for (uint32_t i = 1; i <= *t->table().RefreshCount(); ++i) {
      store::Record r = *t->table().Read(store::RecNo{i});
      if (r.deleted()) continue;
      // Deleted records were skipped above, so a second import that deletes and re-adds the same
      // key still yields one entry.
      out[*r.GetTrimmed("CPF") + *r.GetTrimmed("ANOBASE")] = {r.GetNumber("VALIRPF")->ToFixed(2),
                                                              r.GetNumber("ALIQEFET")->ToFixed(2),
                                                              r.GetNumber("TOTRTRIB")->ToFixed(2)};
    }
    return out;
  }

  std::vector<std::string> BoxFirstLines() const {
    std::vector<std::string> out;
    for (const auto& b : vt_.boxes())
      out.push_back(b.lines.empty() ? "" : core::Cp850ToUtf8(b.lines[0]));
    return out;
  }

  // The 2019 transmitted folder under the same "/c/2020" prefix, so the year must come from the
  // "IRPF2019" component.
  static constexpr char kFolder[] = "/c/2020/IRPF2019/TRANSMITIDAS";
  platform::MemoryEnv mem_;
  // Members are built in declaration order: the terminal needs mem_'s clock, the toolkit the
  // terminal, the station both.
  screen::VirtualTerminal vt_{mem_.fake_clock()};
  screen::Toolkit tk_{vt_};
  Station station_{mem_, tk_};
  std::string reference_;
};

TEST_F(HistoryOfAYearTest, EachDeclarationOnceADamagedOnePassedOver) {
  if (reference_.empty()) GTEST_SKIP() << "reference files absent";
  ASSERT_NO_FATAL_FAILURE(Put(kReference, reference_));
  // The first 2000 bytes of the reference, a file that must be named and passed over.
  ASSERT_NO_FATAL_FAILURE(Put("33333333333-cut.dec", reference_.substr(0, 2000)));
  const std::map<std::string, std::vector<std::string>> want = {
      {"222222223032020", {"-39.95", "13.90", "110623.52"}}};
  // Two runs over the same folder must leave table 80 with the same single record.
  for (int run = 0; run < 2; ++run) {
    // One Enter for each of the two boxes a run shows.
    vt_.Feed("{Enter}{Enter}");
    Result<HistoryRun> r = BUSCAESTA(station_, "2019");
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(r->read, 1);
    EXPECT_EQ(r->passed_over, 1);
    EXPECT_EQ(History(), want) << "run " << run;
  }
  const std::vector<std::string> boxes = BoxFirstLines();
  // Two boxes per run over the two runs.
  ASSERT_EQ(boxes.size(), 4u);
  // The last file by name first; the damaged one named.
  EXPECT_NE(boxes[0].find("33333333333-cut.dec"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "Buscado dados de    1 contribuintes do anobase 2019");
}

TEST_F(HistoryOfAYearTest, FoldersThatGiveNothingAreTold) {
  struct Case {
    const char* what;
    std::string locirpf;
  };
  const std::vector<Case> cases = {
      {"no declaration in the year's folder", "/c/2020/IRPF2020/APLICACAO/DADOS/"},
      {"no IRPF + year component", "/c/programa/APLICACAO/DADOS/"},
      {"no official folder", ""},
  };
  for (const Case& c : cases) {
    station_.menu.locirpf = c.locirpf;
    // Each case shows one box, closed by this Enter.
    vt_.Feed("{Enter}");
    const size_t before = vt_.boxes().size();
    Result<HistoryRun> r = BUSCAESTA(station_, "2019");
    EXPECT_TRUE(r.status().IsNotFound()) << c.what << ": " << r.status().ToString();
    ASSERT_EQ(vt_.boxes().size(), before + 1) << c.what;
    // The box's second line, in CP850, converted before comparing.
    EXPECT_EQ(core::Cp850ToUtf8(vt_.boxes().back().lines.at(1)),
              "Confira a pasta local do programa da Receita!")
        << c.what;
  }
}

}  // namespace
}  // namespace dodu::shell
