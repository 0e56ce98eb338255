/*
 * Provides the rural activity screens 12 to 17 and the actions 107 (bank list) and 108 (LCDPR
 * accountant dialog). Each registered lambda builds a short-lived RuralScreen over one
 * RuralShared, whose RuralListRules are also held by the rural list profiles. Each screen first
 * calls Prepare, which runs MUDA_ATV for the current activity and copies the CPF, base year,
 * ledger mode, dollar rate and debt headings into the entry state and the shared rules. The lists
 * then read those values. Screens keep their figures in session variables named I3_, I4R_, I5_,
 * I6_ and I7_. The result and herd screens save them through SALVE35 when their forms end.
 * Callbacks placed in the rules capture the screen; the destructor clears three of them.
 */
#include "shell/internal/rural_screens.h"

#include <algorithm>
#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/picture.h"
#include "declaration/rural.h"
#include "declaration/session.h"
#include "declaration/settings_defaults.h"
#include "entry/edita.h"
#include "entry/grid_browser.h"
#include "entry/record_write.h"
#include "entry/rural_profiles.h"
#include "screen/form.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "shell/internal/screen_helpers.h"
#include "shell/station.h"
#include "store/work_areas.h"
#include "tax/rural.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;
using screen::Key;
using screen::KeyType;

using screen_helpers::kMoney;
constexpr const char* kHerd = "@Ez 999,999";
// Indexed by month minus one, e.g. kMonths[2] is "Março".
constexpr const char* kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                   "Maio",    "Junho",     "Julho",    "Agosto",
                                   "Setembro", "Outubro",  "Novembro", "Dezembro"};

using screen_helpers::Mm;

using screen_helpers::TextVariable;

Decimal Num(const core::Variables& v, const std::string& name) {
  // Yields zero for a missing or non-numeric variable, so sums and draws need no checks.
  return v.Has(name) && v.Type(name) == core::ValueType::kNumber ? v.Number(name) : Decimal();
}

int LedgerMode(const core::Variables& v) {
  // The mode is truncated to an integer, e.g. 2.9 gives mode 2.
  return static_cast<int>(Num(v, "TIPO_LANCA").ToScaled(0, core::Rounding::kTruncate));
}

using screen_helpers::Money;

// The accountant's phone under its picture "(99)!9999-9999": the "!" holds a
// mobile's ninth digit, and stays blank before an 8-digit number, so that ten
// digits read "(11) 4444-5555" and not "(11)44445-555". Other texts are kept.
std::string AccountantPhone(const std::string& text) {
  const std::string digits = core::TiraPonto(text);
  // Any text whose digit count is not ten is returned unchanged.
  if (digits.size() != 10) return text;
  std::string out = digits.substr(0, 2) + " " + digits.substr(2);
  // The result is padded with spaces to the original text's length so the field width does not
  // shrink.
  out.resize(std::max(out.size(), text.size()), ' ');
  return out;
}

// One instance is made per registration and shared by every screen call. Its `rules` object is the
// same one the rural list profiles were registered with, so values set here reach those lists.
struct RuralShared {
  entry::ProfileRegistry* profiles = nullptr;
  entry::EntryContext* entry = nullptr;
  std::shared_ptr<entry::RuralListRules> rules;
};

class RuralScreen {
 public:
  RuralScreen(RuralShared& sh, ScreenContext& c)
      : sh_(sh), c_(c), tk_(c.station.tk), vars_(c.session.vars()) {}
  // Clears the screen_key, totals_changed and ledger_entry_added callbacks, which capture this
  // screen.
  ~RuralScreen() {
    sh_.rules->screen_key = nullptr;
    sh_.rules->totals_changed = nullptr;
    sh_.rules->ledger_entry_added = nullptr;
  }

  // The rural variables hold the current activity; the lists are told which.
  bool Prepare() {
    // If MUDA_ATV fails, the error is shown and the screen returns Esc without drawing.
    const Status s = c_.session.MUDA_ATV(c_.session.CATVATUAL());
    if (!s.ok()) {
      Error(s);
      return false;
    }
    entry::EntryState& st = sh_.entry->state;
    st.cpf = c_.session.cpf();
    st.declaration_open = true;
    st.has_rural = true;
    // The base year is the one before kNanoAtual.
    st.base_year = declaration::kNanoAtual - 1;
    // The activity preset is "S" in Brazil and "N" abroad.
    st.presets.rural_activity = Brazil() ? "S" : "N";
    entry::RuralListRules& r = *sh_.rules;
    r.ledger_mode = LedgerMode(vars_);
    r.base_year = st.base_year;
    // The dollar rate is parsed from the installation text; text that does not parse gives zero.
    r.dollar_rate = DollarRate();
    const entry::YearHeadings years =
        entry::BuildYearHeadings(st.base_year, TextVariable(vars_, "DECFINAL") == "S",
                                 TextVariable(vars_, "DECSAIDA") == "S");
    r.debt_previous_heading = core::Cp850ToUtf8(years.CDIVAN);
    r.debt_current_heading = core::Cp850ToUtf8(years.CDIVBA);
    r.ask_date = [this](const std::string& prompt) { return AskDate(prompt); };
    return true;
  }

