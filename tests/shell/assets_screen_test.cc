// Screens 5, 22 and 23 over a loaded declaration: the split lists with their
// totals and attention colour, the switch between the lists and to the zoom
// screens, and the totals written to the declaration.
#include "shell/internal/assets_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "declaration_menu_testutil.h"
#include "entry/entry_context.h"

namespace dodu::shell::testing {
namespace {

class AssetsScreenTest : public DeclarationMenuTest {
 protected:
  AssetsScreenTest() {
    screens_.RegisterScreen(5, [this](ScreenContext&) {
      earlier_screen5 = true;
      return screen::Key::Esc();
    });
    RegisterAssetsScreens(screens_, profiles, ec);
  }

  void Declaration() {
    AddTaxpayer();
    Put(4, kCpf, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}, {"I7_3", "100000"},
                  {"I7_4", "120000"}, {"I7_9", "90000"}});
    Put(4, kCpf, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "Carro"}, {"I7_3", "30000"},
                  {"I7_4", "25000"}});
    Put(5, kCpf, {{"I8_0", "10"}, {"I8_1", "1"}, {"I8_2", "Emprestimo"}, {"I8_3", "50000"},
                  {"I8_4", "40000"}, {"I8_6", "50000"}, {"I8_7", "15000"}});
    Open();
  }

  screen::Key Screen(int tela, int code, const std::string& keys) {
    state.pos = {tela, code};
    state.key_changed = false;
    vt_.Feed(keys);
    ScreenContext c{station_, *session_, state, control};
    const ScreenRoutine* routine = screens_.FindScreen(tela);
    EXPECT_NE(routine, nullptr);
    return (*routine)(c);
  }
  std::string RowAt(int row) { return vt_.RowUtf8(row); }
  core::Decimal Var(const char* name) { return session_->vars().Number(name); }

  // `field` of each live record of the taxpayer in shared table n (trimmed
  // text or number).
  std::vector<std::string> SharedValues(int n, const char* field) {
    std::vector<std::string> out;
    store::NameContext names;
    const std::string path =
        root_ + "/data/" + store::TableFileName(*store::FindTable(n), names) + ".DBF";
    auto t = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!t.ok()) return {"<" + t.status().ToString() + ">"};
    auto count = (*t)->RefreshCount();
    for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetText("CPF").value_or("") != kCpf) continue;
      const store::FieldSlot* slot = r->layout().Find(field);
      if (slot != nullptr && slot->spec.type == store::FieldType::kNumeric) {
        out.push_back(r->GetNumber(field)->ToString());
      } else {
        out.push_back(r->GetTrimmed(field).value_or("?"));
      }
    }
    return out;
  }

  entry::EntryState es;
  entry::EntryContext ec{tk_, station_.ctx, station_.areas, es};
  entry::ProfileRegistry profiles;
  DeclarationState state;
  ScreenAloneControl control;
  bool earlier_screen5 = false;
};

