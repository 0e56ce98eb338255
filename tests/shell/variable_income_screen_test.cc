// Screen 9 (the variable-income statements) on the virtual terminal over a
// real declaration: cells typed and recomputed, the rows stored for the
// person, the cell rules and their messages, the day-trade statement after
// the common one changed, a dependant's statement, the older fund rows, the
// labels and the declaration figures on leaving.
#include "shell/internal/variable_income_screen.h"

#include <gtest/gtest.h>

#include "declaration/variable_income.h"
#include "shell/declaration_menu_testutil.h"

namespace dodu::shell::testing {
namespace {

using screen::Key;

constexpr char kVarDepCpf[] = "12345678909";

// n presses of `key`.
std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// From January of line 1 to January of `line`.
std::string ToLine(int line) { return Times(line - 1, "{Down}"); }

class VariableIncomeScreenTest : public DeclarationMenuTest {
 protected:
  VariableIncomeScreenTest() : entry_{tk_, station_.ctx, station_.areas, entry_state_} {
    entry_state_.cpf = kCpf;
    entry_state_.declaration_open = true;
  }

  // The menu codes 91..96 as the declaration menu sets the state.
  Key Screen(int code, const std::string& keys) {
    vt_.Feed(keys);
    const bool dependants = code >= 94;
    state_.pos = {kScreenVariableIncome, code};
    state_.tipo_bem = 4;
    state_.day_trade = std::to_string(code - (dependants ? 93 : 90));
    state_.dependants_gain = dependants;
    ScreenContext c{station_, *session_, state_, control_};
    return RunVariableIncomeScreen(c, entry_);
  }

  void VarRow(int line, const char* column, const std::string& person,
              std::vector<std::pair<int, const char*>> months) {
    FieldList f = {{"TIPO_BEM", "4"},
                   {"RVAR_NRO", std::to_string(line)},
                   {"DAY_TRADE", column},
                   {"CPF_DEPE", person}};
    for (const auto& [m, v] : months) {
      f.push_back({std::string("REC_MES") + (m < 10 ? "0" : "") + std::to_string(m), v});
    }
    Put(7, kCpf, f);
  }

  // The stored month of (person, column, line) in the work copy: "<none>"
  // without a row.
  std::string Stored(int line, char column, int month, const std::string& person = "") {
    auto rows = declaration::ReadVariableIncomeRows(session_->WorkCopy(7));
    if (!rows.ok()) return "<" + rows.status().ToString() + ">";
    for (const tax::VariableIncomeRow& r : *rows) {
      if (r.person == person && r.line == line && r.column == std::string(1, column)) {
        return r.months[month - 1].ToString();
      }
    }
    return "<none>";
  }
  size_t StoredRows() {
    auto rows = declaration::ReadVariableIncomeRows(session_->WorkCopy(7));
    return rows.ok() ? rows->size() : 0;
  }
  std::string Var(const char* name) { return session_->vars().Number(name).ToString(); }

