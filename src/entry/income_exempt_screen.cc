// Screen 3: the exempt income form (option 31) with its capital-gains window,
// and the display of the income taxed exclusively (option 32).
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/picture.h"
#include "entry/income_screen.h"
#include "entry/internal/shared.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "tax/income_exempt.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using internal::kMoney;

// kValueCol is where amounts and typed fields sit; kMarkCol holds the two-column mark. Headings
// are cut or padded to kMarkCol - 1 characters, so they end before the mark.
constexpr int kValueCol = 65;
constexpr int kMarkCol = 63;

// Gives a zero Decimal when the variable is absent or not a number, so drawing and sums still work
// when a declaration lacks a field.
Decimal VarNumber(const core::Variables& v, const std::string& name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kNumber ? v.Number(name) : Decimal();
}

struct ExemptLine {
  const char* number;
  const char* heading;
  const char* field;
  // The heading is converted to code page 850 only when drawn.
  const char* mark;  // "*" from screen 1, "**" computed, "" typed
};

// Only entries with an empty mark become typed fields in ExemptScreen. Each entry's row is
// kFirstRow plus its index, so reordering moves both the drawn line and its field. I3_04 is
// numbered "05-08", standing for the four items of GainsWindow.
constexpr ExemptLine kExempt[] = {
    {"01", "Bolsa de Estudo que não representa vantagem ou serviço", "I3_01", "*"},
    {"02", "Bolsa de estudo recebida como doação por Medico residente", "I3_15", "*"},
    {"03", "Capital ou prêmio de seguro pago por morte ou invalidez", "I3_02", ""},
    {"04", "Indenizações p/rescisão ou acidentes de trabalho,PDV, FGTS", "I3_03", "*"},
    {"05", "Ganhos de capitais isentos (tecle enter para editar)", "I3_04", ""},
    {"09", "Lucros e dividendos recebidos pelo titular e dependentes", "I3_05", "*"},
    {"10", "Parcela isenta da reserva remunerada/aposent.Maior 65 anos", "I3_06", "*"},
    {"11", "Pensão,aposentadoria ou reforma  moléstia grave/invalidez", "I3_07", "*"},
    {"12", "Rendimentos de caderneta de poupança e letras hipotecárias", "I3_08", "*"},
    {"13", "Rendimentos de Sócio ou Titular de ME/EPP exceto ProLabor", "I3_09", "*"},
    {"14", "Transferência patrimonial  - doações e heranças", "I3_10", "*"},
    {"15", "Parcela isenta correspondente a atividade rural", "I3_11", "**"},
    {"16", "IR de anos anteriores compensado judicialmente nesse ano", "I3_12", "*"},
    {"17", "75% rend. recebido por servidor no exterior convertido R$", "I3_13", "*"},
    {"18", "Incorporação de reservas ao capital/Bonificação em ações", "I3_14", "*"},
    {"19", "Transferência patrimonial- meações,dissolução soc.conjugal", "I3_17", "*"},
    {"20", "Ganhos liquido em mercado a vista na bolsa até 20mil ao mes", "I3_18", "*"},
    {"21", "Ganhos liquido em ouro, ativo financeiro até 20mil ao mes", "I3_19", "*"},
    {"22", "Recuperação de prejuízos em Renda Variável", "I3_20", "**"},
    {"23", "Rendimentos bruto até 90% transp. carga,trator,terraplan.", "I3_21", ""},
    {"24", "Rendimentos bruto até 40% transporte de passageiros", "I3_22", ""},
    {"25", "Restituição do imposto de renda de anos anteriores", "I3_23", ""},
    {"26", "Outros", "I3_24", "*"}};

// Drawn only by ExclusiveScreen, which has no fields, so its marks are shown and nothing here is
// typed.
constexpr ExemptLine kExclusive[] = {
    {"01", "Décimo terceiro salário", "I4_01", "*"},
    {"02", "Ganhos de capital na alienação de bens e ou direitos", "I4_02", "**"},
    {"03", "Ganhos na alienação bens/aplicações em moeda estrangeira", "I4_11", "**"},
    {"04", "Ganhos na alienação em moeda estrangeira em especie", "I4_12", "**"},
    {"05", "Ganhos líquidos em Renda variável", "I4_03", "**"},
    {"06", "Rendimentos de aplicações financeiras", "I4_04", "*"},
    {"07", "Rendimentos recebidos acumuladamente pelo titular", "I4_05", "**"},
    {"08", "Décimo terceiro salário recebido pelos dependentes", "I4_06", "*"},
    {"09", "Rendimentos recebidos acumuladamente pelos dependentes", "I4_07", "**"},
    {"10", "Juros Sobre Capital Próprio", "I4_08", "*"},
    {"11", "Participação nos Lucros e Resultados", "I4_09", "*"},
    {"12", "Outros", "I4_10", "*"}};

