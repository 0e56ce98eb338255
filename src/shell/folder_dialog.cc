/*
 * Runs the two-field dialog that asks for an origin folder and a destination folder for a
 * transfer, backup, restore or export. StartValues fills the fields according to the mode. The F1
 * hot key from FolderListKey lets the user pick an entry from the folder list table. TRANOME reads
 * the form again and again until Accepted passes or the dialog is left, and returns the trimmed
 * pair, or an empty optional when the dialog was left.
 */
#include "shell/internal/folder_dialog.h"

#include <vector>

#include "core/codepage.h"
#include "core/folder_names.h"
#include "entry/entry_context.h"
#include "entry/lookup_list.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
// Width that every field value is padded to, both before it enters the form and when it is set
// from the list.
constexpr int kWidth = 80;
using screen_helpers::kError;

using form_values::Trim;

// resize also truncates, so a longer path is cut at 80 characters.
std::string Padded(std::string s) {
  s.resize(kWidth, ' ');
  return s;
}

using screen_helpers::Upper;

// The data folder as proposed: a drive's name in upper case, as the folder
// list keeps it; a native name as it is on the disk.
std::string Proposed(std::string s) { return !s.empty() && s.front() == '/' ? s : Upper(s); }

// Only ASCII letters count, which tells a drive letter apart from a leading slash or digit.
bool IsDrive(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The line is shown through AVISOSN with kError, and its answer is ignored.
void ErrorBox(screen::Toolkit& tk, const std::string& line) {
  (void)screen::AVISOSN(tk, std::vector<std::string>{line}, kError);
}

struct Start {
  std::string origin, destination;
};

// Modes 2 and 3 mirror each other, and so do 4 and 5: a backup goes from the data folder or the
// transmitted folder to rotaback, and a restore goes back the other way. Any other mode proposes
// the data folder with a blank destination.
Start StartValues(int mode, const FolderDialogStart& s) {
  switch (mode) {
    case 2: return {Proposed(s.data_folder), s.rotaback};
    case 3: return {s.rotaback, Proposed(s.data_folder)};
    case 4: return {s.transmitted, s.rotaback};
    case 5: return {s.rotaback, s.transmitted};
    default: return {Proposed(s.data_folder), ""};  // 1 and 6
  }
}

// The checks after confirmation; true when the dialog may close.
bool Accepted(screen::Toolkit& tk, store::OpenerContext& ctx, int check, const FolderPair& p) {
  // Each field's own check first: a blank one is asked for again.
  for (const std::string* field : {&p.origin, &p.destination}) {
    (void)core::Espcif(ctx.sink, *field);
    // A blank field fails without a box from this code, and the form is read again.
    if (field->empty()) return false;
  }
  // check 1 forbids origin and destination naming the same folder, compared after BarDir and
  // upper-casing.
  if (check == 1 && ctx.paths.SameFolder(Upper(core::BarDir(p.origin)),
                                          Upper(core::BarDir(p.destination)))) {
    ErrorBox(tk, Cp850("ATENÇÃO! As Pastas não podem ser iguais"));
    return false;
  }
  // The origin must exist as VerDir sees it.
  if (p.origin.empty() || !core::VerDir(ctx.env, ctx.paths, p.origin)) {
    ErrorBox(tk, Cp850("Pasta de  origem ") + p.origin + Cp850(" inexistente !!"));
    return false;
  }
  // The destination's drive: a letter must name a mounted drive; a native
  // path starts at the root, which is always there.
  const std::string& d = p.destination;
  bool drive_there = !d.empty();
  // Example: "e:\BACKUP" has a letter and a colon, so the root of drive 'e' must be a directory.
  // "/mnt/bk" skips this test and counts as present.
  if (drive_there && d.size() >= 2 && d[1] == ':' && IsDrive(d[0])) {
    std::optional<std::string> root = ctx.paths.DriveRoot(d[0]);
    drive_there = root && ctx.env.IsDirectory(*root);
  }
  if (!drive_there) {
    ErrorBox(tk, Cp850("Foi colocado o PenDrive?"));
    return false;
  }
  // Only paths longer than three characters go through CRI_NDIR, so a bare root such as "E:\" is
  // not passed. A failure there returns false without a box from this code.
  if (d.size() > 3 && !store::CRI_NDIR(ctx, d, store::kLabelData).ok()) return false;
  return true;
}

}  // namespace

