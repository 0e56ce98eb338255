/*
 * Tests that KeyExpr compiles index key expressions against one fixed record layout and turns raw
 * record images into key bytes. A parameterised suite checks character keys: their type, their
 * length, the bytes EvaluateImage gives, that AppendImageKey adds exactly those bytes to a run,
 * and that both paths agree on a truncated image. Other tests check the same agreement over
 * malformed and extreme numeric text, and that numeric and date keys sort in value order. They
 * also check that long character keys are cut to kMaxKeyLength, that bad expressions fail with
 * kInvalid, that upper-casing follows code page 850, and that every catalogue key compiles.
 */
#include "store/key_expr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "platform/testutil.h"
#include "dbf_testutil.h"
#include "store/catalogue.h"

namespace dodu::store {
namespace {

using testing::C;
using testing::N;
// Date fields are 8 wide with no decimals, the width of the DTOS text such as "20190305" that the
// cases store in them.
FieldSpec D(const std::string& n) { return {n, FieldType::kDate, 8, 0}; }

// Tests address fields by position (rec[0] CPF, rec[2] VALOR, rec[3] DT_LC, rec[4] NOMECONTR,
// rec[11] I7_2, rec[12] SALDO), so reordering or inserting a field shifts every record vector
// below; I7_2 must stay wider than kMaxKeyLength for the cut test.
const Layout kLayout = {C("CPF", 11), N("I7_0", 4), N("VALOR", 12, 2), D("DT_LC"), C("NOMECONTR", 53),
                        N("BEM_NRO", 2), N("RVAR_NRO", 2), C("DAY_TRADE", 1), C("ATV_BRASIL", 1),
                        C("HORAG", 5), N("CODERR", 2), C("I7_2", 512),
                        N("SALDO", 22, 4)};

// A record image: deletion flag, then each field's text as given (padded).
std::string Image(const std::vector<std::string>& values) {
  // The leading blank is the deletion flag, so a field starts one byte past the widths before it:
  // VALOR starts at 1+11+4=16.
  std::string img = " ";
  for (size_t i = 0; i < kLayout.size(); ++i) {
    std::string v = i < values.size() ? values[i] : "";
    // Missing values become all blanks, and text longer than its field is cut: "123" in CPF
    // becomes "123" plus eight blanks.
    v.resize(static_cast<size_t>(kLayout[i].length), ' ');
    img += v;
  }
  return img;
}

struct EvalCase {
  const char* expr;
  std::vector<std::string> record;
  // Exact expected bytes in code page 850, trailing blanks included; their size is also the
  // length() the expression must report.
  std::string key;  // character keys
};

// The expression and the key it gives, its runs of blanks shown as one and
// its code page 850 letters in UTF-8.
void PrintTo(const EvalCase& c, std::ostream* os) {
  std::string key;
  for (char ch : core::Cp850ToUtf8(c.key)) {
    // A blank is skipped at the start or after another blank, so "       /  /    " prints as "/
    // /".
    if (ch == ' ' && (key.empty() || key.back() == ' ')) continue;
    key += ch;
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  *os << c.expr << " gives " << (key.empty() ? "blanks" : key);
}

class KeyExprEval : public ::testing::TestWithParam<EvalCase> {};

TEST_P(KeyExprEval, GivesTheKeyBytes) {
  const EvalCase& c = GetParam();
  auto e = KeyExpr::Compile(c.expr, kLayout);
  ASSERT_OK(e);
  EXPECT_EQ(e->type(), KeyType::kCharacter);
  // Checked before the bytes, so a wrong padding width shows up as a length mismatch.
  EXPECT_EQ(e->length(), static_cast<int>(c.key.size()));
  EXPECT_EQ(e->EvaluateImage(Image(c.record)), c.key) << c.expr;
  // A build appends every record's key to one run of keys.
  std::string run = "before";
  // The key is appended after what the run already holds, never replacing it.
  e->AppendImageKey(Image(c.record), run);
  EXPECT_EQ(run, "before" + c.key) << c.expr << ", appended";
  // A record image shorter than the layout reads as blanks, as in EvaluateImage.
  const std::string cut = Image(c.record).substr(0, 5);
  std::string from_cut;
  e->AppendImageKey(cut, from_cut);
  EXPECT_EQ(from_cut, e->EvaluateImage(cut)) << c.expr << ", short image";
}

// Worked cases: STR pads to the given width (10 when none is given) and rounds halves away from
// zero, so 2.50 in width 6 gives "     3" and -2.50 gives "    -3"; a value too wide gives stars,
// 12345.67 in width 4 giving "****"; STRZERO puts the sign before the zeros, -5 giving "-0005"; a
// blank date gives "  /  /    " under DTOC and eight blanks under DTOS.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, KeyExprEval,
    ::testing::Values(
        EvalCase{"CPF", {"12345678901"}, "12345678901"},
        EvalCase{"cpf", {"123"}, "123        "},
        EvalCase{"CPF+str(I7_0,4)", {"12345678901", "  30"}, "12345678901  30"},
        EvalCase{"CPF+STR(I7_0,4)", {"12345678901", ""}, "12345678901   0"},
        EvalCase{"str(I7_0)", {"", "  30"}, "        30"},
        EvalCase{"STR(VALOR,12,2)", {"", "", "   -12.5"}, "      -12.50"},
        EvalCase{"STR(VALOR,4)", {"", "", "  12345.67"}, "****"},
        EvalCase{"STR(VALOR,6)", {"", "", "     2.50"}, "     3"},
        EvalCase{"STR(VALOR,6)", {"", "", "    -2.50"}, "    -3"},
        EvalCase{"STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE",
                 {"", "", "", "", "", " 3", "12", "2"}, "03122"},
        EvalCase{"STRZERO(VALOR,5)", {"", "", "   -5"}, "-0005"},
        EvalCase{"CPF+ATV_BRASIL+DTOS(DT_LC)", {"1", "", "", "20190305", "", "", "", "", "S"},
                 "1          S20190305"},
        EvalCase{"CPF+ATV_BRASIL+DTOS(DT_LC)", {"1", "", "", "", "", "", "", "", "N"},
                 "1          N        "},
        EvalCase{"HORAG+DTOC(DT_LC)", {"", "", "", "20200630", "", "", "", "", "", "09:30"}, "09:3030/06/2020"},
        EvalCase{"HORAG+DTOC(DT_LC)", {}, "       /  /    "},
        EvalCase{"UPPER(NOMECONTR)", {"", "", "", "", "jos\x82 da silva"},
                 "JOS\x90 DA SILVA" + std::string(53 - 13, ' ')},
        EvalCase{"upper(SUBSTR(NOMECONTR,2,3))", {"", "", "", "", "abcdef"}, "BCD"},
        EvalCase{"LEFT(CPF,3)+RIGHT(CPF,2)", {"12345678901"}, "12301"},
        EvalCase{"cpf + ( ATV_BRASIL )", {"1", "", "", "", "", "", "", "", "S"}, "1          S"},
        EvalCase{"ATV_BRASIL+CPF+DAY_TRADE", {"1", "", "", "", "", "", "", "X", "S"}, "S1          X"}));

// A build takes STR, UPPER and DTOS keys straight from the record's bytes;
// whatever a field holds, the key must be the one the expression gives.
TEST(KeyExpr, BuildKeysAreTheExpressionsKeys) {
  // Texts cover signs alone, letters, NUL bytes, halves that round, and widths past both VALOR's
  // 12 and SALDO's 22.
  const std::vector<std::string> numbers = {
      "", "0", "-0", "  -0.00", "2.50", "-2.50", "2.45", "-2.45", "0.05", "-0.04", "12345.67", "-12345.67",
      "999999999.99", "+7", "-", ".", "1.", "  3  ", "12a", "1 2", "1e5", "--1", std::string(12, '\0'),
      "0000000.01", "9.995", "-9.995", "123456789012345678", "1234567890123456789", "12345678901234.5678",
      "-99999999999999.9999", "0.0001", "1234567890123456.78"};
  const std::vector<std::string> exprs = {
      "STR(VALOR)", "STR(VALOR,12,2)", "STR(VALOR,6)", "STR(VALOR,4,1)", "STR(VALOR,3)", "STR(VALOR,14,5)",
      "CPF+STR(VALOR,8,3)+DTOS(DT_LC)", "STR(SALDO,22,4)", "STR(SALDO,20)", "STR(SALDO,25,8)",
      "STR(SALDO,24,18)", "UPPER(NOMECONTR)+STR(SALDO,30,2)"};
  for (const std::string& text : numbers) {
    std::vector<std::string> rec(kLayout.size());
    rec[0] = "12345678901";
    // VALOR is 12 wide, so only the first 12 characters are stored there; SALDO at rec[12] gets
    // the whole text.
    rec[2] = text.substr(0, 12);
    // The NUL-filled date is exercised only with the empty number text.
    rec[3] = text.empty() ? std::string(8, '\0') : "20200630";
    // Non-ASCII code page 850 bytes before the text make UPPER take its non-ASCII path on every
    // record.
    rec[4] = "jos\x82 \x87" + text;
    rec[12] = text;
    const std::string image = Image(rec);
    for (const std::string& expr : exprs) {
      auto e = KeyExpr::Compile(expr, kLayout);
      ASSERT_OK(e);
      std::string run = "x";
      e->AppendImageKey(image, run);
      // Only the agreement of the two paths is checked, whatever key they give.
      EXPECT_EQ(run, "x" + e->EvaluateImage(image)) << expr << " of \"" << text << "\"";
    }
  }
}

TEST(KeyExpr, NumericAndDateKeysSortAsNumbers) {
  auto num = KeyExpr::Compile("VALOR", kLayout);
  ASSERT_OK(num);
  EXPECT_EQ(num->type(), KeyType::kNumeric);
  // Numeric keys are 8 bytes whatever the field width, VALOR being 12 wide.
  EXPECT_EQ(num->length(), 8);
  // Values in ascending order; their keys must be in ascending byte order.
  std::vector<std::string> values = {"-1000.00", "-2.50", "-0.01", "", "0.01", "2.50", "3", "1000.00"};
  std::string prev;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string key = num->EvaluateImage(Image({"", "", values[i]}));
    if (i > 0) {
      EXPECT_LT(prev, key) << values[i - 1] << " vs " << values[i];
    }
    prev = key;
  }
  EXPECT_EQ(num->EvaluateImage(Image({"", "", "  -0.00"})), num->EvaluateImage(Image({})));
  EXPECT_DOUBLE_EQ(DecodeNumericKey(num->EvaluateImage(Image({"", "", "-12.5"}))), -12.5);
  // Leading blanks and trailing zeros do not change the key: " 2.50" matches 2.5.
  EXPECT_EQ(*NumericKeyFromText(" 2.50"), num->EvaluateImage(Image({"", "", "2.5"})));
  EXPECT_EQ(NumericKeyFromInt(3), num->EvaluateImage(Image({"", "", "3.00"})));
  EXPECT_FALSE(NumericKeyFromText("12a").ok());
  // Forty nines are refused as too large, as "12a" is refused as not a number.
  EXPECT_FALSE(NumericKeyFromText(std::string(40, '9')).ok());

