// Key scripts for the pure editing tests: "12{Left}3" is '1', '2', Left, '3'.
#ifndef DODU_TESTS_SCREEN_EDIT_TESTUTIL_H_
#define DODU_TESTS_SCREEN_EDIT_TESTUTIL_H_

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "core/decimal.h"
#include "screen/edit_value.h"
#include "screen/keys.h"

namespace dodu::screen::testing {

// A number value from its text.
inline EditValue Num(const char* text) { return *core::Decimal::Parse(text); }

// The script is converted from UTF-8 to cp850 first, so a character written as several UTF-8 bytes
// still becomes a single Char key. A name in braces goes through ParseKey, and a name it does not
// know throws with the whole script in the message.
inline std::vector<Key> Keys(std::string_view script) {
  std::vector<Key> keys;
  std::string bytes = core::Utf8ToCp850(script);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '{') {
      size_t end = bytes.find('}', i);
      std::optional<Key> k = ParseKey(std::string_view(bytes).substr(i + 1, end - i - 1));
      if (!k) throw std::invalid_argument("bad key in script: " + std::string(script));
      keys.push_back(*k);
      // Jumps to the '}', so the loop's ++i resumes after the braces.
      i = end;
    } else {
      // The cast to uint8_t keeps bytes above 0x7f from being sign-extended into negative values.
      keys.push_back(Key::Char(static_cast<uint8_t>(bytes[i])));
    }
  }
  return keys;
}

}  // namespace dodu::screen::testing

#endif  // DODU_TESTS_SCREEN_EDIT_TESTUTIL_H_
