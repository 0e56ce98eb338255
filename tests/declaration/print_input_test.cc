// The print run's declaration input (LoadForPrinting and the register's
// taxpayer lists), the run without an operator, the status texts of table 66
// and the strict reading of a record.
#include "declaration/print_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "declaration/internal/tables.h"
#include "declaration/record_fields.h"
#include "declaration/report_run.h"
#include "declaration/status_texts.h"
#include "declaration/testutil.h"
#include "platform/memory_env.h"
#include "platform/paths.h"
#include "print/print_output.h"
#include "print/print_stream.h"
#include "print/run_testutil.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace print_input_test {

using testing::kCpfA;
using testing::kCpfB;
using testing::MakeFolders;
using testing::Put;
using testing::SessionStation;

const std::string kCpfC = "44444444444";
const std::string kCpfGone = "55555555555";
const std::string kCpfD = "66666666666";

class PrintInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(mem_, "/r");
    Put(office_, 9, kCpfA,
        {{"NOMECONTR", "ANA MARIA SOUZA"}, {"ESTATUS", "1"}, {"IMPRE", "S"}, {"TEMRURAL", "N"}});
    Put(office_, 9, kCpfB, {{"NOMECONTR", "BRUNO LIMA"}, {"ESTATUS", "3"}, {"IMPRE", "S"}});
    Put(office_, 9, kCpfC, {{"NOMECONTR", "CARLA"}, {"ESTATUS", "0"}, {"IMPRE", "S"}});
    Put(office_, 9, kCpfD, {{"NOMECONTR", "DANIEL"}, {"ESTATUS", "2"}});
    Put(office_, 1, kCpfA, {{"I13_27", "100"}, {"I13_39", "1"}});
    Put(office_, 4, kCpfA, {{"I7_0", "20"}, {"I7_2", "A CASA"}, {"I7_3", "100"}, {"I7_4", "150"}});
    Put(office_, 4, kCpfB, {{"I7_0", "10"}, {"I7_2", "B CASA"}, {"I7_4", "999"}});
    Put(office_, 4, kCpfA, {{"I7_0", "10"}, {"I7_2", "A CARRO"}, {"I7_3", "50"}, {"I7_4", "40"}});
    Put(office_, 4, kCpfA, {{"I7_0", "5"}, {"I7_2", "A APAGADO"}, {"I7_4", "7"}}, true);
    Put(office_, 5, kCpfA, {{"I8_0", "1"}, {"I8_3", "30"}, {"I8_4", "20"}, {"I8_7", "10"}});
    hooks_.page = [](print::PrintOutput& out, const print::DeclarationData& d,
                     const print::RunAnswers&, int page) {
      out.Say(0, 0, d.vars.Text("CPF") + " page " + std::to_string(page));
      out.Eject();
      return Status::Ok();
    };
  }

  platform::MemoryEnv mem_;
  SessionStation office_{mem_, "/r"};
  print::RunHooks hooks_;
};

TEST_F(PrintInputTest, LoadingForPrintingReadsTheTaxpayersRowsOnly) {
  Result<print::DeclarationData> d =
      LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, print::TableRange{1, 20});
  ASSERT_TRUE(d.ok()) << d.status().ToString();
  EXPECT_EQ(d->vars.Text("NOMECONTR").substr(0, 15), "ANA MARIA SOUZA");
  EXPECT_EQ(d->vars.Number("I13_27"), core::Decimal::FromInt(100));
  // Assets in line order, the deleted one and the other taxpayer's left out.
  ASSERT_EQ(d->Rows(4).size(), 2u);
  EXPECT_EQ(d->Rows(4)[0].Text("I7_2").substr(0, 7), "A CARRO");
  EXPECT_EQ(d->Rows(4)[1].Text("I7_2").substr(0, 6), "A CASA");
  // The totals come from the rows, not from what table 01 held.
  EXPECT_EQ(d->vars.Number("I13_39"), core::Decimal::FromInt(150));
  EXPECT_EQ(d->vars.Number("I13_40"), core::Decimal::FromInt(190));
  EXPECT_EQ(d->vars.Number("I13_41"), core::Decimal::FromInt(30));
  EXPECT_EQ(d->vars.Number("I13_42"), core::Decimal::FromInt(20));
  EXPECT_EQ(d->vars.Number("I13_51"), core::Decimal::FromInt(10));
  EXPECT_FALSE(d->vars.Logical("JA_CALC"));
  EXPECT_TRUE(d->Rows(2).empty());
  EXPECT_TRUE(office_.areas.OpenAreas().empty());

  // A taxpayer without a record of table 01 still has every variable, blank.
  Result<print::DeclarationData> b =
      LoadForPrinting(office_.ctx, office_.areas, {kCpfB, "", ""}, std::nullopt);
  ASSERT_TRUE(b.ok());
  EXPECT_TRUE(b->vars.Number("I13_27").IsZero());
  EXPECT_TRUE(b->tables.empty());

  EXPECT_EQ(
      LoadForPrinting(office_.ctx, office_.areas, {kCpfGone, "", ""}, std::nullopt).status().code(),
      StatusCode::kNotFound);
}

