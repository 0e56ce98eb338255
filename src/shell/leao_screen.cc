/*
 * Runs the monthly-income table screen of a declaration for the holder or for one dependant picked
 * from a list. LeaoScreen does this in a fixed order: ChoosePerson, then Open, which loads the
 * person's row of the table 12 work copy into the declaration variables, then a GridBrowser of
 * month rows by kind columns, then, for the holder in modes 2 and 4, the type letter. Every change
 * runs declaration::RunLeaoPass (Recompute) or tax::CarneCellTyped, and both refill the grid from
 * row_ and redraw the whole window. mode_, row_, recno_ and vars_ are the state the grid, the
 * footer and the key handlers share.
 */
#include "shell/internal/leao_screen.h"

#include <algorithm>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "declaration/carne_leao_pass.h"
#include "declaration/session.h"
#include "entry/edita.h"
#include "entry/grid_browser.h"
#include "entry/leao_profiles.h"
#include "entry/lookup_list.h"
#include "entry/monthly_grids.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/station.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"
#include "tax/calendar.h"
#include "tax/carne_texts.h"
#include "tax/exercise.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;
using screen::Key;
using screen::KeyType;
using tax::FillMode;

// Rows of the window.
constexpr int kRowTitle = 1;
constexpr int kRowPerson = 2;
constexpr int kRowModes = 3;
constexpr int kRowMode = 4;
// The separator row is also the browser's top row, so the column headings sit on kRowHeadings, the
// row CarriedHeadingClicked tests.
constexpr int kLeaoGridTop = 5;  // the separator line; the grid is drawn inside rows 6..21
constexpr int kGridBottom = 22;
constexpr int kRowHeadings = kLeaoGridTop + 1;
constexpr int kRowTotals = 22;  // footer lines, on the grid's bottom line and below
constexpr int kRowTypes = 23;
constexpr int kRowLetter = 24;
constexpr int kLetterCol = 5;

constexpr char kCellPicture[] = "@Ez 9999,999.99";
constexpr char kTitle[] = "(3)Rend. Tribut.Recebido de P.Físicas e apuração do recolhimento mensal";
constexpr char kModes[] =
    "ALT A Troca (1)Fonte INDIVIDUAL (2)Só TOTAIS (3)Livro Caixa (4)Cálculo Inverso";
constexpr char kTotalsLine[] = "Totais: INSS             Pensão             Dependentes";
constexpr char kTypesLine[] = "Trabalho:            Aluguel:            Outros:";
constexpr char kLetterLine[] = "Tipo   T=T.Autonomo  O=Outros ou A=Aluguel";
// OpenDetail indexes this with kind - 1 to preset the detail line's income kind.
constexpr const char* kKindLetters[] = {"F", "E", "L", "P", "I"};
// ASCII names for the Selic footer, indexed with month() - 1.
constexpr const char* kAsciiMonthNames[] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                            "Maio",     "Junho",     "Julho",    "Agosto",
                                            "Setembro", "Outubro",   "Novembro", "Dezembro"};

// A zero value shows as 11 blanks instead of a formatted zero. The picture is parsed once and
// reused for every call.
std::string CellMoney(const Decimal& v) {
  static const core::Picture pic = core::Picture::Parse(kCellPicture);
  return v.IsZero() ? std::string(11, ' ') : pic.FormatNumber(v);
}

using form_values::Trim;

// Gives ' ' for empty or all-blank text, which is how a missing TIPO_PF letter is detected.
char FirstLetter(const std::string& text) {
  const std::string t = Trim(text);
  return t.empty() ? ' ' : t[0];
}

// A blank date gives 10 spaces, the same width as "dd/mm/yyyy", so the footer keeps its layout.
std::string Dmy(const core::Date& d) {
  if (d.IsBlank()) return std::string(10, ' ');
  char out[16];
  std::snprintf(out, sizeof out, "%02d/%02d/%04d", d.day(), d.month(), d.year());
  return out;
}

// In these two modes values are typed straight into the cells. In the other modes a cell opens the
// detail entry instead, and the footer shows pension and applied dependants.
bool IsTypedMode(FillMode m) { return m == FillMode::kTotalsOnly || m == FillMode::kInverse; }

