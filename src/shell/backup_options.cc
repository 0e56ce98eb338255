/*
 * Carries out the main-menu backup, restore and update actions, and implements the Operator
 * through which the services library uses the screen. Backup and restore build a
 * services::BackupContext from the station's settings and a ToolkitOperator. While they run, a
 * RegisterClosed holds the register area shut; its destructor reopens it through MUDADIR when the
 * action returns. The copies' folder is kept in st.menu.rotaback and in the ROTABACK config field,
 * or as a drive letter in st.menu.xdrive. The update-check settings hold closures that capture the
 * station by reference, and the download closure also captures the operator.
 */
#include "shell/internal/backup_options.h"

#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "services/backup.h"
#include "services/download.h"
#include "services/folder_text.h"
#include "shell/internal/folder_dialog.h"
#include "store/folder_list.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using services::WithFinalSeparator;

// The field of the copies' folder holds as much as the settings keep (ROTABACK).
constexpr size_t kCopiesFolderWidth = 80;

// The path in the station's menu settings is converted from CP850 to UTF-8 for the services
// library.
services::BackupSettings BackupSettingsOf(const Station& st) {
  services::BackupSettings s;
  s.processa = st.menu.processa;
  s.progcomp = st.menu.progcomp;
  s.rotajava = core::Cp850ToUtf8(st.menu.locirpf);
  return s;
}

// The transmitted folder as the dialog shows it (code page 850).
std::string TransmittedFolderText(const Station& st) {
  std::optional<std::string> f =
      services::OfficialTransmittedFolder(core::Cp850ToUtf8(st.menu.locirpf));
  return f ? core::Utf8ToCp850(*f) : "";
}

// 73 (1, 2) and 76 (1, 2): one folder from the dialog.
bool OneFolder(Station& st, ActionContext& c, bool restore) {
  const bool official = c.sub1 == 2;
  // Example: a restore of the official folder (sub1 2) gives 3 + 2 = 5, and a data backup (sub1 1)
  // gives 2.
  const int mode = (restore ? 3 : 2) + (official ? 2 : 0);
  // Closed before the dialog opens, so TRANOME and the service both run with the register shut. It
  // is reopened on every return path.
  RegisterClosed closed(st);
  Result<std::optional<FolderPair>> chosen =
      TRANOME(st.tk, st.ctx, st.areas, mode, restore ? 1 : 2, BackupDialogStart(st));
  // A failed dialog or no choice ends the action with nothing stored.
  if (!chosen.ok() || !chosen->has_value()) return false;
  const FolderPair& p = **chosen;
  // The folder stored is the one that holds the copy: the origin for a restore, the destination
  // for a backup.
  StoreRotaback(st, c, restore ? p.origin : p.destination);
  ToolkitOperator op(st.tk);
  services::BackupContext bc{st.ctx, op, BackupSettingsOf(st)};
  const services::BackupKind kind =
      official ? services::BackupKind::kOfficial : services::BackupKind::kData;
  const services::Outcome o = restore ? services::Restore(bc, p.destination, p.origin, kind, true)
                                      : services::Backup(bc, p.destination, p.origin, kind);
  // What was done is said (the compressor runs hidden and ends quietly).
  if (o == services::Outcome::kDone) {
    op.Box(services::kInfoBox,
           {restore ? Cp850("Cópia recuperada em ") + p.destination
                    : Cp850("Cópia feita em ") + p.destination +
                          Cp850(" (") + services::ArchiveName(kind, st.ctx.year) + ")"},
           "");
  }
  return services::Succeeded(o);
}

}  // namespace

// Only the first character of xdrive is looked up. The result is the two-character "X:" prefix, or
// empty when the shown root has no colon in its second place.
std::string MappedDrive(const Station& st) {
  if (st.menu.xdrive.empty()) return "";
  std::optional<std::string> root = st.ctx.paths.DriveRoot(st.menu.xdrive[0]);
  // C: stands for "/" on a machine without a drive map: not a drive to name.
  const std::string shown = root ? st.ctx.paths.ToShown(*root) : "";
  return shown.size() >= 2 && shown[1] == ':' ? shown.substr(0, 2) : "";
}

