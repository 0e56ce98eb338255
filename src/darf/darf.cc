/*
 * Fills a Darf from the taxpayer's sources. BusImpo chooses, by kind, the code, period, due date
 * and principal, and returns whether there is anything to pay; in interactive mode it also returns
 * the message to show. CalcJu then adds the late fine and SELIC interest and sets the total.
 * BelowMinimum, ValidUntilOf and the ValiData checks read the dates and amounts those two calls
 * leave behind. The other public helpers answer the screen's questions: whose carnê, which gain,
 * which donation list, and whether automatic debit skips a quota. The monthly kinds all work in
 * base year 2019.
 */
#include "darf/darf.h"

#include <algorithm>

#include "core/id_format.h"
#include "tax/calendar.h"
#include "tax/quota.h"

namespace dodu::darf {
namespace {

constexpr int kBaseYear = 2019;

Date Ymd(int y, int m, int d) { return *Date::FromYmd(y, m, d); }
Date EndOfBaseYear() { return Ymd(kBaseYear, 12, 31); }

// Missing sources or an undeclared name give 0 or empty text instead of the throw from
// VariableMap. A declared name of another kind still throws.
Decimal NumberOr0(const core::Variables* v, const char* name) {
  return v && v->Has(name) ? v->Number(name) : Decimal();
}
std::string TextOr(const core::Variables* v, const char* name) {
  return v && v->Has(name) ? v->Text(name) : std::string();
}
// A negative balance, where more was paid than is due, counts as nothing to pay.
Decimal PositivePart(const Decimal& d) { return d.IsNegative() ? Decimal() : d; }

// The period and the monthly due date of base-year month `m`.
void MonthlyDates(Darf& darf, int m) {
  darf.period = tax::MesAnter(m);
  darf.due = tax::UltimoDia(m, kBaseYear, 2);
}

// The due date is taken from the quota table for numbers 1 to 8 before the existence check.
// Example: with QTD_QUOTA 3, quota 5 still gets quota_dates[4] as its due date, but its principal
// is 0.
Lookup Quota(Darf& darf, const DarfSources& src, Mode mode) {
  Lookup r;
  darf.code = "0211";
  darf.period = EndOfBaseYear();
  darf.quota_count = static_cast<int>(NumberOr0(src.vars, "QTD_QUOTA").ToScaled(0));
  if (darf.number >= 1 && darf.number <= 8) darf.due = src.quota_dates[darf.number - 1];
  if (darf.number < 1 || darf.number > darf.quota_count) {
    darf.principal = Decimal();
    if (mode == Mode::kInteractive) r.message = {"Essa quota não existe !!"};
    return r;
  }
  darf.principal = NumberOr0(src.vars, "I13_37");
  // A quota that exists but owes nothing comes back not found, with no message.
  r.found = !darf.principal.IsZero();
  return r;
}

// An interactive range that starts at its first month jumps ahead to the first month of the row
// with tax due, and moves both first and number. Example: first 1, last 12, tax due from March:
// both become 3.
Lookup Carne(Darf& darf, const DarfSources& src, Mode mode) {
  Lookup r;
  darf.code = "0190";
  const tax::CarneRow* row = CarneRowOf(src, darf.dependant_cpf);
  if (row && mode == Mode::kInteractive && darf.last > darf.first && darf.number == darf.first) {
    for (int m = darf.first; m <= darf.last; ++m) {
      if (row->at(tax::kDue, m).Sign() > 0) {
        darf.first = darf.number = m;
        break;
      }
    }
  }
  const int m = darf.number;
  MonthlyDates(darf, m);
  Figures f;
  // When no row matches the CPF, every figure stays zero and nothing is found.
  if (row) {
    f.income = row->at(tax::kFromIndividuals, m) + row->at(tax::kFromAbroad, m);
    f.cash_book = row->at(tax::kCashBook, m);
    f.deductions = row->at(tax::kDeductions, m);
    f.tax_paid = row->at(tax::kPaid, m);
    f.tax_due = row->at(tax::kDue, m);
  }
  f.balance = PositivePart(f.tax_due - f.tax_paid);
  darf.figures = f;
  darf.principal = f.balance;
  r.found = !darf.principal.IsZero();
  if (!r.found && mode == Mode::kInteractive) {
    // The "already paid" text needs a nonzero due, a nonzero paid and a single-month request; any
    // other case gets the "nothing to pay" text.
    r.message = {!f.tax_due.IsZero() && !f.tax_paid.IsZero() && darf.first == darf.last
                     ? "O Carnê Leão desse mês já está lançado como pago."
                     : "Não há carnê Leão a pagar nesse mês."};
  }
  return r;
}

// gain_number picks the gain and number picks the month. A gain with ven_prazo reads that month's
// entries. Any other gain yields figures only in the month of data_ali, so every other month gives
// zeros.
Lookup Gain(Darf& darf, const DarfSources& src, Mode mode) {
  Lookup r;
  const GainRow* g = GainOf(src, darf.gain_number);
  const int m = darf.number;
  darf.code = "4600";
  if (!g) {
    darf.principal = Decimal();
    if (mode == Mode::kInteractive) r.message = {"Não existe ganho com esse número"};
    return r;
  }
  if (g->tipo_bem == 2 && !g->bem_brasil) darf.code = "8523";
  darf.period = g->data_ali;
  Figures f;
  if (g->ven_prazo) {
    f.base = g->val_tri[m - 1];
    f.tax_due = g->imp_dev[m - 1];
    f.tax_paid = g->imp_pag[m - 1];
  } else if (!g->data_ali.IsBlank() && g->data_ali.month() == m) {
    f.base = g->val_tribu;
    f.tax_due = g->val_imposv;
    f.tax_paid = g->imppago;
  }
  f.balance = PositivePart(f.tax_due - f.tax_paid);
  darf.figures = f;
  darf.principal = f.balance;
  // With DECFINAL "S" the due date is the deadline from the sources; otherwise it is the monthly
  // date.
  darf.due = TextOr(src.vars, "DECFINAL") == "S" ? src.deadline
                                                : tax::UltimoDia(m, kBaseYear, 2);
  r.found = !darf.principal.IsZero();
  if (!r.found && mode == Mode::kInteractive) {
    // A range request needs tax in its first month. The paid and none texts apply only to a single
    // month.
    if (darf.last > darf.first) {
      r.message = {"No mês inicial precisa ter imposto a pagar!"};
    } else {
      r.message = {f.tax_paid.Sign() > 0
                       ? "O Imposto desse Ganho de Capital já está lançado como pago."
                       : "Não há Ganho de Capital a pagar nesse mês."};
    }
  }
  return r;
}

Lookup VariableIncome(Darf& darf, const DarfSources& src, Mode mode) {
  Lookup r;
  darf.code = "6015";
  const int m = darf.number;
  MonthlyDates(darf, m);
  const bool funds = darf.kind == Kind::kInvestmentFund;
  // The tax to pay less the tax paid of the month's statement: stock lines 27
  // and 28, fund lines 9 and 10 (fund line 5 is the tax before the withheld
  // tax is offset, line 6 a withheld balance carried in, neither what is owed
  // nor what was paid).
  const int base_row = funds ? 3 : 16, due_row = funds ? 9 : 27, paid_row = funds ? 10 : 28;
  // Due and paid count only rows with day_trade "1" for stocks or "3" for funds. The stock base
  // row adds every day_trade.
  const std::string trade = funds ? "3" : "1";
  Figures f;
  bool any = false;
  for (const GainRow& g : src.gains) {
    if (g.tipo_bem != 4) continue;
    any = true;
    const Decimal& v = g.rec_mes[m - 1];
    if (g.rvar_nro == base_row && (!funds || g.day_trade == trade)) f.base += v;
    if (g.rvar_nro == due_row && g.day_trade == trade) f.tax_due += v;
    if (g.rvar_nro == paid_row && g.day_trade == trade) f.tax_paid += v;
  }
  f.balance = PositivePart(f.tax_due - f.tax_paid);
  darf.figures = f;
  darf.principal = f.balance;
  // With no tipo_bem 4 rows the result is not found and has its own message, even though the
  // all-zero figures were already stored.
  if (!any) {
    if (mode == Mode::kInteractive) r.message = {"Esse contribuinte não tem Ganho em Renda Variável"};
    return r;
  }
  r.found = !darf.principal.IsZero();
  if (!r.found && mode == Mode::kInteractive && darf.first == darf.last) {
    r.message = {f.tax_paid.Sign() > 0
                     ? "O Ganho em Renda Variável desse mês já está lançado como pago."
                     : "Não há Ganho em Renda Variável a pagar nesse mês."};
  }
  return r;
}

// The fine is worked out from the payment date already on the Darf, so the payment date must be
// set before this lookup. CalcJu adds no charges to this kind.
Lookup LateFilingFine(Darf& darf, const DarfSources& src) {
  Lookup r;
  darf.code = "5320";
  darf.period = EndOfBaseYear();
  darf.due = src.quota_dates[0];
  const Decimal tax_due = NumberOr0(src.vars, "I13_23");
  const tax::LateFilingFine fine = tax::LateFilingFineOf(tax_due, darf.payment);
  darf.figures = Figures{};
  darf.figures.tax_due = tax_due;
  darf.late_months = fine.months;
  darf.uncapped_fine = fine.uncapped;
  darf.principal = fine.fine;
  r.found = !darf.principal.IsZero();
  return r;
}

// number is a 1-based position in the kind's donation list, and the amount is paid less refunded.
// A position outside the list gives zero.
Lookup Donation(Darf& darf, const DarfSources& src) {
  Lookup r;
  darf.code = darf.kind == Kind::kChildrenFund ? "3351" : "9090";
  darf.period = EndOfBaseYear();
  darf.due = src.deadline;
  const std::vector<PaymentRow> list = DonationsOf(src, darf.kind);
  darf.principal = Decimal();
  if (darf.number >= 1 && darf.number <= static_cast<int>(list.size())) {
    const PaymentRow& p = list[darf.number - 1];
    darf.principal = p.paid - p.refunded;
  }
  r.found = !darf.principal.IsZero();
  return r;
}

Lookup ForeignCash(Darf& darf, const DarfSources& src) {
  Lookup r;
  darf.code = "8960";
  darf.period = EndOfBaseYear();
  darf.due = src.deadline;
  Decimal sum;
  for (const GainRow& g : src.gains) {
    // Each gain's balance is clipped at zero on its own, so a gain where more was paid than due
    // never reduces another gain's amount.
    if (g.tipo_bem == 5) sum += PositivePart(g.val_imposv - g.imppago);
  }
  darf.principal = sum;
  r.found = !sum.IsZero();
  return r;
}

}  // namespace

// Gives kAsk only when there are rows for both the holder and dependants. With no rows at all the
// result is kHolder.
Person CarnePersonOf(const DarfSources& src) {
  bool holder = false, dependant = false;
  for (const tax::CarneRow& row : src.carne) (row.IsTitular() ? holder : dependant) = true;
  if (holder && dependant) return Person::kAsk;
  return dependant ? Person::kDependant : Person::kHolder;
}

std::vector<std::string> HolderOrDependantQuestion() {
  return {"Responda com Sim para Darf do Titular", " Não para Darf do Dependente."};
}

// Both CPFs go through core::TiraPonto. An empty result picks the holder's row, and the first
// match wins.
const tax::CarneRow* CarneRowOf(const DarfSources& src, const std::string& cpf) {
  const std::string want = core::TiraPonto(cpf);
  for (const tax::CarneRow& row : src.carne) {
    if (want.empty() ? row.IsTitular() : core::TiraPonto(row.cpfdepen) == want) return &row;
  }
  return nullptr;
}

// Rows with tipo_bem 4 feed VariableIncome and never match a bem_nro here. The first match wins.
const GainRow* GainOf(const DarfSources& src, int number) {
  for (const GainRow& g : src.gains) {
    if (g.tipo_bem != 4 && g.bem_nro == number) return &g;
  }
  return nullptr;
}

// An empty string stands for the holder, either because cpf_alien is empty or because it equals
// the holder's CPF. A dependant's CPF is returned in its TiraPonto form; any other CPF is an
// error.
Result<std::string> GainSellerCpf(const DarfSources& src, const GainRow& gain) {
  const std::string seller = core::TiraPonto(gain.cpf_alien);
  if (seller.empty() || seller == core::TiraPonto(src.holder_cpf)) return std::string();
  for (const std::string& dep : src.dependant_cpfs) {
    if (core::TiraPonto(dep) == seller) return seller;
  }
  return Status::Invalid("Ganho registrado com CPF não encontrado!");
}

// Example with ven_prazo: dues 0, 0, 50 and paid 0, 0, 20 give month 3. Otherwise the month of
// data_ali is returned, but only while the total due exceeds the total paid.
Result<int> GainFirstMonth(const GainRow& gain) {
  if (gain.ven_prazo) {
    for (int m = 1; m <= 12; ++m) {
      if ((gain.imp_dev[m - 1] - gain.imp_pag[m - 1]).Sign() > 0) return m;
    }
  } else if (!gain.data_ali.IsBlank() && (gain.val_imposv - gain.imppago).Sign() > 0) {
    return gain.data_ali.month();
  }
  return Status::NotFound("Não há DARF a pagar nesse ganho");
}

// Keeps the order of the payments, which Donation's 1-based number indexes.
std::vector<PaymentRow> DonationsOf(const DarfSources& src, Kind kind) {
  const int code = kind == Kind::kChildrenFund ? 39 : 49;
  std::vector<PaymentRow> out;
  for (const PaymentRow& p : src.payments) {
    if (p.code == code) out.push_back(p);
  }
  return out;
}

std::vector<std::string> DonationRefusal(const DarfSources& src, Kind kind, const Date& today) {
  const std::string fund = kind == Kind::kChildrenFund ? "ECA" : "Idoso";
  // The deadline is checked first, so after it the refusal is about the date even when no donation
  // exists. An empty result means the slip is allowed.
  if (today > src.deadline) {
    return {"O pagamento do Darf de doação para o " + fund + " só é permitido",
            "até " + src.deadline.ToDmy() + ". Caso tenha entregue a declaração com",
            "essa doação e não tenha pago o Darf no prazo deve-se ",
            "retificar a declaração retirando-a. "};
  }
  if (DonationsOf(src, kind).empty()) return {"Não existe doação para o " + fund + " nesse CPF!"};
  return {};
}

Lookup BusImpo(Darf& darf, const DarfSources& src, Mode mode) {
  Lookup r;
  const bool monthly = darf.kind == Kind::kCarneLeao || darf.kind == Kind::kCapitalGain ||
                       darf.kind == Kind::kVariableIncome || darf.kind == Kind::kInvestmentFund;
  // Out-of-range months return a zero principal, not found and no message, before any
  // kind-specific lookup runs.
  if (monthly && (darf.number < 1 || darf.number > 12 || darf.first < 1 || darf.last > 12)) {
    darf.principal = Decimal();
    return r;  // the screen accepts months 1 to 12 only
  }
  switch (darf.kind) {
    case Kind::kQuota: r = Quota(darf, src, mode); break;
    case Kind::kCarneLeao: r = Carne(darf, src, mode); break;
    case Kind::kCapitalGain: r = Gain(darf, src, mode); break;
    case Kind::kVariableIncome:
    case Kind::kInvestmentFund: r = VariableIncome(darf, src, mode); break;
    case Kind::kLateFilingFine: r = LateFilingFine(darf, src); break;
    case Kind::kChildrenFund:
    case Kind::kElderlyFund: r = Donation(darf, src); break;
    case Kind::kForeignCash: r = ForeignCash(darf, src); break;
    // kFree keeps the principal the operator typed and skips the date reset below. kChangeDates
    // changes nothing.
    case Kind::kFree: r.found = !darf.principal.IsZero(); return r;
    case Kind::kChangeDates: return r;
  }
  // Runs after every lookup and clears both edit flags, so earlier manual edits of the first
  // business day or the due date are dropped; CalcJu reads these flags.
  if (!darf.due.IsBlank()) darf.first_business_day = tax::ProxDia(darf.due);
  darf.first_day_edited = false;
  darf.due_edited = false;
  return r;
}

Status CalcJu(Darf& darf, std::span<const tax::SelicRow> selic, const Date& today) {
  // This kind's principal is already the fine, so the total is the principal alone.
  if (darf.kind == Kind::kLateFilingFine) {
    darf.fine_rate = darf.fine = darf.interest_rate = darf.interest = Decimal();
    darf.total = darf.principal;
    return Status::Ok();
  }
  // A payment on the due date is not late. Only a later date brings a fine and, for every kind
  // except quotas, interest.
  const bool late = darf.due < darf.payment;
  tax::Interest interest;
  if (darf.kind == Kind::kQuota) {
    // Quotas carry the interest of the annual balance from July whatever their
    // own due date, on time or late.
    DODU_ASSIGN_OR_RETURN(interest, tax::QuotaInterest(selic, darf.payment, today));
  } else if (late) {
    DODU_ASSIGN_OR_RETURN(interest, tax::AchaJuro(selic, darf.due, darf.payment, today));
  }
  // The edited first business day reaches LateFineRate only when the operator changed it after the
  // last due-date change.
  const Decimal fine_rate =
      late ? tax::LateFineRate(darf.due, darf.payment,
                               darf.first_day_edited ? std::optional<Date>(darf.first_business_day)
                                                     : std::nullopt)
           : Decimal();
  const tax::Charges c = tax::ChargesOf(darf.principal, fine_rate, interest);
  darf.fine_rate = c.fine_rate;
  darf.interest_rate = c.interest_rate;
  // Rounded parts and their sum: the slip's fields always add up.
  darf.fine = c.fine.RoundHalfAway(2);
  darf.interest = c.interest.RoundHalfAway(2);
  darf.total = darf.principal + darf.fine + darf.interest;
  darf.selic_age = c.age;
  return Status::Ok();
}

bool BelowMinimum(const Darf& darf) {
  // The total is the principal plus the charges once CALCJU has run; until
  // then (or when it could not run: a SELIC month missing for the payment
  // date) it is 0.00, and a quota of 617.82 was marked as one not to pay.
  return std::max(darf.total, darf.principal) < Decimal::FromInt(10);
}

ValidUntil ValidUntilOf(const Darf& darf) {
  const Date month_end = tax::UltimoDia(darf.payment.month(), darf.payment.year(), 1);
  if (darf.due > darf.payment) return {"ate", std::min(darf.due, month_end)};
  // Past due, a fine rate of exactly 20 keeps the slip valid to month_end. Any other late slip is
  // valid only on its payment day.
  if (darf.fine_rate == Decimal::FromInt(20)) return {"ate", month_end};
  return {"dia", darf.payment};
}

namespace {

// Weekday 0 is Sunday and 6 is Saturday, as the texts show. The payment moves 1 or 2 days ahead to
// Monday and accepted becomes false so the screen shows the message. A blank date passes.
DateCheck WeekendCheck(Darf& darf) {
  DateCheck c;
  if (darf.payment.IsBlank()) return c;
  const int wd = darf.payment.Weekday();
  if (wd == 0 || wd == 6) {
    c.accepted = false;
    c.message = {wd == 0 ? "O dia lançado para pagamento é um Domingo"
                         : "O dia lançado para pagamento é um Sabado",
                 "será alterado para próximo dia útil!"};
    darf.payment = darf.payment.AddDays(wd == 0 ? 1 : 2);
  }
  return c;
}

}  // namespace

DateCheck ValiDataDue(Darf& darf, std::array<Date, 8>& quota_dates) {
  // A quota's edited due date is written back to the passed quota table, so later slips of that
  // quota use it.
  if (darf.kind == Kind::kQuota && darf.number >= 1 && darf.number <= 8 &&
      quota_dates[darf.number - 1] != darf.due) {
    quota_dates[darf.number - 1] = darf.due;
  }
  // A new due date recomputes first_business_day, clears the first-day edit and marks the due date
  // as edited. After that the payment date still goes through the weekend check.
  if (!darf.due.IsBlank()) {
    darf.first_business_day = tax::ProxDia(darf.due);
    darf.first_day_edited = false;
    darf.due_edited = true;
  }
  return WeekendCheck(darf);
}

DateCheck ValiDataPayment(Darf& darf) {
  // A late payment dated before the first business day after the due date is refused and left
  // unchanged. A payment on the due date, or on or after that business day, goes on to the weekend
  // check.
  if (darf.payment > darf.due && darf.payment < darf.first_business_day) {
    DateCheck c;
    c.accepted = false;
    c.message = {"O dia p/ pagamento deve ser maior ou igual a " +
                 darf.first_business_day.ToDmy()};
    return c;
  }
  return WeekendCheck(darf);
}

std::vector<std::string> FutureQuotasQuestion(int count) {
  // Only the last digit is kept, so a count of 12 prints 2.
  const std::string n = std::to_string(count % 10);
  return {"Ao imprimir os " + n + " Darfes como serão as quotas futuras?",
          "Responder SIM se for pagar as " + n + " quotas no mesmo mês ",
          "Responder NAO se for imprimir apenas o valor das quotas.    "};
}

// Applies only to quotas with DEBITAUT "S". Quotas 2 and later are always skipped. The first is
// skipped only when the delivery date (today if blank) is on or before SingleQuotaDebitDeadline.
bool SkippedByAutomaticDebit(Kind kind, int quota, const std::string& debitaut,
                             const Date& delivery, const Date& today) {
  if (kind != Kind::kQuota || debitaut != "S") return false;
  if (quota >= 2) return true;
  const Date delivered = delivery.IsBlank() ? today : delivery;
  return delivered <= tax::SingleQuotaDebitDeadline();
}

}  // namespace dodu::darf
