/*
 * Checks that DeclarationVars carries records between the catalogue tables and the declaration's
 * variables without loss or change. FullRecord gives every field of a table a distinct non-blank
 * value, so a round trip of Load and then Store into a blank record must give back the same bytes.
 * The tests build each DeclarationVars fresh, set some variables, load or store one source's
 * record, and read the variables or the record back. They also cover the variables the load keeps,
 * the name and type rules enforced with std::logic_error, the refusal of values too wide for their
 * field, the VE_LIM_NEG clamps and the rural record's split between the two activities.
 */
#include "declaration/vars.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "store/catalogue.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using store::FieldType;
using store::Record;
using store::RecordLayout;

// Makes a shared layout from the catalogue's field list for `table`, which must be a table the
// catalogue has; a failed Make is recorded as a test failure.
std::shared_ptr<const RecordLayout> LayoutOf(int table) {
  auto l = RecordLayout::Make(store::FindTable(table)->layout);
  EXPECT_TRUE(l.ok());
  return std::make_shared<const RecordLayout>(std::move(l).value());
}

// A record whose every field holds a non-blank value that differs from field
// to field: the widest number the field takes (negative every other field), a
// text filling the field, a date, true.
Record FullRecord(int table) {
  Record r = Record::Blank(LayoutOf(table));
  // i counts the fields from 1, so each field gets different characters and digits, and the sign
  // of numbers alternates.
  int i = 0;
  for (const store::FieldSpec& f : r.layout().fields()) {
    ++i;
    Status st;
    switch (f.type) {
      case FieldType::kChar: {
        std::string text;
        // The letters cycle A to Z starting at the field's index; field 3 of width 4 gives "DEFG"
        // ('A'+3, +4, +5, +6).
        for (int k = 0; k < f.length; ++k) text.push_back(static_cast<char>('A' + (i + k) % 26));
        st = r.PutText(f.name, text);
        break;
      }
      case FieldType::kNumeric: {
        // room is the width left for whole digits after the point and the decimals; for N(12,2) it
        // is 12 - 3 = 9.
        const int room = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
        // Only even fields go negative, and only when the width has room for the sign and at least
        // one digit.
        const bool negative = i % 2 == 0 && room >= 2;
        int whole = room - (negative ? 1 : 0);
        // The whole digits are capped at nine; an even N(12,2) field 4 gives "-56789123.56"
        // (digits '1' + (4 + k) % 9).
        whole = std::min(whole, 9);
        std::string text = negative ? "-" : "";
        for (int k = 0; k < whole; ++k) text.push_back(static_cast<char>('1' + (i + k) % 9));
        if (f.decimals > 0) {
          text += ".";
          for (int k = 0; k < f.decimals; ++k) text.push_back(static_cast<char>('1' + (i + k) % 9));
        }
        st = r.PutNumber(f.name, *Decimal::Parse(text));
        break;
      }
      // The month and the day vary with i; the day stays within 1 to 28, so every month gives a
      // valid date.
      case FieldType::kDate: st = r.PutDate(f.name, *core::Date::FromYmd(2019, 1 + i % 12, 1 + i % 28)); break;
      case FieldType::kLogical: st = r.PutLogical(f.name, true); break;
      // A memo field fails the test, because this builder has no value for it.
      case FieldType::kMemo: ADD_FAILURE() << f.name; break;
    }
    EXPECT_TRUE(st.ok()) << f.name << ": " << st.ToString();
  }
  return r;
}

// A field forgotten by a hand-written list is lost on every save: each of the
// three tables must come back byte for byte through the variables.
TEST(DeclarationVarsTest, EveryFieldRoundTrips) {
  // Each source is paired with the catalogue table its record has.
  for (auto [source, table] : {std::pair{declaration::DeclarationSource::kRegister, 9},
                               std::pair{declaration::DeclarationSource::kDeclaration, 1},
                               std::pair{declaration::DeclarationSource::kMonthly, 12}}) {
    SCOPED_TRACE("table " + std::to_string(table));
    declaration::DeclarationVars vars;
    Record full = FullRecord(table);
    ASSERT_TRUE(vars.Load(source, full).ok());
    // CPF and NOMEAG keep the open taxpayer's and the operator's values.
    vars.SetText("CPF", *full.GetText("CPF"));
    // NOMEAG is set back only for table 9.
    if (table == 9) vars.SetText("NOMEAG", *full.GetText("NOMEAG"));
    Record out = Record::Blank(LayoutOf(table));
    Status st = vars.Store(source, out);
    ASSERT_TRUE(st.ok()) << st.ToString();
    // Comparing the raw bytes catches any field that is lost, padded or formatted differently.
    EXPECT_EQ(out.bytes(), full.bytes());
    // The source's field list must be exactly as long as the table's layout.
    EXPECT_EQ(vars.SourceFields(source).size(), full.layout().fields().size());
  }
}

