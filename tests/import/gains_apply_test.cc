// The gains, statements and rural rows of an import written through the
// apply step: the kinds the file carries replaced, the others kept, all or
// nothing.
#include "core/codepage.h"
#include "import/gain_records.h"
#include "import/import_file.h"
#include "import/store_fixture.h"
#include "import/testutil.h"
#include "platform/fault_env.h"
#include "store/opener.h"

namespace dodu::import::gain_apply_test {
namespace {

using core::Decimal;
using namespace testing;

std::string DeclarationOf(const std::vector<Rec>& body, int exercise = 2020) {
  std::vector<Rec> recs = {Header(exercise), Identification()};
  recs.insert(recs.end(), body.begin(), body.end());
  recs.push_back(End());
  return File(recs);
}

// Statements, rural activity and two gains.
std::vector<Rec> Everything() {
  // January's record 40 carries 10,000.00 of common operations and 1,500.00 of common loss brought
  // in, with no day-trade loss.
  Rec jan = Stock(1, 1000000);
  StockCarried(jan, 150000, 0);
  // With the fund record these give the statement rows (kind 4). The property sale A01 and the
  // share sale B02 become gains 1 and 2, and the share movement belongs to B02 by its reference.
  return {jan,
          Fund(1, 50000),
          Property('0', "SITIO"),
          RuralMonth(1, 10000, 50000),
          RuralAsset('0', 11, 500000),
          RuralDebt('0', 100, 200),
          PropertySale("A01", 1, 200000, 33333),
          ShareSale("B02", 'A', 90000, 30000),
          ShareMove("B02", 1, 100, 1000)};
}

// Imports go through the fixture's context `ctx` and work areas `areas`, and the helpers read the
// taxpayer's rows back so whole tables can be compared before and after.
class GainApplyTest : public StoreFixture {
 protected:
  Result<ImportOutcome> Import(const std::string& bytes, ImportMode mode = ImportMode::kWhole,
                               ConversionInputs in = {}) {
    // Every import reads the same path, so each call overwrites the file the previous one wrote.
    WriteFile("/src/X.DEC", bytes);
    Result<ImportOutcome> out = ImportFile(ctx, areas, "/src/X.DEC", mode, in);
    // Closing the areas leaves no table open between an import and the checks or the next import
    // that follow it.
    areas.CloseAll();
    return out;
  }

  // Table 07's rows of the taxpayer as "kind:number" (statements "4:line").
  std::vector<std::string> Table07() {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(kGainTable, kCpf)) {
      // A row without TIPO_BEM or without its number reads as zero, so it shows as "0:0" rather
      // than being skipped.
      const int kind = static_cast<int>(r.GetNumber("TIPO_BEM").value_or(Decimal()).ToScaled(0));
      const char* number = kind == 4 ? "RVAR_NRO" : "BEM_NRO";
      out.push_back(std::to_string(kind) + ":" +
                    std::to_string(r.GetNumber(number).value_or(Decimal()).ToScaled(0)));
    }
    return out;
  }

  static bool Has(const std::vector<std::string>& notes, const std::string& text) {
    // The expected text is written with accents in this source and passed through Cp850 first, so
    // a note matches only as those Cp850 bytes.
    for (const std::string& n : notes)
      if (n == core::Cp850(text)) return true;
    return false;
  }

  // The taxpayer's records of tables 07, 08 and 15 to 18, read after an
  // exclusive open (which rolls back an interrupted replacement).
  std::string RuralAndGains() {
    std::string out;
    // This helper uses a work-area set of its own, so the reading never reuses a table left open
    // in `areas`. Each table is opened with the last argument true and is closed before the next
    // one.
    store::WorkAreas fresh;
    for (int table : {7, 8, 15, 16, 17, 18}) {
      // A failed open returns a marker that no real state equals, so the comparison that uses it
      // fails instead of passing on a partial string.
      if (!store::ABERTURA(ctx, fresh, table, true).ok()) return "<open failed>";
      store::WorkArea& a = *fresh.Get(store::WorkAreaId::OfTable(table));
      out += "|" + std::to_string(table) + ":";
      // Record numbers run from 1 to record_count inclusive. Unreadable records, deleted records
      // and other taxpayers' records are left out, so only kCpf's live rows make up the state.
      for (uint32_t n = 1; n <= a.table().record_count(); ++n) {
        Result<store::Record> r = a.table().Read(store::RecNo{n});
        if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == kCpf)
          out += r->bytes();
      }
      fresh.Close(store::WorkAreaId::OfTable(table));
    }
    return out;
  }
};