class LeaoScreen {
 public:
  // The grid starts with no data. Each kind column 1..kCarneKinds gets the cell picture, so typed
  // and shown values share one format.
  LeaoScreen(ScreenContext& c, const entry::ProfileRegistry& profiles, entry::EntryContext& entry)
      : c_(c),
        tk_(c.station.tk),
        vars_(c.session.vars()),
        profiles_(profiles),
        entry_(entry),
        grid_(entry::MakeRecMensal("")) {
    for (int k = 1; k <= tax::kCarneKinds; ++k) grid_.column(k).picture = kCellPicture;
  }

  // Every failure ends the screen with Esc. The last Recompute stores the final edits and the type
  // letter before the grid's exit key is returned.
  Key Run() {
    if (!ChoosePerson()) return Key::Esc();
    if (!Open()) return Key::Esc();
    Result<entry::GridExit> exit = RunGrid();
    if (!exit.ok()) {
      Error(exit.status());
      return Key::Esc();
    }
    if (titular_ && IsTypedMode(mode_)) AskLetter();
    Recompute();
    return exit->key;
  }

 private:
  // Step 1: whose table. False leaves the screen.
  bool ChoosePerson() {
    entry::AppendPresets& presets = entry_.state.presets;
    // The screen serves the holder unless its code is kCodeLeaoDependants.
    titular_ = c_.state.pos.code != kCodeLeaoDependants;
    if (titular_) {
      cpfdepen_.clear();
      // The presets mark detail lines added from this screen as the holder's, with no dependant
      // CPF.
      presets.titular = "S";
      presets.dependant_cpf.clear();
      return true;
    }
    Result<std::vector<declaration::Dependant>> deps =
        declaration::ReadDependants(c_.session.WorkCopy(3));
    if (!deps.ok()) {
      Error(deps.status());
      return false;
    }
    // With no dependant in work copy 3 there is nothing to choose, so a notice is shown and the
    // screen is left.
    if (deps->empty()) {
      screen::AVISOSN(tk_, Cp850("Sem dependentes para usar essa opção"), 1);
      return false;
    }
    entry::LookupList list = entry::DependantsList(Cp850("Escolha o dependente"));
    Result<std::optional<entry::LookupPick>> pick = entry::HBROWSE(entry_, list);
    if (!pick.ok()) {
      Error(pick.status());
      return false;
    }
    // Leaving the list without a pick, or picking a record with an empty CPFDEPEN, leaves the
    // screen.
    if (!*pick) return false;
    cpfdepen_ = store::StrippedOr((*pick)->record, "CPFDEPEN");
    name_ = store::TrimmedOr((*pick)->record, "NOMEDEPEN");
    if (cpfdepen_.empty()) return false;
    presets.titular = "N";
    presets.dependant_cpf = cpfdepen_;
    return true;
  }

  // Steps 2 to 5: the person's row, the grid loaded from it, the first drawing
  // and the recomputation for the screen.
  bool Open() {
    store::WorkArea* carne = c_.session.WorkCopy(12);
    if (carne == nullptr) {
      Error(Status::NotFound("the work copy of table 12 is not open"));
      return false;
    }
    Result<declaration::CarneTable> table = declaration::ReadCarneTable(*carne);
    if (!table.ok()) {
      Error(table.status());
      return false;
    }
    tax::CarneRow row;
    row.cpfdepen = cpfdepen_;
    // The row is found by CPFDEPEN, which is empty for the holder. When no row matches, a fresh
    // row holding only the CPF is used, and the always_append pass below stores it.
    if (std::optional<size_t> at = table->Find(cpfdepen_)) row = table->rows[*at];
    tax::GridToVariables(row, vars_);
    vars_.SetText("CPFDEPEN", cpfdepen_);
    row_ = row;
    // A blank type letter defaults to "O".
    if (FirstLetter(vars_.Text("TIPO_PF")) == ' ') vars_.SetText("TIPO_PF", "O");
    mode_ = tax::FillModeOf(vars_.Number("CAL_AUTO"));
    Result<std::vector<tax::SelicRow>> selic =
        declaration::ReadSelicRows(c_.session.ctx(), c_.session.areas());
    // When the Selic rows cannot be read, selic_ stays empty: the footer leaves out the Selic
    // month and typed cells are computed without rates.
    if (selic.ok()) selic_ = std::move(*selic);
    // The person's row exists from the first time the screen shows it.
    return Recompute(/*always_append=*/true);
  }