std::optional<services::CopiesRoot> AskCopiesRoot(Station& st, ActionContext& c,
                                                  const std::string& title) {
  // The last folder named for the copies is proposed; before any, the drive
  // letter of the settings when the drive map has it.
  std::string proposed = st.menu.rotaback;
  if (proposed.empty()) proposed = MappedDrive(st);
  // Pads the proposal to the field width with spaces, and cuts a longer one down to it.
  proposed.resize(kCopiesFolderWidth, ' ');
  screen::MapVariableStore vars;
  vars.Define("PASTA", proposed);
  screen::MensArgs a;
  a.text = Cp850("Pasta das cópias (F1 lista as pastas)");
  a.title = title;
  a.column = "C";
  a.variable = "PASTA";
  a.vars = &vars;
  a.picture = "@S36";
  a.hot_keys = {FolderListKey(st.ctx, st.areas)};
  Result<screen::MensResult> r = screen::MENS(st.tk, 74, a);
  std::string typed;
  // A cancel, a failed read or a value that isn't text leaves `typed` empty, and CopiesRootOf
  // decides what that means.
  if (r.ok() && !r->cancelled && r->value) {
    if (const auto* s = std::get_if<std::string>(&*r->value)) typed = *s;
  }
  std::optional<services::CopiesRoot> root = services::CopiesRootOf(st.ctx, typed);
  if (!root) return std::nullopt;
  // A drive letter updates only the in-memory xdrive. A folder goes through StoreRotaback, which
  // also writes it to the config table.
  if (root->letter != 0) {
    st.menu.xdrive = std::string(1, root->letter);
  } else {
    StoreRotaback(st, c, root->shown);
  }
  return root;
}

namespace {

bool AllFolders(Station& st, ActionContext& c, bool restore) {
  std::optional<services::CopiesRoot> root = AskCopiesRoot(st, c, "Backup Compactado das pastas");
  if (!root) return false;
  RegisterClosed closed(st);
  ToolkitOperator op(st.tk);
  services::BackupContext bc{st.ctx, op, BackupSettingsOf(st)};
  const bool done = restore ? services::RestoreAll(bc, st.areas, *root)
                            : services::BackupAll(bc, st.areas, *root);
  if (done) {
    op.Box(services::kInfoBox,
           {restore ? Cp850("Cópias recuperadas em todas as pastas da lista, de")
                    : Cp850("Cópia feita de todas as pastas da lista em"),
            root->shown},
           "");
  }
  return done;
}

// The check's own result is ignored, and the action always answers true. What counts is the answer
// about checking at start.
bool UpdateFromMenu(Station& st, ActionContext& c) {
  ToolkitOperator op(st.tk);
  services::UpdateSettings settings = UpdateSettingsOf(st, op);
  (void)services::UpdateCheck(st.ctx, st.areas, op, settings, services::UpdateMode::kFromMenu);
  const bool keep = op.YesNo({Cp850("Mantem a verificação da versão na entrada?"),
                              Cp850("Obs. Retirando essa verificação estará também"),
                              Cp850("retirando a busca do CEP pela internet")},
                             Cp850("Verificar atualizacão"));
  st.installation.ver_atual = keep ? "S" : "N";
  // With no tables, the choice stays in memory for this run only.
  if (c.tables != nullptr) {
    (void)c.tables->WriteDefine({declaration::CharField("VER_ATUAL", st.installation.ver_atual)});
  }
  return true;
}

}  // namespace

// Closing on construction and reopening on destruction keeps the register shut for exactly the
// lifetime of the object. A failure of MUDADIR in the destructor is ignored.
RegisterClosed::RegisterClosed(Station& st) : st_(st) { st_.areas.Close(store::kRegisterArea); }

RegisterClosed::~RegisterClosed() {
  (void)store::MUDADIR(st_.ctx, st_.areas, st_.ctx.data_folder, st_.settings.ult_cpf);
}

// Updates memory first, then writes to the config table when there is one. A failed write is not
// reported.
void StoreRotaback(Station& st, ActionContext& c, const std::string& folder) {
  st.menu.rotaback = folder;
  if (c.tables != nullptr) {
    (void)c.tables->WriteConfig({declaration::CharField("ROTABACK", folder)});
  }
}

FolderDialogStart BackupDialogStart(const Station& st) {
  FolderDialogStart start{st.settings.rotadoano, st.menu.rotaback, TransmittedFolderText(st)};
  start.data_folder = core::Utf8ToCp850(st.ctx.paths.ToShown(st.ctx.data_folder));
  return start;
}

