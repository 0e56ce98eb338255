// The national order of names: the Portuguese order of code page 850 as the
// xBase engines of an office's other tools (report writers, table viewers)
// define it, so that they walk and seek our name indexes as we do. Each
// accented letter is a letter of its own, placed right after its base letter
// (A Á À Â Ã Ä B C Ç D E É È Ê ...), the capitals (A..Z with theirs) all
// before the small letters; a text that differs only in its accents follows
// the plain one, ÁGUAS stays among the A's (after ANZOL) and AMÉRICO comes
// before AMPARO. Bytes that are no letter keep their byte order: those below
// "A" (blanks, digits) before the capitals, those between "Z" and "a" between
// the capitals and the small letters, the rest after the small letters.
// Texts are code page 850 bytes.
//
// Indexes on character keys keep the key's own bytes (what any xBase tool
// computes from the key expression) and order them by this comparison.
#ifndef DODU_CORE_COLLATION_H_
#define DODU_CORE_COLLATION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dodu::core {

// The weight of a code page 850 byte in the national order: every byte has
// its own (0..255), so texts compare by their weights exactly as the order
// runs, and equal weights mean equal bytes.
uint8_t Cp850SortWeight(uint8_t byte);

// `text` with every byte replaced by its weight: two such keys compare with
// memcmp (and std::string's <) as their texts compare by CompareNational.
std::string Cp850SortKey(std::string_view text);

// The base letter of a code page 850 byte, for finding a name by its first
// letters (typing "A" reaches ÁGUAS): an accented letter gives its base letter
// in the same case (0xB5 Á -> 'A', 0x87 ç -> 'c'); any other byte is itself.
// Along the national order of the capitals (and of the small letters) base
// letters never go back: the A's, accented or not, before the B's.
uint8_t Cp850SortLetter(uint8_t byte);

// `text` with every byte replaced by its base letter.
std::string Cp850SortLetters(std::string_view text);

// Negative, 0 or positive as `a` sorts before, with or after `b` in the
// national order: byte by byte by their weights; a shorter text that is a
// prefix of the other comes first.
int CompareNational(std::string_view a, std::string_view b);

// True when `a` sorts before `b` (for std::sort).
inline bool NationalLess(std::string_view a, std::string_view b) { return CompareNational(a, b) < 0; }

}  // namespace dodu::core

#endif  // DODU_CORE_COLLATION_H_
