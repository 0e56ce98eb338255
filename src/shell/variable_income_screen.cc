/*
 * Edits, month by month, one variable-income statement of the open declaration. The statement is
 * either the common or day-trade stock statement (28 labelled lines) or the real-estate fund
 * statement (10 lines), with a label column followed by twelve month columns. Run reads the
 * statement for the chosen column and person into the grid, lets the user browse and edit it, and
 * writes the grid back after every exit. Every accepted cell is recomputed at once. The loop
 * rereads and redraws until a key that leaves the screen arrives, and Finish then updates the
 * session's variable-income figures. When the state asks for dependants' gains, a dependant is
 * picked first, and the statement read and written is that dependant's.
 */
#include "shell/internal/variable_income_screen.h"

#include <array>
#include <optional>
#include <vector>

#include "core/codepage.h"
#include "core/id_format.h"
#include "declaration/carne_leao_pass.h"
#include "declaration/session.h"
#include "declaration/variable_income.h"
#include "entry/grid_browser.h"
#include "entry/lookup_list.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "shell/station.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;
using screen::Key;
using screen::KeyType;

// The labels of the statements' lines, each within the label column.
constexpr std::array<const char*, tax::kStockLines> kStockLabels = {
    "01.Mercado à Vista - Ações     ", "02.Mercado à Vista - Ouro      ",
    "03.Mer.Vista Ouro fora de bolsa", "04.Mercado de Opções - Ações   ",
    "05.Mercado de Opções - Ouro    ", "06.Merc.de Opções fora de bolsa",
    "07.Mercado de Opções - Outros  ", "08.Mercado Futuro Dolar do EUA ",
    "09.Mercado Futuro - Indices    ", "10.Mercado Futuro - Juros      ",
    "11.Mercado Futuro - Outros     ", "12.Mercado a Termo - Ações/Ouro",
    "13.Mercado a Termo - Outros    ", "14.RESUL.LIQUIDO DO MES        ",
    "15.RESUL.NEGAT. MES ANTERIOR   ", "16.BASE DE CALCULO             ",
    "17.PREJUIZO A COMPENSAR        ", "18.Imposto Operação comum (15%)",
    "19.Imposto no Day Trade   (20%)", "20.Total do Imposto devido     ",
    "21.IR fonte Day Trade no mês   ", "22.IR fonte D.Trade anteriores ",
    "23.IR fonte D.Trade a compensar", "24.IR Lei 11.033  no mes       ",
    "25.IR Lei 11.033 outros meses  ", "26.IR Lei 11.033 a compensar   ",
    "27.IMPOSTO A PAGAR             ", "28.Imposto Pago                ",
};
// The fund labels are shorter than kLabelWidth. VariableIncomeGrid pads each one with spaces to
// the label column's width.
constexpr std::array<const char*, tax::kFundLines> kFundLabels = {
    "01.Resultado Liquido        ", "02.Negativo ate Mes Anterior", "03.BASE DE CALCULO          ",
    "04.Prejuizo a compensar     ", "05.Imposto Devido      (20%)", "06.Saldo Imp.Retido Anterior",
    "07.Imposto Retido no Mes    ", "08.Imposto a compensar      ", "09.IMPOSTO A PAGAR          ",
    "10.Imposto Pago             ",
};
// Heading m-1 belongs to month column m, so column 1 is January and column 12 is December.
constexpr std::array<const char*, 12> kMonthHeadings = {
    "Janeiro  ", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
    "Julho",     "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

constexpr int kLabelWidth = 31;
constexpr char kFooter[] = "ENTER no mês calcula o custo | ESC - Sai";
constexpr char kSaving[] = "Gravando..";
using screen_helpers::kNoDependants;

// The window of the grid: rows 2 to 23 (the funds to 15), columns 1 to 78.
constexpr int kGridTop = 2, kGridLeft = 1, kGridRight = 78;
// The stock grid ends on row 23. The fund grid, with its ten lines, ends on row 15.
constexpr int kStockBottom = 23, kFundBottom = 15;

const char* TitleOf(char column) {
  switch (column) {
    case tax::kDayTradeColumn:
      return "Mercado/Ativo em Oper. DayTrade";
    case tax::kFundColumn:
      return "Fundo Investimento Imobiliario";
    default:
      return "Mercado/Ativo em Operacao Comum";
  }
}

// An empty string, or any first character other than the day-trade or fund column, gives the
// common column.
char ColumnOf(const std::string& day_trade) {
  const char c = day_trade.empty() ? tax::kCommonColumn : day_trade[0];
  return c == tax::kDayTradeColumn || c == tax::kFundColumn ? c : tax::kCommonColumn;
}

using form_values::Trim;

// Enter, a double click or any printable character, meaning a byte of 32 or more, would start
// editing a cell.
bool OpensCell(const Key& k) {
  return k.type == KeyType::kEnter || k.type == KeyType::kDoubleClick ||
         (k.is_char() && k.byte() >= 32);
}

class VariableIncomeScreen {
 public:
  // `grid_` is built from `column_`, which works only because `column_` is declared before
  // `grid_`.
  VariableIncomeScreen(ScreenContext& c, entry::EntryContext& entry)
      : c_(c),
        tk_(c.station.tk),
        entry_(entry),
        column_(ColumnOf(c.state.day_trade)),
        grid_(VariableIncomeGrid(column_)) {}

  Key Run() {
    // The state is set to the column actually used, so an unknown day-trade value is replaced by
    // the common column.
    c_.state.tipo_bem = tax::kVariableIncomeKind;
    c_.state.day_trade = std::string(1, column_);
    // A failed or cancelled dependant choice clears the window and leaves with Esc without reading
    // any statement.
    if (c_.state.dependants_gain && !ChooseDependant()) {
      Clear();
      return Key::Esc();
    }
    Key last = Key::Esc();
    for (;;) {
      DrawFrame();
      tk_.SetStatusLine(Cp850(kFooter));
      // The statement is read again on every pass, so the grid shows what was stored after a key
      // handled elsewhere.
      Result<tax::Statement> read = declaration::ReadStatement(c_.session, column_, person_);
      if (!read.ok()) {
        Error(read.status());
        break;
      }
      StatementToGrid(*read, grid_);
      Result<entry::GridExit> exit = RunGrid();
      tk_.SetStatusLine(Cp850(kSaving));
      tk_.Flush();
      // The grid is written back even when the grid returned an error. A failed write is shown,
      // but only a grid error ends the loop here.
      Status saved =
          declaration::WriteStatement(c_.session, GridToStatement(grid_, column_), person_);
      if (!saved.ok()) Error(saved);
      if (!exit.ok()) {
        Error(exit.status());
        break;
      }
      last = exit->key;
      // A key that does not leave redraws the frame and rereads the statement.
      if (Leaves(last)) break;
    }
    return Finish(last);
  }

 private:
  // Whether a key that left the grid ends the screen.
  bool Leaves(const Key& k) const {
    // An exit asked for by the session or entry state, or a changed key, ends the screen whatever
    // the key.
    if (c_.state.lsai || entry_.state.LSAI || c_.state.key_changed) return true;
    if (k.type == KeyType::kEsc || k.type == KeyType::kTab || k.type == KeyType::kShiftTab ||
        k.type == KeyType::kMenu) {
      return true;
    }
    // A key that selects another screen, checked with default conditions, also leaves.
    return ScreenForKey(k, ScreenConditions{}).has_value();
  }

  // CALC_GRV on the way out, whatever ended the screen.
  Key Finish(Key key) {
    // Runs whichever way the loop ended, including after a read or grid error.
    Status figures = declaration::VariableIncomeOfSession(c_.session);
    if (!figures.ok()) Error(figures);
    Clear();
    return key;
  }

  bool ChooseDependant() {
    // The dependants come from work copy 3. A read failure, an empty list, a cancelled pick, or a
    // pick whose CPFDEPEN is blank all end the choice as failed.
    Result<std::vector<declaration::Dependant>> deps =
        declaration::ReadDependants(c_.session.WorkCopy(3));
    if (!deps.ok()) {
      Error(deps.status());
      return false;
    }
    if (deps->empty()) {
      screen::AVISOSN(tk_, Cp850(kNoDependants), 1);
      return false;
    }
    const screen::Attr a = Attr();
    tk_.Fill(1, 0, 23, 79, ' ', a);
    tk_.Write(1, 1, Cp850("CPF Dependente"), a);
    tk_.Flush();
    entry::LookupList list = entry::DependantsList(Cp850("CPF Dependente"));
    Result<std::optional<entry::LookupPick>> pick = entry::HBROWSE(entry_, list);
    if (!pick.ok()) {
      Error(pick.status());
      return false;
    }
    if (!*pick) return false;
    person_ = store::StrippedOr((*pick)->record, "CPFDEPEN");
    name_ = store::StrippedOr((*pick)->record, "NOMEDEPEN");
    return !person_.empty();
  }

  screen::Attr Attr() const { return static_cast<screen::Attr>(tk_.colours().COR_TEL1); }

  int Bottom() const { return column_ == tax::kFundColumn ? kFundBottom : kStockBottom; }

  void DrawFrame() {
    const screen::Attr a = Attr();
    tk_.Fill(1, 0, 23, 79, ' ', a);
    if (!person_.empty()) {
      tk_.Write(1, 1, Cp850("CPF Dependente ") + Trim(core::PoePonto(person_)) + " " + name_, a);
    }
    // The frame sits one column outside the grid's columns 1 to 78, at columns 0 and 79.
    tk_.Frame(kGridTop, kGridLeft - 1, Bottom(), kGridRight + 1, a);
  }

  void Clear() {
    tk_.Fill(1, 0, 23, 79, ' ', Attr());
    tk_.SetStatusLine("");
    tk_.Flush();
  }

  Result<entry::GridExit> RunGrid() {
    entry::GridOptions o;
    o.frozen = 1;
    o.clip = &entry_.state.CLIPTEX;
    o.commands = entry_.state.commands;
    o.exit_requested = [this] { return c_.state.lsai || entry_.state.LSAI; };
    o.can_edit = [this](const entry::GridModel&, int row, int col) {
      return col >= 1 && tax::StatementCellRule(column_, row + 1, col).accepted;
    };
    o.check = [this](entry::GridBrowser&, int row, int col, const screen::EditValue&) {
      return tax::StatementCellRule(column_, row + 1, col).accepted ? entry::CellVerdict::kAccept
                                                                    : entry::CellVerdict::kReject;
    };
    // SOMA_RENVAR after every accepted cell.
    o.after_edit = [this](entry::GridBrowser&, int, int) {
      // The whole grid goes through a Statement and back, so computed lines such as the monthly
      // totals follow each accepted cell.
      tax::Statement s = GridToStatement(grid_, column_);
      tax::RecomputeStatement(s);
      StatementToGrid(s, grid_);
    };
    o.on_key = [this](entry::GridBrowser& g, const Key& k) {
      // Alt+T, Alt+X and Alt+Z go to the declaration's key handler. When it acts, the grid is left
      // so Run can save and decide what follows.
      if (k == Key::Alt('T') || k == Key::Alt('X') || k == Key::Alt('Z')) {
        return RunDeclarationKey(c_, k) ? entry::GridKeyAction::kLeave
                                    : entry::GridKeyAction::kHandled;
      }
      // Keys that would not open a cell, and keys on the label column, go back to the grid. On a
      // cell the rule refuses, its message, if any, is shown and the key is swallowed so no edit
      // starts.
      if (!OpensCell(k) || g.col() < 1) return entry::GridKeyAction::kNotMine;
      const tax::CellRule rule = tax::StatementCellRule(column_, g.row() + 1, g.col());
      if (rule.accepted) return entry::GridKeyAction::kNotMine;
      if (!rule.message.empty()) screen::AVISOSN(tk_, Cp850(rule.message), 1);
      return entry::GridKeyAction::kHandled;
    };
    entry::GridBrowser browser(tk_, grid_, kGridTop, kGridLeft - 1, Bottom(), kGridRight + 1, o);
    return browser.Run();
  }

  void Error(const Status& st) {
    // Locked and cancelled statuses show nothing further here.
    if (st.IsLocked() || st.IsCancelled()) return;  // the lock's box has been shown
    screen::AVISOSN(tk_, std::vector<std::string>{st.ToString()}, 8);
  }

  ScreenContext& c_;
  screen::Toolkit& tk_;
  entry::EntryContext& entry_;
  char column_;
  entry::GridModel grid_;
  std::string person_, name_;
};

}  // namespace

