/*
 * Drives the DARF payment-slip screen for one or several taxpayers of a print run. DarfSourcesOf
 * gathers a declaration's carnê-leão, gain, payment and dependant rows into the sources the DARF
 * code reads. DarfScreenRun::Taxpayer is called once per taxpayer, and the first call opens the
 * kind menu. From the menu, Screen asks the quota, month or gain, looks the amount up, computes
 * charges, and has the operator edit and confirm the dates before the slip is printed. With
 * several taxpayers, the first set is kept in chosen_ and repeated for each later call without
 * questions. Dates edits the eight quota due dates and the dollar rate and passes them to
 * save_dates.
 */
#include "shell/internal/darf_screen.h"

#include <algorithm>
#include <utility>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/picture.h"
#include "darf/darf_texts.h"
#include "print/darf_print_run.h"
#include "screen/form.h"
#include "screen/message_box.h"
#include "shell/internal/screen_helpers.h"
#include "tax/calendar.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Date;
using core::Decimal;
using darf::Kind;

// The picture shared by every date field and every date painted on the slip.
constexpr const char* kDatePicture = "@D";

using screen_helpers::Cp850Lines;

void TellPlain(screen::Toolkit& tk, const std::vector<std::string>& utf8) {
  // An empty message shows no box, so callers may pass a lookup's message without checking it.
  if (!utf8.empty()) screen::AVISOSN(tk, Cp850Lines(utf8), 1);
}

bool Yes(screen::Toolkit& tk, const std::vector<std::string>& utf8) {
  // True only when the box answers exactly "S"; Esc or any other answer counts as no.
  return screen::AVISOSN(tk, Cp850Lines(utf8), 2) == "S";
}

using screen_helpers::TextVariable;

Decimal NumberOf(const core::Variables& v, const std::string& name) {
  // A missing variable, or one of another type, reads as Decimal() instead of failing.
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return Decimal();
  return v.Number(name);
}

Date DateVariable(const core::Variables& v, const char* name) {
  // Same rule for dates: absent or not a date gives Date().
  if (!v.Has(name) || v.Type(name) != core::ValueType::kDate) return Date();
  return v.DateOf(name);
}

int IntOf(const core::Variables& v, const std::string& name) {
  // Scaled to no decimals and narrowed to int; absent variables go through NumberOf's default.
  return static_cast<int>(NumberOf(v, name).ToScaled(0));
}

using screen_helpers::Mm;

// One entry of the kind menu.
struct MenuEntry {
  Kind kind;
  int quantity;  // 1 one quota or month, 2 a range
  const char* label;
};

// The fifteen kinds are always offered. The date-change entry is added last, and only for a single
// taxpayer with a save_dates callback.
std::vector<MenuEntry> MenuEntries(bool one_taxpayer, bool dates) {
  std::vector<MenuEntry> m = {
      {Kind::kQuota, 1, "0211 - Imposto de renda: Só uma Quota  "},
      {Kind::kQuota, 2, "0211 - Imposto de renda: Várias Quotas "},
      {Kind::kCarneLeao, 1, "0190 - Carnê Leão: Só um Mês  "},
      {Kind::kCarneLeao, 2, "0190 - Carnê Leão: Vários Meses "},
      {Kind::kCapitalGain, 1, "4600 - Ganhos de Capital : Só um Mês  "},
      {Kind::kCapitalGain, 2, "4600 - Ganhos de Capital : Vários Meses "},
      {Kind::kVariableIncome, 1, "6015 - Renda Variável  : Só um Mês  "},
      {Kind::kVariableIncome, 2, "6015 - Renda Variável  : Vários Meses "},
      {Kind::kInvestmentFund, 1, "6015 - Fundo Investimento  : Só um Mês  "},
      {Kind::kInvestmentFund, 2, "6015 - Fundo Investimento  : Vários Meses "},
      {Kind::kLateFilingFine, 1, "5320 - Multas"},
      {Kind::kChildrenFund, 1, "3351 - Doação ao ECA "},
      {Kind::kElderlyFund, 1, "9090 - Doação ao Idoso "},
      {Kind::kForeignCash, 1, "8960 - Moedas em Espécie "},
      {Kind::kFree, 1, "Darf Qualquer"},
  };
  if (one_taxpayer && dates) m.push_back({Kind::kChangeDates, 1, "Altera data Darf"});
  return m;
}