  // Runs the screen pass over the session and takes back the current row, its record number, the
  // number of dependants, the pension and the applied dependants. The correction message is shown
  // at most once per screen run (correction_told_). It returns false after showing an error.
  bool Recompute(bool always_append = true) {
    declaration::LeaoPassInput in;
    in.pass = tax::CarnePass::kScreen;
    in.today = c_.station.today;
    // This flag is true only while the grid runs in inverse mode with the cursor at or right of
    // the kCashBook column; OnKey keeps grid_col_ current.
    in.inverse_cursor = grid_open_ && mode_ == FillMode::kInverse && grid_col_ >= tax::kCashBook;
    in.always_append = always_append;
    Result<declaration::LeaoPassResult> r = declaration::RunLeaoPass(c_.session, in);
    if (!r.ok()) {
      Error(r.status());
      return false;
    }
    row_ = r->table.rows[r->current];
    recno_ = r->table.recnos[r->current];
    dependants_ = r->dependants;
    pensaom_ = r->outcome.pensaom;
    applied_ = r->outcome.dependants_applied;
    if (!r->outcome.correction.ok() && !correction_told_) {
      correction_told_ = true;
      screen::AVISOSN(tk_, Cp850(r->outcome.correction.message()), 1);
    }
    FillGrid();
    DrawAll();
    return true;
  }

  void FillGrid() {
    for (int k = 1; k <= tax::kCarneKinds; ++k) {
      // Grid row m - 1 holds month m, for months 1..kYearRow, and column k holds kind k.
      for (int m = 1; m <= tax::kYearRow; ++m) (void)grid_.SetNumber(m - 1, k, row_.at(k, m));
    }
    const tax::CarriedTexts t = tax::CarriedValueTexts(vars_.Logical("SO_REC"));
    // The deduction heading depends on the mode, on holder or dependant and on whether any
    // dependants exist. The paid and due headings follow SO_REC.
    grid_.column(tax::kDeductions).heading =
        Cp850(tax::DeductionHeading(mode_, titular_, dependants_ > 0));
    grid_.column(tax::kPaid).heading = Cp850(t.paid_heading);
    grid_.column(tax::kDue).heading = Cp850(t.due_heading);
  }

  screen::Attr Attr() const { return static_cast<screen::Attr>(tk_.colours().COR_TEL1); }

  void DrawAll() {
    const screen::Attr a = Attr();
    // Rows 1 to 24 are blanked across the full width before anything is drawn, so no text from the
    // previous mode or person stays on screen.
    tk_.Fill(1, 0, 24, 79, ' ', a);
    tk_.Write(kRowTitle, 1, Cp850(kTitle), a);
    if (titular_) {
      tk_.Write(kRowPerson, 1, Cp850("Rendimento do Titular"), a);
    } else {
      tk_.Write(kRowPerson, 1, Cp850("Dependente CPF ") + core::PoePonto(cpfdepen_) + " " + name_,
                a);
    }
    tk_.Write(kRowModes, 1, Cp850(kModes), a);
    DrawMode();
    tk_.Fill(kLeaoGridTop, 0, kLeaoGridTop, 79, 0xC4, a);  // "─"
    DrawFooter();
    tk_.SetStatusLine(Cp850(tax::CarriedValueTexts(vars_.Logical("SO_REC")).status_line));
    // While the grid runs, the live browser draws itself with its own cursor and scroll. Otherwise
    // a throwaway browser with the same base options draws the table.
    if (browser_) {
      browser_->Draw();
    } else {
      // Before and after the grid runs, the table stands as it was computed.
      entry::GridBrowser still(tk_, grid_, kLeaoGridTop, 0, kGridBottom, 79, BaseOptions());
      still.Draw();
    }
    tk_.Flush();
  }

  void DrawMode() {
    tk_.Write(kRowMode, 1, Cp850("PREENCHIMENTO ATUAL: " + tax::FillModeText(mode_)), Attr());
  }

