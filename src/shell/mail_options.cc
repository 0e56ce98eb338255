/*
 * Registers three menu actions under group 34: editing the outgoing mail account, preparing a mail
 * for a taxpayer, and sending the last prepared mail. The account dialog writes its values into
 * the in-memory installation settings and into the settings tables. Actions 2 and 3 share one
 * MailDraft through a shared_ptr, so action 3 sends whatever action 2 last confirmed, or a
 * default-constructed draft if action 2 has not run. Sending builds the account from the
 * installation settings and passes the draft to services::MANDA_EMAIL with callbacks that supply
 * notices, a merged letter, a password and an attachment path.
 */
#include "shell/internal/mail_options.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/ids.h"
#include "declaration/letter_page.h"
#include "entry/lookup_fields.h"
#include "platform/paths.h"
#include "screen/dialog.h"
#include "screen/field_lookup.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "services/mail.h"
#include "shell/internal/backup_options.h"
#include "shell/internal/form_values.h"
#include "shell/internal/print_run.h"
#include "shell/internal/screen_helpers.h"
#include "shell/internal/short_menu_actions.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using screen_helpers::kConfirm;
using screen_helpers::kError;
constexpr char kSendNow[] = "Envia agora o Email?";
constexpr char kAnother[] = "Envia Email para outro contribuinte?";
constexpr char kYesNo[] = "Responda S ou N";

// The widths of the fields: table 43's, the register's address, and what
// the dialog keeps of a subject and a path.
constexpr size_t kServerWidth = 47;
constexpr size_t kUserWidth = 40;
constexpr size_t kPasswordWidth = 19;
constexpr size_t kAddressWidth = 40;
constexpr size_t kSubjectWidth = 70;
constexpr size_t kPathWidth = 120;

using form_values::Trim;
using form_values::Padded;
using form_values::TextOf;

// Each UTF-8 line is converted to code page 850 before the box shows it; the box's answer is
// ignored.
void MailErrorBox(Station& st, const std::vector<std::string>& utf8) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  (void)screen::AVISOSN(st.tk, lines, kError);
}

// Entering the field puts its hint on the status line; the when callback always returns true, so
// entry is never refused. The hint pointer is captured as is, so it must outlive the form, as the
// string constants passed here do.
screen::FormField HintedField(Station& st, int row, int col, const char* name, std::string picture,
                              const char* hint) {
  screen::FormField f;
  f.row = row;
  f.col = col;
  f.name = name;
  f.picture = std::move(picture);
  f.when = [&tk = st.tk, hint](screen::VariableStore&) {
    tk.SetStatusLine(Cp850(hint));
    return true;
  };
  return f;
}

// A field answered "S" or "N".
void YesNoField(Station& st, screen::FormField& f) {
  // The name is copied into the lambda so the check does not depend on f later. Any other answer,
  // blank or lower-case included, shows kYesNo and keeps the cursor in the field.
  f.valid = [&st, name = f.name](screen::VariableStore& v, screen::ActiveField&) {
    const std::string answer = TextOf(v, name.c_str());
    if (answer == "S" || answer == "N") return true;
    MailErrorBox(st, {kYesNo});
    return false;
  };
}

// ---- 34 (1) ---------------------------------------------------------------------

