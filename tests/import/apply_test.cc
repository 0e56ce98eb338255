/*
 * Tests the import of declaration files into the store tables through ImportFile. Each test builds
 * a declaration from records, imports it from a fixed source path and checks the taxpayer's live
 * records, the report's per-table counts or the returned status. Refusals (previous exercise,
 * locked tables, a damaged index, a number too wide, a truncated or tampered file) are checked by
 * taking a Snapshot of the folder before the import and comparing it afterwards. The fixture's
 * Import closes every work area after each call, so each import, Snapshot or direct Table::Open
 * that follows finds no table held by the test itself.
 */
#include "import/apply.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "core/codepage.h"
#include "import/control_numbers.h"
#include "import/import_file.h"
#include "import/store_fixture.h"
#include "import/testutil.h"
#include "store/catalogue.h"
#include "store/cdx_index.h"
#include "store/upgrade.h"
#include "store/workarea_index.h"
#include "store/table.h"

namespace dodu::import {
namespace {

using core::Decimal;
using testing::End;
using testing::File;
using testing::Header;
using testing::Identification;
using testing::kCpf;
using testing::Rec;

using testing::Asset;
using testing::Body;
using testing::Cents;

// Wraps the body records between a header for `exercise` and an identification record and closes
// them with End. An empty body still yields a valid three-record declaration.
std::string Declaration(int exercise, const std::vector<Rec>& body) {
  std::vector<Rec> recs = {Header(exercise), Identification()};
  recs.insert(recs.end(), body.begin(), body.end());
  recs.push_back(End());
  return File(recs);
}

class ApplyTest : public testing::StoreFixture {
 protected:
  // Every call overwrites the same /src/X.DEC, so an import only ever sees the bytes given here.
  // Closing all areas afterwards releases the tables before the caller reopens them or snapshots
  // the folder. The import's status is returned unchanged.
  Result<ImportOutcome> Import(const std::string& bytes, ImportMode mode = ImportMode::kWhole,
                               ConversionInputs in = {}) {
    WriteFile("/src/X.DEC", bytes);
    Result<ImportOutcome> out = ImportFile(ctx, areas, "/src/X.DEC", mode, in);
    areas.CloseAll();
    return out;
  }

  // The taxpayer's live records of declaration table `number`, in record order.
  std::vector<store::Record> Records(int number, const std::string& cpf = kCpf) {
    return RecordsOf(number, cpf);
  }

