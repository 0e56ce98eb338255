/*
 * Implements the short-menu actions 25, 37, 38, 40 (submenu 2) and 68 and registers them, along
 * with screen 63 for personal notes. Each action runs a form or asks for confirmation, performs a
 * folder-wide update or a recovery, and reports through the context's sink. Each returns true only
 * when it ran to completion. StationRegisterLookup finds a taxpayer by CPF, first in the current
 * folder's register and then in each folder of the folder list. It exposes that record's character
 * fields as variables.
 */
#include "shell/internal/short_menu_actions.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/decimal.h"
#include "core/picture.h"
#include "declaration/handover_input.h"
#include "entry/edita.h"
#include "platform/paths.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/dispatcher_texts.h"
#include "shell/internal/folder_updates.h"
#include "shell/internal/form_values.h"
#include "shell/internal/handover_station.h"
#include "shell/internal/screen_helpers.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using screen_helpers::kError;
using screen_helpers::kInfo;

using screen_helpers::Cp850Lines;

using form_values::Trim;

// ---- 25: fee settings ---------------------------------------------------------

struct FeeField {
  const char* name;
  const char* label;
  const char* picture;
  const char* hint;
  core::Decimal most;  // what its field of table 43 holds
};

// VAL_SEG and VAL_BYTE are N(5,2), VAL_MIN N(8,2), TEMP_DES two digits.
const FeeField kFeeFields[] = {
    {"VAL_SEG", "Por minuto", "@EZ 999,999.99", "Informe o valor a cobrar por minuto",
     core::Decimal::FromScaled(9999, 2)},
    {"VAL_BYTE", "Por KByte", "@EZ 999,999.99",
     "Informe o valor a cobrar por KByte de memória usada", core::Decimal::FromScaled(9999, 2)},
    {"VAL_MIN", "Mínimo", "@EZ 999,999.99", "Informe o valor mínimo a cobrar.",
     core::Decimal::FromScaled(9999999, 2)},
    {"TEMP_DES", "Desliga relógio", "@Z 99", "Informe o tempo sem teclar para desligar o relógio",
     core::Decimal::FromInt(99)},
};

