// The one file that includes the terminal library.
#include "screen/ncurses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen/internal/cp850.h"
#include "screen/internal/key_decoder.h"
#include "screen/internal/layout.h"

namespace dodu::screen {
namespace {

// How long a lone Esc byte waits for more bytes before it is taken as the Esc key.
constexpr int kEscDelayMs = 25;
// Two clicks on the same cell within this many milliseconds make a double click.
constexpr int kDoubleClickMs = 400;

// Attribute colour numbers (PC order: blue 1, red 4) to curses colour numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Glyphs for the code page 850 control bytes some screens draw (arrows, marks).
char32_t ControlGlyph(uint8_t b) {
  // Any other control byte is drawn as a blank.
  switch (b) {
    case 0x10: return U'\u25BA';
    case 0x11: return U'\u25C4';
    case 0x18: return U'\u2191';
    case 0x19: return U'\u2193';
    case 0x1A: return U'\u2192';
    case 0x1B: return U'\u2190';
    case 0x1E: return U'\u25B2';
    case 0x1F: return U'\u25BC';
    case 0x07: return U'\u2022';
    default: return U' ';
  }
}

// Written straight to the terminal: modes ncurses does not manage with keypad off.
void WriteRaw(const char* s) {
  // Goes around curses' own buffer; the result of the write is ignored.
  ssize_t n = ::write(STDOUT_FILENO, s, std::strlen(s));
  (void)n;
}

// Written after initscr and again after Launch returns; the off string is written by GiveBack and
// before Launch runs a program.
const char kModesOn[] = "\x1b[?1000h\x1b[?1006h\x1b[>4;1m";
const char kModesOff[] = "\x1b[>4;0m\x1b[?1006l\x1b[?1000l";

// Set once the terminal is taken; GiveBack checks and clears it, so giving the terminal back
// happens once whether it comes from the destructor, a failed Open or a signal.
volatile sig_atomic_t g_active = 0;

void GiveBack() {
  if (!g_active) return;
  g_active = 0;
  WriteRaw(kModesOff);
  endwin();
}

// After giving the terminal back, the default action is restored and the signal raised again, so
// the process ends as that signal would have ended it.
void OnFatalSignal(int sig) {
  GiveBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Standard base64 with padding: each 3 bytes become 4 characters; 1 byte left over gives 2
// characters and "==", 2 bytes give 3 characters and "=". "Ma" gives "TWE=".
std::string Base64(std::string_view in) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  while (i + 2 < in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += k[v & 63];
    i += 3;
  }
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

struct NcursesTerminal::Impl {
  platform::Env* env = nullptr;
  // The application area's cells; Put writes here, and only Render, on Flush, copies them to the
  // screen.
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  std::string caption;
  MenuBarView menu;
  std::vector<StatusPartView> status;
  int cursor_row = 0, cursor_col = 0;
  bool cursor_visible = false;
  bool block_cursor = false;  // curs_set(2): very visible, a block where the terminal has one
  bool full_colours = false;  // 16 x 16 pairs available
  bool palette_changed = false;
  std::array<std::array<short, 3>, 3> saved_palette{};
  std::string pending;        // bytes read, not yet decoded
  // The bytes of the last decoded key, shown in hex by last_raw_bytes.
  std::string last_raw;
  std::string clipboard;
  Key last_click;
  // Far in the past so that the first click can never count as a double click.
  int64_t last_click_ms = -1000000;
  bool too_small = false;

  // With the full table the pair is the attribute plus 1, since curses keeps pair 0. Otherwise the
  // bright bits are dropped into an 8 x 8 table, and a bright foreground is shown as bold in Draw.
  // Attribute 0x1F gives pair 32 with the full table, or 1 * 8 + 7 + 1 = 16 without it.
  int Pair(Attr a) const {
    if (full_colours) return a + 1;
    return ((a >> 4) & 7) * 8 + (a & 7) + 1;
  }

  void InitColours() {
    start_color();
    // The full table needs 16 colours and 257 pairs: one per attribute plus pair 0.
    full_colours = COLORS >= 16 && COLOR_PAIRS >= 257;
    if (can_change_color() && COLORS >= 8) {
      // Red 255,0,0; white 239,235,222; blue 57,109,165 (curses scale 0..1000).
      const short which[3] = {COLOR_RED, COLOR_WHITE, COLOR_BLUE};
      const short rgb[3][3] = {{1000, 0, 0}, {937, 922, 871}, {224, 427, 647}};
      for (int i = 0; i < 3; ++i) {
        // The old palette entries are read before being changed so that RestorePalette can put
        // them back on exit.
        color_content(which[i], &saved_palette[i][0], &saved_palette[i][1], &saved_palette[i][2]);
        init_color(which[i], rgb[i][0], rgb[i][1], rgb[i][2]);
      }
      palette_changed = true;
    }
    if (full_colours) {
      for (int a = 0; a < 256; ++a) {
        // Bit 3 makes the foreground bright and bit 7 the background, each by adding 8 to the
        // curses colour number.
        short fg = static_cast<short>(kCursesColour[a & 7] + ((a & 8) ? 8 : 0));
        short bg = static_cast<short>(kCursesColour[(a >> 4) & 7] + ((a & 0x80) ? 8 : 0));
        init_pair(static_cast<short>(a + 1), fg, bg);
      }
    } else {
      for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
          init_pair(static_cast<short>(bg * 8 + fg + 1), kCursesColour[fg], kCursesColour[bg]);
        }
      }
    }
  }

