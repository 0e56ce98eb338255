// The declaration check run on an open declaration: where its lines go, what
// it keeps and what it shows.
#include "declaration/conference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "services/reference_tables.h"
#include "declaration/removal.h"
#include "declaration/testutil.h"
#include "store/dbf_record.h"

namespace dodu::declaration {
namespace {

using testing::ComputingStationTest;
using testing::kCpfA;
using testing::kCpfB;
using testing::Put;

class RecordingConference : public ConferenceDisplay {
 public:
  void StatusLine(const std::string& t) override { status.push_back(t); }
  void Message(const std::vector<std::string>& lines) override { messages.push_back(lines); }
  std::vector<std::string> status;
  std::vector<std::vector<std::string>> messages;
};

// One record of table 11 read back: taxpayer, code, text, whether deleted.
struct WarningRow {
  std::string cpf;
  int code;
  std::string text;  // OBSERV, or NOTAS for a note; trimmed, UTF-8
  bool deleted;
  bool operator==(const WarningRow&) const = default;
};
void PrintTo(const WarningRow& r, std::ostream* os) {
  *os << "{" << r.cpf << " " << r.code << " \"" << r.text << "\"" << (r.deleted ? " *" : "") << "}";
}

std::string ConfTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return core::Cp850ToUtf8(s);
}

std::vector<WarningRow> ConfWarningTable(platform::Env& env, const std::string& path) {
  std::vector<WarningRow> out;
  auto t = store::Table::Open(env, path, store::Sharing::kShared);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return out;
  const uint32_t count = *(*t)->RefreshCount();
  for (uint32_t n = 1; n <= count; ++n) {
    store::Record r = *(*t)->Read(store::RecNo{n});
    const int code = static_cast<int>(r.GetNumber("CODERR")->ToScaled(0));
    out.push_back({*r.GetTrimmed("CPF"), code,
                   ConfTrimmed(code == 0 ? *r.GetText("NOTAS") : *r.GetText("OBSERV")), r.deleted()});
  }
  return out;
}

std::vector<WarningRow> ConfLiveOf(const std::vector<WarningRow>& rows, const std::string& cpf) {
  std::vector<WarningRow> out;
  for (const WarningRow& r : rows) {
    if (r.cpf == cpf && !r.deleted) out.push_back(r);
  }
  return out;
}

class ConferenceTest : public ComputingStationTest {
 protected:
  void SetUp() override {
    ComputingStationTest::SetUp();
    ASSERT_TRUE(services::BuildReferenceTables(mem, "/inst", "").Find(54) != nullptr);
    // A's register as complete as the register stage wants it.
    Put(seed, 9, kCpfA,
        {{"NOMECONTR", "ANA"}, {"NASCIMENTO", "19700101"}, {"ENDERECO", "RUA A"},
         {"CEP", "01310100"}, {"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"}, {"TITULO", "123456789012"},
         {"CODMUNI", "7107"}, {"RECIBOANT", "1234567890"}, {"EBRASIL", "S"},
         {"USAPADRAO", "S"}});
    Put(seed, 9, kCpfB, {{"NOMECONTR", "BRUNO"}});
    Put(seed, 1, kCpfB, {});
    // A's earlier finding and personal note; B's warning and note deleted with
    // its declaration a moment ago, and a live note of B.
    Put(seed, 11, kCpfA, {{"CODERR", "14"}, {"OBSERV", "ACHADO ANTIGO"}});
    Put(seed, 11, kCpfA, {{"CODERR", "0"}, {"NOTAS", "NOTA DE ANA"}});
    Put(seed, 11, kCpfB, {{"CODERR", "21"}, {"OBSERV", "AVISO DE BRUNO"}}, true);
    Put(seed, 11, kCpfB, {{"CODERR", "0"}, {"NOTAS", "NOTA APAGADA DE BRUNO"}}, true);
    Put(seed, 11, kCpfB, {{"CODERR", "0"}, {"NOTAS", "NOTA DE BRUNO"}});
  }

  // A's declaration record.
  void SeedDeclaration(const testing::Fields& fields = {}) { Put(seed, 1, kCpfA, fields); }
  // A's declaration with a dependant without name and birth date: two errors
  // of the people stage.
  void SeedDependant() {
    SeedDeclaration();
    Put(seed, 3, kCpfA, {{"CODIDEPEN", "21"}, {"CPFDEPEN", "98765432100"}});
  }