std::string_view VariableIncomeLabel(char column, int line) {
  if (column == tax::kFundColumn) {
    return line >= 1 && line <= tax::kFundLines ? kFundLabels[line - 1] : "";
  }
  return line >= 1 && line <= tax::kStockLines ? kStockLabels[line - 1] : "";
}

// The grid has one row per statement line, a label column, and twelve money columns. Its labels
// are converted to the code page and padded or cut to kLabelWidth.
entry::GridModel VariableIncomeGrid(char column) {
  std::vector<entry::GridColumn> cols;
  cols.push_back(entry::LabelColumn(Cp850(TitleOf(column)), kLabelWidth));
  for (const char* m : kMonthHeadings) cols.push_back(entry::MoneyColumn(Cp850(m)));
  const int lines = column == tax::kFundColumn ? tax::kFundLines : tax::kStockLines;
  entry::GridModel grid(std::move(cols), lines);
  for (int l = 1; l <= lines; ++l) {
    std::string label = Cp850(std::string(VariableIncomeLabel(column, l)));
    label.resize(kLabelWidth, ' ');
    (void)grid.Set(l - 1, 0, label);
  }
  return grid;
}

void StatementToGrid(const tax::Statement& s, entry::GridModel& grid) {
  // Line l goes to row l-1 and month m to column m. Lines beyond the grid's rows are ignored.
  for (int l = 1; l <= s.LineCount() && l <= grid.rows(); ++l) {
    for (int m = 1; m <= 12; ++m) (void)grid.SetNumber(l - 1, m, s.At(l, m));
  }
}

tax::Statement GridToStatement(const entry::GridModel& grid, char column) {
  // Starts from an empty statement of the column, so lines the grid lacks keep their empty values.
  tax::Statement s = tax::EmptyStatement(column);
  for (int l = 1; l <= s.LineCount() && l <= grid.rows(); ++l) {
    for (int m = 1; m <= 12; ++m) s.At(l, m) = grid.Number(l - 1, m);
  }
  return s;
}

screen::Key RunVariableIncomeScreen(ScreenContext& c, entry::EntryContext& entry) {
  return VariableIncomeScreen(c, entry).Run();
}

void RegisterVariableIncomeScreen(ScreenRegistry& screens, entry::EntryContext& entry) {
  // The screen is reached under kScreenVariableIncome. The entry context is captured by reference
  // and must outlive the registry.
  screens.RegisterScreen(kScreenVariableIncome,
                         [&entry](ScreenContext& c) { return RunVariableIncomeScreen(c, entry); });
}

}  // namespace dodu::shell