// The menu as a list in the window: the index chosen, nullopt for "Sair" or Esc.
std::optional<size_t> ChooseEntry(screen::Toolkit& tk, const std::vector<MenuEntry>& entries) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  const auto chosen_attr = static_cast<screen::Attr>(tk.colours().COR_ESCOL);
  const int top = 3, left = 18, width = 44;
  // One row more than the entries, for Sair, whose index is entries.size().
  const size_t count = entries.size() + 1;  // and "Sair"
  size_t cur = 0;
  for (;;) {
    for (size_t i = 0; i < count; ++i) {
      std::string label = i < entries.size() ? Cp850(entries[i].label) : std::string("Sair");
      // Padded or cut to 44 columns, so the highlight covers a full bar and a shorter label wipes
      // out whatever was under it.
      label.resize(width, ' ');
      tk.Write(top + static_cast<int>(i), left, label, i == cur ? chosen_attr : attr);
    }
    screen::Key k = tk.WaitKey();
    // Movement stops at both ends instead of wrapping; keys other than these are ignored.
    if (k.type == screen::KeyType::kEsc) return std::nullopt;
    if (k.type == screen::KeyType::kUp && cur > 0) --cur;
    if (k.type == screen::KeyType::kDown && cur + 1 < count) ++cur;
    if (k.type == screen::KeyType::kHome) cur = 0;
    if (k.type == screen::KeyType::kEnd) cur = count - 1;
    if (k.type == screen::KeyType::kEnter) {
      // Enter on Sair ends the menu the way Esc does.
      if (cur == entries.size()) return std::nullopt;
      return cur;
    }
  }
}

// The slip as the screen shows it: fields 02 to 10 on the right, the texts
// on the left.
void DrawSlip(screen::Toolkit& tk, const darf::Darf& d, bool several, bool all) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  // Rows 1 to 23 are cleared whole before each paint, so nothing of an earlier slip or question
  // remains.
  tk.Fill(1, 0, 23, 79, ' ', attr);
  // A gain's slip names the gain it was asked for.
  std::string title = "D A R F";
  if (d.kind == Kind::kCapitalGain && d.gain_number > 0) {
    title += Cp850("   Ganho nº ") + std::to_string(d.gain_number);
  }
  tk.Write(1, 2, title, attr);
  const char* labels[] = {
      "02-Periodo de apuracao", "03-Numero do CPF/CNPJ ", "04-Codigo da receita  ",
      "05-Nro de referencia  ", "06-Data de Vencimento ", "07-Valor do principal ",
      "08-Valor da Multa     ", "09-Valor dos juros    ", "10-Valor Total        "};
  // The texts on the left are 35 columns wide and may fill them: a rule in
  // column 36 keeps them apart from the labels, as on the slip.
  for (int row = 3; row <= 19; ++row) tk.Write(row, 36, "|", attr);
  // Labels go on rows 3 to 19, two apart, and each value is written at column 60 on its label's
  // row.
  for (int i = 0; i < 9; ++i) tk.Write(3 + 2 * i, 37, labels[i], attr);
  tk.Write(3, 60, core::Transform(d.period, kDatePicture), attr);
  // A set for several taxpayers shows whom it covers in place of one CPF/CNPJ, and name and phone
  // are left off.
  if (!several) {
    tk.Write(5, 60, darf::SlipCpfCnpj(d.cpf_cnpj), attr);
  } else {
    tk.Write(5, 60, all ? "Todos nomes Cadastrados " : "  Todos Marcados  ", attr);
  }
  tk.Write(7, 60, d.code, attr);
  tk.Write(9, 60, d.reference, attr);
  tk.Write(11, 60, core::Transform(d.due, kDatePicture), attr);
  tk.Write(13, 60, darf::Amount(d.principal), attr);
  tk.Write(15, 60, darf::Amount(d.fine), attr);
  // While BlankFuture holds, interest and total are blanked with 13 spaces.
  tk.Write(17, 60, d.BlankFuture() ? std::string(13, ' ') : darf::Amount(d.interest), attr);
  tk.Write(19, 60, d.BlankFuture() ? std::string(13, ' ') : darf::Amount(d.total), attr);
  if (!several) tk.Write(3, 1, d.name.substr(0, 35), attr);
  if (several && !all) tk.Write(3, 1, "Nomes marcados com S conforme lista", attr);
  if (!several && !d.phone.empty()) tk.Write(4, 1, core::FormatPhone(d.phone), attr);
  // Each text line is cut to the 35 columns left of the rule.
  for (int i = 0; i < 5; ++i) tk.Write(6 + i, 1, d.lines[i].substr(0, 35), attr);
  tk.Write(13, 1, Cp850("Quota ou mês Inicial     Data Pgto."), attr);
  tk.Write(15, 1, Cp850("Quota ou mês Final"), attr);
  tk.Write(17, 1, Cp850("Prim. dia útil após Vcto"), attr);
  // The dates the form edits stay in sight while the set is confirmed.
  tk.Write(14, 26, core::Transform(d.payment, kDatePicture), attr);
  // The first business day shows only when payment falls after the due date.
  if (d.payment > d.due)
    tk.Write(17, 26, core::Transform(d.first_business_day, kDatePicture), attr);
}

