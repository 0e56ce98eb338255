#include "core/collation.h"

#include <array>

#include "core/codepage.h"

namespace dodu::core {
namespace {

// Base letters of U+00C0..U+00FF; '_' keeps the character (Æ, Ð, ×, Þ, ß...).
constexpr std::string_view kLatin1Base =
    "AAAAAA_CEEEEIIII_NOOOOO_OUUUUY__aaaaaa_ceeeeiiii_nooooo_ouuuuy_y";
static_assert(kLatin1Base.size() == 64);

std::array<uint8_t, 256> BuildSortLetters() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = static_cast<uint8_t>(b);
    const char32_t cp = Cp850ToUnicode(static_cast<uint8_t>(b));
    if (cp < 0xC0 || cp > 0xFF) continue;
    const char base = kLatin1Base[cp - 0xC0];
    if (base != '_') t[b] = static_cast<uint8_t>(base);
  }
  return t;
}

const std::array<uint8_t, 256>& SortLetters() {
  static const std::array<uint8_t, 256> table = BuildSortLetters();
  return table;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

uint8_t Cp850SortLetter(uint8_t byte) { return SortLetters()[byte]; }

std::string Cp850SortLetters(std::string_view text) {
  std::string out(text);
  const auto& t = SortLetters();
  for (char& c : out) c = static_cast<char>(t[static_cast<uint8_t>(c)]);
  return out;
}

int CompareNational(std::string_view a, std::string_view b) {
  const auto& t = SortLetters();
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = t[static_cast<uint8_t>(a[i])];
    const uint8_t y = t[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return CompareBytes(a, b);
}

}  // namespace dodu::core