  void RestorePalette() {
    if (!palette_changed) return;
    const short which[3] = {COLOR_RED, COLOR_WHITE, COLOR_BLUE};
    for (int i = 0; i < 3; ++i) init_color(which[i], saved_palette[i][0], saved_palette[i][1], saved_palette[i][2]);
    palette_changed = false;
  }

  void Draw(int prow, int pcol, uint8_t byte, Attr a) {
    // Bytes below 0x20 go through ControlGlyph; all others are converted from code page 850 to a
    // code point.
    char32_t cp = byte < 0x20 ? ControlGlyph(byte) : internal::Cp850ToCodePoint(byte);
    wchar_t w[2] = {static_cast<wchar_t>(cp), 0};
    cchar_t cc;
    attr_t extra = (!full_colours && (a & 8)) ? A_BOLD : A_NORMAL;
    setcchar(&cc, w, extra, static_cast<short>(Pair(a)), nullptr);
    mvadd_wch(prow, pcol, &cc);
  }

  // A bar's text across `width` columns.
  void DrawText(int prow, const std::string& text, Attr a, int width = kScreenCols) {
    for (int c = 0; c < width; ++c) {
      Draw(prow, c, c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ', a);
    }
  }

  void DrawMenuBar(int prow, int width) {
    MenuBarView shown = menu;
    shown.width = width;
    std::vector<int> cols = MenuBarColumns(shown);
    // The whole bar is blanked in 0x70 before the captions are drawn.
    DrawText(prow, "", 0x70, width);
    // A bar that scrolls marks the hidden captions' side.
    if (MenuBarHasMore(shown, true)) Draw(prow, 0, '<', 0x70);
    if (MenuBarHasMore(shown, false)) Draw(prow, width - 1, '>', 0x70);
    for (size_t i = 0; i < menu.captions.size(); ++i) {
      // A negative column means the caption is scrolled out of view.
      if (cols[i] < 0) continue;
      bool hi = static_cast<int>(i) == menu.highlighted;
      Attr base = hi ? 0x1F : 0x70;
      int c = cols[i];
      bool accel = false;
      // A highlighted caption gets a space on each side in its colour. The character after '&' is
      // drawn in the accelerator colour (0x1E highlighted, 0x74 otherwise), and the '&' itself is
      // not drawn.
      if (hi) Draw(prow, c - 1, ' ', base);
      for (char ch : menu.captions[i]) {
        if (ch == '&') {
          accel = true;
          continue;
        }
        Draw(prow, c++, static_cast<uint8_t>(ch), accel ? (hi ? 0x1E : 0x74) : base);
        accel = false;
      }
      if (hi) Draw(prow, c, ' ', base);
    }
  }

  void Render() {
    int rows = LINES, cols = COLS;
    Layout l = ComputeLayout(rows, cols);
    // While the terminal is too small only the notice is shown, the cursor is hidden, and ReadKey
    // drops keys.
    too_small = !l.fits;
    erase();
    if (too_small) {
      std::string msg = "Terminal pequeno demais: 80 x 25 no m\xA1nimo";
      for (int c = 0; c < static_cast<int>(msg.size()) && c < cols; ++c) Draw(0, c, static_cast<uint8_t>(msg[c]), 0x4F);
      curs_set(0);
      refresh();
      return;
    }
    // The 80 x 25 application cells are placed at the layout's offsets inside a possibly larger
    // terminal.
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenCols; ++c) {
        Draw(l.app_top + r, l.app_left + c, cells[r][c].ch, cells[r][c].attr);
      }
    }
    if (l.caption_row >= 0) DrawText(l.caption_row, caption, 0x1F, l.width);
    if (l.menu_row >= 0 && (!l.menu_only_while_active || menu.active) && !menu.captions.empty()) {
      DrawMenuBar(l.menu_row, l.width);
    }
    if (l.status_row >= 0) {
      bool app_has_row = false;
      // When the status bar shares the application's last row, the bar is drawn only if that row
      // is blank. A status part marked as a notice forces the bar over the row.
      if (l.status_shares_app_row) {
        for (const Cell& c : cells[kScreenRows - 1]) app_has_row |= c.ch != ' ';
        for (const StatusPartView& p : status) app_has_row &= !p.notice;
      }
      if (!app_has_row) {
        DrawText(l.status_row, StatusBarText(status, l.width), 0x70, l.width);
      } else if (l.app_left > 0) {
        // The application's row wins; the bar's colour goes on around it.
        for (int c = 0; c < l.width; ++c) {
          if (c < l.app_left || c >= l.app_left + kScreenCols) Draw(l.status_row, c, ' ', 0x70);
        }
      }
    }
    if (cursor_visible) {
      curs_set(block_cursor ? 2 : 1);
      move(l.app_top + cursor_row, l.app_left + cursor_col);
    } else {
      curs_set(0);
    }
    refresh();
  }

