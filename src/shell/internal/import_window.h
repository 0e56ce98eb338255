// Option 17: the import window "Importacao de dados " (CONVERT) with its menu
// bar: the imports from the office's own programs (last year's installation,
// the cash-book program, asset files, monthly income, portal access codes,
// auxiliary tables, the LCDPR file) and the imports of the official programs'
// files (import_screen.h). Each entry names a menu code and a sub-code, which
// the dispatcher SEL_ITEM runs; every table is closed after each import and
// when the window closes.
//
// Texts are code page 850 on the screen.
#ifndef DODU_SHELL_INTERNAL_IMPORT_WINDOW_H_
#define DODU_SHELL_INTERNAL_IMPORT_WINDOW_H_

#include <string>
#include <vector>

#include "platform/status.h"
#include "shell/internal/import_screen.h"

namespace dodu::shell {

// One entry of the window's menus: a menu code with its sub-code, a sub-menu
// (`items`), or, with code 0 and no items, the entry that closes the window.
struct ImportMenuEntry {
  std::string caption;  // UTF-8, "&" before the accelerator
  int code = 0;
  int sub = 0;
  std::vector<ImportMenuEntry> items;
};

struct ImportMenu {
  std::string caption;  // UTF-8
  std::vector<ImportMenuEntry> entries;  // empty: the caption closes the window
};

// CRIA_MENUCONV: the two menus and "&Fim ", the years of the captions built
// from the exercise `year` (CANOATUAL, two digits: "20").
std::vector<ImportMenu> ImportWindowMenus(const std::string& year);

// SEL_ITEM: runs menu code `code` with `sub`. Every table is closed afterwards.
Status SEL_ITEM(ImportScreenContext& s, int code, int sub);

// CONVERT: the window with its menus, until "&Fim ", "&Terminar " or Esc;
// FINAL then closes it and every table.
Status CONVERT(ImportScreenContext& s);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_IMPORT_WINDOW_H_
