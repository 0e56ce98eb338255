/*
 * Runs the cash-balance screen. On entry the annual calculation runs through the ports, the
 * balance figures are derived from the declaration rows and the typed values, and the result is
 * drawn. A screen::Form then edits a small set of typed values; the VALID of each one recomputes
 * and redraws the balance. BalanceVariables adds a local CONFERE flag, seeded from
 * BalanceRunState::conference and written back to it when the form ends. The form's callbacks can
 * only return bool, so a failing Status is kept in failure_. Run returns it after the form ends,
 * and the field hints refuse entry while it is set. Alt F1 to F9 open detail windows, Ctrl Enter
 * edits the upkeep expenses, and the caller's hot keys come after those.
 */
#include "shell/internal/balance_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/time_helpers.h"
#include "declaration/settings_defaults.h"
#include "screen/colour.h"
#include "screen/form.h"
#include "screen/message_box.h"
#include "shell/internal/screen_helpers.h"
#include "tax/annual_calc.h"
#include "tax/balance_view.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;

using screen_helpers::kMoney;
// 'z' form: zero shows blank, as the fee and charge do when absent.
constexpr const char* kFeeMoney = "@Ez 99,999,999.99";
constexpr const char* kIndex = "@EZ 999.99";  // a decimal comma, as every amount
constexpr const char* kSize = "@Ez 999,999";

// Two columns of labels and values; row n of the table at screen row
// kFirstRow + n - 1.
constexpr int kHeadRow = 1, kFirstRow = 2;
// Label and value columns: receipts on the left, expenses on the right.
constexpr int kReceiptLabel = 0, kReceiptValue = 24;
constexpr int kExpenseLabel = 40, kExpenseValue = 65;
constexpr int kSomagCol = 23, kOnlyDiscountCol = 64;
constexpr int kResultRow = 14, kIndexCol = 53;
constexpr int kAlertRow = 19, kFeeRow = 20, kChargeRow = 21;

// The footer lines with the gaps their values fill (columns counted on the
// texts as shown).
constexpr const char* kAlertText =
    "Para Detalhes da conta use AltF(nro)   Alertar quando o saldo atingir a    % ";
constexpr int kAlertCol = 72;
constexpr const char* kFeeText = "Tempo gasto           Espaço        Kb Valor a calculado R$";
// Each value is written over the blank gap in kFeeText that starts at its column.
constexpr int kElapsedCol = 12, kSizeCol = 29, kFeeCol = 59;
constexpr const char* kChargeText = " Conferir a declaração (SNA)           Valor a cobrar    R$";
constexpr int kFlagCol = 29, kChargeCol = 60;

// Example: table row 1 is screen row 2, and RowOf(kResultRow) = RowOf(14) = 15.
int RowOf(int n) { return kFirstRow + n - 1; }

// Looks only at the first character, so "Sim" and "S" both count for 'S'. A missing or empty
// variable is false.
bool FlagIs(const core::Variables& vars, const char* name, char letter) {
  if (!vars.Has(name)) return false;
  const std::string& t = vars.Text(name);
  return !t.empty() && t[0] == letter;
}

// A missing variable reads as zero.
Decimal NumberOr0(const core::Variables& vars, const char* name) {
  return vars.Has(name) ? vars.Number(name) : Decimal();
}

using screen_helpers::Cp850Lines;

// The declaration variables and the screen's own conference flag.
class BalanceVariables final : public screen::DeclarationVariables {
 public:
  // CONFERE exists only in this wrapper's local store, not among the declaration variables.
  BalanceVariables(core::Variables& vars, char flag) : DeclarationVariables(vars) {
    Define("CONFERE", std::string(1, flag));
  }
  // Gives a space when the flag is missing, isn't text or is empty.
  char Flag() const {
    auto v = local().Get("CONFERE");
    if (!v.ok() || !std::holds_alternative<std::string>(*v)) return ' ';
    const std::string& s = std::get<std::string>(*v);
    return s.empty() ? ' ' : s[0];
  }
  void SetFlag(char c) { (void)local().Set("CONFERE", std::string(1, c)); }
};

class BalanceScreen {
 public:
  BalanceScreen(screen::Toolkit& tk, core::Variables& vars, BalanceScreenPorts& ports,
                BalanceRunState& state, std::vector<screen::HotKey> hot_keys)
      : tk_(tk), vars_(vars), ports_(ports), state_(state), store_(vars, state.conference),
        extra_keys_(std::move(hot_keys)) {}