  void DrawFooter() {
    const screen::Attr a = Attr();
    for (int r = kRowTotals; r <= kRowLetter; ++r) tk_.Fill(r, 0, r, 79, ' ', a);
    tk_.Write(kRowTotals, 0, Cp850(kTotalsLine), a);
    tk_.Write(kRowTypes, 0, Cp850(kTypesLine), a);
    tk_.Write(kRowLetter, 0, Cp850(kLetterLine), a);
    // The INSS total is CARNEINSS for the holder and CARNEDEPEN for a dependant.
    tk_.Write(kRowTotals, 13, CellMoney(vars_.Number(titular_ ? "CARNEINSS" : "CARNEDEPEN")), a);
    // The holder sees pension and applied dependants in modes 1 and 3. In modes 2 and 4 only the
    // dependants' share, split from the row by SplitYear, is shown.
    if (titular_ && !IsTypedMode(mode_)) {
      tk_.Write(kRowTotals, 32, CellMoney(pensaom_), a);
      tk_.Write(kRowTotals, 56, CellMoney(applied_), a);
    } else if (titular_) {
      tk_.Write(kRowTotals, 56, CellMoney(tax::SplitYear(row_, dependants_).dependants), a);
    }
    std::optional<tax::TypeFooterValues> types;
    // In modes 2 and 4, work, rent and other come from the type letter applied to I13_03 or
    // I13_04. Otherwise they are the three TOT variables of the person.
    if (IsTypedMode(mode_)) {
      tk_.Write(kRowLetter, kLetterCol, std::string(1, FirstLetter(vars_.Text("TIPO_PF"))), a);
      types = tax::TypeFooter(FirstLetter(vars_.Text("TIPO_PF")),
                              vars_.Number(titular_ ? "I13_03" : "I13_04"));
    } else {
      const char* const* names = titular_ ? kTitularTypes : kDependantTypes;
      types = tax::TypeFooterValues{vars_.Number(names[0]), vars_.Number(names[1]),
                                    vars_.Number(names[2])};
    }
    if (types) {
      tk_.Write(kRowTypes, 10, CellMoney(types->work), a);
      tk_.Write(kRowTypes, 30, CellMoney(types->rent), a);
      tk_.Write(kRowTypes, 49, CellMoney(types->other), a);
    }
    const core::Date payment = c_.station.today.IsBlank() ? core::Date()
                                                          : tax::DfPagto(c_.station.today);
    tk_.Write(kRowTypes, 63, "Pagto " + Dmy(payment), a);
    if (!selic_.empty()) {
      // The newest month among the Selic rows is shown as its name and a two-digit, zero-padded
      // year.
      core::YearMonth newest = selic_.front().month;
      for (const tax::SelicRow& s : selic_) newest = std::max(newest, s.month);
      char yy[4];
      std::snprintf(yy, sizeof yy, "%02d", newest.year() % 100);
      tk_.Write(kRowLetter, 55,
                std::string("Selic ") + kAsciiMonthNames[newest.month() - 1] + " " + yy, a);
    }
  }

  // ---- the grid ----------------------------------------------------------------

  static entry::GridOptions BaseOptions() {
    // The still drawing and the running grid share these options, so the table looks the same
    // before, during and after editing.
    entry::GridOptions o;
    o.frozen = 1;
    o.footing_separator = true;
    o.end_limit = tax::kPaid;
    return o;
  }

  Result<entry::GridExit> RunGrid() {
    entry::GridOptions o = BaseOptions();
    o.clip = &entry_.state.CLIPTEX;
    o.commands = entry_.state.commands;
    // The grid ends when either the screen state or the entry state asks the program to exit.
    o.exit_requested = [this] { return c_.state.lsai || entry_.state.LSAI; };
    // The browser's 0-based row becomes the 1-based month that CarneCellEditable expects.
    o.can_edit = [this](const entry::GridModel&, int row, int col) {
      return tax::CarneCellEditable(mode_, row + 1, col);
    };
    // Every value is refused to the browser. CellTyped applies the value to row_ under its own
    // rules, and the cell then shows what FillGrid takes from row_.
    o.check = [this](entry::GridBrowser&, int row, int col, const screen::EditValue& v) {
      if (const Decimal* d = std::get_if<Decimal>(&v)) CellTyped(row + 1, col, *d);
      return entry::CellVerdict::kReject;  // written here, with its rules
    };
    o.on_key = [this](entry::GridBrowser& g, const Key& k) { return OnKey(g, k); };
    // The browser lives only in this call. Closing clears browser_ and grid_open_ on every way
    // out, so DrawAll never reaches a browser that no longer exists.
    entry::GridBrowser browser(tk_, grid_, kLeaoGridTop, 0, kGridBottom, 79, o);
    browser_ = &browser;
    grid_open_ = true;
    struct Closing {
      LeaoScreen& s;
      ~Closing() {
        s.browser_ = nullptr;
        s.grid_open_ = false;
      }
    } closing{*this};
    DrawAll();
    return browser.Run();
  }

