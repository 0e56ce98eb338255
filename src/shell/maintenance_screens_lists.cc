// Status maintenance and the SELIC register screen.
#include <cstdio>

#include "core/codepage.h"
#include "entry/edita.h"
#include "entry/lookup.h"
#include "entry/record_browser.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/list_columns.h"
#include "shell/internal/maintenance_screens.h"
#include "shell/internal/screen_helpers.h"
#include "store/maintenance_messages.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/selic_register.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using form_values::Trim;

using screen::ScopedDialog;

// Shows one CP850 error line through AVISOSN with kind 8 and throws the answer away. The calling
// form then refuses the field or asks again.
void ErrorLine(screen::Toolkit& tk, const std::string& cp850) {
  (void)screen::AVISOSN(tk, std::vector<std::string>{cp850}, 8);
}

using list_columns::ShownColumn;

using list_columns::EditedColumn;

// Profile 29: the status codes (table 66), code and description edited in
// place, new codes on the append row.
Result<entry::Profile> BuildStatusCodes(entry::EntryContext&, int) {
  entry::Profile p;
  p.number = 29;
  p.area = store::kStatusArea;
  p.order = 1;
  p.rect = {5, 2, 17, 22};
  p.frame = 1;
  p.title = "Estatus";
  // The "@z" pictures leave a zero code blank instead of showing 0.
  p.columns = {EditedColumn("Cod.", "COD", "@z 99"), EditedColumn("Estatus", "DESCRICAO", "@S13")};
  return p;
}

// Profile 52: per taxpayer of the register, the status with its description,
// the fee, the time of use, the receipt numbers and the portal access; name,
// CPF and description stay at the left. F1, F2, F3 order by name, CPF, status.
Result<entry::Profile> BuildDeclarationStatus(entry::EntryContext& ec, int) {
  entry::Profile p;
  p.number = 52;
  p.area = store::kRegisterArea;
  p.rect = {3, 1, 21, 78};
  p.frame = 1;
  p.title = Cp850("Estatus das declarações");
  entry::Column description;
  description.heading = Cp850("Descrição");
  // StatusDescriptions is looked up once, when the profile is built, and the column keeps it. For
  // each record, ESTATUS is scaled to an integer, and an unreadable ESTATUS looks up code 0.
  description.text = [of = entry::StatusDescriptions(ec.areas)](const store::Record& r) {
    Result<core::Decimal> code = r.GetNumber("ESTATUS");
    return of(code.ok() ? static_cast<int>(code->ToScaled(0)) : 0);
  };
  p.columns = {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,30)", ""),
               ShownColumn("CPF", "CPF", "@R 999.999.999-99"),
               description,
               EditedColumn("St", "ESTATUS", "@z 99"),
               EditedColumn("Cobrar", "VALOREC", "@Ez 9999,999.99"),
               EditedColumn("Tempo", "TEM_USO", "@z 999999"),
               EditedColumn("Recibo", "NRORECIBO", ""),
               EditedColumn("Recibo Atual", "RECIBOATU", ""),
               EditedColumn("Recibo Ant.", "RECIBOANT", ""),
               EditedColumn("Cód. Acesso", "CODACESSO", ""),
               EditedColumn("Senha", "SENACESSO", ""),
               EditedColumn("Validade", "VALIDSENA", "")};
  p.frozen = 3;
  // Keys other than F1 to F3 go back to the browser as kNotMine. If SetOrder fails, the list is
  // not reloaded, but the key still counts as handled.
  p.hooks.key = [](entry::RecordBrowser& b, screen::Key k) {
    if (k.type != screen::KeyType::kF || k.code < 1 || k.code > 3) {
      return entry::KeyOutcome::kNotMine;
    }
    // Indexed by the F number, so slot 0 is never used. F1 selects order 2, F2 order 1 and F3
    // order 3.
    static constexpr int kOrderOf[] = {0, 2, 1, 3};  // name, CPF, status
    if (b.area().SetOrder(kOrderOf[k.code]).ok()) (void)b.Reload();
    return entry::KeyOutcome::kHandled;
  };
  return p;
}

// Indexed by month minus one. Only a month that ParseAnoMes accepted reaches this table.
const char* const kMonthNames[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                     "Maio",    "Junho",     "Julho",    "Agosto",
                                     "Setembro", "Outubro",  "Novembro", "Dezembro"};

using screen_helpers::Mm;

// Keeps two decimals by cutting, not rounding, and pads on the left to six cells. If ToString
// gives "1.5", the result is "  1.50". "12" gives " 12.00" and "0.129" gives "  0.12". A text
// longer than six is left as it is.
std::string RateText(const core::Decimal& d) {
  // "@Ez 999.99": six cells, blank when zero.
  if (d.IsZero()) return std::string(6, ' ');
  std::string s = d.ToString();
  size_t dot = s.find('.');
  if (dot == std::string::npos) s += ".00";
  else if (s.size() - dot == 2) s += "0";
  else if (s.size() - dot > 3) s.resize(dot + 3);
  if (s.size() < 6) s.insert(0, 6 - s.size(), ' ');
  return s;
}

}  // namespace

