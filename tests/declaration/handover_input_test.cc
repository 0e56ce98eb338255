// The hand-over of the open declaration below the screens: its settings from
// the menu's, the snapshot of the open work copies, the register writer, and
// the operator's questions through the station's Prompts.
#include "declaration/handover_input.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/codepage.h"
#include "declaration/computation_hooks.h"
#include "declaration/settings_defaults_terminal.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "platform/memory_env.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener_messages.h"
#include "store/table.h"

namespace dodu::declaration {
namespace handover_input_test {

using testing::kCpfA;
using testing::kCpfB;
using testing::MakeFolders;
using testing::Put;
using testing::SessionStation;

// Yes/no answers in order ("no" when none is left); every question kept.
class ScriptedHandOverAnswers final : public Prompts {
 public:
  std::optional<bool> YesNo(const std::vector<std::string>& lines, const std::string&) override {
    asked.push_back(lines);
    if (yes.empty()) return false;
    const bool a = yes.front();
    yes.pop_front();
    return a;
  }
  std::optional<int> Number(const std::string&, const std::string&, int, int) override {
    return std::nullopt;
  }
  void Tell(MessageKind kind, const std::vector<std::string>& lines,
            const std::string&) override {
    told.push_back({kind, lines});
  }
  std::deque<bool> yes;
  std::vector<std::vector<std::string>> asked;
  std::vector<std::pair<MessageKind, std::vector<std::string>>> told;
};

class HandOverInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(mem_, "/r");
    station_.ctx.terminal = "01";
    station_.ctx.installation_folder = "/r/inst";
    station_.ctx.data_folder = "/r/data";
    station_.ctx.work_folder = "/r/work01";
    Put(office_, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"ESTATUS", "1"}});
    Put(office_, 9, kCpfB, {{"NOMECONTR", "BRUNO"}});
    Put(office_, 1, kCpfA, {{"I13_27", "100"}});
    Put(office_, 4, kCpfA, {{"I7_0", "5"}, {"I7_2", "A CARRO"}});
    menu_.locirpf = "/r/IRPF2020/dados/";
    menu_.env_stat = 0;
  }

  void Open() {
    session_ = std::make_unique<DeclarationSession>(station_.ctx, station_.areas, SessionSettings{},
                                                    office_.hooks, office_.display);
    LoadRequest req;
    req.cpf = kCpfA;
    req.name = "ANA";
    req.menu_option = 61;
    D_ASSERT_OK(session_->Load(req));
  }

  bool Told(const std::string& utf8) const {
    for (const auto& b : sink_.boxes) {
      for (const std::string& l : b.lines) {
        if (core::Cp850ToUtf8(l).find(utf8) != std::string::npos) return true;
      }
    }
    return false;
  }

  platform::MemoryEnv mem_;
  SessionStation office_{mem_, "/r"};
  platform::RecordingSink sink_;
  store::RecordingWaitObserver wait_;
  ScriptedHandOverAnswers answers_;
  StationContext station_{mem_, sink_, wait_, answers_};
  HandOverMenuSettings menu_;
  std::unique_ptr<DeclarationSession> session_;
};

TEST_F(HandOverInputTest, SettingsComeFromTheMenusAndTheStation) {
  TerminalSettings t;
  t.locirpf = "/r/IRPF2020/dados/";
  t.env_stat = 1;
  t.opc_tran = 4;
  const HandOverMenuSettings m = HandOverMenuSettingsOf(t);
  EXPECT_EQ(m.locirpf, t.locirpf);
  station_.dirinst = "/r/prog";
  handover::HandoverSettings h = StationHandoverSettings(station_, m, 62);
  EXPECT_EQ(h.official_folder, "/r/IRPF2020/dados");
  EXPECT_EQ(h.work_folder, "/r/work01");
  EXPECT_EQ(h.terminal, "01");
  EXPECT_EQ(h.option_code, 62);
  EXPECT_TRUE(h.set_status);
  EXPECT_EQ(h.transmitted_status, 4);
  // The seal tool is looked for in the installation folder whatever folder
  // the station was started from (with --demo they differ).
  EXPECT_EQ(h.seal.start_folder, "/r/inst");
  EXPECT_EQ(h.seal.official_folder, h.official_folder);

  // No official folder; the program's folder unknown: the installation's.
  station_.dirinst.clear();
  h = StationHandoverSettings(station_, HandOverMenuSettings{}, 61);
  EXPECT_EQ(h.official_folder, "");
  EXPECT_FALSE(h.set_status);
  EXPECT_EQ(h.seal.start_folder, "/r/inst");
}

