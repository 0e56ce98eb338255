// The month range of the cash books: the choice, the months asked again until
// they are in range, and the questions that follow it.
#include "shell/internal/print_months.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

#include "core/codepage.h"

namespace dodu::shell {
namespace {

using core::Cp850;

// Answers scripted in order; the questions asked are kept in `asked` (the
// choice window by its title, the others by their first line or prompt).
class Script final : public PrintRunPrompts {
 public:
  // Answers YesNo from yes_no in order, and No once it is empty. Choose records the title and the
  // choices offered and returns `choice`. The other prompts cancel or do nothing. asked_ is shared
  // with Numbers, so the questions of both land in one list in the order they were asked.
  explicit Script(std::vector<std::string>& asked) : asked_(asked) {}
  bool YesNo(const std::vector<std::string>& lines, const std::string&) override {
    asked_.push_back(lines.front());
    if (yes_no.empty()) return false;
    const bool v = yes_no.front();
    yes_no.pop_front();
    return v;
  }
  char YesNoCancel(const std::vector<std::string>&) override { return 'C'; }
  int Choose(const std::vector<std::string>& choices, const std::string& title) override {
    asked_.push_back(title);
    offered = choices;
    return choice;
  }
  std::optional<std::string> Text(const std::string&, int, bool) override { return std::nullopt; }
  std::optional<std::pair<int, int>> CodeRange(const std::string&) override { return std::nullopt; }
  void Tell(const std::vector<std::string>&) override {}
  void Status(const std::string&) override {}
  void MarkTaxpayers(int) override {}
  bool Abandon() override { return false; }

  int choice = 0;
  std::deque<bool> yes_no;
  std::vector<std::string> offered;

 private:
  std::vector<std::string>& asked_;
};

// Number answers from `numbers` in order. An empty queue returns nothing, which the code under
// test takes as Esc. YesNo always answers nothing.
class Numbers final : public declaration::Prompts {
 public:
  explicit Numbers(std::vector<std::string>& asked) : asked_(asked) {}
  std::optional<bool> YesNo(const std::vector<std::string>&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<int> Number(const std::string& prompt, const std::string&, int, int) override {
    asked_.push_back(prompt);
    if (numbers.empty()) return std::nullopt;  // Esc
    const int v = numbers.front();
    numbers.pop_front();
    return v;
  }
  std::deque<int> numbers;

 private:
  std::vector<std::string>& asked_;
};

// Holds the scripted inputs (kind, choice, numbers, yes_no) and the expected results: the return
// value, quemes, the month range, the three S/N answers and the questions asked, written in UTF-8.
struct MonthCase {
  const char* name;
  int kind;
  int choice;
  std::deque<int> numbers;
  std::deque<bool> yes_no;
  bool chosen;
  int quemes, first, last;
  std::string avanca_pag, calc_sald, impr_resu;
  std::vector<std::string> asked;
};
// A case is listed by its name, not as the bytes of the struct.
void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }

class MonthsTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthsTest, ChoiceMonthsAndQuestions) {
  const MonthCase& c = GetParam();
  std::vector<std::string> questions;
  Script s(questions);
  Numbers n(questions);
  s.choice = c.choice;
  n.numbers = c.numbers;
  s.yes_no = c.yes_no;
  print::RunAnswers a;
  // The cancelling cases expect quemes 1, months 1 to 12 and the answers S, N, N, the same values
  // RunAnswers holds before the call.
  EXPECT_EQ(ESCOLHE_COMO(s, n, c.kind, a), c.chosen);
  EXPECT_EQ(a.quemes, c.quemes);
  EXPECT_EQ(a.first_month, c.first);
  EXPECT_EQ(a.last_month, c.last);
  EXPECT_EQ(a.avanca_pag, c.avanca_pag);
  EXPECT_EQ(a.calc_sald, c.calc_sald);
  EXPECT_EQ(a.impr_resu, c.impr_resu);
  std::vector<std::string> asked;
  // The prompts receive code page 850 text, so the expected questions are converted before
  // comparing.
  for (const std::string& q : c.asked) asked.push_back(Cp850(q));
  EXPECT_EQ(questions, asked);
}

const char kAdvance[] = "Avança página em cada mês ?";
const char kBalance[] = "Calcula e Imprime saldo anterior ?";
const char kSummary[] = "Deseja imprimir o Resumo de Todos os meses?";

// Choice 1 takes all months. Choice 2 asks for a month until it is between 1 and 12 (13 and 0 are
// asked again); it sets the page advance to S without asking and asks about the balance. Choice 3
// asks the end month again while it is below the start. A range from January asks no balance
// question. The rural book also asks about the summary. Choice 0, or an Esc at a month, cancels.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthsTest,
    ::testing::Values(
        MonthCase{"AllMonthsNoBalanceQuestion", kOtherCashBook, 1, {}, {false},
                  true, 1, 1, 12, "N", "N", "N", {"Selecione", kAdvance}},
        MonthCase{"OneMonthAlwaysAdvancesAndAsksTheBalance", kOtherCashBook, 2, {13, 0, 5},
                  {true}, true, 2, 5, 5, "S", "S", "N",
                  {"Selecione", "Informe o mês:", "Informe o mês:", "Informe o mês:", kBalance}},
        MonthCase{"RangeEndNotBelowItsStart", kRuralCashBook, 3, {3, 2, 7},
                  {true, false, true}, true, 3, 3, 7, "S", "N", "S",
                  {"Selecione", "Do mês:", "Ao mês:", "Ao mês:", kAdvance, kBalance, kSummary}},
        MonthCase{"RangeFromJanuaryHasNoBalance", kRuralCashBook, 3, {1, 12}, {false, false},
                  true, 3, 1, 12, "N", "N", "N",
                  {"Selecione", "Do mês:", "Ao mês:", kAdvance, kSummary}},
        MonthCase{"EscAtTheChoiceCancels", kOtherCashBook, 0, {}, {}, false, 1, 1, 12, "S", "N",
                  "N", {"Selecione"}},
        MonthCase{"EscAtAMonthCancelsAndChangesNothing", kOtherCashBook, 3, {4}, {}, false, 1, 1,
                  12, "S", "N", "N", {"Selecione", "Do mês:", "Ao mês:"}}),
    [](const ::testing::TestParamInfo<MonthCase>& info) { return info.param.name; });

TEST(MonthsChoiceTest, TheWindowNamesTheMonthsItHolds) {
  std::vector<std::string> questions;
  Script s(questions);
  Numbers n(questions);
  print::RunAnswers a;
  // The offered labels are built from the range already held, 4 to 9. Choice stays 0, so
  // ESCOLHE_MES returns false.
  a.first_month = 4;
  a.last_month = 9;
  EXPECT_FALSE(ESCOLHE_MES(s, n, a));
  EXPECT_EQ(s.offered, (std::vector<std::string>{"Todos os meses", Cp850("Somente o Mês 4"),
                                                 Cp850("Faixa de meses do mês 4 ao 9")}));
}

}  // namespace
}  // namespace dodu::shell
