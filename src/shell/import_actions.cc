#include "shell/import_actions.h"

#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "import/carry_over.h"
#include "import/import_file.h"
#include "screen/dialog.h"
#include "screen/message_box.h"
#include "shell/box_wrap.h"
#include "shell/internal/import_marking.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::ScopedDialog;

std::string PreviousYear(const store::OpenerContext& ctx) {
  return std::to_string(2000 + std::stoi(ctx.year.empty() ? "20" : ctx.year) - 1);
}

std::string CurrentYear(const store::OpenerContext& ctx) {
  return std::to_string(2000 + std::stoi(ctx.year.empty() ? "20" : ctx.year));
}

bool Ask(screen::Toolkit& tk, const std::vector<std::string>& utf8) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  return screen::AVISOSN(tk, lines, 2) == "S";
}

void ErrorBox(screen::Toolkit& tk, const std::string& cp850) {
  (void)screen::AVISOSN(tk, WrapForBox({cp850}), 8);
}

// After a run that took taxpayers up, the destination becomes the selected
// folder of the terminal's list.
void AdjustFolders(ImportScreenContext& s, const import::Counters& c) {
  if (c.converted + c.existing == 0) return;
  const bool opened = s.areas.Get(store::kFolderListArea) == nullptr;
  if (opened && !store::ABERTURA(s.ctx, s.areas, store::kFolderListArea.number()).ok()) return;
  (void)import::AJUST_DIR(s.ctx, s.areas, s.ctx.data_folder);
  if (opened) s.areas.Close(store::kFolderListArea);
}

// Menu code 1: last year's installation of this system.
Status CarryOverLastYear(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  const std::string previous = PreviousYear(s.ctx);
  const std::string current = CurrentYear(s.ctx);
  ScopedDialog window(tk, 1, 0, 23, 79, Cp850("Importação buscando dados KEVA" + previous));
  tk.SetStatusLine("Use a Tecla F1 para selecionar as pastas usadas no KEVA" + previous);
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders, PEGAOSDIR(s, 1));
  if (!folders) return Status::Ok();
  tk.SetStatusLine("Processando...");
  Result<import::PreviousYear> origin = import::ReadPreviousYear(
      s.ctx.env, folders->origin, s.ctx.year.empty() ? "19" : previous.substr(2));
  if (!origin.ok()) {
    ErrorBox(tk, origin.status().message());
    return Status::Ok();
  }
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  const std::vector<import::ListingEntry> listed =
      import::ListPreviousYear(*origin, "KEVA" + previous);
  import::Counters counters;
  DODU_RETURN_IF_ERROR(MarkAndConvert(
      s, listed, [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
        import::CarryOverAnswers answers;
        const std::string header = "Ao buscar dados de " + previous + " para " + current;
        answers.carry_sold = Ask(tk, {header, "caso encontre um bem vendido qual",
                                      "     a providência a tomar ?     ",
                                      " Não transporte esse bem p/DODU" + current,
                                      " Sim transporte o bem vendido.   "});
        answers.carry_individuals =
            Ask(tk, {header, "caso encontre lançamentos na P. Física qual",
                     "     a providência a tomar ?     ",
                     " Não transfira esses lançamento p/DODU" + current,
                     " Sim transfira todos lançando com R$ 0,01.   "});
        import::ConversionInputs in = import::ReferenceLookups(s.ctx, s.areas);
        counters = import::CarryOverMarked(s.ctx, s.areas, *origin, entries, answers, in, o);
      }));
  AdjustFolders(s, counters);
  return Status::Ok();
}

}  // namespace

bool RunOwnImport(ImportScreenContext& s, int code, int sub, Status& st) {
  (void)sub;
  switch (code) {
    case 1:
      st = CarryOverLastYear(s);
      return true;
    default:
      return false;
  }
}

}  // namespace dodu::shell