  Result<ConferenceReport> CheckFromMainMenu(const std::string& cpf) {
    hooks = std::make_unique<ComputationHooks>(station);
    session = std::make_unique<DeclarationSession>(station.ctx, station.areas,
                                                   SessionSettings{"OPERADOR"}, *hooks, display);
    const Status loaded = session->Load({LoadKind::kExisting, cpf, "", 13});
    EXPECT_TRUE(loaded.ok()) << loaded.ToString();
    return RunConference(*session, *hooks, ConferenceMode::kMainMenu, kToday, shown);
  }

  std::vector<WarningRow> Table11() { return ConfWarningTable(mem, "/data/" + TableFile()); }
  static std::string TableFile() {
    store::NameContext names;
    return store::TableFileName(*store::FindTable(11), names) + ".DBF";
  }

  const core::Date kToday = *core::Date::FromYmd(2020, 5, 10);
  std::unique_ptr<DeclarationSession> session;
  RecordingConference shown;
};

TEST_F(ConferenceTest, MainMenuReplacesTheTaxpayersFindingsAndKeepsHisNotes) {
  SeedDependant();
  Result<ConferenceReport> r = CheckFromMainMenu(kCpfA);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(session->is_open());
  const std::vector<WarningRow> expected = {
      {kCpfA, 0, "NOTA DE ANA", false},
      {kCpfA, 15, "Falta o nome do dependente ou alimentando", false},
      {kCpfA, 17, "Falta a data de nascimento do dependente", false},
  };
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfA), expected);
  EXPECT_EQ(r->counts, (ConferenceCounts{2, 0, 0, 2}));
  EXPECT_EQ(shown.status.back(),
            "Conferido.  Resultado =======>      Erro  2  Perigo  0  Atenção  0");
  EXPECT_TRUE(shown.messages.empty());  // the main menu's list shows them
}

// Fault: the check deleted the taxpayer's findings and packed table 11, which
// purged the deleted warnings and notes of every other taxpayer, among them a
// declaration deleted a moment ago that its recovery could then not bring back.
TEST_F(ConferenceTest, CheckOfOneTaxpayerLeavesTheDeletedWarningsOfAnother) {
  SeedDependant();
  ASSERT_TRUE(CheckFromMainMenu(kCpfA).ok());
  std::vector<WarningRow> deleted_of_b;
  for (const WarningRow& w : Table11()) {
    if (w.cpf == kCpfB && w.deleted) deleted_of_b.push_back(w);
  }
  const std::vector<WarningRow> expected = {{kCpfB, 21, "AVISO DE BRUNO", true},
                                            {kCpfB, 0, "NOTA APAGADA DE BRUNO", true}};
  EXPECT_EQ(deleted_of_b, expected);
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfB), (std::vector<WarningRow>{{kCpfB, 0, "NOTA DE BRUNO", false}}));
}

// A declaration deleted, another taxpayer checked, the first recovered: its
// warnings and notes come back with it, since the check packs nothing.
TEST_F(ConferenceTest, RecoveryAfterAnotherTaxpayersCheckBringsTheWarningsBack) {
  SeedDependant();
  Result<RemovalReport> removed =
      RemoveTaxpayers(station.ctx, station.areas, {kCpfB}, RemovalScope::kDeclaration);
  ASSERT_TRUE(removed.ok()) << removed.status().ToString();
  ASSERT_EQ(removed->end, RemovalEnd::kDone);
  station.areas.CloseAll();
  EXPECT_TRUE(ConfLiveOf(Table11(), kCpfB).empty());
  ASSERT_TRUE(CheckFromMainMenu(kCpfA).ok());
  station.areas.CloseAll();
  testing::AnsweringPrompts yes;
  yes.answers = {true};
  Result<RecoveryReport> recovered = RecoverDeclarations(station.ctx, station.areas, yes, "");
  ASSERT_TRUE(recovered.ok()) << recovered.status().ToString();
  EXPECT_EQ(recovered->recovered, 1);
  std::vector<std::string> notes_of_b;
  for (const WarningRow& w : ConfLiveOf(Table11(), kCpfB)) notes_of_b.push_back(w.text);
  EXPECT_NE(std::find(notes_of_b.begin(), notes_of_b.end(), "NOTA DE BRUNO"), notes_of_b.end());
}

