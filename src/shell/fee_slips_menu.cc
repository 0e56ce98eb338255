/*
 * Registers the menu 33 actions for bank fee slips: configuring the payee, making slips one at a
 * time or for marked register records, editing slips and writing the remittance file. Each action
 * reads its values through a screen::Form over a MapVariableStore, checks them with message boxes
 * and hands them to the declaration functions that read and write the tables. SlipDialog keeps the
 * slip form's state between repeated reads, so the offered nosso número and the payer last looked
 * up carry over from one slip to the next. Where an action opens a work area itself, it closes it
 * before returning; an area that was already open is left open.
 */
#include "shell/internal/fee_slips_menu.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/ids.h"
#include "declaration/fee_slips.h"
#include "entry/edita.h"
#include "entry/lookup_fields.h"
#include "entry/record_browser.h"
#include "screen/dialog.h"
#include "screen/field_lookup.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/box_wrap.h"
#include "shell/internal/form_values.h"
#include "shell/internal/register_marking.h"
#include "shell/internal/screen_helpers.h"
#include "shell/internal/short_menu_actions.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using declaration::RemittanceOutcome;

using screen_helpers::kError;
using screen_helpers::kInfo;

using screen_helpers::kConfirm;
// Message texts for the slip checks, shared by SlipDialog::Check and the slips profile's validate
// hook so that the form and the browser report the same problem with the same words.
constexpr char kNoPayerCpf[] = "Preencha o CPF do Sacado";
constexpr char kNoAmount[] = "Preencha o Valor do boleto";
constexpr char kBadDate[] = "Data em branco ou inválida ";
constexpr char kNoDocument[] = "Preencha o nro interno do documento";
constexpr char kNoNossoNumero[] = "Preencha o nro de referência do Banco";

using screen_helpers::WrappedUtf8Box;

// A failure of the tables: the opener and the locks have told theirs.
void ReportFailure(Station& st, const Status& s) {
  // Only a non-ok status that is neither locked nor cancelled reaches the box, with its text
  // converted from Cp850 to UTF-8.
  if (s.ok() || s.IsLocked() || s.IsCancelled()) return;
  WrappedUtf8Box(st.tk, kError, {core::Cp850ToUtf8(s.ToString())});
}

using form_values::Trim;
using form_values::Padded;
using form_values::TextOf;
using form_values::NumberOf;

// A missing variable or a value of another type gives a default core::Date instead of an error, so
// callers test the date rather than a status.
core::Date FormDate(screen::VariableStore& v, const char* name) {
  Result<screen::EditValue> value = v.Get(name);
  const core::Date* d = value.ok() ? std::get_if<core::Date>(&*value) : nullptr;
  return d != nullptr ? *d : core::Date();
}

// Drops the fraction without rounding, so a number typed as 123.99 becomes 123; every document and
// nosso número handed to the slip functions passes through here.
int64_t WholeUnits(const core::Decimal& d) { return d.ToScaled(0, core::Rounding::kTruncate); }

// The form's answer: true when it ended by saving; an error is shown.
bool Saved(Station& st, const Result<screen::FormResult>& r) {
  // A failed read is reported and counts as not saved, so callers need only this one test.
  if (!r.ok()) {
    ReportFailure(st, r.status());
    return false;
  }
  // Any other ending, such as escape, also counts as not saved.
  return r->end == screen::FormEnd::kSaved;
}

using form_values::PlainField;

// ---- 33 (1): the payee ----------------------------------------------------------