// Row 0 holds the title. The 23 exempt lines take rows 1..23 with their total on row 24, left of
// the footer; the 12 exclusive lines take rows 1..12 with the total on row 13.
constexpr int kFirstRow = 1;

// Writes each full row over the previous one, so it can be called again after every change without
// clearing the screen.
template <size_t N>
void DrawLines(screen::Toolkit& tk, const core::Variables& vars, const ExemptLine (&lines)[N],
               const char* total_field) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  for (size_t i = 0; i < N; ++i) {
    const int row = kFirstRow + static_cast<int>(i);
    const ExemptLine& l = lines[i];
    std::string text = std::string(l.number) + (std::string(l.field) == "I3_04" ? "-08 " : " ") +
                       Cp850(l.heading);
    text.resize(kMarkCol - 1, ' ');
    tk.Write(row, 1, text, attr);
    // The mark is padded to two columns, so a shorter mark still blanks both of them.
    tk.Write(row, kMarkCol, std::string(l.mark) + std::string(2 - std::string(l.mark).size(), ' '),
             attr);
    tk.Write(row, kValueCol, core::Transform(VarNumber(vars, l.field), kMoney), attr);
  }
  const int total_row = kFirstRow + static_cast<int>(N);
  tk.Write(total_row, 1, "Total...", attr);
  tk.Write(total_row, kValueCol, core::Transform(VarNumber(vars, total_field), kMoney), attr);
}

// The capital-gains window of lines 05 .. 08: typed and computed values.
Status GainsWindow(EntryContext& ec, core::Variables& vars) {
  screen::Toolkit& tk = ec.tk;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  constexpr int top = 8, left = 4, bottom = 16, right = 75;
  // The page under the window is saved and restored at the end, so the caller's screen comes back
  // without a redraw.
  const screen::SavedRegion under = tk.Save(top, left, bottom, right);
  struct Part {
    const char* label;
    const char* typed;
    const char* computed;
  };
  // Each item pairs the variable the user types with a computed one shown beside it; only the
  // typed ones become fields.
  const Part parts[] = {{"05.Bens de pequeno valor", "I3_04GCPV", "I3_04GCPVC"},
                        {"06.Único imóvel nos últimos 5 anos", "I3_04UNIC", "I3_04UNICC"},
                        {"07.Outros bens imóveis(Val.Redução)", "I3_04REDU", "I3_04REDUC"},
                        {"08.Moeda extrangeira em espécie", "I3_04EXTR", "I3_04EXTRC"}};
  // Repaints both columns and sums their totals from the variables. Worked: 100 typed on 05 and 50
  // on 06 show an Informado total of 150.
  auto draw = [&]() {
    tk.Fill(top, left, bottom, right, ' ', attr);
    tk.Frame(top, left, bottom, right, attr, "Ganhos de capital");
    tk.Write(top + 1, left + 40, "     Informado      Calculado", attr);
    Decimal typed, computed;
    for (int i = 0; i < 4; ++i) {
      tk.Write(top + 2 + i, left + 2, Cp850(parts[i].label), attr);
      tk.Write(top + 2 + i, left + 40, core::Transform(VarNumber(vars, parts[i].typed), kMoney),
               attr);
      tk.Write(top + 2 + i, left + 40 + 15,
               core::Transform(VarNumber(vars, parts[i].computed), kMoney), attr);
      typed += VarNumber(vars, parts[i].typed);
      computed += VarNumber(vars, parts[i].computed);
    }
    tk.Write(top + 7, left + 2, "Totais", attr);
    tk.Write(top + 7, left + 40, core::Transform(typed, kMoney), attr);
    tk.Write(top + 7, left + 40 + 15, core::Transform(computed, kMoney), attr);
  };
  draw();
  // The store wraps `vars` itself, so each typed value reaches the declaration before
  // GainsExemptSums runs.
  screen::DeclarationVariables store(vars);
  std::vector<screen::FormField> fields;
  for (int i = 0; i < 4; ++i) {
    screen::FormField f;
    f.row = top + 2 + i;
    f.col = left + 40;
    f.name = parts[i].typed;
    f.picture = kMoney;
    // After every field the sums are recomputed and the window repainted; returning true means no
    // value is refused.
    f.valid = [&](screen::VariableStore&, screen::ActiveField&) {
      tax::GainsExemptSums(vars);
      draw();
      return true;
    };
    fields.push_back(std::move(f));
  }
  screen::FormOptions options;
  options.esc_keeps_left_fields = true;  // Esc closes the window: what was typed stays
  screen::Form form(tk, store, fields, options);
  Result<screen::FormResult> r = form.Read();
  // Runs once more after the form, so the sums reflect whatever the form left in the variables
  // however it ended.
  tax::GainsExemptSums(vars);
  tk.Restore(under);
  tk.Flush();
  // Only a form error is passed on; saved and escaped ends both give Ok.
  return r.ok() ? Status::Ok() : r.status();
}

}  // namespace

