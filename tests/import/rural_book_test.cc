// The rural cash-book file (mode 11) into a registered taxpayer.
#include "core/codepage.h"
#include "import/gain_records.h"
#include "import/import_file.h"
#include "import/store_fixture.h"
#include "import/testutil.h"
#include "store/table.h"

namespace dodu::import::rural_book_test {
namespace {

using core::Decimal;
using namespace testing;

// Drives the rural cash-book import against a store fixture. Helpers build fixed-width cash-book
// records (entries, monthly totals, properties) and declaration records. The fixture writes each
// file to one source path, imports it and closes every table, and the tests then read the tables
// back. A declaration is imported first, because the book is only written for a registered
// taxpayer. The tests check how entry kinds, month letters and the backup or export layout map to
// fields, that another taxpayer's deleted ledger rows survive, and that each refusal leaves the
// store unchanged.
constexpr char kOtherCpf[] = "11144477735";

// Dates come as DDMMYYYY: "15012019" puts "15" at column 4, "01" at 6 and "2019" at 8. The kind
// character at 12 chooses credit or debit, and the amount in cents sits at 275.
Rec BookEntry(std::string_view date_dmy, char kind, std::string_view description, int64_t cents) {
  Rec r("03", 300, "", ' ');
  r.Put(4, date_dmy.substr(0, 2)).Put(6, date_dmy.substr(2, 2)).Put(8, date_dmy.substr(4, 4));
  r.Put(12, std::string(1, kind)).Text(20, 41, description).Cents(275, cents);
  return r;
}

// The letter at column 3 names the month: A is the first, C the third, and letters past L are
// refused. The five amounts in cents follow, thirteen columns apart.
Rec BookMonth(char letter, int64_t receipts, int64_t expenses, int64_t at30, int64_t at43,
              int64_t at56) {
  Rec r("04", 80, "", ' ');
  r.Put(3, std::string(1, letter)).Cents(4, receipts).Cents(17, expenses).Cents(30, at30);
  r.Cents(43, at43).Cents(56, at56);
  return r;
}

Rec BookProperty(std::string_view name) {
  Rec r("07", 100, "", ' ');
  r.Put(3, "12345678901234").Put(23, "87654321").Text(31, 60, name).Put(91, "MG");
  return r;
}

// A backup of the cash-book program (first line "IRARURAL") or an export.
std::string Book(const std::vector<Rec>& body, bool backup = true,
                 std::string_view cpf = kCpf) {
  std::vector<Rec> recs;
  // Only a backup starts with the "IRARURAL" line. An export begins with the taxpayer record, so
  // each later line moves up one number.
  if (backup) recs.push_back(Rec("IR", 40, "", ' ').Put(1, "IRARURAL"));
  recs.push_back(Rec("01", 80, cpf, ' ').Text(14, 53, "FULANO DE TAL"));
  recs.push_back(Rec("02", 40, "", ' '));
  recs.insert(recs.end(), body.begin(), body.end());
  return UnsealedFile(recs);
}

std::string DeclarationOf(const std::vector<Rec>& body, std::string_view cpf = kCpf) {
  std::vector<Rec> recs = {Header(2020), Identification()};
  recs.insert(recs.end(), body.begin(), body.end());
  recs.push_back(End());
  // For another taxpayer, the CPF is written over every record: at column 22 in the "IR" header
  // and at column 3 in the others.
  if (cpf != kCpf) {
    for (Rec& r : recs) r.Put(r.str().substr(0, 2) == "IR" ? 22 : 3, cpf);
  }
  return File(recs);
}

class RuralBookTest : public StoreFixture {
 protected:
  // Every call writes to the same source path, replacing the previous file, and closes all work
  // areas whether the import succeeded or not.
  Result<ImportOutcome> Import(const std::string& bytes, ImportMode mode) {
    WriteFile("/src/X.DEC", bytes);
    Result<ImportOutcome> out = ImportFile(ctx, areas, "/src/X.DEC", mode, {});
    areas.CloseAll();
    return out;
  }
  // Trims blanks on both sides. A field that cannot be read comes back as "?", which matches no
  // expected value.
  std::string Text(const store::Record& r, const char* f) {
    auto raw = r.Raw(f);
    std::string v = raw.ok() ? std::string(*raw) : "?";
    while (!v.empty() && v.back() == ' ') v.pop_back();
    v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
    return v;
  }
  // Table 19's records of `cpf` (deleted ones included: `deleted`).
  int Ledger(const std::string& cpf, bool deleted) {
    // Returns -1 if table 19 cannot be opened. Record numbers start at 1, and a record counts only
    // when its deleted flag equals `deleted` and its trimmed CPF matches.
    auto t = store::Table::Open(env, "/data/" + store::TableFileName(*store::FindTable(19), ctx.names()) + ".DBF",
                                store::Sharing::kShared);
    int n = 0;
    if (!t.ok()) return -1;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read({i});
      if (r.ok() && r->deleted() == deleted && r->GetTrimmed("CPF").value_or("") == cpf) ++n;
    }
    return n;
  }
};

TEST_F(RuralBookTest, BackupGivesEntriesMonthsAndProperties) {
  // A registered taxpayer with a result record abroad (it sorts first under
  // his CPF): the cash book updates the one in Brazil and leaves it alone.
  Rec abroad = Body("52", 190);
  // These 12300 cents must still read 123.00, in the result record flagged "N", after the book
  // import.
  abroad.Put(14, "1").Cents(54, 12300);
  ASSERT_TRUE(Import(DeclarationOf({Property('1', "ESTANCIA"), abroad}), ImportMode::kWhole).ok());
  // Kind '9' is neither '1' nor '2' and is not stored, so two entries reach the ledger. Month A
  // holds 150000 cents and month C holds 1000.
  Result<ImportOutcome> r = Import(
      Book({BookEntry("15012019", '1', "NF - 1234 - VENDA DE MILHO", 150000),
            BookEntry("20012019", '2', "ADUBO", 30000), BookEntry("21012019", '9', "OUTRO", 1),
            BookMonth('A', 150000, 30000, 1, 200, 300), BookMonth('C', 1000, 0, 0, 0, 0),
            BookProperty("SITIO")}),
      ImportMode::kRuralBook);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  const std::vector<store::Record> entries = RecordsOf(kRuralLedgerTable, kCpf);
  ASSERT_EQ(entries.size(), 2u);
  // Kind '1' becomes credit "C" and kind '2' debit "D". A description starting "NF" gives document
  // type 1, while "ADUBO" gives 0.
  EXPECT_EQ(Text(entries[0], "TIPOCR"), "C");
  EXPECT_EQ(Text(entries[0], "TIPODOC"), "1");
  EXPECT_EQ(Text(entries[0], "NUM_DOC"), "NF - 1234");  // ten characters, the last a blank
  EXPECT_EQ(Text(entries[1], "TIPOCR"), "D");
  EXPECT_EQ(Text(entries[1], "TIPODOC"), "0");
  const std::vector<store::Record> results = RecordsOf(kRuralResultTable, kCpf);
  ASSERT_EQ(results.size(), 2u);
  // The order of the two result records is not asserted, so they are told apart by their Brazil
  // flag.
  const store::Record& n = Text(results[0], "ATV_BRASIL") == "N" ? results[0] : results[1];
  const store::Record& s = Text(results[0], "ATV_BRASIL") == "S" ? results[0] : results[1];
  EXPECT_EQ(Text(n, "I4R_04"), "123.00");
  EXPECT_EQ(Text(s, "TIPO_LANCA"), "1");
  EXPECT_EQ(Text(s, "I3_01OR"), "1500.00");
  EXPECT_EQ(Text(s, "I3_03OR"), "10.00");
  // In a backup, the amount at column 56 (300 cents) goes to I5_09 and the one at 43 (200 cents)
  // to I5_10. Month C's 1000 cents became I3_03OR.
  EXPECT_EQ(Text(s, "I5_09"), "3.00");
  EXPECT_EQ(Text(s, "I5_10"), "2.00");
  // He had a property: the file's is not added.
  EXPECT_EQ(RecordsOf(kRuralPropertyTable, kCpf).size(), 1u);
}

TEST_F(RuralBookTest, ExportReadsItsAdvancesElsewhereAndAddsTheFirstProperties) {
  ASSERT_TRUE(Import(DeclarationOf({}), ImportMode::kWhole).ok());
  ASSERT_TRUE(Import(Book({BookMonth('B', 100, 0, 400, 500, 600), BookProperty("SITIO"),
                           BookProperty("CHACARA")},
                          false),
                     ImportMode::kRuralBook)
                  .ok());
  const std::vector<store::Record> results = RecordsOf(kRuralResultTable, kCpf);
  ASSERT_EQ(results.size(), 1u);
  // Without the "IRARURAL" line the file is read as an export, type 2, and the advances sit one
  // column group earlier: 500 cents at 43 go to I5_09 and 400 at 30 go to I5_10.
  EXPECT_EQ(Text(results[0], "TIPO_LANCA"), "2");
  EXPECT_EQ(Text(results[0], "I5_09"), "5.00");
  EXPECT_EQ(Text(results[0], "I5_10"), "4.00");
  const std::vector<store::Record> properties = RecordsOf(kRuralPropertyTable, kCpf);
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(Text(properties[1], "I2R_00"), "2");
  EXPECT_EQ(Text(properties[1], "I2R_01"), "CHACARA");
}

TEST_F(RuralBookTest, OtherTaxpayersDeletedEntriesStay) {
  // The cash book was emptied by packing the shared table, which purged the
  // deleted records of every other taxpayer, declarations still recoverable.
  ASSERT_TRUE(Import(DeclarationOf({}), ImportMode::kWhole).ok());
  ASSERT_TRUE(Import(DeclarationOf({}, kOtherCpf), ImportMode::kWhole).ok());
  ASSERT_TRUE(Import(Book({BookEntry("01022019", '1', "A", 100), BookEntry("02022019", '1', "B", 100)},
                          true, kOtherCpf),
                     ImportMode::kRuralBook)
                  .ok());
  // A shorter book for the same taxpayer replaces his entries and leaves deleted records behind in
  // the shared ledger table.
  ASSERT_TRUE(Import(Book({BookEntry("01022019", '1', "A", 100)}, true, kOtherCpf),
                     ImportMode::kRuralBook)
                  .ok());
  const int deleted = Ledger(kOtherCpf, true);
  ASSERT_GT(deleted, 0);
  ASSERT_TRUE(Import(Book({BookEntry("03032019", '2', "C", 100)}), ImportMode::kRuralBook).ok());
  // kCpf's book must replace only its own rows. The other taxpayer's deleted count and his one
  // live entry stay as they were.
  EXPECT_EQ(Ledger(kOtherCpf, true), deleted);
  EXPECT_EQ(Ledger(kOtherCpf, false), 1);
  EXPECT_EQ(Ledger(kCpf, false), 1);
}

TEST_F(RuralBookTest, RefusalsWriteNothing) {
  ASSERT_TRUE(Import(DeclarationOf({}), ImportMode::kWhole).ok());
  struct Case {
    const char* what;
    std::string file;
    StatusCode code;
    const char* says;
  } cases[] = {
      {"no such day", Book({BookEntry("31022019", '1', "A", 100)}), StatusCode::kCorrupt,
       "linha 4"},
      {"month letter past L", Book({BookMonth('M', 1, 1, 1, 1, 1)}), StatusCode::kCorrupt,
       "linha 4"},
      {"not registered", Book({}, true, kOtherCpf), StatusCode::kNotFound,
       "não será possível gravar o livro caixa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Snapshot();
    Result<ImportOutcome> r = Import(c.file, ImportMode::kRuralBook);
    EXPECT_EQ(r.status().code(), c.code) << r.status().ToString();
    EXPECT_NE(r.status().message().find(core::Cp850(c.says)), std::string::npos)
        << r.status().message();
    // A refusal must leave the store's snapshot exactly as it was before the import.
    EXPECT_TRUE(Snapshot() == before);
  }
}

}  // namespace
}  // namespace dodu::import::rural_book_test