// A one-field question in the window (a number or a date); nullopt on Esc.
template <typename T>
Result<std::optional<T>> AskOne(screen::Toolkit& tk, int row, int col, const std::string& label,
                                const char* picture, T start) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL2);
  // The box reaches one row above and below the field, from two columns left of col to 40 columns
  // right of it. The screen under it is restored whether or not the read succeeds.
  screen::SavedRegion under = tk.Save(row - 1, col - 2, row + 1, col + 40);
  tk.Fill(row - 1, col - 2, row + 1, col + 40, ' ', attr);
  tk.Frame(row - 1, col - 2, row + 1, col + 40, attr);
  tk.Write(row, col, Cp850(label), attr);
  screen::MapVariableStore store;
  // The field's start value fixes its type, and T is the type read back with std::get, so picture
  // and start must agree.
  store.Define("V", start);
  screen::Form form(tk, store,
                    {{row, col + static_cast<int>(Cp850(label).size()), "V", picture, 0, {}, {}}});
  Result<screen::FormResult> r = form.Read();
  tk.Restore(under);
  if (!r.ok()) return r.status();
  // Esc gives an empty optional, not an error; only a failed read is an error.
  if (r->end == screen::FormEnd::kEscaped) return std::optional<T>();
  Result<screen::EditValue> v = store.Get("V");
  return std::optional<T>(std::get<T>(*v));
}

}  // namespace

darf::DarfSources DarfSourcesOf(const print::DeclarationData& data,
                                const std::array<Date, 8>& quota_dates, const Date& deadline) {
  darf::DarfSources s;
  // The sources keep a pointer to data.vars, so data must outlive them.
  s.vars = &data.vars;
  s.quota_dates = quota_dates;
  s.deadline = deadline;
  s.holder_cpf = TextVariable(data.vars, "CPF");
  // Each row of 12 becomes a CarneRow holding twelve months per kind, plus the yearly sum SumYear
  // makes for each kind.
  for (const core::VariableMap& r : data.Rows(12)) {
    tax::CarneRow row;
    row.cpfdepen = TextVariable(r, "CPFDEPEN");
    for (int kind = 1; kind <= tax::kCarneKinds; ++kind) {
      for (int m = 1; m <= 12; ++m) row.at(kind, m) = NumberOf(r, tax::CarneFieldName(kind, m));
      row.SumYear(kind);
    }
    s.carne.push_back(std::move(row));
  }
  for (const core::VariableMap& r : data.Rows(7)) {
    darf::GainRow g;
    g.tipo_bem = IntOf(r, "TIPO_BEM");
    g.bem_nro = IntOf(r, "BEM_NRO");
    g.rvar_nro = IntOf(r, "RVAR_NRO");
    g.day_trade = TextVariable(r, "DAY_TRADE");
    g.data_ali = DateVariable(r, "DATA_ALI");
    // Only an explicit S sets ven_prazo, while bem_brasil is true unless the field is N, a blank
    // field included.
    g.ven_prazo = TextVariable(r, "VEN_PRAZO") == "S";
    g.bem_brasil = TextVariable(r, "BEMBRASIL") != "N";
    g.cpf_alien = TextVariable(r, "CPFALIEN");
    g.val_tribu = NumberOf(r, "VAL_TRIBU");
    g.val_imposv = NumberOf(r, "VAL_IMPOSV");
    g.imppago = NumberOf(r, "IMPPAGO");
    for (int m = 1; m <= 12; ++m) {
      g.val_tri[m - 1] = NumberOf(r, "VAL_TRI" + Mm(m));
      g.imp_dev[m - 1] = NumberOf(r, "IMP_DEV" + Mm(m));
      g.imp_pag[m - 1] = NumberOf(r, "IMP_PAG" + Mm(m));
      g.rec_mes[m - 1] = NumberOf(r, "REC_MES" + Mm(m));
    }
    s.gains.push_back(std::move(g));
  }
  for (const core::VariableMap& r : data.Rows(6)) {
    s.payments.push_back({TextVariable(r, "I6_1"), TextVariable(r, "I6_2"), IntOf(r, "I6_3"),
                          NumberOf(r, "I6_4"), NumberOf(r, "I6_5")});
  }
  for (const core::VariableMap& r : data.Rows(3)) {
    // Only rows with CODIDEPEN below 98 add their CPF to dependant_cpfs.
    if (IntOf(r, "CODIDEPEN") < 98) s.dependant_cpfs.push_back(TextVariable(r, "CPFDEPEN"));
  }
  return s;
}

