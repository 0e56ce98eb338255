// The payroll statement form over a real table 63: a statement typed, a
// second source of a CPF already there, the first statement of a CPF edited,
// the answers of the confirmation, the CPF and payer checks; and the paper
// layout itself (nothing drawn over anything else).
#include "entry/payroll_form.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/id_format.h"
#include "entry/testutil.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/table.h"
#include "store/upgrade.h"

namespace dodu::entry::testing {
namespace {

using core::Decimal;

constexpr char kFormBia[] = "52998224725";
constexpr char kFormAna[] = "11144477735";

// The width a field of the layout takes on the screen.
int PaperFieldWidth(const PaperField& f) {
  if (f.picture == "@r 999.999.999-99") return 14;
  if (f.picture == "@Z 9999.9") return 6;
  if (!f.picture.empty()) return 13;  // "@Ez 99,999,999.99"
  for (const store::FieldSpec& spec : store::FindTable(63)->layout) {
    if (spec.name == f.field) return spec.length;
  }
  return 0;
}

// Fault guarded: a label or field drawn over another, or past the frame of
// the window (columns 1 to 78, rows 1 to 23), hides what the paper shows.
TEST(PayrollPaperLayoutTest, NothingOverlapsAndEverythingFitsTheWindow) {
  std::map<std::pair<int, int>, std::string> taken;
  auto place = [&](int row, int col, int width, const std::string& what) {
    EXPECT_GE(row, 1) << what;
    EXPECT_LE(row, 23) << what;
    EXPECT_GE(col, 1) << what;
    EXPECT_LE(col + width - 1, 78) << what;
    for (int c = col - 1; c <= col + width; ++c) {  // a blank on either side
      auto [it, fresh] = taken.emplace(std::make_pair(row, c), what);
      const bool edge = c == col - 1 || c == col + width;
      if (!fresh && !edge && it->second != what) ADD_FAILURE() << what << " over " << it->second;
    }
  };
  for (const PaperLabel& l : PayrollPaperLabels()) {
    place(l.row, l.col, static_cast<int>(core::Cp850(l.text).size()), l.text);
  }
  std::set<std::string> fields;
  for (const PaperField& f : PayrollPaperFields()) {
    place(f.row, f.col, PaperFieldWidth(f), f.field);
    EXPECT_TRUE(fields.insert(f.field).second) << f.field << " twice";
  }
  // Every field of the statement is on the paper.
  for (const store::FieldSpec& spec : store::FindTable(63)->layout) {
    EXPECT_EQ(fields.count(spec.name), 1u) << spec.name;
  }
}

class PayrollFormTest : public EntryTest {
 protected:
  void SetUp() override {
    ENTRY_ASSERT_OK(store::CORRIGE(ctx, 63).status());
    ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 63, true));
    table_ = &areas.Get(store::WorkAreaId::OfTable(63))->table();
  }

  void AddStatement(const std::string& cpf, const std::string& name, const std::string& payer,
                    int income) {
    store::Record r = table_->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    ASSERT_TRUE(r.PutText("NOMECONTR", name).ok());
    ASSERT_TRUE(r.PutText("CNPJFONTE", payer).ok());
    ASSERT_TRUE(r.PutNumber("RENDIMENT", Decimal::FromInt(income)).ok());
    Result<store::RecNo> n = table_->Append(r);
    ASSERT_TRUE(n.ok());
    table_->UnlockRecord(*n);
  }

  // Keys that type `typed` (field -> keys) into the fields after the CPF,
  // in the cursor's order, up to the last field given; then Page Down.
  static std::string Typing(const std::map<std::string, std::string>& typed) {
    std::string keys;
    size_t left = typed.size();
    const std::vector<PaperField>& fields = PayrollPaperFields();
    for (size_t i = 1; i < fields.size() && left > 0; ++i) {
      auto it = typed.find(fields[i].field);
      if (it == typed.end()) {
        keys += "{Enter}";
        continue;
      }
      keys += it->second;
      if (--left > 0) keys += "{Enter}";
    }
    return keys + "{PgDn}";
  }

