// TRANOME(1): the screens of the transfer of declarations.
#include "shell/internal/transfer_option.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/folder_names.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "declaration/record_fields.h"
#include "declaration/removal.h"
#include "declaration/transfer.h"
#include "platform/paths.h"
#include "screen/message_box.h"
#include "shell/internal/marked_taxpayers.h"
#include "shell/internal/screen_helpers.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using declaration::DeclarationTransfer;
using declaration::PresentRule;
using declaration::TransferChoice;
using declaration::TransferOutcome;
using declaration::TransferParts;

// The marking profile MarkInRegister uses when the transfer copies only some taxpayers.
constexpr int kTransferMarkingProfile = 51;
using screen_helpers::kInfo;
// Box kinds passed to AVISOSN. A kQuestion box is taken as a yes only when its answer is "S". A
// kThreeNumbers answer is compared with "2" and "3". kChoices is used by Choose.
constexpr int kQuestion = 2;
constexpr int kThreeNumbers = 5;
constexpr int kChoices = 6;
using screen_helpers::kError;

using screen_helpers::Cp850Box;

// A choice box; 0 for Esc.
int Choose(screen::Toolkit& tk, const std::vector<std::string>& lines,
           const std::vector<std::string>& choices) {
  const std::string a = screen::AVISOSN(tk, lines, kChoices, choices);
  // The first character of the answer is read as a digit, so "2" gives 2. Callers treat 1, 2 and 3
  // as the choices in the order given, and an empty answer gives 0.
  return a.empty() ? 0 : a[0] - '0';
}

