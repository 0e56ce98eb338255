/*
 * Compiles an xBase index key expression into a tree of Node values against a table layout, then
 * turns a record's raw field bytes into the key bytes an index stores. Compile runs the
 * recursive-descent Parser, fixes the key's type and length, and records where each field sits in
 * a DBF record image. When every term reads one field in a simple way, it also records ImagePart
 * entries. Evaluate walks the tree with Eval through a RecordAccessor and encodes the result:
 * fitted text for character keys, or the sortable 8-byte double for numeric and date keys.
 * AppendImageKey builds keys straight from image bytes through the ImagePart entries and falls
 * back to EvaluateImage whenever they cannot serve.
 */
#include "store/key_expr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "core/date.h"

namespace dodu::store {

namespace {

enum class ValType { kChar, kNumeric, kDate };

enum class Op {
  kField, kStr, kStrZero, kDtos, kDtoc, kUpper, kSubstr, kLeft, kRight,
  kMonth, kYear, kDay, kConcat,
};

// A number as the xBase functions see it: value = mantissa / 10^scale.
struct Number {
  // Holds up to the 36 significant digits ParseNumber keeps, which fit a signed 128-bit integer;
  // scale counts the digits after the point, so 12.50 is mantissa 1250, scale 2.
  __int128 mantissa = 0;
  int scale = 0;
};

constexpr int64_t kJulianDayOf19700101 = 2440588;

// Spaces and NUL bytes both count as blank, and an empty view is blank too, since all_of over no
// characters is true.
bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// Reads a numeric field the way VAL() does: blanks around, an optional sign, digits
// and an optional fraction; reading stops at the first other character. Blank text
// (and garbage) is zero.
Number ParseNumber(std::string_view s, bool* valid) {
  // Walks the text once with i: leading spaces, one sign, integer digits, fraction digits after a
  // point, then trailing spaces; " -12.50 " gives mantissa -1250, scale 2, valid.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  Number n;
  bool digits = false;
  int significant = 0;  // beyond kMaxDigits the text is not a field's number
  constexpr int kMaxDigits = 36;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    if (++significant <= kMaxDigits) n.mantissa = n.mantissa * 10 + (s[i] - '0');
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      if (++significant <= kMaxDigits) {
        n.mantissa = n.mantissa * 10 + (s[i] - '0');
        ++n.scale;
      }
      digits = true;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  // Valid only when the whole text was consumed and it had a digit or was entirely blank, so "12x"
  // is invalid yet still returns 12, and a lone "-" or "." is invalid with value 0.
  bool ok = i == s.size() && (digits || IsBlank(s)) && significant <= kMaxDigits;
  if (valid) *valid = ok;
  // More than 36 digits, leading zeros included, gives zero and invalid rather than a cut
  // mantissa.
  if (significant > kMaxDigits) return Number{};
  if (neg) n.mantissa = -n.mantissa;
  return n;
}

// Writes digits least significant first, appends the sign, then reverses; the magnitude is taken
// as unsigned so the division loop sees only non-negative values.
std::string Int128ToString(__int128 v) {
  if (v == 0) return "0";
  bool neg = v < 0;
  unsigned __int128 u = neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  std::string out;
  while (u > 0) {
    out.push_back(static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  if (neg) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

// STR(n, width, decimals): rounded half away from zero, right aligned; asterisks
// when the text does not fit.
std::string FormatStr(Number n, int width, int decimals) {
  __int128 m = n.mantissa;
  int scale = n.scale;
  // Drops one decimal per pass and rounds on the dropped digit; the C++ remainder carries the sign
  // of m, so r >= 5 rounds positives up and r <= -5 rounds negatives down. Example: 1250 at scale
  // 2 with 0 decimals becomes 125, then 13.
  while (scale > decimals) {
    __int128 q = m / 10, r = m % 10;
    if (r >= 5) ++q;
    if (r <= -5) --q;
    m = q;
    --scale;
  }
  // Fewer decimals than asked are padded with zeros: 7 at scale 0 with 2 decimals becomes 700.
  while (scale < decimals) {
    m *= 10;
    ++scale;
  }
  // A value that rounds to zero has m == 0 and so prints without a minus sign.
  bool neg = m < 0;
  std::string digits = Int128ToString(neg ? -m : m);
  if (decimals > 0) {
    // Keeps one digit before the point: mantissa 5 with 2 decimals is "5", padded to "005", then
    // "0.05".
    if (static_cast<int>(digits.size()) <= decimals) {
      digits.insert(0, static_cast<size_t>(decimals + 1 - static_cast<int>(digits.size())), '0');
    }
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  if (neg) digits.insert(0, "-");
  // The minus sign counts toward the width, so -0.05 in width 4 gives "****".
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// Starts from STR's text, turns every blank and the minus into zeros, then puts the minus back in
// the first column: STR(-5,3) is " -5", giving "-05". Asterisk overflow comes back unchanged.
std::string FormatStrZero(Number n, int width, int decimals) {
  std::string s = FormatStr(n, width, decimals);
  if (!s.empty() && s[0] == '*') return s;
  bool neg = s.find('-') != std::string::npos;
  for (char& c : s) {
    if (c == ' ' || c == '-') c = '0';
  }
  if (neg) s[0] = '-';
  return s;
}

// Each byte's code page 850 upper case: a-z and the accented lower-case
// letters that have an upper-case form in the code page.
const std::array<unsigned char, 256>& Cp850UpperTable() {
  static constexpr unsigned char kPairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
      {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED},
  };
  // Built on first call from an identity map, then a-z to A-Z, then the listed lower-to-upper byte
  // pairs; as a local static it is initialised once, even under concurrent first calls.
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
    for (const auto& p : kPairs) t[p[0]] = p[1];
    return t;
  }();
  return table;
}

// STR(n, width, decimals) of a numeric field's text appended to `out`, as
// FormatStr(ParseNumber(text)) gives it, for the texts a field holds: blanks,
// a sign, at most 18 digits with an optional fraction, blanks. False, with
// nothing appended, for any other text (the caller evaluates it in full).
bool AppendStrOfField(std::string_view s, int width, int decimals, std::string& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  constexpr int kMaxFastDigits = 18;
  uint64_t m = 0;
  int digits = 0, scale = 0;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) m = m * 10 + static_cast<uint64_t>(s[i] - '0');
  if (i < n && s[i] == '.') {
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits, ++scale) {
      m = m * 10 + static_cast<uint64_t>(s[i] - '0');
    }
  }
  while (i < n && s[i] == ' ') ++i;
  // Gives up on trailing non-blank text, more than 18 digits, or a scaled value above 18 digits;
  // 18 digits stay below 10^18, well inside uint64_t, and a rounding carry adds at most one digit,
  // so the loops need no overflow check.
  if (i != n || digits > kMaxFastDigits || digits - scale + decimals > kMaxFastDigits) return false;
  // Rounded one decimal at a time, half away from zero, as FormatStr rounds.
  for (; scale > decimals; --scale) m = m / 10 + (m % 10 >= 5 ? 1 : 0);
  for (; scale < decimals; ++scale) m *= 10;
  // A negative number that rounds to zero prints as plain zero, as in FormatStr, where m becomes 0
  // and loses its sign.
  const bool negative = neg && m != 0;
  // 48 bytes hold the at most 19 digits after a carry, the point and the sign, written backwards
  // from end.
  char text[48];
  char* const end = text + sizeof text;
  char* p = end;
  // At least one digit before the point: "0.05".
  for (int k = 0; m != 0 || k <= decimals; ++k) {
    // Emits digits from the right and places the point once `decimals` digits are written; m = 5
    // with 2 decimals writes 5, 0, the point and 0, giving "0.05", and m = 0 with 0 decimals
    // writes a single "0".
    if (decimals > 0 && k == decimals) *--p = '.';
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (negative) *--p = '-';
  const size_t len = static_cast<size_t>(end - p);
  const size_t w = static_cast<size_t>(width);
  // Too long for the width: width asterisks, as FormatStr gives.
  if (len > w) {
    out.append(w, '*');
  } else {
    out.append(w - len, ' ');
    out.append(p, len);
  }
  return true;
}

// Makes byte order equal numeric order: non-negative values get the sign bit set, negative values
// have every bit inverted so larger magnitudes sort lower; 1.0 encodes to bytes starting 0xBF,
// -1.0 to bytes starting 0x40.
std::string EncodeDouble(double d) {
  if (d == 0) d = 0;  // -0 sorts with +0
  uint64_t bits = std::bit_cast<uint64_t>(d);
  if (bits & (uint64_t{1} << 63)) {
    bits = ~bits;
  } else {
    bits |= uint64_t{1} << 63;
  }
  std::string out(8, '\0');
  // Big endian, most significant byte first, so a plain byte comparison of keys sees sign and
  // exponent first.
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
  return out;
}

// Converts through decimal text such as "1250e-2" so from_chars rounds the exact decimal to the
// nearest double, 12.5; if from_chars fails, d stays 0.
double NumberToDouble(const Number& n) {
  std::string text = Int128ToString(n.mantissa) + "e-" + std::to_string(n.scale);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// Blank text, spaces or NULs, stands for the blank date; other text goes to FromDtos, whose empty
// optional marks text that is not a date.
std::optional<core::Date> ReadDate(std::string_view raw) {
  if (IsBlank(raw)) return core::Date();
  return core::Date::FromDtos(raw);
}

// Zero for the blank date and for text that is not a date; otherwise Days() offset by
// kJulianDayOf19700101.
double JulianDay(std::string_view raw) {
  auto d = ReadDate(raw);
  if (!d || d->IsBlank()) return 0;
  return static_cast<double>(d->Days() + kJulianDayOf19700101);
}

// Cuts to len bytes or pads with spaces, so the result is exactly len bytes.
std::string Fit(std::string_view s, size_t len) {
  std::string out(s.substr(0, std::min(s.size(), len)));
  out.resize(len, ' ');
  return out;
}

}  // namespace

// One node of the compiled tree: op picks the operation, type the kind of value it yields, args
// its operands, one for functions and two for kConcat.
struct KeyExpr::Node {
  Op op = Op::kField;
  ValType type = ValType::kChar;
  int length = 0;  // character and date values: their bytes
  // Index into the layout for kField nodes, used with RecordAccessor::FieldBytes and with the
  // per-field length and offset vectors alike.
  size_t field = 0;
  int a = 0, b = 0;  // width/decimals, start/len
  std::vector<Node> args;
};

namespace {

using Node = KeyExpr::Node;

// What Eval returns; only text or num means anything, according to type, and date values keep
// their raw eight bytes as text.
struct Value {
  ValType type = ValType::kChar;
  std::string text;  // character and date (raw "yyyymmdd")
  Number num;
};

// Recursive-descent parser over s_ with one cursor, pos_; lookahead goes through Peek, which skips
// whitespace first, and each failure returns a Status naming the expression. It keeps a reference
// to the layout, which must outlive Parse.
class Parser {
 public:
  Parser(std::string_view text, const Layout& layout) : s_(text), layout_(layout) {}

  Result<Node> Parse() {
    DODU_ASSIGN_OR_RETURN(Node root, Expr());
    SkipSpace();
    // Text left after a complete expression, such as a second field with no +, is an error rather
    // than ignored.
    if (pos_ != s_.size()) return Error("unexpected text");
    return root;
  }

 private:
  // Positions count from 1, at the character where pos_ stood when the error was found.
  Status Error(const std::string& what) const {
    return Status::Invalid("index key \"" + std::string(s_) + "\": " + what + " at position " +
                           std::to_string(pos_ + 1));
  }
  void SkipSpace() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  char Peek() {
    SkipSpace();
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }
  std::string Ident() {
    SkipSpace();
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
      ++pos_;
    }
    std::string id(s_.substr(start, pos_ - start));
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
  }
  // At most four digits, so stoi can neither overflow nor throw; a missing or longer number is an
  // error.
  Result<int> IntLiteral() {
    SkipSpace();
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (start == pos_ || pos_ - start > 4) return Error("a whole number was expected");
    return std::stoi(std::string(s_.substr(start, pos_ - start)));
  }
  Status Expect(char c) {
    if (Peek() != c) return Error(std::string("'") + c + "' was expected");
    ++pos_;
    return Status::Ok();
  }

  // A parenthesised Expr, a field name, or a function call; a name followed by ( is a function,
  // otherwise it is looked up as a field.
  Result<Node> Term() {
    if (Peek() == '(') {
      ++pos_;
      DODU_ASSIGN_OR_RETURN(Node inner, Expr());
      DODU_RETURN_IF_ERROR(Expect(')'));
      return inner;
    }
    std::string id = Ident();
    if (id.empty()) return Error("a field or a function was expected");
    if (Peek() != '(') return FieldNode(id);
    ++pos_;
    Node n;
    // Without a width or decimals STR gives width 10 and 0 decimals; its argument is a single
    // Term, since numbers cannot be joined with +.
    if (id == "STR" || id == "STRZERO") {
      n.op = id == "STR" ? Op::kStr : Op::kStrZero;
      DODU_ASSIGN_OR_RETURN(Node arg, Term());
      if (arg.type != ValType::kNumeric) return Error(id + "() needs a number");
      n.a = 10;
      n.b = 0;
      if (Peek() == ',') {
        ++pos_;
        DODU_ASSIGN_OR_RETURN(n.a, IntLiteral());
        if (Peek() == ',') {
          ++pos_;
          DODU_ASSIGN_OR_RETURN(n.b, IntLiteral());
        }
      }
      // Width must be 1 to kMaxKeyLength, decimals 0 to 18 and below the width, so STR(N,5,2)
      // passes and STR(N,2,2) is refused; the text length then equals the width.
      if (n.a < 1 || n.a > kMaxKeyLength || n.b < 0 || n.b > 18 || n.b >= n.a) {
        return Error(id + "() width or decimals out of range");
      }
      n.type = ValType::kChar;
      n.length = n.a;
      n.args.push_back(std::move(arg));
    } else if (id == "DTOS" || id == "DTOC" || id == "MONTH" || id == "YEAR" || id == "DAY") {
      DODU_ASSIGN_OR_RETURN(Node arg, Term());
      if (arg.type != ValType::kDate) return Error(id + "() needs a date");
      if (id == "DTOS") {
        n.op = Op::kDtos, n.type = ValType::kChar, n.length = 8;
      } else if (id == "DTOC") {
        n.op = Op::kDtoc, n.type = ValType::kChar, n.length = 10;
      } else {
        n.op = id == "MONTH" ? Op::kMonth : id == "YEAR" ? Op::kYear : Op::kDay;
        n.type = ValType::kNumeric;
      }
      n.args.push_back(std::move(arg));
    } else if (id == "UPPER" || id == "SUBSTR" || id == "LEFT" || id == "RIGHT") {
      // Text functions take a whole Expr, so UPPER(A+B) is allowed; its length is fixed at compile
      // time, so each bound below is checked once here instead of per record.
      DODU_ASSIGN_OR_RETURN(Node arg, Expr());
      if (arg.type != ValType::kChar) return Error(id + "() needs text");
      n.type = ValType::kChar;
      if (id == "UPPER") {
        n.op = Op::kUpper;
        n.length = arg.length;
      } else if (id == "SUBSTR") {
        n.op = Op::kSubstr;
        DODU_RETURN_IF_ERROR(Expect(','));
        DODU_ASSIGN_OR_RETURN(n.a, IntLiteral());
        // Without a length SUBSTR runs to the end of its text: on a 10-byte field SUBSTR(X,3)
        // takes 8 bytes.
        n.b = arg.length - n.a + 1;
        if (Peek() == ',') {
          ++pos_;
          DODU_ASSIGN_OR_RETURN(n.b, IntLiteral());
        }
        // Start and length must lie inside the argument's fixed length, so the substr in Eval
        // never runs past the text.
        if (n.a < 1 || n.b < 1 || n.a - 1 + n.b > arg.length) return Error("SUBSTR() outside its text");
        n.length = n.b;
      } else {
        n.op = id == "LEFT" ? Op::kLeft : Op::kRight;
        DODU_RETURN_IF_ERROR(Expect(','));
        DODU_ASSIGN_OR_RETURN(n.a, IntLiteral());
        if (n.a < 1 || n.a > arg.length) return Error(id + "() outside its text");
        n.length = n.a;
      }
      n.args.push_back(std::move(arg));
    } else {
      return Error("unknown function " + id + "()");
    }
    DODU_RETURN_IF_ERROR(Expect(')'));
    return n;
  }

  // Terms joined by "+"; also inside parentheses and function arguments (UPPER(A+B)).
  Result<Node> Expr() {
    DODU_ASSIGN_OR_RETURN(Node left, Term());
    // Joins left to right, so A+B+C becomes kConcat(kConcat(A,B),C) and the length is the sum of
    // the parts.
    while (Peek() == '+') {
      ++pos_;
      DODU_ASSIGN_OR_RETURN(Node right, Term());
      if (left.type != ValType::kChar || right.type != ValType::kChar) {
        return Error("only character values can be joined with +");
      }
      Node c;
      c.op = Op::kConcat;
      c.type = ValType::kChar;
      c.length = left.length + right.length;
      c.args.push_back(std::move(left));
      c.args.push_back(std::move(right));
      left = std::move(c);
    }
    return left;
  }

  // Matches names case-insensitively against the layout in order, taking the first field with that
  // name. Logical fields read as character text of their length, date fields as 8 bytes, numeric
  // fields carry no text length, and memo fields are refused.
  Result<Node> FieldNode(const std::string& name) {
    for (size_t i = 0; i < layout_.size(); ++i) {
      std::string fname = layout_[i].name;
      for (char& c : fname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (fname != name) continue;
      Node n;
      n.op = Op::kField;
      n.field = i;
      switch (layout_[i].type) {
        case FieldType::kChar:
        case FieldType::kLogical:
          n.type = ValType::kChar;
          n.length = layout_[i].length;
          break;
        case FieldType::kNumeric:
          n.type = ValType::kNumeric;
          break;
        case FieldType::kDate:
          n.type = ValType::kDate;
          n.length = 8;
          break;
        case FieldType::kMemo:
          return Error("a memo field cannot be a key");
      }
      return n;
    }
    return Error("unknown field " + name);
  }

  std::string_view s_;
  const Layout& layout_;
  size_t pos_ = 0;
};

// Evaluates bottom-up. Every character or date value built is exactly its node's length in bytes
// (fields are fitted, STR gives its width, DTOC 10 bytes), which the SUBSTR, LEFT and RIGHT
// offsets checked at compile time rely on.
Value Eval(const Node& n, const RecordAccessor& rec, const std::vector<int>& lengths) {
  Value v;
  v.type = n.type;
  switch (n.op) {
    case Op::kField: {
      std::string_view raw = rec.FieldBytes(n.field);
      // A numeric field is parsed only within its layout length; the validity flag is ignored, so
      // unreadable text counts as whatever ParseNumber returns for it.
      size_t len = static_cast<size_t>(lengths[n.field]);
      if (n.type == ValType::kNumeric) {
        v.num = ParseNumber(raw.substr(0, std::min(raw.size(), len)), nullptr);
      } else {
        v.text = Fit(raw, static_cast<size_t>(n.length));
      }
      return v;
    }
    case Op::kStr:
    case Op::kStrZero: {
      Value a = Eval(n.args[0], rec, lengths);
      v.text = n.op == Op::kStr ? FormatStr(a.num, n.a, n.b) : FormatStrZero(a.num, n.a, n.b);
      return v;
    }
    case Op::kDtos:
      v.text = Eval(n.args[0], rec, lengths).text;
      // A blank date's raw bytes may be NULs; they become 8 spaces.
      if (IsBlank(v.text)) v.text = std::string(8, ' ');
      return v;
    case Op::kDtoc: {
      std::string d = Eval(n.args[0], rec, lengths).text;
      // Reorders the raw yyyymmdd bytes into dd/mm/yyyy; the blank date gives only the separators
      // between blanks.
      v.text = IsBlank(d) ? std::string("  /  /    ")
                          : d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
      return v;
    }
    case Op::kMonth:
    case Op::kYear:
    case Op::kDay: {
      // Both the blank date and text that is not a real date give 0.
      auto d = ReadDate(Eval(n.args[0], rec, lengths).text);
      int part = 0;
      if (d && !d->IsBlank()) part = n.op == Op::kMonth ? d->month() : n.op == Op::kYear ? d->year() : d->day();
      v.num.mantissa = part;
      return v;
    }
    case Op::kUpper:
      v.text = UpperCp850(Eval(n.args[0], rec, lengths).text);
      return v;
    case Op::kSubstr:
      v.text = Eval(n.args[0], rec, lengths).text.substr(static_cast<size_t>(n.a - 1), static_cast<size_t>(n.b));
      return v;
    case Op::kLeft:
      v.text = Eval(n.args[0], rec, lengths).text.substr(0, static_cast<size_t>(n.a));
      return v;
    case Op::kRight: {
      std::string t = Eval(n.args[0], rec, lengths).text;
      // The start cannot underflow: the text is exactly the argument's length, and Parse checked n
      // against it.
      v.text = t.substr(t.size() - static_cast<size_t>(n.a));
      return v;
    }
    case Op::kConcat:
      for (const Node& a : n.args) v.text += Eval(a, rec, lengths).text;
      return v;
  }
  return v;
}

// Presents a DBF record image as fields through the precomputed offsets and lengths; a field
// starting past the image end yields an empty view and one running past it is cut. Eval then reads
// missing bytes as blanks: Fit pads, ParseNumber reads blank as zero.
class ImageAccessor final : public RecordAccessor {
 public:
  ImageAccessor(std::string_view image, const std::vector<size_t>& offsets, const std::vector<int>& lengths)
      : image_(image), offsets_(offsets), lengths_(lengths) {}
  std::string_view FieldBytes(size_t i) const override {
    size_t off = offsets_[i];
    if (off >= image_.size()) return {};
    return image_.substr(off, std::min(image_.size() - off, static_cast<size_t>(lengths_[i])));
  }

 private:
  std::string_view image_;
  const std::vector<size_t>& offsets_;
  const std::vector<int>& lengths_;
};

}  // namespace

// Parses, then derives the key type from the root's value kind: character keys take the root's
// length capped at kMaxKeyLength, numeric and date keys 8 bytes.
Result<KeyExpr> KeyExpr::Compile(std::string_view text, const Layout& layout) {
  Parser parser(text, layout);
  DODU_ASSIGN_OR_RETURN(Node root, parser.Parse());
  KeyExpr e;
  e.text_ = std::string(text);
  switch (root.type) {
    case ValType::kChar:
      e.type_ = KeyType::kCharacter;
      e.length_ = std::min(root.length, kMaxKeyLength);
      break;
    case ValType::kNumeric:
      e.type_ = KeyType::kNumeric;
      e.length_ = kNumericKeyLength;
      break;
    case ValType::kDate:
      e.type_ = KeyType::kDate;
      e.length_ = kNumericKeyLength;
      break;
  }
  // A character key of zero bytes, as from a field of length 0, is refused.
  if (e.length_ < 1) return Status::Invalid("index key \"" + e.text_ + "\": empty key");
  // Fields start at offset 1 because byte 0 of a record image is the deletion flag; each next
  // field starts where the one before ends.
  size_t off = 1;
  for (const FieldSpec& f : layout) {
    e.image_offsets_.push_back(off);
    e.field_lengths_.push_back(f.length);
    off += static_cast<size_t>(f.length);
  }
  // Terms each over one field, alone or joined: the key is made from the
  // image's bytes without evaluating the expression (AppendImageKey).
  std::vector<const Node*> terms;
  bool direct = true;
  // Flattens nested kConcat nodes into their terms left to right; only character roots are
  // gathered, so numeric and date keys end with no terms, total 0 and no image parts.
  auto gather = [&](const Node& n, auto& self) -> void {
    if (n.op == Op::kConcat) {
      for (const Node& a : n.args) self(a, self);
    } else {
      terms.push_back(&n);
    }
  };
  if (root.type == ValType::kChar) gather(root, gather);
  size_t total = 0;
  for (const Node* t : terms) {
    // A plain field term is its own source; a function term reads its first argument, which must
    // be a field for the direct form.
    const Node& arg = t->args.empty() ? *t : t->args[0];
    if (arg.op != Op::kField) {
      direct = false;
      break;
    }
    ImagePart part;
    part.offset = e.image_offsets_[arg.field];
    part.bytes = static_cast<size_t>(e.field_lengths_[arg.field]);
    // STR always reads a numeric field whole; for character and date fields the node's length must
    // equal the layout length, so copying image bytes matches what Fit would give.
    const bool whole = arg.type == ValType::kNumeric || static_cast<size_t>(arg.length) == part.bytes;
    if (t->op == Op::kField && arg.type == ValType::kChar && whole) {
      part.how = ImagePart::How::kCopy;
    } else if (t->op == Op::kUpper && arg.type == ValType::kChar && whole) {
      part.how = ImagePart::How::kUpper;
    } else if (t->op == Op::kDtos && arg.type == ValType::kDate && whole) {
      part.how = ImagePart::How::kDtos;
    } else if (t->op == Op::kStr && arg.type == ValType::kNumeric) {
      part.how = ImagePart::How::kStr;
      part.width = t->a;
      part.decimals = t->b;
    } else {
      direct = false;
      break;
    }
    // Each part keeps only what fits in the capped key: for C(200)+C(100) the first keeps 200
    // bytes and the second 40, filling 240; a part left with 0 bytes is dropped.
    part.keep = std::min(static_cast<size_t>(t->length), static_cast<size_t>(e.length_) - total);
    total += part.keep;
    e.image_end_ = std::max(e.image_end_, part.offset + part.bytes);
    if (part.keep > 0) e.image_parts_.push_back(part);
  }
  // Any unsuitable term, or parts not adding up to the key length, leaves image_parts_ empty,
  // which sends AppendImageKey to full evaluation.
  if (!direct || total != static_cast<size_t>(e.length_)) {
    e.image_parts_.clear();
    e.image_end_ = 0;
  }
  e.root_ = std::make_unique<Node>(std::move(root));
  return e;
}

// Deep-copies the expression tree, since root_ is a unique_ptr; a moved-from source has a null
// root and copies as null.
KeyExpr::KeyExpr(const KeyExpr& o)
    : text_(o.text_),
      type_(o.type_),
      length_(o.length_),
      image_offsets_(o.image_offsets_),
      field_lengths_(o.field_lengths_),
      image_parts_(o.image_parts_),
      image_end_(o.image_end_),
      root_(o.root_ ? std::make_unique<Node>(*o.root_) : nullptr) {}

KeyExpr& KeyExpr::operator=(const KeyExpr& o) {
  // Copies into a temporary and move-assigns it, so *this stays unchanged if the copy throws.
  if (this != &o) *this = KeyExpr(o);
  return *this;
}

KeyExpr::KeyExpr(KeyExpr&&) noexcept = default;
KeyExpr& KeyExpr::operator=(KeyExpr&&) noexcept = default;
KeyExpr::~KeyExpr() = default;

// Dereferences root_, so it needs a compiled expression. Character results are fitted to the key
// length, which also applies the kMaxKeyLength cut.
std::string KeyExpr::Evaluate(const RecordAccessor& record) const {
  Value v = Eval(*root_, record, field_lengths_);
  switch (type_) {
    case KeyType::kCharacter:
      return Fit(v.text, static_cast<size_t>(length_));
    case KeyType::kNumeric:
      return EncodeDouble(NumberToDouble(v.num));
    case KeyType::kDate:
      // For a date key the value's text is the raw date bytes, turned into a Julian day number
      // before encoding.
      return EncodeDouble(JulianDay(v.text));
  }
  return {};
}

std::string KeyExpr::EvaluateImage(std::string_view image) const {
  return Evaluate(ImageAccessor(image, image_offsets_, field_lengths_));
}

// Builds the key part by part after whatever out already holds; bytes before start belong to
// earlier keys and are never touched.
void KeyExpr::AppendImageKey(std::string_view image, std::string& out) const {
  // No parts, or an image too short for every field the parts read, goes through full evaluation,
  // which reads missing bytes as blanks.
  if (image_parts_.empty() || image_end_ > image.size()) {
    out += EvaluateImage(image);
    return;
  }
  const size_t start = out.size();
  for (const ImagePart& part : image_parts_) {
    const char* field = image.data() + part.offset;
    switch (part.how) {
      case ImagePart::How::kCopy:
        out.append(field, part.keep);
        break;
      case ImagePart::How::kUpper: {
        const auto& upper = Cp850UpperTable();
        const size_t at = out.size();
        out.resize(at + part.keep);
        char* to = out.data() + at;
        for (size_t i = 0; i < part.keep; ++i) to[i] = static_cast<char>(upper[static_cast<unsigned char>(field[i])]);
        break;
      }
      case ImagePart::How::kDtos:
        // The whole field decides blankness, even when the key keeps fewer of its bytes.
        if (IsBlank(std::string_view(field, part.bytes))) {
          out.append(part.keep, ' ');
        } else {
          out.append(field, part.keep);
        }
        break;
      case ImagePart::How::kStr: {
        const size_t at = out.size();
        if (!AppendStrOfField(std::string_view(field, part.bytes), part.width, part.decimals, out)) {
          // STR could not read this field's text: everything this call appended is removed and the
          // whole key is evaluated instead, so fast and full results never mix in one key.
          out.resize(start);
          out += EvaluateImage(image);
          return;
        }
        // Cuts STR's width down to the bytes this part keeps when the key is capped.
        out.resize(at + part.keep);
        break;
      }
    }
  }
}

// Maps each byte through the same table AppendImageKey uses for UPPER parts, so both paths give
// equal keys.
std::string UpperCp850(std::string_view text) {
  const auto& table = Cp850UpperTable();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

// Unlike field evaluation, text with trailing garbage or without digits is refused here; blank
// text is valid and gives the key of 0.
Result<std::string> NumericKeyFromText(std::string_view text) {
  bool valid = false;
  Number n = ParseNumber(text, &valid);
  if (!valid) return Status::Invalid("not a number: \"" + std::string(text) + "\"");
  return EncodeDouble(NumberToDouble(n));
}

// An integer with scale 0, converted through text of the form "<value>e-0".
std::string NumericKeyFromInt(int64_t value) {
  Number n;
  n.mantissa = value;
  return EncodeDouble(NumberToDouble(n));
}

Result<std::string> DateKeyFromDtos(std::string_view dtos) {
  // Refuses only text that is neither blank nor a real date; the blank date encodes as 0.
  if (!ReadDate(dtos)) return Status::Invalid("not a date: \"" + std::string(dtos) + "\"");
  return EncodeDouble(JulianDay(dtos));
}

// Undoes EncodeDouble: a set top bit marks a non-negative value and is cleared, otherwise every
// bit is inverted back. A key shorter than 8 bytes is read from the bytes it has.
double DecodeNumericKey(std::string_view key) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8 && i < key.size(); ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  if (bits & (uint64_t{1} << 63)) {
    bits &= ~(uint64_t{1} << 63);
  } else {
    bits = ~bits;
  }
  return std::bit_cast<double>(bits);
}

}  // namespace dodu::store