  // Enter must succeed first. If it fails, the form never opens and that status is returned.
  Result<BalanceScreenResult> Run() {
    DODU_RETURN_IF_ERROR(Enter());
    // Automatic conference ('A') checks the declaration as soon as the screen opens, then redraws
    // over the checker's output.
    if (state_.conference == 'A' && ports_.check_declaration) {
      ports_.check_declaration();
      Draw();
    }
    screen::FormOptions options;
    options.hot_keys = HotKeys();
    options.esc_keeps_left_fields = true;  // Esc leaves the screen as Tab does
    // Stored before DrawTypedValues, which walks fields_.
    fields_ = Fields();
    DrawTypedValues();
    screen::Form form(tk_, store_, fields_, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
    // A failure stored by a callback wins over the form's result, and the flag is not written
    // back.
    if (!failure_.ok()) return failure_;
    state_.conference = store_.Flag();
    switch (r.end) {
      case screen::FormEnd::kExitKey:
        return BalanceScreenResult{BalanceScreenEnd::kExitKey, r.key};
      case screen::FormEnd::kEscaped:
        // Esc put back what was typed: the balance follows it again.
        DODU_RETURN_IF_ERROR(Recompute(false));
        return BalanceScreenResult{BalanceScreenEnd::kEscaped, r.key};
      case screen::FormEnd::kMenu:
        return BalanceScreenResult{BalanceScreenEnd::kMenu, r.key};
      // Every other way of ending the form counts as saved.
      default:
        return BalanceScreenResult{BalanceScreenEnd::kSaved, r.key};
    }
  }

 private:
  // On entry the whole calculation runs (the carnê-leão figures, the payment
  // totals and the taxable income fresh), then the balance is drawn.
  Status Enter() {
    // A failed calculation is shown in a box and returned, so the screen never opens on stale
    // figures.
    if (ports_.calc.calculate) {
      Result<tax::AnnualOutcome> out = ports_.calc.calculate(vars_, 0);
      if (!out.ok()) {
        screen::AVISOSN(tk_, std::vector<std::string>{out.status().message()}, 8);
        return out.status();
      }
    }
    DODU_ASSIGN_OR_RETURN(tax::DeclarationRows rows, ReadRows());
    figures_ = declaration::ApplyCashBalance(vars_, rows);
    Draw();
    return Status::Ok();
  }

  Result<tax::DeclarationRows> ReadRows() {
    // With no rows port, the balance is computed from the typed values alone.
    if (!ports_.calc.rows) return tax::DeclarationRows{};
    return ports_.calc.rows();
  }

  // MOS_BALAN: the balance again from the rows and the typed values.
  Status Recompute(bool draw) {
    DODU_ASSIGN_OR_RETURN(tax::DeclarationRows rows, ReadRows());
    figures_ = declaration::ApplyCashBalance(vars_, rows);
    if (draw) Draw();
    return Status::Ok();
  }

  Decimal Fee() const {
    // Without a timer port the elapsed time is zero, so the fee depends on size and the minimum.
    const int64_t seconds = ports_.working_seconds ? ports_.working_seconds() : 0;
    return tax::DeclarationFee(NumberOr0(vars_, "TAM_USO"), seconds, ports_.fees.per_kilobyte,
                               ports_.fees.per_minute, ports_.fees.minimum);
  }

  void Draw() {
    const int64_t seconds = ports_.working_seconds ? ports_.working_seconds() : 0;
    DrawBalanceScreen(tk_, vars_, figures_, core::SegHora(seconds), Fee());
    DrawTypedValues();
  }

  // The typed values where their fields stand (the form paints the one being
  // edited over them).
  void DrawTypedValues() {
    // Skips the fields whose hints would refuse entry (SO_SIMPLES without the standard discount,
    // SOMAG with no deferred value), so a value that can't be edited is not shown.
    const screen::Attr attr = screen::FormOptions().inactive_attr;
    for (const screen::FormField& f : fields_) {
      Result<screen::EditValue> v = store_.Get(f.name);
      if (!v.ok()) continue;
      if (f.name == "SO_SIMPLES" && !FlagIs(vars_, "USAPADRAO", 'S')) continue;
      if (f.name == "SOMAG" && NumberOr0(vars_, "VALFUTUR").IsZero()) continue;
      if (const auto* d = std::get_if<core::Decimal>(&*v)) {
        tk_.Write(f.row, f.col, core::Transform(*d, f.picture), attr);
      } else if (const auto* t = std::get_if<std::string>(&*v)) {
        tk_.Write(f.row, f.col, t->substr(0, 1), attr);
      }
    }
  }

  // VALID of a typed value: the balance again.
  std::function<bool(screen::VariableStore&, screen::ActiveField&)> Recomputes() {
    // Always accepts the value; a failed recompute is kept in failure_ and stops the later fields.
    return [this](screen::VariableStore&, screen::ActiveField&) {
      failure_ = Recompute(true);
      return true;
    };
  }
  // The flag is uppercased in place before it is checked. A refused answer keeps the cursor on the
  // field, while any other answer is saved to the run state at once.
  bool FlagValid() {
    const char flag = static_cast<char>(std::toupper(static_cast<unsigned char>(store_.Flag())));
    store_.SetFlag(flag);
    tax::ConferenceAnswer answer = tax::ConferenceFlag(flag);
    if (!answer.message.empty()) screen::AVISOSN(tk_, Cp850Lines(answer.message), 1);
    switch (answer.action) {
      case tax::ConferenceAnswer::kRefused:
        return false;
      case tax::ConferenceAnswer::kCheckNow:
        if (ports_.check_declaration) {
          ports_.check_declaration();
          Draw();
        }
        break;
      default:
        break;
    }
    state_.conference = flag;
    return true;
  }

  std::vector<screen::FormField> Fields() {
    auto simplified = [this] { return FlagIs(vars_, "USAPADRAO", 'S'); };
    auto deferred = [this] { return !NumberOr0(vars_, "VALFUTUR").IsZero(); };
    // Each hint also acts as the field's entry condition. It refuses every field once failure_ is
    // set, which lets the form fall through to the end.
    auto hint = [this](const char* text) {
      return [this, text](screen::VariableStore&) {
        tk_.SetStatusLine(Cp850(text));
        return failure_.ok();
      };
    };
    auto hint_if = [this](const char* text, std::function<bool()> extra) {
      return [this, text, extra](screen::VariableStore&) {
        if (!failure_.ok() || !extra()) return false;
        tk_.SetStatusLine(Cp850(text));
        return true;
      };
    };
    // Kept in a member because the hint captures only its c_str pointer, which must stay valid
    // after Fields returns.
    earlier_hint_ = "Impostos pagos p/ Receita em 20" + std::to_string((declaration::kNanoAtual - 1) % 100) +
                    " como IRPF, G.Capital atrasado, etc";
    return {
        {RowOf(3), kOnlyDiscountCol, "SO_SIMPLES", "!", 1,
         hint_if("Se S o BALANÇO usa como despesa só desconto padrão. Se N usa todas lançadas",
                 simplified),
         Recomputes()},
        {RowOf(13), kReceiptValue, "OUTREC", kMoney, 0,
         hint("Informe receitas não previstas ou valor p/compensar despesas."), Recomputes()},
        {RowOf(14), kSomagCol, "SOMAG", "!", 1,
         hint_if("Informe com S (sim) ou N (não) deseja a soma desse valor como receita.",
                 deferred),
         Recomputes()},
        {RowOf(2), kExpenseValue, "IMPOANTER", kMoney, 0, hint(earlier_hint_.c_str()),
         Recomputes()},
        {RowOf(5), kExpenseValue, "DESPNAO", kMoney, 0,
         hint("Tecle Ctrl Enter para editar as despesas para a manutenção dos bens."),
         Recomputes()},
        {RowOf(6), kExpenseValue, "PREJVEN1", kMoney, 0,
         hint("Informe os prejuízos na vendas bens de pequeno valor que não tenha feito Ganho de "
              "Capital."),
         Recomputes()},
        {RowOf(12), kExpenseValue, "OUTRDES", kMoney, 0,
         hint("Informe valor de gastos usuais para sua manutenção."), Recomputes()},
        {kAlertRow, kAlertCol, "INDALERTA", "99", 0, hint("Informe o percentual para o alerta."),
         Recomputes()},
        {kChargeRow, kChargeCol, "VALOREC", kFeeMoney, 0,
         hint("Informe o valor a ser cobrado por essa declaração."), nullptr},
        {kChargeRow, kFlagCol, "CONFERE", "!", 1,
         hint("Digite S para conferir, N para Não ou A para conferência automática."),
         [this](screen::VariableStore&, screen::ActiveField&) { return FlagValid(); }},
    };
  }

  // The detail windows and the wealth-sign list, then the declaration's own
  // keys (those the screen uses for itself left out).
  std::vector<screen::HotKey> HotKeys() {
    // Screen keys go first, so a caller's key that matches one of them is dropped.
    std::vector<screen::HotKey> keys;
    for (int n = 1; n <= 9; ++n) {
      keys.push_back({screen::Key::AltF(n), [this, n](screen::Toolkit&, screen::VariableStore&,
                                                      screen::ActiveField&) {
                        Detail(n);
                        return screen::HotKeyAction::kContinue;
                      }});
    }
    keys.push_back({screen::Key::CtrlEnter(),
                    [this](screen::Toolkit&, screen::VariableStore&, screen::ActiveField& field) {
                      // Ctrl Enter acts only on DESPNAO; on any other field it does nothing.
                      if (field.name() == "DESPNAO") Upkeep(field);
                      return screen::HotKeyAction::kContinue;
                    }});
    for (screen::HotKey& k : extra_keys_) {
      const bool taken = std::any_of(keys.begin(), keys.end(),
                                     [&](const screen::HotKey& mine) { return mine.key == k.key; });
      if (!taken) keys.push_back(std::move(k));
    }
    // The caller's keys were moved out, so a second call would return only the screen's own.
    extra_keys_.clear();
    return keys;
  }

  // No port: nothing happens. An error is shown. An empty answer keeps DESPNAO as it is. The
  // balance is recomputed and redrawn in every case that reaches the end.
  void Upkeep(screen::ActiveField& field) {
    if (!ports_.upkeep) return;
    Result<std::optional<Decimal>> total = ports_.upkeep();
    if (!total.ok()) {
      screen::AVISOSN(tk_, std::vector<std::string>{Cp850(total.status().message())}, 8);
    } else if (total->has_value()) {
      vars_.SetNumber("DESPNAO", **total);
      (void)field.set_value(**total);
    }
    failure_ = Recompute(true);
  }

  // Any n outside 1 to 8, including 9, gives the expenses window.
  tax::DetailWindow WindowOf(int n) {
    const tax::CashBalance& b = figures_.balance;
    switch (n) {
      case 1:
        return tax::TaxableDetail(vars_, b);
      case 2:
        return tax::ExemptDetail(vars_, b);
      case 3:
        return tax::ExclusiveDetail(vars_, figures_.income, b);
      case 4: {
        std::vector<std::array<Decimal, 12>> line14;
        if (ports_.variable_income) {
          Result<std::vector<std::array<Decimal, 12>>> r = ports_.variable_income();
          // The failure is stored and an empty window returned; Detail then stops without showing
          // a box.
          if (!r.ok()) {
            failure_ = r.status();
            return {};
          }
          line14 = std::move(*r);
        }
        return tax::VariableIncomeDetail(line14, b);
      }
      case 5:
        return tax::SpouseDetail(vars_, b);
      case 6:
        return GainsDetail(vars_, b);
      case 7:
        return tax::PatrimonyDetail(figures_.assets, b);
      case 8:
        return tax::TaxesDetail(vars_, b);
      default:
        return tax::ExpensesDetail(vars_, figures_.payments, figures_.payment_lines,
                                   figures_.inputs, b);
    }
  }

  // Alt F6 from the capital-gain figures as the gains computation stored them.
  static tax::DetailWindow GainsDetail(const core::Variables& vars, const tax::CashBalance& b) {
    // The window is empty when entries, this year's cost and earlier cost are all zero. ISENTNAO
    // and VALFUTUR alone don't fill it.
    tax::DetailWindow w;
    const Decimal entries = NumberOr0(vars, "ENTRADGP");
    const Decimal this_year = NumberOr0(vars, "CUSTOANO");
    const Decimal earlier = NumberOr0(vars, "CUSTOANT");
    if (entries.IsZero() && this_year.IsZero() && earlier.IsZero()) {
      w.nothing = true;
      return w;
    }
    w.expense_window = true;
    auto receipt = [&](const char* label, const Decimal& v) {
      // Receipt rows leave the expenses share at zero and give only the share of total receipts.
      w.rows.push_back({label, v, Decimal(), tax::ShareOf(v, b.receipts)});
    };
    auto expense = [&](const char* label, const Decimal& v) {
      w.rows.push_back({label, v, tax::ShareOf(v, b.expenses), tax::ShareOf(v, b.receipts)});
    };
    receipt("Total das entradas no Ganho de Capital", entries);
    w.rows.push_back({});
    expense("Total do custo no ano dos Bens Vendidos", this_year);
    w.rows.push_back({});
    expense("Total do custo dos Bens Baixados", earlier);
    w.rows.push_back({"-------------------------------", Decimal(), Decimal(), Decimal()});
    receipt("Total Abatimento de Isentos e Tributado", NumberOr0(vars, "ISENTNAO"));
    receipt("Valor a receber no Ganho de capital", NumberOr0(vars, "VALFUTUR"));
    return w;
  }

  // An empty window gets the "nothing" notice. The whole screen is saved and restored around
  // show_detail, so the port may draw anywhere.
  void Detail(int n) {
    tax::DetailWindow w = WindowOf(n);
    if (!failure_.ok()) return;
    if (w.nothing || w.rows.empty()) {
      screen::AVISOSN(tk_, std::vector<std::string>{Cp850(tax::DetailWindow::kNothing)}, 1);
      return;
    }
    if (!ports_.show_detail) return;
    screen::SavedRegion under = tk_.Save(0, 0, 24, 79);
    Status s = ports_.show_detail(w);
    tk_.Restore(under);
    if (!s.ok()) screen::AVISOSN(tk_, std::vector<std::string>{Cp850(s.message())}, 8);
  }

  screen::Toolkit& tk_;
  core::Variables& vars_;
  BalanceScreenPorts& ports_;
  BalanceRunState& state_;
  BalanceVariables store_;
  std::vector<screen::HotKey> extra_keys_;
  std::vector<screen::FormField> fields_;
  declaration::BalanceFigures figures_;
  std::string earlier_hint_;
  Status failure_;
};

std::string Amount(const Decimal& d, const char* picture = kMoney) {
  return core::Transform(d, picture);
}

}  // namespace

