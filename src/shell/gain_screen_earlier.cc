// The window of a sale of an earlier year, opened when its deferred value is
// left: the amount received before this year, and the brokerage and the
// reinvestment already deducted then, each refused above what the sale
// declared.
#include "core/codepage.h"
#include "core/picture.h"
#include "gains/earlier_sale.h"
#include "screen/form.h"
#include "shell/internal/gain_form.h"

namespace dodu::shell::gainform {

using core::Cp850;
using core::Decimal;

// Answers true without a window when the gain cannot be built or the sale needs no window.
// Otherwise the box is drawn over rows 8 to 13 and columns 12 to 67. What was under it is restored
// afterwards, and the answer is whether the form read worked.
bool EarlierAmounts(GainEdit& e) {
  Result<gains::Gain> g = GainOfVars(e);
  if (!g.ok()) return true;
  const gains::EarlierWindow w = gains::EarlierWindowOf(*g);
  if (!w.open) return true;
  screen::Toolkit& tk = e.entry.tk;
  const auto a = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  constexpr int kTop = 8, kLeft = 12, kBottom = 13, kRight = 67, kField = 45;
  const screen::SavedRegion under = tk.Save(kTop, kLeft, kBottom, kRight);
  tk.Fill(kTop, kLeft, kBottom, kRight, ' ', a);
  tk.Frame(kTop, kLeft, kBottom, kRight, static_cast<screen::Attr>(tk.colours().COR_TEL2),
           Cp850("Venda de ano anterior"));
  tk.Write(kTop + 1, kLeft + 2, Cp850("Valor recebido anteriormente"), a);
  tk.Write(kTop + 1, kField, core::Transform(w.received_before, "@E 999,999,999.99"), a);
  std::vector<screen::FormField> fields;
  // The checks compare against a copy of the gain as it was when the window opened, not against
  // values typed in this window.
  const gains::Gain sale = *g;
  if (w.asks_brokerage) {
    tk.Write(kTop + 2, kLeft + 2, Cp850("Corretagem abatida anteriormente"), a);
    screen::FormField f;
    f.row = kTop + 2;
    f.col = kField;
    f.name = "CORR_ANTE";
    f.picture = "@Ez 999,999,999.99";
    // A value that cannot be read is checked as zero; a refusal shows the message and keeps the
    // operator in the field.
    f.valid = [&tk, sale](screen::VariableStore&, screen::ActiveField& af) {
      Result<screen::EditValue> v = af.value();
      const Decimal typed = v.ok() ? std::get<Decimal>(*v) : Decimal();
      if (auto refused = gains::CheckEarlierBrokerage(sale, typed)) {
        Say(tk, *refused, 8);
        return false;
      }
      return true;
    };
    fields.push_back(std::move(f));
  }
  // Asked on the third row, only when the sale calls for it, with the same kind of check against
  // the declared sale.
  if (w.asks_reinvestment) {
    tk.Write(kTop + 3, kLeft + 2, Cp850("Aplicação usada anteriormente"), a);
    screen::FormField f;
    f.row = kTop + 3;
    f.col = kField;
    f.name = "APLI_ANTE";
    f.picture = "@Ez 999,999,999.99";
    f.valid = [&tk, sale](screen::VariableStore&, screen::ActiveField& af) {
      Result<screen::EditValue> v = af.value();
      const Decimal typed = v.ok() ? std::get<Decimal>(*v) : Decimal();
      if (auto refused = gains::CheckEarlierReinvestment(sale, typed)) {
        Say(tk, *refused, 8);
        return false;
      }
      return true;
    };
    fields.push_back(std::move(f));
  }
  screen::Form form(tk, e.vars, fields);
  Result<screen::FormResult> r = form.Read();
  tk.Restore(under);
  tk.Flush();
  return r.ok();
}

}  // namespace dodu::shell::gainform