TEST_F(PrintInputTest, LoadingForPrintingLeavesTheWorkCopiesAlone) {
  // Loading for printing copied the taxpayer's rows into this terminal's work
  // copies, overwriting those of a declaration left open by a crash: the
  // recovery then read one taxpayer's register with another's table 01.
  SessionStation other(mem_, "/r");
  auto session = other.Session();
  LoadRequest req;
  req.cpf = kCpfB;
  D_ASSERT_OK(session->Load(req));
  const std::string copy01 = *platform::ReadWholeFile(mem_, "/r/work01/TMP_0101.DBF");
  other.areas.CloseAll();

  ASSERT_TRUE(
      LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, print::TableRange{1, 20}).ok());
  EXPECT_EQ(*platform::ReadWholeFile(mem_, "/r/work01/TMP_0101.DBF"), copy01);
  EXPECT_TRUE(RecoveryFilesExist(office_.ctx, kCpfB));
}

TEST_F(PrintInputTest, LoadingWaitsWhileAnotherTerminalHoldsATable) {
  SessionStation other(mem_, "/r", "02");
  ASSERT_TRUE(mem_.CreateDir("/r/work02").ok());
  D_ASSERT_OK(store::ABERTURA(other.ctx, other.areas, 1, true));

  PrintLoadOptions limited;
  limited.wait_limit_ms = 2000;
  Result<print::DeclarationData> d =
      LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, std::nullopt, limited);
  EXPECT_EQ(d.status().code(), StatusCode::kLocked);
  EXPECT_NE(std::find(office_.wait.texts.begin(), office_.wait.texts.end(),
                      "Aguardando outro Terminal carregar dados..."),
            office_.wait.texts.end());
  EXPECT_TRUE(office_.areas.OpenAreas().empty());

  // The other terminal lets go while this one waits: the load goes on.
  const int before = office_.wait.polls;
  office_.wait.on_poll = [&other, before](int poll) {
    if (poll == before + 3) other.areas.Close(store::kDeclarationArea);
    return false;
  };
  EXPECT_TRUE(LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, std::nullopt).ok());

  // Esc while waiting gives up.
  D_ASSERT_OK(store::ABERTURA(other.ctx, other.areas, 1, true));
  office_.wait.on_poll = [](int) { return true; };
  EXPECT_EQ(
      LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, std::nullopt).status().code(),
      StatusCode::kCancelled);
}

// The print run waited for a table held elsewhere without its waiting mark: a
// batch import holding the table kept it to its time bound instead of letting
// it go after the declaration it was writing. Every wait of the print run, and
// the shared open of the register, now holds the mark while it waits.
TEST_F(PrintInputTest, TheWaitsForATableMarkIt) {
  SessionStation other(mem_, "/r", "02");
  ASSERT_TRUE(mem_.CreateDir("/r/work02").ok());
  struct Case {
    int table;
    std::function<Status()> wait;
  };
  auto print_load = [&] {
    return LoadForPrinting(office_.ctx, office_.areas, {kCpfA, "", ""}, print::TableRange{1, 20})
        .status();
  };
  const Case cases[] = {
      {1, print_load},  // read alone
      {4, print_load},  // read shared
      {9, print_load},  // the register, shared
      {9, [&] { return internal::OpenRegister(office_.ctx, office_.areas); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    office_.areas.CloseAll();
    D_ASSERT_OK(store::ABERTURA(other.ctx, other.areas, c.table, true));
    std::vector<bool> marked;
    office_.wait.on_poll = [&](int) {
      marked.push_back(
          other.areas.Get(store::WorkAreaId::OfTable(c.table))->table().OthersWaiting());
      if (marked.size() == 2) other.areas.Close(store::WorkAreaId::OfTable(c.table));
      return false;
    };
    D_ASSERT_OK(c.wait());
    EXPECT_EQ(marked, (std::vector<bool>{true, true}));
    office_.areas.CloseAll();
  }
}

TEST_F(PrintInputTest, AllFoldersOfTheList) {
  ASSERT_TRUE(mem_.CreateDir("/r/data2").ok());
  ASSERT_TRUE(mem_.CreateDir("/r/empty").ok());
  SessionStation second(mem_, "/r");
  second.ctx.data_folder = "/r/data2";
  Put(second, 9, kCpfGone, {{"NOMECONTR", "EDUARDO"}});
  // The list: the installation folder (no register), this folder, a folder
  // without a register, one that is gone, and the second folder.
  D_ASSERT_OK(store::ABERTURA(office_.ctx, office_.areas, 50));
  store::WorkArea* list = office_.areas.Get(store::kFolderListArea);
  for (const char* folder : {"/r/data", "/r/empty", "/r/gone", "/r/data2"}) {
    D_ASSERT_OK(AppendFields(office_.ctx, *list,
                             {CharField("DIRETOR", store::FolderListName(office_.ctx, folder))}));
  }
  Result<std::vector<print::RunTaxpayer>> all =
      RunTaxpayerList(office_.ctx, office_.areas, print::Whom::kAllFolders, true, 1, 1);
  ASSERT_TRUE(all.ok()) << all.status().ToString();
  std::vector<std::string> seen;
  for (const print::RunTaxpayer& t : *all) seen.push_back(t.folder + " " + t.cpf);
  // Name order within each folder.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"/r/data " + kCpfA, "/r/data " + kCpfB, "/r/data " + kCpfC,
                                      "/r/data " + kCpfD, "/r/data2 " + kCpfGone}));
  // Each taxpayer is loaded from its own folder.
  Result<print::DeclarationData> d =
      LoadForPrinting(office_.ctx, office_.areas, all->back(), std::nullopt);
  ASSERT_TRUE(d.ok()) << d.status().ToString();
  EXPECT_EQ(d->vars.Text("NOMECONTR").substr(0, 7), "EDUARDO");
  EXPECT_EQ(office_.ctx.data_folder, "/r/data");
}