  // Records the cursor column for the inverse pass before any key is handled. Keys this screen
  // does not take return kNotMine and go to the browser.
  entry::GridKeyAction OnKey(entry::GridBrowser& g, const Key& k) {
    grid_col_ = g.col();
    if (k == Key::Alt('A')) {
      SetMode(tax::NextFillMode(mode_), /*explain=*/true);
      return entry::GridKeyAction::kHandled;
    }
    if (k.type == KeyType::kAlt && k.code >= '1' && k.code <= '4') {
      // Alt+'1'..'4' becomes FillMode 1..4 by subtracting '0'.
      SetMode(static_cast<FillMode>(k.code - '0'), false);
      return entry::GridKeyAction::kHandled;
    }
    if (k == Key::Alt('N')) {
      MudaLeao();
      return entry::GridKeyAction::kHandled;
    }
    if (k.type == KeyType::kClick) {
      if (std::optional<FillMode> m = ModeClicked(k)) {
        SetMode(*m, false);
        return entry::GridKeyAction::kHandled;
      }
      if (CarriedHeadingClicked(g, k)) {
        MudaLeao();
        return entry::GridKeyAction::kHandled;
      }
      return entry::GridKeyAction::kNotMine;
    }
    if (k == Key::Alt('T') || k == Key::Alt('X') || k == Key::Alt('Z')) {
      return RunDeclarationKey(c_, k) ? entry::GridKeyAction::kLeave
                                      : entry::GridKeyAction::kHandled;
    }
    // Enter, a double click or a printable character opens the detail entry, but only outside
    // modes 2 and 4 and only on columns kFromIndividuals..kPaid.
    const bool opens = k.type == KeyType::kEnter || k.type == KeyType::kDoubleClick ||
                       (k.is_char() && k.byte() >= 32);
    if (opens && !IsTypedMode(mode_) && g.col() >= tax::kFromIndividuals && g.col() <= tax::kPaid) {
      OpenDetail(g.col(), g.row() + 1);
      return entry::GridKeyAction::kHandled;
    }
    return entry::GridKeyAction::kNotMine;
  }

  // The search runs on the code page 850 line because there each letter is one byte, so the byte
  // index equals the screen cell. The line is written from column 1, so the digit sits at 1 + at +
  // 1. Example: "ALT A Troca " is 12 cells, so "(1)" is at index 12 and its digit is at column 14.
  std::optional<FillMode> ModeClicked(const Key& k) const {
    if (k.row != kRowModes) return std::nullopt;
    const std::string line = Cp850(kModes);
    for (int m = 1; m <= 4; ++m) {
      const size_t at = line.find("(" + std::to_string(m) + ")");
      if (at != std::string::npos && k.col == 1 + static_cast<int>(at) + 1) {
        return static_cast<FillMode>(m);
      }
    }
    return std::nullopt;
  }

  // A click counts when it falls on the heading row within the shown width of the kPaid or kDue
  // column, at the column positions of the current row.
  bool CarriedHeadingClicked(entry::GridBrowser& g, const Key& k) const {
    if (k.row != kRowHeadings) return false;
    for (int col : {static_cast<int>(tax::kPaid), static_cast<int>(tax::kDue)}) {
      std::optional<std::pair<int, int>> at = g.CellPosition(g.row(), col);
      if (!at) continue;
      const int width = grid_.column(col).DisplayWidth();
      if (k.col >= at->second && k.col < at->second + width) return true;
    }
    return false;
  }

  // The mode is stored in CAL_AUTO. Only the inverse mode recomputes at once; the other modes just
  // refill the headings and redraw.
  void SetMode(FillMode m, bool explain) {
    mode_ = m;
    vars_.SetNumber("CAL_AUTO", Decimal::FromInt(static_cast<int>(m)));
    if (m == FillMode::kInverse) Recompute();
    FillGrid();
    DrawAll();
    if (explain) {
      std::vector<std::string> lines;
      for (const std::string& l : tax::FillModeExplanation(m)) lines.push_back(Cp850(l));
      screen::AVISOSN(tk_, lines, 1, {}, Cp850("PRENCHIMENTO ATUAL (" + tax::FillModeText(m)));
    }
  }