TEST_F(GainApplyTest, WholeImportWritesEveryKind) {
  Result<ImportOutcome> r = Import(DeclarationOf(Everything()));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  const std::vector<std::string> rows = Table07();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "1:1"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "3:2"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "4:15"), rows.end());
  EXPECT_EQ(RecordsOf(kGainCostTable, kCpf).size(), 2u);  // the movement and its closing
  EXPECT_EQ(RecordsOf(kRuralPropertyTable, kCpf).size(), 1u);
  EXPECT_EQ(RecordsOf(kRuralResultTable, kCpf).size(), 1u);
  EXPECT_EQ(RecordsOf(kRuralAssetTable, kCpf).size(), 1u);
  EXPECT_EQ(RecordsOf(kRuralDebtTable, kCpf).size(), 1u);
  ASSERT_EQ(RecordsOf(kRegisterTable, kCpf).size(), 1u);
  EXPECT_EQ(RecordsOf(kRegisterTable, kCpf)[0].GetTrimmed("TEMRURAL").value_or(""), "S");
}

TEST_F(GainApplyTest, ModeTwoReplacesTheGainsAndKeepsTheRest) {
  ASSERT_TRUE(Import(DeclarationOf(Everything())).ok());
  // Everything holds two gains, so the rest of table 07 is statement rows, which mode two must
  // keep.
  const size_t statements = RecordsOf(kGainTable, kCpf).size() - 2;
  Result<ImportOutcome> r =
      Import(DeclarationOf({MovableSale("C03", 1, "CARRO")}), ImportMode::kGains);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  std::vector<std::string> rows = Table07();
  EXPECT_EQ(rows.size(), statements + 1);
  // The new gain takes number 1 and the old gain 1 is gone, because the whole set of gains is
  // replaced. The old share movement goes with its gain, so the cost table ends up empty.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2:1"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "1:1"), rows.end());
  EXPECT_TRUE(RecordsOf(kGainCostTable, kCpf).empty());
  EXPECT_EQ(RecordsOf(kRuralPropertyTable, kCpf).size(), 1u);
  EXPECT_EQ(RecordsOf(kRuralDebtTable, kCpf).size(), 1u);
  EXPECT_TRUE(Has(r->notes, "Mantidos os dados de renda variável já existentes: o arquivo não os tem"));
  EXPECT_TRUE(Has(r->notes, "Mantidos os dados de atividade rural já existentes: o arquivo não os tem"));
}

TEST_F(GainApplyTest, WholeImportWithoutAKindKeepsIt) {
  ASSERT_TRUE(Import(DeclarationOf(Everything())).ok());
  const std::string before = RuralAndGains();
  // This file carries none of the three kinds. Every byte of their tables and the rural flag must
  // stay as the first import left them, with one note per kind.
  Result<ImportOutcome> r = Import(DeclarationOf({Asset(11, 1, 2)}));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(RuralAndGains(), before);
  EXPECT_EQ(RecordsOf(kRegisterTable, kCpf)[0].GetTrimmed("TEMRURAL").value_or(""), "S");
  for (const char* kind : {"ganho de capital", "renda variável", "atividade rural"}) {
    EXPECT_TRUE(Has(r->notes, std::string("Mantidos os dados de ") + kind +
                                  " já existentes: o arquivo não os tem"))
        << kind;
  }
}

TEST_F(GainApplyTest, ModeFourReplacesTheRuralActivityOnly) {
  ASSERT_TRUE(Import(DeclarationOf(Everything())).ok());
  const std::vector<std::string> gains_before = Table07();
  Result<ImportOutcome> r = Import(
      DeclarationOf({Property('0', "FAZENDA"), Property('0', "CHACARA"), PropertySale("Z", 1, 1, 1)}),
      ImportMode::kRural);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  // Table 07 stays as it was, even though the file has a property sale, because only the rural
  // rows are replaced.
  EXPECT_EQ(Table07(), gains_before);
  EXPECT_EQ(RecordsOf(kRuralPropertyTable, kCpf).size(), 2u);
  EXPECT_TRUE(RecordsOf(kRuralResultTable, kCpf).empty());  // the file has no result
}