bool CONF_EMAIL(Station& st, ActionContext& c) {
  declaration::InstallationSettings& inst = st.installation;
  // The stored password is preloaded only when it was memorised; otherwise the field starts blank.
  const bool memorised = Trim(inst.memoriz) == "S";
  screen::MapVariableStore vars;
  // Values are trimmed before padding, so stored trailing blanks do not pile up past the field
  // width.
  vars.Define("SER_SMTP", Padded(Trim(inst.ser_smtp), kServerWidth));
  vars.Define("NOM_USUA", Padded(Trim(inst.nom_usua), kUserWidth));
  vars.Define("EMA_USUA", Padded(Trim(inst.ema_usua), kUserWidth));
  vars.Define("MEMORIZ", memorised ? std::string("S") : std::string("N"));
  vars.Define("SEN_USUA", Padded(memorised ? Trim(inst.sen_usua) : "", kPasswordWidth));

  screen::Toolkit& tk = st.tk;
  screen::ScopedDialog dialog(tk, 7, 6, 13, 73, Cp850("Configura o Email"));
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  tk.Write(8, 8, Cp850(" Servidor de saída (SMTP):"), say);
  tk.Write(9, 8, Cp850(" Nome  do usuário:"), say);
  tk.Write(10, 8, Cp850(" Email do usuário:"), say);
  tk.Write(11, 8, Cp850(" Memorizar senha   Senha:"), say);
  std::vector<screen::FormField> fields = {
      HintedField(st, 8, 35, "SER_SMTP", "@S36", kHintServer),
      HintedField(st, 9, 35, "NOM_USUA", "@S36", kHintUser),
      HintedField(st, 10, 35, "EMA_USUA", "@S36", kHintSender),
      HintedField(st, 11, 25, "MEMORIZ", "@!", kHintMemorise),
      HintedField(st, 11, 35, "SEN_USUA", "", kHintPassword),
  };
  YesNoField(st, fields[3]);
  fields[4].hidden = true;
  screen::FormOptions options;
  options.exit_keys = {};
  // The form is read again with the edited values kept in vars until the confirmation answers "S".
  // Esc or a read failure returns false before inst is touched.
  for (;;) {
    screen::Form form(tk, vars, fields, options);
    Result<screen::FormResult> r = form.Read();
    tk.SetStatusLine("");
    if (!r.ok() || r->end != screen::FormEnd::kSaved) return false;
    if (screen::AVISOSN(tk, std::vector<std::string>{Cp850(kConfirm)}, 2) == "S") break;
  }
  // Answering "N" to MEMORIZ clears the password both in memory and in the tables.
  const bool keep = TextOf(vars, "MEMORIZ") == "S";
  inst.ser_smtp = TextOf(vars, "SER_SMTP");
  inst.nom_usua = TextOf(vars, "NOM_USUA");
  inst.ema_usua = TextOf(vars, "EMA_USUA");
  inst.memoriz = keep ? "S" : "N";
  inst.sen_usua = keep ? TextOf(vars, "SEN_USUA") : "";
  // The caller's tables are used when the context carries them, the station's otherwise.
  declaration::SettingsTables& tables = c.tables != nullptr ? *c.tables : st.tables;
  // A refused lock has been told; the run keeps the new values.
  return tables
      .WriteDefine({declaration::CharField("SER_SMTP", inst.ser_smtp),
                    declaration::CharField("NOM_USUA", inst.nom_usua),
                    declaration::CharField("EMA_USUA", inst.ema_usua),
                    declaration::CharField("SEN_USUA", inst.sen_usua),
                    declaration::CharField("MEMORIZ", inst.memoriz)})
      .ok();
}

// ---- sending --------------------------------------------------------------------

// "Senha email": the password typed hidden; nullopt for Esc.
std::optional<std::string> AskPassword(Station& st) {
  screen::Toolkit& tk = st.tk;
  screen::MapVariableStore vars;
  // The field starts as blanks of the password width.
  vars.Define("SENHA", std::string(kPasswordWidth, ' '));
  screen::ScopedDialog dialog(tk, 10, 20, 12, 59, Cp850("Senha email"));
  tk.Write(11, 22, Cp850("Informe a senha: "), screen::ColourOr(tk.colours().COR_SAY, 0x70));
  std::vector<screen::FormField> fields = {HintedField(st, 11, 39, "SENHA", "", kHintPassword)};
  fields[0].hidden = true;
  screen::FormOptions options;
  options.exit_keys = {};
  screen::Form form(tk, vars, fields, options);
  Result<screen::FormResult> r = form.Read();
  tk.SetStatusLine("");
  // Esc or a failed read gives nullopt, which the caller sees as no password.
  if (!r.ok() || r->end != screen::FormEnd::kSaved) return std::nullopt;
  return TextOf(vars, "SENHA");
}

// The letter picked (F1 lists the templates) and merged for the taxpayer.
std::optional<std::string> MergedLetter(Station& st, entry::EntryContext& entry,
                                        entry::ProfileRegistry& profiles, const std::string& cpf) {
  ToolkitPrintRunPrompts prompts(st, entry, profiles);
  // Nullopt here means no template was chosen, and nothing is merged.
  std::optional<std::string> name = PEGA_CARTA(prompts, st.env, st.ctx.installation_folder);
  if (!name) return std::nullopt;
  StationRegisterLookup registers(st);
  // Null when the CPF is in no register folder; the user is told, and no letter results.
  std::unique_ptr<core::Variables> vars = registers.Find(cpf);
  if (vars == nullptr) {
    MailErrorBox(st, {kNotInAnyFolder1, kNotInAnyFolder2});
    return std::nullopt;
  }
  // The merge also takes the fee rates from the installation settings. Its error text is shown as
  // it comes, without code page conversion.
  Result<std::string> text = declaration::MergedLetterText(
      st.env, st.ctx.installation_folder, *name, *vars, declaration::FeeRatesOf(st.installation));
  if (!text.ok()) {
    (void)screen::AVISOSN(st.tk, std::vector<std::string>{text.status().ToString()}, kError);
    return std::nullopt;
  }
  return *text;
}

