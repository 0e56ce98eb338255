// The carry-over from last year's installation: a previous data folder written
// through the store, read once, and its taxpayers converted into this year's
// tables of the destination.
#include "import/carry_over.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "import/apply.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/work_areas.h"
#include "store/table.h"
#include "store_fixture.h"

#include <set>

#include "platform/fault_env.h"

namespace dodu::import {
namespace {

using testing::PlannedFault;

using Fields = std::vector<std::pair<const char*, const char*>>;

constexpr char kAna[] = "22222222303";
constexpr char kBia[] = "33333333404";

class CarryOverTest : public testing::StoreFixture {
 protected:
  CarryOverTest() { EXPECT_TRUE(env.CreateDir("/prev").ok()); }

  // Appends a record to last year's table `n` in /prev.
  void Add(int n, const std::string& cpf, const Fields& fields) {
    const store::TableDef* def = store::FindTable(n);
    ASSERT_NE(def, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "/prev/IMP%02d19.DBF", n);
    testing::AppendRecord(env, name, def->layout, cpf, fields);
  }

  // The tables of the edge cases: Ana with a savings account, a car sold in
  // the base year, a house whose description was split, a refund, a dependant
  // too old and one kept, payments for both, a gain in instalments.
  void WritePreviousYear() {
    Add(9, kAna, {{"NOMECONTR", "ANA"}, {"IMPPGRE", "-350"}, {"RECIBOATU", "123456789012"}});
    Add(9, kBia, {{"NOMECONTR", "BIA"}, {"IMPPGRE", "120"}});
    Add(1, kAna, {{"CAL_AUTO", "1"}});
    Add(1, kBia, {});
    Add(2, kAna, {{"I1_1", "J"}, {"I1_2", "EMPRESA ALFA"}, {"I1_4", "60000"}, {"I1_15", "700"}});
    Add(2, kAna, {{"I1_1", "F"}, {"I1_2", "ALUGUEL"}, {"I1_4", "1200"}});
    Add(2, kAna, {{"I1_1", "R"}, {"I1_2", "RURAL"}, {"I1_4", "1"}});
    Add(3, kAna, {{"NRODEPEN", "1"}, {"CODIDEPEN", "22"}, {"NOMEDEPEN", "FILHO VELHO"},
                  {"DATADEPEN", "19930510"}});
    Add(3, kAna, {{"NRODEPEN", "2"}, {"CODIDEPEN", "21"}, {"NOMEDEPEN", "FILHA"},
                  {"DATADEPEN", "20100101"}});
    Add(6, kAna, {{"I6_1", "ESCOLA A"}, {"I6_3", "1"}, {"I6_4", "900"}, {"I6_6", "1"}});
    Add(6, kAna, {{"I6_1", "ESCOLA B"}, {"I6_3", "1"}, {"I6_4", "800"}, {"I6_6", "2"}});
    Add(6, kAna, {{"I6_1", "INSS"}, {"I6_3", "50"}, {"I6_4", "10"}});
    Add(4, kAna, {{"I7_0", "1"}, {"I7_1", "1"}, {"I7_2", "POUPANCA"}, {"I7_5", "41"},
                  {"I7_3", "800"}, {"I7_4", "1000"}});
    Add(4, kAna, {{"I7_0", "11"}, {"I7_1", "2"}, {"I7_2", "CARRO"}, {"I7_5", "21"},
                  {"I7_3", "30000"}});
    Add(4, kAna, {{"I7_0", "21"}, {"I7_1", "3"}, {"I7_2", "TERRENO"}, {"I7_5", "1"},
                  {"I7_3", "5000"}, {"I7_4", "5000"}});
    Add(4, kAna, {{"I7_0", "31"}, {"I7_1", "4"}, {"I7_2", "CASA NA RUA"}, {"I7_5", "11"}});
    Add(4, kAna, {{"I7_0", "41"}, {"I7_1", "0"}, {"I7_2", "DAS FLORES"}, {"I7_3", "90000"},
                  {"I7_4", "90000"}});
    Add(4, kAna, {{"I7_0", "51"}, {"I7_1", "5"}, {"I7_2", "RESTO"}});
    Add(5, kAna, {{"I8_0", "1"}, {"I8_1", "1"}, {"I8_2", "EMPRESTIMO"}, {"I8_3", "100"},
                  {"I8_4", "50"}});
    Add(7, kAna, {{"BEM_NRO", "3"}, {"TIPO_BEM", "1"}, {"VEN_PRAZO", "S"}, {"VAL_ALI", "100000"},
                  {"VAL_RECOL", "40000"}, {"DATA_ALI", "20190301"}});
    Add(7, kAna, {{"BEM_NRO", "4"}, {"TIPO_BEM", "1"}, {"VEN_PRAZO", "S"}, {"VAL_ALI", "5000"},
                  {"VAL_RECOL", "5000"}});
    Add(11, kAna, {{"OBSERV", "LEMBRAR DO RECIBO"}});
    Add(11, kAna, {{"OBSERV", "AVISO DO SISTEMA"}, {"CODERR", "7"}});
  }