Status DarfScreenRun::Taxpayer(print::DarfPrintRun& run, const print::DeclarationData& data) {
  darf::DarfSources src = DarfSourcesOf(data, ctx_.dates.due, ctx_.deadline);
  darf::Darf holder;
  holder.name = TextVariable(data.vars, "NOMECONTR");
  holder.cpf_cnpj = src.holder_cpf;
  holder.phone = TextVariable(data.vars, "TELEFO");
  // Payment starts at today; the other dates get fixed starting values just below.
  holder.payment = ctx_.today;
  // What the run starts a DARF with; the lookups replace them but for the
  // free DARF, where they are what the operator edits.
  holder.period = *Date::FromYmd(2019, 12, 31);
  holder.due = *Date::FromYmd(2020, 1, 1);
  holder.first_business_day = tax::ProxDia(holder.due);
  // The first taxpayer goes through the menu. Every later one repeats the set chosen there, or
  // gets nothing when the menu was left without one.
  if (first_) {
    first_ = false;
    return Menu(run, src, holder, data);
  }
  if (!chosen_) return Status::Ok();
  darf::Darf set = *chosen_;
  // Only the identity is replaced: kind, months, dates and texts stay those of the first
  // taxpayer's set.
  set.name = holder.name;
  set.cpf_cnpj = holder.cpf_cnpj;
  set.phone = holder.phone;
  // A dependant's CPF picked for the first taxpayer does not carry over to the others.
  set.dependant_cpf.clear();
  if (set.kind == Kind::kChildrenFund || set.kind == Kind::kElderlyFund) {
    // Each taxpayer's own donations, one slip each, however many the first had.
    set.first = 1;
    set.last = static_cast<int>(darf::DonationsOf(src, set.kind).size());
    // A taxpayer with no donations of that kind gets no slip.
    if (set.last == 0) return Status::Ok();
  }
  // The slips written are added up across all taxpayers of the run.
  DODU_ASSIGN_OR_RETURN(int written, run.Taxpayer(set, src, ctx_.selic, ctx_.today));
  slips_ += written;
  return Status::Ok();
}

Status DarfScreenRun::Menu(print::DarfPrintRun& run, const darf::DarfSources& src,
                           const darf::Darf& holder, const print::DeclarationData& data) {
  const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
  // The whole screen is saved here and restored after the loop, whichever way the loop ends.
  screen::SavedRegion under = tk_.Save(0, 0, 24, 79);
  const bool one = ctx_.taxpayers == 1;
  const std::vector<MenuEntry> entries = MenuEntries(one, static_cast<bool>(ctx_.save_dates));
  Status result;
  for (;;) {
    tk_.Fill(1, 0, 23, 79, ' ', attr);
    tk_.Frame(1, 0, 23, 79, attr, Cp850(kDarfWindowTitle));
    std::optional<size_t> pick = ChooseEntry(tk_, entries);
    if (!pick) break;
    const MenuEntry& e = entries[*pick];
    if (e.kind == Kind::kChangeDates) {
      result = Dates();
      // A locked save goes back to the menu, and any other failure ends it with that status. The
      // typed dates stay in use either way.
      if (!result.ok() && !result.IsLocked()) break;
      result = Status::Ok();
      continue;
    }
    Result<std::optional<darf::Darf>> set = Screen(e.kind, e.quantity, src, holder, data);
    if (!set.ok()) {
      result = set.status();
      break;
    }
    if (!*set) continue;  // given up: the menu again
    // A quota's due date typed on the screen holds from now on.
    darf::DarfSources now = src;
    now.quota_dates = ctx_.dates.due;
    Result<int> written = run.Taxpayer(**set, now, ctx_.selic, ctx_.today);
    if (!written.ok()) {
      // A print failure is shown in a box and ends the menu with its status.
      screen::AVISOSN(tk_, std::vector<std::string>{Cp850(written.status().message())}, 8);
      result = written.status();
      break;
    }
    slips_ += *written;
    if (!one) {
      // The remaining taxpayers follow without questions, over the months as
      // typed: the first month with tax was the first taxpayer's own.
      chosen_ = **set;
      chosen_->first = typed_first_;
      chosen_->last = typed_last_;
      break;
    }
    // A single taxpayer may ask for several kinds in a row; with several taxpayers the loop ends
    // after the first set.
    if (!Yes(tk_, {"Outro tipo de DARF? "})) break;
  }
  // Set on every way out of the menu, an error included.
  ended_ = true;
  tk_.Restore(under);
  return result;
}

