// The posting map of the ledger entries: where each page and line of the
// chart puts an entry's value, and the cases where entries meet one line.
#include "declaration/ledger_posting.h"

#include <gtest/gtest.h>

#include <map>

namespace dodu::declaration {
namespace ledger_posting_test {
namespace {

using core::Decimal;
using import::Row;

// The taxpayer's number. The constructor puts it into books.cpf, and every income line that
// posting creates is expected to carry it in its CPF field.
const std::string kCpf = "11111111111";
const std::string kCnpj = "11222333000181";
// Two dependant numbers. Entries that carry them must get income lines of their own, and a payment
// entry must match a row in books.dependants by CPFDEPEN.
const std::string kDep1 = "52998224725";
const std::string kDep2 = "39053344705";

// Dereferences the result of Decimal::Parse. It is used only on the fixed literals of these tests.
Decimal D(const char* text) { return *Decimal::Parse(text); }

// Builds a detail account at the given page and line, with a description such as "CONTA 1040" made
// from the code. Passing cpf sets asks_cpf.
LedgerAccount Account(std::string code, int page, int line, bool cpf = false) {
  LedgerAccount a;
  a.code = std::move(code);
  a.description = "CONTA " + a.code;
  a.detail = true;
  a.page = page;
  a.line = line;
  a.asks_cpf = cpf;
  return a;
}

// Builds an entry for payer kCnpj with source "FONTE". The months default to 0, which the page-1
// and payment cases post with; page-2 cases pass a from..to range instead.
LedgerEntry Entry(const std::string& code, const char* value, int from = 0, int to = 0) {
  LedgerEntry e;
  e.account = code;
  e.value = D(value);
  e.month_from = from;
  e.month_to = to;
  e.number = kCnpj;
  e.source = "FONTE";
  return e;
}

// Holds a chart keyed by account code and the books that posting writes into. Post looks codes up
// in chart, so each test adds only the accounts it needs.
struct Poster {
  std::map<std::string, LedgerAccount> chart;
  LedgerBooks books;
  Poster() { books.cpf = kCpf; }
  void Add(const LedgerAccount& a) { chart[a.code] = a; }
  // PostLedgerEntries takes the entries by reference because it sets each entry's transferred
  // flag. The lookup lambda returns nullopt for a code that is not in chart, and a later test
  // shows such entries are only counted.
  PostingReport Post(std::vector<LedgerEntry>& entries) {
    return PostLedgerEntries(
        [this](const std::string& code) -> std::optional<LedgerAccount> {
          auto it = chart.find(code);
          if (it == chart.end()) return std::nullopt;
          return it->second;
        },
        entries, books);
  }
  // Copies the entry into a local vector before posting. The caller's own entry never sees the
  // transferred flag being set.
  PostingReport Post(LedgerEntry e) {
    std::vector<LedgerEntry> one{std::move(e)};
    return Post(one);
  }
};

// Where one entry of 123.45 lands, for every page and line the map knows.
struct MapCase {
  // The page and line given to the account. For 'P' cases the test also expects the line in the
  // payment's I6_3.
  int page, line;
  const char* code;
  char table;         // 'I' a new income line, 'P' a payment, 'D' table 01
  const char* field;  // the field holding the value
  const char* kind;   // I1_1 of the income line
};

const MapCase kMap[] = {
    {1, 4, "1040", 'I', "I1_4", "J"},
    {1, 5, "1050", 'I', "I1_5", "J"},
    {1, 6, "1060", 'I', "I1_6", "J"},
    {1, 7, "1070", 'I', "I1_7", "J"},
    {1, 8, "1080", 'I', "I1_39", "J"},
    {1, 9, "1090", 'I', "I1_19", "J"},
    {1, 10, "1100", 'I', "I1_20", "J"},
    // Page 2 spreads over the months: the month and the line's sum.
    {2, 1, "2010", 'I', "I1_404", "F"},
    {2, 2, "2020", 'I', "I1_404", "E"},
    {2, 3, "2030", 'I', "I1_404", "L"},
    {2, 4, "2040", 'I', "I1_404", "P"},
    {2, 5, "2050", 'I', "I1_4", "I"},
    {3, 2, "5020", 'D', "I3_02", ""},
    {3, 21, "5210", 'D', "I3_21", ""},
    {3, 22, "5220", 'D', "I3_22", ""},
    {3, 23, "5230", 'D', "I3_23", ""},
    {3, 4, "5041", 'D', "I3_04GCPV", ""},
    {3, 4, "5042", 'D', "I3_04UNIC", ""},
    {3, 4, "5043", 'D', "I3_04REDU", ""},
    {3, 4, "5044", 'D', "I3_04EXTR", ""},
    {3, 1, "5010", 'I', "I1_29", "J"},
    {3, 3, "5030", 'I', "I1_30", "J"},
    {3, 5, "5050", 'I', "I1_15", "J"},
    {3, 6, "5060", 'I', "I1_17", "J"},
    {3, 7, "5070", 'I', "I1_18", "J"},
    {3, 8, "5080", 'I', "I1_37", "J"},
    {3, 9, "5090", 'I', "I1_16", "J"},
    {3, 10, "5100", 'I', "I1_23", "J"},
    {3, 12, "5120", 'I', "I1_31", "J"},
    {3, 13, "5130", 'I', "I1_13", "J"},
    {3, 14, "5140", 'I', "I1_14", "J"},
    {3, 15, "5150", 'I', "I1_24", "J"},
    {3, 16, "5160", 'I', "I1_25", "J"},
    {3, 17, "5170", 'I', "I1_26", "J"},
    {3, 18, "5180", 'I', "I1_27", "J"},
    {3, 19, "5190", 'I', "I1_28", "J"},
    {3, 24, "5240", 'I', "I1_9", "J"},
    {4, 4, "6040", 'I', "I1_38", "J"},
    {4, 8, "6080", 'I', "I1_32", "J"},
    {4, 9, "6090", 'I', "I1_33", "J"},
    {4, 10, "6100", 'I', "I1_34", "J"},
    {6, 10, "7100", 'P', "I6_4", ""},
    {6, 50, "7500", 'P', "I6_4", ""},
    {13, 31, "9310", 'D', "I13_31", ""},
    {13, 32, "9320", 'D', "I13_32", ""},
};

// Each case gets a fresh Poster holding only its account and posts 123.45. The test checks that
// the value lands in the expected field and that the other tables stay empty.
TEST(LedgerPostingTest, EachPageAndLinePostsToItsField) {
  for (const MapCase& c : kMap) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " line " << c.line << " " << c.code);
    Poster p;
    p.Add(Account(c.code, c.page, c.line));
    LedgerEntry e = Entry(c.code, "123.45", 4, 4);
    // Page-6 entries post with month_from 0. Every other page posts in month 4, which for page 2
    // selects the two-digit month field, for example I1_404.
    if (c.page == 6) e.month_from = 0;
    e.description = "OUTROS";
    PostingReport r = p.Post(e);
    EXPECT_EQ(r.count, 1);
    EXPECT_TRUE(r.messages.empty());
    switch (c.table) {
      case 'I':
        ASSERT_EQ(p.books.income.size(), 1u);
        EXPECT_EQ(p.books.income[0].NumberOf(c.field), D("123.45"));
        EXPECT_EQ(p.books.income[0].TextOf("I1_1"), c.kind);
        EXPECT_EQ(p.books.income[0].TextOf("CPF"), kCpf);
        EXPECT_TRUE(p.books.payments.empty());
        EXPECT_TRUE(p.books.declaration.empty());
        break;
      case 'P':
        ASSERT_EQ(p.books.payments.size(), 1u);
        EXPECT_EQ(p.books.payments[0].NumberOf(c.field), D("123.45"));
        EXPECT_EQ(p.books.payments[0].NumberOf("I6_3"), Decimal::FromInt(c.line));
        EXPECT_TRUE(p.books.income.empty());
        break;
      case 'D':
        EXPECT_EQ(p.books.declaration.NumberOf(c.field), D("123.45"));
        EXPECT_TRUE(p.books.income.empty());
        EXPECT_TRUE(p.books.payments.empty());
        break;
    }
  }
}

// All three entries come from one payer and end in a single income row, yet count is 3. The later
// 1500 on account 1040 replaces the earlier 1000 instead of adding to it, and the 80 on account
// 1050 sits in I1_5.
TEST(LedgerPostingTest, CompanyLineKeepsPayerNumberAndNameAndTheValueReplaces) {
  Poster p;
  p.Add(Account("1040", 1, 4));
  p.Add(Account("1050", 1, 5));
  std::vector<LedgerEntry> entries = {Entry("1040", "1000"), Entry("1050", "80"),
                                      Entry("1040", "1500")};
  EXPECT_EQ(p.Post(entries).count, 3);
  ASSERT_EQ(p.books.income.size(), 1u);
  const Row& line = p.books.income[0];
  // The payer number is stored with punctuation in I1_3, and the entry's source is stored in I1_2.
  EXPECT_EQ(line.TextOf("I1_3"), "11.222.333/0001-81");
  EXPECT_EQ(line.TextOf("I1_2"), "FONTE");
  EXPECT_EQ(line.NumberOf("I1_4"), D("1500"));
  EXPECT_EQ(line.NumberOf("I1_5"), D("80"));
}

// Each month from from to to receives the full 500; the value is not divided among them. I1_4 is
// the seeded 100 plus the filled months, so 3..5 gives 100+3×500 = 1600.
TEST(LedgerPostingTest, MonthsFromToFillTheMonthsAndTheLineIsTheirSum) {
  struct Case {
    int from, to;
    std::vector<int> months;  // the months holding 500.00
    const char* sum;          // with 100.00 already in January
  };
  const Case cases[] = {
      {3, 5, {3, 4, 5}, "1600"},
      {3, 2, {3}, "600"},  // a month to before the month from: the month from only
      // Month 13 has no field: the spread ends in December.
      {11, 13, {11, 12}, "1100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    Poster p;
    p.Add(Account("2010", 2, 1));
    // Seeds a page-2 line of kind F holding 100 in January. Posting must join this line rather
    // than add one, and the January 100 is part of every expected sum.
    Row old;
    old.Set("CPF", kCpf).Set("I1_1", std::string("F")).Set("I1_2", std::string("Fonte"));
    old.Set("I1_401", D("100")).Set("I1_4", D("100"));
    p.books.income.push_back(old);
    EXPECT_EQ(p.Post(Entry("2010", "500", c.from, c.to)).count, 1);
    ASSERT_EQ(p.books.income.size(), 1u) << "the line of the same kind and name";
    const Row& line = p.books.income[0];
    // Starts at February because January holds the seeded 100, not the entry's value. Months that
    // receive nothing are expected to equal the default Decimal.
    for (int mm = 2; mm <= 12; ++mm) {
      const bool filled = std::count(c.months.begin(), c.months.end(), mm) > 0;
      char f[8];
      std::snprintf(f, sizeof f, "I1_4%02d", mm);
      EXPECT_EQ(line.NumberOf(f), filled ? D("500") : Decimal()) << f;
    }
    // Get returns nullptr for a field that was never set, so I1_413 must stay absent.
    EXPECT_EQ(line.Get("I1_413"), nullptr);
    EXPECT_EQ(line.NumberOf("I1_4"), D(c.sum));
  }
}

// Fault: page 1 found a dependant's line by kind and payer only, so two
// dependants paid by one employer shared one line.
TEST(LedgerPostingTest, TwoDependantsOfOneEmployerHaveALineEach) {
  // Same payer and same account but different dependant numbers give two rows. Each row holds its
  // own dependant in I1_8 and its own value.
  Poster p;
  p.Add(Account("1040", 1, 4));
  LedgerEntry a = Entry("1040", "1000"), b = Entry("1040", "2000");
  a.dependant_cpf = kDep1;
  b.dependant_cpf = kDep2;
  std::vector<LedgerEntry> entries = {a, b};
  EXPECT_EQ(p.Post(entries).count, 2);
  ASSERT_EQ(p.books.income.size(), 2u);
  EXPECT_EQ(p.books.income[0].TextOf("I1_8"), kDep1);
  EXPECT_EQ(p.books.income[0].NumberOf("I1_4"), D("1000"));
  EXPECT_EQ(p.books.income[1].TextOf("I1_8"), kDep2);
  EXPECT_EQ(p.books.income[1].NumberOf("I1_4"), D("2000"));
  EXPECT_EQ(p.books.income[1].TextOf("I1_1"), "D");
}

// Fault: page 2 found a line by kind and name only, so a dependant's
// "Carne do INSS" landed in the holder's line.
// Fault: an account asking for a CPF, with no dependant's CPF in the entry,
// made a dependant's line of no one.
TEST(LedgerPostingTest, CarneDoInssOfADependantAndOfTheHolderStayApart) {
  // The holder's 100 and the entry with no dependant number (30) both join the holder's line,
  // giving 130 with I1_11 "S". The dependant's 70 goes to a separate line with "N". The line's
  // I1_2 is "Carne do INSS", not the entry's source.
  Poster p;
  p.Add(Account("2040", 2, 4, /*cpf=*/true));
  LedgerEntry holder = Entry("2040", "100", 1, 1), dep = Entry("2040", "70", 1, 1),
              nobody = Entry("2040", "30", 2, 2);
  dep.dependant_cpf = kDep1;
  std::vector<LedgerEntry> entries = {holder, dep, nobody};
  EXPECT_EQ(p.Post(entries).count, 3);
  ASSERT_EQ(p.books.income.size(), 2u);
  const Row& h = p.books.income[0];
  const Row& d = p.books.income[1];
  EXPECT_EQ(h.TextOf("I1_2"), "Carne do INSS");
  EXPECT_EQ(h.TextOf("I1_11"), "S");
  EXPECT_EQ(h.NumberOf("I1_4"), D("130"));
  EXPECT_EQ(d.TextOf("I1_11"), "N");
  EXPECT_EQ(d.TextOf("I1_8"), kDep1);
  EXPECT_EQ(d.NumberOf("I1_4"), D("70"));
}

TEST(LedgerPostingTest, TwoPaymentsWithOneCnpjPostToOnePayment) {
  Poster p;
  p.Add(Account("7100", 6, 10));
  p.Add(Account("7260", 6, 26));
  Row dependant;
  dependant.Set("CPFDEPEN", kDep1).Set("NRODEPEN", Decimal::FromInt(2));
  p.books.dependants.push_back(dependant);
  LedgerEntry first = Entry("7100", "300"), second = Entry("7260", "450", 2, 3);
  second.dependant_cpf = kDep1;
  std::vector<LedgerEntry> entries = {first, second};
  EXPECT_EQ(p.Post(entries).count, 2);
  ASSERT_EQ(p.books.payments.size(), 1u);
  const Row& pay = p.books.payments[0];
  EXPECT_EQ(pay.TextOf("I6_2"), "11.222.333/0001-81");
  EXPECT_EQ(pay.NumberOf("I6_3"), Decimal::FromInt(26));
  EXPECT_EQ(pay.NumberOf("I6_6"), Decimal::FromInt(2));
  EXPECT_EQ(pay.NumberOf("I6_402"), D("450"));
  EXPECT_EQ(pay.NumberOf("I6_4"), D("900"));
}

// A payment naming an unknown dependant posts nothing and counts 0. The message is kNoDependants
// when the books have no dependants and kUnknownDependant when they have others. The entry is
// still marked transferred.
TEST(LedgerPostingTest, APaymentForSomeoneWhoIsNoDependantChangesNothing) {
  struct Case {
    bool has_dependants;
    const char* message;
  };
  for (const Case& c : {Case{false, kNoDependants}, Case{true, kUnknownDependant}}) {
    SCOPED_TRACE(c.message);
    Poster p;
    p.Add(Account("7100", 6, 10));
    if (c.has_dependants) {
      Row d;
      d.Set("CPFDEPEN", kDep2).Set("NRODEPEN", Decimal::FromInt(1));
      p.books.dependants.push_back(d);
    }
    std::vector<LedgerEntry> entries = {Entry("7100", "300")};
    entries[0].dependant_cpf = kDep1;
    PostingReport r = p.Post(entries);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(entries[0].transferred);
    EXPECT_TRUE(p.books.payments.empty());
  }
}

// A title account (detail false) and the unknown code 9999 are both counted and marked
// transferred, but only 1040 creates a row. On a second Post every entry is already transferred,
// so the changed 99 never replaces the 10.
TEST(LedgerPostingTest, EntriesArePostedOnceAndMissingOrTitleAccountsOnlyCount) {
  Poster p;
  p.Add(Account("1040", 1, 4));
  LedgerAccount title = Account("1000", 0, 0);
  title.detail = false;
  p.Add(title);
  std::vector<LedgerEntry> entries = {Entry("1040", "10"), Entry("1000", "20"),
                                      Entry("9999", "30")};
  EXPECT_EQ(p.Post(entries).count, 3);
  EXPECT_EQ(p.books.income.size(), 1u);
  for (const LedgerEntry& e : entries) EXPECT_TRUE(e.transferred);
  entries[0].value = D("99");
  EXPECT_EQ(p.Post(entries).count, 0);
  EXPECT_EQ(p.books.income[0].NumberOf("I1_4"), D("10"));
}

// CheckLedgerEntry returns nullopt for a complete entry, otherwise the message for what is
// missing. asks_source requires a source, asks_months requires months and asks_note requires a
// note.
TEST(LedgerPostingTest, TypingChecksAndMonths) {
  LedgerAccount company = Account("1040", 1, 4, true);
  company.asks_source = true;
  LedgerAccount individual = Account("2010", 2, 1, true);
  individual.asks_months = true;
  LedgerAccount other = Account("5240", 3, 24);
  other.asks_note = true;
  struct Case {
    const LedgerAccount* account;
    LedgerEntry entry;
    std::optional<std::string> message;
  };
  LedgerEntry good = Entry("1040", "10", 1, 1);
  LedgerEntry no_number = good;
  no_number.number.clear();
  LedgerEntry no_value = good;
  no_value.value = Decimal();
  LedgerEntry no_source = good;
  no_source.source.clear();
  LedgerEntry no_month = Entry("2010", "10");
  no_month.number.clear();  // page 2 needs no number
  const Case cases[] = {
      {&company, good, std::nullopt},    {&company, no_number, kNoNumber},
      {&company, no_value, kNoValue},    {&company, no_source, kNoSource},
      {&individual, no_month, kNoMonth}, {&other, Entry("5240", "5"), kNoNote},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckLedgerEntry(*c.account, c.entry), c.message) << c.account->code;
  }
  // With a second argument of 2, months 0 and 13 are rejected and 12 passes. With 6, month 0
  // passes. ValidMonthTo with 5 accepts 0 and 12 but rejects 4 and 13.
  EXPECT_TRUE(ValidMonthFrom(12, 2));
  EXPECT_FALSE(ValidMonthFrom(13, 2));
  EXPECT_FALSE(ValidMonthFrom(0, 2));
  EXPECT_TRUE(ValidMonthFrom(0, 6));
  EXPECT_TRUE(ValidMonthTo(0, 5));
  EXPECT_TRUE(ValidMonthTo(12, 5));
  EXPECT_FALSE(ValidMonthTo(4, 5));
  // Fault: month 13 passed the check and was written into a field that does not exist.
  EXPECT_FALSE(ValidMonthTo(13, 5));
  // The verb and noun turn plural past one, and the count is right-aligned in three columns after
  // the verb, as in "Feito   1" and "Feitos  12".
  EXPECT_EQ(PostedText(1), "Feito   1 lancamento");
  EXPECT_EQ(PostedText(12), "Feitos  12 lancamentos");
}

}  // namespace
}  // namespace ledger_posting_test
}  // namespace dodu::declaration