  // One byte from the terminal within timeout_ms; -1 none, -2 resized.
  int ReadByte(int timeout_ms) {
    // A negative timeout makes getch block.
    timeout(timeout_ms < 0 ? -1 : timeout_ms);
    int c = getch();
    if (c == KEY_RESIZE) return -2;
    // Values outside a byte, which curses does not give as keys with keypad off, count as no byte.
    if (c == ERR || c < 0 || c > 255) return -1;
    return c;
  }

  std::optional<Key> MapClick(Key k, platform::Clock& clock) {
    Layout l = ComputeLayout(LINES, COLS);
    int prow = k.row;
    Key out = k;
    // A click on the menu row counts as the bar only while the bar is shown. The status row counts
    // only when it has a row of its own. Every other click is moved into application coordinates
    // and dropped if it falls outside the application area.
    if (l.menu_row >= 0 && prow == l.menu_row && (!l.menu_only_while_active || menu.active)) {
      out.row = Key::kMenuBarRow;
    } else if (prow == l.status_row && !l.status_shares_app_row) {
      out.row = Key::kStatusBarRow;
    } else {
      out.row = prow - l.app_top;
      out.col = k.col - l.app_left;
      if (out.row < 0 || out.row >= kScreenRows || out.col < 0 || out.col >= kScreenCols) {
        return std::nullopt;
      }
    }
    int64_t now = clock.MonotonicMillis();
    // After a double click the time is reset, so a third quick click starts a new single click.
    if (last_click.row == out.row && last_click.col == out.col && now - last_click_ms < kDoubleClickMs) {
      out.type = KeyType::kDoubleClick;
      last_click_ms = -1000000;
    } else {
      last_click = out;
      last_click_ms = now;
    }
    return out;
  }
};

NcursesTerminal::NcursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<NcursesTerminal>> NcursesTerminal::Open(platform::Env& env) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Status::Invalid("dodu2020: standard input and output must be a terminal");
  }
  // UTF-8 at the terminal whatever the environment's locale says.
  std::setlocale(LC_ALL, "");
  // The wide-character drawing needs a UTF-8 character type, so when the environment's codeset is
  // not UTF-8, C.UTF-8 is tried and then en_US.UTF-8.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
  set_escdelay(kEscDelayMs);
  if (initscr() == nullptr) return Status::Invalid("dodu2020: the terminal could not be started");
  g_active = 1;
  Layout l = ComputeLayout(LINES, COLS);
  // A terminal too small at start is given back at once, and the error reports the size that was
  // found.
  if (!l.fits) {
    int r = LINES, c = COLS;
    GiveBack();
    return Status::Invalid(TooSmallMessage(r, c));
  }
  // raw() passes control keys such as Ctrl C through as bytes instead of signals, and with keypad
  // off every key arrives as raw bytes for DecodeKey.
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // These signals give the terminal back before the process ends.
  signal(SIGTERM, OnFatalSignal);
  signal(SIGHUP, OnFatalSignal);
  signal(SIGQUIT, OnFatalSignal);
  auto impl = std::make_unique<Impl>();
  impl->env = &env;
  if (has_colors()) impl->InitColours();
  WriteRaw(kModesOn);
  impl->Render();
  return std::unique_ptr<NcursesTerminal>(new NcursesTerminal(std::move(impl)));
}

NcursesTerminal::~NcursesTerminal() {
  // The palette is restored while curses is still active, then the modes and curses are given up.
  impl_->RestorePalette();
  GiveBack();
}

