/*
 * Shows the taxpayers with a tax balance, each corrected with the interest rate found in the SELIC
 * table. IMPCORRIG checks that the table has the previous month and finds the rate. It then opens
 * table 44 with the opener's boxes held back, refills it from the register, and browses it with
 * profile 26. On the way out it closes the table and reselects the area that was current before.
 * BuildCorrectedList makes that profile read-only and sends Ctrl Enter to the refund page
 * callback. UseCorrectedList registers the profile and installs the menu hook.
 */
#include "shell/internal/corrected_list.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/carne_leao_pass.h"
#include "entry/edita.h"
#include "entry/record_browser.h"
#include "platform/message_sink.h"
#include "screen/message_box.h"
#include "shell/internal/list_columns.h"
#include "shell/internal/screen_helpers.h"
#include "store/opener.h"
#include "store/opener_sink.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/calendar.h"
#include "tax/corrected_tax.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;

// The number the profile is registered under and the number EDITA opens; the two must stay the
// same.
constexpr int kCorrectedProfile = 26;

using list_columns::ShownColumn;

// Profile 26: the lines of table 44 by name, nothing typed, inserted or
// deleted; Ctrl Enter opens the refund status page of the line.
Result<entry::Profile> BuildCorrectedList(const RefundPage& refund_page) {
  entry::Profile p;
  p.number = kCorrectedProfile;
  p.area = store::kCorrectedTaxArea;
  p.order = 2;  // UPPER(NOMECONTR)
  p.rect = {2, 1, 20, 79};
  p.frame = 1;
  p.title = Cp850(
      "Imposto ou devolução atualizado. Ctrl Enter acessa a Receita para ver a Restituição.");
  const char* money = "@Ez 999,999,999.99";
  // The corrected value first after the name; the rest to the right.
  p.columns = {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,25)", ""),
               ShownColumn("Corrigido", "CORRIGI", money),
               ShownColumn("Valor da quota", "IMPOSTO", money),
               ShownColumn("Restituição", "RESTITU", money),
               ShownColumn("Quotas", "QTD_QUOTA", "@z 9"),
               ShownColumn("Saldo", "IMPPGRE", "@E 999,999,999.99"),
               ShownColumn("CPF", "CPF", "@R 999.999.999-99")};
  p.frozen = 1;
  // Refusing every edit and delete keeps the list a view of the computed figures; the key hook
  // below also swallows Del and Ins.
  p.hooks.pre_edit = [](entry::RecordBrowser&, int) { return false; };
  p.hooks.confirm_delete = [](entry::RecordBrowser&, const store::Record&) { return false; };
  p.hooks.key = [refund_page](entry::RecordBrowser& b, screen::Key key) {
    // Without a refund page callback, Ctrl Enter falls through to the browser. With one it is
    // always consumed, even on a deleted line or a failed read.
    if (key.type == screen::KeyType::kCtrlEnter && refund_page) {
      if (Result<store::Record> line = b.CurrentRecord(); line.ok() && !line->deleted()) {
        refund_page(store::TrimmedOr(*line, "CPF"),
                    store::DateOr(*line, "NASCIMENTO"));
      }
      return entry::KeyOutcome::kHandled;
    }
    const bool changes = key.type == screen::KeyType::kDel || key.type == screen::KeyType::kIns;
    return changes ? entry::KeyOutcome::kHandled : entry::KeyOutcome::kNotMine;
  };
  return p;
}

// Keeps the opener's boxes back until the list knows whether its own box says
// it better; tones and the status line go through at once.
class HeldBoxes : public platform::MessageSink {
 public:
  explicit HeldBoxes(platform::MessageSink& to) : to_(to) {}
  // Boxes are only stored here; none reaches the screen until Release.
  void Box(int style, const std::vector<std::string>& lines, const std::string& title) override {
    held_.push_back({style, lines, title});
  }
  void Tone(int frequency_hz, int duration_ms) override { to_.Tone(frequency_hz, duration_ms); }
  void StatusText(const std::string& text) override { to_.StatusText(text); }
  bool empty() const { return held_.empty(); }
  // Replays the held boxes in their order to the wrapped sink and empties the store, so a second
  // call shows nothing.
  void Release() {
    for (const platform::RecordingSink::BoxRecord& b : held_) to_.Box(b.style, b.lines, b.title);
    held_.clear();
  }

 private:
  platform::MessageSink& to_;
  std::vector<platform::RecordingSink::BoxRecord> held_;
};

using screen_helpers::Utf8Box;