bool ConfigurePayee(Station& st, ActionContext& c) {
  // The stored payee fills the form, with each value padded to its field's width.
  Result<services::SlipPayee> read = declaration::ReadSlipPayee(st.ctx, st.areas);
  if (!read.ok()) {
    ReportFailure(st, read.status());
    return false;
  }
  screen::Toolkit& tk = st.tk;
  screen::MapVariableStore vars;
  vars.Define("BOL_AGENCI", Padded(read->agency, 4));
  vars.Define("BOL_CONTA", Padded(read->account, 6));
  vars.Define("BOL_NOME", Padded(read->name, 30));
  vars.Define("BOL_CNPJ", Padded(read->cnpj, 14));
  vars.Define("BOL_CPF", Padded(read->cpf, 11));
  vars.Define("BOL_CARTEI", Padded(read->portfolio, 3));

  screen::ScopedDialog dialog(tk, 6, 16, 16, 63, Cp850("Configura o Boleto para o Itaú"));
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  const char* labels[] = {"Banco", "Agência", "Conta Corrente", "Nome Cedente",
                          "CNPJ",  "ou CPF",  "Carteira"};
  // Seven labels run from row 8 to row 14. Row 8 holds the bank name from
  // services::kRemittanceBank, and the six fields start at row 9 beside their labels.
  for (int i = 0; i < 7; ++i) tk.Write(8 + i, 18, Cp850(labels[i]), say);
  tk.Write(8, 34, services::kRemittanceBank, say);  // the bank is not typed

  platform::MessageSink& sink = st.sink;
  std::vector<screen::FormField> fields = {
      PlainField(9, 34, "BOL_AGENCI", "9999"),
      PlainField(10, 34, "BOL_CONTA", "@R 99999-9"),
      PlainField(11, 34, "BOL_NOME", "@!"),
      PlainField(12, 34, "BOL_CNPJ", "@R 99.999.999/9999-99"),
      PlainField(13, 34, "BOL_CPF", "@R 999.999.999-99"),
      PlainField(14, 34, "BOL_CARTEI", "@R 999"),
  };
  // Indexes 3 and 4 are BOL_CNPJ and BOL_CPF in the vector above, so reordering the vector means
  // moving these hooks as well.
  fields[3].valid = [&sink](screen::VariableStore& v, screen::ActiveField&) {
    return core::ValCgc(sink, TextOf(v, "BOL_CNPJ"), false);
  };
  // The CPF serves only a payee without a CNPJ.
  fields[4].when = [](screen::VariableStore& v) { return TextOf(v, "BOL_CNPJ").empty(); };
  fields[4].valid = [&sink](screen::VariableStore& v, screen::ActiveField&) {
    return core::ValCpf(sink, TextOf(v, "BOL_CPF"), false);
  };
  // The form is read again until the confirmation answers "S". Leaving the form returns false with
  // nothing written.
  for (;;) {
    screen::Form form(tk, vars, fields);
    if (!Saved(st, form.Read())) return false;
    if (screen::AVISOSN(tk, std::vector<std::string>{Cp850(kConfirm)}, 2) == "S") break;
  }
  services::SlipPayee p;
  p.agency = TextOf(vars, "BOL_AGENCI");
  p.account = TextOf(vars, "BOL_CONTA");
  p.name = TextOf(vars, "BOL_NOME");
  p.cnpj = TextOf(vars, "BOL_CNPJ");
  p.cpf = TextOf(vars, "BOL_CPF");
  p.portfolio = TextOf(vars, "BOL_CARTEI");
  // An ActionContext that carries its own tables takes precedence over the station's. The action's
  // result is only whether this write succeeded.
  declaration::SettingsTables& tables = c.tables != nullptr ? *c.tables : st.tables;
  return tables.WriteDefine(declaration::SlipPayeeFields(p)).ok();
}

// ---- 33 (2), (3): new slips -----------------------------------------------------

// The slip dialog's state besides its variables.
struct SlipDialog {
  Station& st;
  entry::EntryContext& entry;
  screen::MapVariableStore vars;
  int64_t offered = 0;        // the nosso número offered: any other was typed
  std::string looked_up;      // the CPF whose name and fee are shown
  bool numbers_only = false;  // 33 (3): only the first numbers are asked
  // Where ShowName writes the payer's name; DrawSlipDialog sets them to row 9, column 33.
  int name_row = 0;
  int name_col = 0;

  // Example: with offered 500, leaving NOSSONRO at 500 gives false, while typing 720 gives true.
  // That makes Check ask whether 720 is used, and the flag is passed on to the append functions.
  bool typed() { return WholeUnits(NumberOf(vars, "NOSSONRO")) != offered; }