// The form is seeded from the installation settings and the run's idle time. On acceptance, the
// values are written back to both and, when tables exist, to the define record. Escape, menu or a
// cancelled read change nothing and return false.
bool FeeSettings(Station& st, ActionContext& c) {
  screen::Toolkit& tk = st.tk;
  declaration::InstallationSettings& inst = st.installation;
  screen::MapVariableStore vars;
  vars.Define("VAL_SEG", inst.val_seg);
  vars.Define("VAL_BYTE", inst.val_byte);
  vars.Define("VAL_MIN", inst.val_min);
  vars.Define("TEMP_DES", core::Decimal::FromInt(c.state.temp_des));

  screen::ScopedDialog dialog(tk, 8, 20, 14, 59, "Valor a cobrar");
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  std::vector<screen::FormField> fields;
  int row = 9;
  for (const FeeField& f : kFeeFields) {
    tk.Write(row, 22, Cp850(f.label), say);
    screen::FormField field;
    field.row = row;
    field.col = 40;
    field.name = f.name;
    field.picture = f.picture;
    // Entering a field shows its hint on the status line.
    field.when = [&tk, hint = f.hint](screen::VariableStore&) {
      tk.SetStatusLine(Cp850(hint));
      return true;
    };
    // The picture lets more be typed than the table keeps: such a value would
    // not be stored at all, so it is refused here.
    field.valid = [&tk, &f](screen::VariableStore& v, screen::ActiveField&) {
      Result<screen::EditValue> value = v.Get(f.name);
      if (!value.ok()) return false;
      const core::Decimal* d = std::get_if<core::Decimal>(&*value);
      // Non-decimal values, and anything up to most, pass. For example, VAL_SEG 100.00 exceeds
      // 99.99 and is refused with the maximum shown.
      if (d == nullptr || !(f.most < *d)) return true;
      (void)screen::AVISOSN(tk,
                            std::vector<std::string>{Cp850("Valor acima do máximo permitido: ") +
                                                     Trim(core::Transform(f.most, f.picture))},
                            kError);
      return false;
    };
    fields.push_back(std::move(field));
    ++row;
  }
  screen::FormOptions options;
  options.exit_keys = {};
  screen::Form form(tk, vars, fields, options);
  Result<screen::FormResult> r = form.Read();
  tk.SetStatusLine("");
  if (!r.ok()) {
    // A cancelled read is silent, while other errors are shown in a box.
    if (r.status().code() == StatusCode::kCancelled) return false;
    c.sink.Box(kError, {Cp850(r.status().ToString())}, "");
    return false;
  }
  if (r->end == screen::FormEnd::kEscaped || r->end == screen::FormEnd::kMenu) return false;
  auto decimal = [&vars](const char* name) {
    Result<screen::EditValue> v = vars.Get(name);
    const core::Decimal* d = v.ok() ? std::get_if<core::Decimal>(&*v) : nullptr;
    // A missing or non-decimal value becomes a default Decimal.
    return d != nullptr ? *d : core::Decimal();
  };
  inst.val_seg = decimal("VAL_SEG");
  inst.val_byte = decimal("VAL_BYTE");
  inst.val_min = decimal("VAL_MIN");
  // The idle time is kept as a whole number, e.g. 15 stays 15.
  const int temp_des = static_cast<int>(decimal("TEMP_DES").ToScaled(0));
  inst.temp_des = temp_des;
  // Stored in both places, so the current run uses the new time at once.
  c.state.temp_des = temp_des;
  if (c.tables != nullptr) {
    // A refused lock has been told; the run keeps the new values.
    (void)c.tables->WriteDefine(
        {declaration::NumericField("VAL_SEG", inst.val_seg), declaration::NumericField("VAL_BYTE", inst.val_byte),
         declaration::NumericField("VAL_MIN", inst.val_min), declaration::NumericField("TEMP_DES", temp_des)});
  }
  return true;
}

// ---- 37, 38, 40 (2): every declaration of the folder ---------------------------

// "Pronto!" (with its title), then the taxpayers left as they were.
void TellDone(ActionContext& c, const FolderUpdateReport& report, const std::string& title) {
  c.sink.Box(kInfo, {"Pronto!"}, Cp850(title));
  std::vector<std::string> lines = NotChangedLines(report.not_changed);
  // A second box appears only when some taxpayers were left unchanged.
  if (!lines.empty()) c.sink.Box(kInfo, lines, "");
}

void TellFailure(ActionContext& c, const Status& st) {
  // The opener has shown its own box for a table it could not open.
  if (st.IsLocked() || st.IsCancelled()) return;
  c.sink.Box(kError, {Cp850(st.ToString())}, "");
}

bool RemoveCentMarkers(Station& st, ActionContext& c) {
  std::optional<bool> yes =
      c.prompts.YesNo({Cp850("Essa opção irá retirar todos os R$ 0,01 dos rendimentos na tela 1"),
                       Cp850("das declarações na pasta") +
                           core::Utf8ToCp850(st.ctx.paths.ToShown(st.ctx.data_folder))},
                      "Retira os centavos de aviso");
  // An unanswered prompt counts as no.
  if (!yes.value_or(false)) return false;
  Result<FolderUpdateReport> report = ClearCentMarkers(st.ctx, st.areas);
  if (!report.ok()) {
    TellFailure(c, report.status());
    return false;
  }
  TellDone(c, *report, "Centavos Retirados");
  return true;
}

