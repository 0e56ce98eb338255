/*
 * Runs screen 4 of a declaration: the lists of dependants, alimony recipients, heirs and payments,
 * plus the direct donation windows. The registered closure holds a shared Deps; each call first
 * copies flags and dates from the session variables into the PeopleContext and the EntryState,
 * then dispatches on the position code. The lists run through EDITA with profile 3 or 4, and the
 * summary is recalculated around them so that totals and limits are current. A donation is made in
 * its own form. That form opens funds table 75 under the option code for the length of the call,
 * and the window appends one line to work copy 6. The fund lookups and LastPaymentMonth are also
 * used outside this file.
 */
#include "shell/internal/people_screen.h"

#include <memory>

#include "core/codepage.h"
#include "core/picture.h"
#include "declaration/session.h"
#include "declaration/settings_defaults.h"
#include "declaration/work_copy_rows.h"
#include "entry/edita.h"
#include "entry/lookup_fields.h"
#include "entry/lookup_list.h"
#include "entry/people_profiles.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "shell/station.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "tax/annual_incentives.h"
#include "tax/exercise.h"

namespace dodu::shell {
namespace {

using screen::Key;

// The funds table, opened only for state and municipal donations.
constexpr int kFundsTable = 75;
// The picture used for the reimbursed total, the available amount and the donation value.
constexpr char kMoneyMask[] = "@Ez 999,999,999.99";

using form_values::Trim;
using screen_helpers::Upper;
// A variable the session does not have reads as "".
std::string TrimmedVariable(const core::Variables& v, const char* name) {
  return v.Has(name) ? Trim(v.Text(name)) : "";
}
// An exact, case-sensitive match against the 27 state codes; callers uppercase first.
bool IsState(const std::string& uf) {
  static const char* const kStates[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                        "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                        "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  for (const char* s : kStates)
    if (uf == s) return true;
  return false;
}

using screen_helpers::Utf8Box;

// The registry and the entry context are owned elsewhere and must outlive the screen. `people` is
// shared with the profiles that RegisterPeopleProfiles registers, so what PreparePeople sets here
// is what those profiles see.
struct Deps {
  entry::ProfileRegistry& profiles;
  entry::EntryContext& entry;
  std::shared_ptr<entry::PeopleContext> people;
};

// The lookup captures the session by reference and must not outlive it.
declaration::WorkCopyLookup LookupOf(declaration::DeclarationSession& s) {
  return [&s](int n) { return s.WorkCopy(n); };
}

// The payment totals and the summary, as the lists need them; a failure (a
// work copy not read, a record lock refused) is said.
void Recompute(ScreenContext& c) {
  const Status st = c.control.Recalculate(declaration::RecalcScope::kSummary);
  // A refused record lock is passed over in silence; any other failure is shown.
  if (!st.ok() && !st.IsLocked()) Utf8Box(c.station.tk, {st.ToString()});
}

void ShowReimbursed(screen::Toolkit& tk, const core::Variables& vars) {
  // The reimbursed total comes from I13_14D, zero when that variable is absent, and is written on
  // row 21.
  const core::Decimal total = vars.Has("I13_14D") ? vars.Number("I13_14D") : core::Decimal();
  tk.Write(21, 1, "Reembolsado: " + core::Transform(total, kMoneyMask),
           static_cast<screen::Attr>(tk.colours().COR_TEL1));
}

void PreparePeople(ScreenContext& c, Deps& d) {
  core::Variables& vars = c.session.vars();
  entry::PeopleContext& p = *d.people;
  p.final_declaration = TrimmedVariable(vars, "DECFINAL") == "S";
  p.exit_declaration = TrimmedVariable(vars, "DECSAIDA") == "S";
  p.line09 = vars.Has("I13_09") ? vars.Number("I13_09") : core::Decimal();
  p.dollar_rates = tax::kDollarRate;
  // LastPaymentMonth supplies the last month of payments.
  p.last_month = LastPaymentMonth(vars);
  entry::EntryState& st = d.entry.state;
  st.cpf = c.session.cpf();
  st.declaration_open = true;
  // The base year is one before kNanoAtual.
  st.base_year = declaration::kNanoAtual - 1;
  st.has_rural = TrimmedVariable(vars, "TEMRURAL") == "S";
}

Key RunPeopleList(ScreenContext& c, Deps& d, int profile, int option) {
  // A failed EDITA is shown and treated as Esc, so the caller always gets a key.
  Result<Key> k = entry::EDITA(d.entry, d.profiles, profile, option);
  if (!k.ok()) {
    Utf8Box(c.station.tk, {k.status().ToString()});
    return Key::Esc();
  }
  return *k;
}

// Every dependant needs a CPF, whatever the age: the list is left with a
// warning naming those without one (they were taken without a word).
void WarnDependantsWithoutCpf(screen::Toolkit& tk, store::WorkArea* people) {
  if (people == nullptr) return;
  Result<std::vector<tax::Person>> all = entry::ReadPeople(*people);
  if (!all.ok()) return;
  std::vector<std::string> lines;
  for (const tax::Person& p : *all) {
    // A person whose code is below 98 counts as a dependant.
    const bool dependant = p.code < 98;
    // A CPF made only of blanks and zeros, such as "   " or "00000000000", counts as missing.
    if (dependant && p.cpf.find_first_not_of(" 0") == std::string::npos) {
      lines.push_back(core::Cp850("Dependente sem CPF: ") + p.name);
    }
  }
  if (lines.empty()) return;
  lines.push_back(core::Cp850("O CPF é obrigatório para dependentes de qualquer idade."));
  screen::AVISOSN(tk, lines, 1);
}

Key Dependants(ScreenContext& c, Deps& d) {
  Recompute(c);
  // Work copy 3 holds the people; when it is not open the count is 0 and the warning is skipped.
  store::WorkArea* people = c.session.WorkCopy(3);
  auto count = [&] {
    if (people == nullptr) return 0;
    Result<std::vector<tax::Person>> all = entry::ReadPeople(*people);
    return all.ok() ? entry::DependantsIn(*all) : 0;
  };
  // The count is compared before and after; only a change in the number of dependants drops the
  // carnê rows of former dependants and recalculates. Edits that keep the count do neither.
  const int before = count();
  const Key k = RunPeopleList(c, d, 3, entry::kDependantsOption);
  WarnDependantsWithoutCpf(c.station.tk, people);
  if (count() != before) {
    Result<int> dropped = entry::DropCarneRowsOfFormerDependants(d.entry);
    if (!dropped.ok()) Utf8Box(c.station.tk, {dropped.status().ToString()});
    Recompute(c);
  }
  return k;
}

Key Heirs(ScreenContext& c, Deps& d) {
  screen::Toolkit& tk = c.station.tk;
  // Heirs can be filled only in a final declaration; otherwise the screen ends at once.
  if (!d.people->final_declaration) {
    Utf8Box(tk, {"Preenchimento de Herdeiros só em declaracao Final"});
    return Key::Esc();
  }
  store::WorkArea* people = c.session.WorkCopy(3);
  if (people != nullptr) {
    Result<std::vector<tax::Person>> all = entry::ReadPeople(*people);
    if (all.ok()) {
      const int dependants = entry::DependantsIn(*all);
      // Heirs are whoever is neither a dependant nor an alimony recipient; for example, 5 people
      // with 3 dependants and 2 alimony recipients leave 0 heirs, and the conversion is offered.
      const int heirs = static_cast<int>(all->size()) - dependants - entry::AlimonyIn(*all);
      if (dependants > 0 && heirs == 0) {
        const std::vector<std::string> ask = {
            core::Cp850("Deseja transformar os dependentes em Herdeiros?"),
            core::Cp850("Isso só deve ser feito se nenhum deles tenha os"),
            core::Cp850("rendimentos declarados")};
        if (screen::AVISOSN(tk, ask, 2) == "S") {
          Result<int> turned = entry::TurnDependantsIntoHeirs(d.entry);
          if (!turned.ok()) Utf8Box(tk, {turned.status().ToString()});
        }
      }
    }
  }
  return RunPeopleList(c, d, 3, entry::kHeirsOption);
}

Key Payments(ScreenContext& c, Deps& d) {
  declaration::DeclarationSession& s = c.session;
  Recompute(c);
  // While the list is edited, each change of payments recalculates and redraws the reimbursed
  // total. The callback captures `c` by reference, which is why it is cleared once the list ends.
  d.people->payments_changed = [&c] {
    Recompute(c);
    ShowReimbursed(c.station.tk, c.session.vars());
  };
  ShowReimbursed(c.station.tk, s.vars());
  const Key k = RunPeopleList(c, d, 4, 0);
  d.people->payments_changed = nullptr;
  Recompute(c);
  return k;
}

// ---- the direct donation window

Key Donation(ScreenContext& c, Deps& d, int code) {
  screen::Toolkit& tk = c.station.tk;
  declaration::DeclarationSession& s = c.session;
  // Code 44 is the children's fund; every other code, 46 from the dispatcher, is the elderly fund.
  const bool children = code == 44;
  const tax::DirectFund fund = children ? tax::DirectFund::kChildren : tax::DirectFund::kElderly;
  Recompute(c);
  // With nothing available for the fund (AnnualLimdoa at zero or below), no window opens.
  const core::Decimal available =
      declaration::AnnualLimdoa(s.vars(), LookupOf(s), children ? 1 : 2);
  if (available.Sign() <= 0) {
    Utf8Box(tk, {"Não há valor disponível para a doação direta na declaração"});
    return Key::Esc();
  }
  const std::string kind = children ? "ECA " : "Idoso ";
  const std::string choice = screen::AVISOSN(
      tk, std::vector<std::string>{core::Cp850("Doação direta para o " + kind)}, 6,
      {"Nacional", "Estadual", "Municipal"}, core::Cp850("Doação direta para o " + kind));
  // Esc or any answer outside the three scopes leaves without a donation.
  if (choice != "1" && choice != "2" && choice != "3") return Key::Esc();
  const tax::DonationScope scope = choice == "1"   ? tax::DonationScope::kNational
                                   : choice == "2" ? tax::DonationScope::kState
                                                   : tax::DonationScope::kMunicipal;

  // The funds table of this option (ECACIDAD or IDOCIDAD), opened for the window.
  store::OpenerContext& ctx = s.ctx();
  // declaration_option is set to the donation code only for this window, so the opener picks the
  // funds table of this option; it is restored after the form.
  const int option_before = ctx.declaration_option;
  ctx.declaration_option = code;
  // Any funds area left open is closed first. A national donation opens nothing, so `funds` is
  // null then.
  d.entry.areas.Close(store::kFundsArea);
  const store::WorkAreaId area_before = d.entry.areas.current();
  if (scope != tax::DonationScope::kNational) {
    (void)store::ABERTURA(ctx, d.entry.areas, kFundsTable);
    // The selected area is put back, since ABERTURA may change which area is current.
    d.entry.areas.Select(area_before);
  }
  store::WorkArea* funds = d.entry.areas.Get(store::kFundsArea);

  screen::MapVariableStore vars;
  vars.Define("UFDOA", std::string(2, ' '));
  vars.Define("CIDDOA", std::string(40, ' '));
  vars.Define("VALDOA", core::Decimal());
  const tax::DirectDonationRow national = tax::MakeDirectDonationRow(fund, scope, "", "", "");
  // The national CNPJ is known from the start; for the other scopes it is set by the field checks
  // as the state or city is accepted.
  std::string cnpj = scope == tax::DonationScope::kNational ? national.cnpj : "";

  const screen::Attr attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  // The screen under the window is saved and restored right after the form.
  screen::SavedRegion under = tk.Save(7, 8, 16, 71);
  tk.Fill(7, 8, 16, 71, ' ', attr);
  tk.Frame(7, 8, 16, 71, attr,
           core::Cp850(children ? "DADOS DA DOAÇÃO - ESTATUTO DA CRIANÇA E ADOLESCENTE"
                                : "DOAÇÃO AOS FUNDOS CONTROLADOS PELOS CONSELHOS DO IDOSO"));
  tk.Write(9, 10, " UF", attr);
  tk.Write(9, 30,
           core::Cp850("Valor Disponivel para doação ") + core::Transform(available, kMoneyMask),
           attr);
  tk.Write(11, 10, " Cidade", attr);
  tk.Write(13, 10, " Valor", attr);
  // The trailing 20 blanks wipe the rest of a longer CNPJ shown before.
  auto show_cnpj = [&] { tk.Write(14, 10, " CNPJ " + cnpj + std::string(20, ' '), attr); };
  show_cnpj();

  // Reads a text variable trimmed and uppercased; a missing or non-text value reads as "".
  auto text = [&vars](const char* name) {
    Result<screen::EditValue> v = vars.Get(name);
    const std::string* t = v.ok() ? std::get_if<std::string>(&*v) : nullptr;
    return t ? Upper(Trim(*t)) : std::string();
  };
  std::vector<screen::FormField> fields;
  if (scope != tax::DonationScope::kNational) {
    // The UF field exists only for state and municipal donations.
    screen::FormField uf{9, 15, "UFDOA", "@!", 2, nullptr, nullptr};
    uf.valid = [&](screen::VariableStore&, screen::ActiveField&) {
      const std::string state = text("UFDOA");
      if (!IsState(state)) {
        Utf8Box(tk, {"Informe a Sigla do Estado"});
        return false;
      }
      // For a state donation the state must have its own fund row, whose CNPJ becomes the
      // donation's.
      if (scope == tax::DonationScope::kState) {
        std::optional<FundRow> f = funds ? FindStateFund(*funds, state) : std::nullopt;
        if (!f) {
          Utf8Box(tk, {"O estado " + state + " não tem Doação Estadual"});
          return false;
        }
        cnpj = f->cnpj;
        show_cnpj();
      }
      return true;
    };
    fields.push_back(uf);
  }
  if (scope == tax::DonationScope::kMunicipal) {
    screen::FormField city{11, 18, "CIDDOA", "@!S40", 40, nullptr, nullptr};
    city.valid = [&](screen::VariableStore& v, screen::ActiveField& active) {
      // Without a funds table no city can be accepted.
      if (funds == nullptr) return false;
      const std::string state = text("UFDOA");
      std::optional<FundRow> f = FindCityFund(*funds, state, text("CIDDOA"));
      if (!f) {
        // Not found by its beginning: the state's funds to choose from.
        entry::LookupList list;
        list.area = store::kFundsArea;
        list.columns = {entry::Column{"CIDADE", "", "", core::Cp850("Nome dos municípios"), ""},
                        entry::Column{"CNPJ", "", "", "CNPJ", ""}};
        // The pick list shows the city rows whose NOME starts with the state code.
        list.filter = [state](const store::Record& r) {
          return store::StrippedOr(r, "NOME").rfind(state, 0) == 0 && !store::StrippedOr(r, "CIDADE").empty();
        };
        Result<std::optional<entry::LookupPick>> pick = entry::HBROWSE(d.entry, list);
        // Esc in the list, or a failed list, leaves the city field invalid.
        if (!pick.ok() || !*pick) return false;
        f = FundRow{store::StrippedOr((*pick)->record, "CIDADE"), store::StrippedOr((*pick)->record, "CNPJ")};
        (void)active.set_value(f->city);
        (void)v.Set("CIDDOA", f->city);
      }
      cnpj = f->cnpj;
      show_cnpj();
      return true;
    };
    fields.push_back(city);
  }
  screen::FormField value{13, 18, "VALDOA", kMoneyMask, 0, nullptr, nullptr};
  value.valid = [&](screen::VariableStore& v, screen::ActiveField&) {
    Result<screen::EditValue> typed = v.Get("VALDOA");
    const core::Decimal* d = typed.ok() ? std::get_if<core::Decimal>(&*typed) : nullptr;
    // An empty or zero value passes the check; the donation is then dropped silently after the
    // form.
    if (d == nullptr || d->Sign() <= 0) return true;
    // CheckDirectDonation answers the refusal message, or nothing when the value is allowed
    // against `available`.
    std::optional<std::string> refused = tax::CheckDirectDonation(*d, available);
    if (refused) Utf8Box(tk, {*refused});
    return !refused;
  };
  fields.push_back(value);

  screen::Form form(tk, vars, fields);
  Result<screen::FormResult> r = form.Read();
  tk.Restore(under);
  // The funds area is closed only when this window opened it.
  if (scope != tax::DonationScope::kNational) d.entry.areas.Close(store::kFundsArea);
  ctx.declaration_option = option_before;
  if (!r.ok()) {
    Utf8Box(tk, {r.status().ToString()});
    return Key::Esc();
  }
  if (r->end == screen::FormEnd::kEscaped) return Key::Esc();
  Result<screen::EditValue> typed = vars.Get("VALDOA");
  const core::Decimal amount = typed.ok() && std::holds_alternative<core::Decimal>(*typed)
                                   ? std::get<core::Decimal>(*typed)
                                   : core::Decimal();
  // A zero value ends the window without writing anything.
  if (amount.Sign() <= 0) return Key::Esc();
  if (screen::AVISOSN(tk, std::vector<std::string>{"Confirma a doação"}, 2) != "S") {
    return Key::Esc();
  }
  const tax::DirectDonationRow row =
      tax::MakeDirectDonationRow(fund, scope, text("UFDOA"), Trim([&] {
                                   Result<screen::EditValue> v = vars.Get("CIDDOA");
                                   return v.ok() ? std::get<std::string>(*v) : std::string();
                                 }()),
                                 cnpj);
  store::WorkArea* payments = s.WorkCopy(6);
  if (payments == nullptr) {
    Utf8Box(tk, {"the payments work copy is not open"});
    return Key::Esc();
  }
  // The donation becomes a payments line: I6_1 the name in code page 850, I6_2 the CNPJ, I6_3 the
  // code and I6_4 the amount.
  Result<store::RecNo> added = entry::AppendLine(d.entry, *payments,
                                                 {{"I6_1", core::Cp850(row.name)},
                                                  {"I6_2", row.cnpj},
                                                  {"I6_3", core::Decimal::FromInt(row.code)},
                                                  {"I6_4", amount}});
  if (!added.ok()) Utf8Box(tk, {added.status().ToString()});
  Recompute(c);
  // The window always ends with Esc, whether or not a line was added.
  return Key::Esc();
}

}  // namespace

// The first readable fund row whose NOME starts with the state and whose CIDADE is empty; the walk
// stops at the first match, because the callback answers false once `found` is set.
std::optional<FundRow> FindStateFund(store::WorkArea& funds, std::string_view state) {
  std::optional<FundRow> found;
  store::ForEachReadable(funds.table(), [&](store::RecNo, const store::Record& r) {
    if (store::StrippedOr(r, "NOME").rfind(std::string(state), 0) == 0 &&
        store::StrippedOr(r, "CIDADE").empty()) {
      found = FundRow{"", store::StrippedOr(r, "CNPJ")};
    }
    return !found;
  });
  return found;
}

// Matches the city by prefix and ignores case: "SAO" matches a row "Sao Paulo", and the row's own
// spelling is returned. The state prefix is compared as given, and an empty city finds nothing.
std::optional<FundRow> FindCityFund(store::WorkArea& funds, std::string_view state,
                                    std::string_view city) {
  const std::string wanted = Upper(Trim(city));
  if (wanted.empty()) return std::nullopt;
  std::optional<FundRow> found;
  store::ForEachReadable(funds.table(), [&](store::RecNo, const store::Record& r) {
    const std::string name = store::StrippedOr(r, "CIDADE");
    if (store::StrippedOr(r, "NOME").rfind(std::string(state), 0) == 0 && !name.empty() &&
        Upper(name).rfind(wanted, 0) == 0) {
      found = FundRow{name, store::StrippedOr(r, "CNPJ")};
    }
    return !found;
  });
  return found;
}

// A declaration that is not final pays through month 12. A final one ends in the month of
// DATADECIS when it is judicial, otherwise of DATALAVRA, so a DATALAVRA in March gives 3; a
// missing or blank date gives 12.
int LastPaymentMonth(const core::Variables& vars) {
  if (TrimmedVariable(vars, "DECFINAL") != "S") return 12;
  const char* date = TrimmedVariable(vars, "DECJUDI") == "S" ? "DATADECIS" : "DATALAVRA";
  if (!vars.Has(date)) return 12;
  const core::Date d = vars.DateOf(date);
  return d.IsBlank() ? 12 : d.month();
}

void RegisterPeopleScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry) {
  // One PeopleContext is shared by the people profiles and by the screen closure.
  auto people = std::make_shared<entry::PeopleContext>();
  entry::RegisterPeopleProfiles(profiles, people);
  auto deps = std::make_shared<Deps>(Deps{profiles, entry, people});
  screens.RegisterScreen(4, [deps](ScreenContext& c) {
    PreparePeople(c, *deps);
    // Position code 42 is alimony, 43 payments, 44 and 46 donations, 45 heirs; every other code
    // opens the dependants list.
    switch (c.state.pos.code) {
      case 42:
        // The Tab hint is written before the alimony list opens.
        c.station.tk.Write(21, 1, "Tab=Pagamentos efetuados",
                           static_cast<screen::Attr>(c.station.tk.colours().COR_TEL1));
        return RunPeopleList(c, *deps, 3, entry::kAlimonyOption);
      case 43:
        return Payments(c, *deps);
      case 44:
      case 46:
        return Donation(c, *deps, c.state.pos.code);
      case 45:
        return Heirs(c, *deps);
      default:
        return Dependants(c, *deps);
    }
  });
}

}  // namespace dodu::shell
