/*
 * Runs the ledger screen for the taxpayer picked in the selection, and registers it with the
 * selection and the record lists. Lancamen reads the chart of accounts and calls BeginLedger. It
 * shows a menu that opens the entry form, posts the entries, browses them or edits the chart, and
 * it calls EndLedger once the menu closes. EntryForm keeps its typed values in a variable store.
 * CheckAccount sets account_, and that member drives which later fields are asked, the number
 * picture, the checks and the entry built by Typed. UseLedger registers list profiles 25 and 28
 * and points the selection's ledger hook at Lancamen.
 */
#include "shell/internal/ledger_screen.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/ids.h"
#include "declaration/ledger.h"
#include "entry/edita.h"
#include "entry/lookup_fields.h"
#include "entry/record_browser.h"
#include "screen/dialog.h"
#include "screen/field_lookup.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/menu.h"
#include "screen/message_box.h"
#include "shell/internal/box_wrap.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using declaration::LedgerAccount;
using declaration::LedgerEntry;

constexpr char kUnknownAccount[] = "Código não existente!";
constexpr char kTitleAccount[] = "Atenção! Essa conta é só título. Use uma conta detalhada";
constexpr char kBadMonth[] = "Mês inválido!";
constexpr char kConfirmPrompt[] = " Confirma ? ";
constexpr char kNotWritten[] = "Os lançamentos não foram gravados:";

using screen_helpers::WrappedUtf8Box;

// Shows the caption and the status in one wrapped box. It uses the status message converted from
// CP850 to UTF-8, or the whole ToString when the message is empty.
void Failure(Station& st, const char* what, const Status& s) {
  WrappedUtf8Box(st.tk, 8,
                 {what, core::Cp850ToUtf8(s.message().empty() ? s.ToString() : s.message())});
}

using form_values::Trim;
using form_values::Padded;
using form_values::TextOf;
using form_values::NumberOf;

// Truncates the form's decimal to a whole number, so 12.9 gives 12; the month fields go through
// here.
int WholeOf(screen::VariableStore& v, const char* name) {
  return static_cast<int>(NumberOf(v, name).ToScaled(0, core::Rounding::kTruncate));
}

using form_values::PlainField;

// FAZLANC: the entry form, typed until Cancel or Esc.
class EntryForm {
 public:
  // Each text variable is defined blank at the width its field uses: 4 for the code, 60 for the
  // source, 18 for the number, 11 for a CPF and 50 for the note.
  EntryForm(Station& st, entry::EntryContext& entry, const std::vector<LedgerAccount>& chart,
            const std::string& cpf)
      : st_(st), entry_(entry), chart_(chart), cpf_(cpf) {
    vars_.Define("CDCONTA", std::string(4, ' '));
    vars_.Define("DESCONTA", std::string(60, ' '));
    vars_.Define("VALODESP", core::Decimal());
    vars_.Define("NROCGCCPF", std::string(18, ' '));
    vars_.Define("MESINI", core::Decimal());
    vars_.Define("MESFIM", core::Decimal());
    vars_.Define("CPFDEPEN", std::string(11, ' '));
    vars_.Define("DESCRI", std::string(50, ' '));
  }

