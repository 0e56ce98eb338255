// The summary the history of earlier years keeps from a transmitted
// declaration: the official program's own file, a complete-model file, a file
// of the previous exercise (totals 13 positions further left) and files that
// must give nothing.
#include "import/history_summary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testutil.h"

namespace dodu::import {
namespace {

using testing::Cents;
using testing::Rec;

// Reads the whole file in binary so its bytes and line ends reach the reader unchanged; an
// unopenable file gives "", and the tests then skip.
std::string ReadReference(const std::string& name) {
  std::ifstream in(testing::SharedDir() + "/reference/" + name, std::ios::binary);
  if (!in) return "";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every figure of a summary with its name, for comparisons that print the field.
std::vector<std::pair<std::string, std::string>> Figures(const HistorySummary& s) {
  // Each amount is rendered with two decimals and paired with its field name, so a failed
  // comparison of two vectors shows which figure differs; the order must match the order of each
  // test's `want`.
  return {{"TOTRTRIB", s.totrtrib.ToFixed(2)}, {"TOTRISEN", s.totrisen.ToFixed(2)},
          {"TOTRTRIE", s.totrtrie.ToFixed(2)}, {"TOTPAGTO", s.totpagto.ToFixed(2)},
          {"ABATIMEN", s.abatimen.ToFixed(2)}, {"BASECALC", s.basecalc.ToFixed(2)},
          {"TOTIMPOS", s.totimpos.ToFixed(2)}, {"VALIRPF", s.valirpf.ToFixed(2)},
          {"BENSANA", s.bensana.ToFixed(2)},   {"BENSBASE", s.bensbase.ToFixed(2)},
          {"DIVANA", s.divana.ToFixed(2)},     {"DIVBASE", s.divbase.ToFixed(2)},
          {"ALIQEFET", s.aliqefet.ToFixed(2)}};
}

TEST(HistorySummary, TheOfficialProgramsSimplifiedDeclaration) {
  const std::string name = "22222222303-IRPF-A-2020-2019-ORIGI.DEC";
  const std::string bytes = ReadReference(name);
  if (bytes.empty()) GTEST_SKIP() << "reference files absent";
  // The name is passed as well as the bytes because refusals must mention it, as the damaged-file
  // test checks with "X.DEC".
  Result<HistorySummary> s = ReadHistorySummary(name, bytes);
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  EXPECT_EQ(s->cpf, "22222222303");
  EXPECT_EQ(s->anobase, "2020");
  EXPECT_EQ(s->completa, "N");
  EXPECT_EQ(s->resultad, 2);
  // The effective rate is "01390" in the file and 13,90 % in the official
  // program's own document: two decimals, not three.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"TOTRTRIB", "110623.52"}, {"TOTRISEN", "343.66"},   {"TOTRTRIE", "8641.43"},
      {"TOTPAGTO", "5912.90"},   {"ABATIMEN", "16754.34"}, {"BASECALC", "93869.18"},
      {"TOTIMPOS", "15421.65"},  {"VALIRPF", "-39.95"},    {"BENSANA", "158024.67"},
      {"BENSBASE", "158024.99"}, {"DIVANA", "4000.00"},    {"DIVBASE", "2900.00"},
      {"ALIQEFET", "13.90"}};
  // Comparing all thirteen figures at once means a single misread offset shows up as a named field
  // in the failure output.
  EXPECT_EQ(Figures(*s), want);
}

// A header of `exercise` with the model flag, the result kind and the four
// totals at the exercise's positions (1,00 .. 4,00).
Rec HeaderWith(int exercise, char completa, char resultad) {
  Rec h = testing::Header(exercise);
  h.Put(121, std::string(1, completa)).Put(122, std::string(1, resultad));
  // For 2020 the first total sits at 696 and for other exercises at 683, which is 13 positions
  // further left; the later totals keep the same relative offsets of 41, 54 and 67.
  const int at = exercise == 2020 ? 696 : 683;
  // The values 100, 200, 300 and 400 cents come back as TOTRTRIB 1.00, TOTRISEN 2.00, TOTRTRIE
  // 3.00 and TOTPAGTO 4.00, so a shifted offset would show up as the wrong value in the wrong
  // field.
  h.Cents(at, 100).Cents(at + 41, 200).Cents(at + 54, 300).Cents(at + 67, 400);
  return h;
}

TEST(HistorySummary, TheCompleteModelIsReadFromRecordTwenty) {
  Rec r19("19", 120, testing::kCpf, '0');
  Rec r20("20", 900, testing::kCpf, '0');
  // 500000 cents must come back as ABATIMEN 5000.00 and 9000000 as BASECALC 90000.00.
  r20.Cents(183, 500000).Cents(196, 9000000);
  // TOTIMPOS is expected to be 15.00, the sum of these five amounts spaced 13 apart: 100 + 200 +
  // 300 + 400 + 500 = 1500 cents.
  r20.Cents(287, 100).Cents(300, 200).Cents(313, 300).Cents(326, 400).Cents(339, 500);
  // With result kind '1' in the header, VALIRPF must take the tax to pay, 123.45, and not the
  // refund of 777.00.
  r20.Cents(365, 77700).Cents(378, 12345);  // refund, tax to pay
  // These four become BENSANA 10000.00, BENSBASE 20000.00, DIVANA 300.00 and DIVBASE 400.00.
  r20.Cents(405, 1000000).Cents(418, 2000000).Cents(431, 30000).Cents(444, 40000);
  // The five-digit rate 2750 is read with two decimals, giving ALIQEFET 27.50.
  r20.Num(886, 5, 2750);
  const std::string bytes = testing::File(
      {HeaderWith(2020, 'S', '1'), testing::Identification(), r19, r20, testing::End()});
  Result<HistorySummary> s = ReadHistorySummary("C.DEC", bytes);
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  EXPECT_EQ(s->completa, "S");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"TOTRTRIB", "1.00"},     {"TOTRISEN", "2.00"},    {"TOTRTRIE", "3.00"},
      {"TOTPAGTO", "4.00"},     {"ABATIMEN", "5000.00"}, {"BASECALC", "90000.00"},
      {"TOTIMPOS", "15.00"},    {"VALIRPF", "123.45"},   {"BENSANA", "10000.00"},
      {"BENSBASE", "20000.00"}, {"DIVANA", "300.00"},    {"DIVBASE", "400.00"},
      {"ALIQEFET", "27.50"}};
  EXPECT_EQ(Figures(*s), want);
}

