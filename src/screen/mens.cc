/*
 * Implements MENS, a message box chosen by mode. The ones digit is the kind: 0 writes the status
 * line, 1 beeps and waits, 2 waits for an allowed letter, 3 shows and returns, 4 edits one
 * variable, 9 shows an item title, and any other kind waits for a key. The tens digit is the frame
 * type. MensGeometry sizes and places the window, and ShowWindow redefines, opens and fills it.
 * Kinds 1, 2, 4 and the rest also open a dialog frame, and these kinds close both the window and
 * the dialog before returning. ESC_OPCAO runs a vertical option list and shows each option's
 * message through MENS kind 3.
 */
#include "screen/mens.h"

#include <algorithm>
#include <cstdlib>

#include "screen/dialog.h"
#include "screen/edit_buffer.h"

namespace dodu::screen {
namespace {

constexpr const char* kDefaultTitle = "DODU2020 - Vesk";

// Mode 23 is kind 3 with frame 2.
int Kind(int mode) { return mode % 10; }
int FrameOf(int mode) { return mode / 10; }

// The text cut into `lines` rows of equal width (the last may be shorter).
int RowWidth(const MensArgs& a) {
  // Rounds up so every character fits: 25 characters on 2 lines give rows of 13 and 12, and a line
  // count under 1 counts as 1.
  int len = static_cast<int>(a.text.size());
  int lines = std::max(a.lines, 1);
  return (len + lines - 1) / lines;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Key WaitAnyKey(Toolkit& tk) {
  // Discards keys typed before the message appeared and ignores resize events, so only a fresh key
  // press ends the wait.
  tk.DropPendingKeys();
  while (true) {
    Key k = tk.WaitKey();
    if (k.type != KeyType::kResize) return k;
  }
}

// The message window itself: window `args.window` redefined over the geometry,
// keeping its colours, opened and written.
void ShowWindow(Toolkit& tk, int mode, const MensArgs& args, const Toolkit::Rect& r) {
  const TextWindow* w = tk.window(args.window);
  Attr text = w ? w->text_attr : static_cast<Attr>(tk.colours().COR_TEL2);
  Attr frame = w ? w->frame_attr : static_cast<Attr>(tk.colours().COR_TEL1);
  Attr shadow = w ? w->shadow_attr : static_cast<Attr>(tk.colours().COR_TEL2);
  // Kind 9 always uses frame type 2, and any frame type other than 0, 1, 2 or 7 becomes 0.
  int type = Kind(mode) == 9 ? 2 : FrameOf(mode);
  if (type != 0 && type != 1 && type != 2 && type != 7) type = 0;
  tk.REDEFJAN(args.window, text, frame, shadow, r.top, r.left, r.bottom, r.right, type);
  tk.ABREJAN(args.window);
  if (Kind(mode) == 9) return;
  // Each row holds an equal share of the text; a blank column on the right.
  std::string flowed;
  int width = RowWidth(args);
  // Inner width is the window width less the column frame 7 adds and the two border columns of
  // frame 2. Padding each row to it makes the single string fall on successive window lines: 25
  // characters on 2 lines with frame 0 give two 14-column rows.
  int inner = r.right - r.left + 1 - (type == 7 ? 1 : 0) - (type == 2 ? 2 : 0);
  for (size_t i = 0; i < args.text.size(); i += width) {
    std::string part = args.text.substr(i, width);
    part.resize(inner, ' ');
    flowed += part;
  }
  tk.ESCRJAN(args.window, flowed);
}

}  // namespace

Toolkit::Rect MensGeometry(int mode, const MensArgs& args, int extra_width) {
  // Width is the row width, a blank column and extra_width; frame 7 adds one column, and frame 2
  // adds two columns and two rows for its border.
  int width = RowWidth(args) + 1 + extra_width;
  if (FrameOf(mode) == 7) width += 1;
  if (FrameOf(mode) == 2) width += 2;
  int lines = std::max(args.lines, 1) + (FrameOf(mode) == 2 ? 2 : 0);
  int left;
  // "E" puts the left edge at 2, "C" centres the window, digits give the column, and anything else
  // ends the window at column 69.
  if (args.column == "E" || args.column == "e") left = 2;
  else if (args.column == "C" || args.column == "c") left = (kScreenCols - width) / 2;
  else if (IsNumber(args.column)) left = std::atoi(args.column.c_str());
  else left = 70 - width;
  // A window wider than the screen starts at column 0, and its right edge is cut to the last
  // column.
  left = std::clamp(left, 0, std::max(kScreenCols - width, 0));
  int top = std::clamp(args.row, 0, kScreenRows - lines);
  return {top, left, top + lines - 1, std::min(left + width - 1, kScreenCols - 1)};
}

Result<MensResult> MENS(Toolkit& tk, int mode, const MensArgs& args) {
  MensResult result;
  const int kind = Kind(mode);
  if (kind == 0) {
    tk.SetStatusLine(args.text);
    return result;
  }
  if (kind == 9) {
    static const char* kTitles[] = {"", " dos Bens e Direitos", " das Dividas e Onus",
                                    " dos Bens da Atividade Rural", " das Dividas da Atividade Rural"};
    // Tens digits outside 1..4 are clamped; geometry uses mode 29, so the box has the frame 2
    // border plus two spare columns, and the title goes one row and two columns inside.
    int f = std::clamp(FrameOf(mode), 1, 4);
    std::string title = "Item " + std::to_string(args.item) + kTitles[f];
    MensArgs a = args;
    a.text = title;
    a.column = "C";
    a.lines = 1;
    Toolkit::Rect r = MensGeometry(20 + kind, a, 2);
    ShowWindow(tk, mode, a, r);
    tk.Write(r.top + 1, r.left + 2, title, tk.window(a.window)->text_attr);
    result.key = WaitAnyKey(tk);
    tk.FECHAJAN(a.window);
    return result;
  }

  // Kind 4: room for the field after the text.
  int field_width = 0;
  std::optional<EditValue> original;
  // The field width comes from the variable's current value: a text's length, a number's given
  // length or its width under the picture, 10 for a date and 1 for a logical.
  if (kind == 4) {
    if (args.vars == nullptr) return Status::Invalid("MENS 4 without variables: " + args.variable);
    DODU_ASSIGN_OR_RETURN(EditValue v, args.vars->Get(args.variable));
    original = v;
    switch (KindOf(v)) {
      case EditKind::kText: field_width = static_cast<int>(std::get<std::string>(v).size()); break;
      case EditKind::kNumber:
        if (args.length > 0) {
          field_width = args.length;
        } else {
          DODU_ASSIGN_OR_RETURN(std::string shown, FieldDisplay(v, args.picture));
          field_width = static_cast<int>(shown.size());
        }
        break;
      case EditKind::kDate: field_width = 10; break;
      case EditKind::kLogical: field_width = 1; break;
    }
  }
  // The extra column keeps a blank between the text and the field.
  Toolkit::Rect r = MensGeometry(mode, args, kind == 4 ? field_width + 1 : 0);
  LDialog* dialog = nullptr;
  if (kind != 3) {
    Toolkit::Rect fp = r;
    // Frame 7 grows the dialog by one row and two columns, and frame 1 by one cell on every side,
    // each clipped to the screen.
    if (FrameOf(mode) == 7) {
      fp.bottom = std::min(fp.bottom + 1, kScreenRows - 1);
      fp.right = std::min(fp.right + 2, kScreenCols - 1);
    }
    if (FrameOf(mode) == 1) fp = {std::max(r.top - 1, 0), std::max(r.left - 1, 0),
                                  std::min(r.bottom + 1, kScreenRows - 1), std::min(r.right + 1, kScreenCols - 1)};
    dialog = tk.LDLGSHOW(fp.top, fp.left, fp.bottom, fp.right, args.title.empty() ? kDefaultTitle : args.title);
    if (dialog != nullptr) tk.LSBDRAW({Toolkit::PartSpec(std::string())});
  }
  ShowWindow(tk, mode, args, r);
  // Closes the window before the dialog; kind 3 never calls it and leaves the window up.
  auto finish = [&] {
    tk.FECHAJAN(args.window);
    if (dialog != nullptr) dialog->close();
  };
  switch (kind) {
    case 1:
      tk.Beep();
      result.key = WaitAnyKey(tk);
      finish();
      return result;
    case 2:
      tk.DropPendingKeys();
      while (true) {
        Key k = tk.WaitKey();
        // Esc ends the wait with a blank letter and cancelled set.
        if (k.type == KeyType::kEsc) {
          result.letter = " ";
          result.cancelled = true;
          break;
        }
        uint8_t up = k.upper_byte();
        // Keys are compared after upper_byte, so 's' matches an "S" in letters; keys with no
        // character give 0 and are ignored.
        if (up != 0 && args.letters.find(static_cast<char>(up)) != std::string::npos) {
          result.letter = std::string(1, static_cast<char>(up));
          break;
        }
      }
      finish();
      return result;
    case 3:
      return result;
    case 4: {
      const TextWindow* w = tk.window(args.window);
      int row = w->top + (w->type == 2 ? 1 : 0);
      // The field starts after the text and its blank column, one cell further in under a frame 2
      // border.
      int col = w->left + (w->type == 2 ? 1 : 0) + RowWidth(args) + 1;
      FormField field;
      field.row = row;
      field.col = col;
      field.name = args.variable;
      field.picture = args.picture;
      field.width = KindOf(*original) == EditKind::kText ? field_width : 0;
      if (args.validation) field.valid = args.validation;
      tk.DropPendingKeys();
      FormOptions options;
      options.hot_keys = args.hot_keys;
      Form form(tk, *args.vars, {field}, options);
      // When a dialog exists, the read runs inside its modal loop.
      Result<FormResult> read = dialog != nullptr ? dialog->readmodal([&] { return form.Read(); }) : form.Read();
      if (!read.ok()) {
        finish();
        return read.status();
      }
      if (read->end == FormEnd::kEscaped) {
        // Esc empties the variable, a date becomes today; the caller is told.
        EditValue empty = EmptyValue(KindOf(*original), field_width);
        if (KindOf(*original) == EditKind::kDate) {
          platform::CivilTime t = tk.clock().Now();
          empty = core::Date::FromYmd(t.year, t.month, t.day).value_or(core::Date());
        }
        DODU_RETURN_IF_ERROR(args.vars->Set(args.variable, empty));
        result.cancelled = true;
      }
      result.key = read->key;
      // The value is read back whether or not Esc was pressed.
      Result<EditValue> now = args.vars->Get(args.variable);
      if (now.ok()) result.value = *now;
      finish();
      return result;
    }
    default:  // 5 and anything else: any key closes
      result.key = WaitAnyKey(tk);
      finish();
      return result;
  }
}

// Returns the chosen item, 1-based, or 0 for Esc, a menu key, a missing window or no items.
// tk.POSVER holds the highlighted item across calls and is clamped into 1..last_item first.
int ESC_OPCAO(Toolkit& tk, int window, int last_item, int column, int width, int row_offset,
              bool close_window, bool with_messages, const std::function<void()>& calculator) {
  const TextWindow* w = tk.window(window);
  if (w == nullptr || last_item < 1) return 0;
  const int inner_top = w->top + (w->type == 2 ? 1 : 0);
  const int inner_left = w->left + (w->type == 2 ? 1 : 0);
  const Attr normal = static_cast<Attr>(tk.colours().COR_TEL1);
  const Attr chosen = static_cast<Attr>(tk.colours().COR_ESCOL);
  auto row_of = [&](int item) { return inner_top + row_offset + item - 1; };
  int& pos = tk.POSVER;
  pos = std::clamp(pos, 1, last_item);
  int result = -1;
  while (result < 0) {
    // Every pass repaints each item, and only pos gets COR_ESCOL.
    for (int i = 1; i <= last_item; ++i) tk.Recolour(row_of(i), inner_left + column - 1, width, i == pos ? chosen : normal);
    if (with_messages && pos - 1 < static_cast<int>(tk.MENSMENU.size())) {
      MensArgs m;
      m.text = tk.MENSMENU[pos - 1];
      m.row = 1;
      m.column = "C";
      (void)MENS(tk, 3, m);
    }
    Key k = tk.WaitKey();
    switch (k.type) {
      case KeyType::kEnter: result = pos; break;
      case KeyType::kEsc: result = 0; break;
      case KeyType::kUp: pos = std::max(pos - 1, 1); break;
      case KeyType::kDown: pos = std::min(pos + 1, last_item); break;
      case KeyType::kHome: pos = 1; break;
      case KeyType::kEnd: pos = last_item; break;
      case KeyType::kMenu: result = 0; break;  // unwind for the menu choice
      case KeyType::kAlt:
        // Alt A runs the calculator and the list stays open.
        if (k.code == 'A' && calculator) calculator();
        break;
      case KeyType::kChar: {
        uint8_t up = k.upper_byte();
        // A character picks and accepts the item whose letter sits at the same index in OPCOES:
        // with "ABC", key 'b' chooses item 2, and letters past last_item are ignored.
        size_t at = tk.OPCOES.find(static_cast<char>(up));
        if (up != 0 && at != std::string::npos && static_cast<int>(at) < last_item) {
          pos = static_cast<int>(at) + 1;
          result = pos;
        }
        break;
      }
      default: break;
    }
  }
  // Window 10 is closed on every exit, and the list window only when close_window is set.
  tk.FECHAJAN(10);
  if (close_window) tk.FECHAJAN(window);
  return result;
}

}  // namespace dodu::screen
