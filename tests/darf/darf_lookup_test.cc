/*
 * Checks how BusImpo finds the amount, code and dates of each DARF kind in the declaration
 * sources, along with the helpers around it: whose carnê leão it is, a gain's seller and first
 * month with tax, payment and due date checks, and which slips automatic debit leaves out. The
 * LookupTest fixture builds the variables and sources once per test. Cases then add carnê rows,
 * gain rows or payments to src_ and build a Darf for one month or a month range, paid on
 * 01/12/2020. Find runs BusImpo in interactive mode unless told otherwise, so failures return
 * their message lines.
 */
#include <gtest/gtest.h>

#include "darf/darf.h"
#include "darf/testutil.h"

namespace dodu::darf {
namespace {

using testing::D;
using testing::Dec;

class LookupTest : public ::testing::Test {
 protected:
  // vars_ is declared before src_, so it is constructed first and Sources receives a filled map.
  LookupTest() : vars_(testing::DeclarationVars()), src_(testing::Sources(vars_)) {}

  Lookup Find(Darf& d, Mode mode = Mode::kInteractive) { return BusImpo(d, src_, mode); }
  // The month goes to number and first. A last of 0 means a single month; any other value makes
  // the range month to last.
  Darf Month(Kind kind, int month, int last = 0) {
    Darf d = testing::HolderDarf(kind, D(2020, 12, 1));
    d.number = d.first = month;
    d.last = last ? last : month;
    return d;
  }
  // Appends a row for the given CPF (empty for the holder) and returns a reference to the vector's
  // last element. Fill that row before the next Carne call, since the append may reallocate.
  tax::CarneRow& Carne(const std::string& cpf = "") {
    src_.carne.emplace_back();
    src_.carne.back().cpfdepen = cpf;
    return src_.carne.back();
  }

  core::VariableMap vars_;
  DarfSources src_;
};

// Only quotas 1 to 3 exist here. Quota 4 fails with one message line in interactive mode and with
// none in silent mode. Quota 3 falls due 31/08/2020, with 01/09/2020 as its next business day.
TEST_F(LookupTest, QuotaBeyondTheCountHasNothing) {
  Darf d = Month(Kind::kQuota, 4);
  const Lookup r = Find(d);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.message, std::vector<std::string>{"Essa quota não existe !!"});
  EXPECT_TRUE(Find(d, Mode::kSilent).message.empty());
  Darf q3 = Month(Kind::kQuota, 3);
  ASSERT_TRUE(Find(q3).found);
  EXPECT_EQ(q3.due, D(2020, 8, 31));
  EXPECT_EQ(q3.first_business_day, D(2020, 9, 1));
  EXPECT_EQ(q3.period, D(2019, 12, 31));
  EXPECT_EQ(q3.code, "0211");
}

// Traced from this row, income is 5000.00 + 1000.00 = 6000.00, and the cash book and deductions do
// not enter it. The principal is due less paid: 700.00 - 250.00 = 450.00.
TEST_F(LookupTest, CarneLeaoOfTheChosenPerson) {
  tax::CarneRow& holder = Carne();
  holder.at(tax::kFromIndividuals, 3) = Dec("5000.00");
  holder.at(tax::kFromAbroad, 3) = Dec("1000.00");
  holder.at(tax::kCashBook, 3) = Dec("200.00");
  holder.at(tax::kDeductions, 3) = Dec("189.59");
  holder.at(tax::kDue, 3) = Dec("700.00");
  holder.at(tax::kPaid, 3) = Dec("250.00");
  holder.at(tax::kDue, 4) = Dec("300.00");
  holder.at(tax::kPaid, 4) = Dec("300.00");
  // The dependant's row holds the CPF unformatted, while the Darf below carries it with dots and
  // dash, and still matches.
  Carne("11144477735").at(tax::kDue, 3) = Dec("99.00");

  Darf march = Month(Kind::kCarneLeao, 3);
  ASSERT_TRUE(Find(march).found);
  EXPECT_EQ(march.principal, Dec("450.00"));
  EXPECT_EQ(march.figures.income, Dec("6000.00"));
  EXPECT_EQ(march.period, D(2019, 3, 29));  // last business day of March 2019
  EXPECT_EQ(march.due, D(2019, 4, 30));
  EXPECT_EQ(march.code, "0190");

  Darf dependant = Month(Kind::kCarneLeao, 3);
  dependant.dependant_cpf = "111.444.777-35";
  ASSERT_TRUE(Find(dependant).found);
  EXPECT_EQ(dependant.principal, Dec("99.00"));

  struct Case {
    int month;
    const char* message;
  } cases[] = {{4, "O Carnê Leão desse mês já está lançado como pago."},
               {5, "Não há carnê Leão a pagar nesse mês."}};
  for (const Case& c : cases) {
    Darf d = Month(Kind::kCarneLeao, c.month);
    const Lookup r = Find(d);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.message, std::vector<std::string>{c.message});
  }
}