  void ShowName() {
    const screen::Attr say = screen::ColourOr(st.tk.colours().COR_SAY, 0x70);
    // The name is written padded to 30 characters, so a shorter name covers the previous one.
    st.tk.Write(name_row, name_col, Padded(TextOf(vars, "NOMESAC"), 30), say);
  }

  // LOCALI_CPF: the payer in the register of this folder or another of the
  // list; the name shown and, for a payer newly typed, the fee proposed.
  bool FindPayer() {
    // StationRegisterLookup searches the registers. When nothing matches, the two
    // not-in-any-folder lines are shown and the CPF field fails.
    const std::string cpf = TextOf(vars, "CPFSAC");
    StationRegisterLookup registers(st);
    std::optional<store::Record> r = registers.FindRecord(cpf);
    if (!r) {
      WrappedUtf8Box(st.tk, kError, {kNotInAnyFolder1, kNotInAnyFolder2});
      return false;
    }
    (void)vars.Set("NOMESAC", Padded(store::StrippedOr(*r, "NOMECONTR"), 30));
    // The fee is proposed only when the CPF differs from the one last looked up. Checking the same
    // CPF again after the amount was edited therefore keeps the edited amount.
    if (cpf != looked_up) {
      (void)vars.Set("VALORDOC", store::NumberOr(*r, "VALOREC"));
      looked_up = cpf;
    }
    ShowName();
    return true;
  }

  // The check of one field; false after its box.
  bool Check(const std::string& name) {
    // Names without a rule, and names whose value passes their rule, reach the final return true.
    if (name == "CPFSAC") {
      const std::string cpf = TextOf(vars, "CPFSAC");
      if (cpf.empty()) {
        WrappedUtf8Box(st.tk, kError, {kNoPayerCpf});
        return false;
      }
      // FindPayer runs only after ValCpf accepts, so an invalid CPF never queries the registers.
      return core::ValCpf(st.sink, cpf, true) && FindPayer();
    }
    if (name == "VALORDOC" && NumberOf(vars, "VALORDOC").Sign() <= 0) {
      WrappedUtf8Box(st.tk, kError, {kNoAmount});
      return false;
    }
    if (name == "DATADOC") {
      const core::Date due = FormDate(vars, "DATADOC");
      // A due date before st.today is refused along with a blank one; today itself passes.
      if (due.IsBlank() || due < st.today) {
        WrappedUtf8Box(st.tk, kError, {kBadDate});
        return false;
      }
    }
    if (name == "NRODOCUM" && NumberOf(vars, "NRODOCUM").Sign() <= 0) {
      WrappedUtf8Box(st.tk, kError, {kNoDocument});
      return false;
    }
    if (name == "NOSSONRO") {
      const int64_t n = WholeUnits(NumberOf(vars, "NOSSONRO"));
      if (n <= 0) {
        WrappedUtf8Box(st.tk, kError, {kNoNossoNumero});
        return false;
      }
      // Only a typed number is looked up in the slips; the offered number is not queried here.
      if (typed()) {
        Result<bool> used = declaration::NossoNumeroUsed(st.ctx, st.areas, n);
        if (used.ok() && *used) {
          WrappedUtf8Box(st.tk, kError,
                         {declaration::kNossoNumeroUsed1, declaration::kNossoNumeroUsed2});
          return false;
        }
      }
    }
    return true;
  }

  // In numbers_only mode only NRODOCUM and NOSSONRO are asked. Their vector order, document before
  // nosso número even though their rows are 13 and 12, is the order ReadConfirmed checks them in.
  std::vector<screen::FormField> Fields() {
    std::vector<screen::FormField> f;
    if (!numbers_only) {
      f.push_back(PlainField(8, 33, "CPFSAC", "@R 999.999.999-99"));
      f.push_back(PlainField(10, 33, "DATADOC", ""));
      f.push_back(PlainField(11, 33, "VALORDOC", "@EZ 999,999.99"));
    }
    f.push_back(PlainField(13, 33, "NRODOCUM", "99999"));
    f.push_back(PlainField(12, 33, "NOSSONRO", "99999999"));
    for (screen::FormField& field : f) {
      // Each hook captures this and the field's name, so the returned vector must not outlive the
      // dialog.
      field.valid = [this, name = field.name](screen::VariableStore&, screen::ActiveField&) {
        return Check(name);
      };
    }
    return f;
  }