  Key Identification() {
    if (!Prepare()) return Key::Esc();
    Background();
    DrawIdentificationTitle();
    tk_.SetStatusLine(Cp850(Brazil() ? "<Esc> Tela inicial <Tab> Faturamento - Mouse no ª muda o "
                                       "modo do L.Caixa"
                                     : "<Esc> Tela inicial <Tab> Apuração do Resultado"));
    // Acts only in Brazil. It catches Alt+A, or a click on row 1 at the column of the "ª" mark,
    // then cycles the ledger mode and redraws the title. Any other key returns false and is left
    // to the list.
    sh_.rules->screen_key = [this](Key k) {
      if (!Brazil()) return false;
      const bool click = k.type == KeyType::kClick && k.row == 1 && k.col == ModeMarkColumn();
      if (k != Key::Alt('A') && !click) return false;
      CycleMode();
      DrawIdentificationTitle();
      return true;
    };
    sh_.rules->totals_changed = [this] { DrawAbroadTotals(); };
    DrawAbroadTotals();
    return RunList(entry::kRuralPropertiesProfile);
  }

  Key Months() {
    if (!Prepare()) return Key::Esc();
    // Abroad there are no months. Returning Tab passes straight on to the next screen.
    if (!Brazil()) return Key::Named(KeyType::kTab);
    // Outside totals-only mode the monthly values come from the ledger, so it is summed before the
    // grid is filled.
    if (Mode() != tax::kLedgerTotalsOnly) SumLedger();
    // The grid has 12 rows, one per month: an 11-wide label column and two money columns. It lives
    // on this stack frame, so grid_ and browser_ are reset before returning.
    entry::GridModel grid({entry::LabelColumn(Cp850("Mês"), 11),
                           entry::MoneyColumn(Cp850("Valor Receitas")),
                           entry::MoneyColumn(Cp850("Valor Despesas"))},
                          12);
    grid_ = &grid;
    FillMonths();
    Background();
    DrawMonthsTitle();
    entry::GridOptions o;
    o.frozen = 1;
    o.footing_separator = true;
    o.footing = entry::ColumnTotalFooting(Cp850(" TOTAIS "));
    o.clip = &sh_.entry->state.CLIPTEX;
    o.commands = sh_.entry->state.commands;
    // Either the screen's own exit flag or the entry state's exit flag ends the grid.
    o.exit_requested = [this] { return c_.state.lsai || sh_.entry->state.LSAI; };
    o.can_edit = [this](const entry::GridModel&, int, int col) {
      // Only the money columns can be edited, and only in totals-only mode, where months are typed
      // by hand rather than summed from the ledger.
      return col >= 1 && Mode() == tax::kLedgerTotalsOnly;
    };
    o.after_edit = [this](entry::GridBrowser& g, int row, int col) {
      // Column 1 writes the month's receipts and column 2 its expenses; e.g. row 0, column 2 sets
      // I3_ + Mm(1) + "OD". FillMonths then refreshes the year totals and the month marks.
      vars_.SetNumber("I3_" + Mm(row + 1) + (col == 1 ? "OR" : "OD"), g.grid().Number(row, col));
      FillMonths();
      DrawMonthsNote();
    };
    o.on_key = [this](entry::GridBrowser& g, const Key& k) { return MonthsKey(g, k); };
    entry::GridBrowser browser(tk_, grid, 2, 8, 19, 55, o);
    browser_ = &browser;
    DrawMonthsNote();
    Result<entry::GridExit> exit = browser.Run();
    browser_ = nullptr;
    grid_ = nullptr;
    // Leaving the months runs the result of the activity.
    const Status s = declaration::RuralResultOfSession(c_.session, DollarRate());
    if (!s.ok()) Error(s);
    if (!exit.ok()) {
      Error(exit.status());
      return Key::Esc();
    }
    return exit->key;
  }

  Key ResultScreen() {
    if (!Prepare()) return Key::Esc();
    Background();
    Recompute();
    DrawResult();
    tk_.SetStatusLine(Cp850("<Esc> Tela inicial <TAB>Rebanho | <SHIFT TAB> Faturamento "));
    // The 20% option is kept in different variables for the activity in Brazil and abroad.
    const std::string option = Brazil() ? "OPT_20" : "OPT_20E";
    std::vector<screen::FormField> fields;
    auto recompute = [this](screen::VariableStore&, screen::ActiveField&) {
      Recompute();
      DrawResult();
      return true;
    };
    fields.push_back({3, kValueCol, "I4R_04", kMoney, 0, nullptr, recompute});
    // The option field must hold S or N. After it is accepted, the result is recomputed and
    // redrawn.
    fields.push_back({9, kOptionCol, option, "!", 1, nullptr,
                      [this, recompute](screen::VariableStore& s, screen::ActiveField& f) {
                        return OptionTyped(f) && recompute(s, f);
                      }});
    fields.push_back({17, kValueCol, "I5_09", kMoney, 0, nullptr, recompute});
    fields.push_back({18, kValueCol, "I5_10", kMoney, 0, nullptr, recompute});
    const Key k = RunForm(std::move(fields));
    // The result is recomputed and saved whichever way the form ended, Esc included.
    Recompute();
    Save();
    return k;
  }

