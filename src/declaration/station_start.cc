#include "declaration/station_start.h"

#include <algorithm>
#include <cstdio>

#include "core/codepage.h"
#include "declaration/internal/tables.h"
#include "declaration/record_fields.h"
#include "declaration/settings_defaults_terminal.h"
#include "declaration/startup_args.h"
#include "declaration/station.h"
#include "import/apply.h"
#include "platform/paths.h"
#include "services/folder_swap.h"
#include "store/catalogue.h"
#include "store/cpf_change.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/upgrade.h"

namespace dodu::declaration {
namespace {

using core::Cp850;
using internal::Trimmed;

void ErrorBox(StationContext& st, const std::string& cp850) {
  st.prompts.Tell(MessageKind::kError, {cp850}, "");
}

// The native form of a folder name as the station keeps it (UTF-8).
std::string NativeText(const std::string& cp850) { return core::Cp850ToUtf8(Trimmed(cp850)); }

// Only on a network drive is the operator asked.
std::string QualUsur(StationContext& st, StartFrontEnd& front, const std::string& current_folder) {
  Result<bool> network = st.env.IsNetworkFilesystem(current_folder);
  if (!network.ok() || !*network) return "00";
  const TerminalQuestion q = MakeTerminalQuestion(st.env.GetEnv(kOperatorVariable),
                                                  st.env.GetEnv(kProposedTerminalVariable));
  return TerminalFromAnswer(front.AskTerminal(q));
}

// The installation defaults, with the due-date refresh.
Status ReadDefine(StationContext& st) {
  DODU_RETURN_IF_ERROR(store::ABERTURA(st.ctx, st.areas, 43));
  store::WorkArea* define = st.areas.Get(store::kDefaultsArea);
  if (define == nullptr) return Status::NotFound("DEFINE not opened");
  DODU_RETURN_IF_ERROR(define->Top());
  if (define->eof()) DODU_RETURN_IF_ERROR(AppendFields(st.ctx, *define, DefineDefaults(), 5));
  DODU_ASSIGN_OR_RETURN(store::Record r, define->Current());
  FieldValues record = RecordFields(r);
  if (NeedsDueDateRefresh(record)) {
    // A refused lock leaves the old dates on disk; this run uses the new ones.
    (void)WriteCurrentFields(st.ctx, *define, DueDateRefresh(), 5);
    ApplyFields(record, DueDateRefresh());
  }
  st.installation = ReadInstallationSettings(record);
  st.areas.Close(store::kDefaultsArea);
  return Status::Ok();
}

// The data folder the settings name; when it is missing, the operator may take
// the installation folder instead (and the settings then name it).
Status CheckDataFolder(StationContext& st) {
  if (std::optional<std::string> data = ExistingFolder(st, st.settings.rotadoano)) {
    st.ctx.data_folder = *data;
    return Status::Ok();
  }
  const std::string inst = core::Utf8ToCp850(st.ctx.installation_folder);
  std::vector<std::string> lines = {
      Cp850("A Pasta ") + Trimmed(st.settings.rotadoano) + Cp850(" não foi encontrada!"),
      Cp850("Sim - Assume: ") + inst, Cp850("Não - Sai do programa!")};
  if (!st.prompts.YesNo(lines, "").value_or(false)) {
    return Status::Cancelled("data folder " + NativeText(st.settings.rotadoano) + " refused");
  }
  st.settings.rotadoano = inst;
  st.ctx.data_folder = st.ctx.installation_folder;
  if (store::WorkArea* config = st.areas.Get(store::kSettingsArea)) {
    // Refused lock: not stored, the run goes on.
    if (SeekTerminal(*config, st.ctx.terminal).value_or(false)) {
      (void)WriteCurrentFields(st.ctx, *config, {CharField("ROTADOANO", inst)}, 5);
    }
  }
  return Status::Ok();
}

// The work folder the settings name, when it exists; otherwise, for this run
// only (the settings keep what they name), the terminal's own folder under the
// installation folder, created when missing. Every station writes its print
// work files under the same fixed names (NAO-DOS.TXT, PROV-DOS.TXT, the
// taxpayers' text copies), so a folder shared by default would let two
// stations printing at once write one file.
// Only when the own folder cannot be made does the run use the data folder, and
// the status line says so (returned for the caller to show).
std::string WorkFolder(StationContext& st, std::optional<std::string>& warning) {
  if (std::optional<std::string> named = ExistingFolder(st, st.settings.dirtrab)) return *named;
  const std::string own = TerminalWorkFolder(st.ctx.installation_folder, st.ctx.terminal);
  Result<std::string> found = platform::ResolveExisting(st.env, own);
  if (found.ok() && st.env.IsDirectory(*found)) return *found;
  Status made = found.ok() ? Status::Invalid(*found + " is not a folder") : st.env.CreateDir(own);
  if (made.ok()) return own;
  warning = Cp850("Pasta de trabalho ") + core::Utf8ToCp850(own) +
            Cp850(" não pôde ser criada; usando a pasta de dados: ") +
            core::Utf8ToCp850(made.message());
  return st.ctx.data_folder;
}

// The data folder must be in the terminal's folder list.
Status RegisterDataFolder(StationContext& st) {
  store::WorkArea* list = st.areas.Get(store::kFolderListArea);
  if (list == nullptr) return Status::NotFound("folder list not open");
  const std::string name = store::FolderListName(st.ctx, st.ctx.data_folder);
  DODU_RETURN_IF_ERROR(list->Top());
  while (!list->eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, list->Current());
    DODU_ASSIGN_OR_RETURN(std::string diretor, r.GetTrimmed("DIRETOR"));
    if (platform::EqualsIgnoreCase(diretor, name)) {
      DODU_ASSIGN_OR_RETURN(std::string selec, r.GetTrimmed("SELEC"));
      if (selec == "S") return Status::Ok();
      return store::TROCASIM(st.ctx, st.areas, 0, st.settings.ult_cpf);
    }
    DODU_RETURN_IF_ERROR(list->Skip(1));
  }
  return AppendFields(st.ctx, *list, {CharField("SELEC", "S"), CharField("DIRETOR", name)}, 5);
}

void RunUpgradeCheck(StationContext& st, const UpgradeCheck& upgrade_check) {
  if (!upgrade_check) return;
  for (int n = 1; n <= 21; ++n) {
    Result<bool> outdated = upgrade_check(st, n);
    if (outdated.ok() && *outdated) {
      st.prompts.Tell(MessageKind::kInfo, {Cp850(kUpgrade1), Cp850(kUpgrade2), Cp850(kUpgrade3)},
                      Cp850(kUpgradeTitle));
      return;
    }
  }
}

void BackupReminderStep(StationContext& st, StartFrontEnd& front) {
  std::optional<std::vector<std::string>> question = BackupReminder(st.today, st.ndiasem);
  if (!question) return;
  std::vector<std::string> lines;
  for (const std::string& l : *question) lines.push_back(Cp850(l));
  if (st.prompts.YesNo(lines, "").value_or(false)) {
    st.prompts.Tell(MessageKind::kInfo,
                    {Cp850("Deve ser informado a seguir a letra do PenDrive"),
                     Cp850("ou do HD externo/interno diferente de onde está"),
                     Cp850("instalado a sua base de dados. Havendo mais de "),
                     Cp850("uma pasta programa fará a cópia de todas elas. ")},
                    "");
    const std::string locarq = st.ctx.data_folder;
    front.BackupReminderAnswered(true);
    st.ctx.data_folder = locarq;
    return;
  }
  st.settings.ultback = st.today;
  front.BackupReminderAnswered(false);
  // Refused lock: the reminder simply comes back at the next start.
  (void)st.tables.WriteConfig({DateField("ULTBACK", st.today)});
}

Status CreateMissingTable(StationContext& st, int number) {
  const store::TableDef* def = store::FindTable(number);
  if (def == nullptr || !def->created) return Status::Ok();
  const std::string base = store::TableFileName(*def, st.ctx.names());
  if (store::FindExisting(st.ctx, platform::JoinPath(st.ctx.data_folder, base + ".DBF"))) {
    return Status::Ok();
  }
  return store::CRIA(st.ctx, number, platform::JoinPath(st.ctx.data_folder, base + ".DBF"));
}

}  // namespace

