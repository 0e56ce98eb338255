// Fixtures of the import tests: official files written field by field at their
// positions. The builder knows positions only as the tests give them (never the
// reader's layout table) and fills every position it is not told about with a
// sentinel, so that a field read one place off shows.
#ifndef DODU_TESTS_IMPORT_TESTUTIL_H_
#define DODU_TESTS_IMPORT_TESTUTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/decimal.h"
#include "import/control_numbers.h"
#include "test_paths.h"
#include "platform/testutil.h"

namespace dodu::import::testing {

inline constexpr char kSentinel = '#';
inline constexpr char kCpf[] = "22222222303";  // digits are right (222.222.223-03)

// One record line of `length` characters.
class Rec {
 public:
  Rec(std::string_view type, int length, std::string_view cpf = kCpf, char fill = kSentinel)
      : text_(static_cast<size_t>(length), fill) {
    Put(1, type);
    if (!cpf.empty()) Put(3, cpf);
  }
  // Text at 1-based `start`; it must fit the line.
  Rec& Put(int start, std::string_view value) {
    EXPECT_LE(start - 1 + value.size(), text_.size()) << "fixture writes past its line";
    text_.replace(static_cast<size_t>(start - 1), value.size(), value);
    return *this;
  }
  // A number right-aligned with leading zeros in `width` digits.
  Rec& Num(int start, int width, int64_t value) {
    std::string digits = std::to_string(value);
    EXPECT_LE(digits.size(), static_cast<size_t>(width));
    return Put(start, std::string(static_cast<size_t>(width) - digits.size(), '0') + digits);
  }
  // An amount in cents: 13 digits.
  Rec& Cents(int start, int64_t cents) { return Num(start, 13, cents); }
  // A text padded with blanks to `width`.
  Rec& Text(int start, int width, std::string_view value) {
    std::string padded(value);
    padded.resize(static_cast<size_t>(width), ' ');
    return Put(start, padded);
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// The header line of a declaration of `exercise`.
inline Rec Header(int exercise, std::string_view kind = "IRPF    ") {
  Rec h("IR", 993, "", ' ');
  h.Put(1, kind).Put(9, std::to_string(exercise)).Put(13, std::to_string(exercise - 1));
  h.Put(17, "3000").Put(21, "0").Put(22, kCpf);
  h.Text(40, 53, "FULANO DE TAL");
  h.Num(124, 10, 0).Num(165, 10, 1234567890).Num(204, 10, 0);
  return h;
}

// Record 16 with a name and blanks where the reader expects digits or dates.
inline Rec Identification() {
  Rec r("16", 518);
  r.Text(14, 53, "FULANO DE TAL").Text(74, 15, "RUA").Text(89, 37, "DAS FLORES");
  r.Text(129, 6, "10").Text(135, 21, "").Text(156, 19, "CENTRO").Text(175, 8, "01001000");
  r.Text(184, 4, "7107").Text(188, 30, "SAO PAULO").Text(228, 2, "SP");
  r.Put(361, "01021970").Put(387, "1").Put(388, "N");
  return r;
}

inline Rec End() { return Rec("T9", 449); }

// An amount from its cents.
inline core::Decimal Cents(int64_t c) { return core::Decimal::FromScaled(c, 2); }

// A body record with blanks where the test writes nothing.
inline Rec Body(std::string_view type, int length) { return Rec(type, length, kCpf, ' '); }

// An asset record (type 27) of `code` with its values at the end of both years.
inline Rec Asset(int code, int64_t before, int64_t after, std::string_view text = "BEM") {
  Rec r = Body("27", 1110);
  r.Num(14, 2, code).Put(16, "0").Put(17, "105").Text(20, 512, text).Cents(532, before);
  r.Cents(545, after);
  return r;
}

// A declaration's records given the integrity numbers the official program
// writes: "T9" counts the records, every record after the header ends with its
// control number, the header carries the hash of the records from the
// identification to "T9". Files that are not declarations (no record 16 on
// line 2 or 3) are left as they are.
inline std::vector<Rec> Sealed(std::vector<Rec> recs) {
  const auto type = [](const Rec& r) { return r.str().substr(0, 2); };
  const bool declaration =
      (recs.size() > 1 && type(recs[1]) == "16") || (recs.size() > 2 && type(recs[2]) == "16");
  if (!declaration) return recs;
  size_t first = type(recs[1]) == "16" ? 1 : 2;
  std::optional<size_t> end;
  for (size_t i = 1; i < recs.size(); ++i) {
    if (type(recs[i]) == "T9") {
      end = i;
      break;
    }
  }
  if (end && recs[*end].str().size() >= 449) {
    std::vector<std::string_view> body;
    for (size_t i = 1; i < *end; ++i) body.push_back(recs[i].str());
    recs[*end].Put(14, EndRecordCounts(body));
  }
  for (size_t i = 1; i < recs.size(); ++i) {
    const size_t n = recs[i].str().size();
    if (n > kControlNumberLength)
      recs[i].Put(static_cast<int>(n - kControlNumberLength) + 1, ControlNumberFor(recs[i].str()));
  }
  if (end && recs[0].str().size() >= 111) {
    std::vector<std::string_view> hashed;
    for (size_t i = first; i <= *end; ++i) hashed.push_back(recs[i].str());
    recs[0].Put(102, HeaderHashFor(hashed));
  }
  return recs;
}

// Lines joined with line feeds, sealed as above.
inline std::string File(const std::vector<Rec>& recs) {
  std::string out;
  for (const Rec& r : Sealed(recs)) out += r.str() + "\n";
  return out;
}

// The same without the integrity numbers (left as the fixture wrote them).
inline std::string UnsealedFile(const std::vector<Rec>& recs) {
  std::string out;
  for (const Rec& r : recs) out += r.str() + "\n";
  return out;
}

inline std::string SharedDir() { return ::dodu::testing::SharedDir(); }

}  // namespace dodu::import::testing

#endif  // DODU_TESTS_IMPORT_TESTUTIL_H_