  void Run() {
    screen::ScopedDialog dialog(st_.tk, 5, 1, 19, 78, "Criando Lancamentos");
    const screen::Attr say = screen::ColourOr(st_.tk.colours().COR_SAY, 0x70);
    const std::vector<std::pair<int, const char*>> labels = {
        {7, " Código  Conta"},     {9, "Fonte Pag."}, {10, "Valor"},
        {11, "CPF/CNPJ"},          {12, "do mês"},    {13, "até o mês"},
        {14, "CPF do dependente"}, {16, "Descricao:"}};
    for (const auto& [row, text] : labels) st_.tk.Write(row, 3, Cp850(text), say);

    screen::FormOptions options;
    options.exit_keys = {};
    entry::LookupHooks hooks;
    // The lookup only writes the chosen code, padded to 4; account_ changes only when CheckAccount
    // accepts the code.
    hooks.ledger_account = [this](entry::LookupTarget&, const store::Record& line) {
      (void)vars_.Set("CDCONTA", Padded(store::TrimmedOr(line, "CDCONTA"), 4));
    };
    entry::FieldLookups lookups(entry_, std::move(hooks));
    options.hot_keys.push_back(screen::LookupHotKey(lookups));
    for (;;) {
      // The fields are rebuilt on each pass because the number picture is fixed when they are
      // built and depends on account_. A new account's picture therefore shows from the next pass.
      std::vector<screen::FormField> fields = Fields();
      screen::Form form(st_.tk, vars_, fields, options);
      Result<screen::FormResult> r = form.Read();
      if (!r.ok()) {
        Failure(st_, "Erro no lançamento:", r.status());
        return;
      }
      // Any end other than a save, such as Esc, leaves the form.
      if (r->end != screen::FormEnd::kSaved) return;
      // A save with no accepted account returns to the form with the values kept. This happens
      // when the code was never accepted or was refused last.
      if (!account_) continue;
      const std::string answer =
          screen::AVISOSN(st_.tk, std::vector<std::string>{kConfirmPrompt}, 3);
      // "N" goes back to the form with everything kept; any answer other than "S" leaves the form.
      if (answer == "N") continue;
      if (answer != "S") return;
      LedgerEntry e = Typed();
      // CheckLedgerEntry returns a message only for a refused entry; the form then reopens with
      // the same values so they can be corrected.
      if (std::optional<std::string> wrong = declaration::CheckLedgerEntry(*account_, e)) {
        WrappedUtf8Box(st_.tk, 8, {*wrong});
        continue;
      }
      // A failed append ends the form; entries appended before it stay appended.
      if (Status s = declaration::AppendLedgerEntry(st_.areas, cpf_, e); !s.ok()) {
        Failure(st_, "Erro no lançamento:", s);
        return;
      }
      // The next entry: the payer's number stays after an account of group 2.
      const bool keep_number = !account_->code.empty() && account_->code[0] == '2';
      (void)vars_.Set("VALODESP", core::Decimal());
      (void)vars_.Set("MESINI", core::Decimal());
      (void)vars_.Set("MESFIM", core::Decimal());
      (void)vars_.Set("DESCRI", std::string(50, ' '));
      if (!keep_number) (void)vars_.Set("NROCGCCPF", std::string(18, ' '));
    }
  }

 private:
  // Builds the entry from account_, which Run has checked is set. Values the account does not ask
  // for become the account description cut to 60 for the source, empty text, or 0 for the months.
  // The dependant's CPF is always taken.
  LedgerEntry Typed() {
    LedgerEntry e;
    e.account = account_->code;
    e.source =
        account_->asks_source ? TextOf(vars_, "DESCONTA") : account_->description.substr(0, 60);
    e.value = NumberOf(vars_, "VALODESP");
    e.number = (account_->asks_cpf || account_->asks_cnpj) ? TextOf(vars_, "NROCGCCPF") : "";
    e.month_from = account_->asks_months ? WholeOf(vars_, "MESINI") : 0;
    e.month_to = account_->asks_months ? WholeOf(vars_, "MESFIM") : 0;
    e.dependant_cpf = TextOf(vars_, "CPFDEPEN");
    e.description = account_->asks_note ? TextOf(vars_, "DESCRI") : "";
    return e;
  }

  // VE_CONTA: the account typed, its description shown and its flags kept.
  bool CheckAccount() {
    // Refuses a code that is not in the chart or an account that is only a title. Either way it
    // blanks the description row, reports the reason and clears account_, so a later save goes
    // back to the form.
    const screen::Attr say = screen::ColourOr(st_.tk.colours().COR_SAY, 0x70);
    std::optional<LedgerAccount> a = declaration::FindAccount(chart_, TextOf(vars_, "CDCONTA"));
    const char* refusal = !a ? kUnknownAccount : !a->detail ? kTitleAccount : nullptr;
    if (refusal != nullptr) {
      st_.tk.Write(8, 3, std::string(50, ' '), say);
      WrappedUtf8Box(st_.tk, 8, {refusal});
      account_.reset();
      return false;
    }
    st_.tk.Write(8, 3, Padded(a->description, 50), say);
    // Fields the accepted account does not ask for are blanked, and both months restart at zero
    // whenever the account asks for them.
    if (!a->asks_source) (void)vars_.Set("DESCONTA", std::string(60, ' '));
    if (!a->asks_note) (void)vars_.Set("DESCRI", std::string(50, ' '));
    if (a->asks_months) {
      (void)vars_.Set("MESINI", core::Decimal());
      (void)vars_.Set("MESFIM", core::Decimal());
    }
    account_ = a;
    return true;
  }