// Table 44 emptied and filled from the register, each line with its figures.
Status FillCorrectedList(store::WorkArea& register_area, store::WorkArea& list,
                         const Decimal& rate) {
  // Emptied first, so the list holds only this run's lines, even when no register line has a
  // balance.
  DODU_RETURN_IF_ERROR(list.table().Zap());
  DODU_RETURN_IF_ERROR(store::ForEachLive(
      register_area.table(), [&](store::RecNo, const store::Record& r) -> Status {
        DODU_ASSIGN_OR_RETURN(Decimal balance, r.GetNumber("IMPPGRE"));
        // A zero balance has nothing to correct and gets no line.
        if (balance.IsZero()) return Status::Ok();
        DODU_ASSIGN_OR_RETURN(Decimal quotas, r.GetNumber("QTD_QUOTA"));
        // The quota count goes in as a whole number, e.g. 3.00 becomes 3.
        const tax::CorrectedTax t =
            tax::CorrectTax(balance, static_cast<int>(quotas.ToScaled(0)), rate);
        store::Record line = list.table().BlankRecord();
        DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetText("CPF"));
        DODU_ASSIGN_OR_RETURN(std::string name, r.GetText("NOMECONTR"));
        DODU_ASSIGN_OR_RETURN(core::Date birth, r.GetDate("NASCIMENTO"));
        DODU_RETURN_IF_ERROR(line.PutText("CPF", cpf));
        DODU_RETURN_IF_ERROR(line.PutText("NOMECONTR", name));
        DODU_RETURN_IF_ERROR(line.PutDate("NASCIMENTO", birth));
        DODU_RETURN_IF_ERROR(line.PutNumber("IMPPGRE", balance));
        DODU_RETURN_IF_ERROR(line.PutNumber("QTD_QUOTA", quotas));
        DODU_RETURN_IF_ERROR(line.PutNumber("IMPOSTO", t.quota));
        DODU_RETURN_IF_ERROR(line.PutNumber("RESTITU", t.refund));
        DODU_RETURN_IF_ERROR(line.PutNumber("CORRIGI", t.corrected));
        DODU_ASSIGN_OR_RETURN(store::RecNo n, list.table().Append(line));
        // Unlocked as soon as it is written, so no lock is held from one line to the next.
        list.table().UnlockRecord(n);
        return Status::Ok();
      }));
  return Status::Ok();
}

}  // namespace

Status IMPCORRIG(SelectionContext& s, const core::Date& today) {
  screen::Toolkit& tk = s.tk;
  // 1.
  Result<std::vector<tax::SelicRow>> rows = declaration::ReadSelicRows(s.ctx, s.areas);
  if (!rows.ok()) {
    Utf8Box(tk, {rows.status().ToString()}, 8);
    return rows.status();
  }
  // A table without the previous month's rate is refused with Cancelled before any table is
  // opened.
  if (!tax::SelicHasPreviousMonth(*rows, today)) {
    Utf8Box(tk,
            {"Atenção! A tabela da Selic não está atualizada.",
             "Atualize-a para o cálculo ficar correto!"},
            1);
    return Status::Cancelled();
  }
  // 2.
  Result<tax::Interest> interest = tax::AchaJuro(*rows, tax::DeliveryDeadline(), today, today);
  if (!interest.ok()) {
    Utf8Box(tk, {interest.status().message()}, 8);
    return interest.status();
  }
  store::WorkArea* register_area = s.areas.Get(store::kRegisterArea);
  if (register_area == nullptr) return Status::NotFound("the register is not open");
  // 3.
  // Held by another station the opener would name the table first; the one
  // box that says so is the list's own.
  const store::WorkAreaId before = s.areas.current();
  HeldBoxes held(s.ctx.sink);
  // The opener runs with held as its sink, so its boxes wait while tones and status text pass
  // straight through.
  store::OpenerContext quiet = store::WithSink(s.ctx, held);
  Status st = store::ABERTURA(quiet, s.areas, 44);
  store::WorkArea* list = s.areas.Get(store::kCorrectedTaxArea);
  if (!st.ok() || list == nullptr) {
    s.areas.Select(before);
    // An ok status with no area, or a lock, both count as the option in use elsewhere. On this
    // path held is never released, so the opener's boxes are dropped unshown.
    if (st.ok() || st.IsLocked()) {
      Utf8Box(tk, {"Opção sendo usada em outro terminal"}, 8);
      return st.ok() ? Status::Locked("IMPCORRIG") : st;
    }
    // For other failures the opener's own boxes, when there are any, are shown instead of the
    // status.
    if (held.empty()) Utf8Box(tk, {st.ToString()}, 8);
    held.Release();
    return st;
  }
  // On success any held boxes are shown too, before the list is filled.
  held.Release();
  // 4.
  st = FillCorrectedList(*register_area, *list, interest->rate);
  // 5.
  if (st.ok()) {
    entry::EntryContext ec{tk, s.ctx, s.areas, s.entry_state};
    Result<screen::Key> k = entry::EDITA(ec, s.profiles, kCorrectedProfile);
    if (!k.ok()) st = k.status();
  }
  // A fill or browse failure is shown once here. Past a successful open, the table is closed and
  // the area reselected on every path.
  if (!st.ok()) Utf8Box(tk, {st.ToString()}, 8);
  s.areas.Close(store::kCorrectedTaxArea);
  s.areas.Select(before);
  return st;
}

void UseCorrectedList(SelectionContext& s, std::function<core::Date()> today,
                      RefundPage refund_page) {
  s.profiles.Register(kCorrectedProfile, [refund_page](entry::EntryContext&, int) {
    return BuildCorrectedList(refund_page);
  });
  // today is called each time the hook runs, so the list uses the date of that moment; s must
  // outlive the hook.
  s.hooks.corrected_list = [&s, today = std::move(today)] { (void)IMPCORRIG(s, today()); };
}

}  // namespace dodu::shell