void StartFrontEnd::Note(const std::string&) {}

std::string StartFrontEnd::AskTerminal(const TerminalQuestion&) { return ""; }

namespace {

// The CPF changes a crash cut short, completed and told.
void CompleteCpfChanges(StationContext& st) {
  Result<std::vector<std::string>> done = store::CompleteInterruptedCpfChanges(st.ctx, st.areas);
  if (!done.ok()) {
    st.prompts.Tell(MessageKind::kError,
                    {Cp850("Uma troca de CPF interrompida não pôde ser completada:"),
                     Cp850(done.status().ToString())},
                    "");
    return;
  }
  for (const std::string& old_cpf : *done) {
    st.prompts.Tell(MessageKind::kInfo,
                    {Cp850("A troca do CPF ") + old_cpf + Cp850(", interrompida, foi completada.")},
                    "");
  }
}

// The changes of declarations a crash or a disk error cut short (a save, an
// import, a deletion or a recall whose intent log stayed), completed and told.
// A log whose writer is still at work elsewhere is left to it.
void CompleteInterruptedChanges(StationContext& st) {
  store::WorkAreas own;
  Result<std::vector<std::string>> done = import::RecoverInterruptedImports(st.ctx, own);
  own.CloseAll();
  if (!done.ok()) {
    st.prompts.Tell(MessageKind::kError,
                    {Cp850("Uma gravação interrompida não pôde ser completada agora:"),
                     done.status().message()},
                    "");
    return;
  }
  for (const std::string& cpf : *done) {
    st.prompts.Tell(MessageKind::kInfo,
                    {Cp850("A gravação interrompida do CPF ") + cpf + Cp850(" foi completada.")},
                    "");
  }
}

// The restore a crash cut short after its decision, completed and told; one
// cut short before it is cleared without a word (the folder is as it was).
void CompleteRestore(StationContext& st) {
  Result<bool> done =
      services::CompleteInterruptedSwap(st.env, st.ctx.data_folder, st.ctx.names());
  if (done.ok()) {
    if (*done) {
      st.prompts.Tell(MessageKind::kInfo,
                      {Cp850("A recuperação de uma cópia, interrompida, foi completada.")}, "");
    }
    return;
  }
  if (done.status().IsLocked()) return;  // another station is restoring right now
  st.prompts.Tell(MessageKind::kError,
                  {Cp850("Uma recuperação interrompida não pôde ser completada:"),
                   core::Utf8ToCp850(done.status().ToString())},
                  "");
}

}  // namespace

