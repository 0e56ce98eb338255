/*
 * Runs a pop-up calculator window over the screen and can hand its result to the field being
 * edited. Calculator::Run places the window, saves the screen under it and loops over raw keys,
 * feeding each one to a fresh CalculatorEngine. After every key it redraws through Draw and sounds
 * a tone when the key is refused. The engine's memory is copied back into the Calculator after
 * each key, and the window keeps its position between openings. CalculatorHotKey ties the
 * calculator to a field. On Ctrl+Enter, after a check in CalculatorResultFits, the result replaces
 * a number field's value or is appended to a text field's text.
 */
#include "screen/calculator.h"

#include <algorithm>

#include "core/picture.h"
#include "screen/edit_buffer.h"

namespace dodu::screen {

using core::Decimal;

namespace {

constexpr int kMaxTop = kScreenRows - Calculator::kRows;   // 11
constexpr int kMaxLeft = kScreenCols - Calculator::kCols;  // 54
// Where a first opening may be asked to go.
constexpr int kMaxStartLeft = 48;

// Both display masks fill the 19 display columns. Draw picks the decimal mask only when the engine
// shows decimals.
constexpr const char* kIntegerMask = "@Ez 99,999,999,999";
constexpr const char* kDecimalMask = "@Ez 99,999,999,999.9999";
// If the result formatted with this mask contains a '*', CalculatorResultFits refuses it.
constexpr const char* kTextAppendMask = "@EZ 9999,999,999.99";
constexpr int kDisplayCol = 4;  // the display's first column inside the window
constexpr int kDisplayWidth = 19;

// The keypad picture, one text per key row (rows 4, 6, 8, 10, 12), each
// within the window's 24 inner columns.
constexpr const char* kKeypad[] = {
    "Mr  Mc  M-  M+   ^Enter",
    " 7   8   9   *   ESC",
    " 4   5   6   +   <-",
    " 1   2   3   -   (C)lear",
    " 0   .   =   /   I +/-",
};

// An empty or all-blank string gives "".
std::string TrimmedCopy(std::string s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  s.erase(0, b);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// A number fits when FieldDisplay accepts it under the field's picture. Text fits when the
// appended text, without its blanks, is no wider than the field. Any other kind never fits.
bool CalculatorResultFits(const Decimal& v, const CalculatorTarget& target) {
  if (target.kind == EditKind::kNumber) return FieldDisplay(EditValue(v), target.picture).ok();
  if (target.kind != EditKind::kText) return false;
  std::string appended = AppendCalculatorResult(v, target);
  // A width of 0 or less falls back to the current text's length, as in AppendCalculatorResult.
  int width = target.width > 0 ? target.width : static_cast<int>(target.text.size());
  return static_cast<int>(TrimmedCopy(appended).size()) <= width &&
         core::Transform(v, kTextAppendMask).find('*') == std::string::npos;
}

// The text loses its trailing blanks and gets one space, then the number without its blanks. For
// "ABC" in a field of width 10 this gives "ABC " plus the number, padded to 10. The result is
// never cut, so a long one exceeds the width; CalculatorResultFits catches that.
std::string AppendCalculatorResult(const Decimal& v, const CalculatorTarget& target) {
  std::string text = target.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string number = TrimmedCopy(core::Transform(v, kTextAppendMask));
  if (!text.empty()) text += ' ';
  text += number;
  int width = target.width > 0 ? target.width : static_cast<int>(target.text.size());
  // Only grows the text; a longer text is kept whole.
  if (static_cast<int>(text.size()) < width) text.resize(width, ' ');
  return text;
}

// Repaints the whole window from the engine's state each time. The display is on the third row,
// "M" is at the left when memory is in use, and the pending operator (or "M" while a memory key is
// awaited) is at the right.
void Calculator::Draw(Toolkit& tk, const CalculatorEngine& e) {
  const ColourSettings& c = tk.colours();
  Attr text = static_cast<Attr>(c.COR_TEL1);
  Attr frame = static_cast<Attr>(c.COR_TEL2);
  Attr display = static_cast<Attr>(c.COR_PEGA);
  tk.Fill(top_, left_, top_ + kRows - 1, left_ + kCols - 1, ' ', text);
  tk.Frame(top_, left_, top_ + kRows - 1, left_ + kCols - 1, frame);
  // Key rows go at inner rows 4, 6, 8, 10 and 12, starting one column inside the frame.
  for (int i = 0; i < 5; ++i) tk.Write(top_ + 4 + 2 * i, left_ + 1, kKeypad[i], text);

  std::string shown;
  if (e.HasError()) {
    shown = "ERRO";
  } else {
    shown = core::Transform(e.Displayed(), e.ShowsDecimals() ? kDecimalMask : kIntegerMask);
  }
  // Shorter text is right-aligned with leading blanks. Longer text is not cut.
  if (static_cast<int>(shown.size()) < kDisplayWidth) {
    shown.insert(0, kDisplayWidth - shown.size(), ' ');
  }
  tk.Write(top_ + 2, left_ + kDisplayCol, shown, display);
  tk.Write(top_ + 2, left_ + 1, e.MemoryInUse() ? "M" : " ", text);
  std::string op = " ";
  if (e.AwaitingMemoryKey()) {
    op = "M";
  } else {
    switch (e.pending()) {
      case CalculatorEngine::Op::kAdd: op = "+"; break;
      case CalculatorEngine::Op::kSub: op = "-"; break;
      case CalculatorEngine::Op::kMul: op = "*"; break;
      case CalculatorEngine::Op::kDiv: op = "\xF6"; break;  // the division sign, cp850
      case CalculatorEngine::Op::kNone: break;
    }
  }
  tk.Write(top_ + 2, left_ + kCols - 2, op, text);
  tk.ShowCursor(false);
  tk.Flush();
}

// Only the first opening uses `row` and `col`, clamped so the left edge is at most kMaxStartLeft.
// Later openings reopen where the window was last left; the arrow keys can move it as far as
// kMaxLeft.
std::optional<Decimal> Calculator::Run(Toolkit& tk, int row, int col,
                                       const CalculatorTarget* target) {
  if (!placed_) {
    top_ = std::clamp(row, 0, kMaxTop);
    left_ = std::clamp(col, 0, kMaxStartLeft);
    placed_ = true;
  }
  // Each opening starts a new calculation. Only the memory carries over from the last one.
  CalculatorEngine e;
  e.set_memory(memory_);
  SavedRegion under = tk.Save(top_, left_, top_ + kRows - 1, left_ + kCols - 1);
  Draw(tk, e);

  auto tone = [&] { tk.Tone(kToneHz, kToneMs); };
  // Moves the window within the screen and does nothing at an edge. The old area is restored
  // before the new one is saved; saving first would capture the window itself as the background.
  auto move = [&](int dr, int dc) {
    int t = std::clamp(top_ + dr, 0, kMaxTop);
    int l = std::clamp(left_ + dc, 0, kMaxLeft);
    if (t == top_ && l == left_) return;
    tk.Restore(under);
    top_ = t;
    left_ = l;
    under = tk.Save(top_, left_, top_ + kRows - 1, left_ + kCols - 1);
  };
  std::optional<Decimal> result;
  bool leave = false;
  while (!leave) {
    Key key = tk.RawKey();
    bool ok = true;
    if (key.is_char()) {
      // The cases below test only upper-case letters ('I', 'C', 'M', 'X').
      char ch = static_cast<char>(key.upper_byte() ? key.upper_byte() : key.byte());
      // While a memory key is awaited, the next character goes to Memory, digits included.
      if (e.AwaitingMemoryKey()) {
        ok = e.Memory(ch);
      } else if (ch >= '0' && ch <= '9') {
        ok = e.Digit(ch - '0');
      } else {
        switch (ch) {
          case '.': case ',': ok = e.Point(); break;
          case '+': ok = e.Operator(CalculatorEngine::Op::kAdd); break;
          case '-': ok = e.Operator(CalculatorEngine::Op::kSub); break;
          case '*': ok = e.Operator(CalculatorEngine::Op::kMul); break;
          case '/': ok = e.Operator(CalculatorEngine::Op::kDiv); break;
          case '=': ok = e.Equals(); break;
          case 'I': ok = e.ChangeSign(); break;
          // Clear is never refused.
          case 'C': e.Clear(); break;
          case 'M': ok = e.MemoryKey(); break;
          case 'X': leave = true; break;
          default: ok = false; break;
        }
      }
    } else {
      switch (key.type) {
        case KeyType::kEnter: ok = e.Equals(); break;
        case KeyType::kBackspace: ok = e.ClearEntry(); break;
        case KeyType::kUp: move(-1, 0); break;
        case KeyType::kDown: move(+1, 0); break;
        case KeyType::kLeft: move(0, -1); break;
        case KeyType::kRight: move(0, +1); break;
        case KeyType::kEsc: leave = true; break;
        // The window closes with a value only if Finish gives one and, with a target, the value
        // fits. Otherwise the tone sounds and the window stays open.
        case KeyType::kCtrlEnter: {
          std::optional<Decimal> r = e.Finish();
          if (!r || (target && !CalculatorResultFits(*r, *target))) {
            ok = false;
          } else {
            result = r;
            leave = true;
          }
          break;
        }
        default: ok = false; break;
      }
    }
    if (!ok) tone();
    // Copied after every key, Esc and 'X' included, so memory operations outlast an opening that
    // hands back nothing.
    memory_ = e.memory();
    // No redraw when leaving, because the saved area is restored next.
    if (!leave) Draw(tk, e);
  }
  tk.Restore(under);
  tk.Flush();
  return result;
}

// `calculator` is captured by reference, so it must outlive the returned hot key. `row` and `col`
// are copied.
HotKey CalculatorHotKey(Key key, Calculator& calculator, int row, int col) {
  return HotKey{key, [&calculator, row, col](Toolkit& tk, VariableStore&, ActiveField& field) {
    Result<EditValue> now = field.value();
    CalculatorTarget target;
    target.kind = field.kind();
    target.picture = field.picture();
    target.width = field.width();
    // The text is taken only when the field's value reads back; otherwise the result is appended
    // to an empty text.
    if (field.kind() == EditKind::kText && now.ok()) target.text = std::get<std::string>(*now);
    if (field.kind() != EditKind::kNumber && field.kind() != EditKind::kText) {
      // Dates and logicals take no number: the calculator still works, but
      // hands nothing over.
      (void)calculator.Run(tk, row, col);
      return HotKeyAction::kContinue;
    }
    std::optional<Decimal> r = calculator.Run(tk, row, col, &target);
    if (!r) return HotKeyAction::kContinue;
    // The status of set_value is ignored. For text, the fit was already checked inside Run.
    if (field.kind() == EditKind::kNumber) {
      (void)field.set_value(EditValue(*r));
    } else {
      (void)field.set_value(EditValue(AppendCalculatorResult(*r, target)));
    }
    return HotKeyAction::kContinue;
  }};
}

}  // namespace dodu::screen
