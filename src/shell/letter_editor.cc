/*
 * Runs a full-screen text editor for letter templates, inside a session saved and restored by
 * EDITEXT. Run redraws everything through Draw, waits up to a second for a key and passes it to
 * Handle. Handle moves or edits the TextArea or opens the menu bar. MenuBar, DropDown and Act lead
 * each menu item to the file, search, field, layout, guide or printing actions. All of these share
 * file_, layout_, area_ and the scroll offsets, and a message left in notice_ shows until the next
 * key. RegisterLetterEditor ties the editor to action 53 and supplies the first taxpayer used for
 * merged printing.
 */
#include "shell/internal/letter_editor.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "declaration/letter_page.h"
#include "declaration/print_input.h"
#include "platform/paths.h"
#include "print/letter_template.h"
#include "print/print_output.h"
#include "screen/colour.h"
#include "screen/name_list.h"
#include "screen/text_area.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::Key;
using screen::KeyType;

// The rows of the screen.
constexpr int kBarRow = 0;
// Screen rows run as follows: the bar is row 0, the title rule row 1, and text from row 2 to four
// rows above the bottom. The bottom rule, the status row and the prompt row follow. With 25 screen
// rows the text fills rows 2 to 21, which is 20 rows.
constexpr int kTopRule = 1;
constexpr int kFirstTextRow = 2;
constexpr int kLastTextRow = screen::kScreenRows - 4;  // last row - 3
constexpr int kBottomRule = screen::kScreenRows - 3;
constexpr int kStatusRow = screen::kScreenRows - 2;
constexpr int kPromptRow = screen::kScreenRows - 1;
constexpr int kTextRows = kLastTextRow - kFirstTextRow + 1;
constexpr int kCols = screen::kScreenCols;

// col is the bar column where the caption starts; its drop-down box opens one column to the left
// of it.
struct Menu {
  const char* caption;  // UTF-8; its first letter is the hot one
  int col;
  std::vector<const char*> items;  // UTF-8; the hot letter is the item's capital
};

// The values follow the order of the menus in Menus; Act reaches kPrinting through its default
// branch.
enum MenuIndex { kFiles = 0, kEditing = 1, kGuide = 2, kPrinting = 3 };

// Built once, on the first call.
const std::vector<Menu>& Menus() {
  static const std::vector<Menu> kMenus = {
      {"Arquivos", 2, {"Abrir", "Novo", "Salvar", "salvar Como", "saiR"}},
      {"Edição", 12, {"Busca", "busca Novamente", "Insere campos", "Formata texto"}},
      {"Help", 22, {"Teclas", "Menu"}},
      // The printing choices have a caption of their own.
      {"Imprime", 32, {"Texto", "Mala"}},
  };
  return kMenus;
}