  // Live statements as "CPF|name|payer|income|field=value".
  std::vector<std::string> Statements(const char* extra = "OUTROS") {
    std::vector<std::string> out;
    Result<uint32_t> count = table_->RefreshCount();
    for (uint32_t n = 1; count.ok() && n <= *count; ++n) {
      store::Record r = *table_->Read(store::RecNo{n});
      if (r.deleted()) continue;
      const store::FieldSlot* slot = r.layout().Find(extra);
      const std::string value = slot->spec.type == store::FieldType::kNumeric
                                    ? r.GetNumber(extra)->ToString()
                                    : r.GetTrimmed(extra).value_or("?");
      out.push_back(r.GetTrimmed("CPF").value_or("?") + "|" +
                    r.GetTrimmed("NOMECONTR").value_or("?") + "|" +
                    r.GetTrimmed("CNPJFONTE").value_or("?") + "|" +
                    r.GetNumber("RENDIMENT")->ToString() + "|" + extra + "=" + value);
    }
    return out;
  }

  Status Run() {
    Status st = PayrollStatementForm(ec);
    EXPECT_TRUE(term.script_empty()) << term.keys_left();
    return st;
  }

  store::Table* table_ = nullptr;
};

TEST_F(PayrollFormTest, AStatementTypedAsOnPaperIsStoredWithEveryField) {
  term.Feed(std::string(kFormBia) +
            Typing({{"NOMECONTR", "BIA SOUZA"},
                    {"CNPJFONTE", "11222333000181"},  // kept punctuated
                    {"NOMEFONTE", "PADARIA"},
                    {"RENDIMENT", "50000,"},
                    {"PENSAOPAG", "1200,"},
                    {"DIARIAS", "800,"},
                    {"OUTROS", "BOLSA"},
                    {"VALOUTRO", "300,"},
                    {"QTDMES", "3"},
                    {"VALRENRRA", "20000,"},
                    {"COMPLENTA", "PENSAO A JOANA"}}) +
            "S{Enter}");  // confirmed; an empty CPF ends
  ENTRY_ASSERT_OK(Run());
  EXPECT_EQ(Statements(), std::vector<std::string>{
                              "52998224725|BIA SOUZA|11.222.333/0001-81|50000|OUTROS=BOLSA"});
  store::Record r = *table_->Read(store::RecNo{1});
  EXPECT_EQ(r.GetNumber("PENSAOPAG")->ToString(), "1200");
  EXPECT_EQ(r.GetNumber("DIARIAS")->ToString(), "800");
  EXPECT_EQ(r.GetNumber("VALOUTRO")->ToString(), "300");
  EXPECT_EQ(r.GetNumber("QTDMES")->ToString(), "3");
  EXPECT_EQ(r.GetNumber("VALRENRRA")->ToString(), "20000");
  EXPECT_EQ(r.GetTrimmed("NOMEFONTE").value_or(""), "PADARIA");
  EXPECT_EQ(r.GetTrimmed("COMPLENTA").value_or(""), "PENSAO A JOANA");
  EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"Confirma os dados? "});
}

// A CPF table 63 holds: "S" adds another source under the same name, "N"
// brings the first statement of the CPF back and overwrites it; the CPF's
// other statements and the other taxpayers' stay.
TEST_F(PayrollFormTest, ACpfAlreadyThereAddsASourceOrEditsItsFirstStatement) {
  struct Case {
    const char* answer;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"S",
       {"11144477735|ANA|11.222.333/0001-81|100|OUTROS=",
        "52998224725|BIA|11.222.333/0001-81|200|OUTROS=",
        "52998224725|BIA|99.888.777/0001-66|300|OUTROS=",
        "52998224725|BIA|11.444.777/0001-61|900|OUTROS="}},
      {"N",
       {"11144477735|ANA|11.222.333/0001-81|100|OUTROS=",
        "52998224725|BIA|11.444.777/0001-61|900|OUTROS=",
        "52998224725|BIA|99.888.777/0001-66|300|OUTROS="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ENTRY_ASSERT_OK(table_->Zap());
    AddStatement(kFormAna, "ANA", "11.222.333/0001-81", 100);
    AddStatement(kFormBia, "BIA", "11.222.333/0001-81", 200);
    AddStatement(kFormBia, "BIA", "99.888.777/0001-66", 300);
    const size_t before = ScreenBoxes().size();
    // The name is kept either way: Enter passes it. The payer is typed over.
    term.Feed(std::string(kFormBia) + c.answer + "{Enter}{Home}{Ctrl Y}11444777000161{Enter}{Enter}" +
              "900,{PgDn}S{Esc}");
    ENTRY_ASSERT_OK(Run());
    EXPECT_EQ(Statements(), c.expected);
    const std::vector<std::string> boxes = ScreenBoxes();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(before), boxes.end()),
              (std::vector<std::string>{"CPF já existente! Outra fonte de Renda? (S/N)",
                                        "Confirma os dados? "}));
  }
}