bool ContactFlag(Station& st, ActionContext& c) {
  // sub1 1 marks contacts to be sent and 2 marks them not to be sent. Any other submenu does
  // nothing.
  if (c.sub1 != 1 && c.sub1 != 2) return false;
  const bool send = c.sub1 == 1;
  std::optional<bool> yes =
      c.prompts.YesNo({Cp850("Essa opção irá marcar em todos os contribuintes da pasta"),
                       std::string("para ") + (send ? "" : Cp850("não")) +
                           " enviar o nro do Celular e o email para a Receita!"},
                      "");
  if (!yes.value_or(false)) return false;
  Result<FolderUpdateReport> report = SetContactFlag(st.ctx, st.areas, send);
  if (!report.ok()) {
    TellFailure(c, report.status());
    return false;
  }
  TellDone(c, *report, "");
  return true;
}

// Pads on the left to 4 characters, e.g. Right4(7) is "   7". Four or more digits come back
// unchanged.
std::string Right4(int n) {
  std::string s = std::to_string(n);
  return s.size() >= 4 ? s : std::string(4 - s.size(), ' ') + s;
}

bool FillCities(Station& st, ActionContext& c) {
  std::optional<bool> yes = c.prompts.YesNo(
      Cp850Lines({"Essa opção precorre a declarações de bens",
                  "de todos os contribuintes da pasta atual", "preenchendo os códigos das cidades ",
                  "evitando a sua falta ao transferir a", "declaração para a Receita."}),
      "");
  if (!yes.value_or(false)) return false;
  // report is passed in separately so that taxpayers skipped before a lock failure can still be
  // listed.
  FolderUpdateReport report;
  Result<FolderUpdateReport> done = FillMunicipalityCodes(st.ctx, st.areas, &report);
  if (!done.ok()) {
    // A locked file gets its own message plus the partial list of unchanged taxpayers. Other
    // failures go through TellFailure.
    if (!done.status().IsLocked()) {
      TellFailure(c, done.status());
      return false;
    }
    c.sink.Box(kError,
               Cp850Lines({"Arquivo da Declaração de Bens está", "sendo usado no momento!"}), "");
    std::vector<std::string> lines = NotChangedLines(report.not_changed);
    if (!lines.empty()) c.sink.Box(kInfo, lines, "");
    return false;
  }
  c.sink.Box(kInfo,
             Cp850Lines({"Preenchida códigos em " + Right4(done->items_filled) + " itens",
                         "Em " + Right4(done->declarations) + " declarações"}),
             "");
  std::vector<std::string> lines = NotChangedLines(done->not_changed);
  if (!lines.empty()) c.sink.Box(kInfo, lines, "");
  return true;
}

// ---- 68: the official program's declaration index ------------------------------

bool RecoverOfficialIndex(Station& st, ActionContext& c) {
  // Without an official folder, no recovery is tried.
  const handover::HandoverSettings h = StationHandoverSettings(st, 68);
  if (h.official_folder.empty()) {
    c.sink.Box(kError, {Cp850(declaration::kNoOfficialFolder)}, "");
    return false;
  }
  handover::RecoveryRequest req;
  req.official_folder = h.official_folder;
  req.year_suffix = declaration::kCanoAtual;
  req.seal = h.seal;
  declaration::PromptsHandOverDialog dialog(st);
  StationRegisterLookup registers(st);
  Result<handover::RecoveryCounts> counts = handover::RecoverIndex(st.env, dialog, registers, req);
  // Clears whatever the recovery left on the status line.
  st.tk.SetStatusLine("");
  return counts.ok();
}

// Every character field of the record, as the register keeps it.
std::unique_ptr<core::Variables> RegisterVariables(const store::Record& r) {
  // Fields of other types are left out. Each character field is declared under its own name.
  auto vars = std::make_unique<core::VariableMap>();
  for (const store::FieldSlot& slot : r.layout().slots()) {
    if (slot.spec.type != store::FieldType::kChar) continue;
    vars->Declare(slot.spec.name, core::Value(store::TextOr(r, slot.spec.name)));
  }
  return vars;
}