// Paints the whole balance from the figures alone, without the typed values. Callers draw those
// afterwards, as BalanceScreen::Draw does.
void DrawBalanceScreen(screen::Toolkit& tk, const core::Variables& vars,
                       const declaration::BalanceFigures& f, const std::string& elapsed,
                       const Decimal& fee) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  const auto alert = screen::ColourOr(tk.colours().CORATEN, 0x4F);
  tk.Fill(1, 0, 23, 79, ' ', attr);
  tk.Write(kHeadRow, 6, "R E C E I T A S", attr);
  tk.Write(kHeadRow, 48, "D E S P E S A S", attr);
  const bool final_estate = FlagIs(vars, "DECFINAL", 'S');
  const std::vector<tax::BalanceScreenRow> rows =
      tax::BalanceScreenRows(f.inputs, f.balance, final_estate);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = RowOf(static_cast<int>(i) + 1);
    const tax::BalanceScreenRow& r = rows[i];
    tk.Write(row, kReceiptLabel, Cp850(r.receipt_label), attr);
    if (r.receipt) tk.Write(row, kReceiptValue, Amount(*r.receipt), attr);
    tk.Write(row, kExpenseLabel, Cp850(r.expense_label), attr);
    if (r.expense) tk.Write(row, kExpenseValue, Amount(*r.expense), attr);
  }
  const Decimal alert_percent = NumberOr0(vars, "INDALERTA");
  const tax::ResultLine result = tax::ResultLineOf(f.balance, alert_percent);
  // The result line uses the alert colour when ResultLineOf flags the balance against INDALERTA.
  const screen::Attr result_attr = result.alert ? alert : attr;
  const int row = RowOf(kResultRow);
  tk.Write(row, kExpenseLabel, Cp850(result.label), result_attr);
  tk.Write(row, kIndexCol, core::Transform(result.index, kIndex), result_attr);
  tk.Write(row, kExpenseValue, Amount(result.saldo), result_attr);

  // The footer texts go first. The values are then written over the gaps at their columns.
  tk.Write(kAlertRow, 0, Cp850(kAlertText), attr);
  tk.Write(kFeeRow, 0, Cp850(kFeeText), attr);
  tk.Write(kFeeRow, kElapsedCol, elapsed, attr);
  tk.Write(kFeeRow, kSizeCol, core::Transform(NumberOr0(vars, "TAM_USO"), kSize), attr);
  tk.Write(kFeeRow, kFeeCol, Amount(fee, kFeeMoney), attr);
  tk.Write(kChargeRow, 0, Cp850(kChargeText), attr);
}

Result<BalanceScreenResult> RunBalanceScreen(screen::Toolkit& tk, core::Variables& vars,
                                             BalanceScreenPorts& ports, BalanceRunState& state,
                                             std::vector<screen::HotKey> hot_keys) {
  // The screen object lives only for this call; whatever must persist goes through `state` and
  // `vars`.
  return BalanceScreen(tk, vars, ports, state, std::move(hot_keys)).Run();
}

}  // namespace dodu::shell