  // MUDA_LEAO.
  void MudaLeao() {
    // SO_REC is flipped and recomputed before the box, so the box explains the new setting over an
    // updated table.
    const bool so_rec = !vars_.Logical("SO_REC");
    vars_.SetLogical("SO_REC", so_rec);
    Recompute();
    const tax::CarriedTexts t = tax::CarriedValueTexts(so_rec);
    std::vector<std::string> lines;
    for (const std::string& l : t.box) lines.push_back(Cp850(l));
    screen::AVISOSN(tk_, lines, 1, {}, Cp850("Modo de preenchimento"));
  }

  void OpenDetail(int kind, int month) {
    entry::AppendPresets& presets = entry_.state.presets;
    presets.income_kind = kKindLetters[kind - 1];
    // The paid profile serves kinds from kDeductions on. The ledger profile serves the cash-book
    // mode for kinds up to kCashBook. Every other case uses the monthly profile.
    const bool ledger = mode_ == FillMode::kCashBookLedger && kind <= tax::kCashBook;
    const int profile = kind >= tax::kDeductions ? entry::kLeaoPaidProfile
                        : ledger                 ? entry::kLeaoLedgerProfile
                                                 : entry::kLeaoMonthlyProfile;
    Result<Key> left = entry::EDITA(entry_, profiles_, profile, month);
    if (!left.ok()) Error(left.status());
    // The pass runs even when EDITA failed, so the table reflects whatever was stored.
    Recompute();
  }

  // A value typed into a cell in modes 2 and 4 (the deduction column after
  // CONF_CARNE): the month's due, the column's total and the correction; the
  // row is stored at once.
  void CellTyped(int month, int kind, Decimal value) {
    // Deduction values go through ConfCarne first. A refused value shows its box and stores
    // nothing. In the ask case "S" takes if_yes and any other answer takes if_no. In the keep case
    // if_yes is taken without asking.
    if (kind == tax::kDeductions) {
      const tax::DeductionEntry e = tax::ConfCarne(value, titular_, dependants_);
      std::vector<std::string> lines;
      for (const std::string& l : e.message) lines.push_back(Cp850(l));
      switch (e.action) {
        case tax::DeductionEntry::kRefused:
          screen::AVISOSN(tk_, lines, 1);
          return;
        case tax::DeductionEntry::kAsk:
          value = screen::AVISOSN(tk_, lines, 2) == "S" ? e.if_yes : e.if_no;
          break;
        case tax::DeductionEntry::kKeep:
          value = e.if_yes;
          break;
      }
    }
    tax::CarneSetting setting;
    setting.dependants = dependants_;
    setting.today = c_.station.today;
    setting.payment = c_.station.today.IsBlank() ? core::Date() : tax::DfPagto(c_.station.today);
    setting.selic = selic_;
    (void)tax::CarneCellTyped(row_, mode_, month, kind, value, setting);  // kind 7 stays 0
    // For the holder, CARNEINSS is refreshed from the social-security part of the changed row.
    if (titular_) {
      vars_.SetNumber("CARNEINSS", tax::SplitYear(row_, dependants_).social_security);
    }
    tax::GridToVariables(row_, vars_);
    // A row with record number 0 has no stored record and is not written. Lock and cancel failures
    // stay silent because their box has already been shown.
    if (recno_.value != 0) {
      Status st =
          declaration::WriteCarneRow(c_.session.ctx(), *c_.session.WorkCopy(12), recno_, row_);
      if (!st.ok() && !st.IsLocked() && !st.IsCancelled()) Error(st);
    }
    FillGrid();
    DrawAll();
  }