bool MANDA(Station& st, entry::EntryContext& entry, entry::ProfileRegistry& profiles,
           const services::MailDraft& draft) {
  const declaration::InstallationSettings& inst = st.installation;
  // The password is passed only when it is memorised; otherwise the account carries an empty one,
  // and the password source can ask for it.
  services::MailAccount account{Trim(inst.ser_smtp), Trim(inst.nom_usua), Trim(inst.ema_usua),
                                Trim(inst.memoriz) == "S" ? Trim(inst.sen_usua) : ""};
  services::MailSources sources;
  sources.notices = [&st](const std::string& cpf) {
    return services::PendingNotices(st.ctx, st.areas, cpf);
  };
  // The CPF is copied from the draft at the time the sources are built.
  sources.letter = [&st, &entry, &profiles, cpf = draft.cpf] {
    return MergedLetter(st, entry, profiles, cpf);
  };
  sources.password = [&st] { return AskPassword(st); };
  // The typed path is code page 850. It is converted to UTF-8, mapped to a native path and
  // resolved to an existing file. A failed conversion, a missing file or a directory gives
  // nullopt.
  sources.attachment = [&st](const std::string& typed) -> std::optional<std::string> {
    Result<std::string> native = st.ctx.paths.ToNative(core::Cp850ToUtf8(typed));
    if (!native.ok()) return std::nullopt;
    Result<std::string> existing = platform::ResolveExisting(st.env, *native);
    if (!existing.ok() || st.env.IsDirectory(*existing)) return std::nullopt;
    return *existing;
  };
  ToolkitOperator op(st.tk);
  return services::MANDA_EMAIL(op, st.env, account, draft, sources);
}

// ---- 34 (2) ---------------------------------------------------------------------

struct MailDialog {
  Station& st;
  entry::EntryContext& entry;
  screen::MapVariableStore vars;
  std::string looked_up;  // the CPF whose address is shown

  // Blanks the fields, sets both yes/no answers to "N" and forgets looked_up, so the next CPF
  // fills the address again.
  void Reset() {
    vars.Define("CPFEMAIL", std::string(11, ' '));
    vars.Define("CEMAIL_ENV", std::string(kAddressWidth, ' '));
    vars.Define("CASSUNTO", std::string(kSubjectWidth, ' '));
    vars.Define("CANEXO", std::string(kPathWidth, ' '));
    vars.Define("CENVPEND", std::string("N"));
    vars.Define("CEDITEXT", std::string("N"));
    looked_up.clear();
  }

  // LOCALI_CPF(CPF, 2): the taxpayer in this folder's register or another of
  // the list; a taxpayer newly found brings the register's address.
  bool LOCALI_CPF() {
    const std::string cpf = TextOf(vars, "CPFEMAIL");
    // An invalid CPF fails the field before any register is searched.
    if (!core::ValCpf(st.sink, cpf, true)) return false;
    StationRegisterLookup registers(st);
    std::optional<store::Record> r = registers.FindRecord(cpf);
    if (!r) {
      MailErrorBox(st, {kNotInAnyFolder1, kNotInAnyFolder2});
      return false;
    }
    // The address is overwritten only when the CPF changes. An address edited by hand therefore
    // survives revalidation of the same CPF, for example after the confirmation loop.
    if (cpf != looked_up) {
      (void)vars.Set("CEMAIL_ENV",
                     Padded(store::StrippedOr(*r, "EMAIL"), kAddressWidth));
      looked_up = cpf;
    }
    return true;
  }

  // Text fields are copied as they are held in vars; the two flags are true only for "S".
  services::MailDraft Draft() {
    services::MailDraft d;
    d.cpf = TextOf(vars, "CPFEMAIL");
    d.to = TextOf(vars, "CEMAIL_ENV");
    d.subject = TextOf(vars, "CASSUNTO");
    d.attachment = TextOf(vars, "CANEXO");
    d.pending = TextOf(vars, "CENVPEND") == "S";
    d.letter = TextOf(vars, "CEDITEXT") == "S";
    return d;
  }