  auto date = KeyExpr::Compile("dt_lc", kLayout);
  ASSERT_OK(date);
  EXPECT_EQ(date->type(), KeyType::kDate);
  // A blank date must sort below every real date.
  std::string blank = date->EvaluateImage(Image({}));
  std::string d1 = date->EvaluateImage(Image({"", "", "", "19991231"}));
  std::string d2 = date->EvaluateImage(Image({"", "", "", "20200101"}));
  EXPECT_LT(blank, d1);
  EXPECT_LT(d1, d2);
  EXPECT_DOUBLE_EQ(DecodeNumericKey(d2), 2458850);  // Julian day of 2020-01-01
  EXPECT_EQ(*DateKeyFromDtos("20200101"), d2);

  auto month = KeyExpr::Compile("MONTH(DT_LC)", kLayout);
  ASSERT_OK(month);
  EXPECT_EQ(month->type(), KeyType::kNumeric);
  EXPECT_EQ(month->EvaluateImage(Image({"", "", "", "20200630"})), NumericKeyFromInt(6));
}

TEST(KeyExpr, LongCharacterKeysAreCutToTheIndexLimit) {
  auto e = KeyExpr::Compile("I7_2", kLayout);
  ASSERT_OK(e);
  // The key length is capped at kMaxKeyLength although I7_2 is 512 wide.
  EXPECT_EQ(e->length(), kMaxKeyLength);
  std::vector<std::string> rec(kLayout.size());
  rec[11] = std::string(300, 'x');
  EXPECT_EQ(e->EvaluateImage(Image(rec)), std::string(kMaxKeyLength, 'x'));
  auto joined = KeyExpr::Compile("CPF+I7_2", kLayout);
  ASSERT_OK(joined);
  rec[0] = "12345678901";
  std::string run;
  joined->AppendImageKey(Image(rec), run);
  // The cut applies to the joined key: 11 CPF bytes leave kMaxKeyLength-11 bytes for I7_2.
  EXPECT_EQ(run, "12345678901" + std::string(kMaxKeyLength - 11, 'x'));
}

TEST(KeyExpr, RefusesWhatItCannotEvaluate) {
  // Cases cover an unknown name or function, a trailing operator, unbalanced parentheses, mixing
  // character and numeric terms, functions given the wrong field type, a zero width, decimals not
  // below the width, SUBSTR and LEFT past CPF's 11 bytes, a non-numeric width, and widths or
  // decimal counts above the limits.
  for (const char* bad : {"", "NOPE", "CPF+", "CPF+VALOR", "STR(CPF,4)", "DTOS(CPF)", "UPPER(VALOR)",
                          "STR(VALOR,0)", "STR(VALOR,4,4)", "SUBSTR(CPF,10,5)", "FOO(CPF)", "CPF)",
                          "(CPF", "STR(VALOR,x)", "LEFT(CPF,12)", "STR(VALOR,300)", "STR(VALOR,30,19)"}) {
    auto e = KeyExpr::Compile(bad, kLayout);
    ASSERT_FALSE(e.ok()) << bad;
    EXPECT_EQ(e.status().code(), StatusCode::kInvalid) << bad;
  }
}

TEST(KeyExpr, UpperCaseFollowsCodePage850) {
  // Every byte UpperCp850 changes must be a lower-case letter whose upper-case
  // Unicode letter is what the changed byte stands for; ASCII letters too.
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string out = UpperCp850(in);
    if (out == in) continue;
    ++changed;
    char32_t lower = core::Cp850ToUnicode(static_cast<uint8_t>(b));
    char32_t upper = core::Cp850ToUnicode(static_cast<uint8_t>(out[0]));
    bool ascii = lower >= U'a' && lower <= U'z' && upper == lower - 32;
    // Latin-1 small letters lie in 0xE0-0xFE, where 0xF7 is not a letter, and each sits 0x20 above
    // its capital.
    bool latin1 = lower >= 0xE0 && lower <= 0xFE && lower != 0xF7 && upper == lower - 0x20;
    EXPECT_TRUE(ascii || latin1) << "byte " << b;
  }
  // 26 ASCII letters plus the 30 code points of that Latin-1 range, so every one of them must be
  // changed.
  EXPECT_EQ(changed, 26 + 30);
  EXPECT_EQ(UpperCp850(core::Cp850("joão ção")), core::Cp850("JOÃO ÇÃO"));
}

// Every key the catalogue gives, for every created layout and work copy, compiles.
TEST(KeyExpr, EveryCatalogueKeyCompiles) {
  int count = 0;
  auto check = [&](const TableDef& t, const std::string& key) {
    // Tables without a layout and empty keys are skipped and not counted.
    if (key.empty() || t.layout.empty()) return;
    auto e = KeyExpr::Compile(key, t.layout);
    EXPECT_TRUE(e.ok()) << "table " << t.number << " key " << key << ": " << e.status().ToString();
    ++count;
  };
  for (const TableDef& t : AllTables()) {
    for (const IndexDef& k : t.keys) check(t, k.expression);
    check(t, t.work_copy_key);
  }
  // Guards against the loop silently checking almost nothing.
  EXPECT_GT(count, 40);
}

}  // namespace
}  // namespace dodu::store