// A month outside 1..12 must never index the month columns of the rows.
TEST_F(LookupTest, MonthOutsideTheYearHasNothing) {
  Carne().at(tax::kDue, 12) = Dec("10.00");
  for (Kind kind : {Kind::kCarneLeao, Kind::kCapitalGain, Kind::kVariableIncome}) {
    for (int month : {0, 13}) {
      Darf d = Month(kind, month);
      EXPECT_FALSE(Find(d).found);
    }
  }
}

// No dependant row means the holder and only a dependant row means the dependant. Rows for both
// give kAsk.
TEST_F(LookupTest, WhoseCarneLeao) {
  EXPECT_EQ(CarnePersonOf(src_), Person::kHolder);
  Carne("11144477735");
  EXPECT_EQ(CarnePersonOf(src_), Person::kDependant);
  Carne();
  EXPECT_EQ(CarnePersonOf(src_), Person::kAsk);
}

// A range 1 to 5 whose first month with tax is 3 starts at 3, and both first and number move
// there.
TEST_F(LookupTest, CarneLeaoRangeStartsAtTheFirstMonthWithTax) {
  Carne().at(tax::kDue, 3) = Dec("10.00");
  Darf d = Month(Kind::kCarneLeao, 1, 5);
  ASSERT_TRUE(Find(d).found);
  EXPECT_EQ(d.first, 3);
  EXPECT_EQ(d.number, 3);
}

TEST_F(LookupTest, MonthlyDueDatesAroundTheTurnOfTheYear) {
  Carne().at(tax::kDue, 11) = Dec("10.00");
  // The row just added is reached through back() to set December too.
  src_.carne.back().at(tax::kDue, 12) = Dec("10.00");
  Darf nov = Month(Kind::kCarneLeao, 11);
  Darf dec = Month(Kind::kCarneLeao, 12);
  ASSERT_TRUE(Find(nov).found && Find(dec).found);
  EXPECT_EQ(nov.due, D(2019, 12, 30));  // 31 December is never a due date
  // December's tax falls due at the end of January of the following year.
  EXPECT_EQ(dec.due, D(2020, 1, 31));
}