  // When both flags are set it accepts either kind of number; with only the CNPJ flag it checks a
  // CNPJ; otherwise it checks a CPF. The field's when-condition limits it to accounts with one of
  // the flags.
  bool CheckNumber() {
    const std::string n = TextOf(vars_, "NROCGCCPF");
    if (account_->asks_cpf && account_->asks_cnpj) return core::CpfCgc(st_.sink, n, false);
    if (account_->asks_cnpj) return core::ValCgc(st_.sink, n, false);
    return core::ValCpf(st_.sink, n, false);
  }

  // VEDAT.
  bool CheckMonth(bool from) {
    // The first month is checked against the account's page and the last month against the first
    // month typed.
    const int m = WholeOf(vars_, from ? "MESINI" : "MESFIM");
    const bool ok = from ? declaration::ValidMonthFrom(m, account_->page)
                         : declaration::ValidMonthTo(m, WholeOf(vars_, "MESINI"));
    if (!ok) WrappedUtf8Box(st_.tk, 8, {kBadMonth});
    return ok;
  }

  std::vector<screen::FormField> Fields() {
    // Turns a flag member pointer into a when-condition; it stays false until an account has been
    // accepted.
    auto asks = [this](bool LedgerAccount::*flag) {
      return [this, flag](screen::VariableStore&) { return account_ && (*account_).*flag; };
    };
    std::vector<screen::FormField> f;
    // The CDCONTA validation runs CheckAccount.
    f.push_back(PlainField(7, 20, "CDCONTA", "@R 9.999"));
    f.back().valid = [this](screen::VariableStore&, screen::ActiveField&) {
      return CheckAccount();
    };
    f.push_back(PlainField(9, 16, "DESCONTA", ""));
    f.back().when = asks(&LedgerAccount::asks_source);
    f.push_back(PlainField(10, 16, "VALODESP", "@Ez 99,999,999.99"));
    std::string picture = "@s18";
    // An account asking only for a CNPJ or only for a CPF gets that mask; both flags or no account
    // keep the free 18-character picture.
    if (account_ && account_->asks_cnpj && !account_->asks_cpf) picture = "@r 99.999.999/9999-99";
    if (account_ && account_->asks_cpf && !account_->asks_cnpj) picture = "@r 999.999.999.99";
    f.push_back(PlainField(11, 16, "NROCGCCPF", picture));
    f.back().when = [this](screen::VariableStore&) {
      return account_ && (account_->asks_cpf || account_->asks_cnpj);
    };
    f.back().valid = [this](screen::VariableStore&, screen::ActiveField&) { return CheckNumber(); };
    f.push_back(PlainField(12, 16, "MESINI", "99"));
    f.back().when = asks(&LedgerAccount::asks_months);
    f.back().valid = [this](screen::VariableStore&, screen::ActiveField&) {
      return CheckMonth(true);
    };
    f.push_back(PlainField(13, 16, "MESFIM", "99"));
    f.back().when = asks(&LedgerAccount::asks_months);
    f.back().valid = [this](screen::VariableStore&, screen::ActiveField&) {
      return CheckMonth(false);
    };
    f.push_back(PlainField(14, 21, "CPFDEPEN", "@R 999.999.999-99"));
    // The dependant's CPF has no when-condition, so it is asked and checked for every account.
    f.back().valid = [this](screen::VariableStore& v, screen::ActiveField&) {
      return core::ValCpf(st_.sink, TextOf(v, "CPFDEPEN"), false);
    };
    f.push_back(PlainField(16, 14, "DESCRI", ""));
    f.back().when = asks(&LedgerAccount::asks_note);
    return f;
  }