// The hot letter of a menu item: its capital (the first letter when none).
char HotLetter(const char* item) {
  // Returns the first ASCII capital, so "busca Novamente" gives 'N' and "saiR" gives 'R'. Bytes of
  // accented letters are never matched.
  for (const char* p = item; *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') return *p;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
}

// Guide writes one line per screen row from row 2. These 21 lines take rows 2 to 22, clear of the
// return line on the last row.
const char* const kKeysGuide[] = {
    "Tecla             Alternativa   Ação",
    "Seta p/cima       Ctrl-E        Linha p/cima",
    "Seta p/baixou     Ctrl-X        Linha p/baixo",
    "Seta p/esquerda   Ctrl-S        Caracter p/esq",
    "Seta p/direita    Ctrl-D        Caracter p/dir",
    "Ctrl+Seta p/esq   Ctrl-A        Palavra p/esq",
    "Ctrl+Seta p/dir   Ctrl-F        Palavra p/dir",
    "Home                            Inicio da Linha",
    "End                             Fim da Linha",
    "Ctrl-Home                       Topo da Janela",
    "Ctrl-End                        Fim da Janela",
    "PgUp                            Pagina Anterior",
    "PgDn                            Pagina Posterior",
    "Ctrl-PgUp                       Começo do Arquivo",
    "Ctrl-PgDn                       Fim do Arquivo",
    "Return                          Começo da prox linha",
    "Delete                          Apaga caracter",
    "Backspace                       Apaga caracter a esq.",
    "Tab                             Insere tabulação",
    "Ctrl-Y                          Apaga Linha",
    "Ctrl-T                          Apaga palavra a dir.",
};

const char* const kMenusGuide[] = {
    "Arquivos            Seleciona o menu de arquivos.",
    "    Abrir           Abre um arquivo já existente.",
    "    Novo            Abre um novo arquivo.",
    "    Salvar          Salva o arquivo corrente.",
    "    Salvar Como     Salva o texto corrente com outro nome ",
    "    Sair            Sai do Editor de Texto.",
    "Edição              Seleciona o Menu de Edição",
    "    Busca           Procura um determinado trecho de texto",
    "    Busca Novamente Repete a procura anterior ",
    "    Insere Campos   Insere campos para mala direta",
    "    Teclas           Mostra descrição das teclas do Editor",
    "    Menus            Mostra descrição dos Menus do Editor",
    "",
    " As setas fazem a movimentação e o Enter seleciona ",
};

constexpr char kReturnToEditing[] = "Tecle algo para retornar a edição...";

class LetterEditor {
 public:
  // Each colour falls back to the given attribute when its name gives none.
  LetterEditor(screen::Toolkit& tk, const LetterEditorPorts& ports)
      : tk_(tk),
        ports_(ports),
        text_attr_(screen::ColourOr("W+/B", 0x1F)),
        bar_attr_(screen::ColourOr("B/W", 0x71)),
        hot_attr_(screen::ColourOr("R/W", 0x74)) {}

  // An empty name, or one TemplateFileName refuses, starts an unnamed letter; layout_ and area_
  // then keep their default state.
  void Run(const std::string& file) {
    if (file.empty()) {
      file_ = kUnnamedLetter;
    } else if (std::optional<std::string> name = print::TemplateFileName(Cp850(file))) {
      Open(*name);
    } else {
      file_ = kUnnamedLetter;
    }
    while (!done_) {
      Draw();
      std::optional<Key> k = tk_.ReadKey(1000);
      if (!k) continue;  // idle: the status row is drawn again
      // The message is cleared before each key is handled, so whatever a key sets stays on screen
      // until the next key.
      notice_.clear();
      Handle(*k);
    }
  }

 private:
  // ---- drawing ----
  void Draw() {
    // The whole screen is repainted each time, so menus, boxes and guides leave nothing behind.
    tk_.Fill(0, 0, screen::kScreenRows - 1, kCols - 1, ' ', text_attr_);
    DrawBar(-1);
    std::string rule(kCols, '\xC4');
    const std::string title = " Cartas ";
    // Centres the title; with 80 columns the 8-character title starts at column 36.
    rule.replace((kCols - title.size()) / 2, title.size(), title);
    tk_.Write(kTopRule, 0, rule, text_attr_);
    std::string bottom(kCols, '\xC4');
    bottom.replace(5, 10, " F10 Menu ");
    tk_.Write(kBottomRule, 0, bottom, text_attr_);
    const std::vector<screen::TextArea::Row> rows = area_.Rows();
    const size_t cursor_row = area_.CursorRow();
    const size_t cursor_col = area_.CursorColumn();
    // The scroll offsets follow the cursor. For example, a cursor on display row 25 with
    // first_row_ 0 and 20 text rows sets first_row_ to 6, so row 25 is the last row shown. Columns
    // work the same way.
    if (cursor_row < first_row_) first_row_ = cursor_row;
    if (cursor_row >= first_row_ + kTextRows) first_row_ = cursor_row - kTextRows + 1;
    if (cursor_col < first_col_) first_col_ = cursor_col;
    if (cursor_col >= first_col_ + kCols) first_col_ = cursor_col - kCols + 1;
    // Rows are display rows of the wrapped text; each one is the slice [start, end) of logical
    // line r.line.
    for (int i = 0; i < kTextRows && first_row_ + i < rows.size(); ++i) {
      const screen::TextArea::Row& r = rows[first_row_ + i];
      const std::string& line = area_.lines()[r.line];
      std::string shown = line.substr(r.start, r.end - r.start);
      // A row shorter than the horizontal offset shows blank.
      shown = first_col_ < shown.size() ? shown.substr(first_col_, kCols) : "";
      tk_.Write(kFirstTextRow + i, 0, shown, text_attr_);
    }
    DrawStatus(cursor_row, cursor_col);
    tk_.Write(kPromptRow, 0, notice_, text_attr_);
    tk_.SetCursor(kFirstTextRow + static_cast<int>(cursor_row - first_row_),
                  static_cast<int>(cursor_col - first_col_));
    tk_.ShowCursor(true);
    // Overwriting shows a block cursor, inserting the usual line.
    tk_.SetBlockCursor(!area_.insert_mode());
    tk_.Flush();
  }

  void DrawStatus(size_t cursor_row, size_t cursor_col) {
    tk_.Fill(kStatusRow, 0, kStatusRow, kCols - 1, ' ', text_attr_);
    tk_.Write(kStatusRow, 1, "Arquivo: " + file_, text_attr_);
    tk_.Write(kStatusRow, 30, area_.insert_mode() ? "Ins" : "Sob", text_attr_);
    char where[48];
    // Line and column are shown counting from 1.
    std::snprintf(where, sizeof where, "Linha: %-6zuColuna: %zu", cursor_row + 1, cursor_col + 1);
    tk_.Write(kStatusRow, kCols - 23, where, text_attr_);
  }

  // The bar, menu `open` highlighted (-1: none).
  void DrawBar(int open) {
    tk_.Fill(kBarRow, 0, kBarRow, kCols - 1, ' ', bar_attr_);
    for (size_t m = 0; m < Menus().size(); ++m) {
      const Menu& menu = Menus()[m];
      const std::string caption = Cp850(menu.caption);
      const screen::Attr attr = static_cast<int>(m) == open ? text_attr_ : bar_attr_;
      tk_.Write(kBarRow, menu.col, caption, attr);
      // The caption's first byte is redrawn in the hot colour; MenuBar matches letters against
      // that byte.
      tk_.Write(kBarRow, menu.col, caption.substr(0, 1), hot_attr_);
    }
  }

  void Tell(const std::string& utf8) { notice_ = Cp850(utf8); }

  // A text asked on the last row; nullopt for Esc.
  std::optional<std::string> Ask(const std::string& prompt_utf8, size_t width, bool upper,
                                 bool digits = false, std::string value = "", int row = kPromptRow,
                                 int col = 0) {
    // Returns the value as typed, untrimmed and at most width bytes. upper turns letters to
    // capitals and digits drops any byte that is not 0 to 9. Callers pass a width of 2 or more,
    // since the cursor column uses width - 1.
    const std::string prompt = Cp850(prompt_utf8);
    // A prefilled value is replaced by the first character typed, but Backspace edits it instead.
    bool fresh = !value.empty();  // the first character typed replaces a value shown
    for (;;) {
      // Only the prompt row is cleared and labelled here; on other rows the caller draws the
      // label.
      if (row == kPromptRow) {
        tk_.Fill(kPromptRow, 0, kPromptRow, kCols - 1, ' ', text_attr_);
        tk_.Write(kPromptRow, col, prompt, text_attr_);
      }
      // The field starts one column after the prompt, or at col itself when there is no prompt.
      const int at = col + static_cast<int>(prompt.size()) + (prompt.empty() ? 0 : 1);
      std::string shown = value;
      shown.resize(width, ' ');
      tk_.Write(row, at, shown, bar_attr_);
      tk_.SetCursor(row, at + static_cast<int>(std::min(value.size(), width - 1)));
      tk_.ShowCursor(true);
      tk_.Flush();
      const Key k = tk_.RawKey();
      if (k.type == KeyType::kEsc) return std::nullopt;
      if (k.type == KeyType::kEnter) return value;
      if (k.type == KeyType::kBackspace) {
        if (!value.empty()) value.pop_back();
        fresh = false;
      } else if (k.is_char()) {
        if (fresh) value.clear();
        fresh = false;
        // Once the value is full, further characters are ignored.
        if (value.size() >= width) continue;
        const uint8_t c = upper ? k.upper_byte() : k.byte();
        if (!digits || (c >= '0' && c <= '9')) value += static_cast<char>(c);
      }
    }
  }

  bool AskYesNo(const std::string& question_utf8) {
    tk_.Fill(kPromptRow, 0, kPromptRow, kCols - 1, ' ', text_attr_);
    tk_.Write(kPromptRow, 0, Cp850(question_utf8) + "(S/N)", text_attr_);
    tk_.Flush();
    for (;;) {
      const Key k = tk_.RawKey();
      // Esc counts as no; keys other than S and N are ignored.
      if (k.type == KeyType::kEsc || k.upper_byte() == 'N') return false;
      if (k.upper_byte() == 'S') return true;
    }
  }

  // ---- keys ----
  void Handle(const Key& k) {
    switch (k.type) {
      case KeyType::kF:
        if (k.code == 10) MenuBar(std::nullopt);
        return;
      case KeyType::kAlt:
        if (k.code == 'A') MenuBar(kFiles);
        if (k.code == 'E') MenuBar(kEditing);
        if (k.code == 'H') MenuBar(kGuide);
        if (k.code == 'I') area_.ToggleInsert();
        return;
      case KeyType::kIns: area_.ToggleInsert(); return;
      case KeyType::kUp: area_.Up(); return;
      case KeyType::kDown: area_.Down(); return;
      case KeyType::kLeft: area_.Left(); return;
      case KeyType::kRight: area_.Right(); return;
      case KeyType::kCtrlLeft: area_.WordLeft(); return;
      case KeyType::kCtrlRight: area_.WordRight(); return;
      case KeyType::kHome: area_.RowStart(); return;
      case KeyType::kEnd: area_.RowEnd(); return;
      // Ctrl-Home and Ctrl-End go to the first and last text rows of the window, keeping the
      // column.
      case KeyType::kCtrlHome: area_.MoveToRow(first_row_, area_.CursorColumn()); return;
      case KeyType::kCtrlEnd:
        area_.MoveToRow(first_row_ + kTextRows - 1, area_.CursorColumn());
        return;
      case KeyType::kPgUp:
        // PgUp stops at the top; with 20 text rows, row 15 goes to 0 and row 30 to 10.
        area_.MoveToRow(area_.CursorRow() > kTextRows ? area_.CursorRow() - kTextRows : 0,
                        area_.CursorColumn());
        return;
      case KeyType::kPgDn: area_.MoveToRow(area_.CursorRow() + kTextRows, area_.CursorColumn()); return;
      case KeyType::kCtrlPgUp: area_.Top(); return;
      case KeyType::kCtrlPgDn: area_.Bottom(); return;
      case KeyType::kEnter: area_.Enter(); return;
      case KeyType::kDel: area_.Delete(); return;
      case KeyType::kBackspace: area_.Backspace(); return;
      case KeyType::kTab: area_.Tab(); return;
      case KeyType::kCtrl:
        switch (k.code) {
          case 'E': area_.Up(); break;
          case 'X': area_.Down(); break;
          case 'S': area_.Left(); break;
          case 'D': area_.Right(); break;
          case 'A': area_.WordLeft(); break;
          case 'F': area_.WordRight(); break;
          case 'Y': area_.DeleteRow(); break;
          case 'T': area_.DeleteWord(); break;
          default: break;
        }
        return;
      case KeyType::kChar: area_.Type(static_cast<char>(k.byte())); return;
      default: return;
    }
  }

  // ---- the menu bar ----
  // The bar from menu `open` (its list shown) or, without one, the bar alone
  // on its first caption.
  void MenuBar(std::optional<int> open) {
    // Works in two states. Without a list shown, arrows, Home and End move along the bar, and
    // Enter, Down or a caption's first letter drops that menu's list.
    const int count = static_cast<int>(Menus().size());
    int current = open.value_or(0);
    bool dropped = open.has_value();
    for (;;) {
      Draw();
      DrawBar(current);
      if (!dropped) {
        tk_.Flush();
        const Key k = tk_.RawKey();
        if (k.type == KeyType::kEsc) return;
        if (k.type == KeyType::kLeft) current = (current + count - 1) % count;
        if (k.type == KeyType::kRight) current = (current + 1) % count;
        if (k.type == KeyType::kHome) current = 0;
        if (k.type == KeyType::kEnd) current = count - 1;
        if (k.type == KeyType::kEnter || k.type == KeyType::kDown) dropped = true;
        for (int m = 0; m < count && k.is_char(); ++m) {
          // The typed key is compared in capitals, so 'e' also opens Edição.
          if (Cp850(Menus()[m].caption)[0] == static_cast<char>(k.upper_byte())) {
            current = m;
            dropped = true;
          }
        }
        continue;
      }
      const std::pair<int, int> picked = DropDown(current);
      if (picked.first == 0) {
        // Act returns true only when Abrir gets no file, and the menu then stays open; every other
        // action returns to the text.
        if (!Act(current, picked.second)) return;
        dropped = true;  // an action that gave up returns to its menu
        continue;
      }
      if (picked.first == 2) return;  // Esc
      // The list stays dropped while moving to the neighbour menu, wrapping at either end: Left
      // from Arquivos opens Imprime.
      current = (current + count + picked.second) % count;
    }
  }

  // The list of menu `m`: {0, item} chosen, {1, -1/+1} to the neighbour
  // menu, {2, 0} Esc.
  std::pair<int, int> DropDown(int m) {
    // The box is the longest CP850 item plus four columns wide. It starts just under the bar, with
    // one item per row inside the frame.
    const Menu& menu = Menus()[m];
    const int n = static_cast<int>(menu.items.size());
    int width = 0;
    for (const char* item : menu.items) width = std::max(width, static_cast<int>(Cp850(item).size()));
    const int left = menu.col - 1, top = kBarRow + 1;
    int current = 0;
    for (;;) {
      tk_.Fill(top, left, top + n + 1, left + width + 3, ' ', bar_attr_);
      tk_.Frame(top, left, top + n + 1, left + width + 3, bar_attr_);
      for (int i = 0; i < n; ++i) {
        const std::string item = Cp850(menu.items[i]);
        std::string shown = " " + item;
        shown.resize(static_cast<size_t>(width + 2), ' ');
        tk_.Write(top + 1 + i, left + 1, shown, i == current ? text_attr_ : bar_attr_);
        // Every item here has an ASCII capital, and find locates it in the converted text so it
        // can be drawn in the hot colour.
        const size_t hot = item.find(HotLetter(menu.items[i]));
        tk_.Write(top + 1 + i, left + 2 + static_cast<int>(hot), std::string(1, item[hot]),
                  hot_attr_);
      }
      tk_.Flush();
      const Key k = tk_.RawKey();
      switch (k.type) {
        case KeyType::kEsc: return {2, 0};
        case KeyType::kLeft: return {1, -1};
        case KeyType::kRight: return {1, 1};
        case KeyType::kUp: current = (current + n - 1) % n; break;
        case KeyType::kDown: current = (current + 1) % n; break;
        case KeyType::kHome: current = 0; break;
        case KeyType::kEnd: current = n - 1; break;
        case KeyType::kEnter: return {0, current};
        default:
          // A hot letter, matched in capitals, chooses its item at once without Enter.
          for (int i = 0; i < n && k.is_char(); ++i) {
            if (HotLetter(menu.items[i]) == static_cast<char>(k.upper_byte())) return {0, i};
          }
      }
    }
  }

  // Runs item `item` of menu `m`; false when the editor goes back to the text
  // (true: back to the menu).
  bool Act(int m, int item) {
    // Act follows item order: Arquivos has open, new, save, save as and leave; Edição has search,
    // search again, insert field and format. Help's first item is the keys guide, and Imprime's
    // second item prints merged.
    switch (m) {
      case kFiles:
        switch (item) {
          case 0: return !ChooseAndOpen();
          case 1: New(); return false;
          case 2: Save(); return false;
          case 3: SaveAs(); return false;
          default: Leave(); return false;
        }
      case kEditing:
        switch (item) {
          case 0: Search(false); return false;
          case 1: Search(true); return false;
          case 2: InsertField(); return false;
          default: Format(); return false;
        }
      case kGuide:
        Guide(item == 0);
        return false;
      default:
        PrintText(item == 1);
        return false;
    }
  }

  // ---- files ----
  void Open(const std::string& name) {
    // file_ changes before loading. A template that cannot be loaded gives empty text with the
    // default layout and no message.
    file_ = name;
    Result<print::LetterTemplate> t =
        print::LoadTemplate(ports_.env, platform::JoinPath(ports_.folder, core::Cp850ToUtf8(name)));
    layout_ = t.ok() ? t->layout : print::LetterLayout{};
    // The text is wrapped at the layout width, and the view returns to the top left.
    area_ = screen::TextArea(t.ok() ? t->text : "", layout_.width);
    first_row_ = first_col_ = 0;
  }

  // ESCOL_CART at row 2, column 15; false when none was chosen.
  bool ChooseAndOpen() {
    // Lists the .txt files of the template folder. An empty choice or a refused name returns
    // false, and the menu stays open.
    const std::string chosen = screen::ChooseName(
        tk_, print::FilesWithExtension(ports_.env, ports_.folder, ".txt", false), 2, 15);
    if (chosen.empty()) return false;
    std::optional<std::string> name = print::TemplateFileName(Cp850(chosen));
    if (!name) return false;
    Open(*name);
    return true;
  }

  // "Nome da Carta:" (8 characters, upper case); nullopt for Esc, an empty
  // answer or a name that is no plain file name (said so).
  std::optional<std::string> AskName() {
    // Esc and an empty answer return with no message; only a refused name or a name holding a dot
    // is reported.
    std::optional<std::string> typed = Ask("Nome da Carta:", 8, true);
    if (!typed) return std::nullopt;
    std::string name = *typed;
    // Trailing blanks go, so "CARTA   " becomes "CARTA" and all blanks become empty.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) return std::nullopt;
    std::optional<std::string> file = print::TemplateFileName(name + ".TXT");
    if (!file || name.find('.') != std::string::npos) {
      Tell("Nome de carta inválido: use só letras e números");
      return std::nullopt;
    }
    return file;
  }

  void New() {
    std::optional<std::string> name = AskName();
    if (!name) return;
    file_ = *name;
    layout_ = print::LetterLayout{};
    // A new letter wraps at 80 columns.
    layout_.width = 80;
    area_ = screen::TextArea("", layout_.width);
    first_row_ = first_col_ = 0;
  }

  void Save() {
    // An unchanged text is not written; a successful save clears the changed flag so the next save
    // reports no change.
    if (!area_.changed()) {
      Tell("O arquivo não foi modificado. Não será gravado.");
      return;
    }
    tk_.Fill(kPromptRow, 0, kPromptRow, kCols - 1, ' ', text_attr_);
    tk_.Write(kPromptRow, 0, "Gravando " + file_, text_attr_);
    tk_.Flush();
    const Status st = print::SaveTemplate(
        ports_.env, platform::JoinPath(ports_.folder, core::Cp850ToUtf8(file_)),
        {layout_, area_.Text()});
    if (!st.ok()) {
      Tell("Erro na gravação");
      return;
    }
    area_.set_changed(false);
    Tell("Gravação OK");
  }

  void SaveAs() {
    std::optional<std::string> name = AskName();
    if (!name) return;
    file_ = *name;
    // Marks the text changed so Save writes it under the new name even when unedited.
    area_.set_changed(true);
    Save();
  }

  void Leave() {
    if (!AskYesNo("Sair do Editor ? ")) return;
    // The save question is asked only for a changed text. done_ then ends Run's loop whether or
    // not the save worked.
    if (area_.changed() && AskYesNo("O arquivo " + core::Cp850ToUtf8(file_) + " foi modificado. Gravar?")) {
      Save();
    }
    done_ = true;
  }

  // ---- editing ----
  void Search(bool again) {
    // A new search trims blanks at both ends, so "  carta " searches for "carta"; an answer of
    // blanks alone keeps the previous search.
    if (!again) {
      std::optional<std::string> what = Ask("Buscar por:", 64, false);
      if (!what) return;
      std::string s = *what;
      s.erase(s.find_last_not_of(' ') + 1);
      s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
      if (s.empty()) return;
      last_search_ = s;
    }
    // Search again before any search does nothing.
    if (last_search_.empty()) return;
    Tell(area_.Find(last_search_, again) ? "Busca OK." : "Texto não encontrado.");
  }

  // The 43 fields in a window; the number asked inserts one.
  void InsertField() {
    const std::vector<std::string>& names = print::MergeFieldNames();
    constexpr int kPerColumn = 11, kColumnWidth = 16, kTop = 4, kLeft = 6;
    // Fields fill columns of 11 from top to bottom, each column 16 wide. Index 12, labelled 13,
    // lands at row 6 and column 24.
    const int bottom = kTop + kPerColumn + 3, right = kLeft + 4 * kColumnWidth + 2;
    tk_.Fill(kTop, kLeft, bottom, right, ' ', bar_attr_);
    tk_.Frame(kTop, kLeft, bottom, right, bar_attr_, " Campos ");
    for (size_t i = 0; i < names.size(); ++i) {
      char label[32];
      std::snprintf(label, sizeof label, "%02zu %s", i + 1, names[i].c_str());
      tk_.Write(kTop + 1 + static_cast<int>(i) % kPerColumn,
                kLeft + 2 + static_cast<int>(i) / kPerColumn * kColumnWidth, label, bar_attr_);
    }
    const std::string prompt = "Informe o número";
    tk_.Write(bottom - 1, kLeft + 2, Cp850(prompt), bar_attr_);
    std::optional<std::string> typed =
        Ask("", 2, false, true, "", bottom - 1, kLeft + 2 + static_cast<int>(Cp850(prompt).size()));
    if (!typed || typed->empty()) return;
    const int n = std::atoi(typed->c_str());
    if (n < 1 || n > print::kMergeFieldCount) return;
    area_.InsertText(std::string(" ") + print::kFieldOpen + names[n - 1] + print::kFieldClose + " ");
  }

  // The page layout dialog.
  void Format() {
    const char* const labels[] = {"Margem Esquerda  :", "Margem Direita   :",
                                  "Largura Total    :", "Margem Superior  :",
                                  "Margem Inferior  :", "Tamanho da Página:"};
    // The third value shows the total width, text plus both margins. Left 5, right 5 and width 70
    // show as 80, and typing 90 there gives a width of 80.
    int values[] = {layout_.left, layout_.right, layout_.width + layout_.left + layout_.right,
                    layout_.top, layout_.bottom, layout_.page_length};
    constexpr int kTop = 7, kLeft = 18, kBottom = kTop + 9, kRight = kLeft + 42;
    for (;;) {
      tk_.Fill(kTop, kLeft, kBottom, kRight, ' ', bar_attr_);
      tk_.Frame(kTop, kLeft, kBottom, kRight, bar_attr_, " Formata texto ");
      for (int i = 0; i < 6; ++i) {
        char value[8];
        std::snprintf(value, sizeof value, "%3d", values[i]);
        tk_.Write(kTop + 2 + i, kLeft + 2, Cp850(labels[i]), bar_attr_);
        tk_.Write(kTop + 2 + i, kLeft + 22, value, bar_attr_);
        tk_.Write(kTop + 2 + i, kLeft + 27, i < 3 ? "colunas" : "linhas", bar_attr_);
      }
      // Each value is asked in turn, prefilled. Enter keeps the shown value, and Esc at any value
      // drops all six.
      for (int i = 0; i < 6; ++i) {
        std::optional<std::string> typed =
            Ask("", 3, false, true, std::to_string(values[i]), kTop + 2 + i, kLeft + 21);
        if (!typed) return;  // Esc: the layout stays as it was
        // An emptied value counts as 0.
        values[i] = typed->empty() ? 0 : std::atoi(typed->c_str());
      }
      print::LetterLayout l;
      l.left = values[0];
      l.right = values[1];
      l.width = values[2] - values[0] - values[1];
      l.top = values[3];
      l.bottom = values[4];
      l.page_length = values[5];
      // A refused layout shows the reason and beeps, then asks all six again starting from the
      // values typed.
      if (std::optional<std::string> why = print::LayoutError(l)) {
        tk_.Fill(kPromptRow, 0, kPromptRow, kCols - 1, ' ', text_attr_);
        tk_.Write(kPromptRow, 0, Cp850(*why), text_attr_);
        tk_.Beep();
        continue;
      }
      // An accepted layout rewraps the text at the new width, marks it changed and scrolls back to
      // column 0.
      layout_ = l;
      area_.set_width(l.width);
      area_.set_changed(true);
      first_col_ = 0;
      return;
    }
  }

  // ---- guide and printing ----
  void Guide(bool keys) {
    // Waits for any key; Run's next Draw repaints the editor over the guide.
    tk_.Fill(0, 0, screen::kScreenRows - 1, kCols - 1, ' ', text_attr_);
    int row = 2;
    if (keys) {
      for (const char* line : kKeysGuide) tk_.Write(row++, 4, Cp850(line), text_attr_);
    } else {
      for (const char* line : kMenusGuide) tk_.Write(row++, 4, Cp850(line), text_attr_);
    }
    tk_.Write(screen::kScreenRows - 1, 4, Cp850(kReturnToEditing), text_attr_);
    tk_.ShowCursor(false);
    tk_.Flush();
    (void)tk_.RawKey();
  }

  // "Texto" (merged false) or "Mala": into the terminal's NAO-DOS.TXT, which
  // the reprint option dispatches.
  void PrintText(bool merged) {
    // The output always goes to the same job file in the work folder.
    const std::string path = platform::JoinPath(ports_.work_folder, print::kJobFile);
    print::LetterTemplate t{layout_, area_.Text()};
    print::DeclarationData first;
    if (merged) {
      // Merged printing uses the variables of the first taxpayer; without a first_taxpayer port it
      // reports an empty register.
      Result<print::DeclarationData> d =
          ports_.first_taxpayer ? ports_.first_taxpayer()
                                : Result<print::DeclarationData>(Status::NotFound("sem cadastro"));
      if (!d.ok()) {
        Tell("Nenhum contribuinte no cadastro para a mala direta");
        return;
      }
      first = std::move(d).value();
    }
    Result<std::unique_ptr<print::PrintOutput>> out = print::PrintOutput::Create(ports_.env, path);
    if (!out.ok()) {
      Tell("Erro ao iniciar a impressão: " + out.status().ToString());
      return;
    }
    if (merged) {
      print::PrintMerged(**out, t, first.vars, ports_.rates);
    } else {
      print::PrintTemplate(**out, t);
    }
    // The message depends on Close's status, so a failure when finishing the file is still shown.
    const Status closed = (*out)->Close();
    Tell(closed.ok() ? "Impresso em NAO-DOS.TXT (Imprime a última impressão NAO-DOS)"
                     : "Erro na impressão: " + closed.ToString());
  }

  screen::Toolkit& tk_;
  // The ports must outlive the editor; EDITEXT keeps the editor within its own scope.
  const LetterEditorPorts& ports_;
  screen::Attr text_attr_, bar_attr_, hot_attr_;
  std::string file_;
  print::LetterLayout layout_;
  screen::TextArea area_;
  // Scroll offsets in display rows and columns, kept in step with the cursor by Draw.
  size_t first_row_ = 0, first_col_ = 0;
  std::string notice_;
  std::string last_search_;
  bool done_ = false;
};

}  // namespace

