/*
 * Exercises EditBuffer as a pure editor, with no terminal involved: each case builds a buffer from
 * a starting value and a picture, feeds it a key script, and checks the text, the cursor and the
 * effect of the last key. A second group reads typed values back through Value(), including
 * numbers, dates, pictures with literals, logicals and the confirm and no_minus options. The view
 * tests cover scrolling with @S and FieldDisplay, which formats a value for a field that is not
 * being edited. SetValue is checked both for a value that fits the picture and for one that is too
 * large.
 */
#include "screen/edit_buffer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/codepage.h"
#include "screen/edit_testutil.h"

namespace dodu::screen {
namespace {

using core::Date;
using core::Decimal;
using testing::Keys;

using testing::Num;
// Naming std::string makes the text alternative of EditValue explicit, rather than relying on a
// conversion from a character pointer.
EditValue Txt(const char* text) { return std::string(text); }

// One row of the key table; an empty picture means the field is edited with the default for the
// value's type.
struct KeyCase {
  const char* label;
  EditValue start;
  const char* picture;
  const char* keys;
  const char* text;  // Text() after the keys
  int cursor;        // Cursor() after the keys
  EditEffect last;   // effect of the last key
};

// Lets gtest print a failing case by its label instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.label; }

class EditKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditKeyTable, KeyEffect) {
  const KeyCase& c = GetParam();
  auto buf = EditBuffer::Create(c.start, c.picture);
  ASSERT_TRUE(buf.ok()) << buf.status().ToString();
  EditEffect last = EditEffect::kNotMine;
  // Every effect except the last is overwritten, so only the final key's effect is checked;
  // kNotMine is just the starting value.
  for (const Key& k : Keys(c.keys)) last = buf->Handle(k);
  EXPECT_EQ(buf->Text(), c.text);
  EXPECT_EQ(buf->Cursor(), c.cursor);
  // Comparing the names as strings makes a failure print readable effect names.
  EXPECT_EQ(EditEffectName(last), std::string(EditEffectName(c.last)));
}

// The @R cases show literals being skipped: with 999.999.999-99, typing 1234 fills positions 0 to
// 2, jumps over the '.' at 3, puts '4' at 4 and leaves the cursor at 5. In the number cases the
// picture is 13 wide, so after "1234," the integer part is right-justified and the cursor lands at
// 11, the first decimal position.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeyTable,
    ::testing::Values(
        KeyCase{"overwrite", Txt("abcde"), "", "XY", "XYcde", 2, EditEffect::kChanged},
        KeyCase{"insert shifts right", Txt("abc  "), "", "{Ins}XY", "XYabc", 2,
                EditEffect::kChanged},
        KeyCase{"insert refused when full", Txt("abcde"), "", "{Ins}X", "abcde", 0,
                EditEffect::kRefused},
        KeyCase{"right then backspace", Txt("abcde"), "", "{Right}{Right}{Backspace}", "acde ",
                1, EditEffect::kChanged},
        KeyCase{"backspace at start refused", Txt("abc"), "", "{Backspace}", "abc", 0,
                EditEffect::kRefused},
        KeyCase{"del under cursor", Txt("abcde"), "", "{Right}{Del}", "acde ", 1,
                EditEffect::kChanged},
        KeyCase{"ctrl y clears to end", Txt("abcde"), "", "{Right}{Right}{Ctrl Y}", "ab   ", 2,
                EditEffect::kChanged},
        KeyCase{"end goes past last typed", Txt("ab   "), "", "{End}", "ab   ", 2,
                EditEffect::kMoved},
        KeyCase{"end on a full field stays on the last", Txt("abc"), "", "{End}", "abc", 2,
                EditEffect::kMoved},
        KeyCase{"home", Txt("abc"), "", "{End}{Home}", "abc", 0, EditEffect::kMoved},
        KeyCase{"left at start refused", Txt("abc"), "", "{Left}", "abc", 0,
                EditEffect::kRefused},
        KeyCase{"filling the last position", Txt("ab"), "", "xy", "xy", 1, EditEffect::kFilled},
        // Upper-casing is ASCII only, as everywhere in the system.
        KeyCase{"upper case function", Txt("   "), "@!", "aç1", "A\x87" "1", 2,
                EditEffect::kFilled},
        KeyCase{"upper case template", Txt("   "), "!XX", "abc", "Abc", 2, EditEffect::kFilled},
        KeyCase{"digits only", Txt("   "), "999", "a1", "1  ", 1, EditEffect::kChanged},
        KeyCase{"letters only", Txt("   "), "AAA", "1a", "a  ", 1, EditEffect::kChanged},
        KeyCase{"@K clears on the first key", Txt("abcde"), "@K", "x", "x    ", 1,
                EditEffect::kChanged},
        KeyCase{"@K not after a move", Txt("abcde"), "@K", "{Right}x", "axcde", 2,
                EditEffect::kChanged},
        KeyCase{"@R skips literals", Txt("           "), "@R 999.999.999-99", "1234", "123.4  .   -  ",
                5, EditEffect::kChanged},
        KeyCase{"@R left over a literal", Txt("12345678909"), "@R 999.999.999-99", "{Right}{Right}{Right}{Left}",
                "123.456.789-09", 2, EditEffect::kMoved},
        KeyCase{"@R delete stops at the literal", Txt("12345678909"), "@R 999.999.999-99",
                "{Right}{Right}{Right}{Right}{Del}", "123.46 .789-09", 5, EditEffect::kChanged},
        KeyCase{"number clears on first digit", Num("1234.5"), "@E 99,999,999.99", "7",
                "7 .   .   ,  ", 1, EditEffect::kChanged},
        KeyCase{"number decimal key right-justifies", Num("0"), "@E 99,999,999.99", "1234,",
                "     1.234,  ", 11, EditEffect::kChanged},
        // Fault: an empty money field being edited showed a lone "," where
        // the decimals start, the thousands separators not.
        KeyCase{"blank zero stays blank while edited", Num("0"), "@Ez 99,999,999.99", "{Right}",
                "             ", 1, EditEffect::kMoved},
        KeyCase{"number decimal point works too", Num("0"), "@E 99,999,999.99", "12.5",
                "        12,5 ", 12, EditEffect::kChanged},
        KeyCase{"number without decimals refuses the point", Num("0"), "999", "1,", "1  ", 1,
                EditEffect::kRefused},
        KeyCase{"number refuses letters", Num("0"), "999", "a", "  0", 0, EditEffect::kRefused},
        KeyCase{"date skips the slashes", EditValue(Date()), "", "3006", "30/06/    ", 6,
                EditEffect::kChanged},
        KeyCase{"date refuses letters", EditValue(Date()), "", "x", "  /  /    ", 0,
                EditEffect::kRefused},
        KeyCase{"logical takes S for yes", EditValue(false), "Y", "s", "Y", 0, EditEffect::kFilled},
        KeyCase{"logical refuses other letters", EditValue(false), "L", "q", "F", 0,
                EditEffect::kRefused},
        KeyCase{"enter is the form's", Txt("ab"), "", "{Enter}", "ab", 0, EditEffect::kNotMine},
        KeyCase{"ctrl u undoes", Txt("ab"), "", "xy{Ctrl U}", "ab", 0, EditEffect::kChanged}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      // gtest parameter names may hold only letters, digits and underscores, so every other
      // character of the label becomes '_', as in "_K_clears_on_the_first_key".
      std::string name;
      for (const char* p = info.param.label; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Unlike KeyCase, only the value read back through Value() is checked, not the text or the cursor.
struct ValueCase {
  EditValue start;
  const char* picture;
  const char* keys;
  EditValue expected;
};

TEST(EditBufferValue, TypedValuesReadBack) {
  const ValueCase cases[] = {
      {Num("0"), "@Ez 99,999,999.99", "1234,5", Num("1234.50")},
      {Num("0"), "@Ez 99,999,999.99", "1234", Num("1234")},
      {Num("0"), "@Ez 99,999,999.99", "", Num("0")},  // blank zero left untouched
      {Num("55"), "@Ez 99,999,999.99", "-12,3", Num("-12.30")},
      {Num("10"), "@Ez 99,999,999.99", "{Right}{Right}", Num("10")},
      {Num("0"), "9999.9999", "1.2345", Num("1.2345")},
      {Txt("           "), "@R 999.999.999-99", "12345678909", Txt("12345678909")},
      {Txt("              "), "@R 99.999.999/9999-99", "11222333000181",
       Txt("11222333000181")},
      {EditValue(Date()), "", "30062020", EditValue(*Date::FromYmd(2020, 6, 30))},
      {EditValue(Date()), "", "050319", EditValue(*Date::FromYmd(1919, 3, 5))},
      {EditValue(Date()), "", "", EditValue(Date())},
      {Txt("     "), "", "ab", Txt("ab   ")},
      {EditValue(false), "Y", "S", EditValue(true)},
  };
  // SCOPED_TRACE tags each failure with the picture and keys, because all the cases run inside one
  // test.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " typed " + c.keys);
    auto buf = EditBuffer::Create(c.start, c.picture);
    ASSERT_TRUE(buf.ok()) << buf.status().ToString();
    // The effects are ignored here; only the value read back matters.
    for (const Key& k : Keys(c.keys)) buf->Handle(k);
    auto v = buf->Value();
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    // On a mismatch the buffer's text is printed, since that shows how the keys landed.
    EXPECT_TRUE(*v == c.expected) << "text '" << buf->Text() << "'";
  }
}

// 31/02/2020 fills every position, but there is no such day, so Value() reports kInvalid rather
// than a date.
TEST(EditBufferValue, ImpossibleDateIsInvalid) {
  auto buf = EditBuffer::Create(EditValue(Date()), "");
  ASSERT_TRUE(buf.ok());
  for (const Key& k : Keys("31022020")) buf->Handle(k);
  EXPECT_EQ(buf->Value().status().code(), StatusCode::kInvalid);
}

// With confirm set, a full field does not move on: after "xy" fills both positions, 'z' is refused
// and the text stays "xy".
TEST(EditBufferValue, ConfirmModeRefusesPastTheEnd) {
  auto buf = EditBuffer::Create(Txt("ab"), "", 0, EditOptions{.confirm = true});
  ASSERT_TRUE(buf.ok());
  EXPECT_EQ(buf->Handle(Key::Char('x')), EditEffect::kChanged);
  EXPECT_EQ(buf->Handle(Key::Char('y')), EditEffect::kChanged);
  EXPECT_EQ(buf->Handle(Key::Char('z')), EditEffect::kRefused);
  EXPECT_EQ(buf->Text(), "xy");
  // Backspace takes back the last typed character in place.
  EXPECT_EQ(buf->Handle(Key::Named(KeyType::kBackspace)), EditEffect::kChanged);
  EXPECT_EQ(buf->Text(), "x ");
}

// Fault: an income typed as -500 was taken; an amount that has no meaning
// below zero refuses the minus sign (the others keep it for losses).
TEST(EditBufferValue, MinusSignOnlyWhereAmountsMayBeNegative) {
  // Both settings run the same keys, so the only difference in the result is whether the leading
  // minus was taken.
  for (bool no_minus : {false, true}) {
    SCOPED_TRACE(no_minus ? "no minus" : "minus allowed");
    EditOptions options;
    options.no_minus = no_minus;
    auto buf = EditBuffer::Create(EditValue(core::Decimal()), "@Ez 999,999.99", 0, options);
    ASSERT_TRUE(buf.ok());
    // The minus is the first key, on a zero value; it is refused exactly when no_minus is set.
    EXPECT_EQ(buf->Handle(Key::Char('-')) == EditEffect::kRefused, no_minus);
    for (const Key& k : Keys("500,")) buf->Handle(k);
    auto v = buf->Value();
    ASSERT_TRUE(v.ok());
    EXPECT_TRUE(*v == EditValue(no_minus ? *core::Decimal::Parse("500")
                                         : *core::Decimal::Parse("-500")));
  }
}

// @S4 shows a four-column window over the ten characters. After five Rights the cursor is at
// position 5 and the window starts at 2 ("cdef"), so the cursor sits in column 5 - 2 = 3.
TEST(EditBufferView, ScrollsWithTheCursor) {
  auto buf = EditBuffer::Create(Txt("abcdefghij"), "@S4");
  ASSERT_TRUE(buf.ok());
  EXPECT_EQ(buf->VisibleWidth(), 4);
  EXPECT_EQ(buf->Visible(), "abcd");
  for (int i = 0; i < 5; ++i) buf->Handle(Key::Named(KeyType::kRight));
  EXPECT_EQ(buf->Visible(), "cdef");
  EXPECT_EQ(buf->CursorColumn(), 3);
  buf->Handle(Key::Named(KeyType::kHome));
  EXPECT_EQ(buf->Visible(), "abcd");
  EXPECT_EQ(buf->CursorColumn(), 0);
}

// The z in @Ez shows a zero as blanks, @L pads with leading zeros, and 123456789 has nine integer
// digits where the picture has room for eight, so formatting fails with kInvalid.
TEST(EditBufferView, DisplayOfInactiveFields) {
  EXPECT_EQ(*FieldDisplay(Num("0"), "@Ez 99,999,999.99"), "             ");
  EXPECT_EQ(*FieldDisplay(Num("1234.5"), "@Ez 99,999,999.99"), "     1.234,50");
  EXPECT_EQ(*FieldDisplay(Num("-5"), "@E 99,999.99"), "    -5,00");
  EXPECT_EQ(*FieldDisplay(Num("12345678.9"), "@E 99,999,999.99"), "12.345.678,90");
  EXPECT_EQ(*FieldDisplay(Num("7"), "@L 999"), "007");
  EXPECT_EQ(*FieldDisplay(Txt("12345678909"), "@R 999.999.999-99"), "123.456.789-09");
  EXPECT_EQ(*FieldDisplay(Txt("abcdefgh"), "@S3"), "abc");
  EXPECT_EQ(*FieldDisplay(EditValue(*Date::FromYmd(2020, 6, 30)), "@D"), "30/06/2020");
  EXPECT_EQ(FieldDisplay(Num("123456789"), "@E 99,999,999.99").status().code(),
            StatusCode::kInvalid);
}

// 30 is formatted through 99,999.99 into nine columns, "    30,00", and the buffer counts as
// changed.
TEST(EditBufferValue, SetValueReplacesTheText) {
  auto buf = EditBuffer::Create(Num("0"), "@E 99,999.99");
  ASSERT_TRUE(buf.ok());
  ASSERT_TRUE(buf->SetValue(Num("30")).ok());
  EXPECT_EQ(buf->Text(), "    30,00");
  EXPECT_TRUE(buf->changed());
  // The first key no longer clears: the value was handed in on purpose.
  buf->Handle(Key::Named(KeyType::kEnd));
  // 1000000 does not fit the five integer digits, so SetValue fails and the text from the previous
  // value is left in place.
  EXPECT_EQ(buf->SetValue(Num("1000000")).code(), StatusCode::kInvalid);
  EXPECT_EQ(buf->Text(), "    30,00");
}

}  // namespace
}  // namespace dodu::screen