  // chart_ refers to the vector owned by Lancamen, which EditChart may replace between menu
  // choices.
  Station& st_;
  entry::EntryContext& entry_;
  const std::vector<LedgerAccount>& chart_;
  std::string cpf_;
  screen::MapVariableStore vars_;
  // Empty until CheckAccount accepts a detail account; the when-conditions, the picture,
  // CheckNumber, CheckMonth and Typed all read it.
  std::optional<LedgerAccount> account_;
};

// The list profile numbers, registered in UseLedger and passed to EDITA.
constexpr int kEntriesProfile = 25;
constexpr int kChartProfile = 28;

// Profile 25: the entries of the work copy. Entries are made by the form
// only; one already transferred is no longer changed (its figures are in the
// declaration), and its deletion leaves them there.
entry::Profile EntriesProfile() {
  entry::Profile p;
  p.number = kEntriesProfile;
  p.area = declaration::kLedgerCopyArea;
  p.title = Cp850("Lançamentos");
  p.rect = {3, 1, 21, 78};
  p.frame = 1;
  p.columns = {
      {"CDCONTA", "", "@R 9.999", "Conta", ""},
      {"LEFT(DESCONTA,30)", "DESCONTA", "", "Fonte Pag.", ""},
      {"VALODESP", "VALODESP", "@EZ 99,999,999.99", "     Valor     ", ""},
      {"NROCGCCPF", "", "", "CPF/CNPJ", ""},
      {"MESINI", "", "99", "De", ""},
      {"MESFIM", "", "99", "Até", ""},
      {"LANCADO", "", "", "Transf.", ""},
  };
  // Column 2 is VALODESP.
  p.columns[2].no_minus = true;
  // Allows edits only in columns 1 and 2, the source and the value, and never while appending. The
  // current record must also be readable and not yet marked LANCADO.
  p.hooks.pre_edit = [](entry::RecordBrowser& b, int column) {
    if (b.appending() || (column != 1 && column != 2)) return false;
    Result<store::Record> r = b.area().Current();
    return r.ok() && !store::LogicalOr(*r, "LANCADO");
  };
  return p;
}

// Profile 28: the chart of accounts (table 62).
entry::Profile ChartProfile() {
  entry::Profile p;
  p.number = kChartProfile;
  p.area = store::WorkAreaId::OfTable(62);
  p.title = "Plano de Contas";
  p.rect = {3, 1, 21, 78};
  p.frame = 1;
  p.columns = {
      {"CDCONTA", "CDCONTA", "@R 9.999", "Conta", ""},
      {"LEFT(NMDESCRICA,40)", "NMDESCRICA", "", Cp850("Descrição"), ""},
      {"CDSTATUS", "CDSTATUS", "@!", "Det", ""},
      {"PAGINA", "PAGINA", "99", "Pag", ""},
      {"LINHA", "LINHA", "99", "Lin", ""},
      {"TEMCPF", "TEMCPF", "@!", "CPF", ""},
      {"TEMCGC", "TEMCGC", "@!", "CGC", ""},
      {"LIVROCX", "LIVROCX", "@!", "Mes", ""},
      {"TEMDESCR", "TEMDESCR", "@!", "Fon", ""},
      {"TEMOBSV", "TEMOBSV", "@!", "Obs", ""},
  };
  return p;
}

void BrowseLedger(Station& st, entry::EntryContext& entry, const entry::ProfileRegistry& profiles,
                  int number) {
  Result<screen::Key> k = entry::EDITA(entry, profiles, number);
  if (!k.ok()) Failure(st, "Erro na lista:", k.status());
}