UpgradeCheck DefaultUpgradeCheck() {
  return [](StationContext& st, int number) -> Result<bool> {
    DODU_RETURN_IF_ERROR(CreateMissingTable(st, number));
    // A table of an older layout asks for option 19 (the notice is the caller's).
    return store::TableNeedsUpgrade(st.ctx, number);
  };
}

Result<FieldValues> ReadTerminalRecord(StationContext& st, int number, const FieldValues& defaults) {
  DODU_RETURN_IF_ERROR(store::ABERTURA(st.ctx, st.areas, number));
  store::WorkArea* area = st.areas.Get(store::WorkAreaId::OfTable(number));
  if (area == nullptr) return Status::NotFound("table " + std::to_string(number) + " not opened");
  DODU_ASSIGN_OR_RETURN(bool found, SeekTerminal(*area, st.ctx.terminal));
  if (!found) {
    DODU_RETURN_IF_ERROR(AppendFields(st.ctx, *area, defaults, 5));
  }
  DODU_ASSIGN_OR_RETURN(store::Record r, area->Current());
  return RecordFields(r);
}

Result<FieldValues> ReadColourRecord(StationContext& st) {
  Result<FieldValues> r = ReadTerminalRecord(st, 56, ColourDefaults(st.ctx.terminal));
  st.areas.Close(store::kColoursArea);
  return r;
}