TEST_F(PrintInputTest, BatchRunAsksNothing) {
  auto out = print::PrintOutput::Create(mem_, "/r/work01/BATCH.TXT");
  ASSERT_TRUE(out.ok());
  BatchReport report;
  report.quepag = 5;
  report.cpfs = {kCpfGone, kCpfA};
  Result<print::RunSummary> s = RunReportFor(office_.ctx, office_.areas, report, hooks_, **out);
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  D_ASSERT_OK((*out)->Close());
  EXPECT_EQ(s->printed, (std::vector<std::string>{kCpfA}));
  ASSERT_EQ(s->skipped.size(), 1u);
  EXPECT_EQ(s->skipped[0].taxpayer.cpf, kCpfGone);
  EXPECT_EQ(print::testing::PageHeads(*platform::ReadWholeFile(mem_, "/r/work01/BATCH.TXT")),
            (std::vector<std::string>{kCpfA + " page 1"}));
}

// The status texts: 13 characters each, a deleted record and an unknown code
// blank, and blanks for everything when the table is not open.
TEST_F(PrintInputTest, StatusTextsOfTable66) {
  EXPECT_EQ(StatusDescriptions(office_.areas)(1), std::string(13, ' '));
  {
    const store::TableDef* def = store::FindTable(store::kStatusArea.number());
    ASSERT_NE(def, nullptr);
    auto t = store::Table::Create(
        mem_,
        platform::JoinPath("/r/inst", store::TableFileName(*def, office_.ctx.names()) + ".DBF"),
        def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{
             {1, "EM ANDAMENTO"}, {7, "TRANSMITIDA"}, {9, "APAGADA"}}) {
      store::Record r = (*t)->BlankRecord();
      D_ASSERT_OK(PutFields(r, {NumericField("COD", code), CharField("DESCRICAO", text)}));
      ASSERT_TRUE((*t)->Append(r).ok());
    }
    D_ASSERT_OK((*t)->SetDeleted(store::RecNo{3}, true));
  }
  D_ASSERT_OK(store::ABERTURA(office_.ctx, office_.areas, store::kStatusArea.number()));
  ASSERT_NE(office_.areas.Get(store::kStatusArea), nullptr);
  const std::function<std::string(int)> text = StatusDescriptions(office_.areas);
  EXPECT_EQ(text(1), "EM ANDAMENTO ");
  EXPECT_EQ(text(7), "TRANSMITIDA  ");
  EXPECT_EQ(text(9), std::string(13, ' '));
  EXPECT_EQ(text(2), std::string(13, ' '));
}

// A record whose number field holds no number: the lenient reading leaves the
// field out, the strict one (the loaders') fails with kCorrupt naming it.
TEST(RecordValuesTest, ANumberThatIsNoNumberFailsTheStrictReading) {
  Result<store::RecordLayout> made = store::RecordLayout::Make(
      {{"NOME", store::FieldType::kChar, 6, 0}, {"VALOR", store::FieldType::kNumeric, 5, 2}});
  ASSERT_TRUE(made.ok()) << made.status().ToString();
  auto layout = std::make_shared<const store::RecordLayout>(*made);
  store::Record r = store::Record::Blank(layout);
  D_ASSERT_OK(r.PutText("NOME", "ANA"));
  D_ASSERT_OK(r.PutNumber("VALOR", *core::Decimal::Parse("1.5")));
  Result<FieldValues> good = RecordValues(r);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, RecordFields(r));
  EXPECT_EQ(CharOf(*good, "NOME"), "ANA");

  std::string bytes = r.bytes();
  bytes.replace(layout->Find("VALOR")->offset, 5, "1x.50");
  const store::Record bad(layout, bytes);
  EXPECT_EQ(RecordValues(bad).status().code(), StatusCode::kCorrupt);
  const FieldValues lenient = RecordFields(bad);
  ASSERT_EQ(lenient.size(), 1u);
  EXPECT_EQ(lenient[0].name, "NOME");
}

}  // namespace print_input_test
}  // namespace dodu::declaration