  Key Herd() {
    if (!Prepare()) return Key::Esc();
    Background();
    DrawHerd();
    tk_.SetStatusLine(Cp850("<Esc> Tela inicial <TAB/PgDn> Bens | <SHIFT+TAB> Cálculo "));
    std::vector<screen::FormField> fields;
    // Builds five typed columns per species, named I7_1<species> to I7_5<species>. The sixth
    // column, final stock, is computed and only drawn.
    for (size_t s = 0; s < tax::kHerdSpecies.size(); ++s) {
      const std::string species = tax::kHerdSpecies[s];
      for (int k = 1; k <= 5; ++k) {
        fields.push_back({kHerdRow + static_cast<int>(s), HerdColumn(k - 1),
                          "I7_" + std::to_string(k) + species, kHerd, 0, nullptr,
                          [this, species](screen::VariableStore&, screen::ActiveField&) {
                            return HerdTyped(species);
                          }});
      }
    }
    const Key k = RunForm(std::move(fields));
    // The herd is saved whichever way the form ended.
    Save();
    return k;
  }

  Key Assets() {
    if (!Prepare()) return Key::Esc();
    Background();
    tk_.Write(1, 1,
              Cp850(std::string("(8) BENS DA ATIVIDADE RURAL ") +
                    (Brazil() ? "NO BRASIL" : "NO EXTERIOR")),
              Attr());
    tk_.SetStatusLine(Cp850("<Esc> Tela inicial <TAB>Dívidas |Alt F5=Tela auxiliar"));
    // When the assets list adds a ledger entry, the receipts or expenses ledger opens positioned
    // on that record.
    sh_.rules->ledger_entry_added = [this](store::RecNo n, bool receipt) {
      OpenLedger(receipt, n);
    };
    return RunList(entry::kRuralAssetsProfile);
  }

  Key Debts() {
    if (!Prepare()) return Key::Esc();
    Background();
    tk_.Write(1, 1, Cp850("(9) DÍVIDAS VINCULADAS A ATIVIDADE RURAL"), Attr());
    tk_.Write(2, 50, "Saldo", Attr());
    tk_.SetStatusLine(
        Cp850("<Esc> Tela inicial <TAB>Local <SHIFT+TAB>Bens Alt F5=Tela Auxiliar"));
    sh_.rules->totals_changed = [this] { DrawDebtTotals(); };
    DrawDebtTotals();
    const Key k = RunList(entry::kRuralDebtsProfile);
    // Totals are redrawn after the list closes to show its last changes.
    DrawDebtTotals();
    return k;
  }

  void Banks() {
    // The bank list belongs to the activity in Brazil; if switching to it fails, nothing opens.
    if (!Brazilian()) return;
    // The cash account is ensured first; an error stops the list.
    Result<bool> added = entry::EnsureCashAccount(*sh_.entry);
    if (!added.ok()) {
      Error(added.status());
      return;
    }
    (void)RunList(entry::kRuralBanksProfile);
  }