TEST_F(GainApplyTest, BadInputWritesNothing) {
  ASSERT_TRUE(Import(DeclarationOf(Everything())).ok());
  struct Case {
    const char* what;
    std::string file;
    ImportMode mode;
    StatusCode code;
    const char* says;
  } cases[] = {
      {"herd count too large", DeclarationOf({Property('0', "S"), Herd('0', 1, 100000000, 0, 0, 0, 0)}),
       ImportMode::kWhole, StatusCode::kCorrupt, "linha 4, registro 53: campo INITIAL"},
      {"no gains in mode 2", DeclarationOf({Property('0', "S")}), ImportMode::kGains,
       StatusCode::kNotFound, "Esse contribuinte não tem ganho de capital"},
      {"no rural activity in mode 4", DeclarationOf({PropertySale("A", 1, 1, 1)}), ImportMode::kRural,
       StatusCode::kNotFound, "Esse contribuinte não tem Atividade Rural"},
      {"record 62 dated 31/02", DeclarationOf({MovableSale("A", 1, "X", "31022019")}),
       ImportMode::kGains, StatusCode::kCorrupt, "linha 3, registro 62: campo DATA_ALI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot is taken for each case, so a case that wrote something cannot hide behind the
    // next one.
    const auto before = Snapshot();
    Result<ImportOutcome> r = Import(c.file, c.mode);
    EXPECT_EQ(r.status().code(), c.code) << r.status().ToString();
    EXPECT_NE(r.status().message().find(core::Cp850(c.says)), std::string::npos)
        << r.status().message();
    EXPECT_TRUE(Snapshot() == before);
  }
}

TEST_F(GainApplyTest, EveryTruncatedPrefixLeavesTheFolderAsItWas) {
  // A small first import gives the folder a known state to return to.
  ASSERT_TRUE(Import(DeclarationOf({Asset(11, 1, 2)})).ok());
  const std::string whole = DeclarationOf(Everything());
  const auto before = Snapshot();
  // Prefixes grow by 97 bytes, starting from the empty file. The condition stops before the whole
  // file, so every prefix tried lacks at least the last byte and must be refused.
  for (size_t n = 0; n + 1 < whole.size(); n += 97) {
    ASSERT_FALSE(Import(whole.substr(0, n)).ok()) << "prefix " << n;
    ASSERT_TRUE(Snapshot() == before) << "prefix " << n;
  }
}

TEST_F(GainApplyTest, FailedWriteLeavesGainsStatementsAndRuralOldOrNew) {
  // The new file changes the statements, the properties, one debt and the gains, but has no rural
  // assets.
  WriteFile("/src/OLD.DEC", DeclarationOf(Everything()));
  Rec feb = Stock(2, 5000);
  WriteFile("/src/NEW.DEC",
            DeclarationOf({feb, Property('0', "FAZENDA"), Property('1', "ESTANCIA"),
                           RuralDebt('0', 1, 2), MovableSale("C03", 1, "CARRO")}));
  // The new file has no rural assets: those of the old one stay.
  for (const char* file : {"/src/OLD.DEC", "/src/NEW.DEC"}) {
    // Importing the old file and then the new one records the state a complete new import reaches
    // from the old data. Each faulted run below is compared with it.
    ASSERT_TRUE(ImportFile(ctx, areas, file, ImportMode::kWhole, {}).ok());
    areas.CloseAll();
  }
  const std::string new_state = RuralAndGains();
  bool finished = false;
  // The n-th write fails for n = 1, 4, 7 and so on, below 400.
  for (int n = 1; n < 400 && !finished; n += 3) {
    SCOPED_TRACE(n);
    // Each round restores the old data first, so the faulted import starts from the same state
    // that new_state was reached from.
    ASSERT_TRUE(ImportFile(ctx, areas, "/src/OLD.DEC", ImportMode::kWhole, {}).ok());
    areas.CloseAll();
    const std::string old_state = RuralAndGains();
    platform::FaultEnv faulty(env);
    // A fresh context and fresh work areas over the faulty environment keep the fault out of `ctx`
    // and `areas`.
    store::OpenerContext fctx = ContextOver(faulty);
    faulty.FailNth(platform::FaultEnv::Op::kWrite, n);
    store::WorkAreas fareas;
    Result<ImportOutcome> r = ImportFile(fctx, fareas, "/src/NEW.DEC", ImportMode::kWhole, {});
    // Fewer writes than n means the failure never fired: the import ran whole, and the loop can
    // stop.
    finished = r.ok() && faulty.count(platform::FaultEnv::Op::kWrite) < n;
    fareas.CloseAll();
    const std::string now = RuralAndGains();
    // Either outcome is allowed, but the tables must hold all of the new data or all of the old,
    // never a mix.
    if (r.ok()) {
      EXPECT_EQ(now, new_state);
    } else {
      EXPECT_EQ(now, old_state) << r.status().ToString();
    }
  }
  EXPECT_TRUE(finished) << "the import never ran without a failure";
}

}  // namespace
}  // namespace dodu::import::gain_apply_test