  // The whole form read until confirmed: true to go on, false when left.
  bool ReadConfirmed() {
    std::vector<screen::FormField> fields = Fields();
    screen::FormOptions options;
    options.exit_keys = {};
    entry::LookupHooks hooks;
    // Picking a line in the lookup records its CPF as looked up and redraws the name. When CPFSAC
    // then holds that same CPF, a later check keeps VALORDOC.
    hooks.billing = [this](entry::LookupTarget&, const store::Record& line) {
      looked_up = store::StrippedOr(line, "CPF");
      ShowName();
    };
    entry::FieldLookups lookups(entry, std::move(hooks));
    options.hot_keys.push_back(screen::LookupHotKey(lookups));
    for (;;) {
      screen::Form form(st.tk, vars, fields, options);
      if (!Saved(st, form.Read())) return false;
      // PgDn may have passed fields by: every one is checked again.
      int wrong = -1;
      // The loop stops at the first field that fails, and the form reopens with the cursor on that
      // field through first_field.
      for (size_t i = 0; i < fields.size() && wrong < 0; ++i) {
        if (!Check(fields[i].name)) wrong = static_cast<int>(i);
      }
      if (wrong >= 0) {
        options.first_field = wrong;
        continue;
      }
      // AVISOSN's answer decides what happens: "S" confirms, "N" restarts the form at its first
      // field, and anything else leaves the dialog.
      const std::string answer =
          screen::AVISOSN(st.tk, std::vector<std::string>{Cp850(kConfirm)}, 3);
      if (answer == "S") return true;
      if (answer != "N") return false;
      options.first_field = 0;
    }
  }
};

// The dialog's frame and labels.
void DrawSlipDialog(SlipDialog& d) {
  screen::Toolkit& tk = d.st.tk;
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  const std::vector<std::pair<int, const char*>> labels =
      d.numbers_only
          ? std::vector<std::pair<int, const char*>>{{12, "Nosso Nro."}, {13, "Nro. Documento"}}
          : std::vector<std::pair<int, const char*>>{{8, "CPF"},         {9, "Nome"},
                                                     {10, "Vencimento"}, {11, "Valor R$"},
                                                     {12, "Nosso Nro."}, {13, "Nro. Documento"}};
  for (const auto& [row, text] : labels) tk.Write(row, 19, Cp850(text), say);
  d.name_row = 9;
  d.name_col = 33;
  if (!d.numbers_only) d.ShowName();
}