  void Accountant() {
    if (!Brazilian()) return;
    const screen::Attr a = Attr();
    tk_.LDLGSHOW(7, 6, 16, 73, Cp850("Contador do LCDPR"));
    tk_.Fill(8, 7, 15, 72, ' ', a);
    const char* labels[] = {"Nome     ", "CPF/CNPJ ", "Telefone ", "CRC      ", "E-mail   "};
    for (int i = 0; i < 5; ++i) tk_.Write(9 + i, 9, labels[i], a);
    // A phone read from a file comes as bare digits.
    if (vars_.Has("FONE_CONT") && vars_.Type("FONE_CONT") == core::ValueType::kText) {
      vars_.SetText("FONE_CONT", AccountantPhone(vars_.Text("FONE_CONT")));
    }
    std::vector<screen::FormField> fields = {
        {9, 19, "NOME_CONT", "@S50", 0, nullptr, nullptr},
        {10, 19, "CPFCNPJ_CO", "@S18", 0, nullptr,
         [this](screen::VariableStore&, screen::ActiveField& f) {
           Result<screen::EditValue> v = f.value();
           const std::string* t = v.ok() ? std::get_if<std::string>(&*v) : nullptr;
           // The value is validated as a CPF or CNPJ; a non-text value is checked as empty. A
           // rejected value keeps the cursor in the field.
           if (!core::CpfCgc(c_.session.ctx().sink, t ? *t : "", false)) return false;
           // Kept punctuated, as it is read (the file takes its digits).
           if (t != nullptr) {
             // The digits are re-punctuated and padded to the typed width, in both the field and
             // the variable.
             std::string shown = core::ContaPonto(core::TiraPonto(*t));
             shown.resize(std::max(shown.size(), t->size()), ' ');
             (void)f.set_value(shown);
             vars_.SetText("CPFCNPJ_CO", shown);
           }
           return true;
         }},
        {11, 19, "FONE_CONT", "@R (99)!9999-9999", 0, nullptr,
         [this](screen::VariableStore&, screen::ActiveField& f) {
           Result<screen::EditValue> v = f.value();
           const std::string* t = v.ok() ? std::get_if<std::string>(&*v) : nullptr;
           // Only ten-digit numbers change, so other phones are kept as typed.
           if (t != nullptr && AccountantPhone(*t) != *t) {
             const std::string shown = AccountantPhone(*t);
             (void)f.set_value(shown);
             vars_.SetText("FONE_CONT", shown);
           }
           return true;
         }},
        {12, 19, "CRC_CONT", "@S15", 0, nullptr, nullptr},
        {13, 19, "EMAIL_CONT", "@S50", 0, nullptr, nullptr},
    };
    screen::DeclarationVariables store(vars_);
    screen::Form form(tk_, store, std::move(fields));
    Result<screen::FormResult> r = form.Read();
    tk_.LDLGCLOSE();
    if (!r.ok()) {
      Error(r.status());
      return;
    }
    // Esc discards the writing; any other ending writes the five fields to the record.
    if (r->end == screen::FormEnd::kEscaped) return;
    const Status s = WriteAccountant();
    if (!s.ok()) Error(s);
  }

 private:
  static constexpr int kValueCol = 64;
  static constexpr int kOptionCol = 52;
  static constexpr int kHerdRow = 6;

  // Every activity code except "N" counts as Brazil, including a blank one.
  bool Brazil() const { return c_.session.CATVATUAL() != "N"; }
  int Mode() const { return LedgerMode(vars_); }
  screen::Attr Attr() const { return static_cast<screen::Attr>(tk_.colours().COR_TEL1); }

  // The digital cash book is the activity in Brazil's.
  bool Brazilian() {
    // Switches to activity "S" and then runs the usual Prepare.
    const Status s = c_.session.MUDA_ATV("S");
    if (!s.ok()) {
      Error(s);
      return false;
    }
    return Prepare();
  }

  Decimal DollarRate() const {
    std::optional<Decimal> d = Decimal::Parse(c_.station.installation.cvaldolar);
    return d ? *d : Decimal();
  }

  void Error(const Status& s) {
    // Locked and cancelled statuses are not shown.
    if (s.IsLocked() || s.IsCancelled()) return;
    screen::AVISOSN(tk_, std::vector<std::string>{Cp850(s.ToString())}, 8);
  }

  void Background() { tk_.Fill(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1, ' ', Attr()); }

  Key RunList(int profile) {
    // A failing list is reported and treated as Esc.
    Result<Key> k = entry::EDITA(*sh_.entry, *sh_.profiles, profile);
    if (!k.ok()) {
      Error(k.status());
      return Key::Esc();
    }
    return *k;
  }

  Key RunForm(std::vector<screen::FormField> fields) {
    screen::DeclarationVariables store(vars_);
    screen::FormOptions options;
    // Alt+T is added as an exit key, beside the control's hot keys.
    options.esc_keeps_left_fields = true;
    options.hot_keys = c_.control.FormHotKeys();
    options.exit_keys.push_back(Key::Alt('T'));
    screen::Form form(tk_, store, std::move(fields), options);
    Result<screen::FormResult> r = form.Read();
    if (!r.ok()) {
      Error(r.status());
      return Key::Esc();
    }
    // Esc gives Key::Esc. Saving calls MoveOn and returns a default Key. Any other ending returns
    // the key that ended the form.
    if (r->end == screen::FormEnd::kEscaped) return Key::Esc();
    if (r->end == screen::FormEnd::kSaved) {
      c_.control.MoveOn();
      return Key();
    }
    return r->key;
  }

  void Save() {
    const Status s = c_.session.SALVE35(c_.session.CATVATUAL());
    if (!s.ok()) Error(s);
  }

  void CycleMode() {
    const int next = tax::NextLedgerMode(Mode());
    // Both the variable and the shared rules are updated, so the lists use the new mode at once.
    vars_.SetNumber("TIPO_LANCA", Decimal::FromInt(next));
    sh_.rules->ledger_mode = next;
  }

  // ---- 12 ------------------------------------------------------------------------