TEST_F(AssetsScreenTest, SplitScreenShowsBothListsAndTheirTotals) {
  Declaration();
  EXPECT_EQ(Screen(5, 51, "{Esc}"), screen::Key::Esc());
  EXPECT_NE(RowAt(4).find("Casa"), std::string::npos);
  EXPECT_NE(RowAt(15).find("Emprestimo"), std::string::npos);
  const std::string assets = RowAt(11);
  EXPECT_NE(assets.find("Declarado em 2018"), std::string::npos) << assets;
  EXPECT_NE(assets.find("A    130.000,00"), std::string::npos) << assets;
  EXPECT_NE(assets.find("B    145.000,00"), std::string::npos) << assets;
  EXPECT_NE(RowAt(21).find("C     50.000,00"), std::string::npos) << RowAt(21);
  EXPECT_NE(RowAt(21).find("D     40.000,00"), std::string::npos) << RowAt(21);
  // E = 10,000.00, F = 15,000.00: F - E = 5,000.00. E shows its own value
  // (its label stood with nothing after it).
  EXPECT_NE(RowAt(22).find("F     15.000,00"), std::string::npos) << RowAt(22);
  EXPECT_NE(RowAt(22).find("E=(C-D)     10.000,00"), std::string::npos) << RowAt(22);
  EXPECT_NE(RowAt(22).find("DIFER.(F-E)       5.000,00"), std::string::npos) << RowAt(22);
  // 90,000.00 declared last year against 130,000.00 in column A: attention;
  // the debts' declared sum agrees with C.
  const int at = static_cast<int>(vt_.Row(11).find("90.000,00"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(vt_.At(11, at).attr, static_cast<screen::Attr>(tk_.colours().COR_FERID));
  const int debts_at = static_cast<int>(vt_.Row(21).find("50.000,00"));
  EXPECT_EQ(vt_.At(21, debts_at).attr, static_cast<screen::Attr>(tk_.colours().COR_TEL1));
  EXPECT_EQ(Var("I13_39"), core::Decimal::FromInt(130000));
  EXPECT_EQ(Var("I13_40"), core::Decimal::FromInt(145000));
  EXPECT_EQ(Var("I13_41"), core::Decimal::FromInt(50000));
  EXPECT_EQ(Var("I13_42"), core::Decimal::FromInt(40000));
  EXPECT_EQ(Var("I13_51"), core::Decimal::FromInt(15000));
}

TEST_F(AssetsScreenTest, RectifyingDeclarationShowsNoAttention) {
  AddTaxpayer({{"RETIFICA", "S"}});
  Put(4, kCpf, {{"I7_0", "10"}, {"I7_3", "100"}, {"I7_9", "90"}});
  Open();
  Screen(5, 51, "{Esc}");
  const int at = static_cast<int>(vt_.Row(11).find("90,00"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(vt_.At(11, at).attr, static_cast<screen::Attr>(tk_.colours().COR_TEL1));
}

TEST_F(AssetsScreenTest, TabSwitchesListsAndZoomFollowsTheListEdited) {
  Declaration();
  struct Case {
    int tela, code;
    const char* keys;
    ScreenPos next;
  } cases[] = {
      {5, 51, "{Alt Z}", {22, 54}},
      {5, 51, "{Tab}{Alt Z}", {22, 55}},
      {5, 51, "{Tab}{Shift Tab}{Alt X}", {23, 52}},
      {5, 51, "{Tab}{Alt X}", {23, 53}},
      {22, 54, "{Alt X}", {23, 52}},
      {22, 55, "{Alt Z}", {22, 55}},
      {23, 53, "{Alt Z}", {22, 55}},
  };
  for (const Case& c : cases) {
    Screen(c.tela, c.code, c.keys);
    EXPECT_EQ(state.pos, c.next) << c.tela << " " << c.code << " " << c.keys;
    EXPECT_TRUE(state.key_changed) << c.keys;
  }
  // Tab from the debts leaves the screen with the key, for the loop to move on.
  EXPECT_EQ(Screen(5, 51, "{Tab}{Tab}"), screen::Key(screen::KeyType::kTab));
  EXPECT_FALSE(state.key_changed);
}

TEST_F(AssetsScreenTest, ZoomScreensShowOneListFullScreen) {
  Declaration();
  Screen(22, 55, "{Esc}");
  EXPECT_TRUE(state.zoom_div);
  EXPECT_NE(RowAt(4).find("Emprestimo"), std::string::npos) << RowAt(4);
  EXPECT_EQ(RowAt(4).find("Casa"), std::string::npos);
  EXPECT_NE(RowAt(21).find("C     50.000,00"), std::string::npos) << RowAt(21);
  EXPECT_NE(RowAt(22).find("F     15.000,00"), std::string::npos) << RowAt(22);
  Screen(23, 52, "{Esc}");
  EXPECT_TRUE(state.zoom_bem2);
  EXPECT_NE(RowAt(4).find("Casa"), std::string::npos) << RowAt(4);
  EXPECT_NE(RowAt(22).find("B    145.000,00"), std::string::npos) << RowAt(22);
}

// Fault: the debts' second totals line ("Pagos F ... DIFER.(F-E)") was written
// over the bottom border of the frame, on the split screen and on the debts
// zoom; the border must stay whole under every layout.
TEST_F(AssetsScreenTest, TotalsStayInsideTheFrame) {
  Declaration();
  const struct {
    int tela, code;
  } layouts[] = {{5, 51}, {22, 55}, {23, 53}, {22, 54}, {23, 52}};
  for (const auto& l : layouts) {
    Screen(l.tela, l.code, "{Esc}");
    const std::string bottom = RowAt(23);
    EXPECT_EQ(bottom.find("Pagos"), std::string::npos) << l.tela << " " << l.code << ": " << bottom;
    EXPECT_EQ(bottom.rfind("\u2514", 0), 0u) << bottom;  // └ at the left
    EXPECT_NE(bottom.find("\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"),
              std::string::npos)
        << l.tela << " " << l.code << ": " << bottom;
  }
}

// Faults: a new row showed 0 in the code column until a code was typed (rows
// without a code show the column blank, rows with one show it); and a list left
// on a key typed ahead kept the rows its cut-short redraw had blanked (here the
// first asset, after "Carro" and Esc came in one go).
TEST_F(AssetsScreenTest, CodeColumnIsBlankUntilACodeIsTyped) {
  AddTaxpayer();
  Put(4, kCpf, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}, {"I7_5", "11"}});
  Open();
  Screen(5, 51, "{Down}{Right}Carro{Enter}{Esc}");
  // The code column is the fifth of the list.
  auto cell = [&](int row, int column) {
    std::string r = RowAt(row);
    size_t at = 0;
    for (int i = 0; i < column; ++i) at = r.find("\u2502", at) + 3;
    return r.substr(at, r.find("\u2502", at) - at);
  };
  EXPECT_NE(RowAt(4).find("Casa"), std::string::npos) << vt_.DumpUtf8();
  EXPECT_EQ(cell(4, 5), " 11") << RowAt(4);
  EXPECT_EQ(cell(5, 5), "   ") << RowAt(5);
}

TEST_F(AssetsScreenTest, DeletedAssetLeavesTheTotals) {
  Declaration();
  Screen(5, 51, "{Del}S{Esc}");
  EXPECT_EQ(Var("I13_40"), core::Decimal::FromInt(25000));
  EXPECT_NE(RowAt(11).find("B     25.000,00"), std::string::npos) << RowAt(11);
}

TEST_F(AssetsScreenTest, DeletedAssetAndWhatItOwnedAreGoneFromTheSavedTables) {
  AddTaxpayer();
  Put(4, kCpf, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}, {"I7_6", "5"}, {"I7_4", "100"}});
  Put(4, kCpf, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "Carro"}, {"I7_4", "50"}});
  Put(7, kCpf, {{"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"NRO_ITEM", "1"}, {"ESPC_BEM", "venda casa"}});
  Put(7, kCpf, {{"BEM_NRO", "2"}, {"TIPO_BEM", "2"}, {"NRO_ITEM", "2"}, {"ESPC_BEM", "venda carro"}});
  Put(8, kCpf, {{"BEM_NRO", "1"}, {"LOTE", "custo casa"}});
  Put(8, kCpf, {{"BEM_NRO", "2"}, {"LOTE", "custo carro"}});
  Put(20, kCpf, {{"REFEREN", "5"}, {"NOMEDEPEN", "parcela casa"}});
  Open();
  Screen(5, 51, "{Del}S{Esc}");
  const declaration::SaveReport saved = session_->SaveAll(declaration::SaveMode::kPartial);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(SharedValues(4, "I7_2"), (std::vector<std::string>{"Carro"}));
  EXPECT_EQ(SharedValues(4, "I7_0"), (std::vector<std::string>{"10"}));
  EXPECT_EQ(SharedValues(7, "ESPC_BEM"), (std::vector<std::string>{"venda carro"}));
  EXPECT_EQ(SharedValues(8, "LOTE"), (std::vector<std::string>{"custo carro"}));
  EXPECT_TRUE(SharedValues(20, "NOMEDEPEN").empty());
}

// Fault: a row typed at the end of a list kept item 0, which the hand-over and
// the carry-over read as the continuation of the row above.
TEST_F(AssetsScreenTest, RowAddedAtTheEndTakesTheNextItem) {
  struct Case {
    const char* name;
    bool with_rows;  // the two assets and the debt of Declaration()
    const char* keys;
    std::vector<std::string> assets, debts;  // I7_1 and I8_1 in record order
  } cases[] = {
      {"asset after items 1 and 2", true, "{Down}{Down}{Right}Moto{Enter}{Esc}",
       {"1", "2", "3"}, {"1"}},
      {"debt after item 1", true, "{Tab}{Down}{Right}Financiamento{Enter}{Esc}",
       {"1", "2"}, {"1", "2"}},
      {"first asset of an empty list", false, "{Right}Casa{Enter}{Esc}", {"1"}, {}},
      {"a row inserted between two keeps item 0", true, "{Ins}S{Esc}",
       {"1", "2", "0"}, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.with_rows) {
      Declaration();
    } else {
      AddTaxpayer();
      Open();
    }
    Screen(5, 51, c.keys);
    const declaration::SaveReport saved = session_->SaveAll(declaration::SaveMode::kFinal);
    ASSERT_TRUE(saved.ok()) << saved.status.ToString();
    EXPECT_EQ(SharedValues(4, "I7_1"), c.assets);
    EXPECT_EQ(SharedValues(5, "I8_1"), c.debts);
    // The next case starts from empty tables.
    session_.reset();
    station_.areas.CloseAll();
    std::filesystem::remove_all(root_ + "/data");
    ASSERT_TRUE(env_->CreateDir(root_ + "/data").ok());
  }
}

TEST_F(AssetsScreenTest, ListThatCannotBeShownIsToldAndLeaves) {
  Declaration();
  station_.areas.Close(store::kAssetsArea);
  EXPECT_EQ(Screen(5, 51, "{Enter}"), screen::Key::Esc());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("work area 24"), std::string::npos) << Boxes().back();
}

TEST_F(AssetsScreenTest, SpouseEstateAndDepartureStayWithTheirScreen) {
  Declaration();
  Screen(5, 57, "");
  EXPECT_TRUE(earlier_screen5);
}

}  // namespace
}  // namespace dodu::shell::testing