// CPF and NOMEAG are set before the load and must survive a register record that holds other
// values in both.
TEST(DeclarationVarsTest, LoadKeepsTaxpayerAndOperator) {
  declaration::DeclarationVars vars;
  vars.SetText("CPF", "12345678909");
  vars.SetText("NOMEAG", "MARIA");
  vars.SetText("ATV_BRASIL", "S");
  ASSERT_TRUE(vars.Load(declaration::DeclarationSource::kRegister, FullRecord(9)).ok());
  EXPECT_EQ(vars.Text("CPF"), "12345678909");
  EXPECT_EQ(vars.Text("NOMEAG"), "MARIA");
  // ATV_BRASIL is set to "S" again after the register load, so the next check measures only what
  // the rural load does to it.
  vars.SetText("ATV_BRASIL", "S");
  // Loading the rural record of the activity abroad must not turn the
  // register's ATV_BRASIL into "N" (the register would be saved so).
  Record rural = Record::Blank(LayoutOf(15));
  ASSERT_TRUE(rural.PutText("ATV_BRASIL", "N").ok());
  ASSERT_TRUE(rural.PutNumber("I4R_01", Decimal::FromInt(7)).ok());
  ASSERT_TRUE(vars.Load(declaration::DeclarationSource::kRural, rural).ok());
  EXPECT_EQ(vars.Text("ATV_BRASIL"), "S");
  // The other fields of the rural record still load.
  EXPECT_EQ(vars.Number("I4R_01"), Decimal::FromInt(7));
}

TEST(DeclarationVarsTest, EveryCatalogueFieldIsAVariableOfItsType) {
  declaration::DeclarationVars vars;
  for (int table : {9, 1, 12, 15}) {
    for (const store::FieldSpec& f : store::FindTable(table)->layout) {
      ASSERT_TRUE(vars.Has(f.name)) << f.name;
      EXPECT_EQ(vars.Field(f.name).type, f.type) << f.name;
    }
  }
  // Start values: blanks of the field's width, 0, the blank date, false.
  EXPECT_EQ(vars.Text("NOMECONTR"), std::string(53, ' '));
  EXPECT_EQ(vars.Number("I13_01"), Decimal());
  EXPECT_TRUE(vars.DateOf("NASCIMENTO").IsBlank());
  EXPECT_FALSE(vars.Logical("SO_REC"));
}

// MonthlyFieldName(k, mm) resolves as a number for k 1..7 and mm 1..13; (3, 7) gives "I2_307", and
// k = 8 or mm = 14 names nothing, so reading it throws.
TEST(DeclarationVarsTest, DynamicMonthlyNamesResolveUnknownNamesThrow) {
  declaration::DeclarationVars vars;
  for (int k = 1; k <= 7; ++k) {
    for (int mm = 1; mm <= 13; ++mm) {
      EXPECT_EQ(vars.Type(declaration::MonthlyFieldName(k, mm)), core::ValueType::kNumber) << k << "/" << mm;
    }
  }
  EXPECT_EQ(declaration::MonthlyFieldName(3, 7), "I2_307");
  EXPECT_THROW(vars.Number(declaration::MonthlyFieldName(8, 1)), std::logic_error);
  EXPECT_THROW(vars.Number(declaration::MonthlyFieldName(1, 14)), std::logic_error);
  // A name that is not a field throws, and so does a setter of the wrong type for a numeric field.
  EXPECT_THROW(vars.SetText("NOMECONTRA", "X"), std::logic_error);
  EXPECT_THROW(vars.SetText("I13_01", "1"), std::logic_error);
}