  Result<PreviousYear> Read() { return ReadPreviousYear(env, "/prev"); }

  std::vector<std::string> Texts(int n, const std::string& cpf, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(n, cpf)) out.push_back(r.GetTrimmed(field).value_or("?"));
    return out;
  }
  // Numbers of fields without decimals whole, the others with two.
  static std::string Shown(const core::Decimal& v, int decimals) {
    const int64_t cents = v.ToScaled(2);
    if (decimals == 0) return std::to_string(cents / 100);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return buf;
  }
  std::vector<std::string> Numbers(int n, const std::string& cpf, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(n, cpf)) {
      auto v = r.GetNumber(field);
      out.push_back(v.ok() ? Shown(*v, r.layout().Find(field)->spec.decimals) : "?");
    }
    return out;
  }

  Counters Run(const std::vector<std::string>& cpfs, CarryOverAnswers answers,
               testing::ScriptedRunObserver& o) {
    Result<PreviousYear> origin = Read();
    EXPECT_TRUE(origin.ok()) << origin.status().ToString();
    std::vector<ListingEntry> entries = ListPreviousYear(*origin, "KEVA2019");
    for (ListingEntry& e : entries) {
      e.marked = std::find(cpfs.begin(), cpfs.end(), e.cpf) != cpfs.end();
    }
    return CarryOverMarked(ctx, areas, *origin, entries, answers, {}, o);
  }
};