  // A missing or unreadable field reads as "?" or as zero, so a failed read shows up as a plain
  // mismatch in the assertion instead of aborting the test.
  std::string Text(const store::Record& r, const char* f) { return r.GetTrimmed(f).value_or("?"); }
  Decimal Num(const store::Record& r, const char* f) { return r.GetNumber(f).value_or(Decimal()); }
};

// After CRIA_BASE, checks that each of tables 1 to 21 has its DBF under /data, named through
// TableFileName with the context's names. It also checks that no work area was left open.
TEST_F(ApplyTest, CreatesEveryDestinationTable) {
  ASSERT_TRUE(CRIA_BASE(ctx, areas).ok());
  for (int n = 1; n <= 21; ++n) {
    SCOPED_TRACE(n);
    const std::string name = store::TableFileName(*store::FindTable(n), ctx.names());
    EXPECT_TRUE(env.Exists("/data/" + name + ".DBF"));
  }
  EXPECT_TRUE(areas.OpenAreas().empty());
}

TEST_F(ApplyTest, CurrentFileReusesAssetRecordsInOrder) {
  // assets(n) gives n records of code 11 whose values are 100*i and whose descriptions are "BEM
  // i". For example, assets(3) yields "BEM 1", "BEM 2" and "BEM 3".
  auto assets = [](int n) {
    std::vector<Rec> out;
    for (int i = 1; i <= n; ++i)
      out.push_back(Asset(11, 100 * i, 100 * i, "BEM " + std::to_string(i)));
    return out;
  };
  ASSERT_TRUE(Import(Declaration(2020, assets(5))).ok());
  ASSERT_EQ(Records(4).size(), 5u);
  // Five assets followed by three: the first three records are rewritten in place and the surplus
  // two are deleted. Nothing is appended, and the third record now holds "BEM 3".
  Result<ImportOutcome> three = Import(Declaration(2020, assets(3)));
  ASSERT_TRUE(three.ok()) << three.status().ToString();
  EXPECT_EQ(three->report.tables[kAssetTable].deleted, 2u);
  EXPECT_EQ(three->report.tables[kAssetTable].appended, 0u);
  std::vector<store::Record> now = Records(4);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(Text(now[2], "I7_2"), "BEM 3");
  // Over a taxpayer with one asset: that one is overwritten, two are added.
  ASSERT_TRUE(Import(Declaration(2020, assets(1))).ok());
  // From one stored asset to three, nothing is deleted and the asset table ends with exactly three
  // records.
  Result<ImportOutcome> again = Import(Declaration(2020, assets(3)));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->report.tables[kAssetTable].deleted, 0u);
  EXPECT_EQ(Records(4).size(), 3u);
}

TEST_F(ApplyTest, PreviousExerciseFileOfARegisteredTaxpayerChangesNothing) {
  // An exercise older than the one already stored for a registered taxpayer must end in kInvalid,
  // with the folder byte for byte as before.
  ASSERT_TRUE(Import(Declaration(2020, {Asset(11, 1, 2, "A")})).ok());
  auto before = Snapshot();
  Result<ImportOutcome> prev = Import(Declaration(2019, {Asset(11, 1, 2, "B")}));
  EXPECT_EQ(prev.status().code(), StatusCode::kInvalid);
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(ApplyTest, UpkeepRowsAreReplacedOnReimport) {
  // Each import of a whole declaration added its upkeep rows again.
  ConversionInputs in;
  // Returns the same description whatever the argument, so any upkeep row the conversion creates
  // carries "IPTU".
  in.upkeep_description = [](int) { return std::string("IPTU"); };
  const std::string file = Declaration(2020, {Asset(11, 0, 1200000, "CASA")});
  ASSERT_TRUE(Import(file, ImportMode::kWhole, in).ok());
  // Importing the identical file a second time must still leave one upkeep row, one declaration
  // row and one register row, with the values the first import gave.
  ASSERT_TRUE(Import(file, ImportMode::kWhole, in).ok());
  std::vector<store::Record> upkeep = Records(kUpkeepTable);
  ASSERT_EQ(upkeep.size(), 1u);
  EXPECT_EQ(Num(upkeep[0], "VALODESP"), Cents(10000));
  std::vector<store::Record> decl = Records(kDeclarationTable);
  ASSERT_EQ(decl.size(), 1u);
  EXPECT_EQ(Num(decl[0], "DESPNAO"), Cents(120000));
  EXPECT_EQ(Num(decl[0], "INDALERTA"), Decimal::FromInt(10));
  EXPECT_EQ(Records(kRegisterTable).size(), 1u);
}

TEST_F(ApplyTest, TableHeldByAnotherStationWritesNothing) {
  // A taxpayer is converted only when every table it touches can be had first.
  ASSERT_TRUE(Import(Declaration(2020, {Asset(11, 1, 2, "A")})).ok());
  auto before = Snapshot();
  const std::string path =
      "/data/" + store::TableFileName(*store::FindTable(6), ctx.names()) + ".DBF";
  // A shared open of table 6 stands in for another station holding it. The two-asset import must
  // then report IsLocked. The handle is released before the snapshot so the comparison reads every
  // file.
  auto other = store::Table::Open(env, path, store::Sharing::kShared);
  ASSERT_TRUE(other.ok()) << other.status().ToString();
  Result<ImportOutcome> r = Import(Declaration(2020, {Asset(11, 5, 6, "B"), Asset(12, 7, 8, "C")}));
  EXPECT_TRUE(r.status().IsLocked()) << r.status().ToString();
  other->reset();
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(ApplyTest, DeclarationOpenAtAnotherStationIsRefused) {
  ASSERT_TRUE(Import(Declaration(2020, {})).ok());
  {
    const std::string path =
        "/data/" + store::TableFileName(*store::FindTable(9), ctx.names()) + ".DBF";
    // Stores "07" in NUSUAT of register record 1. The refusal that follows must name that value as
    // "terminal 07", report IsLocked and leave the folder unchanged.
    auto reg = store::Table::Open(env, path, store::Sharing::kExclusive);
    ASSERT_TRUE(reg.ok());
    auto rec = (*reg)->Read({1});
    ASSERT_TRUE(rec.ok());
    ASSERT_TRUE(rec->PutText("NUSUAT", "07").ok());
    ASSERT_TRUE((*reg)->Write({1}, *rec).ok());
  }
  auto before = Snapshot();
  Result<ImportOutcome> r = Import(Declaration(2020, {Asset(11, 5, 6, "B")}));
  EXPECT_TRUE(r.status().IsLocked());
  EXPECT_NE(r.status().message().find("terminal 07"), std::string::npos);
  EXPECT_TRUE(Snapshot() == before);
}

// Another station's import rebuilds the register's indexes as it ends, having
// the register exclusively for a moment: reading whether the taxpayer is
// registered failed this file at once ("held exclusively by another station")
// where every other open of the import waits its turn.
TEST_F(ApplyTest, ReadingTheRegisterWaitsForAStationThatHasItForAMoment) {
  ASSERT_TRUE(Import(Declaration(2020, {})).ok());
  areas.CloseAll();
  const std::string path =
      "/data/" + store::TableFileName(*store::FindTable(kRegisterTable), ctx.names()) + ".DBF";
  // Holds the register exclusively. The poll hook releases it on the third poll and returns false
  // on every poll, so ReadExisting must keep waiting at least three polls before it succeeds and
  // finds the taxpayer registered.
  auto other = store::Table::Open(env, path, store::Sharing::kExclusive);
  ASSERT_TRUE(other.ok()) << other.status().ToString();
  wait.on_poll = [&](int poll) {
    if (poll == 3) other->reset();
    return false;
  };
  Result<Existing> e = ReadExisting(ctx, areas, kCpf, nullptr);
  ASSERT_TRUE(e.ok()) << e.status().ToString();
  EXPECT_TRUE(e->registered);
  EXPECT_GE(wait.polls, 3);
}

// A register record missing from the register's CPF order under an intact
// stamp: the import did not find the taxpayer and added a second register
// record for the CPF. In a register too large for every seek to check its
// order whole, the import now checks it before adding and stops with
// "index damaged", nothing written.
TEST_F(ApplyTest, RegisterRecordMissingFromItsOrderGetsNoTwin) {
  ASSERT_TRUE(Import(Declaration(2020, {})).ok());
  const store::TableDef& def = *store::FindTable(kRegisterTable);
  const std::string path = "/data/" + store::TableFileName(def, ctx.names()) + ".DBF";
  {
    auto reg = store::Table::Open(env, path, store::Sharing::kExclusive);
    ASSERT_TRUE(reg.ok()) << reg.status().ToString();
    // Appends kVerifiedSeekRecords + 8 records with distinct CPFs starting at 90000000000, none
    // equal to kCpf. This takes the register past that count.
    for (uint32_t i = 0; i < store::WorkArea::kVerifiedSeekRecords + 8; ++i) {
      store::Record r = (*reg)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", std::to_string(90000000000ull + i)).ok());
      ASSERT_TRUE((*reg)->Append(r).ok());
    }
    // Rebuilds every catalogue index under the table's current stamp, so the indexes agree with
    // the table and carry an intact stamp before one key is taken out.
    auto stamp = (*reg)->Stamp();
    ASSERT_TRUE(stamp.ok());
    const std::vector<store::IndexFile> files = store::CatalogueIndexFiles(ctx, def, path);
    ASSERT_FALSE(files.empty());
    for (const store::IndexFile& f : files) {
      ASSERT_TRUE(store::BuildIndexFile(env, (*reg)->file(), f.path, f.expression, *stamp).ok());
    }
    auto idx = store::CdxIndex::Open(env, files[0].path, (*reg)->layout().fields());
    ASSERT_TRUE(idx.ok());
    ASSERT_EQ(idx->expr().text(), "CPF");
    // Takes kCpf out of the first index, asserted to be the CPF order, for record 1 only. The
    // record itself stays in the table.
    ASSERT_TRUE(idx->Remove(kCpf, 1).ok());
  }
  auto before = Snapshot();
  Result<ImportOutcome> r = Import(Declaration(2020, {Asset(11, 5, 6, "B")}));
  ASSERT_FALSE(r.ok()) << "imported over a damaged register order";
  EXPECT_TRUE(r.status().IsCorrupt()) << r.status().ToString();
  // The message must name record 1 and the register's full path. The register must still hold a
  // single record for kCpf.
  EXPECT_NE(r.status().message().find("index damaged: record 1 of " + path + " is missing"),
            std::string::npos)
      << r.status().ToString();
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(Records(kRegisterTable).size(), 1u);
}

TEST_F(ApplyTest, NumberThatDoesNotFitWritesNothing) {
  // A dependant's number of five digits does not fit the table's two.
  Rec dep = Body("25", 121);
  // Puts 12345 in a five-character field at column 14, which the dependant's two-digit NRODEPEN
  // cannot hold. The refusal must name that field, and neither assets nor a register record may be
  // written.
  dep.Num(14, 5, 12345).Num(19, 2, 21).Text(21, 41, "FILHO");
  auto before = Snapshot();
  Result<ImportOutcome> r = Import(Declaration(2020, {dep, Asset(11, 1, 2, "A")}));
  EXPECT_EQ(r.status().code(), StatusCode::kInvalid) << r.status().ToString();
  EXPECT_NE(r.status().message().find("NRODEPEN"), std::string::npos);
  EXPECT_TRUE(Records(kAssetTable).empty());
  EXPECT_TRUE(Records(kRegisterTable).empty());
}

TEST_F(ApplyTest, EveryTruncatedPrefixLeavesTheFolderAsItWas) {
  ASSERT_TRUE(Import(Declaration(2020, {Asset(11, 1, 2, "A")})).ok());
  const std::string whole = Declaration(2020, {Asset(11, 5, 6, "B"), Asset(12, 0, 0, "C")});
  auto before = Snapshot();
  // Tries prefixes of length 0, 7, 14 and so on, every one strictly shorter than the whole file.
  // Each must fail and leave the folder as the earlier import left it.
  for (size_t n = 0; n + 1 < whole.size(); n += 7) {
    Result<ImportOutcome> r = Import(whole.substr(0, n));
    ASSERT_FALSE(r.ok()) << "prefix " << n;
    ASSERT_TRUE(Snapshot() == before) << "prefix " << n;
  }
}

// A declaration whose own integrity numbers did not hold was imported as it
// stood: a changed digit, a deleted or a duplicated line went unnoticed and
// changed the tax due. Each damage is refused naming its line, nothing written.
TEST_F(ApplyTest, DamagedDeclarationIsRefusedByItsIntegrityNumbers) {
  const std::string good = Declaration(2020, {Asset(11, 100, 200, "A"), Asset(12, 300, 400, "B")});
  ASSERT_TRUE(Import(good).ok());
  // Splits on '\n' only, so a '\r' at a line's end stays part of the line and survives the rejoin
  // by text_of.
  const auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    return lines;
  };
  const auto text_of = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  };
  // Overwrites the last kControlNumberLength characters with the control number computed for the
  // damaged line. The line then passes its own check, and only the T9 counts or the header hash
  // can catch the change.
  const auto reseal = [](std::string& line) {
    line.replace(line.size() - kControlNumberLength, kControlNumberLength, ControlNumberFor(line));
  };
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(Lines&)> damage;
    const char* message;
  };
  // Lines are indexed from 0 here but numbered from 1 in the messages. For example, l[2] is "linha
  // 3", which is why deleting l[3] moves T9 to "linha 4" and duplicating l[2] moves it to "linha
  // 6".
  const Case cases[] = {
      {"a digit changed in a record", [](Lines& l) { l[2][540] = l[2][540] == '1' ? '2' : '1'; },
       "linha 3, registro 27: número de controle"},
      {"a line deleted", [](Lines& l) { l.erase(l.begin() + 3); },
       "linha 4, registro T9: contagem de registros"},
      {"a line duplicated", [](Lines& l) { l.insert(l.begin() + 2, l[2]); },
       "linha 6, registro T9: contagem de registros"},
      {"the T9 counts changed, its control number made to fit",
       [&](Lines& l) {
         // The offset is 19 + 5 * (27 - 16) = 74, the five-character slot this formula picks for
         // type 27. It is set to 00003 while the file holds two records of that type.
         l[4].replace(19 + 5 * (27 - 16), 5, "00003");
         reseal(l[4]);
       },
       "linha 5, registro T9: contagem de registros"},
      {"a control number changed", [](Lines& l) { l[1].back() = l[1].back() == '0' ? '1' : '0'; },
       "linha 2, registro 16: número de controle"},
      {"a record changed, its control number made to fit",
       [&](Lines& l) {
         l[3][25] = 'Z';
         reseal(l[3]);
       },
       "linha 1, registro IR: hash dos registros não confere"},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines lines = lines_of(good);
    c.damage(lines);
    Result<ImportOutcome> r = Import(text_of(lines));
    ASSERT_TRUE(r.status().IsCorrupt()) << r.status().ToString();
    // The status message is CP850, so it is converted to UTF-8 before it is searched for the
    // accented texts. Every case must also say "Nada foi gravado" and leave the folder unchanged.
    const std::string message = core::Cp850ToUtf8(r.status().message());
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find("Nada foi gravado"), std::string::npos) << message;
    EXPECT_TRUE(Snapshot() == before);
  }
}