// The sale owes tax less paid, 12000.00 - 2000.00 = 10000.00. Its period is the sale date, and its
// due date is the last business day of the next month.
TEST_F(LookupTest, CapitalGainOfTheChosenNumber) {
  GainRow sale;  // a property sold in May
  sale.tipo_bem = 1;
  sale.bem_nro = 2;
  sale.data_ali = D(2019, 5, 10);
  sale.val_tribu = Dec("80000.00");
  sale.val_imposv = Dec("12000.00");
  sale.imppago = Dec("2000.00");
  GainRow abroad;  // instalments of a movable asset abroad
  abroad.tipo_bem = 2;
  abroad.bem_nro = 3;
  abroad.bem_brasil = false;
  abroad.ven_prazo = true;
  abroad.data_ali = D(2019, 2, 1);
  // imp_dev and imp_pag count from 0 for January, so [6] is July, fully paid, and [7] is August,
  // owing 400.00.
  abroad.imp_dev[6] = Dec("500.00");
  abroad.imp_pag[6] = Dec("500.00");
  abroad.imp_dev[7] = Dec("400.00");
  GainRow variable;  // a variable-income row with the same number is not a gain
  variable.tipo_bem = 4;
  variable.bem_nro = 4;
  // The variable-income row comes first, and gain number 4 is still not found further down, so
  // rows are matched by kind as well as number.
  src_.gains = {variable, sale, abroad};

  Darf may = Month(Kind::kCapitalGain, 5);
  may.gain_number = 2;
  ASSERT_TRUE(Find(may).found);
  EXPECT_EQ(may.principal, Dec("10000.00"));
  EXPECT_EQ(may.code, "4600");
  EXPECT_EQ(may.period, D(2019, 5, 10));
  EXPECT_EQ(may.due, D(2019, 6, 28));

  Darf june = Month(Kind::kCapitalGain, 6);
  june.gain_number = 2;
  EXPECT_EQ(Find(june).message,
            std::vector<std::string>{"Não há Ganho de Capital a pagar nesse mês."});

  Darf july = Month(Kind::kCapitalGain, 7);
  july.gain_number = 3;
  EXPECT_EQ(Find(july).message,
            std::vector<std::string>{"O Imposto desse Ganho de Capital já está lançado como pago."});
  // A range is refused when its first month, July here, has nothing left to pay.
  Darf range = Month(Kind::kCapitalGain, 7, 9);
  range.gain_number = 3;
  EXPECT_EQ(Find(range).message,
            std::vector<std::string>{"No mês inicial precisa ter imposto a pagar!"});
  Darf aug = Month(Kind::kCapitalGain, 8);
  aug.gain_number = 3;
  ASSERT_TRUE(Find(aug).found);
  EXPECT_EQ(aug.code, "8523");
  // The paid July is skipped for the instalments, and the sale's first month is its May sale date.
  EXPECT_EQ(*GainFirstMonth(abroad), 8);
  EXPECT_EQ(*GainFirstMonth(sale), 5);

  vars_.SetText("DECFINAL", "S");  // a final estate declaration is due with the declaration
  // The same Darf is looked up again, so its earlier due date is replaced.
  ASSERT_TRUE(Find(aug).found);
  EXPECT_EQ(aug.due, D(2020, 6, 30));

  Darf none = Month(Kind::kCapitalGain, 5);
  none.gain_number = 4;
  EXPECT_EQ(Find(none).message, std::vector<std::string>{"Não existe ganho com esse número"});
}

// A seller CPF found in dependant_cpfs is returned unformatted. The dotted CPF gives an empty
// string, and a CPF that matches nothing is an error with a message.
TEST_F(LookupTest, GainSellerMustBeHolderOrDependant) {
  src_.dependant_cpfs = {"11144477735"};
  GainRow g;
  g.cpf_alien = "123.456.789-09";
  EXPECT_EQ(*GainSellerCpf(src_, g), "");
  g.cpf_alien = "11144477735";
  EXPECT_EQ(*GainSellerCpf(src_, g), "11144477735");
  g.cpf_alien = "52998224725";
  const auto r = GainSellerCpf(src_, g);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().message(), "Ganho registrado com CPF não encontrado!");
  GainRow paid;
  paid.data_ali = D(2019, 4, 2);
  paid.val_imposv = Dec("10.00");
  paid.imppago = Dec("10.00");
  // A gain with all its tax paid has no first month, and GainFirstMonth fails with this message.
  EXPECT_EQ(GainFirstMonth(paid).status().message(), "Não há DARF a pagar nesse ganho");
}

TEST_F(LookupTest, VariableIncomeAndFundsSumTheirRows) {
  Darf nothing = Month(Kind::kVariableIncome, 2);
  EXPECT_EQ(Find(nothing).message,
            std::vector<std::string>{"Esse contribuinte não tem Ganho em Renda Variável"});
  auto row = [](int rvar, const char* trade, const char* feb) {
    GainRow g;
    g.tipo_bem = 4;
    g.rvar_nro = rvar;
    g.day_trade = trade;
    g.rec_mes[1] = Dec(feb);
    return g;
  };
  src_.gains = {row(16, "1", "3000.00"), row(27, "1", "450.00"), row(28, "1", "50.00"),
                row(27, "3", "999.00"), row(3, "3", "1000.00"), row(5, "3", "200.00"),
                row(6, "3", "200.00")};
  Darf stocks = Month(Kind::kVariableIncome, 2);
  ASSERT_TRUE(Find(stocks).found);
  EXPECT_EQ(stocks.principal, Dec("400.00"));
  EXPECT_EQ(stocks.figures.base, Dec("3000.00"));
  EXPECT_EQ(stocks.code, "6015");
  // February's tax falls due on the last business day of March 2019.
  EXPECT_EQ(stocks.due, D(2019, 3, 29));
  // Fund line 9 (to pay) 200.00 and line 10 (paid) 200.00: nothing left.
  src_.gains.push_back(row(9, "3", "200.00"));
  src_.gains.push_back(row(10, "3", "200.00"));
  Darf funds = Month(Kind::kInvestmentFund, 2);
  EXPECT_EQ(Find(funds).message,
            std::vector<std::string>{"O Ganho em Renda Variável desse mês já está lançado como pago."});
}

