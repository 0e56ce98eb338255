/*
 * Builds two 256-entry tables over code page 850 bytes, each once on first use: a byte's weight in
 * the national order, and a byte's base letter. The sort keys and CompareNational read the
 * weights, and the sort letters read the base-letter table. Both tables are function-local
 * statics, so the language runs each build once, even when several threads call in.
 */
#include "core/collation.h"

#include <array>
#include <vector>

#include "core/codepage.h"

namespace dodu::core {
namespace {

// The letters of the order, each accented one right after its base letter.
constexpr std::string_view kCapitals = "AÁÀÂÃÄBCÇDEÉÈÊFGHIÍÌÎÏJKLMNÑOÓÒÔÕÖPQRSTUÚÙÛÜVWXYZ";
constexpr std::string_view kSmall = "aáàâãäbcçdeéèêfghiíìîïjklmnñoóòôõöpqrstuúùûüvwxyz";

// The order runs: non-letters below 'A', the capitals in kCapitals order, non-letters from 'A' up
// to 'a', the small letters, then the remaining non-letters. So 'A' (0x41) weighs 0x41, and Á,
// right after it, weighs 0x42.
std::array<uint8_t, 256> BuildWeights() {
  const std::string capitals = Cp850(kCapitals);
  const std::string small = Cp850(kSmall);
  std::array<bool, 256> letter{};
  for (char c : capitals + small) letter[static_cast<uint8_t>(c)] = true;

  // The bytes in the order they sort; a byte's weight is its place here.
  std::vector<uint8_t> order;
  // Letters are skipped here because `letters` places them; the accented ones lie above 0x7F,
  // inside the last range.
  auto others = [&](int from, int to) {
    for (int b = from; b < to; ++b) {
      if (!letter[static_cast<size_t>(b)]) order.push_back(static_cast<uint8_t>(b));
    }
  };
  auto letters = [&](const std::string& run) {
    for (char c : run) order.push_back(static_cast<uint8_t>(c));
  };
  others(0, 'A');
  letters(capitals);
  others('A', 'a');
  letters(small);
  others('a', 256);

  std::array<uint8_t, 256> weight{};
  for (size_t i = 0; i < order.size(); ++i) weight[order[i]] = static_cast<uint8_t>(i);
  return weight;
}

const std::array<uint8_t, 256>& Weights() {
  static const std::array<uint8_t, 256> table = BuildWeights();
  return table;
}

// Base letters of U+00C0..U+00FF; '_' keeps the character (Æ, Ð, ×, Þ, ß...).
constexpr std::string_view kLatin1Base =
    "AAAAAA_CEEEEIIII_NOOOOO_OUUUUY__aaaaaa_ceeeeiiii_nooooo_ouuuuy_y";
static_assert(kLatin1Base.size() == 64);

// Goes through Unicode: a byte whose code point falls in U+00C0..U+00FF takes the base letter at
// that offset, e.g. 0x87 (ç, U+00E7, offset 39) gives 'c'. Any other byte stays itself.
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

}  // namespace

uint8_t Cp850SortWeight(uint8_t byte) { return Weights()[byte]; }

std::string Cp850SortKey(std::string_view text) {
  std::string out(text);
  const auto& w = Weights();
  for (char& c : out) c = static_cast<char>(w[static_cast<uint8_t>(c)]);
  return out;
}

uint8_t Cp850SortLetter(uint8_t byte) { return SortLetters()[byte]; }

std::string Cp850SortLetters(std::string_view text) {
  std::string out(text);
  const auto& t = SortLetters();
  for (char& c : out) c = static_cast<char>(t[static_cast<uint8_t>(c)]);
  return out;
}

// AMÉRICO sorts before AMPARO: at the third byte É weighs less than P, because it follows E among
// the capitals.
int CompareNational(std::string_view a, std::string_view b) {
  const auto& w = Weights();
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = w[static_cast<uint8_t>(a[i])];
    const uint8_t y = w[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace dodu::core
