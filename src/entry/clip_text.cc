/*
 * Holds one copy buffer that is empty, a text or a number, and converts between them. Copy
 * replaces the buffer with a cell's value. AddLine and AddValue accumulate: numbers add up, and a
 * mix turns into a CRLF-separated text block. Take hands the result out and empties it, and
 * PasteFor offers it to a field of matching kind.
 */
#include "entry/clip_text.h"

namespace dodu::entry {
namespace {

std::string TrimBlanksAndNuls(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(0, e));
}

std::string ValueLine(const core::Decimal& v) {
  std::string t = v.ToFixed(2);
  // Values are right-aligned to 12 columns and never cut: 1234.5 gives seven spaces before
  // "1234.50", then CRLF.
  if (t.size() < 12) t.insert(0, 12 - t.size(), ' ');
  return t + "\r\n";
}

}  // namespace

void ClipText::Copy(const screen::EditValue& value) {
  // Text loses trailing blanks and NULs. A blank date copies as empty text, and a logical value as
  // "T" or "F".
  if (const auto* s = std::get_if<std::string>(&value)) {
    value_ = TrimBlanksAndNuls(*s);
  } else if (const auto* d = std::get_if<core::Decimal>(&value)) {
    value_ = *d;
  } else if (const auto* date = std::get_if<core::Date>(&value)) {
    value_ = date->IsBlank() ? std::string() : date->ToDmy();
  } else {
    value_ = std::string(std::get<bool>(value) ? "T" : "F");
  }
}

void ClipText::AddLine(std::string_view description) {
  std::string line = TrimBlanksAndNuls(description) + "\r\n";
  if (is_text()) {
    value_ = text() + line;
  } else if (is_number()) {
    // A number already in the buffer becomes the first line of the text block, followed by the new
    // description.
    value_ = ValueLine(number()) + line;
  } else {
    value_ = line;
  }
}

void ClipText::AddValue(const core::Decimal& value) {
  if (is_number()) {
    // Numbers add up; on text, the value is appended as a right-aligned line.
    value_ = number() + value;
  } else if (is_text()) {
    value_ = text() + ValueLine(value);
  } else {
    value_ = value;
  }
}

std::string ClipText::Take() {
  std::string out;
  if (is_text()) out = text();
  // A number is handed out with two decimals; an empty buffer gives "".
  if (is_number()) out = number().ToFixed(2);
  Clear();
  return out;
}

std::variant<std::monostate, screen::EditValue> ClipText::PasteFor(screen::EditKind kind,
                                                                   int width) const {
  if (kind == screen::EditKind::kText && is_text()) {
    std::string t = text();
    // A buffer of several lines pastes its first line into a single field.
    size_t cr = t.find_first_of("\r\n");
    if (cr != std::string::npos) t.resize(cr);
    // A width of zero or less leaves the text neither cut nor padded.
    if (width > 0 && static_cast<int>(t.size()) > width) t.resize(width);
    if (width > 0) t.append(width - t.size(), ' ');
    return screen::EditValue(t);
  }
  if (kind == screen::EditKind::kNumber && is_number()) return screen::EditValue(number());
  // A kind mismatch, or an empty buffer, means nothing to paste.
  return std::monostate{};
}

std::vector<std::string> ClipboardLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR, LF and CRLF each end one line. For example, "a\r\nb\n\n" yields "a", "b" and "", and the
    // trailing blank line is then dropped.
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  while (!lines.empty() && TrimBlanksAndNuls(lines.back()).empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> NotePieces(std::string_view line) {
  std::vector<std::string> out;
  // An empty line still gives one empty piece, so it keeps its row.
  if (line.empty()) return {std::string()};
  for (size_t i = 0; i < line.size(); i += kNotePieceWidth) {
    out.emplace_back(line.substr(i, kNotePieceWidth));
  }
  return out;
}

}  // namespace dodu::entry
