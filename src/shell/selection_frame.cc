/*
 * Draws and maintains a framed selection window on the text toolkit. Open defines and paints the
 * frame only while it is closed. When asked, Open also saves the screen row under the key line so
 * Close can put it back. Show writes the CPF and name line and the folder line, and opens the
 * frame itself when needed. MOSTRADOR grows a progress bar, then shows it either on a frame row or
 * in a one-row message window that it creates on demand. The open_ and key_line_ flags let
 * repeated Open calls skip setup and let Close undo only what was set up.
 */
#include "shell/internal/selection_frame.h"

#include <algorithm>

#include "core/picture.h"
#include "screen/message_box.h"

namespace dodu::shell {
namespace {

// Columns inside the frame, counting both edges. ShowFolder and FreeLine write two fewer
// characters, starting one column in, so their text never reaches kFrameRight.
constexpr int kInnerWidth = kFrameRight - kFrameLeft + 1;
// Close shuts this window whenever the frame is open, so a bar shown outside the frame goes away
// with it.
constexpr int kMessageWindow = 10;

// Shorter strings come back unchanged, e.g. Cut("abcdef", 4) is "abcd" and Cut("ab", 4) is "ab".
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

screen::Attr SelectionFrame::Normal() const {
  return static_cast<screen::Attr>(tk_.colours().COR_TEL1);
}

// Window setup and headings run only while closed. Later calls just refresh the folder and key
// line. The row under the key line is saved only on the first request, so Close restores the
// screen as it was before.
void SelectionFrame::Open(const std::string& folder, bool key_line) {
  if (!open_) {
    const screen::ColourSettings& cs = tk_.colours();
    tk_.REDEFJAN(kSelectionWindow, cs.COR_TEL1, cs.COR_TEL2, cs.COR_TEL3, kFrameTop, kFrameLeft,
                 kFrameBottom, kFrameRight, 1);
    tk_.ABREJAN(kSelectionWindow);
    tk_.Fill(kFrameTop, kFrameLeft, kFrameBottom, kFrameRight, ' ', Normal());
    tk_.Write(kFrameTop, kCpfCol + 4, "C P F", Normal());
    tk_.Write(kFrameTop, kNameCol + 24, "Nome", Normal());
    // A separator across the full frame width, two rows below the headings.
    tk_.Fill(kFrameTop + 2, kFrameLeft, kFrameTop + 2, kFrameRight, '\xC4', Normal());
    open_ = true;
  }
  ShowFolder(folder);
  if (key_line && !key_line_) {
    // All 80 columns of the key line row are kept for Close to restore.
    under_key_line_ = tk_.Save(kKeyLineRow, 0, kKeyLineRow, 79);
    key_line_ = true;
  }
  if (key_line_) ShowKeyLine();
}

void SelectionFrame::Close() {
  // Clearing the flag lets a later Open with key_line save the row afresh.
  if (key_line_) {
    tk_.Restore(under_key_line_);
    key_line_ = false;
  }
  if (open_) {
    tk_.FECHAJAN(kMessageWindow);
    tk_.FECHAJAN(kSelectionWindow);
    open_ = false;
  }
}

void SelectionFrame::Show(const std::string& cpf, const std::string& name,
                          const std::string& folder) {
  // The frame is opened without a key line, so callers need not call Open first.
  if (!open_) Open(folder, false);
  std::string shown = core::Transform(cpf, "@R 999.999.999-99");
  // Fixed widths (16 here, 53 for the name) overwrite whatever a longer earlier value left on the
  // row.
  shown.resize(16, ' ');
  tk_.Write(kCpfRow, kCpfCol, shown, Normal());
  std::string n = Cut(name, 53);
  n.resize(53, ' ');
  tk_.Write(kCpfRow, kNameCol, n, Normal());
  ShowFolder(folder);
}

void SelectionFrame::ShowFolder(const std::string& folder) {
  // The folder is cut to 53 characters, and the line is padded to clear any longer earlier folder.
  std::string line = "Pasta atual...." + Cut(folder, 53);
  line.resize(kInnerWidth - 2, ' ');
  tk_.Write(kFrameTop + 3, kFrameLeft + 1, line, Normal());
}

void SelectionFrame::ShowKeyLine() {
  std::string line = kKeyLine11;
  // Centred on 80 columns, e.g. a 30-character line starts at column 25. A line over 80 characters
  // starts at column 0.
  const int col = std::max(0, (80 - static_cast<int>(line.size())) / 2);
  tk_.Fill(kKeyLineRow, 0, kKeyLineRow, 79, ' ', static_cast<screen::Attr>(tk_.colours().COR_MENS));
  tk_.Write(kKeyLineRow, col, line, static_cast<screen::Attr>(tk_.colours().COR_MENS));
}

void SelectionFrame::FreeLine(int row, const std::string& text) {
  // With the frame closed, the text is dropped, including the bar in mode 1.
  if (!open_) return;
  // row counts from 1 at kFrameTop, so row 5 is kFrameTop + 4. The row is blanked edge to edge
  // before writing.
  const int r = kFrameTop + row - 1;
  tk_.Fill(r, kFrameLeft, r, kFrameRight, ' ', Normal());
  tk_.Write(r, kFrameLeft + 1, Cut(text, kInnerWidth - 2), Normal());
}

// Appends count bar characters to bar (zero or negative adds none) and caps it at kBarWidth, so
// bar carries progress across calls. Mode 1 shows it on frame row 5. Any other mode pads it and
// shows it at row 20, column 13.
void SelectionFrame::MOSTRADOR(std::string& bar, int count, int mode) {
  if (count > 0) bar.append(static_cast<size_t>(count), kBarChar);
  if (bar.size() > kBarWidth) bar.resize(kBarWidth);
  if (mode == 1) {
    FreeLine(5, bar);
    return;
  }
  const screen::TextWindow* w = tk_.window(kMessageWindow);
  // The window is defined again when missing, closed or at another row, so steady calls reuse it.
  if (w == nullptr || !w->open || w->top != 20) {
    const screen::ColourSettings& cs = tk_.colours();
    tk_.REDEFJAN(kMessageWindow, cs.COR_MENS, cs.COR_MENS, cs.COR_TEL3, 20, 13, 20,
                 13 + static_cast<int>(kBarWidth) - 1, 1);
    tk_.ABREJAN(kMessageWindow);
  }
  std::string shown = bar;
  shown.resize(kBarWidth, ' ');
  tk_.Write(20, 13, shown, static_cast<screen::Attr>(tk_.colours().COR_MENS));
}

// Empties the stored bar and blanks frame row 5.
void SelectionFrame::ProgressReset() {
  bar_.clear();
  FreeLine(5, "");
}

// The box's answer is ignored.
void SelectionFrame::ErrorBox(const std::vector<std::string>& lines) {
  (void)screen::AVISOSN(tk_, lines, 8);
}

}  // namespace dodu::shell