// "Confirma os dados? ": "N" goes back to the fields with what was typed,
// "Cancelar" ends without storing anything.
TEST_F(PayrollFormTest, TheConfirmationEditsAgainOrCancels) {
  term.Feed(std::string(kFormBia) + "BIA{Enter}{Enter}{Enter}500,{PgDn}N" +
            "{Enter}{Enter}{Enter}600,{PgDn}S" + kFormAna + "ANA{PgDn}C");
  ENTRY_ASSERT_OK(Run());
  EXPECT_EQ(Statements(), std::vector<std::string>{"52998224725|BIA||600|OUTROS="});
  EXPECT_EQ(ScreenBoxes(), (std::vector<std::string>{"Confirma os dados? ", "Confirma os dados? ",
                                                     "Confirma os dados? "}));
}

// A wrong CPF and a wrong payer's number are refused where they are typed
// (the cursor stays), with the checks' own messages.
TEST_F(PayrollFormTest, AWrongCpfOrPayerIsRefusedInItsField) {
  term.Feed("52998224700{Home}{Ctrl Y}" + std::string(kFormBia) + "BIA{Enter}11222333000100{Enter}" +
            "{Home}{Ctrl Y}11222333000181{Enter}{PgDn}S{Esc}");
  ENTRY_ASSERT_OK(Run());
  EXPECT_EQ(Statements(), std::vector<std::string>{"52998224725|BIA|11.222.333/0001-81|0|OUTROS="});
  const std::vector<std::string> boxes = StoreBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("CPF 529.982.247-00 está incorreto"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("CNPJ 11.222.333/0001-00 está incorreto"), std::string::npos) << boxes[1];
}

// The screen as it stood when the first box came up.
class SnapshotTerminal : public screen::VirtualTerminal {
 public:
  explicit SnapshotTerminal(screen::ManualClock& clock) : VirtualTerminal(clock) {}
  void RecordBox(const screen::BoxRecord& box) override {
    if (first_box_over.empty()) first_box_over = DumpUtf8();
    VirtualTerminal::RecordBox(box);
  }
  std::string first_box_over;
};

// Esc on the CPF ends the form before anything is asked; the paper is drawn
// with every one of its labels and what was typed.
TEST_F(PayrollFormTest, EscOnTheCpfEndsAndThePaperIsDrawn) {
  term.Feed("{Esc}");
  ENTRY_ASSERT_OK(Run());
  EXPECT_TRUE(Statements().empty());

  SnapshotTerminal shown(clock);
  screen::Toolkit toolkit(shown);
  EntryContext drawn{toolkit, ctx, areas, state};
  shown.Feed(std::string(kFormBia) + "BIA{Enter}{Enter}{Enter}1234,{PgDn}C");
  ENTRY_ASSERT_OK(PayrollStatementForm(drawn));
  EXPECT_TRUE(Statements().empty());
  for (const PaperLabel& l : PayrollPaperLabels()) {
    EXPECT_NE(shown.first_box_over.find(l.text), std::string::npos) << l.text;
  }
  for (const char* typed : {"529.982.247-25", "BIA", "1.234,00"}) {
    EXPECT_NE(shown.first_box_over.find(typed), std::string::npos)
        << typed << "\n" << shown.first_box_over;
  }
}

}  // namespace
}  // namespace dodu::entry::testing
