// The reading of the postcode service's reply: pure, over the bytes that came.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "services/internal/texts.h"
#include "services/postcode.h"

namespace dodu::services {
namespace {

// True when `body` is valid UTF-8 and holds at least one letter beyond ASCII:
// a Windows text with letters beyond ASCII is never valid UTF-8 in practice.
bool IsUtf8BeyondAscii(std::string_view body) {
  bool beyond = false;
  size_t pos = 0;
  while (pos < body.size()) {
    if (static_cast<uint8_t>(body[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (!core::DecodeUtf8(body, pos)) return false;
    beyond = true;
  }
  return beyond;
}

// The text between `<tag>` and `</tag>`; "" for `<tag/>`. nullopt when the
// element is missing, repeated, cut short or holds another element.
std::optional<std::string_view> Element(std::string_view body, const std::string& tag) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const std::string empty = "<" + tag + "/>";
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = body.find(what); at != std::string_view::npos;
         at = body.find(what, at + what.size())) {
      ++n;
    }
    return n;
  };
  const int opens = count(open), closes = count(close), empties = count(empty);
  if (opens == 0 && closes == 0 && empties == 1) return std::string_view();
  if (opens != 1 || closes != 1 || empties != 0) return std::nullopt;
  const size_t from = body.find(open) + open.size();
  const size_t to = body.find(close);
  if (to < from) return std::nullopt;
  std::string_view value = body.substr(from, to - from);
  if (value.find('<') != std::string_view::npos) return std::nullopt;
  return value;
}

// One character reference or entity at text[pos] ("&...;"), as code page 850
// bytes, advancing pos; nullopt (pos unchanged) when it is not one.
std::optional<std::string> Reference(std::string_view text, size_t& pos) {
  const size_t end = text.find(';', pos);
  if (end == std::string_view::npos || end - pos > 10) return std::nullopt;
  const std::string_view name = text.substr(pos + 1, end - pos - 1);
  std::optional<std::string> out;
  if (name == "amp") out = "&";
  else if (name == "lt") out = "<";
  else if (name == "gt") out = ">";
  else if (name == "quot") out = "\"";
  else if (name == "apos") out = "'";
  else if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    char32_t cp = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
      if (cp > 0x10FFFF) return std::nullopt;
    }
    const std::optional<uint8_t> b = core::UnicodeToCp850(cp);
    out = std::string(1, b ? static_cast<char>(*b) : '?');
  }
  if (out) pos = end + 1;
  return out;
}

// An element's bytes as code page 850: converted from the reply's character
// set, references resolved, control characters as blanks, trimmed.
std::string Decoded(std::string_view raw, bool utf8) {
  const std::string cp850 = utf8 ? core::Utf8ToCp850(raw) : core::Cp1252ToCp850(raw);
  std::string out;
  out.reserve(cp850.size());
  for (size_t pos = 0; pos < cp850.size();) {
    if (cp850[pos] == '&') {
      if (std::optional<std::string> r = Reference(cp850, pos)) {
        out += *r;
        continue;
      }
    }
    const auto b = static_cast<uint8_t>(cp850[pos]);
    out += b < 0x20 || b == 0x7F ? ' ' : cp850[pos];
    ++pos;
  }
  return internal::Trimmed(out);
}

// CONVCAR without its single blank for an empty text.
std::string PlainText(const std::string& cp850) {
  return cp850.empty() ? "" : internal::Trimmed(core::ConvCar(cp850));
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string StreetWithoutRange(std::string_view street) {
  const size_t at = street.find("- de");
  return std::string(at == std::string_view::npos ? street : street.substr(0, at));
}

bool CoversWholeCity(std::string_view result_text) {
  if (result_text.size() < 15) return false;
  std::string part = Upper(PlainText(std::string(result_text.substr(14, 5))));
  return part == "UNICO";
}

std::optional<PostcodeReply> ParsePostcodeReply(std::string_view body) {
  const bool utf8 = IsUtf8BeyondAscii(body);
  std::optional<std::string> values[7];
  static const char* const kTags[7] = {"resultado", "resultado_txt",   "uf",   "cidade",
                                       "tipo_logradouro", "logradouro", "bairro"};
  for (int i = 0; i < 7; ++i) {
    std::optional<std::string_view> raw = Element(body, kTags[i]);
    if (!raw) return std::nullopt;
    values[i] = Decoded(*raw, utf8);
  }
  PostcodeReply r;
  r.code = *values[0];
  r.text = *values[1];
  r.state = Upper(*values[2]);
  r.city = PlainText(*values[3]);
  r.city_named = *values[3];
  r.street_type = *values[4];
  r.street = StreetWithoutRange(PlainText(*values[5]));
  r.district = PlainText(*values[6]);
  if (r.code.empty()) return std::nullopt;
  if (r.code != "0" && (r.state.empty() || r.city.empty())) return std::nullopt;
  return r;
}

}  // namespace dodu::services
