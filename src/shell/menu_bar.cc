/*
 * Feeds the menu walk into a screen LMenu and counts every item whose sequence number differs from
 * the id the walk assigned. InstallMainMenu connects each item's action to the dispatcher through
 * a command table that is filled after the items exist.
 */
#include "shell/internal/menu_bar.h"

namespace dodu::shell {

void LMenuBuilder::Check(int id) {
  const screen::LMenuItem* item = menu_.oItem();
  // A missing current item also counts as a mismatch.
  if (item == nullptr || item->nSequence != id) ++renumbered_;
}

void LMenuBuilder::SubMenu(int id, const std::string& caption, bool enabled) {
  menu_.subMenu(caption);
  Check(id);
  if (!enabled) {
    if (screen::LMenuItem* item = menu_.oItem()) item->disable();
  }
}

void LMenuBuilder::MenuItem(int id, const std::string& caption, bool enabled) {
  menu_.menuItem(
      caption, [choose = choose_, id] { choose(id); }, enabled);
  Check(id);
}

MenuCommands InstallMainMenu(screen::LDialog& window, Dispatcher& dispatcher,
                             const MenuVariables& vars, const std::vector<MenuNode>& tree) {
  // The actions look their command up when chosen, after the walk has numbered them.
  auto commands = std::make_shared<MenuCommands>();
  screen::LMenu& menu = window.newMenu();
  LMenuBuilder builder(menu,
                       [commands, &dispatcher](int id) { dispatcher.Perform(commands->Find(id)); });
  *commands = BuildMenu(tree, vars, builder);
  menu.create();
  // Returns a copy, and the actions keep reading their own shared one.
  return *commands;
}

}  // namespace dodu::shell