FieldValues NewPrinterRecord(const std::string& terminal, const std::string& default_printer) {
  return PrinterDefaults(terminal, core::Utf8ToCp850(default_printer));
}

std::optional<std::string> ExistingFolder(StationContext& st, const std::string& cp850_name) {
  const std::string name = NativeText(cp850_name);
  if (name.empty()) return std::nullopt;
  Result<std::string> native = st.ctx.paths.ToNative(name);
  if (!native.ok()) return std::nullopt;
  Result<std::string> found = platform::ResolveExisting(st.env, *native);
  if (!found.ok() || !st.env.IsDirectory(*found)) return std::nullopt;
  return *found;
}

std::optional<std::vector<std::string>> BackupReminder(const core::Date& today, int ndiasem) {
  if (today.IsBlank() || today.year() != kNanoAtual || today.month() >= 7) return std::nullopt;
  // The month of DDIAENTRA (30/06/2020) asks every two days.
  const int interval = today.month() == 6 ? 2 : 5;
  if (ndiasem < interval) return std::nullopt;
  char days[16];
  if (ndiasem > 999)
    std::snprintf(days, sizeof days, "***");
  else
    std::snprintf(days, sizeof days, "%3d", ndiasem);
  return std::vector<std::string>{
      " Atenção " + std::string(days) + " dias sem fazer o Backup completo.",
      " Sim - Faça o Backup agora. ",
      " Não - Avise novamente em " + std::to_string(interval) + " dias. "};
}

std::string TerminalInUseText(const std::string& terminal) {
  return "O programa DODU2020 no terminal " + terminal + " está em uso";
}

