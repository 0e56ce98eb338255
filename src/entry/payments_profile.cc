// Profile 4: the payments and donations over the work copy of table 06 (area
// 26), and profiles 30 and 60: the shared auxiliary list of payees (table 53)
// that payments are sent to and taken from with Ctrl Enter.
#include <memory>

#include "core/codepage.h"
#include "core/ids.h"
#include "entry/edita.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/monthly_values.h"
#include "entry/people_profiles.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_payment_checks.h"

namespace dodu::entry {
namespace {

using internal::HeadedColumn;
using internal::kMoneyMask;
using internal::ValueNumber;
using internal::ValueText;
using screen::EditValue;
using screen::Key;
using screen::KeyType;

// Each UTF-8 line is converted to code page 850 before the message box. An empty list shows
// nothing, and the style is passed through (8 for the refusals in this file).
void ShowPaymentNotice(RecordBrowser& b, const std::vector<std::string>& utf8, int style = 0) {
  if (utf8.empty()) return;
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(core::Cp850(l));
  screen::AVISOSN(b.ec().tk, lines, style);
}

// The code of the row being edited (0 on the append row).
int CurrentCode(RecordBrowser& b) {
  Result<store::Record> r = b.CurrentRecord();
  // 0 also when the record cannot be read.
  return r.ok() && b.current_recno() ? store::IntOr(*r, "I6_3") : 0;
}

std::vector<tax::Person> PeopleOf(EntryContext& ec) {
  store::WorkArea* area = ec.areas.Get(store::kPeopleArea);
  if (area == nullptr) return {};
  Result<std::vector<tax::Person>> people = ReadPeople(*area);
  // A missing people area or a failed read gives an empty list, so the checks run as if there were
  // no people.
  return people.ok() ? *people : std::vector<tax::Person>{};
}

void Changed(const PeopleContext& people) {
  if (people.payments_changed) people.payments_changed();
}

// Writes the not-deductible part the paid column gives an education payment,
// and shows the reminders of the code.
Status AfterPaid(RecordBrowser& b, const PeopleContext& people) {
  std::optional<store::RecNo> n = b.current_recno();
  // Nothing is done on the append row.
  if (!n) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(store::Record rec, b.CurrentRecord());
  const tax::PaidColumnCheck c =
      tax::CheckPaidColumn(store::IntOr(rec, "I6_3"), store::NumberOr(rec, "I6_4"), people.line09);
  ShowPaymentNotice(b, c.message);
  // The not-deductible column is written only when the check yields a value; the reminders are
  // shown first either way.
  if (c.not_deductible) {
    DODU_RETURN_IF_ERROR(WriteField(b.ec(), b.area(), *n, "I6_5", *c.not_deductible));
  }
  return Status::Ok();
}

// Alt U on "Total Pago": the monthly values of the payment.
Status MonthlyPaid(RecordBrowser& b, const PeopleContext& people) {
  std::optional<store::RecNo> n = b.current_recno();
  if (!n) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(store::Record rec, b.CurrentRecord());
  MonthlyValuesInput in;
  for (int m = 1; m <= 12; ++m) {
    in.values[m - 1] =
        store::NumberOr(rec, ("I6_4" + std::string(m < 10 ? "0" : "") + std::to_string(m)).c_str());
  }
  in.rates = people.dollar_rates;
  in.variant =
      store::IntOr(rec, "I6_3") == 50 ? MonthlyVariant::kESocial : MonthlyVariant::kDollar;
  in.last_month = people.last_month;
  in.field_total = store::NumberOr(rec, "I6_4");
  MonthlyWindowOptions opts;
  opts.clip = &b.ec().state.CLIPTEX;
  opts.commands = b.ec().state.commands;
  DODU_ASSIGN_OR_RETURN(MonthlyValuesResult r, RunMonthlyValues(b.ec().tk, in, opts));
  // The twelve months and the new total I6_4 are written in one change. The paid-column rules then
  // run again on the new total, listeners are told, and the browser reloads to show the figures.
  DODU_RETURN_IF_ERROR(ChangeRecord(b.ec(), b.area(), *n, [&](store::Record& w) -> Status {
    for (int m = 1; m <= 12; ++m) {
      const std::string f = "I6_4" + std::string(m < 10 ? "0" : "") + std::to_string(m);
      DODU_RETURN_IF_ERROR(w.PutNumber(f, r.values[m - 1]));
    }
    return w.PutNumber("I6_4", r.total);
  }));
  DODU_RETURN_IF_ERROR(AfterPaid(b, people));
  Changed(people);
  return b.Reload();
}

// The payees list's pick, handed from profile 30 to the payments list.
using PayeePick = std::shared_ptr<std::optional<store::Record>>;

Status TakeFromPayees(RecordBrowser& b, const ProfileRegistry& registry, const PayeePick& pick) {
  EntryContext& ec = b.ec();
  // EDITA on profile 30 can change OPC and the selected area, so both are saved and put back
  // before its error is checked.
  const int opc = ec.state.OPC;
  const store::WorkAreaId area = ec.areas.current();
  // Clearing the shared pick first means a stale pick from an earlier visit cannot append a line.
  pick->reset();
  Result<Key> left = EDITA(ec, registry, 30);
  ec.state.OPC = opc;
  ec.areas.Select(area);
  DODU_RETURN_IF_ERROR(left.status());
  if (!*pick) return Status::Ok();
  const store::Record& r = **pick;
  // The payee's name, id and code become a new payment line. The pick is cleared again, and the
  // browser is reordered on the new record.
  DODU_ASSIGN_OR_RETURN(
      store::RecNo n,
      AppendLine(ec, b.area(),
                 {{"I6_1", store::TrimmedOr(r, "NOME")},
                  {"I6_2", store::TrimmedOr(r, "CGCCPF")},
                  {"I6_3", core::Decimal::FromInt(store::IntOr(r, "CODIGO"))}}));
  pick->reset();
  return b.FRESHORDER(n);
}

Result<Profile> BuildPayments(std::shared_ptr<PeopleContext> people,
                              const ProfileRegistry& registry, const PayeePick& pick) {
  Profile p;
  p.area = store::kPaymentsArea;
  p.rect = {3, 0, 20, 79};
  p.frame = 1;
  p.title = core::Cp850("RELAÇÃO DOS PAGAMENTOS E DOAÇÕES EFETUADAS");
  p.footing_separator = true;
  p.columns = {HeadedColumn("Nome do beneficiário", "substr(I6_1,1,24)", "I6_1", "@S24"),
               HeadedColumn("Cod", "I6_3", "I6_3", "99"),
               HeadedColumn("Nr", "I6_6", "I6_6", "99"),
               HeadedColumn(" CPF/CNPJ/NIT", "I6_2", "I6_2", ""),
               HeadedColumn("Total Pago", "I6_4", "I6_4", kMoneyMask),
               HeadedColumn("N.Dedutível", "I6_5", "I6_5", kMoneyMask)};
  std::shared_ptr<const PeopleContext> ctx = people;

  p.hooks.pre_edit = [](RecordBrowser& b, int column) {
    // Only the Nr column (I6_6) is guarded. It is refused with a beep when the code allows no
    // person column for the declared dependants plus alimony recipients; otherwise the person
    // choices are shown.
    if (b.compiled(column).column().field != "I6_6") return true;
    const std::vector<tax::Person> all = PeopleOf(b.ec());
    const int code = CurrentCode(b);
    if (!tax::PersonColumnEditable(code, DependantsIn(all) + AlimonyIn(all))) {
      b.ec().tk.Beep();
      return false;
    }
    ShowPaymentNotice(b, tax::PersonChoiceLines(code, all));
    return true;
  };

  p.hooks.validate = [ctx](RecordBrowser& b, int column, EditValue& v) {
    EntryContext& ec = b.ec();
    const std::string& field = b.compiled(column).column().field;
    const int code = CurrentCode(b);
    if (field == "I6_3") {
      const tax::PaymentCodeCheck c = tax::CheckPaymentCode(
          static_cast<int>(ValueNumber(v).ToScaled(0)), AlimonyIn(PeopleOf(ec)));
      // A message means the check replaced the typed code: the replacement is shown and accepted
      // without the lookup.
      if (!c.message.empty()) {
        ShowPaymentNotice(b, c.message, 8);
        v = core::Decimal::FromInt(c.code);
        return true;
      }
      if (c.code == 0) return true;
      // A non-zero code is looked up with LookUpCode and table 49; a failed or empty lookup
      // refuses the entry, and the code found replaces the typed one.
      Result<std::optional<int>> found = LookUpCode(ec, 49, c.code);
      if (!found.ok() || !*found) return false;
      v = core::Decimal::FromInt(**found);
      return true;
    }
    if (field == "I6_6") {
      const tax::PersonCheck c =
          tax::CheckPaymentPerson(code, static_cast<int>(ValueNumber(v).ToScaled(0)), PeopleOf(ec));
      if (!c.accepted) ShowPaymentNotice(b, c.message, 8);
      return c.accepted;
    }
    if (field == "I6_2") {
      const tax::PayeeIdCheck c = tax::CheckPayeeId(code, ValueText(v));
      ShowPaymentNotice(b, c.message, 8);
      // The checked value replaces what was typed; the CPF/CNPJ digit check runs only when the
      // check asks for it.
      v = c.value;
      return !c.check || core::CpfCgc(ec.store.sink, c.value, false);
    }
    if (field == "I6_5") {
      Result<store::Record> rec = b.CurrentRecord();
      const core::Decimal paid = rec.ok() ? store::NumberOr(*rec, "I6_4") : core::Decimal();
      const tax::NotDeductibleCheck c = tax::CheckNotDeductibleColumn(code, paid, ValueNumber(v));
      ShowPaymentNotice(b, c.message, c.refused ? 8 : 0);
      // A refused not-deductible amount is shown with style 8 and leaves the value unchanged.
      if (c.refused) return false;
      v = c.value;
      return true;
    }
    (void)ctx;
    return true;
  };

  p.hooks.after_write = [ctx](RecordBrowser& b, int column) {
    const std::string& field = b.compiled(column).column().field;
    Status st;
    if (field == "I6_3") {
      // For codes that skip the person column, the cursor jumps past Nr to the next column.
      if (tax::SkipsPersonColumn(CurrentCode(b))) b.SetCursor(b.current_index(), column + 1);
    } else if (field == "I6_6") {
      Result<store::Record> rec = b.CurrentRecord();
      if (rec.ok() && b.current_recno()) {
        const tax::PersonCheck c = tax::CheckPaymentPerson(
            store::IntOr(*rec, "I6_3"), store::IntOr(*rec, "I6_6"), PeopleOf(b.ec()));
        // When the chosen person fills the payee, the line's name and id are overwritten from that
        // person.
        if (c.fill_payee) {
          st = ChangeRecord(b.ec(), b.area(), *b.current_recno(), [&](store::Record& w) -> Status {
            DODU_RETURN_IF_ERROR(w.PutText("I6_1", c.payee_name));
            return w.PutText("I6_2", c.payee_id);
          });
        }
      }
    } else if (field == "I6_4") {
      st = AfterPaid(b, *ctx);
    }
    // Errors after a write are shown and not returned. A write to any column other than name and
    // id tells the listeners that payments changed.
    if (!st.ok()) ShowPaymentNotice(b, {st.ToString()}, 8);
    if (field != "I6_1" && field != "I6_2") Changed(*ctx);
  };

  p.hooks.after_delete = [ctx](RecordBrowser&) { Changed(*ctx); };

  const ProfileRegistry* reg = &registry;
  p.hooks.key = [ctx, reg, pick](RecordBrowser& b, Key k) {
    Status st;
    if (k == Key::Alt('U')) {
      // Alt U anywhere but Total Pago is swallowed.
      if (b.compiled(b.column()).column().field != "I6_4") return KeyOutcome::kHandled;
      st = MonthlyPaid(b, *ctx);
    } else if (k.type == KeyType::kAltF && k.code == 4) {
      LookupTarget t;
      t.field = "AUXPAG";
      t.line = &b;
      FieldLookups lookups(b.ec());
      Result<bool> chosen = lookups.GERAL(t);
      st = chosen.status();
      if (st.ok() && *chosen) Changed(*ctx);
    } else if (k.type == KeyType::kCtrlEnter) {
      if (b.current_recno()) {
        Result<store::Record> rec = b.CurrentRecord();
        st = rec.status();
        if (rec.ok()) {
          st = SendToPayees(b.ec(), store::TrimmedOr(*rec, "I6_1"), store::TrimmedOr(*rec, "I6_2"),
                            store::IntOr(*rec, "I6_3"))
                   .status();
        }
      } else {
        st = TakeFromPayees(b, *reg, pick);
        if (st.ok()) Changed(*ctx);
      }
    } else {
      return KeyOutcome::kNotMine;
    }
    if (!st.ok()) ShowPaymentNotice(b, {st.ToString()}, 8);
    return KeyOutcome::kHandled;
  };
  return p;
}

Result<Profile> BuildPayees(EntryContext& ec, const PayeePick& pick, bool pick_with_ctrl_enter) {
  // Table 53 is opened only when its area is not open yet. The selected area is put back, and a
  // table that still has no area gives kNotFound.
  if (ec.areas.Get(store::kPayeesArea) == nullptr) {
    const store::WorkAreaId before = ec.areas.current();
    Status st = store::ABERTURA(ec.store, ec.areas, kPayeesTable);
    ec.areas.Select(before);
    DODU_RETURN_IF_ERROR(st);
    if (ec.areas.Get(store::kPayeesArea) == nullptr) {
      return Status::NotFound("the payees list (53) is not available");
    }
  }
  Profile p;
  p.area = store::kPayeesArea;
  p.rect = {4, 2, 20, 77};
  p.frame = 1;
  p.columns = {HeadedColumn("Descrição", "NOME", "NOME", "@S40"),
               HeadedColumn("CPF/CNPJ", "CGCCPF", "CGCCPF", ""),
               HeadedColumn("Cod.", "CODIGO", "CODIGO", "99")};
  // Profile 30 picks with Ctrl Enter: it copies the current record into the shared pick and
  // leaves. On the append row or after a read error the key is swallowed. Profile 60 has no key
  // hook.
  if (pick_with_ctrl_enter) {
    p.hooks.key = [pick](RecordBrowser& b, Key k) {
      if (k.type != KeyType::kCtrlEnter) return KeyOutcome::kNotMine;
      Result<store::Record> r = b.CurrentRecord();
      if (!b.current_recno() || !r.ok()) return KeyOutcome::kHandled;
      *pick = *r;
      return KeyOutcome::kLeave;
    };
  }
  return p;
}

}  // namespace

void RegisterPaymentProfiles(ProfileRegistry& registry, std::shared_ptr<PeopleContext> people) {
  // One pick is shared by profiles 4 and 30, so the payees list's choice reaches the payments
  // list. The registry is captured by reference and must outlive every builder registered here.
  PayeePick pick = std::make_shared<std::optional<store::Record>>();
  registry.Register(4, [people, &registry, pick](EntryContext&, int) {
    return BuildPayments(people, registry, pick);
  });
  registry.Register(30, [pick](EntryContext& ec, int) { return BuildPayees(ec, pick, true); });
  registry.Register(60, [pick](EntryContext& ec, int) { return BuildPayees(ec, pick, false); });
}

}  // namespace dodu::entry