TEST_F(CarryOverTest, EdgeCasesOfTheCarryOver) {
  WritePreviousYear();
  testing::ScriptedRunObserver o;
  o.answers = {false};  // the box that tells the dependant of code 22 goes
  const Counters c = Run({kAna, kBia}, {.carry_sold = false, .carry_individuals = true}, o);
  EXPECT_EQ(c.converted, 2);

  // Register: the refund and the tax to pay of last year.
  EXPECT_EQ(Numbers(1, kAna, "I3_23"), std::vector<std::string>{"350.00"});
  EXPECT_EQ(Numbers(1, kBia, "IMPOANTER"), std::vector<std::string>{"120.00"});
  EXPECT_EQ(Texts(9, kAna, "RECIBOANT"), std::vector<std::string>{"123456789012"});

  // Income: the rural line left, the values 0.01 placeholders.
  EXPECT_EQ(Texts(2, kAna, "I1_2"), (std::vector<std::string>{"EMPRESA ALFA", "ALUGUEL"}));
  EXPECT_EQ(Numbers(2, kAna, "I1_4"), (std::vector<std::string>{"0.01", "0.01"}));
  EXPECT_EQ(Numbers(2, kAna, "I1_15"), (std::vector<std::string>{"0.01", "0.00"}));

  // Assets: the savings account at its end value with 0.01 to type again; the
  // car sold left out and the later items renumbered; the split description
  // joined; the zero-valued record after the last item dropped.
  EXPECT_EQ(Texts(4, kAna, "I7_2"),
            (std::vector<std::string>{"POUPANCA", "TERRENO", "CASA NA RUA DAS FLORES"}));
  EXPECT_EQ(Numbers(4, kAna, "I7_1"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Numbers(4, kAna, "I7_3"), (std::vector<std::string>{"1000.00", "5000.00", "90000.00"}));
  EXPECT_EQ(Numbers(4, kAna, "I7_9"), (std::vector<std::string>{"1000.00", "5000.00", "90000.00"}));
  EXPECT_EQ(Numbers(4, kAna, "I7_4"), (std::vector<std::string>{"0.01", "5000.00", "90000.00"}));
  EXPECT_EQ(Numbers(5, kAna, "I8_3"), std::vector<std::string>{"50.00"});

  // The dependant born in 1993 with code 22 removed, the other renumbered.
  EXPECT_EQ(Texts(3, kAna, "NOMEDEPEN"), std::vector<std::string>{"FILHA"});
  EXPECT_EQ(Numbers(3, kAna, "NRODEPEN"), std::vector<std::string>{"1"});
  // Payments without amounts, each with its person: the removed dependant's
  // goes to the holder; code 50 is not carried.
  EXPECT_EQ(Texts(6, kAna, "I6_1"), (std::vector<std::string>{"ESCOLA A", "ESCOLA B"}));
  EXPECT_EQ(Numbers(6, kAna, "I6_6"), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Numbers(6, kAna, "I6_4"), (std::vector<std::string>{"0.00", "0.00"}));

  // The instalment gain still to receive; the one received whole is not.
  EXPECT_EQ(Numbers(7, kAna, "VAL_DIFE"), std::vector<std::string>{"60000.00"});
  EXPECT_EQ(Numbers(7, kAna, "BEM_NRO"), std::vector<std::string>{"1"});
  EXPECT_EQ(Texts(7, kAna, "VENDAANT"), std::vector<std::string>{"S"});
  // Notes: the personal note and the note of the gain.
  EXPECT_EQ(Texts(11, kAna, "NOTAS"), (std::vector<std::string>{"LEMBRAR DO RECIBO", ""}));
  EXPECT_EQ(Texts(11, kAna, "OBSERV"),
            (std::vector<std::string>{
                "", "Existe ganho de capital a receber com data anterior ao ano base"}));
}

// Carried as last year had it, a payment kept the person number of a
// dependant the age check had dropped, or the number of one renumbered: it
// landed on another person. It now follows its person, and one of a
// dependant left out goes to the holder with a line of the summary.
TEST_F(CarryOverTest, PaymentOfADroppedDependantGoesToTheHolder) {
  WritePreviousYear();
  Result<PreviousYear> origin = Read();
  ASSERT_TRUE(origin.ok()) << origin.status().ToString();
  Result<TaxpayerPlan> plan = CarryOverTaxpayer(*origin, kAna, {}, {});
  ASSERT_TRUE(plan.ok()) << plan.status().ToString();
  EXPECT_NE(std::find(plan->notes.begin(), plan->notes.end(),
                      core::Cp850("Pagamento a ESCOLA A passou para o titular: o dependente não "
                                  "foi trazido")),
            plan->notes.end());
}

TEST_F(CarryOverTest, SoldItemsAndIndividualsFollowTheAnswers) {
  WritePreviousYear();
  testing::ScriptedRunObserver o;
  o.answers = {false};
  Run({kAna}, {.carry_sold = true, .carry_individuals = false}, o);
  EXPECT_EQ(Texts(4, kAna, "I7_2"),
            (std::vector<std::string>{"POUPANCA", "CARRO", "TERRENO", "CASA NA RUA DAS FLORES"}));
  EXPECT_EQ(Texts(2, kAna, "I1_2"), std::vector<std::string>{"EMPRESA ALFA"});
}

// A second run carries only the taxpayers still missing.
TEST_F(CarryOverTest, SecondRunCarriesOnlyTheMissing) {
  WritePreviousYear();
  testing::ScriptedRunObserver o;
  o.answers = {false};
  EXPECT_EQ(Run({kAna}, {}, o).converted, 1);
  const Counters second = Run({kAna, kBia}, {}, o);
  EXPECT_EQ(second.converted, 1);
  EXPECT_EQ(second.existing, 1);
  EXPECT_EQ(RecordsOf(4, kAna).size(), 3u);
}

// Joined over the whole table, the descriptions of other taxpayers were
// joined too, and a text past the field's width was cut. Only the converted
// taxpayer's records are joined, and only when the text fits.
TEST_F(CarryOverTest, DescriptionsThatWouldNotFitStayApart) {
  const std::string long_text(300, 'A');
  Add(9, kAna, {{"NOMECONTR", "ANA"}});
  Add(1, kAna, {});
  Add(2, kAna, {});
  Add(3, kAna, {});
  Add(4, kAna, {{"I7_1", "1"}, {"I7_2", long_text.c_str()}});
  Add(4, kAna, {{"I7_1", "0"}, {"I7_2", long_text.c_str()}, {"I7_3", "10"}, {"I7_4", "10"}});
  Add(5, kAna, {});
  Result<PreviousYear> origin = Read();
  ASSERT_TRUE(origin.ok()) << origin.status().ToString();
  Result<TaxpayerPlan> plan = CarryOverTaxpayer(*origin, kAna, {}, {});
  ASSERT_TRUE(plan.ok()) << plan.status().ToString();
  EXPECT_EQ(plan->replace[kAssetTable].size(), 2u);
  EXPECT_NE(std::find(plan->notes.begin(), plan->notes.end(),
                      core::Cp850("Descrições do item 1 não juntadas: passariam de 512 caracteres")),
            plan->notes.end());
}

// The carry-over decides its taxpayers in groups, one sync of the run log for
// several. Killed after any number of writes, or failing any one sync, each
// taxpayer is whole once the next run has recovered: carried whole
// or not there at all; every one told converted (and counted) holds the
// carried declaration, and a failing one fails alone.
TEST_F(CarryOverTest, GroupedCarryOverKilledOrFailingLeavesEachTaxpayerWhole) {
  WritePreviousYear();
  Result<PreviousYear> origin = Read();
  ASSERT_TRUE(origin.ok()) << origin.status().ToString();
  std::vector<ListingEntry> entries = ListPreviousYear(*origin, "KEVA2019");
  for (ListingEntry& e : entries) e.marked = true;
  using Tables = std::map<int, std::vector<std::string>>;
  auto tables_of = [&](const std::string& cpf) {
    Tables out;
    for (int n = 1; n <= 21; ++n) {
      if (store::FindTable(n) == nullptr) continue;
      for (const store::Record& r : RecordsOf(n, cpf)) out[n].push_back(r.bytes());
    }
    return out;
  };
  // The destination's tables made first, as the carry-over option makes them.
  ASSERT_TRUE(CRIA_BASE(ctx, areas).ok());
  areas.CloseAll();
  // Told converted, by CPF.
  struct Telling : testing::ScriptedRunObserver {
    Telling() { answers = {false}; }  // the box that tells the dependant of code 22 goes
    std::set<std::string> told;
    void Converted(const ListingEntry& e, const ImportOutcome& o) override {
      told.insert(e.cpf);
      ScriptedRunObserver::Converted(e, o);
    }
  };
  const std::map<std::string, std::string> before = Snapshot();
  {
    Telling o;
    const Counters c = CarryOverMarked(ctx, areas, *origin, entries, {}, {}, o);
    ASSERT_EQ(c.converted, 2);
    EXPECT_EQ(o.last, c);
    EXPECT_EQ(o.told, (std::set<std::string>{kAna, kBia}));
    areas.CloseAll();
  }
  const Tables new_ana = tables_of(kAna), new_bia = tables_of(kBia);
  ASSERT_FALSE(new_ana.empty());
  ASSERT_FALSE(new_bia.empty());
  auto restore = [&] {
    for (const auto& [name, bytes] : Snapshot()) {
      if (!before.count(name)) {
        ASSERT_TRUE(env.Remove("/data/" + name).ok()) << name;
      }
    }
    for (const auto& [name, bytes] : before) WriteFile("/data/" + name, bytes);
  };

  for (const PlannedFault& fault :
       {PlannedFault{"crash after write", true, platform::FaultEnv::Op::kWrite},
        PlannedFault{"failed write", false, platform::FaultEnv::Op::kWrite},
        PlannedFault{"failed sync", false, platform::FaultEnv::Op::kSync}}) {
    bool finished = false;
    int wrong = 0;
    bool one_failed_alone = false;
    for (int n = 1; n < 2000 && !finished && wrong <= 3; ++n) {
      SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(n));
      restore();
      Telling o;
      {
        platform::FaultEnv faulty(env);
        store::OpenerContext fctx = ContextOver(faulty);
        fault.PlanOn(faulty, n);
        store::WorkAreas fareas;
        const Counters c = CarryOverMarked(fctx, fareas, *origin, entries, {}, {}, o);
        EXPECT_EQ(c.converted, static_cast<int>(o.told.size()));
        finished = c.converted == 2 && (fault.crash ? !faulty.crashed() : faulty.failures() == 0);
        one_failed_alone |= !fault.crash && o.told.size() == 1;
        fareas.CloseAll();
      }
      Result<std::vector<std::string>> rec = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(rec.ok()) << rec.status().ToString();
      const Tables ana = tables_of(kAna), bia = tables_of(kBia);
      const bool ana_ok = ana == new_ana || (!o.told.count(kAna) && ana.empty());
      const bool bia_ok = bia == new_bia || (!o.told.count(kBia) && bia.empty());
      EXPECT_TRUE(ana_ok) << "told: " << o.told.count(kAna);
      EXPECT_TRUE(bia_ok) << "told: " << o.told.count(kBia);
      wrong += !ana_ok + !bia_ok;
    }
    EXPECT_TRUE(finished) << "the run never went to its end";
    if (!fault.crash) {
      EXPECT_TRUE(one_failed_alone) << "no fault failed one taxpayer alone";
    }
  }
}

