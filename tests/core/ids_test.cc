/*
 * Tests the checks for Brazilian document numbers (CPF, CNPJ, CAEPF, NIT, NIRF and Renavam check
 * digits), the punctuation helpers that add and remove their separators, and phone formatting.
 * Validators report through a platform::RecordingSink, and BoxTexts turns its message boxes into
 * UTF-8 strings with each box's lines joined by " / ". Each case therefore checks both the boolean
 * result and the exact messages shown. For ValCpf in its default mode, ValCgc and CpfCgc, a blank
 * value passes unless required, and a required blank fails without showing a box.
 */
#include "core/ids.h"

#include <gtest/gtest.h>

#include "core/id_format.h"
#include "core/testutil.h"

namespace dodu::core {
namespace {

using testing::BoxTexts;
using Boxes = std::vector<std::string>;

// One table row for ValCpf: the value as typed, whether the field is required, the expected result
// and the expected boxes.
struct ValidationCase {
  const char* value;
  bool required;
  bool ok;
  Boxes boxes;  // UTF-8, lines joined with " / "
};

// PrintTo lets gtest name a failing parameter by its value in brackets instead of dumping the
// struct's bytes.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << "[" << c.value << "]"; }

class ValCpfTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValCpfTest, CpfMode) {
  const auto& c = GetParam();
  platform::RecordingSink sink;
  EXPECT_EQ(ValCpf(sink, c.value, c.required), c.ok);
  EXPECT_EQ(BoxTexts(sink), c.boxes);
  // Every box this mode shows uses style 8.
  for (const auto& box : sink.boxes) EXPECT_EQ(box.style, 8);
}

// Eleven spaces pass only when the field is not required. Fewer than eleven digits, a space among
// the digits or letters all give the incomplete message, while trailing spaces after eleven digits
// are accepted. A wrong check digit adds a second line with the expected digits; a repeated-digit
// number gets only the first line, with no expected digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValCpfTest,
    ::testing::Values(
        ValidationCase{"11144477735", false, true, {}},
        ValidationCase{"11144477736", false, false,
                       {"ATENÇÃO! CPF 111.444.777-36 está incorreto.  / "
                        "O dígito para esse número é:35"}},
        // First sum leaves remainder 10: digit 0, and 9 added to the second sum.
        ValidationCase{"10000000108", false, true, {}},
        ValidationCase{"10000000100", false, false,
                       {"ATENÇÃO! CPF 100.000.001-00 está incorreto.  / "
                        "O dígito para esse número é:08"}},
        ValidationCase{"           ", false, true, {}},
        ValidationCase{"           ", true, false, {}},
        ValidationCase{"1114447  35", false, false, {"ATENÇÃO! CPF está incompleto."}},
        ValidationCase{"111444", false, false, {"ATENÇÃO! CPF está incompleto."}},
        // Regression: letters were read as zeros, so "abcdefghi00" passed.
        ValidationCase{"abcdefghi00", false, false, {"ATENÇÃO! CPF está incompleto."}},
        ValidationCase{"11144477735  ", false, true, {}},
        // Regression: one digit repeated passes the digits' rule and was taken.
        ValidationCase{"00000000000", false, false, {"ATENÇÃO! CPF 000.000.000-00 está incorreto. "}},
        ValidationCase{"11111111111", true, false, {"ATENÇÃO! CPF 111.111.111-11 está incorreto. "}},
        ValidationCase{"99999999999", false, false, {"ATENÇÃO! CPF 999.999.999-99 está incorreto. "}}));

// Regression: 000.000.000-00 and 111.111.111-11 were valid CPFs to every check.
TEST(IsValidCpf, DigitsFormAndRepeatedDigits) {
  struct Case {
    const char* cpf;
    bool valid;
  };
  // IsValidCpf takes exactly eleven digits and nothing else. Ten digits, twelve digits and a
  // trailing letter fail, as do the repeated-digit numbers tried here. 22222222303 shows that a
  // run of one digit followed by different check digits is accepted.
  for (const Case& c : std::vector<Case>{{"22222222303", true},
                                         {"11144477735", true},
                                         {"11144477736", false},
                                         {"00000000000", false},
                                         {"11111111111", false},
                                         {"55555555555", false},
                                         {"2222222230", false},
                                         {"222222223033", false},
                                         {"2222222230a", false}}) {
    EXPECT_EQ(IsValidCpf(c.cpf), c.valid) << c.cpf;
  }
}

