/*
 * Tests how a source folder is turned into a list of declarations and how marked entries are
 * converted. The tests cover file-name filters by import mode, the first pass that reads a header
 * line into origem and tipo, and the folder scan, where a rectification replaces the declaration
 * it rectifies. They also cover the selection list written to and read back from the store, and
 * the conversion loop driven by a scripted observer. The ListingFolder fixture writes declaration
 * files into the fixture's environment. Its last two tests check that writes for a taxpayer
 * located in "/other" land there and that ctx.data_folder is "/data" again afterwards.
 */
#include "import/listing.h"

#include "core/codepage.h"
#include "import/conversion_run.h"
#include "import/store_fixture.h"
#include "import/gain_records.h"
#include "import/testutil.h"
#include "store/table.h"

namespace dodu::import {
namespace {

using testing::End;
using testing::File;
using testing::Header;
using testing::Identification;
using testing::Rec;

// Each case pairs a mode with a name and the expected verdict. kWhole accepts any name. kPrefilled
// takes the "-IRPF-PP-" name but not an annual one. kLeao takes the export for IRPF2020 and
// refuses the one for IRPF2019. kRuralBook takes both ARURAL names but refuses a short one.
TEST(Listing, FileNameFilters) {
  struct Case {
    ImportMode mode;
    const char* name;
    bool passes;
  } cases[] = {
      {ImportMode::kWhole, "qualquer.DEC", true},
      {ImportMode::kPrefilled, "22222222303-IRPF-PP-2019.DEC", true},
      {ImportMode::kPrefilled, "22222222303-IRPF-A-2020-2019.DEC", false},
      {ImportMode::kLeao, "22222222303-LEAO-2019-0000-EXPORTA-IRPF2020.DEC", true},
      {ImportMode::kLeao, "22222222303-LEAO-2019-0000-EXPORTA-IRPF2019.DEC", false},
      {ImportMode::kRuralBook, "22222222303-ARURAL-2019-0000-COPIA-SEG.DBK", true},
      {ImportMode::kRuralBook, "22222222303-ARURAL-2019-0000-EXPORTA-IRPF2020.DEC", true},
      {ImportMode::kRuralBook, "curto.DEC", false},
  };
  // The name is streamed into the failure message so a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(PassesFilter(c.mode, c.name), c.passes) << c.name;
}

// In the cases, origem is a five-character prefix, then the kind taken from the file name
// ("ORIGI"), then the exercise's last two digits. The prefix is "IRPF " for a plain header line,
// and "Final" or "Saida" when the line carries one of the longer tails. A header for exercise 2018
// leaves both fields empty.
TEST(Listing, FirstPassTakesVersionExerciseAndKind) {
  const std::string name = "22222222303-IRPF-A-2020-2019-ORIGI.DEC";
  struct Case {
    const char* what;
    ImportMode mode;
    std::string name;
    std::string line;
    std::string origem, tipo;
  } cases[] = {
      {"ordinary", ImportMode::kWhole, name, "IRPF    20202019", "IRPF ORIGI20", "IRPF    2020"},
      {"final estate", ImportMode::kWhole, name, "IRPF    202020192421", "FinalORIGI20",
       "IRPF    2020"},
      {"departure", ImportMode::kWhole, name, "IRPF    201920182420", "SaidaORIGI19",
       "IRPF    2019"},
      {"other exercise", ImportMode::kWhole, name, "IRPF    20182017", "", ""},
      {"pre-filled", ImportMode::kPrefilled, "22222222303-IRPF-PP-2019.DEC",
       "IRPF-PP    xxxxxxxx2019", "PrePP19", "IRPF-PP    "},
      {"carne-leao 2019 is kept apart", ImportMode::kLeao, "22222222303-LEAO", "LEAO    xx2019",
       "LEAO19", "LEAO    2019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SCOPED_TRACE above makes each EXPECT report which case failed.
    ListingEntry e = FirstPass(c.mode, c.name, c.line);
    EXPECT_EQ(e.origem, c.origem);
    EXPECT_EQ(e.tipo, c.tipo);
  }
}

class ListingFolder : public testing::StoreFixture {
 protected:
  // Builds a whole declaration file: a header for the exercise, an identification with the CPF at
  // field 3 and the rectification flag "S" or "N" at field 389, and an end record carrying the
  // same CPF.
  std::string Decl(std::string_view cpf, bool rectification, int exercise = 2020) {
    Rec id = Identification();
    id.Put(3, cpf).Put(389, rectification ? "S" : "N");
    Rec end = End();
    end.Put(3, cpf);
    return File({Header(exercise), id, end});
  }
  // Flattens each entry to "file|cpf|origem" so a whole listing can be compared in one EXPECT.
  std::vector<std::string> Names(const std::vector<ListingEntry>& l) {
    std::vector<std::string> out;
    for (const ListingEntry& e : l) out.push_back(e.file_name + "|" + e.cpf + "|" + e.origem);
    return out;
  }
};

TEST_F(ListingFolder, RectificationReplacesTheRectifiedDeclaration) {
  // Whether the original is listed before or after its rectification, only the
  // rectification stays.
  WriteFile("/src/11111111111-IRPF-A-2020-2019-ORIGI.DEC", Decl("11111111111", false));
  WriteFile("/src/11111111111-IRPF-A-2020-2019-RETIF.DEC", Decl("11111111111", true));
  WriteFile("/src/22222222222-IRPF-A-2020-2019-ORIGI.DBK", Decl("22222222222", false));
  // Pairing goes by the CPF inside the identification, not by file name. This file carries
  // 22222222222, so it replaces the .DBK original listed under that CPF.
  WriteFile("/src/00000000000-IRPF-A-2020-2019-RETIF.DEC", Decl("22222222222", true));
  // A header followed by a line that is not an identification. This file, the empty one and the
  // .TXT one are all absent from the result.
  WriteFile("/src/33333333333-IRPF-A-2020-2019-ORIGI.BAK",
            "IRPF    20202019\n17 not an identification\n");
  WriteFile("/src/vazio.DEC", "");
  WriteFile("/src/nota.TXT", Decl("44444444444", false));
  std::vector<std::string> progress;
  Result<std::vector<ListingEntry>> l = ListSourceFolder(
      env, "/src", ImportMode::kWhole, [&](const std::string& s) { progress.push_back(s); });
  ASSERT_TRUE(l.ok()) << l.status().ToString();
  // The two rectifications come back ordered by file name, each with a "RETIF" origem.
  EXPECT_EQ(Names(*l), (std::vector<std::string>{
                           "00000000000-IRPF-A-2020-2019-RETIF.DEC|22222222222|IRPF RETIF20",
                           "11111111111-IRPF-A-2020-2019-RETIF.DEC|11111111111|IRPF RETIF20"}));
  // Seven files are written, yet progress is reported six times and ends at "6 de 6".
  ASSERT_EQ(progress.size(), 6u);
  // Messages are compared in code page 850, the encoding the status text is built in.
  EXPECT_EQ(progress.back(), core::Cp850("Verificando 6 de 6 declarações!"));
}

TEST_F(ListingFolder, FolderWithoutTheAskedDeclarations) {
  Result<std::vector<ListingEntry>> none = ListSourceFolder(env, "/src", ImportMode::kWhole);
  // An empty folder gives one message. A folder holding declarations, none of the asked exercise,
  // gives another that counts them.
  EXPECT_EQ(none.status().message(),
            core::Cp850("O local escolhido não contém a informação pedida da Receita"));
  WriteFile("/src/a.DEC", Decl("11111111111", false, 2018));
  WriteFile("/src/b.DEC", Decl("11111111111", false, 2017));
  Result<std::vector<ListingEntry>> old = ListSourceFolder(env, "/src", ImportMode::kWhole);
  EXPECT_EQ(old.status().message(),
            core::Cp850("Na pasta existem 2 declarações, mas não da seleção pedida"));
}

TEST_F(ListingFolder, SelectionListKeepsEntriesAndMarks) {
  // Listed out of name order, with only the second entry marked.
  std::vector<ListingEntry> entries = {
      {"b.DEC", "IRPF ORIGI20", "IRPF    2020", "22222222222", "BETA", false},
      {"a.DEC", "IRPF ORIGI20", "IRPF    2020", "11111111111", "ALFA", true}};
  ASSERT_TRUE(WriteSelectionList(ctx, areas, entries).ok());
  // If the second write appended instead of emptying first, four entries would come back instead
  // of two.
  ASSERT_TRUE(WriteSelectionList(ctx, areas, entries).ok());  // emptied first
  Result<std::vector<ListingEntry>> back = ReadSelectionList(ctx, areas);
  ASSERT_TRUE(back.ok()) << back.status().ToString();
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].name, "ALFA");  // name order
  EXPECT_FALSE((*back)[0].marked);     // written unmarked
  EXPECT_EQ((*back)[1].file_name, "b.DEC");
}

TEST_F(ListingFolder, ConversionLoopCountsAndAsks) {
  WriteFile("/src/a.DEC", Decl(testing::kCpf, false));
  WriteFile("/src/b.DEC", "IRPF    20202019\n");  // damaged: refused
  WriteFile("/src/c.DEC", Decl(testing::kCpf, false));
  WriteFile("/src/d.DEC", Decl(testing::kCpf, false));
  // x.DEC is unmarked and is never opened. c.DEC is a departure ("Saida") declaration, which
  // raises a question. b.DEC holds only a header and is refused.
  std::vector<ListingEntry> entries = {
      {"a.DEC", "IRPF ORIGI20", "", testing::kCpf, "A", true},
      {"x.DEC", "IRPF ORIGI20", "", testing::kCpf, "X", false},
      {"c.DEC", "SaidaORIGI20", "", testing::kCpf, "C", true},
      {"b.DEC", "IRPF ORIGI20", "", testing::kCpf, "B", true},
      {"d.DEC", "IRPF ORIGI20", "", testing::kCpf, "D", true},
  };
  testing::ScriptedRunObserver obs;
  // The first answer declines c.DEC. The second, true, answers the abandon question that esc_after
  // brings, so d.DEC is never converted.
  obs.answers = {false, true};  // decline the departure declaration; then abandon
  obs.esc_after = 3;
  Counters c = ConvertMarked(ctx, areas, "/src", entries, ImportMode::kWhole, {}, obs);
  EXPECT_EQ(obs.converted, std::vector<std::string>{"a.DEC"});
  EXPECT_EQ(obs.refused, std::vector<std::string>{"b.DEC"});
  EXPECT_EQ(obs.questions,
            (std::vector<std::string>{"Essa foi uma declaracao Saida.",
                                      core::Cp850("Abandona a conversão dos dados? S/N")}));
  EXPECT_EQ(c, (Counters{4, 1, 1, 2, 1}));
}

}  // namespace
}  // namespace dodu::import

