/*
 * Reads, writes, wraps and prints letter templates. ParseTemplate reads the 19-byte header field
 * by field through HeaderNumber and takes it only when LayoutError accepts the layout.
 * FormatTemplate writes the same fields back through RightAligned, but only for a layout other
 * than the default. WrapText makes the printed lines: Expanded turns tabs into blanks, and
 * WrapLine cuts each line at the starts core::WrapStarts gives. Both PrintTemplate and
 * TemplateAsText use those lines. TemplateFileName turns a typed name into a bare file name, and
 * the file functions go through platform to resolve and write paths.
 */
#include "print/letter_template.h"

#include <algorithm>
#include <cctype>

#include "core/word_wrap.h"
#include "platform/paths.h"

namespace dodu::print {
namespace {

constexpr char kHeadMark[] = "\xB2\xB3";
constexpr char kTailMark[] = "\xB3\xB2";
constexpr int kTabSize = 4;

// A header field: blanks, then at least one digit, nothing else.
std::optional<int> HeaderNumber(std::string_view field) {
  // Leading blanks are skipped. An all-blank field is rejected, and so is any non-digit after the
  // first digit. Example: " 12" gives 12, but "1 2" gives nullopt.
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return std::nullopt;
  int n = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    n = n * 10 + (field[i] - '0');
  }
  return n;
}

std::string RightAligned(int n, size_t width) {
  std::string s = std::to_string(n);
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// The line with its tabs expanded and its trailing blanks dropped.
std::string Expanded(std::string_view line) {
  std::string s;
  for (char c : line) {
    if (c == '\t') {
      // A tab pads to the next multiple of 4, counted on the expanded text. At column 5 it adds 4
      // - 5 % 4 = 3 blanks; at column 4 it adds a full 4.
      s.append(kTabSize - s.size() % kTabSize, ' ');
    } else {
      s += c;
    }
  }
  // For an all-blank string npos + 1 wraps to 0, so the whole string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

void WrapLine(const std::string& line, size_t width, std::vector<std::string>& out) {
  const std::vector<size_t> starts = core::WrapStarts(line, width);
  for (size_t i = 0; i < starts.size(); ++i) {
    // Each piece runs from its start to the next start. Cutting its trailing blanks drops the
    // blank at the break.
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : line.size();
    std::string piece = line.substr(starts[i], end - starts[i]);
    piece.erase(piece.find_last_not_of(' ') + 1);
    out.push_back(std::move(piece));
  }
}

}  // namespace

std::optional<std::string> LayoutError(const LetterLayout& l) {
  if (l.left < 0 || l.right < 0 || l.top < 0 || l.bottom < 0) {
    return "As margens não podem ser negativas";
  }
  // The limits follow the header: three digits for the margins and the width, two for the page
  // length, top and bottom.
  if (l.left > 999 || l.right > 999) return "As margens vão até 999 colunas";
  if (l.width < 1) return "A largura total deve passar das margens esquerda e direita";
  if (l.width > 999) return "A largura do texto vai até 999 colunas";
  if (l.page_length > 99 || l.top > 99 || l.bottom > 99) {
    return "A página e as margens superior e inferior vão até 99 linhas";
  }
  // Example: top 3 and bottom 3 need a page of at least 7 lines, so BodyLines is at least 1.
  if (l.page_length < l.top + l.bottom + 1) {
    return "A página deve ter mais linhas que as margens superior e inferior";
  }
  return std::nullopt;
}

LetterTemplate ParseTemplate(std::string_view bytes) {
  LetterTemplate t;
  if (bytes.size() >= kTemplateHeaderSize && bytes.substr(0, 2) == kHeadMark &&
      bytes.substr(17, 2) == kTailMark) {
    const std::optional<int> left = HeaderNumber(bytes.substr(2, 3));
    const std::optional<int> right = HeaderNumber(bytes.substr(5, 3));
    const std::optional<int> width = HeaderNumber(bytes.substr(8, 3));
    const std::optional<int> page = HeaderNumber(bytes.substr(11, 2));
    const std::optional<int> top = HeaderNumber(bytes.substr(13, 2));
    const std::optional<int> bottom = HeaderNumber(bytes.substr(15, 2));
    if (left && right && width && page && top && bottom) {
      const LetterLayout l{*left, *right, *width, *page, *top, *bottom};
      // A well-formed header that LayoutError rejects is not dropped: it stays in the text, under
      // the default layout.
      if (!LayoutError(l)) {
        t.layout = l;
        t.text = std::string(bytes.substr(kTemplateHeaderSize));
        return t;
      }
    }
  }
  t.text = std::string(bytes);
  return t;
}

std::string FormatTemplate(const LetterTemplate& t) {
  if (t.layout.IsDefault()) return t.text;
  const LetterLayout& l = t.layout;
  // Each number is padded to its field's width. Example: left 5 becomes "  5" and a page of 66
  // becomes "66".
  return std::string(kHeadMark) + RightAligned(l.left, 3) + RightAligned(l.right, 3) +
         RightAligned(l.width, 3) + RightAligned(l.page_length, 2) + RightAligned(l.top, 2) +
         RightAligned(l.bottom, 2) + kTailMark + t.text;
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> out;
  const size_t w = static_cast<size_t>(std::max(1, width));
  size_t start = 0;
  // The <= lets an empty text, or a text ending in a line end, reach its final position once.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The text's final line end ends its last line; it opens no empty one.
    if (last && line.empty() && start > 0) break;
    WrapLine(Expanded(line), w, out);
    if (last) break;
    start = end + 1;
  }
  return out;
}

void PrintTemplate(PrintOutput& out, const LetterTemplate& t) {
  if (t.text.empty()) return;
  const LetterLayout& l = t.layout;
  // A parsed layout always has at least one body line; the max keeps other layouts from putting
  // zero lines on a page.
  const int body = std::max(1, l.BodyLines());
  if (out.row() != 0 || out.col() != 0) out.Eject();
  int on_page = 0;
  for (const std::string& line : WrapText(t.text, l.width)) {
    if (on_page == body) {
      // A full body: the next line goes on a new sheet, also when the top
      // margin is 0 and moving up a row would not start one.
      out.Eject();
      on_page = 0;
    }
    // The row is counted from the top of the sheet: line n of a page goes to row top + n.
    out.Say(l.top + on_page, l.left, line);
    ++on_page;
  }
}

std::string TemplateAsText(const LetterTemplate& t) {
  std::string s;
  if (t.text.empty()) return s;
  for (const std::string& line : WrapText(t.text, t.layout.width)) s += line + "\r\n";
  return s;
}

std::optional<std::string> TemplateFileName(std::string_view typed) {
  std::string name(typed);
  name.erase(name.find_last_not_of(' ') + 1);
  // If nothing but blanks was typed, the name is already empty here; min keeps the erase position
  // within its size.
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  // ".." is rejected anywhere, also inside a name such as "a..b".
  if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return std::nullopt;
    // Only ASCII A to Z are lowered; accented letters of code page 850 stay as typed.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Any dot counts as an extension, so "carta.v2" stays as it is.
  if (name.find('.') == std::string::npos) name += ".txt";
  return name;
}

Result<LetterTemplate> LoadTemplate(platform::Env& env, const std::string& path) {
  DODU_ASSIGN_OR_RETURN(std::string resolved, platform::ResolveExisting(env, path));
  DODU_ASSIGN_OR_RETURN(std::string bytes, platform::ReadWholeFile(env, resolved));
  return ParseTemplate(bytes);
}

Status SaveTemplate(platform::Env& env, const std::string& path, const LetterTemplate& t) {
  // An existing case-variant ("CARTA.TXT" for "carta.txt") is the file replaced.
  DODU_ASSIGN_OR_RETURN(std::string target, platform::ResolveForCreate(env, path));
  return platform::WriteFileAtomic(env, target, FormatTemplate(t));
}

std::vector<std::string> FilesWithExtension(platform::Env& env, const std::string& folder,
                                            std::string_view extension, bool strip) {
  std::vector<std::string> names;
  Result<std::vector<platform::DirEntry>> entries =
      platform::Glob(env, folder, "*" + std::string(extension));
  if (!entries.ok()) return names;
  for (const platform::DirEntry& e : *entries) {
    if (e.is_dir) continue;
    // The name is cut by the extension's length, not by matching its text, since the glob may
    // match another case.
    names.push_back(strip ? e.name.substr(0, e.name.size() - extension.size()) : e.name);
  }
  return names;
}

}  // namespace dodu::print