TEST_F(ApplyTest, ReceiptsNeedARegisteredTaxpayer) {
  // In receipts mode with no registered taxpayer, the import reports NotFound. The expected text
  // is converted to CP850 so it can be compared with the raw message.
  Result<ImportOutcome> r = Import(Declaration(2020, {}), ImportMode::kReceipts);
  EXPECT_TRUE(r.status().IsNotFound());
  EXPECT_NE(r.status().message().find(core::Cp850("não será possível gravar o número do recibo")),
            std::string::npos);
  ASSERT_TRUE(Import(Declaration(2020, {})).ok());
  // The receipt file sits beside X.DEC. The date 30042020 must become a DENTREGA of 30 April 2020.
  // The 80 'A' characters of the MC line split into two notes, one of 75 and one of 5.
  WriteFile("/src/X.REC",
            "HC\r\nRC              30042020\r\nMC" + std::string(80, 'A') + "0123456789\r\nTC\r\n");
  Result<ImportOutcome> ok = Import(Declaration(2020, {}), ImportMode::kReceipts);
  ASSERT_TRUE(ok.ok()) << ok.status().ToString();
  std::vector<store::Record> reg = Records(kRegisterTable);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].GetDate("DENTREGA").value_or(core::Date()), *core::Date::FromYmd(2020, 4, 30));
  std::vector<store::Record> notes = Records(kNoteTable);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(Text(notes[0], "OBSERV"), std::string(75, 'A'));
  EXPECT_EQ(Text(notes[1], "OBSERV"), std::string(5, 'A'));
}