// "Modificar": the chart, opened for the list and closed after it.
void EditChart(Station& st, entry::EntryContext& entry, const entry::ProfileRegistry& profiles,
               std::vector<LedgerAccount>& chart) {
  // The chart table is opened only for this list and closed after it. The chart is read again so
  // later entry forms see the edits; if that read fails, the previous chart stays in use.
  if (Status s = store::ABERTURA(st.ctx, st.areas, 62); !s.ok()) {
    Failure(st, "Plano de contas não disponível:", s);
    return;
  }
  BrowseLedger(st, entry, profiles, kChartProfile);
  st.areas.Close(store::WorkAreaId::OfTable(62));
  if (Result<std::vector<LedgerAccount>> again = declaration::ReadLedgerAccounts(st.ctx, st.areas);
      again.ok()) {
    chart = std::move(*again);
  }
}

void TransferPostings(Station& st, const SelectionState& who,
                      const std::vector<LedgerAccount>& chart) {
  // The chart is passed in so the transfer works from the same accounts as the form.
  Result<declaration::LedgerTransfer> t =
      declaration::TransferLedger(st.ctx, st.areas, who.cpf, Trim(who.nomecontr), chart);
  if (!t.ok()) {
    Failure(st, "A transferência não foi feita:", t.status());
    return;
  }
  // Each message of the posting gets its own box, and then one box states how many entries were
  // posted.
  for (const std::string& m : t->posting.messages) WrappedUtf8Box(st.tk, 8, {m});
  WrappedUtf8Box(st.tk, 0, {declaration::PostedText(t->posting.count)});
}

// LANCAMEN for the selected taxpayer.
void Lancamen(SelectionContext& s, Station& st, entry::EntryContext& entry,
              const entry::ProfileRegistry& profiles) {
  // The selection state is copied, so the CPF and name stay fixed while the menu runs. A failure
  // to read the chart returns before BeginLedger, so EndLedger runs only after a successful
  // BeginLedger.
  const SelectionState who = s.state;
  Result<std::vector<LedgerAccount>> chart = declaration::ReadLedgerAccounts(st.ctx, st.areas);
  if (!chart.ok()) {
    Failure(st, "Plano de contas não disponível:", chart.status());
    return;
  }
  if (Status b = declaration::BeginLedger(st.ctx, st.areas, who.cpf); !b.ok()) {
    Failure(st, "Lançamentos não disponíveis:", b);
    return;
  }
  {
    screen::ScopedDialog window(st.tk, 1, 0, 23, 79, "Lancamentos para " + Trim(who.nomecontr));
    // Without a window no menu is shown, but EndLedger still runs after the block.
    if (window.get() != nullptr) {
      screen::LDialog& w = *window.get();
      screen::LMenu& menu = w.newMenu();
      // Each choice makes a new EntryForm, so its variables start blank. The lambdas capture chart
      // and who by reference, and both outlive activate.
      menu.menuItem("&Lancar", [&] { EntryForm(st, entry, *chart, who.cpf).Run(); });
      menu.menuItem("&Transferir", [&] { TransferPostings(st, who, *chart); });
      menu.menuItem("&Visualizar", [&] { BrowseLedger(st, entry, profiles, kEntriesProfile); });
      menu.menuItem("&Modificar", [&] { EditChart(st, entry, profiles, *chart); });
      // Ends the dialog, which lets activate return.
      menu.menuItem("&Sair", [&w] { w.end(); });
      menu.create();
      (void)w.activate();
    }
  }
  if (Status e = declaration::EndLedger(st.ctx, st.areas, who.cpf); !e.ok()) {
    // The work copy and the mark stay: the next selection writes them back.
    Failure(st, kNotWritten, e);
  }
}

}  // namespace

// The hook holds references to s, st, entry and profiles, so all four must outlive the selection's
// use of it.
void UseLedger(SelectionContext& s, Station& st, entry::EntryContext& entry,
               entry::ProfileRegistry& profiles) {
  profiles.Register(kEntriesProfile, [](entry::EntryContext&, int) { return EntriesProfile(); });
  profiles.Register(kChartProfile, [](entry::EntryContext&, int) { return ChartProfile(); });
  s.hooks.ledger = [&s, &st, &entry, &profiles] { Lancamen(s, st, entry, profiles); };
}

}  // namespace dodu::shell