// Clears F1, F10 and Alt A and the menu key, and saves the whole screen first. Because the editor
// is destroyed before the restore, the screen, the cursor, the menu key and each earlier key
// action return as they were.
void EDITEXT(screen::Toolkit& tk, const LetterEditorPorts& ports, const std::string& file) {
  // F1, F10, Alt A and the menu key do nothing of the main window's while the
  // editor runs; they get their actions back afterwards.
  std::vector<std::pair<Key, screen::Toolkit::KeyAction>> saved;
  for (const Key k : {Key::F(1), Key::F(10), Key::Alt('A')}) {
    // BindKey returns the action it replaces, and that action is kept for the restore.
    saved.emplace_back(k, tk.BindKey(k, nullptr));
  }
  const Key menu_key = tk.menu_key();
  tk.set_menu_key(Key());
  const screen::SavedRegion under = tk.Save(0, 0, screen::kScreenRows - 1, kCols - 1);
  {
    LetterEditor editor(tk, ports);
    editor.Run(file);
  }
  tk.Restore(under);
  tk.SetBlockCursor(false);
  tk.ShowCursor(false);
  tk.set_menu_key(menu_key);
  for (auto& [k, action] : saved) (void)tk.BindKey(k, std::move(action));
  tk.Flush();
}

void RegisterLetterEditor(ActionRegistry& registry, Station& st) {
  registry.Register(53, [&st](ActionContext&) {
    // The ports are built anew on each run, so they use the station's folders and rates as they
    // are at that moment.
    LetterEditorPorts ports{st.env, st.ctx.installation_folder, st.ctx.work_folder,
                            declaration::FeeRatesOf(st.installation), {}};
    ports.first_taxpayer = [&st]() -> Result<print::DeclarationData> {
      // Takes the first taxpayer of the full list; an empty list gives NotFound, which PrintText
      // reports.
      DODU_ASSIGN_OR_RETURN(std::vector<print::RunTaxpayer> all,
                            declaration::RunTaxpayerList(st.ctx, st.areas, print::Whom::kAll,
                                                         false, print::report::kLetter, 1));
      if (all.empty()) return Status::NotFound("cadastro vazio");
      return declaration::LoadForPrinting(st.ctx, st.areas, all.front(), std::nullopt);
    };
    EDITEXT(st.tk, ports, "");
    return true;
  });
}

}  // namespace dodu::shell