  // Step 7: the titular's type letter, CHECK_LETRA kind 1.
  void AskLetter() {
    const screen::Attr a = static_cast<screen::Attr>(tk_.colours().COR_PEGA);
    // CODAT and CDPRO read as empty when the declaration has no such variables.
    const std::string codat = vars_.Has("CODAT") ? vars_.Text("CODAT") : "";
    const std::string cdpro = vars_.Has("CDPRO") ? vars_.Text("CDPRO") : "";
    for (;;) {
      tk_.Write(kRowLetter, kLetterCol, std::string(1, FirstLetter(vars_.Text("TIPO_PF"))), a);
      tk_.SetCursor(kRowLetter, kLetterCol);
      tk_.ShowCursor(true);
      tk_.Flush();
      const Key k = tk_.WaitKey();
      // Enter, Esc, Tab, Shift Tab and the menu key end the question and keep the letter as it is;
      // other non-character keys are ignored.
      if (!k.is_char()) {
        if (k.type == KeyType::kEnter || k.type == KeyType::kEsc || k.type == KeyType::kTab ||
            k.type == KeyType::kShiftTab || k.type == KeyType::kMenu) {
          break;
        }
        continue;
      }
      // The upper-case byte is used when the key has one.
      const char letter = static_cast<char>(k.upper_byte() ? k.upper_byte() : k.byte());
      const tax::LetterCheck check = tax::CheckDeclarationType(letter, mode_, codat, cdpro);
      if (!check.message.empty()) {
        std::vector<std::string> lines;
        for (const std::string& l : check.message) lines.push_back(Cp850(l));
        screen::AVISOSN(tk_, lines, 1);
      }
      // Messages are shown even for an accepted letter. A refused letter asks again.
      if (check.accepted) {
        vars_.SetText("TIPO_PF", std::string(1, letter));
        break;
      }
    }
    tk_.ShowCursor(false);
    DrawFooter();
  }

  void Error(const Status& st) {
    if (st.IsLocked() || st.IsCancelled()) return;  // the lock's box has been shown
    screen::AVISOSN(tk_, std::vector<std::string>{st.ToString()}, 8);
  }

  // The footer's work, rent and other totals in modes 1 and 3, in that order.
  static constexpr const char* kTitularTypes[] = {"TOTTRABT", "TOTALUGT", "TOTOUTRT"};
  static constexpr const char* kDependantTypes[] = {"TOTTRABD", "TOTALUGD", "TOTOUTRD"};

  ScreenContext& c_;
  screen::Toolkit& tk_;
  declaration::DeclarationVars& vars_;
  const entry::ProfileRegistry& profiles_;
  entry::EntryContext& entry_;
  entry::GridModel grid_;
  entry::GridBrowser* browser_ = nullptr;
  bool grid_open_ = false;
  int grid_col_ = 1;

  bool titular_ = true;
  std::string cpfdepen_, name_;
  FillMode mode_ = FillMode::kIndividual;
  tax::CarneRow row_;
  // Record number 0 means the row has no stored record yet.
  store::RecNo recno_{0};
  int dependants_ = 0;
  Decimal pensaom_, applied_;
  std::vector<tax::SelicRow> selic_;
  bool correction_told_ = false;
};

}  // namespace

screen::Key RunCarneLeaoScreen(ScreenContext& c, const entry::ProfileRegistry& profiles,
                               entry::EntryContext& entry) {
  // Each run builds a new LeaoScreen, so the mode, the row and the correction notice start again
  // every time the screen opens.
  return LeaoScreen(c, profiles, entry).Run();
}

void RegisterCarneLeaoProfiles(entry::ProfileRegistry& profiles) {
  entry::LeaoListRules rules;
  rules.dollar_rates = tax::kDollarRate;
  rules.base_year = tax::kBaseYear;
  // Type letters typed in the detail lists are checked with CheckLineType against the payer and
  // beneficiary of the line.
  rules.check_type = [](char letter, std::string_view payer, std::string_view beneficiary) {
    const tax::LetterCheck c = tax::CheckLineType(letter, payer, beneficiary);
    return entry::TypeLetterAnswer{c.accepted, c.message};
  };
  entry::RegisterLeaoProfiles(profiles, std::move(rules));
}

void RegisterCarneLeaoScreen(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                             entry::EntryContext& entry) {
  // The profiles are registered before the screen. The lambda holds profiles and entry by
  // reference, so both must outlive the registry.
  RegisterCarneLeaoProfiles(profiles);
  screens.RegisterScreen(kScreenCarneLeao, [&profiles, &entry](ScreenContext& c) {
    return RunCarneLeaoScreen(c, profiles, entry);
  });
}

}  // namespace dodu::shell