  // The form until confirmed: 'S' confirmed, 'C' left.
  char ReadConfirmed() {
    std::vector<screen::FormField> fields = {
        HintedField(st, 8, 20, "CPFEMAIL", "@R 999.999.999-99", kHintCpf),
        HintedField(st, 9, 20, "CEMAIL_ENV", "", kHintRecipient),
        HintedField(st, 10, 20, "CASSUNTO", "@S50", kHintSubject),
        HintedField(st, 11, 20, "CANEXO", "@S28", kHintAttachment),
        HintedField(st, 12, 20, "CENVPEND", "@!", kHintPending),
        HintedField(st, 12, 50, "CEDITEXT", "@!", kHintLetter),
    };
    // Leaving the CPF field runs the same lookup that fills the address.
    fields[0].valid = [this](screen::VariableStore&, screen::ActiveField&) { return LOCALI_CPF(); };
    YesNoField(st, fields[4]);
    YesNoField(st, fields[5]);
    screen::FormOptions options;
    options.exit_keys = {};
    entry::LookupHooks hooks;
    // Picking a register line in the lookup fills the address and records that line's CPF. A later
    // LOCALI_CPF with the same CPF then keeps the picked address.
    hooks.email = [this](entry::LookupTarget&, const store::Record& line) {
      (void)vars.Set("CEMAIL_ENV",
                     Padded(store::StrippedOr(line, "EMAIL"), kAddressWidth));
      looked_up = store::StrippedOr(line, "CPF");
    };
    entry::FieldLookups lookups(entry, std::move(hooks));
    options.hot_keys.push_back(screen::LookupHotKey(lookups));
    for (;;) {
      screen::Form form(st.tk, vars, fields, options);
      Result<screen::FormResult> r = form.Read();
      st.tk.SetStatusLine("");
      // Esc or a read failure leaves with 'C'.
      if (!r.ok() || r->end != screen::FormEnd::kSaved) return 'C';
      // PgDn may have passed the CPF by.
      if (!LOCALI_CPF()) {
        // The form restarts at the CPF field so the user can correct it.
        options.first_field = 0;
        continue;
      }
      // "N" reopens the form at the first field with the values kept; any answer other than "S" or
      // "N" leaves with 'C'.
      const std::string answer =
          screen::AVISOSN(st.tk, std::vector<std::string>{Cp850(kConfirm)}, 3);
      if (answer == "S") return 'S';
      if (answer != "N") return 'C';
      options.first_field = 0;
    }
  }
};

// The labels are redrawn on every pass, because PREP_EMAIL opens a new dialog each time round its
// loop.
void DrawMailDialog(Station& st) {
  const screen::Attr say = screen::ColourOr(st.tk.colours().COR_SAY, 0x70);
  st.tk.Write(8, 13, Cp850(" CPF:"), say);
  st.tk.Write(9, 14, Cp850("Para:"), say);
  st.tk.Write(10, 9, Cp850(" Assunto:"), say);
  st.tk.Write(11, 9, Cp850(" Anexar :"), say);
  st.tk.Write(12, 9, Cp850("Pendências"), say);
  st.tk.Write(12, 35, Cp850("Texto Editado"), say);
}

bool PREP_EMAIL(Station& st, entry::EntryContext& entry, entry::ProfileRegistry& profiles,
                services::MailDraft& prepared) {
  // The register stays open while the dialog runs: F1 lists it.
  const bool register_open = st.areas.Get(store::kRegisterArea) != nullptr;
  if (!register_open) {
    // If the register cannot be opened, the function returns false before any dialog is shown.
    if (Status s = store::ABERTURA(st.ctx, st.areas, 9); !s.ok()) return false;
  }
  MailDialog d{st, entry, {}, ""};
  d.Reset();
  bool sent = false;
  for (;;) {
    char answer = 'C';
    {
      // The dialog is scoped to this block, so it is closed before the confirmation boxes and the
      // sending run.
      screen::ScopedDialog dialog(st.tk, 6, 7, 14, 73, Cp850("Prepara o Email"));
      DrawMailDialog(st);
      answer = d.ReadConfirmed();
    }
    if (answer != 'S') break;
    // The draft is stored before asking to send, so a mail not sent now can still be sent by
    // action 34,3.
    prepared = d.Draft();
    if (screen::AVISOSN(st.tk, std::vector<std::string>{Cp850(kSendNow)}, 2) != "S") break;
    // MANDA is evaluated before the ||, so every confirmed mail is sent. The result is true if any
    // mail in this session was sent.
    sent = MANDA(st, entry, profiles, prepared) || sent;
    if (screen::AVISOSN(st.tk, std::vector<std::string>{Cp850(kAnother)}, 2) != "S") break;
    // The dialog starts blank for the next taxpayer.
    d.Reset();
  }
  if (!register_open) st.areas.Close(store::kRegisterArea);
  return sent;
}

}  // namespace

void RegisterMailOptions(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                         entry::ProfileRegistry& profiles) {
  // The draft lives on as long as the registered actions that capture it.
  auto prepared = std::make_shared<services::MailDraft>();
  // Only this action uses the ActionContext, to choose which settings tables receive the account
  // values.
  registry.Register(34, 1, [&st](ActionContext& c) { return CONF_EMAIL(st, c); });
  registry.Register(34, 2, [&st, &entry, &profiles, prepared](ActionContext&) {
    return PREP_EMAIL(st, entry, profiles, *prepared);
  });
  registry.Register(34, 3, [&st, &entry, &profiles, prepared](ActionContext&) {
    return MANDA(st, entry, profiles, *prepared);
  });
}

}  // namespace dodu::shell