Status StartStation(StationContext& st, const StartOptions& opt, StartFrontEnd& front,
                    const UpgradeCheck& upgrade_check) {
  platform::Env& env = st.env;
  front.Opening();
  st.today = DateOfCivil(env.clock().Now());

  // The station: terminal number, installation folder, colours.
  Result<std::optional<std::string>> term =
      TerminalFromArgs(opt.terminal_arg, env.GetEnv(kTerminalVariable));
  if (!term.ok()) {
    ErrorBox(st, Cp850(term.status().message()));
    return term.status();
  }
  Result<platform::PathMap> drives = platform::PathMap::FromEnv(env);
  if (!drives.ok()) {
    ErrorBox(st, Cp850(std::string(platform::kDrivesVariable) + ": " + drives.status().message()));
    return drives.status();
  }
  st.ctx.paths = *drives;
  InstallFolder inst = ResolveInstallFolder(env, st.ctx.paths, opt.current_folder, opt.installation_folder);
  if (inst.status_message) front.Note(Cp850(*inst.status_message));
  std::string rotadef = opt.current_folder;
  if (auto found = ExistingFolder(st, Cp850(inst.rotadef))) rotadef = *found;
  st.ctx.installation_folder = rotadef;
  st.ctx.data_folder = rotadef;
  st.ctx.work_folder = rotadef;
  st.dirdef = inst.dirdef;
  st.dirinst = opt.current_folder;
  st.ctx.terminal = term->has_value() ? **term : QualUsur(st, front, opt.current_folder);
  {
    Result<FieldValues> colours = ReadColourRecord(st);
    if (!colours.ok()) {
      ErrorBox(st, Cp850("Cores do terminal: " + colours.status().message()));
      return colours.status();
    }
    st.colours = *colours;
    front.ColoursRead();
  }

  // CONFIGURA.
  ConfigInput in;
  in.terminal = st.ctx.terminal;
  in.rotadef = core::Utf8ToCp850(rotadef);
  in.dirdef = core::Utf8ToCp850(inst.dirdef);
  in.today = st.today;
  in.outside =
      NativeOutsideFolders(opt.home_folder.empty() ? rotadef : opt.home_folder, opt.current_folder);
  for (std::string* f :
       {&in.outside.rotaanter, &in.outside.rotarecei, &in.outside.rotareant, &in.outside.dirinst}) {
    *f = core::Utf8ToCp850(*f);
  }
  Result<FieldValues> config = ReadTerminalRecord(st, 42, ConfigDefaults(in));
  if (!config.ok()) {
    ErrorBox(st, Cp850(kConfigBusy));
    return Status::Locked("CONFIG: " + config.status().ToString());
  }

  // The settings into the station.
  st.settings = ReadTerminalSettings(*config, st.ctx.terminal);
  front.SettingsRead();
  st.ndiasem = st.settings.ultback.IsBlank()
                   ? 9999
                   : static_cast<int>(
                         std::clamp<int64_t>(st.today.DaysSince(st.settings.ultback), -9999, 9999));

  if (Status s = ReadDefine(st); !s.ok()) {
    ErrorBox(st, Cp850("DEFINE: " + s.message()));
    return s;
  }

  // Data and work folders.
  if (opt.data_folder) {
    if (!env.IsDirectory(*opt.data_folder)) {
      ErrorBox(st, Cp850("A Pasta ") + core::Utf8ToCp850(*opt.data_folder) +
                       Cp850(" não foi encontrada!"));
      return Status::NotFound("data folder " + *opt.data_folder + " not found");
    }
    st.ctx.data_folder = *opt.data_folder;
  } else {
    DODU_RETURN_IF_ERROR(CheckDataFolder(st));
  }
  std::optional<std::string> work_warning;
  st.ctx.work_folder = WorkFolder(st, work_warning);
  front.FoldersSet();

  // The printer.
  Result<FieldValues> printer =
      ReadTerminalRecord(st, 57, NewPrinterRecord(st.ctx.terminal, opt.default_printer));
  st.areas.Close(store::kPrintersArea);
  if (printer.ok()) st.printer = *printer;  // without it the printer name stays blank
  front.PrinterRead();

  // The start-up set: the folder list held exclusively by this station.
  if (Status s = store::ABERTURA(st.ctx, st.areas, 0); !s.ok()) {
    if (s.IsLocked()) {
      ErrorBox(st, Cp850(TerminalInUseText(st.ctx.terminal)));
    } else {
      ErrorBox(st, Cp850("Arquivos do sistema não puderam ser abertos: " + s.message()));
    }
    front.StartRefused();
    st.areas.CloseAll();
    return s;
  }

  if (Status s = RegisterDataFolder(st); !s.ok()) {
    // Not fatal: the folder is only missing from the list of this terminal.
    front.Note(Cp850("Lista de pastas: " + s.message()));
  }
  front.FolderRegistered();

  // A restore or copy stopped in the middle of its swap is finished before
  // any table of the folder is opened.
  CompleteRestore(st);

  // The register of the data folder (its failure has been told).
  if (store::MUDADIR(st.ctx, st.areas, st.ctx.data_folder, st.settings.ult_cpf).ok()) {
    CompleteCpfChanges(st);
    if (opt.complete_interrupted_changes) CompleteInterruptedChanges(st);
  }

  RunUpgradeCheck(st, upgrade_check);
  BackupReminderStep(st, front);
  // The waits of the opener clear the status line; the warnings of the
  // installation and work folders stay.
  if (inst.status_message) front.Note(Cp850(*inst.status_message));
  if (work_warning) front.Note(*work_warning);
  return Status::Ok();
}

}  // namespace dodu::declaration