// The next nosso número is fetched before any dialog opens, so a failure here shows its box on a
// bare screen.
bool NewSlipsOverRegister(Station& st, entry::EntryContext& entry,
                          const entry::ProfileRegistry& profiles, bool marked) {
  Result<int64_t> next = declaration::NextNossoNumero(st.ctx, st.areas);
  if (!next.ok()) {
    ReportFailure(st, next.status());
    return false;
  }
  // numbers_only takes marked, and offered takes the same next number that NOSSONRO starts from.
  SlipDialog d{st, entry, {}, *next, "", marked};
  d.vars.Define("CPFSAC", std::string(11, ' '));
  d.vars.Define("NOMESAC", std::string(30, ' '));
  d.vars.Define("DATADOC", st.today);
  d.vars.Define("VALORDOC", core::Decimal());
  d.vars.Define("NRODOCUM", core::Decimal());
  d.vars.Define("NOSSONRO", core::Decimal::FromInt(*next));

  // Marked mode asks once for the starting numbers and closes that dialog at the end of the block.
  // It then runs the marking list and appends slips for the marked records.
  if (marked) {
    {
      screen::ScopedDialog dialog(st.tk, 10, 16, 15, 63, "Prepara Boleto");
      DrawSlipDialog(d);
      if (!d.ReadConfirmed()) return false;
    }
    // An EDITA failure is reported, and the run still goes on to AppendSlipsForMarked.
    Result<screen::Key> k = entry::EDITA(entry, profiles, kSlipMarkProfile);
    if (!k.ok()) ReportFailure(st, k.status());
    Result<declaration::MarkedRun> run = declaration::AppendSlipsForMarked(
        st.ctx, st.areas, WholeUnits(NumberOf(d.vars, "NRODOCUM")),
        WholeUnits(NumberOf(d.vars, "NOSSONRO")), d.typed(), st.today);
    if (!run.ok()) {
      // kInvalid is shown as the nosso número already being in use; every other failure goes
      // through ReportFailure.
      if (run.status().code() == StatusCode::kInvalid) {
        WrappedUtf8Box(st.tk, kError,
                       {declaration::kNossoNumeroUsed1, declaration::kNossoNumeroUsed2});
      } else {
        ReportFailure(st, run.status());
      }
      return false;
    }
    std::string count = std::to_string(run->slips);
    // The count is right-aligned in three columns: 5 becomes "  5", while 1234 is left as it is.
    if (count.size() < 3) count.insert(0, 3 - count.size(), ' ');
    WrappedUtf8Box(st.tk, kInfo, {count + "boletos gerados"});
    return true;
  }

  // Unmarked mode makes slips one at a time in a taller dialog until the form is left or another
  // slip is declined.
  screen::ScopedDialog dialog(st.tk, 6, 16, 15, 63, "Prepara Boleto");
  DrawSlipDialog(d);
  bool any = false;
  while (d.ReadConfirmed()) {
    declaration::NewSlip slip;
    slip.document = WholeUnits(NumberOf(d.vars, "NRODOCUM"));
    slip.nosso_numero = WholeUnits(NumberOf(d.vars, "NOSSONRO"));
    slip.due = FormDate(d.vars, "DATADOC");
    slip.amount = NumberOf(d.vars, "VALORDOC");
    slip.payer_name = TextOf(d.vars, "NOMESAC");
    slip.payer_cpf = TextOf(d.vars, "CPFSAC");
    // AppendSlip's result is the nosso número that the next offer counts on from.
    Result<int64_t> used = declaration::AppendSlip(st.ctx, st.areas, slip, d.typed());
    if (!used.ok()) {
      if (used.status().code() == StatusCode::kInvalid) {
        WrappedUtf8Box(st.tk, kError,
                       {declaration::kNossoNumeroUsed1, declaration::kNossoNumeroUsed2});
      } else {
        ReportFailure(st, used.status());
      }
      // A refused append reopens the form with the same values, so the user can change the number
      // and try again.
      continue;
    }
    any = true;
    if (screen::AVISOSN(st.tk, std::vector<std::string>{"Outro boleto ? "}, 2) != "S") break;
    // Example: a slip stored with nosso número 807 and document 12 leads to an offer of 808 and
    // 13. The amount, CPF and name are cleared, while the due date stays.
    d.offered = *used + 1;
    (void)d.vars.Set("NRODOCUM", core::Decimal::FromInt(slip.document + 1));
    (void)d.vars.Set("NOSSONRO", core::Decimal::FromInt(d.offered));
    (void)d.vars.Set("VALORDOC", core::Decimal());
    (void)d.vars.Set("CPFSAC", std::string(11, ' '));
    (void)d.vars.Set("NOMESAC", std::string(30, ' '));
    // Clearing looked_up makes the next slip propose the payer's fee even when the same CPF is
    // typed again.
    d.looked_up.clear();
    d.ShowName();
  }
  // True when at least one slip was stored, even if a later append failed.
  return any;
}

// The register stays open while slips are made: F1 lists it, the marking
// list runs over it.
bool NewSlips(Station& st, entry::EntryContext& entry, const entry::ProfileRegistry& profiles,
              bool marked) {
  // Whether the register area was already open decides whether this action closes it afterwards.
  const bool register_open = st.areas.Get(store::kRegisterArea) != nullptr;
  if (!register_open) {
    if (Status s = store::ABERTURA(st.ctx, st.areas, 9); !s.ok()) {
      ReportFailure(st, s);
      return false;
    }
  }
  const bool made = NewSlipsOverRegister(st, entry, profiles, marked);
  // The area is closed whatever NewSlipsOverRegister returned.
  if (!register_open) st.areas.Close(store::kRegisterArea);
  return made;
}