  std::string IdentificationLine() const {
    if (!Brazil()) return "    Atividade Rural exercida no Exterior";
    return "    Atividade Rural exercida no Brasil - Livro Caixa " + LedgerModeTitle(Mode());
  }
  // The "ª" is written just after the line, which starts at column 1. The length is measured after
  // Cp850, where each accented letter is one byte rather than two.
  int ModeMarkColumn() const { return 1 + static_cast<int>(Cp850(IdentificationLine()).size()); }

  void DrawIdentificationTitle() {
    const screen::Attr a = Attr();
    tk_.Fill(1, 0, 2, screen::kScreenCols - 1, ' ', a);
    tk_.Write(1, 1, Cp850(IdentificationLine() + (Brazil() ? "ª" : "")), a);
    tk_.Write(2, 1,
              Cp850(Brazil() ? "(1) IDENTIFICAÇÃO DA ATIVIDADE E DO IMÓVEL EXPLORADO"
                             : "(1) IDENTIFICAÇÃO DA ATIVIDADE, DO IMÓVEL E LANÇAMENTO DAS "
                               "RECEITAS E DEPESAS  "),
              a);
    tk_.Flush();
  }

  void DrawAbroadTotals() {
    // Only the activity abroad shows these totals; a failed calculation leaves the rows as they
    // were.
    if (Brazil()) return;
    Result<tax::PropertyAbroad> t = declaration::PropertiesAbroadTotals(c_.session);
    if (!t.ok()) return;
    const screen::Attr a = Attr();
    tk_.Fill(22, 0, 23, screen::kScreenCols - 1, ' ', a);
    const std::string dollars = Cp850("TOTAIS Resultado 1 U$") + Money(t->result_us) + " ";
    tk_.Write(22, 0, dollars + Cp850("20% da Receita Bruta US$") + Money(t->twenty_us), a);
    // The 20 % in reais under the one in dollars.
    tk_.Write(23, static_cast<int>(dollars.size()),
              Cp850("20% da Receita Bruta  R$") + Money(t->twenty_rs), a);
    tk_.Flush();
  }

  // ---- 13 ------------------------------------------------------------------------

  void SumLedger() {
    const Status s = declaration::SumRuralLedgerOfSession(c_.session);
    if (!s.ok()) Error(s);
  }

  // The grid from the monthly totals, each month's mark beside its name, and
  // the year's totals I4R_01 and I4R_02 (CALCRUR 13).
  void FillMonths() {
    // Year totals are set from the I3_ variables before the grid check, so they are updated even
    // when there is no grid.
    tax::RuralMonths months{};
    for (int m = 1; m <= 12; ++m) {
      months[m - 1] = {Num(vars_, "I3_" + Mm(m) + "OR"), Num(vars_, "I3_" + Mm(m) + "OD")};
    }
    const tax::RuralMonth year = tax::RuralYearTotals(months);
    vars_.SetNumber("I4R_01", year.receipts);
    vars_.SetNumber("I4R_02", year.expenses);
    if (grid_ == nullptr) return;
    for (int m = 0; m < 12; ++m) {
      std::string label = Cp850(kMonths[m]);
      // The name is cut or padded to 9 bytes, then " *" or two spaces is added, giving the 11-byte
      // label column.
      label.resize(9, ' ');
      label += tax::RuralMonthMarked(months[m]) ? " *" : "  ";
      (void)grid_->Set(m, 0, label);
      (void)grid_->SetNumber(m, 1, months[m].receipts);
      (void)grid_->SetNumber(m, 2, months[m].expenses);
    }
  }

  void DrawMonthsTitle() {
    const screen::Attr a = Attr();
    tk_.Fill(1, 0, 1, screen::kScreenCols - 1, ' ', a);
    tk_.Write(1, 1, Cp850("(3) RECEITAS E DESPESAS"), a);
    tk_.Write(1, 30, Cp850(LedgerModeLabel(Mode()) + "ª"), a);
    tk_.Write(1, 50, "Valores em REAIS", a);
    static const char* const kNext[] = {"So totais", "LCDPR", "Livro Caixa"};
    // A mode outside 0 to 2 falls back to index 0.
    const int m = Mode() >= 0 && Mode() <= 2 ? Mode() : 0;
    // Within the 80 columns of the status line, the longest mode included.
    tk_.SetStatusLine(Cp850(std::string("Esc início  Alt A ou clique no ª: p/") + kNext[m] +
                            "  Tab avança  Shift Tab volta"));
  }

  void DrawMonthsNote() {
    bool any = false;
    for (int m = 1; m <= 12; ++m) {
      any = any || tax::RuralMonthMarked(
                       {Num(vars_, "I3_" + Mm(m) + "OR"), Num(vars_, "I3_" + Mm(m) + "OD")});
    }
    const screen::Attr a = Attr();
    tk_.Fill(21, 0, 21, screen::kScreenCols - 1, ' ', a);
    if (any) tk_.Write(21, 8, "* indica despesa maior que receita", a);
    tk_.Flush();
  }