// F1 in either field lists the folder list table and copies the picked DIRETOR, padded, into the
// active field. The area is opened for the list when it is closed and closed again afterwards.
// Every path returns kContinue, so the form keeps running.
screen::HotKey FolderListKey(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return {screen::Key::F(1), [&ctx, &areas](screen::Toolkit& tk, screen::VariableStore&,
                                            screen::ActiveField& field) {
            bool opened = false;
            if (areas.Get(store::kFolderListArea) == nullptr) {
              if (!store::ABERTURA(ctx, areas, store::kFolderListArea.number()).ok()) {
                return screen::HotKeyAction::kContinue;
              }
              opened = true;
            }
            entry::EntryState state;
            entry::EntryContext ec{tk, ctx, areas, state};
            entry::LookupList list;
            list.area = store::kFolderListArea;
            list.title = Cp850("Pastas deste terminal");
            list.columns = {{"DIRETOR", "", "@S56", Cp850("Nome dos diretórios"), "", false}};
            Result<std::optional<entry::LookupPick>> pick = entry::HBROWSE(ec, list);
            // Escaping the list or a failed browse leaves the field unchanged.
            if (pick.ok() && pick->has_value()) {
              (void)field.set_value(Padded(store::StrippedOr((*pick)->record, "DIRETOR")));
            }
            if (opened) areas.Close(store::kFolderListArea);
            return screen::HotKeyAction::kContinue;
          }};
}

// Unknown modes get an empty title.
std::string FolderDialogTitle(int mode) {
  switch (mode) {
    case 1: return Cp850("Transfere Declaração");
    case 2:
    case 4: return "Faz o Backup";
    case 3:
    case 5: return "Recupera o Backup";
    case 6: return Cp850("Exporta Declaração de Bens");
    default: return "";
  }
}

// Returns an error only when form.Read fails, and an empty optional when the form ends by escape
// or by the menu. Otherwise it loops until Accepted passes.
Result<std::optional<FolderPair>> TRANOME(screen::Toolkit& tk, store::OpenerContext& ctx,
                                          store::WorkAreas& areas, int mode, int check,
                                          const FolderDialogStart& start) {
  const Start s = StartValues(mode, start);
  screen::MapVariableStore vars;
  vars.Define("ORIGEM", Padded(s.origin));
  vars.Define("DESTINO", Padded(s.destination));
  screen::ScopedDialog dialog(tk, 1, 1, 5, 78, FolderDialogTitle(mode));
  tk.Write(3, 3, Cp850("Origem acima, destino abaixo.  F1 lista as pastas deste terminal"),
           screen::ColourOr(tk.colours().COR_SAY, 0x70));
  std::vector<screen::FormField> fields(2);
  fields[0].row = 2;
  fields[0].col = 2;
  fields[0].name = "ORIGEM";
  fields[0].picture = "@S76";
  fields[1].row = 4;
  fields[1].col = 2;
  fields[1].name = "DESTINO";
  fields[1].picture = "@S76";
  screen::FormOptions options;
  options.exit_keys = {};
  options.hot_keys = {FolderListKey(ctx, areas)};
  for (;;) {
    screen::Form form(tk, vars, fields, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    if (res.end == screen::FormEnd::kEscaped || res.end == screen::FormEnd::kMenu) {
      return std::optional<FolderPair>();
    }
    // Both values are trimmed, so the padding added above never reaches the checks or the caller.
    FolderPair p{Trim(std::get<std::string>(*vars.Get("ORIGEM"))),
                 Trim(std::get<std::string>(*vars.Get("DESTINO")))};
    // A refused pair reopens the form with the values as they were typed.
    if (Accepted(tk, ctx, check, p)) return std::optional<FolderPair>(p);
  }
}

}  // namespace dodu::shell