// The fund DARF charged line 5 (the tax before the withheld tax is offset)
// less line 6 (a withheld balance carried in from earlier months): a month
// with 100.00 due and 150.00 withheld asked nothing while the month after,
// which owes its whole tax, was charged less the carried balance, and the
// tax paid of line 10 never counted. It charges line 9 less line 10, as the
// stock DARF charges line 27 less line 28.
TEST_F(LookupTest, FundDarfChargesTheTaxToPayLessTheTaxPaid) {
  auto fund = [](int rvar, const char* feb) {
    GainRow g;
    g.tipo_bem = 4;
    g.rvar_nro = rvar;
    g.day_trade = "3";
    g.rec_mes[1] = Dec(feb);
    return g;
  };
  // February: base 2000.00, tax 400.00, 50.00 carried in, 100.00 withheld,
  // 250.00 to pay, of which 80.00 already paid.
  src_.gains = {fund(3, "2000.00"), fund(5, "400.00"), fund(6, "50.00"), fund(7, "100.00"),
                fund(9, "250.00"), fund(10, "80.00")};
  Darf funds = Month(Kind::kInvestmentFund, 2);
  ASSERT_TRUE(Find(funds).found);
  EXPECT_EQ(funds.principal, Dec("170.00"));
  EXPECT_EQ(funds.figures.tax_due, Dec("250.00"));
  EXPECT_EQ(funds.figures.tax_paid, Dec("80.00"));
  EXPECT_EQ(funds.figures.base, Dec("2000.00"));
}

// Each foreign-cash row counts its tax due less paid only when that is positive. 300.00 - 100.00 =
// 200.00 counts, while the overpaid row's -100.00 is dropped, not netted.
TEST_F(LookupTest, ForeignCashAndDonations) {
  GainRow cash;
  cash.tipo_bem = 5;
  cash.val_imposv = Dec("300.00");
  cash.imppago = Dec("100.00");
  GainRow overpaid = cash;
  overpaid.imppago = Dec("400.00");
  src_.gains = {cash, overpaid};
  Darf fx = Month(Kind::kForeignCash, 1);
  ASSERT_TRUE(Find(fx).found);
  EXPECT_EQ(fx.principal, Dec("200.00"));  // the overpaid one does not reduce it
  EXPECT_EQ(fx.code, "8960");
  EXPECT_EQ(fx.due, D(2020, 6, 30));

  // Payments with code 39 belong to the children fund, numbered by their order among such rows,
  // and 49 to the elderly fund. The principal is the first amount less the second: 300.00 - 50.00
  // = 250.00 for the first, 120.00 for the second. A third children-fund DARF does not exist.
  src_.payments = {{"Fundo Nacional", "00000000000191", 39, Dec("300.00"), Dec("50.00")},
                   {"Fundo Idoso", "00000000000272", 49, Dec("80.00"), Dec("0")},
                   {"Fundo Estadual SP", "00000000000353", 39, Dec("120.00"), Dec("0")}};
  Darf second = Month(Kind::kChildrenFund, 2);
  ASSERT_TRUE(Find(second).found);
  EXPECT_EQ(second.principal, Dec("120.00"));
  EXPECT_EQ(second.code, "3351");
  Darf first = Month(Kind::kChildrenFund, 1);
  ASSERT_TRUE(Find(first).found);
  EXPECT_EQ(first.principal, Dec("250.00"));
  Darf elderly = Month(Kind::kElderlyFund, 1);
  ASSERT_TRUE(Find(elderly).found);
  EXPECT_EQ(elderly.code, "9090");
  Darf third = Month(Kind::kChildrenFund, 3);
  EXPECT_FALSE(Find(third).found);
}