TEST_F(ConferenceTest, SecondCheckLeavesExactlyItsFindingsPlusTheNotes) {
  SeedDependant();
  ASSERT_TRUE(CheckFromMainMenu(kCpfA).ok());
  // The dependant gets a name between the runs: only the birth date is missing.
  Put(seed, 3, kCpfA, {{"NOMEDEPEN", "OUTRO"}, {"CODIDEPEN", "21"}, {"DATADEPEN", "20100101"},
                       {"CPFDEPEN", "12345678909"}});
  Result<ConferenceReport> second = CheckFromMainMenu(kCpfA);
  ASSERT_TRUE(second.ok());
  const std::vector<WarningRow> expected = {
      {kCpfA, 0, "NOTA DE ANA", false},
      {kCpfA, 15, "Falta o nome do dependente ou alimentando", false},
      {kCpfA, 17, "Falta a data de nascimento do dependente", false},
  };
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfA), expected);
  EXPECT_EQ(second->lines.size(), 2u);
}

// Fault: from the main menu the declaration was closed without a save after
// the check had removed a code-50 payment in the work copy, so the payment
// stayed while the note said "Excluido o pagamento...".
TEST_F(ConferenceTest, MainMenuKeepsThePaymentTheCheckRemoved) {
  SeedDeclaration();
  Put(seed, 6, kCpfA, {{"I6_3", "50"}, {"I6_1", "JOAQUIM"}, {"I6_2", "12345678909"},
                       {"I6_4", "100"}});
  Result<ConferenceReport> r = CheckFromMainMenu(kCpfA);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(session->is_open());
  bool note = false;
  for (const WarningRow& w : ConfLiveOf(Table11(), kCpfA))
    note = note || w.text.starts_with("Excluido o pagamento codigo 50 de JOAQUIM R$ 100,00");
  EXPECT_TRUE(note);
  store::NameContext names;
  auto t = store::Table::Open(mem, "/data/" + store::TableFileName(*store::FindTable(6), names) +
                                       ".DBF", store::Sharing::kShared);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  const uint32_t count = *(*t)->RefreshCount();
  for (uint32_t n = 1; n <= count; ++n) {
    store::Record rec = *(*t)->Read(store::RecNo{n});
    EXPECT_FALSE(!rec.deleted() && *rec.GetTrimmed("CPF") == kCpfA) << "payment " << n << " kept";
  }
}

TEST_F(ConferenceTest, NothingFoundIsReadyToHandOver) {
  SeedDeclaration();
  Result<ConferenceReport> r = CheckFromMainMenu(kCpfA);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->counts, ConferenceCounts{});
  EXPECT_EQ(shown.messages, (std::vector<std::vector<std::string>>{{kDeclarationOk}}));
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfA), (std::vector<WarningRow>{{kCpfA, 0, "NOTA DE ANA", false}}));
}

TEST_F(ConferenceTest, ANoteChangesNoCountButIsNotReady) {
  // An asset of code 24 without upkeep expenses: note 24 (its value unchanged,
  // so the balance stays as it was).
  SeedDeclaration();
  Put(seed, 4, kCpfA, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_5", "24"}, {"I7_2", "TERRENO"},
                       {"I7_3", "1000"}, {"I7_4", "1000"}, {"I7_9", "1000"}});
  Result<ConferenceReport> r = CheckFromMainMenu(kCpfA);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->counts, (ConferenceCounts{0, 0, 0, 1}));
  EXPECT_TRUE(shown.messages.empty());
  ASSERT_EQ(r->lines.size(), 1u);
  EXPECT_EQ(r->lines[0].severity, 0);
}

TEST_F(ConferenceTest, FromTheDeclarationTheWorkCopyHoldsTheLinesUntilTheSave) {
  SeedDependant();
  std::unique_ptr<DeclarationSession> s = Open(kCpfA);
  Result<ConferenceReport> r =
      RunConference(*s, *hooks, ConferenceMode::kDeclaration, kToday, shown);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(s->is_open());
  EXPECT_TRUE(shown.messages.empty());
  // The shared table is untouched until the save.
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfA)[0], (WarningRow{kCpfA, 14, "ACHADO ANTIGO", false}));
  ASSERT_TRUE(s->SaveAll(SaveMode::kFinal).ok());
  const std::vector<WarningRow> expected = {
      {kCpfA, 0, "NOTA DE ANA", false},
      {kCpfA, 15, "Falta o nome do dependente ou alimentando", false},
      {kCpfA, 17, "Falta a data de nascimento do dependente", false},
  };
  EXPECT_EQ(ConfLiveOf(Table11(), kCpfA), expected);
}