// The snapshot holds the open work copies' rows and looks the country and the
// municipality up in the installation folder, codes compared without blanks.
TEST_F(HandOverInputTest, SnapshotOfTheOpenDeclaration) {
  auto fill = [&](int number, const std::string& file,
                  const std::vector<std::pair<std::string, std::string>>& fields) {
    auto table = store::Table::Create(mem_, "/r/inst/" + file, store::FindTable(number)->layout,
                                      store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    store::Record rec = (*table)->BlankRecord();
    for (const auto& [name, value] : fields) D_ASSERT_OK(rec.PutText(name, value));
    ASSERT_TRUE((*table)->Append(rec).ok());
  };
  fill(60, "TABPAIS.DBF", {{"CODPAIS", "105"}, {"NOMPAIS", "BRASIL"}});
  fill(64, "TABMUNI.DBF", {{"NOMEMUNI", "CAMPINAS"}, {"UNIFED", "SP"}, {"NROMUNI", "6291"}});
  Open();

  Result<handover::Snapshot> snap = StationSnapshot(station_, *session_);
  ASSERT_TRUE(snap.ok()) << snap.status().ToString();
  EXPECT_EQ(snap->cpf, kCpfA);
  EXPECT_EQ(snap->debit_deadline, *core::Date::FromYmd(2020, 6, 10));
  ASSERT_EQ(snap->Of(handover::Schedule::kAssets).size(), 1u);
  EXPECT_EQ(handover::RowTrimmed(snap->Of(handover::Schedule::kAssets)[0], "I7_2"), "A CARRO");
  EXPECT_EQ(snap->country_name(" 105 "), "BRASIL");
  EXPECT_EQ(snap->country_name("249"), "");
  EXPECT_EQ(snap->country_name(""), "");
  EXPECT_EQ(snap->municipality_code("Campinas", "SP"), "6291");
  EXPECT_EQ(snap->municipality_code("Campinas", "MG"), "");
}

// The register writer: the change lands in the taxpayer's record under its
// lock; a register area left open by the caller (the walk of option 63) is put
// back on its record, one opened for the write is closed again.
TEST_F(HandOverInputTest, RegisterWriterWritesTheTaxpayersRecord) {
  const std::vector<handover::RegisterChange> changes = {
      {"DDDTEL", core::Value(std::string("  "))},
      {"DENTREGA", core::Value(*core::Date::FromYmd(2020, 4, 3))}};
  const auto layout = std::make_shared<const store::RecordLayout>(
      *store::RecordLayout::Make(store::FindTable(9)->layout));
  auto dentrega = [&] {
    for (const std::string& b : testing::RecordsOf(mem_, "/r/data", 9, kCpfA)) {
      return store::Record(layout, b).GetDate("DENTREGA").value_or(core::Date());
    }
    return core::Date();
  };

  StationRegisterWriter closed(station_.ctx, station_.areas, kCpfA);
  D_ASSERT_OK(closed.Apply(changes));
  EXPECT_EQ(station_.areas.Get(store::kRegisterArea), nullptr);
  EXPECT_EQ(dentrega(), *core::Date::FromYmd(2020, 4, 3));

  D_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 9));
  store::WorkArea* reg = station_.areas.Get(store::kRegisterArea);
  ASSERT_NE(reg, nullptr);
  D_ASSERT_OK(reg->GoTo(store::RecNo{2}));
  StationRegisterWriter walked(station_.ctx, station_.areas, kCpfA);
  D_ASSERT_OK(walked.Apply({{"DENTREGA", core::Value(*core::Date::FromYmd(2020, 4, 5))}}));
  ASSERT_EQ(station_.areas.Get(store::kRegisterArea), reg);
  EXPECT_EQ(reg->recno(), store::RecNo{2});
  EXPECT_EQ(dentrega(), *core::Date::FromYmd(2020, 4, 5));

  StationRegisterWriter missing(station_.ctx, station_.areas, "99999999999");
  EXPECT_TRUE(missing.Apply(changes).IsNotFound());
  EXPECT_EQ(reg->recno(), store::RecNo{2});
}