TEST(HistorySummary, APreviousExerciseHasItsTotalsFurtherLeft) {
  Rec r18("18", 720, testing::kCpf, '0');
  // With result kind '2', the 4321 cents at 118 must come back negated as -43.21, and the rate
  // 1000 as 10.00.
  r18.Cents(118, 4321).Num(704, 5, 1000);
  const std::string bytes =
      testing::File({HeaderWith(2019, 'N', '2'), testing::Identification(), r18, testing::End()});
  Result<HistorySummary> s = ReadHistorySummary("P.DEC", bytes);
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  EXPECT_EQ(s->anobase, "2019");
  // The totals still come from the header, now at 683, so these prove the left-shifted positions.
  EXPECT_EQ(s->totrtrib, Cents(100));
  EXPECT_EQ(s->totpagto, Cents(400));
  EXPECT_EQ(s->valirpf, Cents(-4321));
  EXPECT_EQ(s->aliqefet, Cents(1000));
}

TEST(HistorySummary, DamagedFilesGiveNothing) {
  const std::string name = "22222222303-IRPF-A-2020-2019-ORIGI.DEC";
  const std::string bytes = ReadReference(name);
  if (bytes.empty()) GTEST_SKIP() << "reference files absent";
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string damaged = bytes;
  // Flipping the low bit of a byte 20 positions into the second line changes its content but not
  // its length, so only the control-number check can catch it; the + 1 skips the first line's line
  // end.
  damaged[SplitLines(bytes)[0].size() + 1 + 20] ^= 1;  // a letter of record 16
  // The three ways of failing are a cut 300 bytes into the first record "18", a content change,
  // and a well-formed file that lacks the totals record.
  const std::vector<Case> cases = {
      {"cut inside record 18", bytes.substr(0, bytes.find("\n18") + 300)},
      {"a control number that does not match", damaged},
      {"no totals record",
       testing::File({HeaderWith(2020, 'N', '0'), testing::Identification(), testing::End()})},
  };
  // Each case must be refused as corrupt rather than give a partial summary, and its message must
  // name the file it was given.
  for (const Case& c : cases) {
    Result<HistorySummary> s = ReadHistorySummary("X.DEC", c.bytes);
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_TRUE(s.status().IsCorrupt()) << c.what << ": " << s.status().ToString();
    EXPECT_NE(s.status().message().find("X.DEC"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace dodu::import