// Returns Esc when escaped, an empty Key after a save (telling the commands object to MoveOn when
// there is one), and otherwise the key that ended the form, for the screen loop to route.
Result<screen::Key> ExemptScreen(EntryContext& ec, IncomeEnv& env) {
  if (env.vars == nullptr) return Status::Invalid("no declaration is open");
  core::Variables& vars = *env.vars;
  screen::Toolkit& tk = ec.tk;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  tk.Fill(0, 0, 24, 79, ' ', attr);
  tk.Write(0, 1, Cp850("RENDIMENTOS ISENTOS E NÃO TRIBUTÁVEIS"), attr);
  tk.Write(0, 60, "TAB Proxima pagina ", attr);
  tk.Write(24, 11, Cp850("Itens com * lançar na tela F1 ** o programa lança."), attr);
  // Gains sums and then the exempt and exclusive totals are recomputed before drawing, so the
  // I13_44 total follows every change.
  auto redraw = [&]() {
    tax::GainsExemptSums(vars);
    tax::ExemptAndExclusiveTotals(vars);
    DrawLines(tk, vars, kExempt, "I13_44");
  };
  redraw();
  screen::DeclarationVariables store(vars);
  std::vector<screen::FormField> fields;
  // The `valid` callback can only return a bool, so a gains-window error is kept here and returned
  // after the form; a later successful window does not clear it.
  Status window_error;
  for (size_t i = 0; i < std::size(kExempt); ++i) {
    if (kExempt[i].mark[0] != '\0') continue;  // filled elsewhere, never typed here
    screen::FormField f;
    f.row = kFirstRow + static_cast<int>(i);
    f.col = kValueCol;
    f.name = kExempt[i].field;
    f.picture = kMoney;
    // Captured by value; the other captures are references to locals that live until Read returns.
    const bool gains = f.name == "I3_04";
    // On I3_04 the typed amount is not final: the gains window opens, and the field then shows
    // I3_04 as recomputed from the window. No value is ever refused.
    f.valid = [&, gains](screen::VariableStore&, screen::ActiveField& a) {
      if (gains) {
        Status st = GainsWindow(ec, vars);
        if (!st.ok()) window_error = st;
        tax::GainsExemptSums(vars);
        (void)a.set_value(VarNumber(vars, "I3_04"));
      }
      redraw();
      return true;
    };
    fields.push_back(std::move(f));
  }
  screen::FormOptions options;
  options.hot_keys = {};
  options.esc_keeps_left_fields = true;  // Esc leaves the screen as Tab does
  screen::Form form(tk, store, fields, options);
  Result<screen::FormResult> r = form.Read();
  redraw();
  // The change callback runs on every exit, before any window or form error is reported.
  if (env.changed) env.changed();
  // A gains-window error wins over a form error.
  DODU_RETURN_IF_ERROR(window_error);
  if (!r.ok()) return r.status();
  if (r->end == screen::FormEnd::kEscaped) return screen::Key::Esc();
  if (r->end == screen::FormEnd::kSaved) {
    if (ec.state.commands != nullptr) ec.state.commands->MoveOn();
    return screen::Key();
  }
  return r->key;
}

Result<screen::Key> ExclusiveScreen(EntryContext& ec, IncomeEnv& env) {
  if (env.vars == nullptr) return Status::Invalid("no declaration is open");
  screen::Toolkit& tk = ec.tk;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  tk.Fill(0, 0, 24, 79, ' ', attr);
  tk.Write(0, 1, Cp850("RENDIMENTOS SUJEITOS A TRIBUTAÇÃO EXCLUSIVA NA FONTE - Titular"), attr);
  // The totals are computed before drawing, so the I13_45 line is current.
  tax::ExemptAndExclusiveTotals(*env.vars);
  DrawLines(tk, *env.vars, kExclusive, "I13_45");
  tk.Flush();
  for (;;) {
    const screen::Key key = tk.WaitKey();
    // The page only shows: the keys that change screens everywhere else change
    // them here too (the screen loop decides where they lead).
    switch (key.type) {
      case screen::KeyType::kTab:
      case screen::KeyType::kShiftTab:
      case screen::KeyType::kPgUp:
      case screen::KeyType::kPgDn:
      case screen::KeyType::kF:
      case screen::KeyType::kAltF:
      case screen::KeyType::kEsc:
      case screen::KeyType::kMenu:
        return key;
      case screen::KeyType::kAlt:
        // Only Alt X, Z and T leave; any other Alt key falls through to the Alt W check.
        if (key.code == 'X' || key.code == 'Z' || key.code == 'T') return key;
        break;
      default:
        break;
    }
    // Alt W stays on the page and saves through the commands object when there is one; any other
    // key is ignored and the wait goes on.
    if (key == screen::Key::Alt('W') && ec.state.commands != nullptr) ec.state.commands->Save();
  }
}

}  // namespace dodu::entry