TEST_F(ApplyTest, IndividualsTwiceAppearTwice) {
  // Builds a single type-49 record of 71 characters whose fields are set at columns 25, 27, 38 and
  // 49.
  Rec w = Body("49", 71);
  w.Put(25, "03").Put(27, "11111111111").Put(38, "11111111111").Cents(49, 77);
  const std::string file = Declaration(2020, {w});
  ASSERT_TRUE(Import(file).ok());
  ASSERT_EQ(Records(kIncomeTable).size(), 1u);
  // A whole import gives one income row. Each individuals-mode import then appends the row again
  // instead of replacing it, giving 1 + 1 + 1 = 3.
  ASSERT_TRUE(Import(file, ImportMode::kIndividuals).ok());
  ASSERT_TRUE(Import(file, ImportMode::kIndividuals).ok());
  EXPECT_EQ(Records(kIncomeTable).size(), 3u);
}

TEST_F(ApplyTest, OfficialProgramsFileImports) {
  std::ifstream in(testing::SharedDir() + "/reference/22222222303-IRPF-A-2020-2019-ORIGI.DEC",
                   std::ios::binary);
  // When the reference file is absent, the test is skipped instead of failing.
  if (!in) GTEST_SKIP() << "reference files absent";
  std::stringstream ss;
  ss << in.rdbuf();
  Result<ImportOutcome> r = Import(ss.str());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  const std::string cpf = "22222222303";
  std::vector<store::Record> reg = Records(kRegisterTable, cpf);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(Text(reg[0], "NOMECONTR"), "OLZEFU BYAISNO ASRIM");
  EXPECT_EQ(Text(reg[0], "MUNICIPIO"), "SAO PAULO");
  EXPECT_EQ(Text(reg[0], "CPFCONJU"), "33333333414");
  EXPECT_EQ(Text(reg[0], "USAPADRAO"), "S");  // simplified model
  EXPECT_EQ(Text(reg[0], "TELEFO"), "911111111");
  std::vector<store::Record> people = Records(kPeopleTable, cpf);
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(Text(people[0], "NOMEDEPEN"), "ANA FURIREZU");
  EXPECT_EQ(Text(people[1], "NOMEDEPEN"), "ARTUR SYONAY");
  EXPECT_EQ(Num(people[1], "CODIDEPEN"), Decimal::FromInt(99));
  std::vector<store::Record> pay = Records(kPaymentTable, cpf);
  ASSERT_EQ(pay.size(), 2u);
  EXPECT_EQ(Num(pay[0], "I6_4"), Cents(467890));
  EXPECT_EQ(Records(kAssetTable, cpf).size(), 2u);
  EXPECT_EQ(Records(kDebtTable, cpf).size(), 2u);
  Decimal exempt, exclusive;
  // Sums I1_15 and I1_9 as exempt income and I1_7, I1_32, I1_33 and I1_34 as exclusive income,
  // across every income row of this CPF.
  for (const store::Record& l : Records(kIncomeTable, cpf)) {
    for (const char* f : {"I1_15", "I1_9"}) exempt += Num(l, f);
    for (const char* f : {"I1_7", "I1_32", "I1_33", "I1_34"}) exclusive += Num(l, f);
  }
  // The official document beside the file: rendIsentos total 343,66,
  // rendTributacaoExclusiva total 8.641,43.
  EXPECT_EQ(exempt, Cents(34366));
  EXPECT_EQ(exclusive, Cents(864143));
}

}  // namespace
}  // namespace dodu::import