  entry::GridKeyAction MonthsKey(entry::GridBrowser& g, const Key& k) {
    // The label is written at column 30, so the mark follows it. All labels are 10 bytes, so e.g.
    // the mark is at column 40 in every mode.
    const int mode_col = 30 + static_cast<int>(Cp850(LedgerModeLabel(Mode())).size());
    if (k == Key::Alt('A') || (k.type == KeyType::kClick && k.row == 1 && k.col == mode_col)) {
      CycleMode();
      DrawMonthsTitle();
      // In totals-only mode the grid is typed, so the ledger is not summed into it.
      if (Mode() != tax::kLedgerTotalsOnly) RefreshMonths(g);
      return entry::GridKeyAction::kHandled;
    }
    // These keys go to RunDeclarationKey. If it returns true, the grid is left; otherwise the key
    // counts as handled.
    if (k == Key::Alt('T') || k == Key::Alt('X') || k == Key::Alt('Z')) {
      return RunDeclarationKey(c_, k) ? entry::GridKeyAction::kLeave
                                      : entry::GridKeyAction::kHandled;
    }
    const bool opens = k.type == KeyType::kEnter || k.type == KeyType::kDoubleClick;
    // In ledger modes, Enter or a double-click on column 1 opens receipts and on column 2 opens
    // expenses. The screen is then redrawn and the ledger summed again.
    if (opens && Mode() != tax::kLedgerTotalsOnly && g.col() >= 1) {
      OpenLedger(g.col() == 1, std::nullopt);
      Background();
      DrawMonthsTitle();
      RefreshMonths(g);
      return entry::GridKeyAction::kHandled;
    }
    return entry::GridKeyAction::kNotMine;
  }

  void RefreshMonths(entry::GridBrowser& g) {
    SumLedger();
    FillMonths();
    g.Draw();
    DrawMonthsNote();
  }

  // The cash book of the receipts or the expenses, opened on `entry` when
  // given; the months are summed again when it closes.
  void OpenLedger(bool receipts, std::optional<store::RecNo> at) {
    entry::EntryState& st = sh_.entry->state;
    st.presets.credit_debit = receipts ? "C" : "D";
    sh_.rules->ledger_mode = Mode();
    // With a record number, LTEMERR, NPOSIATU and NQCOL are set so the list starts on that record.
    if (at) {
      st.LTEMERR = true;
      st.NPOSIATU = static_cast<int>(at->value);
      st.NQCOL = 0;
    }
    // The list may change the selected work area, so the current one is reselected afterwards.
    const store::WorkAreaId selected = sh_.entry->areas.current();
    SumLedger();
    (void)RunList(entry::kRuralLedgerProfile);
    sh_.entry->areas.Select(selected);
    if (Mode() != tax::kLedgerTotalsOnly) SumLedger();
  }

  // ---- 14 ------------------------------------------------------------------------

  void Recompute() {
    const Status s = declaration::RuralResultOfSession(c_.session, DollarRate());
    if (!s.ok()) Error(s);
  }

  void Value(int row, const std::string& label, const Decimal& v) {
    tk_.Write(row, 2, Cp850(label), Attr());
    tk_.Write(row, kValueCol, Money(v), Attr());
  }

  void DrawResult() {
    const screen::Attr a = Attr();
    tk_.Fill(1, 0, 22, screen::kScreenCols - 1, ' ', a);
    // With kNanoAtual N, the texts name N-1 as the base year and N-2 as the year before.
    const std::string base = std::to_string(declaration::kNanoAtual - 1);
    const std::string previous = std::to_string(declaration::kNanoAtual - 2);
    tk_.Write(2, 1, Cp850("INFORMAÇÃO DO EXERCICIO ANTERIOR"), a);
    Value(3, " Saldo de prejuízo(s) de Exercício(s) Anterior(es)", Num(vars_, "I4R_04"));
    tk_.Write(5, 1, Cp850("APURAÇÃO DO RESULTADO TRIBUTÁVEL"), a);
    if (Brazil()) {
      Value(6, "Receita Bruta Total", Num(vars_, "I4R_01"));
      Value(7, "Despesas de Custeio e Investimentos", Num(vars_, "I4R_02"));
      Value(8, "Resultado I", Num(vars_, "I4R_03"));
    } else {
      Value(6, "Resultado I em US$", Num(vars_, "I4R_01"));
      // Abroad the label shows the dollar rate with four decimals.
      Value(8, "Resultado I em R$ (item 02x" + DollarRate().ToFixed(4) + ")", Num(vars_, "I4R_03"));
    }
    Value(9, "Opção pelo limite de 20% sobre a Receita Bruta", Num(vars_, "I4R_06"));
    tk_.Write(9, kOptionCol, TextVariable(vars_, Brazil() ? "OPT_20" : "OPT_20E"), a);
    Value(10, "Compensação de prejuízo(s) anterior(es)", Num(vars_, "I4R_05"));
    Value(11, "RESULTADO TRIBUTAVEL", Num(vars_, "I4R_07"));
    tk_.Write(13, 1, Cp850("INFORMAÇÕES PARA O EXERCÍCIO SEGUINTE"), a);
    Value(14, "Saldo de prejuízo(s) a compensar", Num(vars_, "I5_08"));
    tk_.Write(16, 1, Cp850("APURAÇÃO DO RESULTADO NAO TRIBUTÁVEL"), a);
    Value(17, " Adiantamento recebido em " + base + " de venda para entrega futura",
          Num(vars_, "I5_09"));
    Value(18, " Adiantamento recebido até " + previous + " lançado como receita em " + base,
          Num(vars_, "I5_10"));
    Value(19, "RESULTADO NAO TRIBUTAVEL", Num(vars_, "I6_10"));
    tk_.Flush();
  }

