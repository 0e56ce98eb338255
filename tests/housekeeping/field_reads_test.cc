// Reading the check's input: one field of a record by its type, and a field
// looked up in the figures, the declaration record and the register in turn.
#include "housekeeping/internal/field_reads.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace dodu::housekeeping {
namespace {

// One stored value and what each reader should return for it: trimmed text, blankness and the
// whole number.
struct FieldReadCase {
  const char* name;
  core::Value value;
  std::string text;
  bool blank;
  // Zero both for a numeric zero and for text that is not all digits, so this value alone cannot
  // tell them apart.
  int whole;
};
void PrintTo(const FieldReadCase& c, std::ostream* os) { *os << c.name; }

class FieldReadTest : public ::testing::TestWithParam<FieldReadCase> {};

TEST_P(FieldReadTest, ReadsTheFieldByItsType) {
  const FieldReadCase& c = GetParam();
  core::VariableMap record;
  record.Declare("F", c.value);
  EXPECT_EQ(field::Text(record, "F"), c.text);
  EXPECT_EQ(field::Blank(record, "F"), c.blank);
  EXPECT_EQ(field::Int(record, "F"), c.whole);
  // The same through a lookup over several records.
  const field::Fields fields{&record};
  EXPECT_EQ(fields.Text("F"), c.text);
  EXPECT_EQ(fields.Blank("F"), c.blank);
  EXPECT_EQ(fields.Int("F"), c.whole);
}

core::Decimal ReadAmount(const char* text) { return *core::Decimal::Parse(text); }

// Text reads only text values, trimming spaces and NULs, so a number, date or logical reads as
// empty. Int accepts text only when it is all digits after trimming, so " 11" is 11 and "1A" is 0.
// A number is cut, so 12.7 is 12. Zero, the blank date and false all count as blank.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldReadTest,
    ::testing::Values(
        FieldReadCase{"TextWithoutItsPadding", std::string("  AB  "), "AB", false, 0},
        FieldReadCase{"TextOfBlanksIsBlank", std::string("     "), "", true, 0},
        FieldReadCase{"TextOfNulsIsBlank", std::string(4, '\0'), "", true, 0},
        FieldReadCase{"NulPaddingTrimmed", std::string("S\0\0", 3), "S", false, 0},
        FieldReadCase{"DigitsOfATextAreAWholeNumber", std::string(" 11"), "11", false, 11},
        FieldReadCase{"TextNotAllDigitsIsNoNumber", std::string("1A"), "1A", false, 0},
        FieldReadCase{"NumberTruncated", ReadAmount("12.7"), "", false, 12},
        FieldReadCase{"ZeroIsBlank", ReadAmount("0"), "", true, 0},
        FieldReadCase{"BlankDateIsBlank", core::Date(), "", true, 0},
        FieldReadCase{"DateFilled", *core::Date::FromYmd(2019, 12, 31), "", false, 0},
        FieldReadCase{"FalseIsBlank", false, "", true, 0},
        FieldReadCase{"TrueIsFilled", true, "", false, 0}));

// SALDO is 1 in the figures and 2 in the declaration and reads 1, so the figures come first.
// DECFINAL reads S from the declaration over N in the register, and UF, found only in the
// register, still reads SP.
TEST(FieldLookupTest, FiguresThenDeclarationThenRegister) {
  CheckInput in;
  in.figures.Declare("SALDO", ReadAmount("1"));
  in.declaration.Declare("SALDO", ReadAmount("2"));
  in.declaration.Declare("DECFINAL", std::string("S"));
  in.taxpayer.Declare("DECFINAL", std::string("N"));
  in.taxpayer.Declare("UF", std::string("SP"));
  const field::Fields d = field::Declaration(in);
  EXPECT_EQ(d.Num("SALDO"), ReadAmount("1"));
  EXPECT_EQ(field::Figure(in, "SALDO"), ReadAmount("1"));
  EXPECT_EQ(d.Text("DECFINAL"), "S");
  EXPECT_EQ(d.Text("UF"), "SP");
  // Absent from all of them: empty, and blank.
  EXPECT_EQ(d.Text("CEP"), "");
  EXPECT_TRUE(d.Num("CEP").IsZero());
  EXPECT_TRUE(d.DateOf("CEP").IsBlank());
  EXPECT_TRUE(d.Blank("CEP"));
}

}  // namespace
}  // namespace dodu::housekeeping