// A value too wide for its field was cut or written as asterisks; the store
// must refuse it and say which field.
TEST(DeclarationVarsTest, ValuesThatDoNotFitAreReportedByField) {
  declaration::DeclarationVars vars;
  Record r = FullRecord(9);
  const std::string before = r.bytes();
  vars.SetNumber("NRETIF", Decimal::FromInt(1000));        // N(3)
  vars.SetText("UF", "SPX");                               // C(2)
  // This value has ten whole digits, but N(12,2) leaves room for nine.
  vars.SetNumber("I13_20", *Decimal::Parse("1000000000"));  // N(12,2)
  Status st = vars.Store(declaration::DeclarationSource::kRegister, r);
  // All three fields appear in one kInvalid message, and the record keeps its bytes.
  EXPECT_EQ(st.code(), StatusCode::kInvalid);
  for (const char* f : {"NRETIF", "UF", "I13_20"}) EXPECT_NE(st.message().find(f), std::string::npos) << f;
  EXPECT_EQ(r.bytes(), before);
}

// Traced from the cases: INDGAS above 999.99 becomes 999 and below -99.99 becomes -99.99; SALDO
// below -99999999.99 becomes that bound, and 999999999.99 stays as it is.
TEST(DeclarationVarsTest, VeLimNegClampsIndgasAndSaldo) {
  struct Case {
    const char* field;
    const char* value;
    const char* expected;
  } cases[] = {
      {"INDGAS", "1234.5", "999"},     {"INDGAS", "999.99", "999.99"}, {"INDGAS", "999.991", "999"},
      {"INDGAS", "-150", "-99.99"},    {"INDGAS", "-99.99", "-99.99"}, {"INDGAS", "12.5", "12.5"},
      {"SALDO", "-100000000", "-99999999.99"}, {"SALDO", "-99999999.99", "-99999999.99"},
      {"SALDO", "999999999.99", "999999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    declaration::DeclarationVars vars;
    vars.SetNumber(c.field, *Decimal::Parse(c.value));
    declaration::VE_LIM_NEG(vars);
    EXPECT_EQ(vars.Number(c.field), *Decimal::Parse(c.expected));
    Record r = Record::Blank(LayoutOf(9));
    // Once clamped, each value fits the register's field, so Store succeeds.
    EXPECT_TRUE(vars.Store(declaration::DeclarationSource::kRegister, r).ok());
  }
}

// StoreRural with "N" stamps ATV_BRASIL and CPF and zeroes the monthly I3_01OR; with "S" it writes
// the monthly figure.
TEST(DeclarationVarsTest, StoreRuralWritesTheActivitysFields) {
  declaration::DeclarationVars vars;
  vars.SetText("CPF", "12345678909");
  vars.SetNumber("I3_01OR", Decimal::FromInt(100));
  vars.SetNumber("I4R_03", Decimal::FromInt(5));
  vars.SetNumber("I7_5V1", Decimal::FromInt(12));
  vars.SetText("NOME_CONT", "NOT FROM HERE");
  Record abroad = Record::Blank(LayoutOf(15));
  ASSERT_TRUE(abroad.PutText("NOME_CONT", "CONTADOR").ok());
  ASSERT_TRUE(vars.StoreRural(abroad, "N").ok());
  EXPECT_EQ(*abroad.GetTrimmed("ATV_BRASIL"), "N");
  EXPECT_EQ(*abroad.GetTrimmed("CPF"), "12345678909");
  EXPECT_EQ(*abroad.GetNumber("I3_01OR"), Decimal());  // monthly figures are Brazil's
  EXPECT_EQ(*abroad.GetNumber("I4R_03"), Decimal::FromInt(5));
  EXPECT_EQ(*abroad.GetNumber("I7_5V1"), Decimal::FromInt(12));
  // NOME_CONT already in the record is kept; the variable's value is not written.
  EXPECT_EQ(*abroad.GetTrimmed("NOME_CONT"), "CONTADOR");
  Record brazil = Record::Blank(LayoutOf(15));
  ASSERT_TRUE(vars.StoreRural(brazil, "S").ok());
  EXPECT_EQ(*brazil.GetNumber("I3_01OR"), Decimal::FromInt(100));
}

}  // namespace
}  // namespace dodu::declaration