Status DarfScreenRun::Dates() {
  const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL2);
  screen::SavedRegion under = tk_.Save(5, 25, 16, 55);
  tk_.Fill(5, 25, 16, 55, ' ', attr);
  tk_.Frame(5, 25, 16, 55, attr, kDarfDatesTitle);
  screen::MapVariableStore store;
  std::vector<screen::FormField> fields;
  // Eight date fields, VCTO1 to VCTO8, start from the due dates in force.
  for (int i = 0; i < 8; ++i) {
    tk_.Write(6 + i, 28, QuotaDateLabel(i + 1), attr);
    const std::string name = "VCTO" + std::to_string(i + 1);
    store.Define(name, ctx_.dates.due[i]);
    fields.push_back({6 + i, 40, name, kDatePicture, 0, {}, {}});
  }
  tk_.Write(14, 28, kDollarLabel, attr);
  store.Define("VAL_DOLAR", ctx_.dates.dollar);
  fields.push_back({14, 40, "VAL_DOLAR", kDollarPicture, 0, {}, {}});
  screen::Form form(tk_, store, std::move(fields));
  Result<screen::FormResult> r = form.Read();
  tk_.Restore(under);
  if (!r.ok()) return r.status();
  // Esc leaves the dates unchanged and reports success.
  if (r->end == screen::FormEnd::kEscaped) return Status::Ok();
  DarfDates dates;
  for (int i = 0; i < 8; ++i) {
    dates.due[i] = std::get<Date>(*store.Get("VCTO" + std::to_string(i + 1)));
  }
  dates.dollar = std::get<Decimal>(*store.Get("VAL_DOLAR"));
  ctx_.dates = dates;  // held for the run whatever the write says
  return ctx_.save_dates(dates);
}