TEST(ValCpf, SelectionMode) {
  platform::RecordingSink sink;
  std::string name = "FULANO";
  // The hook receives the name text that ValCpf passes out. A blank required CPF in selection mode
  // passes and calls the hook with 53 spaces.
  auto hook = [&](const std::string& n) { name = n; };
  EXPECT_TRUE(ValCpf(sink, "   ", true, CpfMode::kSelection, hook));
  EXPECT_EQ(name, std::string(53, ' '));
  name = "FULANO";
  EXPECT_TRUE(ValCpf(sink, "   ", false, CpfMode::kSelection, hook));
  EXPECT_EQ(name, "FULANO");  // not required: nothing cleared
  // In selection mode a short number fails without a box, but a full number with a wrong check
  // digit still shows one box. A blank required value passes here, unlike in the default mode.
  EXPECT_FALSE(ValCpf(sink, "1114", true, CpfMode::kSelection, hook));  // silent
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(ValCpf(sink, "11144477736", true, CpfMode::kSelection, hook));
  EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST(ValCpf, CaepfMode) {
  platform::RecordingSink sink;
  // A CAEPF is twelve digits followed by two check digits, and CaepfDigits computes the pair (54
  // for 111444777001). In kCaepf mode a typed 55 fails, and the box shows 54.
  EXPECT_EQ(CaepfDigits("111444777001"), "54");
  EXPECT_TRUE(ValCpf(sink, "11144477700154", false, CpfMode::kCaepf));
  EXPECT_FALSE(ValCpf(sink, "11144477700155", false, CpfMode::kCaepf));
  EXPECT_FALSE(ValCpf(sink, "1114447770", false, CpfMode::kCaepf));
  EXPECT_EQ(BoxTexts(sink),
            (Boxes{"ATENÇÃO! CAEPF 111.444.777.001-55 está incorreto.  / "
                   "O dígito para esse número é:54",
                   "ATENÇÃO! CAEPF está incompleto."}));
}

TEST(ValCgc, Cases) {
  struct Case {
    const char* value;
    bool required, ok;
    Boxes boxes;
  } cases[] = {
      {"11222333000181", false, true, {}},
      {"11222333000180", false, false,
       {"ATENÇÃO! CNPJ 11.222.333/0001-80 está incorreto.  / O dígito para esse número é:81"}},
      {"              ", true, false, {}},
      {"              ", false, true, {}},
      {"1122233300", false, false, {"ATENÇÃO! CNPJ está incompleto."}},
  };
  // ValCgc follows the same rules for the fourteen-digit CNPJ: the incomplete message when digits
  // are missing, and the expected check digits when they differ.
  for (const auto& c : cases) {
    platform::RecordingSink sink;
    EXPECT_EQ(ValCgc(sink, c.value, c.required), c.ok) << c.value;
    EXPECT_EQ(BoxTexts(sink), c.boxes) << c.value;
  }
}

TEST(CpfCgc, Cases) {
  // The box CpfCgc shows when a value has neither 11 nor 14 digits and is not in the NIT grouping.
  const std::string digits_box =
      "Digite o CPF/CNPJ com número correto  / de dígitos, 11 para CPF e 14 para CNPJ, / "
      "ou coloque os separadores no lugar correto. / CPF=nnn.nnn.nnn-nn CNPJ=nn.nnn.nnn/nnnn-nn ";
  struct Case {
    const char* value;
    bool required, ok;
    Boxes boxes;
  } cases[] = {
      {"111.444.777-35    ", false, true, {}},
      {"11144477735", false, true, {}},
      {"  11144477735  ", false, true, {}},
      {"11.222.333/0001-81", false, true, {}},
      {"11222333000181", false, true, {}},
      {"11222333000180", false, false,
       {"ATENÇÃO! CNPJ 11.222.333/0001-80 está incorreto.  / O dígito para esse número é:81"}},
      {"111.444.777-36", false, false,
       {"ATENÇÃO! CPF 111.444.777-36 está incorreto.  / O dígito para esse número é:35"}},
      {"123.45678.90-1", false, true, {}},  // the NIT form, not checked
      {"123456789012", false, false, {digits_box}},
      {"", true, false, {}},
      {"", false, true, {}},
  };
  // CpfCgc strips surrounding spaces and separators and picks CPF or CNPJ by the digit count. It
  // accepts the NIT grouping 3.5.2-1 without checking its digit. An empty value follows the
  // required rule and shows no box.
  for (const auto& c : cases) {
    platform::RecordingSink sink;
    EXPECT_EQ(CpfCgc(sink, c.value, c.required), c.ok) << c.value;
    EXPECT_EQ(BoxTexts(sink), c.boxes) << c.value;
  }
}

// The old check accepted any text whose 10th character was "." as a NIT; only
// 11 digits grouped 3.5.2-1 are meant.
TEST(CpfCgc, NitFormOnlyForElevenDigitsGrouped3521) {
  // None of these is eleven digits grouped 3.5.2-1, so each is rejected with exactly one box,
  // wherever its dots fall.
  for (const char* v : {"abc.defgh.ij-k", "12.345.678.9999", "123.4567.8.90-1", "xxxxxxxxx.x"}) {
    platform::RecordingSink sink;
    EXPECT_FALSE(CpfCgc(sink, v, false)) << v;
    EXPECT_EQ(sink.boxes.size(), 1u) << v;
  }
}

TEST(CpfCgc1, RewritesTheFieldPunctuated) {
  platform::RecordingSink sink;
  std::string field = "11144477735       ";
  // The getter and setter read and write the local field, so the test sees what CpfCgc1 writes
  // back.
  FieldAccessor acc{[&] { return field; }, [&](const std::string& v) { field = v; }};
  EXPECT_TRUE(CpfCgc1(sink, acc, true));
  EXPECT_EQ(field, "111.444.777-35    ");
  field = "11222333000180";
  // The field is rewritten in punctuated form even when the check fails, as this CNPJ with a wrong
  // digit shows. The CPF above kept the field's width of 18 by padding with spaces.
  EXPECT_FALSE(CpfCgc1(sink, acc, true));
  EXPECT_EQ(field, "11.222.333/0001-80");
  field = "   ";
  EXPECT_FALSE(CpfCgc1(sink, acc, true));
  EXPECT_EQ(field, "   ");  // empty: not rewritten
  // The same blank field passes once it is not required.
  EXPECT_TRUE(CpfCgc1(sink, acc, false));
}

TEST(ValNit, Cases) {
  struct Case {
    const char* value;
    int mode;
    bool ok;
    Boxes boxes;
  } cases[] = {
      {"12345678900", 0, true, {}},
      {"123.45678.90-0", 0, true, {}},
      {"12034567899", 0, true, {}},
      {"", 0, true, {}},
      {"12345678901", 0, false, {"ATENÇÃO! NIT está incorreto. "}},
      {"12345678901", 1, false,
       {"ATENÇÃO! NIT está incorreto.  / Se estiver digitado CPF use seta direita / "
        "até a última coluna e digite lá. "}},
      {"1234567890", 0, false, {"ATENÇÃO! O NIT está incompleto... "}},
      {"1234567890", 1, false, {"ATENÇÃO! O NIT do empregado está errado."}},
  };
  // ValNit accepts the NIT with or without its 3.5.2-1 punctuation, and accepts an empty value.
  // Mode 1 adds hint lines to the wrong-digit box and replaces the short-number message with a
  // different one.
  for (const auto& c : cases) {
    platform::RecordingSink sink;
    EXPECT_EQ(ValNit(sink, c.value, c.mode), c.ok) << c.value;
    EXPECT_EQ(BoxTexts(sink), c.boxes) << c.value;
  }
}

TEST(Modulo11, Digits) {
  struct Case {
    const char* digits;
    char substitute;
    const char* dv;
  } cases[] = {
      {"1234567", '0', "9"},  // weights 8..2, sum 112, 112 mod 11 = 2, 11 - 2
      {"", '0', ""},
      {"   ", '0', ""},
      {"0", '0', "0"},  // 11 - 0 = 11 > 9: the substitute
      {"0", '1', "1"},
      {"5", '0', "1"},  // weight 2: 10, 11 - 10
      {" 1234567 ", '0', "9"},
  };
  // Modulo11 ignores surrounding spaces and returns an empty string when no digits remain.
  for (const auto& c : cases) EXPECT_EQ(Modulo11(c.digits, c.substitute), c.dv) << c.digits;
}

TEST(VeNirf, Cases) {
  struct Case {
    const char* value;
    bool ok;
  } cases[] = {
      {"12345679", true}, {"12345670", false}, {"", true}, {"1234567", false},
      {"12a45679", false},
  };
  // VeNirf checks eight digits. An empty value passes, while seven digits, a letter or a wrong
  // last digit all fail with the same single box.
  for (const auto& c : cases) {
    platform::RecordingSink sink;
    EXPECT_EQ(VeNirf(sink, c.value), c.ok) << c.value;
    EXPECT_EQ(BoxTexts(sink), c.ok ? Boxes{} : Boxes{"NIRF inválido"}) << c.value;
  }
}

TEST(VeRenavam, Cases) {
  struct Case {
    const char* value;
    bool ok;
    const char* after;
  } cases[] = {
      {"01234567897", true, "01234567897"},
      {"1234567897", true, "01234567897"},  // written back with leading zeros
      {" 98765432103 ", true, "98765432103"},
      {"01234567890", false, "01234567890"},
      {"", true, ""},
      {"123456789012", false, "123456789012"},
  };
  // VeRenavam returns the verdict and the value to write back. A valid value comes back trimmed
  // and left-padded with zeros to eleven digits; an invalid one comes back unchanged.
  for (const auto& c : cases) {
    platform::RecordingSink sink;
    RenavamCheck r = VeRenavam(sink, c.value);
    EXPECT_EQ(r.valid, c.ok) << c.value;
    EXPECT_EQ(r.value, c.after) << c.value;
    EXPECT_EQ(BoxTexts(sink), c.ok ? Boxes{} : Boxes{"Renavam inválido"}) << c.value;
  }
}

// The old check read the text as a number, so letters became zeros and
// "ABCDEFGHIJK" was written back as "00000000000", which passes.
TEST(VeRenavam, RejectsNonDigits) {
  // A letter, a dash or an inner space makes the value invalid, and it is handed back exactly as
  // typed.
  for (const char* v : {"ABCDEFGHIJK", "0123456789-7", "12345 67897"}) {
    platform::RecordingSink sink;
    RenavamCheck r = VeRenavam(sink, v);
    EXPECT_FALSE(r.valid) << v;
    EXPECT_EQ(r.value, v);
    EXPECT_EQ(BoxTexts(sink), Boxes{"Renavam inválido"});
  }
  // Ten zeros give check digit 0, so eleven zeros satisfy the digit rule by themselves.
  EXPECT_EQ(RenavamDigit("0000000000"), '0');  // why all zeros used to pass
}

TEST(Punctuation, ContaPontoPoePontoTiraPonto) {
  struct Case {
    const char* value;
    int mode, code;
    const char* out;
  } cases[] = {
      {"11144477735", 0, 0, "111.444.777-35    "},
      {"11222333000181", 0, 0, "11.222.333/0001-81"},
      {"111.444.777-35", 0, 0, "111.444.777-35"},
      {"11.222.333/0001-81", 0, 0, "11.222.333/0001-81"},
      {"123456789012", 0, 0, "123456789012"},
      {"12345678901", 1, 50, "123.45678.90-1    "},
      {"12345678901", 1, 9, "123.456.789-01    "},
      {"12345678901234", 1, 21, "12.345.678/9012-34"},
      {"12345678901", 1, 1, "12.345.678/901 -  "},  // a CNPJ code forces the CNPJ form
      {"12345678901", 1, 77, "123.456.789-01    "},  // other codes: ContaPonto
      {"123.456.789-01", 1, 50, "123.456.789-01"},
  };
  // In mode 0, PoePonto punctuates by digit count: eleven digits as a CPF padded to 18 characters,
  // fourteen as a CNPJ, and punctuated values or other lengths stay as they are. In mode 1 the
  // code picks the form: 50 gives the NIT grouping, 9 the CPF form, and 21 and 1 the CNPJ form,
  // with missing digits left blank.
  for (const auto& c : cases) {
    EXPECT_EQ(PoePonto(c.value, c.mode, c.code), c.out) << c.value << " " << c.code;
  }
  // ContaPonto leaves this six-digit value with an inner space as it is. TiraPonto keeps only the
  // digits, so text without any digits gives an empty string.
  EXPECT_EQ(ContaPonto("123 456"), "123 456");
  EXPECT_EQ(TiraPonto(" 111.444.777-35  "), "11144477735");
  EXPECT_EQ(TiraPonto("11.222.333/0001-81"), "11222333000181");
  EXPECT_EQ(TiraPonto("abc"), "");
}

// An 8-digit phone went through the 9-digit mask and came out "33334-444".
TEST(Punctuation, PhonesAsReadAloud) {
  struct Case {
    const char* number;
    const char* area;
    const char* out;
  } cases[] = {
      {"33334444 ", "", "3333-4444"},
      {"944445555", "", "94444-5555"},
      {"44445555", "11", "(11) 4444-5555"},
      {"44445555", "011 ", "(11) 4444-5555"},  // the old long-distance zero
      {"4444-5555", " 21", "(21) 4444-5555"},  // typed punctuated
      {"1234", "", "1234"},
      {"         ", "11", ""},  // no number, no area code alone
  };
  // FormatPhone drops punctuation and the leading zero of a three-digit area code, and puts the
  // area code in parentheses. It splits eight digits 4-4 and nine digits 5-4; four digits come
  // back unsplit.
  for (const Case& c : cases) EXPECT_EQ(FormatPhone(c.number, c.area), c.out) << c.number;
}

}  // namespace
}  // namespace dodu::core