// Mode 3 asks for the status code that locks a declaration. Mode 2 edits the status code table.
// Any other mode edits each declaration's status in the register.
Status MUDA_ESTATUS(MaintenanceContext& m, declaration::SettingsTables* tables, int mode) {
  if (mode == 3) {
    // The frame goes round the area given, so the area starts at 1, 1: at 0, 0
    // the frame and its title fell off the screen.
    ScopedDialog dialog(m.tk, 1, 1, 6, 66, Cp850("Status para travar alteração"));
    m.tk.Write(3, 3, Cp850("Informe o status onde uma declaração passa ser inalteravel:"),
               screen::ColourOr(m.tk.colours().COR_SAY, 0x70));
    screen::MapVariableStore vars;
    vars.Define("STATRAVA", std::string(2, ' '));
    screen::FormField f;
    f.row = 3;
    f.col = 63;
    f.name = "STATRAVA";
    f.width = 2;
    // Accepts only digits after trimming. A blank field passes and is stored as code 0.
    f.valid = [&](screen::VariableStore& v, screen::ActiveField&) {
      const std::string t = Trim(std::get<std::string>(*v.Get("STATRAVA")));
      for (char c : t) {
        if (c < '0' || c > '9') return false;
      }
      return true;
    };
    screen::FormOptions options;
    options.exit_keys = {};
    screen::Form form(m.tk, vars, {f}, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    if (res.end == screen::FormEnd::kEscaped) return Status::Cancelled();
    const std::string t = Trim(std::get<std::string>(*vars.Get("STATRAVA")));
    const int64_t code = t.empty() ? 0 : std::stoll(t);
    // The code goes to the settings through WriteDefine. With tables null, nothing is stored and
    // the answer is lost.
    if (tables != nullptr) return tables->WriteDefine({declaration::NumericField("STATRAVA", code)});
    return Status::Ok();
  }
  // The two profiles are registered anew on every call, in a registry that lives only for this
  // call.
  entry::ProfileRegistry profiles;
  RegisterStatusProfiles(profiles);
  entry::EntryState state;
  entry::EntryContext ec{m.tk, m.ctx, m.areas, state};
  // The caller's current work area is remembered and selected again on every path that reaches
  // EDITA.
  const store::WorkAreaId before = m.areas.current();
  if (mode == 2) {
    DODU_RETURN_IF_ERROR(store::ABERTURA(m.ctx, m.areas, 66, true));
    if (m.areas.Get(store::kStatusArea) == nullptr) return Status::NotFound("STATUS.DBF");
    Result<screen::Key> k = entry::EDITA(ec, profiles, 29);
    m.areas.Close(store::kStatusArea);
    // Shared again, as the start-up left it, for the status descriptions.
    (void)store::ABERTURA(m.ctx, m.areas, 66);
    m.areas.Select(before);
    return k.ok() ? Status::Ok() : k.status();
  }
  // Mode 1: each declaration's status in the register of the data folder.
  if (m.areas.Get(store::kRegisterArea) == nullptr)
    DODU_RETURN_IF_ERROR(store::ABERTURA(m.ctx, m.areas, 9));
  // Any mode other than 2 or 3 lands here. The register is opened only if it is not open already.
  Result<screen::Key> k = entry::EDITA(ec, profiles, 52);
  m.areas.Select(before);
  return k.ok() ? Status::Ok() : k.status();
}

void RegisterStatusProfiles(entry::ProfileRegistry& registry) {
  registry.Register(29, BuildStatusCodes);
  registry.Register(52, BuildDeclarationStatus);
}

// Opens the SELIC table (51) and proposes the month from ProposedMonth, or the current month when
// it gives none. The operator then edits month, year and rate and confirms. Each month or year
// change shows that month's stored rate.
Status CAD_UFIR(MaintenanceContext& m) {
  screen::Toolkit& tk = m.tk;
  DODU_RETURN_IF_ERROR(store::ABERTURA(m.ctx, m.areas, 51));
  store::WorkArea* selic = m.areas.Get(store::kSelicArea);
  if (selic == nullptr) {
    ErrorLine(tk, Cp850("Arquivo UFIRM.DBF não existe!"));
    return Status::NotFound("UFIRM.DBF");
  }
  platform::CivilTime today = m.ctx.env.clock().Now();
  core::YearMonth month = *core::YearMonth::Of(today.year, today.month);
  DODU_ASSIGN_OR_RETURN(std::optional<core::YearMonth> proposed, store::ProposedMonth(*selic));
  if (proposed) month = *proposed;

  // At 1, 1 so that the frame round the area (and its title) stays on screen.
  ScopedDialog dialog(tk, 1, 1, 4, 25, "Cadastro da Selic Mensal");
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  tk.Write(2, 2, "Mes:", say);
  tk.Write(3, 2, "Ano:", say);
  tk.Write(3, 12, "Taxa:", say);
  screen::MapVariableStore vars;
  vars.Define("MES", Mm(month.month()));
  vars.Define("ANO", std::to_string(month.year()));
  // Joins year and month into YYYYMM, adding a zero to a one-digit month: "2023" and "3" give
  // "202303". If that text does not parse, nothing is changed and the result is false. Otherwise
  // the month name is written over 12 blanks, and TAXA gets the stored rate, or 1 when none is
  // found.
  auto show_rate = [&](screen::VariableStore& v) {
    const std::string mm = Trim(std::get<std::string>(*v.Get("MES")));
    const std::string yy = Trim(std::get<std::string>(*v.Get("ANO")));
    std::optional<core::YearMonth> ym = store::ParseAnoMes(yy + (mm.size() == 1 ? "0" + mm : mm));
    if (!ym) return false;
    tk.Write(2, 10, std::string(12, ' '), say);
    tk.Write(2, 10, Cp850(kMonthNames[ym->month() - 1]), say);
    Result<core::Decimal> rate = store::RateOf(*selic, *ym);
    (void)v.Set("TAXA", RateText(rate.ok() ? *rate : core::Decimal::FromInt(1)));
    return true;
  };
  vars.Define("TAXA", std::string(6, ' '));
  (void)show_rate(vars);

  std::vector<screen::FormField> fields(3);
  fields[0] = {2, 7, "MES", "", 2, nullptr,
               [&](screen::VariableStore& v, screen::ActiveField&) {
                 const std::string t = Trim(std::get<std::string>(*v.Get("MES")));
                 int n = -1;
                 // A blank or non-numeric month becomes -1, which BUSMES then judges.
                 if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) n = std::stoi(t);
                 if (!store::BUSMES(n)) {
                   ErrorLine(tk, store::msg::SelicMonthInvalid());
                   return false;
                 }
                 (void)show_rate(v);
                 return true;
               }};
  fields[1] = {3, 7, "ANO", "", 4, nullptr,
               [&](screen::VariableStore& v, screen::ActiveField&) {
                 const std::string t = Trim(std::get<std::string>(*v.Get("ANO")));
                 int n = -1;
                 // The year must be exactly four digits. The field also fails when show_rate
                 // cannot parse the joined month, and it then shows the month message.
                 if (t.size() == 4 && t.find_first_not_of("0123456789") == std::string::npos) n = std::stoi(t);
                 if (!store::BUSANO(n) || !show_rate(v)) {
                   ErrorLine(tk, store::msg::SelicMonthInvalid());
                   return false;
                 }
                 return true;
               }};
  fields[2] = {3, 18, "TAXA", "", 6, nullptr,
               [&](screen::VariableStore& v, screen::ActiveField&) {
                 // The rate is checked only by whether ParseRate accepts the text.
                 if (!store::ParseRate(std::get<std::string>(*v.Get("TAXA"))).ok()) {
                   ErrorLine(tk, store::msg::SelicRateInvalid());
                   return false;
                 }
                 return true;
               }};
  screen::FormOptions options;
  options.exit_keys = {};
  for (;;) {
    screen::Form form(tk, vars, fields, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    if (res.end == screen::FormEnd::kEscaped) return Status::Cancelled();
    const std::string answer =
        screen::AVISOSN(tk, std::vector<std::string>{Cp850("Confirma a alteração?")}, 3);
    // "N" reopens the form with the values as they stand, and any answer other than "S" cancels.
    if (answer == "N") continue;
    if (answer != "S") return Status::Cancelled();
    const std::string mm = Trim(std::get<std::string>(*vars.Get("MES")));
    const std::string yy = Trim(std::get<std::string>(*vars.Get("ANO")));
    // The values are parsed again before saving. If either fails, its message is shown and the
    // form is read again.
    std::optional<core::YearMonth> ym = store::ParseAnoMes(yy + (mm.size() == 1 ? "0" + mm : mm));
    Result<core::Decimal> rate = store::ParseRate(std::get<std::string>(*vars.Get("TAXA")));
    if (!ym || !rate.ok()) {
      ErrorLine(tk, !ym ? store::msg::SelicMonthInvalid() : store::msg::SelicRateInvalid());
      continue;
    }
    // The result of SaveRate is what the caller receives.
    return store::SaveRate(m.ctx, *selic, *ym, *rate);
  }
}

}  // namespace dodu::shell
