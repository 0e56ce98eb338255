// The loop over marked taxpayers that the bulk operations of the main menu run
// on the register of a folder (the per-taxpayer export of assets, the
// transfer of declarations):
//
//   1. the choice box "Parcial" / "Total " (Esc ends);
//   2. "Total": every live taxpayer of the register, after "Sem contribuintes
//      para transferência" when there is none and the yes/no question the
//      operation words with the count (3 characters); "Parcial": the
//      register's marking list (browse profile 51, a list of its own), whose
//      marks are borrowed from the print run and given back afterwards;
//   3. none marked: "Nenhum contribuinte foi marcado para a transferência." /
//      "Marque com S (sim) nos que deseja transferir.    ";
//   4. each taxpayer in CPF order in the progress frame (SelectionFrame, its
//      bar growing as the walk goes), the status line "ESC - Interrompe a
//      transferência" centred; an Esc typed meanwhile asks "Abandona a " +
//      progress text + "?", and "Sim" stops before the next taxpayer.
//
// The register is the one in area 9 (the caller opens the folder it wants
// there). Texts are code page 850.
#ifndef DODU_SHELL_INTERNAL_MARKED_TAXPAYERS_H_
#define DODU_SHELL_INTERNAL_MARKED_TAXPAYERS_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "platform/status.h"
#include "screen/toolkit.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::shell {

inline constexpr char kNoTaxpayers[] = "Sem contribuintes para transferência";
inline constexpr char kNoneMarked1[] = "Nenhum contribuinte foi marcado para a transferência.";
inline constexpr char kNoneMarked2[] = "Marque com S (sim) nos que deseja transferir.    ";
inline constexpr char kEscStops[] = "ESC - Interrompe a transferência";

// The marking list `number` titled `title` over the register open in area 9
// (a plain list: CPF, name, status, "Imp"), in a registry of its own, run
// until the operator leaves it; its marks stay in the register. With `filter`
// only the rows it accepts are listed and marked by Alt +.
Status MarkInRegister(entry::EntryContext& ec, int number, const std::string& title,
                      std::function<bool(const store::Record&)> filter = nullptr);

struct MarkedTaxpayer {
  std::string cpf;   // 11 digits
  std::string name;  // NOMECONTR, trimmed
};

struct MarkingChoice {
  std::vector<std::string> lines;  // the "Parcial"/"Total" box's lines
  std::string list_title;          // the marking list's title
  // The question of a "Total" run, given the count in 3 characters.
  std::function<std::vector<std::string>(const std::string& count)> confirm_total;
};

// Steps 1 to 3. nullopt when the operator left or nothing was marked (the
// messages shown). Errors of the register pass through.
Result<std::optional<std::vector<MarkedTaxpayer>>> ChooseMarkedTaxpayers(
    screen::Toolkit& tk, store::OpenerContext& ctx, store::WorkAreas& areas,
    entry::EntryContext& ec, const MarkingChoice& choice);

struct WalkEnd {
  size_t done = 0;         // taxpayers whose step ran and answered true
  bool abandoned = false;  // the operator stopped the walk with Esc
  bool stopped = false;    // a step answered false
};

// Step 4: `step` for each taxpayer of `list` in turn; a step answering false
// (after telling the operator) ends the walk. `folder` is the folder shown
// in the frame, `progress` the frame's progress text and the question's.
WalkEnd WalkMarkedTaxpayers(screen::Toolkit& tk, const std::vector<MarkedTaxpayer>& list,
                            const std::string& folder, const std::string& progress,
                            const std::function<bool(const MarkedTaxpayer&)>& step);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_MARKED_TAXPAYERS_H_
