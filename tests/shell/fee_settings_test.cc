// Option 25 "Valores a Cobrar" through a started station's dispatcher: the four
// values in the installation's defaults, kept for the run and read again at the
// next start.
#include <gtest/gtest.h>

#include <string>

#include "shell/internal/short_menu_actions.h"
#include "startup_testutil.h"

namespace dodu::shell {
namespace {

using testing::StartupFixture;

class FeeSettingsTest : public StartupFixture {
 protected:
  // Starts a station with the short actions registered and runs 25 over `keys`.
  bool Run(const std::string& keys) {
    EXPECT_TRUE(Start().ok());
    Station& st = station().station;
    RegisterShortMenuActions(st.dispatcher->registry(), st);
    station().vt.Feed(keys);
    return st.dispatcher->MenuSelect(25);
  }
};

TEST_F(FeeSettingsTest, ValuesStoredKeptForTheRunAndReadAtTheNextStart) {
  // A value whose decimals are all typed moves on by itself, as does the
  // two-digit idle time, which ends the window.
  ASSERT_TRUE(Run("3,5{Enter}1,25150{Enter}10"));
  Station& st = station().station;
  EXPECT_EQ(st.installation.val_seg.ToFixed(2), "3.50");  // the balance screen's rates
  EXPECT_EQ(st.installation.val_byte.ToFixed(2), "1.25");
  EXPECT_EQ(st.installation.val_min.ToFixed(2), "150.00");
  EXPECT_EQ(st.menu.temp_des, 10);
  EXPECT_FALSE(station().ShowedBox("Valor acima"));

  declaration::FieldValues define = ReadRecord("DEFINE.DBF");
  EXPECT_EQ(declaration::DecimalOf(define, "VAL_SEG").ToFixed(2), "3.50");
  EXPECT_EQ(declaration::DecimalOf(define, "VAL_BYTE").ToFixed(2), "1.25");
  EXPECT_EQ(declaration::DecimalOf(define, "VAL_MIN").ToFixed(2), "150.00");
  EXPECT_EQ(declaration::IntOf(define, "TEMP_DES"), 10);

  CloseStation();
  ASSERT_TRUE(Start().ok());
  EXPECT_EQ(station().station.installation.val_seg.ToFixed(2), "3.50");
  EXPECT_EQ(station().station.installation.val_min.ToFixed(2), "150.00");
  EXPECT_EQ(station().station.menu.temp_des, 10);
}

// The picture takes up to 999.999,99 while the rate per minute is kept in a
// field of two whole digits: such a value made the whole write fail and the
// rates of table 43 stayed as they were, without a word.
TEST_F(FeeSettingsTest, RateTooLargeForItsFieldIsRefusedWhereItIsTyped) {
  ASSERT_TRUE(Run("150{Enter}{Enter}{Home}{Ctrl Y}4{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_TRUE(station().ShowedBox("Valor acima do máximo permitido: 99,99"));
  EXPECT_EQ(declaration::DecimalOf(ReadRecord("DEFINE.DBF"), "VAL_SEG").ToFixed(2), "4.00");
}

TEST_F(FeeSettingsTest, StatusBarSaysWhatEachFieldAsks) {
  const struct {
    const char* keys;
    const char* hint;
  } cases[] = {
      {"", "Informe o valor a cobrar por minuto"},
      {"{Enter}", "Informe o valor a cobrar por KByte de memória usada"},
      {"{Enter}{Enter}", "Informe o valor mínimo a cobrar."},
      {"{Enter}{Enter}{Enter}", "Informe o tempo sem teclar para desligar o relógio"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Start().ok());
    Station& st = station().station;
    RegisterShortMenuActions(st.dispatcher->registry(), st);
    std::string status;
    (void)st.tk.BindKey(screen::Key::F(12), [&] {
      st.tk.Flush();
      status = core::Cp850ToUtf8(station().vt.status_text());
    });
    station().vt.Feed(std::string(c.keys) + "{F12}{Esc}");
    EXPECT_FALSE(st.dispatcher->MenuSelect(25));
    EXPECT_EQ(status.find(c.hint), 0u) << c.keys << ": " << status;
  }
}

TEST_F(FeeSettingsTest, EscKeepsTheValues) {
  ASSERT_TRUE(Start().ok());
  const std::string before = declaration::DecimalOf(ReadRecord("DEFINE.DBF"), "VAL_SEG").ToFixed(2);
  CloseStation();
  EXPECT_FALSE(Run("7{Esc}"));
  EXPECT_EQ(declaration::DecimalOf(ReadRecord("DEFINE.DBF"), "VAL_SEG").ToFixed(2), before);
  EXPECT_EQ(station().station.installation.val_seg.ToFixed(2), before);
}

}  // namespace
}  // namespace dodu::shell