  bool OptionTyped(screen::ActiveField& f) {
    Result<screen::EditValue> v = f.value();
    const std::string* t = v.ok() ? std::get_if<std::string>(&*v) : nullptr;
    // An empty or non-text value counts as blank and is rejected.
    const char letter = t != nullptr && !t->empty() ? (*t)[0] : ' ';
    // S shows a warning about losing full loss compensation but is accepted.
    if (letter == 'S') {
      screen::AVISOSN(tk_,
                      std::vector<std::string>{
                          Cp850("A opção pelo limite dos 20% da receita bruta implica"),
                          Cp850("a perda do direito a compensação total do prejuízo!")},
                      1);
      return true;
    }
    if (letter == 'N') return true;
    screen::AVISOSN(tk_,
                    std::vector<std::string>{Cp850("Digite S ou N"),
                                             Cp850("se optará pelos 20% da receita bruta.")},
                    1);
    return false;
  }

  // ---- 15 ------------------------------------------------------------------------

  static int HerdColumn(int k) { return 28 + k * 8; }

  void DrawHerd() {
    const screen::Attr a = Attr();
    tk_.Write(1, 1, Cp850("(7) MOVIMENTAÇÃO DO REBANHO (Indicar somente a quantidade de animais)"),
              a);
    static const char* const kTop[] = {"ESTOQUE", "COMPRAS", "NASCIDO", "CONSUMO", "VENDAS ",
                                       "ESTOQUE"};
    static const char* const kBottom[] = {"INICIAL", "NO  ANO", " NO ANO", " PERDAS", "NO ANO ",
                                          " FINAL "};
    tk_.Write(3, 1, Cp850("ESPÉCIE"), a);
    for (int k = 0; k < 6; ++k) {
      tk_.Write(3, HerdColumn(k), kTop[k], a);
      tk_.Write(4, HerdColumn(k), kBottom[k], a);
    }
    static const char* const kNames[] = {"Bovinos e Bufalinos", "Suínos", "Caprinos e Ovinos",
                                         "Asininos, Equinos e Muares", "Outros"};
    for (int s = 0; s < 5; ++s) {
      tk_.Write(kHerdRow + s, 1, Cp850(kNames[s]), a);
      DrawFinalStock(s);
    }
    tk_.Flush();
  }

  void DrawFinalStock(int s) {
    // The final stock is computed from the species' row and drawn in the sixth column.
    const Decimal final_stock =
        tax::HerdFinalStock(tax::HerdRowOf(vars_, tax::kHerdSpecies[s]));
    tk_.Write(kHerdRow + s, HerdColumn(5), core::Transform(final_stock, kHerd), Attr());
  }

  // Every column of a species is checked: the final stock may never be
  // negative, whichever quantity was changed.
  bool HerdTyped(const std::string& species) {
    const tax::HerdRow row = tax::HerdRowOf(vars_, species);
    // Any change that makes the final stock negative is refused, so the field cannot be left with
    // that value.
    if (tax::HerdFinalStock(row).IsNegative()) {
      screen::AVISOSN(tk_, Cp850("Atenção! Estoque Final negativo"), 8);
      return false;
    }
    // All five final stocks are redrawn, not just the species that changed.
    for (int s = 0; s < 5; ++s) DrawFinalStock(s);
    tk_.Flush();
    return true;
  }

  // ---- 17 ------------------------------------------------------------------------

  void DrawDebtTotals() {
    // The totals drawn come from RuralDebtsOf; if it fails, nothing is drawn. RuralDebtsOfSession
    // also runs, and its status is discarded.
    Result<tax::RuralDebtTotals> t = declaration::RuralDebtsOf(c_.session, c_.session.CATVATUAL());
    if (!t.ok()) return;
    (void)declaration::RuralDebtsOfSession(c_.session);
    const screen::Attr a = Attr();
    tk_.Fill(22, 0, 22, screen::kScreenCols - 1, ' ', a);
    tk_.Write(22, 1, "Totais", a);
    tk_.Write(22, 36, Money(t->previous), a);
    tk_.Write(22, 51, Money(t->current), a);
    tk_.Flush();
  }