// The official folder is missing: the hand-over asks through the station's
// Prompts whether to make it; "no" leaves nothing behind and nothing is
// transferred. The save's hand-over without a folder writes nothing at all
// and asks nothing.
TEST_F(HandOverInputTest, QuestionsGoThroughTheStationsPrompts) {
  Open();
  handover::WriteOptions state;
  HandOverMenuSettings none = menu_;
  none.locirpf.clear();
  EXPECT_TRUE(HandOverOnSave(station_, *session_, none, state).IsCancelled());
  EXPECT_TRUE(answers_.asked.empty());
  EXPECT_FALSE(mem_.Exists("/r/work01/Decla01.xml"));

  handover::HandoverReport r = HandOverOpenDeclaration(station_, *session_, menu_, 61, state);
  EXPECT_FALSE(r.transferred);
  ASSERT_FALSE(answers_.asked.empty());
  EXPECT_EQ(answers_.asked.front().front(), store::msg::NewFolderFor(store::kLabelOfficial));
  EXPECT_FALSE(mem_.Exists("/r/IRPF2020"));
  EXPECT_FALSE(Told("A declaração foi transferida"));
  // The status line is left clear.
  ASSERT_FALSE(sink_.status.empty());
  EXPECT_EQ(sink_.status.back(), "");
}

// The final save's hand-over as the computations run it: the menu's settings
// read through the source when the save hands over (a source the station
// changed after the hooks were made is seen), the guard told through the
// station's Prompts before anything is written; no source (batch) hands
// nothing over and tells nothing.
TEST_F(HandOverInputTest, SaveHandOverReadsTheMenuWhenItRuns) {
  struct Case {
    const char* name;
    bool source;
    const char* locirpf;  // the menu's folder at the moment of the save
    const char* told;     // the first message told ("" none)
    MessageKind kind;
    bool ok, asked;       // the hook's status, and whether a question came
  };
  const Case cases[] = {
      {"batch: no source", false, "/r/IRPF2020/dados/", "", MessageKind::kInfo, true, false},
      {"no official folder", true, "",
       "Preencha abaixo em Pasta do IRPF a pasta do programa da receita", MessageKind::kError,
       false, false},
      // The folder does not exist: the hand-over asks to make it, "no" ends it.
      {"folder of the moment", true, "/r/IRPF2020/dados/",
       "Evite enviar declarações para a Receita com o IRPF sendo", MessageKind::kInfo, false,
       true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.told.clear();
    answers_.asked.clear();
    HandOverMenuSettings menu = menu_;
    menu.locirpf = "/elsewhere/";
    ComputationOptions options;
    if (c.source) options.handover_menu = [&menu] { return menu; };
    ComputationHooks hooks(station_, options);
    menu.locirpf = c.locirpf;

    const Status st = hooks.HandOver(*session_);
    EXPECT_EQ(st.ok(), c.ok) << st.ToString();
    // Nothing was handed over: the save hears "not handed over", never a failure.
    if (!c.ok) {
      EXPECT_TRUE(st.IsCancelled()) << st.ToString();
    }
    EXPECT_EQ(!answers_.asked.empty(), c.asked);
    if (*c.told == '\0') {
      EXPECT_TRUE(answers_.told.empty());
    } else {
      ASSERT_FALSE(answers_.told.empty());
      EXPECT_EQ(answers_.told.front().first, c.kind);
      EXPECT_EQ(core::Cp850ToUtf8(answers_.told.front().second.front()), c.told);
    }
    // Only the hand-over that went on (to its folder question) began a document.
    EXPECT_EQ(mem_.Exists("/r/work01/Decla01.xml"), c.asked);
    if (c.asked) {
      EXPECT_NE(st.message().find("/r/IRPF2020/dados"), std::string::npos) << st.message();
    }
    EXPECT_FALSE(mem_.Exists("/r/IRPF2020"));
    EXPECT_FALSE(mem_.Exists("/elsewhere"));
  }
}

// A policy without an operator chooses nothing from a numbered box.
TEST_F(HandOverInputTest, ANumberedChoiceWithoutAnOperatorIsNone) {
  PromptsHandOverDialog dialog(station_);
  EXPECT_EQ(
      dialog.Choose({"Nao esta marcado a opcao para o debito automatico", " 1) Marque agora."}), 0);
  dialog.Beep();
  EXPECT_EQ(sink_.tones, (std::vector<platform::RecordingSink::ToneRecord>{{800, 200}}));
}

}  // namespace handover_input_test
}  // namespace dodu::declaration