// ---- 33 (4): editing ------------------------------------------------------------

bool EditSlips(Station& st, entry::EntryContext& entry, const entry::ProfileRegistry& profiles) {
  // The same open, and close only if this action opened it, pattern as NewSlips, applied to the
  // slips area.
  const bool was_open = st.areas.Get(store::kSlipsArea) != nullptr;
  if (!was_open) {
    if (Status s = store::ABERTURA(st.ctx, st.areas, 67); !s.ok()) {
      ReportFailure(st, s);
      return false;
    }
  }
  store::WorkArea& slips = *st.areas.Get(store::kSlipsArea);
  const Status top = slips.Top();
  bool shown = false;
  if (!top.ok()) {
    ReportFailure(st, top);
  } else if (slips.eof()) {
    WrappedUtf8Box(st.tk, kError,
                   {"Sem boletos para editar. Use essa opcão apenas para alterar valor"});
  } else {
    Result<screen::Key> k = entry::EDITA(entry, profiles, kSlipsProfile);
    if (!k.ok()) ReportFailure(st, k.status());
    // True only when the browser ran and ended without error.
    shown = k.ok();
  }
  if (!was_open) st.areas.Close(store::kSlipsArea);
  return shown;
}

// Columns 1 to 3 are NRODOCUM, DATADOC and VALORDOC. The pre_edit and validate hooks below depend
// on these indexes, so the column order must not change without them.
Result<entry::Profile> SlipsProfile(Station& st) {
  entry::Profile p;
  p.number = kSlipsProfile;
  p.area = store::kSlipsArea;
  p.title = Cp850("Boletos a enviar ao Banco");
  p.rect = {3, 2, 21, 77};
  p.frame = 1;
  p.columns = {
      {"NOSSONRO", "", "99999999", "Nosso Nro.", ""},
      {"NRODOCUM", "NRODOCUM", "99999", "Docum.", ""},
      {"DATADOC", "DATADOC", "", "Vencimento", ""},
      {"VALORDOC", "VALORDOC", "@EZ 999,999.99", "  Valor R$  ", ""},
      {"NOMESAC", "", "", " Nome do Sacado", ""},
      {"CPFSAC", "", "@R 999.999.999-99", " CPF ", ""},
  };
  p.columns[3].no_minus = true;
  p.frozen = 1;
  p.first_column = 3;
  p.footing.total_label = "Total";
  p.footing.total_field = "VALORDOC";
  // Slips are made by their dialogs only: the append row makes none.
  p.hooks.pre_edit = [](entry::RecordBrowser& b, int column) {
    return !b.appending() && column >= 1 && column <= 3;
  };
  // These checks repeat SlipDialog::Check for the same three values, including refusing a due date
  // before today. A value of the wrong type is refused too.
  p.hooks.validate = [&st](entry::RecordBrowser&, int column, screen::EditValue& v) {
    if (column == 1) {
      const core::Decimal* d = std::get_if<core::Decimal>(&v);
      if (d == nullptr || d->Sign() <= 0) {
        WrappedUtf8Box(st.tk, kError, {kNoDocument});
        return false;
      }
    }
    if (column == 2) {
      const core::Date* d = std::get_if<core::Date>(&v);
      if (d == nullptr || d->IsBlank() || *d < st.today) {
        WrappedUtf8Box(st.tk, kError, {kBadDate});
        return false;
      }
    }
    if (column == 3) {
      const core::Decimal* d = std::get_if<core::Decimal>(&v);
      if (d == nullptr || d->Sign() <= 0) {
        WrappedUtf8Box(st.tk, kError, {kNoAmount});
        return false;
      }
    }
    return true;
  };
  return p;
}