// Saturday 15/08 and Sunday 16/08/2020 move to Monday 17/08 and are refused with a two-line
// notice. Friday 14/08 is kept without a message.
TEST(ValiDataTest, WeekendPaymentDatesMoveToMonday) {
  struct Case {
    Date typed;
    bool accepted;
    Date kept;
    const char* first_line;
  } cases[] = {
      {D(2020, 8, 15), false, D(2020, 8, 17), "O dia lançado para pagamento é um Sabado"},
      {D(2020, 8, 16), false, D(2020, 8, 17), "O dia lançado para pagamento é um Domingo"},
      {D(2020, 8, 14), true, D(2020, 8, 14), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.ToDmy());
    Darf d = testing::HolderDarf(Kind::kFree, c.typed);
    d.due = D(2020, 9, 30);
    d.first_business_day = D(2020, 10, 1);
    const DateCheck check = ValiDataPayment(d);
    EXPECT_EQ(check.accepted, c.accepted);
    EXPECT_EQ(d.payment, c.kept);
    if (c.first_line) {
      EXPECT_EQ(check.message,
                (std::vector<std::string>{c.first_line, "será alterado para próximo dia útil!"}));
    } else {
      EXPECT_TRUE(check.message.empty());
    }
  }
}

// A payment on 01/08/2020 falls after the 31/07 due date and before the 03/08 first business day.
// It is refused, and the typed date is left as it was.
TEST(ValiDataTest, PaymentBetweenDueDateAndFirstBusinessDayIsRefused) {
  Darf d = testing::HolderDarf(Kind::kFree, D(2020, 8, 1));
  d.due = D(2020, 7, 31);
  d.first_business_day = D(2020, 8, 3);
  const DateCheck check = ValiDataPayment(d);
  EXPECT_FALSE(check.accepted);
  EXPECT_EQ(check.message,
            std::vector<std::string>{"O dia p/ pagamento deve ser maior ou igual a 03/08/2020"});
  EXPECT_EQ(d.payment, D(2020, 8, 1));
}

// dates holds one due date per quota, counted from 0, so dates[1] is quota 2. The typed due date
// of Friday 07/08/2020 is written there, and the first business day becomes Monday 10/08.
TEST(ValiDataTest, QuotaDueDateTypedReplacesTheRunsDate) {
  std::array<Date, 8> dates{};
  dates[1] = D(2020, 7, 31);
  Darf d = testing::HolderDarf(Kind::kQuota, D(2020, 8, 10));
  d.number = 2;
  d.due = D(2020, 8, 7);
  EXPECT_TRUE(ValiDataDue(d, dates).accepted);
  EXPECT_EQ(dates[1], D(2020, 8, 7));
  EXPECT_EQ(d.first_business_day, D(2020, 8, 10));
}

// Fault: a declaration with automatic debit got no slip of any kind in a print
// run, although the debit pays only the quotas; and not even all of them: the
// first quota of a declaration delivered after DDIADEBA (10/06/2020) is paid at
// the bank, and its slip was left out too.
TEST(BatchTest, AutomaticDebitSkipsOnlyTheQuotasItPays) {
  // A default Date means the declaration has not been delivered.
  const Date before = D(2020, 6, 10), after = D(2020, 6, 11), none;
  struct Case {
    Kind kind;
    int quota;
    const char* debit;
    Date delivery, today;
    bool skipped;
  } cases[] = {
      {Kind::kCarneLeao, 1, "S", before, after, false},
      {Kind::kLateFilingFine, 1, "S", before, after, false},
      {Kind::kQuota, 2, "S", before, after, true},
      {Kind::kQuota, 1, "N", before, before, false},
      {Kind::kQuota, 1, "S", before, after, true},    // delivered in time
      {Kind::kQuota, 1, "S", after, after, false},    // delivered late: paid at the bank
      {Kind::kQuota, 2, "S", after, after, true},     // the others are debited
      {Kind::kQuota, 1, "S", none, before, true},     // not delivered yet, still in time
      {Kind::kQuota, 1, "S", none, after, false},     // not delivered yet, too late
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " quota " + std::to_string(c.quota) +
                 " " + c.debit + " delivered " + c.delivery.ToDmy() + " today " + c.today.ToDmy());
    // Only quotas with debit S are skipped. Quota 2 is always skipped, and quota 1 only when it
    // was delivered by 10/06/2020, or, if not yet delivered, when today is still on or before that
    // day.
    EXPECT_EQ(SkippedByAutomaticDebit(c.kind, c.quota, c.debit, c.delivery, c.today), c.skipped);
  }
}

}  // namespace
}  // namespace dodu::darf