TEST_F(CarryOverTest, FolderWithoutLastYearsTablesIsRefused) {
  Add(9, kAna, {{"NOMECONTR", "ANA"}});
  Result<PreviousYear> origin = Read();
  ASSERT_FALSE(origin.ok());
  EXPECT_TRUE(origin.status().IsNotFound());
  EXPECT_EQ(origin.status().message(),
            core::Cp850("A pasta /prev não contém as tabelas do ano anterior (IMP0119 ...)."));
  EXPECT_TRUE(Snapshot().empty());
}

}  // namespace
}  // namespace dodu::import

namespace dodu::import {
namespace {

class AdjustFoldersTest : public testing::StoreFixture {
 protected:
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    store::WorkArea* list = areas.Get(store::kFolderListArea);
    for (uint32_t n = 1; n <= list->table().record_count(); ++n) {
      auto r = list->table().Read(store::RecNo{n});
      if (!r.ok() || r->deleted()) continue;
      out.push_back(r->GetTrimmed("DIRETOR").value_or("?") + " " +
                    r->GetTrimmed("SELEC").value_or("?"));
    }
    return out;
  }
};

// The carry-over's destination becomes the terminal's selected folder unless
// the list has it already, whatever the case it is written in.
TEST_F(AdjustFoldersTest, DestinationBecomesTheSelectedFolder) {
  ASSERT_TRUE(store::ABERTURA(ctx, areas, store::kFolderListArea.number()).ok());
  // A new list holds the installation folder.
  ASSERT_EQ(Entries().size(), 1u);
  const std::string first = Entries()[0].substr(0, Entries()[0].size() - 2);
  ASSERT_TRUE(AJUST_DIR(ctx, areas, "/novo").ok());
  ASSERT_TRUE(AJUST_DIR(ctx, areas, "/NOVO/").ok());
  EXPECT_EQ(Entries(), (std::vector<std::string>{first + " N", "C:\\NOVO S"}));
  ASSERT_TRUE(AJUST_DIR(ctx, areas, "/data").ok());
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{first + " N", "C:\\NOVO N", "C:\\DATA S"}));
}

}  // namespace
}  // namespace dodu::import