  // The screen's rows that contain `text` (code page 850 bytes).
  bool Shows(const std::string& cp850) const {
    for (int r = 0; r < 25; ++r) {
      if (vt_.Row(r).find(cp850) != std::string::npos) return true;
    }
    return false;
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_;
  DeclarationState state_;
  ScreenAloneControl control_{true};
};

TEST_F(VariableIncomeScreenTest, TypedCellsAreRecomputedStoredAndFigured) {
  AddTaxpayer();
  Open();
  // January: 400.00 on line 1, then line 15 typed as 1.000,00.
  EXPECT_EQ(Screen(91, "400{Enter}{Left}" + ToLine(15) + "1000{Enter}{Esc}"), Key::Esc());
  EXPECT_EQ(Stored(1, '1', 1), "400");
  EXPECT_EQ(Stored(14, '1', 1), "400");
  EXPECT_EQ(Stored(15, '1', 1), "-1000");
  EXPECT_EQ(Stored(16, '1', 1), "<none>") << "a line all zero keeps no row";
  EXPECT_EQ(Stored(17, '1', 1), "-600");
  EXPECT_EQ(Stored(15, '1', 2), "-600");
  EXPECT_EQ(Stored(17, '1', 12), "-600");
  // CALC_GRV on leaving: 1,000.00 carried in, 600.00 still carried out.
  EXPECT_EQ(Var("I3_20"), "400");
  EXPECT_EQ(Var("LUCRRVA"), "400");
  EXPECT_EQ(Var("I4_03"), "0");
  EXPECT_EQ(vt_.status_text().find_first_not_of(' '), std::string::npos) << vt_.status_text();

  // Base 1.000,05 in March: the common tax 150,00, cut and not rounded;
  // March's line 15 is -600.00, so 1,600.05 typed gives the base 1,000.05.
  // The cents fill the field, which confirms it.
  Screen(91, "{Right}{Right}1600,05{Esc}");
  EXPECT_EQ(Stored(16, '1', 3), "1000.05");
  EXPECT_EQ(Stored(18, '1', 3), "150");
  EXPECT_EQ(Stored(27, '1', 3), "150");
}

TEST_F(VariableIncomeScreenTest, AllZeroStatementDeletesThePersonsRowsOfTheColumn) {
  VarRow(1, "1", "", {{1, "100.00"}});
  VarRow(14, "1", "", {{1, "100.00"}});
  VarRow(1, "2", "", {{1, "50.00"}});
  AddTaxpayer();
  Open();
  // January's 100.00 typed over with 0.
  Screen(91, "0{Enter}{Esc}");
  EXPECT_EQ(Stored(1, '1', 1), "<none>");
  EXPECT_EQ(Stored(14, '1', 1), "<none>");
  EXPECT_EQ(Stored(1, '2', 1), "50") << "the day-trade column is another statement";
}

TEST_F(VariableIncomeScreenTest, RefusedCellsTellWhyAndKeepTheirValue) {
  struct Case {
    int code, line;
    std::string box;  // "" no box
  } cases[] = {
      {91, 27, "Não é permitido inserir valor nesse campo."},
      {91, 19, ""},
      {92, 24, "Lance o valor do imposto pago na operação comum"},
      {92, 28, "Lance o valor do imposto pago na operação comum"},
      {93, 5, "Não é permitido inserir valor nesse campo."},
      {93, 9, "Não é permitido inserir valor nesse campo."},
  };
  AddTaxpayer();
  Open();
  for (const Case& c : cases) {
    const size_t boxes = vt_.boxes().size();
    const std::string close = c.box.empty() ? "" : "{Enter}";
    Screen(c.code, ToLine(c.line) + "{Right}7" + close + "{Esc}");
    ASSERT_EQ(Boxes().size(), boxes + (c.box.empty() ? 0 : 1)) << c.code << " " << c.line;
    if (!c.box.empty()) {
      EXPECT_EQ(Boxes().back(), c.box) << c.code << " " << c.line;
    }
    EXPECT_EQ(StoredRows(), 0u) << c.code << " " << c.line;
  }
}

// The day-trade grid loaded line 18 (the common tax) from the day-trade row,
// read last, and never recomputes it: after the common statement changed, the
// day-trade statement showed and stored again the stale tax. Line 18 comes
// from the common rows.
TEST_F(VariableIncomeScreenTest, DayTradeStatementShowsTheCommonTaxAfterAnEditOfTheCommonOne) {
  VarRow(1, "1", "", {{1, "1000.00"}});
  VarRow(18, "1", "", {{1, "150.00"}});
  VarRow(1, "2", "", {{1, "100.00"}});
  VarRow(18, "2", "", {{1, "150.00"}});
  AddTaxpayer();
  Open();
  Screen(91, "2000{Enter}{Esc}");
  EXPECT_EQ(Stored(18, '1', 1), "300");
  Screen(92, "{Esc}");
  EXPECT_EQ(Stored(18, '2', 1), "300");
  EXPECT_EQ(Stored(19, '2', 1), "20");
  EXPECT_EQ(Stored(20, '2', 1), "320");
  EXPECT_EQ(Stored(27, '2', 1), "<none>") << "the day-trade column stops at line 26";
  // The common statement shows the day-trade tax on line 19, in its line 20.
  Screen(91, "{Esc}");
  EXPECT_EQ(Stored(19, '1', 1), "20");
  EXPECT_EQ(Stored(20, '1', 1), "320");
}

TEST_F(VariableIncomeScreenTest, DependantsStatementLeavesTheHoldersRowsOfTheSameKey) {
  VarRow(1, "1", "", {{1, "100.00"}});
  AddTaxpayer();
  Put(3, kCpf, {{"NOMEDEPEN", "FILHA"}, {"CODIDEPEN", "21"}, {"CPFDEPEN", kVarDepCpf}});
  Put(3, kCpf, {{"NOMEDEPEN", "PENSIONISTA"}, {"CODIDEPEN", "98"}, {"CPFDEPEN", "11122233396"}});
  Open();
  // The list offers the dependant (not the alimony recipient); Enter picks it.
  EXPECT_THROW(Screen(94, "{Enter}"), screen::ScriptExhausted);
  EXPECT_TRUE(Shows(core::Cp850("CPF Dependente 123.456.789-09 FILHA"))) << vt_.DumpUtf8();
  Screen(94, "{Enter}900{Enter}{Esc}");
  EXPECT_EQ(Stored(1, '1', 1, kVarDepCpf), "900");
  EXPECT_EQ(Stored(1, '1', 1), "100");
  // The holder's statement, saved, leaves the dependant's row.
  Screen(91, "200{Enter}{Esc}");
  EXPECT_EQ(Stored(1, '1', 1), "200");
  EXPECT_EQ(Stored(1, '1', 1, kVarDepCpf), "900");
  EXPECT_EQ(Var("LUCRRVA"), "1100");
  // No choice: the screen closes without changes.
  const size_t rows = StoredRows();
  EXPECT_EQ(Screen(95, "{Esc}"), Key::Esc());
  EXPECT_EQ(StoredRows(), rows);
}

TEST_F(VariableIncomeScreenTest, OlderFundRowsShowOnLinesTwoAndSixAndGoAtTheSave) {
  VarRow(12, "3", "", {{1, "-300.00"}});
  VarRow(25, "3", "", {{1, "40.00"}});
  VarRow(12, "3", kVarDepCpf, {{1, "-1.00"}});
  AddTaxpayer();
  Open();
  Screen(93, "{Esc}");
  EXPECT_EQ(Stored(2, '3', 1), "-300");
  EXPECT_EQ(Stored(6, '3', 1), "40");
  EXPECT_EQ(Stored(12, '3', 1), "<none>");
  EXPECT_EQ(Stored(25, '3', 1), "<none>");
  EXPECT_EQ(Stored(12, '3', 1, kVarDepCpf), "-1") << "another person's rows stay";
}

TEST_F(VariableIncomeScreenTest, FundMonthWithMoreWithheldThanDue) {
  AddTaxpayer();
  Open();
  // January: 500.00 of result (100.00 due) and 150.00 withheld.
  Screen(93, "500{Enter}{Left}" + ToLine(7) + "150{Enter}{Esc}");
  EXPECT_EQ(Stored(5, '3', 1), "100");
  EXPECT_EQ(Stored(8, '3', 1), "50");
  EXPECT_EQ(Stored(9, '3', 1), "<none>");
  EXPECT_EQ(Stored(6, '3', 2), "50");
  EXPECT_EQ(Stored(6, '3', 12), "50");
  // The withholding counts once.
  EXPECT_EQ(Var("I13_47"), "150");
  EXPECT_EQ(Var("LUCRRVA"), "500");
  EXPECT_EQ(Var("I4_03"), "350");
}

TEST_F(VariableIncomeScreenTest, GridsShowTheirLabelsTitlesAndMonths) {
  AddTaxpayer();
  Open();
  // The script runs out while the grid waits: the screen stands as drawn.
  EXPECT_THROW(Screen(91, ""), screen::ScriptExhausted);
  // "Opções" and "Ações" spelt as they are (they read "Opçöes", "Açoes").
  EXPECT_TRUE(Shows(core::Cp850("04.Mercado de Opções - Ações   ")));
  EXPECT_TRUE(Shows(core::Cp850("12.Mercado a Termo - Ações/Ouro")));
  EXPECT_TRUE(Shows(core::Cp850("18.Imposto Operação comum (15%)")));
  EXPECT_TRUE(Shows(core::Cp850("Mercado/Ativo em Operacao Comum")));
  EXPECT_TRUE(Shows("Janeiro"));
  EXPECT_EQ(
      core::Cp850ToUtf8(vt_.status_text()).rfind("ENTER no mês calcula o custo | ESC - Sai", 0),
      0u);
  EXPECT_THROW(Screen(93, ""), screen::ScriptExhausted);
  EXPECT_TRUE(Shows(core::Cp850("Fundo Investimento Imobiliario")));
  EXPECT_TRUE(Shows(core::Cp850("06.Saldo Imp.Retido Anterior")));
  EXPECT_FALSE(Shows(core::Cp850("11.Mercado Futuro")));
}

}  // namespace
}  // namespace dodu::shell::testing
