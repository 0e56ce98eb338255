/*
 * Maps a key pressed in a browse to the action the browser takes, from the key type and code, the
 * profile number and the conditions passed in. Movement keys are recognised first and always move.
 * The other keys depend on ranges of profile numbers: below 40 for screen-leaving function keys,
 * 51–56 for selection lists, below 51 or exactly 59 for deletion, below 46 for insertion.
 */
#include "entry/internal/browse_keys.h"

namespace dodu::entry {

using screen::Key;
using screen::KeyType;

// Profile 59 is the one exception above 50 that may append rows.
bool AppendRowAllowed(int profile) { return profile < 50 || profile == 59; }

bool IsMovementKey(KeyType type) {
  switch (type) {
    case KeyType::kDown:
    case KeyType::kUp:
    case KeyType::kPgDn:
    case KeyType::kPgUp:
    case KeyType::kCtrlPgUp:
    case KeyType::kCtrlPgDn:
    case KeyType::kLeft:
    case KeyType::kRight:
    case KeyType::kHome:
    case KeyType::kEnd:
    case KeyType::kCtrlLeft:
    case KeyType::kCtrlRight:
    case KeyType::kCtrlHome:
    case KeyType::kCtrlEnd:
      return true;
    default:
      return false;
  }
}

BrowseAction ClassifyKey(int profile, const Key& key, const KeyConditions& cond) {
  // Profiles 51–56 are selection lists: F1–F3 choose the sort order there instead of leaving.
  const bool selection = profile >= 51 && profile <= 56;
  if (IsMovementKey(key.type)) return BrowseAction::kMove;
  switch (key.type) {
    case KeyType::kEnter:
    case KeyType::kDoubleClick:
      return BrowseAction::kEdit;
    case KeyType::kClick:
      return BrowseAction::kClick;
    case KeyType::kChar:
      // Control bytes below 32 are ignored; any printable byte starts an edit with that character.
      return key.byte() >= 32 ? BrowseAction::kTypeEdit : BrowseAction::kIgnore;
    case KeyType::kTab:
    case KeyType::kShiftTab:
    case KeyType::kEsc:
      return BrowseAction::kLeave;
    case KeyType::kF:
      if (key.code <= 3) {
        if (profile == 40 || profile == 45) return BrowseAction::kIgnore;
        if (selection) {
          // In a selection list, F3 orders only profiles 51 and 52; the others ignore it.
          if (key.code == 3 && profile != 51 && profile != 52) return BrowseAction::kIgnore;
          return BrowseAction::kSelectOrder;
        }
        return BrowseAction::kLeave;
      }
      // F12 and Alt F2 leave only when the rural condition holds.
      if (key.code == 12) return cond.has_rural ? BrowseAction::kLeave : BrowseAction::kIgnore;
      // Function keys from F4 up, other than F12, leave only profiles below 40.
      return profile < 40 ? BrowseAction::kLeave : BrowseAction::kIgnore;
    case KeyType::kAltF:
      if (key.code == 2) return cond.has_rural ? BrowseAction::kLeave : BrowseAction::kIgnore;
      if (key.code == 3 || key.code == 7) {
        return profile < 40 ? BrowseAction::kLeave : BrowseAction::kIgnore;
      }
      return BrowseAction::kIgnore;
    case KeyType::kDel:
      // Deletion is allowed below 51 and in 59, matching AppendRowAllowed except for profile 50.
      return (profile < 51 || profile == 59) ? BrowseAction::kDelete : BrowseAction::kIgnore;
    case KeyType::kIns:
      return profile < 46 ? BrowseAction::kInsert : BrowseAction::kIgnore;
    case KeyType::kAltUp:
      return BrowseAction::kAddToBuffer;
    case KeyType::kAltEnd:
      return BrowseAction::kBufferToClip;
    case KeyType::kAltDown:
      return BrowseAction::kPasteClipboard;
    case KeyType::kAlt:
      switch (key.code) {
        case 'L':
          return BrowseAction::kInsertMany;
        case 'R':
          return BrowseAction::kRenumber;
        case 'O':
          return BrowseAction::kOrder;
        case 'M':
          return BrowseAction::kCopy;
        case 'C':
          return BrowseAction::kPaste;
        case 'J':
          return BrowseAction::kAppendText;
        case 'S':
          return BrowseAction::kCalculator;
        case 'K':
          return BrowseAction::kWindowsCalc;
        case 'W':
          return BrowseAction::kSave;
        case 'T':
          return BrowseAction::kEndDeclaration;
        case 'H':
          return BrowseAction::kUseClock;
        case 'Z':
        case 'X':
          return BrowseAction::kLeave;
        default:
          return BrowseAction::kIgnore;
      }
    default:
      return BrowseAction::kIgnore;
  }
}

}  // namespace dodu::entry