// The answer's first character is read as a digit: "2" gives 2. An empty answer gives 0, as from
// Esc.
int ToolkitOperator::Choose(const std::vector<std::string>& lines,
                            const std::vector<std::string>& choices, const std::string& title) {
  const std::string answer = screen::AVISOSN(tk_, lines, 6, choices, title);
  return answer.empty() ? 0 : answer[0] - '0';
}

bool ToolkitOperator::YesNoDefaultNo(const std::vector<std::string>& lines,
                                     const std::string& title) {
  // "Não" first, so Enter keeps what is there; Esc answers no as well.
  return Choose(lines, {Cp850("&Não"), Cp850("&Sim")}, title) == 2;
}

void ToolkitOperator::Box(int style, const std::vector<std::string>& lines,
                          const std::string& title) {
  (void)screen::AVISOSN(tk_, lines, style, {}, title);
}

bool ToolkitOperator::YesNo(const std::vector<std::string>& lines, const std::string& title) {
  // True only for an "S" answer; anything else counts as no.
  return screen::AVISOSN(tk_, lines, 2, {}, title) == "S";
}

// An empty text blanks the last line written, over its full width, and forgets it. The row -1
// means there is nothing to erase. Each call flushes the screen.
void ToolkitOperator::Line(int row, int col, const std::string& text) {
  const screen::Attr attr = screen::ColourOr(tk_.colours().COR_ENCH_C, 0x1F);
  if (text.empty()) {
    if (last_row_ >= 0) tk_.Write(last_row_, last_col_, std::string(last_width_, ' '), attr);
    last_row_ = -1;
  } else {
    tk_.Write(row, col, text, attr);
    last_row_ = row;
    last_col_ = col;
    last_width_ = text.size();
  }
  tk_.Flush();
}

// Reads keys already typed until an Esc or an empty queue. Keys before the Esc are used up; keys
// after it stay queued.
bool ToolkitOperator::EscPending() {
  bool esc = false;
  while (std::optional<screen::Key> k = tk_.PollKey()) {
    if (k->type == screen::KeyType::kEsc) {
      esc = true;
      break;
    }
  }
  return esc;
}

services::UpdateSettings UpdateSettingsOf(Station& st, services::Operator& op) {
  services::UpdateSettings s;
  // An unset environment variable is parsed as an empty string.
  s.server = services::ParseUpdateServer(st.env.GetEnv(services::kUpdateServerVariable).value_or(""));
  s.versao = kVersao;
  s.cultimaver = kCultimaver;
  s.ver_atual = st.installation.ver_atual;
  s.dirinst = st.dirinst;
  // Captures the station by reference: the settings must not outlive `st`. A failed table write is
  // ignored.
  s.store_ver_atual = [&st](const std::string& v) {
    st.installation.ver_atual = v;
    (void)st.tables.WriteDefine({declaration::CharField("VER_ATUAL", v)});
  };
  services::DownloadSettings ds;
  ds.dirinst = st.dirinst;
  ds.dirinst_shown = WithFinalSeparator(core::Utf8ToCp850(st.ctx.paths.ToShown(st.dirinst)));
  ds.cultimaver = kCultimaver;
  // Captures `op` by reference. Both callers keep the operator alive in the same scope as the
  // settings.
  s.download = [&st, &op, ds](const services::VersionRecord& v) {
    return services::DownloadInstaller(st.env, op, ds, v.version, v.size, v.sha256);
  };
  return s;
}

void RegisterBackupOptions(ActionRegistry& registry, Station& st) {
  registry.Register(35, [&st](ActionContext& c) { return UpdateFromMenu(st, c); });
  registry.Register(72, [&st](ActionContext& c) { return AllFolders(st, c, false); });
  registry.Register(75, [&st](ActionContext& c) { return AllFolders(st, c, true); });
  registry.Register(73, [&st](ActionContext& c) { return OneFolder(st, c, false); });
  registry.Register(76, [&st](ActionContext& c) { return OneFolder(st, c, true); });
}

// The hook builds its operator and settings on each call, so nothing it captures outlives the
// call.
StartupHooks WithUpdateCheck(StartupHooks hooks) {
  hooks.update_check = [](Station& st) {
    ToolkitOperator op(st.tk);
    services::UpdateSettings settings = UpdateSettingsOf(st, op);
    (void)services::UpdateCheck(st.ctx, st.areas, op, settings, services::UpdateMode::kSilent);
  };
  return hooks;
}

}  // namespace dodu::shell
