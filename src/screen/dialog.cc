/*
 * Holds a window's title and borders and runs its modal key loop through the Toolkit. setKey binds
 * keys through the Toolkit and remembers, once per key, the binding it replaced. activate waits
 * for keys until nExit is set or the dialog is closed, running queued menu requests as it goes.
 */
#include "screen/dialog.h"

#include "screen/internal/status_bar.h"
#include "screen/menu.h"

namespace dodu::screen {

LDialog::LDialog(Toolkit& tk, int top, int left, int bottom, int right, std::string title, bool main)
    : cTitle(std::move(title)), nTop(top), nLeft(left), nBottom(bottom), nRight(right), tk_(tk), main_(main) {}

LDialog::~LDialog() = default;

void LDialog::setKey(Key key, Toolkit::KeyAction action) {
  Toolkit::KeyAction old = tk_.BindKey(key, std::move(action));
  // Only the first replacement is remembered: that is the binding from before the window.
  for (const auto& [k, a] : replaced_keys_) {
    if (k == key) return;
  }
  replaced_keys_.emplace_back(key, std::move(old));
}

// Reads with a 1000 wait, so menu requests are served even when no key comes. Esc ends with 3 only
// when lExitEsc is set.
int LDialog::activate() {
  nExit = 0;
  while (nExit == 0 && !closed_) {
    std::optional<Key> key = tk_.ReadKey(1000);
    while (tk_.menu_request()) tk_.RunMenuRequest();
    if (!key) continue;
    if (key->type == KeyType::kEsc && lExitEsc) nExit = 3;
  }
  return nExit;
}

bool LDialog::close() { return tk_.close_dialog(*this); }

void LDialog::set_status_bar(std::unique_ptr<LStatusBar> bar) { status_bar_ = std::move(bar); }

}  // namespace dodu::screen
