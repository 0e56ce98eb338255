// The national order of names: how a Brazilian reader expects a list of names
// to run. Accented letters sort with their base letter (ÁGUAS DA PRATA among
// the A's, AMÉRICO before AMPARO) and Ç with C; texts that differ only in their
// accents follow the plain one. Texts are code page 850 bytes.
//
// Indexes on character keys keep the key's own bytes (what any xBase tool
// computes from the key expression) and order them by this comparison.
#ifndef DODU_CORE_COLLATION_H_
#define DODU_CORE_COLLATION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dodu::core {

// The byte a code page 850 byte sorts as: an accented letter gives its base
// letter in the same case (0xB5 Á -> 'A', 0x87 ç -> 'c'); any other byte is
// itself.
uint8_t Cp850SortLetter(uint8_t byte);

// `text` with every byte replaced by its sort letter.
std::string Cp850SortLetters(std::string_view text);

// Negative, 0 or positive as `a` sorts before, with or after `b`: the sort
// letters first, byte by byte (a shorter text that is a prefix comes first),
// then, between texts equal in that, the bytes themselves.
int CompareNational(std::string_view a, std::string_view b);

// True when `a` sorts before `b` (for std::sort).
inline bool NationalLess(std::string_view a, std::string_view b) { return CompareNational(a, b) < 0; }

}  // namespace dodu::core

#endif  // DODU_CORE_COLLATION_H_