Result<std::optional<darf::Darf>> DarfScreenRun::Screen(Kind kind, int quantity,
                                                        const darf::DarfSources& src_in,
                                                        darf::Darf d,
                                                        const print::DeclarationData& data) {
  using Out = std::optional<darf::Darf>;
  darf::DarfSources src = src_in;
  // The due dates in force may differ from src_in's after Dates or an earlier screen, so they are
  // taken from ctx_.
  src.quota_dates = ctx_.dates.due;
  const bool range = quantity == 2;
  const bool several = ctx_.taxpayers > 1;
  d.kind = kind;
  d.same_month = false;
  // Every set starts at quota or month 1 with same_month off; the questions below change these.
  d.first = d.last = d.number = 1;
  const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
  tk_.Fill(1, 0, 23, 79, ' ', attr);
  tk_.Frame(1, 0, 23, 79, attr, "Darfes");

  // Whose DARF: the holder's or a dependant's (kinds 2 to 5, one taxpayer).
  if (!several && kind >= Kind::kCarneLeao && kind <= Kind::kInvestmentFund &&
      kind != Kind::kCapitalGain) {
    darf::Person who = darf::CarnePersonOf(src);
    // CarnePersonOf decides when it can; only kAsk puts the question, and a no means a dependant.
    if (who == darf::Person::kAsk) {
      who = Yes(tk_, darf::HolderOrDependantQuestion()) ? darf::Person::kHolder
                                                        : darf::Person::kDependant;
    }
    if (who == darf::Person::kDependant) {
      DODU_ASSIGN_OR_RETURN(std::optional<std::string> cpf,
                            AskOne<std::string>(tk_, 12, 20, "CPF do Dependente ",
                                                "@r 999.999.999-99", std::string(11, ' ')));
      if (!cpf) return Out();
      // Only a dependant with a carnê-leão row of its own: a CPF typed wrong
      // would print the holder's figures under it.
      if (core::TiraPonto(*cpf).empty() || !darf::CarneRowOf(src, *cpf)) {
        TellPlain(tk_, {"Esse dependente não tem rendimentos!"});
        return Out();
      }
      d.dependant_cpf = *cpf;
      d.cpf_cnpj = *cpf;
      // The name comes from the dependants' rows, and the last matching row wins; with no match,
      // the holder's name stays.
      for (const core::VariableMap& r : data.Rows(3)) {
        if (TextVariable(r, "CPFDEPEN") == *cpf) d.name = TextVariable(r, "NOMEDEPEN");
      }
    }
  }
  if (!several && kind >= Kind::kCarneLeao && kind <= Kind::kInvestmentFund) {
    // For the monthly kinds of one taxpayer, payment moves from today to the date UltimoDia gives
    // for the current month and year.
    d.payment = tax::UltimoDia(ctx_.today.month(), ctx_.today.year(), 1);
  }
  // Shows the notice DarfSharedSheetNotice builds for the printer and taxpayer count; an empty
  // notice shows nothing.
  if (several && kind == Kind::kQuota)
    TellPlain(tk_, print::DarfSharedSheetNotice(ctx_.printer, ctx_.taxpayers, kind));

  for (;;) {
    // The quota, month, donation or gain the set covers.
    if (kind == Kind::kQuota || (kind >= Kind::kCarneLeao && kind <= Kind::kInvestmentFund)) {
      // A gain is picked by number. An unknown number asks again, while a seller or month error
      // leaves the screen with nothing.
      if (kind == Kind::kCapitalGain) {
        DODU_ASSIGN_OR_RETURN(std::optional<Decimal> n,
                              AskOne<Decimal>(tk_, 12, 20, "Qual ganho ", "@z 99", Decimal()));
        if (!n) return Out();
        d.gain_number = static_cast<int>(n->ToScaled(0));
        const darf::GainRow* gain = darf::GainOf(src, d.gain_number);
        if (!gain) {
          TellPlain(tk_, {"Não existe ganho com esse número"});
          continue;
        }
        Result<std::string> seller = darf::GainSellerCpf(src, *gain);
        if (!seller.ok()) {
          TellPlain(tk_, {seller.status().message()});
          return Out();
        }
        // An empty seller CPF leaves the CPF already on the set.
        if (!seller->empty()) {
          d.dependant_cpf = *seller;
          d.cpf_cnpj = *seller;
        }
        Result<int> month = darf::GainFirstMonth(*gain);
        if (!month.ok()) {
          TellPlain(tk_, {month.status().message()});
          return Out();
        }
        // The gain's first month becomes the start value of the starting-month question below.
        d.first = *month;
      }
      const char* picture = kind == Kind::kQuota ? "9" : "@z 99";
      // Quotas run 1 to 8 and months 1 to 12, and clamp keeps a typed value inside that range: 0
      // becomes 1, and a month of 15 becomes 12.
      const int max = kind == Kind::kQuota ? 8 : 12;
      DODU_ASSIGN_OR_RETURN(
          std::optional<Decimal> first,
          AskOne<Decimal>(tk_, 13, 2, "Quota ou mês Inicial ", picture, Decimal::FromInt(d.first)));
      if (!first) return Out();
      d.first = std::clamp(static_cast<int>(first->ToScaled(0)), 1, max);
      d.last = d.first;
      if (range) {
        DODU_ASSIGN_OR_RETURN(
            std::optional<Decimal> last,
            AskOne<Decimal>(tk_, 15, 2, "Quota ou mês Final ", picture, Decimal::FromInt(d.first)));
        if (!last) return Out();
        // The last can't come before the first: a range typed 5 to 3 becomes 5 to 5.
        d.last = std::clamp(static_cast<int>(last->ToScaled(0)), d.first, max);
      }
      // The question is given the count, so quotas 2 to 4 give 3, and a yes sets same_month.
      if (kind == Kind::kQuota && d.last > d.first) {
        d.same_month = Yes(tk_, darf::FutureQuotasQuestion(d.last - d.first + 1));
      }
    } else if (kind == Kind::kChildrenFund || kind == Kind::kElderlyFund) {
      // A non-empty refusal ends the screen before any lookup. Otherwise the set covers every
      // donation, 1 up to their count.
      std::vector<std::string> refusal = darf::DonationRefusal(src, kind, ctx_.today);
      if (!refusal.empty()) {
        TellPlain(tk_, refusal);
        return Out();
      }
      d.first = 1;
      d.last = static_cast<int>(darf::DonationsOf(src, kind).size());
    } else if (kind == Kind::kLateFilingFine) {
      // A fine falls due today.
      d.due = ctx_.today;
    }
    d.number = d.first;
    // The months as typed before the lookup, kept for the taxpayers after the first.
    typed_first_ = d.first;
    typed_last_ = d.last;
    // The lookup's message is shown whether or not it found an amount.
    darf::Lookup found = darf::BusImpo(d, src, darf::Mode::kInteractive);
    TellPlain(tk_, found.message);
    // When nothing is found, foreign cash leaves with a notice, and donations return the set at
    // once, skipping the slip fields. The free DARF goes on anyway, and every other kind asks its
    // quota or month again.
    if (!found.found) {
      if (kind == Kind::kForeignCash) {
        TellPlain(tk_, {"Não há DARF a pagar nesse ganho"});
        return Out();
      }
      if (kind == Kind::kChildrenFund || kind == Kind::kElderlyFund) return Out(d);
      if (kind != Kind::kFree) continue;
    }
    break;
  }

  // CALCJU in interactive use: a SELIC month missing is told and the charges
  // stay as they were; a register gone stale is told once per DARF (on the
  // status line when its newest row is of an earlier year, in a box
  // otherwise) and the computation goes on with the rates there are.
  bool warned = false;
  auto charge = [&] {
    Status st = darf::CalcJu(d, ctx_.selic, ctx_.today);
    if (!st.ok()) {
      TellPlain(tk_, {st.message()});
      return;
    }
    // Once warned, later computations of this DARF stay silent, and a current register never
    // warns.
    if (warned || d.selic_age == tax::SelicAge::kCurrent) return;
    warned = true;
    const std::vector<std::string> stale = tax::SelicAgeMessage(d.selic_age);
    if (d.selic_age == tax::SelicAge::kStaleYear) {
      tk_.SetStatusLine(Cp850(stale.front()));
    } else {
      TellPlain(tk_, stale);
    }
  };

  // The slip's fields: due date, payment date, the first business day when
  // late; the free DARF all of them.
  for (;;) {
    // The charges first: the texts judge the total ("VALOR INFERIOR ..."),
    // which is 0.00 until they are computed.
    charge();
    darf::Preenche(d, src);
    DrawSlip(tk_, d, several, ctx_.all_registered);
    screen::MapVariableStore store;
    store.Define("DF_VCTO", d.due);
    store.Define("DF_PGTO", d.payment);
    store.Define("DDATAUTIL", d.first_business_day);
    std::vector<screen::FormField> fields;
    // Cuts or pads to n columns, so a text field starts at its full width; e.g. "12" padded to 4
    // is "12  ".
    auto padded = [](const std::string& v, size_t n) {
      std::string out = v.substr(0, n);
      out.resize(n, ' ');
      return out;
    };
    // The typed CPF or CNPJ of a free DARF must be one (CPFCGC); the cursor
    // stays in the field until it is.
    auto cpf_cnpj_valid = [this](screen::VariableStore& s, screen::ActiveField&) {
      return core::CpfCgc(sink_, std::get<std::string>(*s.Get("CPFCNPJ")), true);
    };
    // Only the free DARF defines and edits the slip's other fields; every other kind edits dates
    // only.
    if (kind == Kind::kFree) {
      store.Define("DF_PERIODO", d.period);
      store.Define("CPFCNPJ", padded(d.cpf_cnpj, 18));
      store.Define("DF_CODIG", padded(d.code, 4));
      store.Define("DF_REFER", padded(d.reference, 16));
      store.Define("IMPO_REAL", d.principal);
      store.Define("NOMQUAL", padded(d.name, 35));
      store.Define("TELEFO", padded(d.phone, 9));
      for (int i = 0; i < 5; ++i)
        store.Define("DF_OUTR" + std::to_string(i + 1), padded(d.lines[i], 35));
      fields.push_back({3, 60, "DF_PERIODO", kDatePicture, 0, {}, {}});
      fields.push_back({5, 60, "CPFCNPJ", "", 18, {}, cpf_cnpj_valid});
      fields.push_back({7, 60, "DF_CODIG", "@r 9999", 0, {}, {}});
      fields.push_back({9, 60, "DF_REFER", "@r 9999999999999999", 0, {}, {}});
    }
    // Stores both dates in d and lets ValiDataDue judge them against the quota dates. It then
    // writes back the payment date and the first business day, which the check may have changed.
    auto due_valid = [&](screen::VariableStore& s, screen::ActiveField&) {
      d.due = std::get<Date>(*s.Get("DF_VCTO"));
      d.payment = std::get<Date>(*s.Get("DF_PGTO"));
      darf::DateCheck c = darf::ValiDataDue(d, ctx_.dates.due);
      (void)s.Set("DF_PGTO", d.payment);
      (void)s.Set("DDATAUTIL", d.first_business_day);
      TellPlain(tk_, c.message);
      return c.accepted;
    };
    // The field takes back the payment date as ValiDataPayment left it, and the check's message is
    // shown.
    auto payment_valid = [&](screen::VariableStore& s, screen::ActiveField& f) {
      d.payment = std::get<Date>(*s.Get("DF_PGTO"));
      darf::DateCheck c = darf::ValiDataPayment(d);
      (void)f.set_value(d.payment);
      TellPlain(tk_, c.message);
      return c.accepted;
    };
    // The first business day is editable only when payment is late, e.g. due 31/05 and paid 03/06.
    auto late = [&](screen::VariableStore&) {
      return d.payment.year() > d.due.year() || d.payment > d.due;
    };
    // Any typed first business day is accepted and flagged in first_day_edited.
    auto first_day_valid = [&](screen::VariableStore& s, screen::ActiveField&) {
      d.first_business_day = std::get<Date>(*s.Get("DDATAUTIL"));
      d.first_day_edited = true;
      return true;
    };
    fields.push_back({11, 60, "DF_VCTO", kDatePicture, 0, nullptr, due_valid});
    if (kind == Kind::kFree)
      fields.push_back({13, 60, "IMPO_REAL", "@Ez 99,999,999.99", 0, {}, {}});
    fields.push_back({14, 26, "DF_PGTO", kDatePicture, 0, nullptr, payment_valid});
    fields.push_back({17, 26, "DDATAUTIL", kDatePicture, 0, late, first_day_valid});
    if (kind == Kind::kFree) {
      fields.push_back({3, 1, "NOMQUAL", "", 35, {}, {}});
      fields.push_back({4, 1, "TELEFO", "@R 99999-9999", 0, {}, {}});
      for (int i = 0; i < 5; ++i) {
        fields.push_back({6 + i, 1, "DF_OUTR" + std::to_string(i + 1), "", 35, {}, {}});
      }
    }
    // The cursor starts on the payment date, the date the operator types; the
    // due date the lookup found stays as it is unless the operator goes back
    // to it. The free DARF starts on its first field.
    screen::FormOptions options;
    // Index 1 is DF_PGTO for every kind except the free DARF, whose list starts with its own
    // fields.
    if (kind != Kind::kFree) options.first_field = 1;
    screen::Form form(tk_, store, std::move(fields), options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
    // Esc in the form drops the set.
    if (r.end == screen::FormEnd::kEscaped) return Out();
    if (kind == Kind::kFree) {
      auto text = [&](const char* name) {
        std::string s = std::get<std::string>(*store.Get(name));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
      };
      d.period = std::get<Date>(*store.Get("DF_PERIODO"));
      // CPF/CNPJ and phone lose their punctuation through TiraPonto, while the text lines keep
      // their 35-column padding.
      d.cpf_cnpj = core::TiraPonto(text("CPFCNPJ"));
      d.code = text("DF_CODIG");
      d.reference = text("DF_REFER");
      d.principal = std::get<Decimal>(*store.Get("IMPO_REAL"));
      d.name = text("NOMQUAL");
      d.phone = core::TiraPonto(text("TELEFO"));
      for (int i = 0; i < 5; ++i) {
        d.lines[i] =
            padded(std::get<std::string>(*store.Get("DF_OUTR" + std::to_string(i + 1))), 35);
      }
    }
    // Charges are computed again with the dates and amounts as edited, and the slip is repainted
    // for confirmation.
    charge();
    DrawSlip(tk_, d, several, ctx_.all_registered);
    const std::string answer = screen::AVISOSN(tk_, Cp850("Confirma a alteração ?"), 3);
    if (answer == "S") return Out(d);
    if (answer == "I") return Out();
  }
}

}  // namespace dodu::shell