TEST_F(ConferenceTest, TheSpousesLineGivesTheRegisterItsMissingSpouseCpf) {
  SeedDeclaration();
  Put(seed, 3, kCpfA, {{"NOMEDEPEN", "JOSE"}, {"CODIDEPEN", "11"}, {"DATADEPEN", "19710101"},
                       {"CPFDEPEN", "12345678909"}});
  std::unique_ptr<DeclarationSession> s = Open(kCpfA);
  Result<ConferenceReport> r =
      RunConference(*s, *hooks, ConferenceMode::kDeclaration, kToday, shown);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(s->vars().Text("CPFCONJU"), "12345678909");
  for (const WarningLine& l : r->lines) EXPECT_NE(l.code, 92) << l.observ;
}

// MARCAERRO's defaults.
TEST(MarkFindingTest, TextSeverityScreenAndRecord) {
  const WarningCodes codes = {{83, {"Falta informar", 3, 6}}, {14, {"Imposto retido", 1, 1}}};
  struct Case {
    housekeeping::Finding finding;
    WarningLine expected;
  } cases[] = {
      // The code's text and the suffix; the code's screen when the finding names none.
      {{83, " o email (opcional)", false, 0, 5, 61, 0}, {83, "Falta informar o email (opcional)", 3, 6, 5, 61, 0}},
      // A note has severity 0; the finding's screen wins.
      {{14, "", true, 2, 1, 0, 4}, {14, "Imposto retido", 0, 2, 1, 0, 4}},
      // A line above 999 is recorded without its number.
      {{14, "", false, 1, 1000, 11, 4}, {14, "Imposto retido", 1, 1, 0, 11, 4}},
      {{14, "", false, 1, 999, 11, 4}, {14, "Imposto retido", 1, 1, 999, 11, 4}},
      // Cut to 75 characters, accents counted as one.
      {{99, std::string(74, 'x') + "çé", false, 1, 1, 0, 0},
       {99, std::string(74, 'x') + "ç", 3, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkFinding(c.finding, codes), c.expected) << c.finding.suffix;
}

TEST(ResultMessageTest, ByModeAndSeverities) {
  struct Case {
    ConferenceMode mode;
    ConferenceCounts counts;
    std::string first_line;  // "" for no message
  } cases[] = {
      {ConferenceMode::kMainMenu, {0, 0, 0, 0}, kDeclarationOk},
      {ConferenceMode::kCalculation, {0, 0, 0, 0}, kDeclarationOk},
      {ConferenceMode::kDeclaration, {0, 0, 0, 0}, ""},
      {ConferenceMode::kMainMenu, {1, 0, 0, 1}, ""},
      {ConferenceMode::kCalculation, {0, 0, 0, 1}, ""},  // notes only
      {ConferenceMode::kCalculation, {1, 0, 1, 2}, "Atenção! O programa localizou erros que devem "},
      {ConferenceMode::kCalculation, {2, 0, 0, 2},
       "Atenção! Essa declaração tem erro que não irá passar no programa da"},
      {ConferenceMode::kCalculation, {0, 1, 0, 1},
       "Atenção! Declaração com problemas embora passe no programa da"},
      {ConferenceMode::kCalculation, {0, 0, 3, 3},
       "Atenção! Há algum item que pode ser erro de digitação. Ela passar "},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> m = ResultMessage(c.mode, c.counts);
    EXPECT_EQ(m.empty() ? "" : m[0], c.first_line);
  }
}

// The final line showed the counts bare ("12  3  0"), their headings gone
// with the line that had them: they now carry them.
TEST(StatusLineTest, StageAtColumn15AndCountsUnderTheirHeadings) {
  EXPECT_EQ(CheckingStatusLine(housekeeping::Stage::kIncome),
            "Conferindo !! Rendimentos           Erro     Perigo     Atenção");
  EXPECT_EQ(CheckedStatusLine({12, 3, 0, 15}),
            "Conferido.  Resultado =======>      Erro 12  Perigo  3  Atenção  0");
}

}  // namespace
}  // namespace dodu::declaration
