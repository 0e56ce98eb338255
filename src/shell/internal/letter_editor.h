// The letter editor ("Edita Cartas", main-menu option 53, EDITEXT): a
// full-screen editor of the letter templates of the installation folder, with
// word wrap at the template's text width, insert and overwrite modes, the
// keys of the guide screen with their Ctrl alternatives, and a menu bar (F10;
// Alt A, Alt E and Alt H open a menu directly) with the files menu (open,
// new, save, save as, leave), the editing menu (search, search again, insert
// a mail-merge field, the page layout), the guide screens and the printing of
// the template as it is or merged with the first taxpayer of the register
// into the terminal's print work file (the reprint option dispatches it).
//
// Templates are read and written through print/letter_template.h (a save goes
// through a temporary file and a rename). While the editor runs, F1, F10,
// Alt A and the menu key of the main window are let go; they are bound again
// to what they did before when it ends. Texts are code page 850.
#ifndef DODU_SHELL_INTERNAL_LETTER_EDITOR_H_
#define DODU_SHELL_INTERNAL_LETTER_EDITOR_H_

#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/letter_merge.h"
#include "screen/toolkit.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

// What the editor reaches beyond its screen.
struct LetterEditorPorts {
  platform::Env& env;
  std::string folder;       // the templates' folder (the installation folder)
  std::string work_folder;  // where NAO-DOS.TXT is written
  print::FeeRates rates;    // the fees of the merged letter
  // "Mala": the register record of the first taxpayer of the register in its
  // order; kNotFound when the register is empty.
  std::function<Result<print::DeclarationData>()> first_taxpayer;
};

// The name of a text started without one.
inline constexpr char kUnnamedLetter[] = "SemNome.txt";

// EDITEXT(file): runs the editor on `file` of the ports' folder ("" starts an
// unnamed text; a name without extension gets ".txt") until the operator
// leaves it through the files menu. The screen is put back afterwards.
void EDITEXT(screen::Toolkit& tk, const LetterEditorPorts& ports, const std::string& file);

// Registers option 53 with the station's folders, fee rates and register.
// `st` outlives the registry.
void RegisterLetterEditor(ActionRegistry& registry, Station& st);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_LETTER_EDITOR_H_