// Pads on the left to `width`, so Number(7, 3) gives "  7". A wider number is not cut:
// Number(1234, 3) gives "1234".
std::string Number(size_t n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

using screen_helpers::HasRuralActivity;

// The native folder of a folder as typed in the dialog.
Result<std::string> NativeFolder(store::OpenerContext& ctx, const std::string& typed) {
  // A failure to convert the typed folder is returned. When the native path cannot be resolved on
  // disk, it is used as converted.
  DODU_ASSIGN_OR_RETURN(std::string native, ctx.paths.ToNative(core::BarFora(typed)));
  Result<std::string> on_disk = platform::ResolveExisting(ctx.env, native);
  return on_disk.ok() ? *on_disk : native;
}

// The destination made the current data folder: its entry of the folder list
// (added when missing) becomes the selected one (TROCASIM mode 1).
Status SwitchToFolder(SelectionContext& s, const std::string& native) {
  // The folder list (ABERTURA 50) is opened only when its area is not already open.
  if (s.areas.Get(store::kFolderListArea) == nullptr)
    DODU_RETURN_IF_ERROR(store::ABERTURA(s.ctx, s.areas, 50));
  store::WorkArea* list = s.areas.Get(store::kFolderListArea);
  if (list == nullptr) return Status::NotFound("folder list");
  const std::string name = store::FolderListName(s.ctx, native);
  bool found = false;
  // The list is scanned from the top, and a failing Top or Skip ends the switch with that error.
  // Names are compared on the trimmed DIRETOR field, ignoring case.
  for (Status st = list->Top(); !list->eof(); st = list->Skip(1)) {
    DODU_RETURN_IF_ERROR(st);
    DODU_ASSIGN_OR_RETURN(store::Record r, list->Current());
    if (platform::EqualsIgnoreCase(store::TrimmedOr(r, "DIRETOR"), name)) {
      found = true;
      break;
    }
  }
  if (!found) {
    // A folder not yet in the list is appended unselected (SELEC "N") before TROCASIM selects it.
    DODU_RETURN_IF_ERROR(declaration::AppendFields(
        s.ctx, *list, {declaration::CharField("SELEC", "N"), declaration::CharField("DIRETOR", name)},
        5));
  }
  DODU_RETURN_IF_ERROR(store::TROCASIM(s.ctx, s.areas, 1, s.ult_cpf));
  // The register is on the terminal's last CPF, or on its first record.
  if (store::WorkArea* reg = s.areas.Get(store::kRegisterArea); reg != nullptr && !reg->eof()) {
    Result<store::Record> r = reg->Current();
    if (r.ok()) {
      // A field missing from the record keeps the state's previous value. A failed read, or a
      // register at its end, leaves both values unchanged.
      s.state.cpf = store::TextOr(*r, "CPF", s.state.cpf);
      s.state.nomecontr = store::TextOr(*r, "NOMECONTR", s.state.nomecontr);
    }
  }
  return Status::Ok();
}

// What the run did, when it stopped before its end: the taxpayers copied.
std::vector<std::string> DoneLines(const std::vector<std::string>& copied,
                                   const std::vector<MarkedTaxpayer>& list) {
  // The heading ends with "." when no one was copied and with ":" when names follow.
  std::vector<std::string> lines = {
      Cp850("Transferência interrompida. Transferido(s) " + std::to_string(copied.size()) +
            " contribuinte(s)" + (copied.empty() ? "." : ":"))};
  for (const std::string& cpf : copied) {
    // Stops at fourteen lines: the heading plus thirteen taxpayers. With twenty copied, the box
    // shows thirteen CPFs and then "...".
    if (lines.size() >= 14) {
      lines.push_back("...");
      break;
    }
    std::string name;
    // The last matching entry of the list gives the name, and a CPF absent from the list is shown
    // with an empty name.
    for (const MarkedTaxpayer& t : list) {
      if (t.cpf == cpf) name = t.name;
    }
    lines.push_back(core::Transform(cpf, core::kCpfPicture) + " " + name);
  }
  return lines;
}

Result<bool> Transfer(SelectionContext& s, entry::EntryContext& ec,
                      const FolderDialogStart& start) {
  screen::Toolkit& tk = s.tk;
  // The provisional areas and tables 1 to 21 are closed before the dialog, except table 9, which
  // stays open.
  store::FECHA_PROV(s.areas);
  for (int n = 1; n <= 21; ++n) {
    if (n != 9) s.areas.Close(store::WorkAreaId::OfTable(n));
  }
  // A cancelled folder dialog returns no pair, and the option ends with nothing copied.
  DODU_ASSIGN_OR_RETURN(std::optional<FolderPair> pair, TRANOME(tk, s.ctx, s.areas, 1, 1, start));
  if (!pair) return false;
  DODU_ASSIGN_OR_RETURN(const std::string origin, NativeFolder(s.ctx, pair->origin));
  DODU_ASSIGN_OR_RETURN(const std::string destination, NativeFolder(s.ctx, pair->destination));

  const int how_many = Choose(tk,
                              {"PARCIAL - Copia alguns selecionados ",
                               "TOTAL  - Copia todos da pasta      "},
                              {"Parcial", "Total "});
  // Esc in any of the three choice boxes ends the option before anything is read or written.
  if (how_many == 0) return false;
  const int copy_or_move = Choose(
      tk, {"COPIAR - Copia e mantem o original ", "MOVER - Copia e APAGA o original  "},
      {"Copiar", "Mover"});
  if (copy_or_move == 0) return false;
  const int parts = Choose(tk,
                           {"Tudo - Transfere IR e AAR ", "Somente IR - Transfere somente o IR  ",
                            "Somente AAR- Transfere somente o AAR"},
                           {"Tudo", Cp850("Só Ir"), Cp850("Só AAR")});
  if (parts == 0) return false;

  TransferChoice choice;
  // Choice 2 of the second box moves. In the third box, 1 transfers everything, 2 only the income
  // tax, and any other answer only the rural part.
  choice.move = copy_or_move == 2;
  choice.parts = parts == 1   ? TransferParts::kAll
                 : parts == 2 ? TransferParts::kIncomeTax
                              : TransferParts::kRural;
  const std::string progress = Cp850(choice.move ? kTransferMoving : kTransferCopying);
  DeclarationTransfer transfer(s.ctx, origin, destination, choice);

  std::vector<declaration::TransferTaxpayer> listed;
  // Choice 2 (total) takes every taxpayer of the origin and asks once for a confirmation, where
  // only "S" goes on. Choice 1 (partial) has the user mark taxpayers first.
  if (how_many == 2) {
    DODU_ASSIGN_OR_RETURN(listed, transfer.OriginTaxpayers(false));
    if (listed.empty()) {
      Cp850Box(tk, kError, {Cp850(kNoTaxpayers)});
      return false;
    }
    if (screen::AVISOSN(tk,
                        {progress + " " + Number(listed.size(), 3) + " contribuintes da pasta:",
                         pair->origin, "Para a pasta:", pair->destination},
                        kQuestion) != "S") {
      return false;
    }
  } else {
    // The list is the origin's register, whatever folder the station is on.
    DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, origin, "").status());
    // For the rural part only, the marking offers just the records that have rural activity.
    Status marked = MarkInRegister(ec, kTransferMarkingProfile, FolderDialogTitle(1),
                                   choice.parts == TransferParts::kRural
                                       ? std::function<bool(const store::Record&)>(HasRuralActivity)
                                       : nullptr);
    // The station returns to its own data folder before the marking's status is checked, so a
    // failed marking does not leave it on the origin. A failure to return is reported first.
    DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status());
    DODU_RETURN_IF_ERROR(marked);
    // Only the taxpayers just marked are listed; an empty list ends the option with a message.
    DODU_ASSIGN_OR_RETURN(listed, transfer.OriginTaxpayers(true));
    if (listed.empty()) {
      Cp850Box(tk, kError, {Cp850(kNoneMarked1), Cp850(kNoneMarked2)});
      return false;
    }
  }
  const std::string rule = screen::AVISOSN(
      tk,
      {"Encontrando CPF iguais ", " 1 - Adiciona os dados", " 2 - Substitui os dados",
       " 3 - Salta o CPF"},
      kThreeNumbers);
  // "2" replaces, "3" skips, and any other answer, Esc included, adds the data to the CPF already
  // present.
  transfer.SetPresentRule(rule == "2"   ? PresentRule::kReplace
                          : rule == "3" ? PresentRule::kSkip
                                        : PresentRule::kAdd);
  DeclarationTransfer& run = transfer;

  std::vector<MarkedTaxpayer> list;
  for (const declaration::TransferTaxpayer& t : listed) list.push_back({t.cpf, t.name});
  int skipped = 0;
  const WalkEnd end = WalkMarkedTaxpayers(
      tk, list, core::Utf8ToCp850(s.ctx.paths.ToShown(destination)), progress,
      [&](const MarkedTaxpayer& t) {
        // The callback's return decides whether the walk goes on.
        Result<TransferOutcome> r = run.Copy(t.cpf);
        if (!r.ok()) {
          Cp850Box(tk, kError, {t.name, r.status().message()});
          // A table or declaration another station holds stops only this
          // taxpayer, nothing of whom was written; a failure of the disk stops the run.
          return r.status().IsLocked();
        }
        // Any outcome other than kCopied, such as a CPF skipped under the kSkip rule, is counted
        // for the message below.
        if (*r != TransferOutcome::kCopied) ++skipped;
        return true;
      });
  // Finish runs however the walk ended, so the removal step of a move is attempted even after a
  // stop. Its busy table or failure is reported here.
  Result<declaration::TransferFinish> finish = run.Finish();
  if (!finish.ok()) {
    Cp850Box(tk, kError, {finish.status().message()});
  } else if (finish->removal == declaration::RemovalEnd::kBusy) {
    Cp850Box(tk, kError, {Cp850(declaration::kRemovalBusy), finish->busy_table});
  } else if (finish->removal == declaration::RemovalEnd::kOpenElsewhere) {
    Cp850Box(tk, kError, {Cp850(declaration::kRemovalOpenElsewhere) + finish->busy_table});
  }
  if (skipped > 0) {
    Cp850Box(tk, kInfo,
             {"Foram saltados " + Number(static_cast<size_t>(skipped), 2) + " CPFs iguais"});
  }
  // The list of taxpayers already copied is shown only when the walk was stopped or abandoned
  // before its end.
  if (end.stopped || end.abandoned) Cp850Box(tk, kInfo, DoneLines(run.copied(), list));

  if (screen::AVISOSN(tk, std::vector<std::string>{Cp850(kTransferSwitchFolder)}, kQuestion) == "S") {
    // A failure to switch is shown but does not change the option's result.
    if (Status st = SwitchToFolder(s, destination); !st.ok()) Cp850Box(tk, kError, {st.message()});
  }
  // The option reports success when at least one taxpayer was copied, even if the run stopped
  // early.
  return !run.copied().empty();
}

}  // namespace

void RegisterTransferOption(ActionRegistry& registry, SelectionContext& s, entry::EntryContext& ec,
                            std::function<FolderDialogStart()> start) {
  // Errors returned by the transfer are shown in a box, and the option then reports nothing done.
  registry.Register(22, [&s, &ec, start = std::move(start)](ActionContext&) {
    Result<bool> r = Transfer(s, ec, start());
    if (!r.ok()) {
      Cp850Box(s.tk, kError, {r.status().ToString()});
      return false;
    }
    return *r;
  });
}

}  // namespace dodu::shell