// The marking list runs over register records and shows the CPF, the name cut to 30 characters,
// the fee from VALOREC and IMPRE.
Result<entry::Profile> SlipMarkProfile(entry::EntryContext& ec) {
  RegisterMarking m = PlainRegisterMarking(
      kSlipMarkProfile, Cp850("Seleção para os boletos -  Alt + Marca todos / Alt - Desmarca"));
  m.columns = {
      {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
      {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
      {"VALOREC", "", "@EZ 999,999.99", "  Valor R$  ", ""},
      {"IMPRE", "IMPRE", "@!", "Imp", ""},
  };
  return RegisterMarkingProfile(ec, std::move(m));
}

// ---- 33 (5): the remittance file -------------------------------------------------

services::PayerAddress AddressOf(const store::Record& r) {
  // Each address part is the record's field, stripped, in the member order of
  // services::PayerAddress.
  auto text = [&r](const char* field) { return store::StrippedOr(r, field); };
  return {text("TIPOEND"), text("ENDERECO"),  text("NUMERO"), text("BAIRRO"),
          text("CEP"),     text("MUNICIPIO"), text("UF")};
}

bool WriteRemittanceFile(Station& st) {
  Result<services::SlipPayee> payee = declaration::ReadSlipPayee(st.ctx, st.areas);
  if (!payee.ok()) {
    ReportFailure(st, payee.status());
    return false;
  }
  StationRegisterLookup registers(st);
  // WriteRemittance resolves each payer through this callback; a CPF found in no register yields
  // nullopt.
  Result<RemittanceOutcome> out = declaration::WriteRemittance(
      st.ctx, st.areas, *payee, st.today,
      [&registers](const std::string& cpf) -> std::optional<services::PayerAddress> {
        std::optional<store::Record> r = registers.FindRecord(cpf);
        if (!r) return std::nullopt;
        return AddressOf(*r);
      });
  if (!out.ok()) {
    // Without them no detail record can name the payee.
    if (out.status().code() == StatusCode::kInvalid && payee->cnpj.empty() && payee->cpf.empty()) {
      WrappedUtf8Box(st.tk, kError,
                     {"Configure o emitente do boleto (CNPJ ou CPF) antes de gerar o arquivo."});
    } else {
      ReportFailure(st, out.status());
    }
    return false;
  }
  // Only kWritten reaches the success box. Every other kind shows its own message and returns
  // false.
  switch (out->kind) {
    case RemittanceOutcome::Kind::kNoSlips:
      WrappedUtf8Box(st.tk, kError, {"=Não existe boleto cadastrado para ser gerado o arquivo."});
      return false;
    case RemittanceOutcome::Kind::kPayerMissing:
      WrappedUtf8Box(st.tk, kError, {kNotInAnyFolder1, kNotInAnyFolder2});
      return false;
    case RemittanceOutcome::Kind::kNoLetter:
      WrappedUtf8Box(st.tk, kError,
                     {"Já existem os arquivos de remessa de A a Z com a data de hoje!",
                      "O arquivo não foi gerado."});
      return false;
    case RemittanceOutcome::Kind::kWritten:
      break;
  }
  // The written path is shown in the form that paths.ToShown gives it.
  const std::string shown = st.ctx.paths.ToShown(out->path);
  WrappedUtf8Box(st.tk, kInfo, {"Arquivo " + shown + " gerado com sucesso."});
  return true;
}

}  // namespace

// Every lambda captures st, entry or profiles by reference, so all three must outlive the
// registries that store the lambdas. Options 2 and 3 differ only in the marked flag.
void RegisterFeeSlipOptions(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                            entry::ProfileRegistry& profiles) {
  profiles.Register(kSlipsProfile, [&st](entry::EntryContext&, int) { return SlipsProfile(st); });
  profiles.Register(kSlipMarkProfile,
                    [](entry::EntryContext& ec, int) { return SlipMarkProfile(ec); });
  registry.Register(33, 1, [&st](ActionContext& c) { return ConfigurePayee(st, c); });
  registry.Register(33, 2, [&st, &entry, &profiles](ActionContext&) {
    return NewSlips(st, entry, profiles, false);
  });
  registry.Register(33, 3, [&st, &entry, &profiles](ActionContext&) {
    return NewSlips(st, entry, profiles, true);
  });
  registry.Register(
      33, 4, [&st, &entry, &profiles](ActionContext&) { return EditSlips(st, entry, profiles); });
  registry.Register(33, 5, [&st](ActionContext&) { return WriteRemittanceFile(st); });
}

}  // namespace dodu::shell