std::string NcursesTerminal::last_raw_bytes() const {
  std::string s;
  char buf[4];
  for (char c : impl_->last_raw) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

int NcursesTerminal::rows() const { return LINES; }
int NcursesTerminal::cols() const { return COLS; }

void NcursesTerminal::Put(int row, int col, Cell cell) {
  // Writes outside the 80 x 25 application area are ignored.
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  impl_->cells[row][col] = cell;
}

void NcursesTerminal::SetCursor(int row, int col) {
  impl_->cursor_row = row;
  impl_->cursor_col = col;
}

void NcursesTerminal::ShowCursor(bool visible) { impl_->cursor_visible = visible; }

void NcursesTerminal::SetBlockCursor(bool block) { impl_->block_cursor = block; }
void NcursesTerminal::SetCaption(std::string_view text) { impl_->caption = std::string(text); }
void NcursesTerminal::SetMenuBar(const MenuBarView& view) { impl_->menu = view; }
void NcursesTerminal::SetStatusBar(const std::vector<StatusPartView>& parts) { impl_->status = parts; }
// Nothing drawn reaches the screen until Flush.
void NcursesTerminal::Flush() { impl_->Render(); }

std::optional<Key> NcursesTerminal::ReadKey(int timeout_ms) {
  platform::Clock& clk = clock();
  int64_t deadline = timeout_ms < 0 ? -1 : clk.MonotonicMillis() + timeout_ms;
  while (true) {
    if (!impl_->pending.empty()) {
      // An incomplete sequence waits kEscDelayMs for one more byte. If none comes, it is decoded
      // as final, so a lone Esc byte becomes the Esc key.
      Decoded d = DecodeKey(impl_->pending, false);
      if (d.kind == Decoded::kNeedMore) {
        int b = impl_->ReadByte(kEscDelayMs);
        if (b >= 0) {
          impl_->pending += static_cast<char>(b);
          continue;
        }
        d = DecodeKey(impl_->pending, true);
      }
      impl_->last_raw = impl_->pending.substr(0, d.consumed);
      impl_->pending.erase(0, d.consumed);
      // While the window is too small the operator sees only the notice, not
      // the screen a key would act on: keys are dropped until it fits again.
      if (d.kind == Decoded::kKey && impl_->too_small) continue;
      if (d.kind == Decoded::kKey) {
        if (d.key.is_mouse()) {
          if (std::optional<Key> k = impl_->MapClick(d.key, clk)) return k;
          continue;
        }
        return d.key;
      }
      // Decoded input that is not a key is consumed and skipped.
      continue;
    }
    // The wait is the time left until the deadline (0 once it has passed), or blocking with no
    // timeout.
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - clk.MonotonicMillis();
      if (left < 0) left = 0;
      wait = static_cast<int>(left);
    }
    int b = impl_->ReadByte(wait);
    // A resize redraws at once and is reported to the caller as a key of its own.
    if (b == -2) {
      impl_->Render();
      return Key::Resize();
    }
    if (b < 0) {
      if (deadline >= 0 && clk.MonotonicMillis() >= deadline) return std::nullopt;
      // With timeout 0 one empty read ends the call, so this only polls.
      if (timeout_ms == 0) return std::nullopt;
      continue;
    }
    impl_->pending += static_cast<char>(b);
  }
}

void NcursesTerminal::DropPendingKeys() {
  impl_->pending.clear();
  // Both the bytes held for decoding and curses' own input buffer are dropped.
  flushinp();
}

// The frequency and duration are ignored; every tone is the terminal's beep.
void NcursesTerminal::Tone(int, int) { beep(); }

std::string NcursesTerminal::GetClipboard() { return impl_->clipboard; }

// The internal copy is always set, and GetClipboard returns only that copy, never the desktop's.
void NcursesTerminal::SetClipboard(std::string_view text) {
  impl_->clipboard = std::string(text);
  // OSC 52: terminals that allow it put the text on the desktop's clipboard too.
  std::string seq = "\x1b]52;c;" + Base64(internal::Cp850ToUtf8(text)) + "\x07";
  WriteRaw(seq.c_str());
}

Result<platform::SpawnResult> NcursesTerminal::Launch(const std::vector<std::string>& argv,
                                                      const platform::SpawnOptions& options) {
  // The curses state and the extra modes are saved and given up so the child program has a plain
  // terminal. Afterwards they come back, and clearok forces a full repaint over whatever the child
  // drew.
  def_prog_mode();
  WriteRaw(kModesOff);
  endwin();
  Result<platform::SpawnResult> r = impl_->env->Spawn(argv, options);
  reset_prog_mode();
  WriteRaw(kModesOn);
  clearok(stdscr, TRUE);
  impl_->Render();
  return r;
}

platform::Clock& NcursesTerminal::clock() { return impl_->env->clock(); }

}  // namespace dodu::screen