// The record of `cpf` in the register of `folder`, read shared.
std::optional<store::Record> FindInRegister(store::OpenerContext& ctx, const std::string& folder,
                                            const std::string& cpf) {
  // The register's file name comes from table 9's catalogue entry, with ".DBF" added inside
  // folder.
  const std::string base = store::TableFileName(*store::FindTable(9), ctx.names());
  std::optional<std::string> path =
      store::FindExisting(ctx, platform::JoinPath(folder, base + ".DBF"));
  if (!path) return std::nullopt;
  Result<std::unique_ptr<store::Table>> reg =
      store::Table::Open(ctx.env, *path, store::Sharing::kShared);
  if (!reg.ok()) return std::nullopt;
  std::optional<store::Record> found;
  // Scanning stops at the first readable record whose stripped CPF equals cpf, so duplicates
  // resolve to the earliest.
  store::ForEachReadable(**reg, [&](store::RecNo, const store::Record& r) {
    if (store::StrippedOr(r, "CPF") == cpf) found = r;
    return !found;
  });
  return found;
}

}  // namespace

// Returns null when no folder holds the CPF.
std::unique_ptr<core::Variables> StationRegisterLookup::Find(const std::string& cpf) {
  std::optional<store::Record> r = FindRecord(cpf);
  return r ? RegisterVariables(*r) : nullptr;
}

// The current data folder is searched first, then each listed folder, skipping entries that do not
// resolve and the data folder itself. The first match wins.
std::optional<store::Record> StationRegisterLookup::FindRecord(const std::string& cpf) {
  store::OpenerContext& ctx = st_.ctx;
  if (auto found = FindInRegister(ctx, ctx.data_folder, cpf)) return found;
  store::WorkArea* list = st_.areas.Get(store::kFolderListArea);
  if (list == nullptr) return std::nullopt;
  const store::RecNo was = list->recno();
  std::optional<store::Record> found;
  // A failed Top or Skip ends the search without an error.
  for (Status s = list->Top(); s.ok() && !list->eof() && !found; s = list->Skip()) {
    Result<store::Record> r = list->Current();
    if (!r.ok()) break;
    Result<std::string> folder = store::FolderFromList(ctx, store::TextOr(*r, "DIRETOR"));
    if (!folder.ok()) continue;
    Result<std::string> on_disk = platform::ResolveExisting(ctx.env, *folder);
    if (!on_disk.ok() || *on_disk == ctx.data_folder) continue;
    found = FindInRegister(ctx, *on_disk, cpf);
  }
  // The list's earlier position is restored only when it was on a record, that is, with a nonzero
  // number.
  if (was.value != 0) (void)list->GoTo(was);
  return found;
}

void RegisterShortMenuActions(ActionRegistry& registry, Station& st) {
  registry.Register(25, [&st](ActionContext& c) { return FeeSettings(st, c); });
  registry.Register(37, [&st](ActionContext& c) { return RemoveCentMarkers(st, c); });
  registry.Register(38, [&st](ActionContext& c) { return ContactFlag(st, c); });
  // Action 40 is registered for submenu 2 only.
  registry.Register(40, 2, [&st](ActionContext& c) { return FillCities(st, c); });
  registry.Register(68, [&st](ActionContext& c) { return RecoverOfficialIndex(st, c); });
}

void RegisterPersonalNotes(ScreenRegistry& screens, entry::EntryContext& entry,
                           entry::ProfileRegistry& profiles) {
  // Profile 11 is registered with the engine profiles when missing, so EDITA can use it.
  if (!profiles.Has(11)) entry::RegisterEngineProfiles(profiles);
  screens.RegisterAction(63, [&entry, &profiles](ScreenContext& c) {
    Result<screen::Key> k = entry::EDITA(entry, profiles, 11, 2);
    // A cancelled edit is silent, while other errors are shown in a box.
    if (!k.ok() && !k.status().IsCancelled()) {
      (void)screen::AVISOSN(c.station.tk, std::vector<std::string>{Cp850(k.status().ToString())},
                            kError);
    }
  });
}

}  // namespace dodu::shell