namespace dodu::import {
namespace {

TEST_F(ListingFolder, TaxpayerOfAnotherFolderIsWrittenThereOnly) {
  // The writes for a taxpayer found in another data folder go to that folder,
  // and the destination is back for the next one.
  ASSERT_TRUE(env.CreateDir("/other").ok());
  WriteFile("/src/a.DEC", Decl(testing::kCpf, false));
  // Imports the taxpayer while the destination is "/other", so its declaration data is there.
  ctx.data_folder = "/other";
  ASSERT_TRUE(ImportFile(ctx, areas, "/src/a.DEC", ImportMode::kWhole, {}).ok());
  areas.CloseAll();
  ctx.data_folder = "/data";
  // Then an empty register is made in "/data", and the snapshot taken after it must not change.
  ASSERT_TRUE(ReadExisting(ctx, areas, testing::kCpf).ok());  // an empty register here
  areas.CloseAll();
  auto before = Snapshot();
  testing::ScriptedRunObserver obs;
  std::vector<ListingEntry> entries = {{"a.DEC", "IRPF ORIGI20", "", testing::kCpf, "A", true}};
  Counters c =
      ConvertMarked(ctx, areas, "/src", entries, ImportMode::kReceipts, {}, obs,
                    [](const std::string&) { return std::optional<std::string>("/other"); });
  EXPECT_EQ(c.converted, 1);
  EXPECT_EQ(ctx.data_folder, "/data");
  areas.CloseAll();
  EXPECT_TRUE(Snapshot() == before);
  auto other = store::Table::Open(env, "/other/IMP0920.DBF", store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ((*other)->Read({1})->GetTrimmed("RECIBOATU").value_or(""), "123456789091");
}

TEST_F(ListingFolder, GainsOfATaxpayerOfAnotherFolderGoThere) {
  ASSERT_TRUE(env.CreateDir("/other").ok());
  WriteFile("/src/a.DEC", Decl(testing::kCpf, false));
  ctx.data_folder = "/other";
  ASSERT_TRUE(ImportFile(ctx, areas, "/src/a.DEC", ImportMode::kWhole, {}).ok());
  areas.CloseAll();
  ctx.data_folder = "/data";
  ASSERT_TRUE(ReadExisting(ctx, areas, testing::kCpf).ok());  // an empty register here
  areas.CloseAll();
  auto before = Snapshot();
  // A second file with a property sale referenced "A01", imported in gains mode for the same
  // taxpayer.
  WriteFile("/src/g.DEC", testing::File({testing::Header(2020), testing::Identification(),
                                         testing::PropertySale("A01", 1, 100000, 0),
                                         testing::End()}));
  testing::ScriptedRunObserver obs;
  std::vector<ListingEntry> entries = {{"g.DEC", "IRPF ORIGI20", "", testing::kCpf, "A", true}};
  Counters c =
      ConvertMarked(ctx, areas, "/src", entries, ImportMode::kGains, {}, obs,
                    [](const std::string&) { return std::optional<std::string>("/other"); });
  EXPECT_EQ(c.converted, 1);
  areas.CloseAll();
  EXPECT_TRUE(Snapshot() == before);
  // The sale reaches "/other"'s IMP0720.DBF as REFIRPF "A01", and "/data" is left as in the
  // snapshot.
  auto gains = store::Table::Open(env, "/other/IMP0720.DBF", store::Sharing::kShared);
  ASSERT_TRUE(gains.ok());
  EXPECT_EQ((*gains)->Read({1})->GetTrimmed("REFIRPF").value_or(""), "A01");
}

}  // namespace
}  // namespace dodu::import