  // ---- 16 and 108 ----------------------------------------------------------------

  std::optional<core::Date> AskDate(const std::string& prompt) {
    screen::MapVariableStore vars;
    vars.Define("DATA", c_.station.today);
    screen::MensArgs a;
    a.text = Cp850(prompt);
    a.variable = "DATA";
    a.vars = &vars;
    a.picture = "";
    a.column = "C";
    Result<screen::MensResult> r = screen::MENS(tk_, 74, a);
    // A cancelled prompt, no value, a non-date or a blank date all yield no date.
    if (!r.ok() || r->cancelled || !r->value) return std::nullopt;
    const auto* d = std::get_if<core::Date>(&*r->value);
    if (d == nullptr || d->IsBlank()) return std::nullopt;
    // A date in year 1900 takes the base year with the same day and month, e.g. 15/03/1900 becomes
    // 15/03 of kNanoAtual-1.
    if (d->year() == 1900) return core::Date::FromYmd(declaration::kNanoAtual - 1, d->month(),
                                                     d->day());
    return *d;
  }

  // The accountant's fields into the activity's record of table 15.
  Status WriteAccountant() {
    store::WorkArea* w = c_.session.areas().Get(store::kRuralArea);
    // The rural work area must be open before any record is changed.
    if (w == nullptr) return Status::NotFound("the rural work copy is not open");
    DODU_ASSIGN_OR_RETURN(std::vector<declaration::RuralRow> rows,
                          declaration::RuralRowsOf(c_.session, 15, "S"));
    // With no record of table 15 for activity "S", SALVE35("S") runs first, and the rows are read
    // again.
    if (rows.empty()) DODU_RETURN_IF_ERROR(c_.session.SALVE35("S"));
    DODU_ASSIGN_OR_RETURN(rows, declaration::RuralRowsOf(c_.session, 15, "S"));
    if (rows.empty()) return Status::NotFound("no rural record of the activity in Brazil");
    // Only the first matching record is changed; its five fields take the variables' texts.
    return entry::ChangeRecord(*sh_.entry, *w, rows.front().recno, [this](store::Record& r) {
      for (const char* f : {"NOME_CONT", "CPFCNPJ_CO", "FONE_CONT", "CRC_CONT", "EMAIL_CONT"}) {
        DODU_RETURN_IF_ERROR(r.PutText(f, vars_.Text(f)));
      }
      return Status::Ok();
    });
  }

  RuralShared& sh_;
  ScreenContext& c_;
  screen::Toolkit& tk_;
  core::Variables& vars_;
  // Both point at stack objects of Months and are null outside it.
  entry::GridModel* grid_ = nullptr;
  entry::GridBrowser* browser_ = nullptr;
};

}  // namespace

std::string LedgerModeTitle(int mode) {
  // Every title is 12 characters, so the identification line has the same length in each mode.
  if (mode == tax::kLedgerTotalsOnly) return " so Totais  ";
  if (mode == tax::kLedgerDigital) return " Modo LCDPR ";
  return " Modo Normal";
}

std::string LedgerModeLabel(int mode) {
  // Every label is 10 bytes once converted to CP850, so the mark column after it stays fixed.
  if (mode == tax::kLedgerTotalsOnly) return "Só Totais ";
  if (mode == tax::kLedgerDigital) return "  LCDPR   ";
  return " L.Caixa  ";
}

void RegisterRuralScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                          entry::EntryContext& entry) {
  // One shared state per registration, kept alive by the shared_ptr each lambda captures.
  auto sh = std::make_shared<RuralShared>();
  sh->profiles = &profiles;
  sh->entry = &entry;
  sh->rules = std::make_shared<entry::RuralListRules>();
  entry::RegisterRuralProfiles(profiles, sh->rules);
  // Each call builds a temporary RuralScreen that is destroyed at the end of the statement, which
  // clears its callbacks from the rules.
  screens.RegisterScreen(12, [sh](ScreenContext& c) { return RuralScreen(*sh, c).Identification(); });
  screens.RegisterScreen(13, [sh](ScreenContext& c) { return RuralScreen(*sh, c).Months(); });
  screens.RegisterScreen(14, [sh](ScreenContext& c) { return RuralScreen(*sh, c).ResultScreen(); });
  screens.RegisterScreen(15, [sh](ScreenContext& c) { return RuralScreen(*sh, c).Herd(); });
  screens.RegisterScreen(16, [sh](ScreenContext& c) { return RuralScreen(*sh, c).Assets(); });
  screens.RegisterScreen(17, [sh](ScreenContext& c) { return RuralScreen(*sh, c).Debts(); });
  screens.RegisterAction(107, [sh](ScreenContext& c) { RuralScreen(*sh, c).Banks(); });
  screens.RegisterAction(108, [sh](ScreenContext& c) { RuralScreen(*sh, c).Accountant(); });
}

}  // namespace dodu::shell
