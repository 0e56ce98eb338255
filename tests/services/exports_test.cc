// The exports of option 32: the whole tables in the delimited form and each
// taxpayer's assets as tab-separated text and as XML, against golden files; the
// files read back through the asset imports; the export table held by one
// station at a time; safe names; nothing half written.
#include "services/exports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "golden_bytes.h"
#include "handover/value_formats.h"
#include "import/small_files.h"
#include "platform/fault_env.h"
#include "platform/paths.h"
#include "services/testutil.h"
#include "store/maintenance_testutil.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using store::testing::AppendTo;
using store::testing::Fields;

// Taxpayer identifiers used as the CPF key in both the register and the asset table; kNoAssets has
// a register row but no asset lines.
constexpr char kMaria[] = "11144477735";
constexpr char kJoao[] = "52998224725";
constexpr char kNoAssets[] = "39053344705";

// A data folder with three taxpayers: one with six asset lines (an empty
// description, a plot of land of code 21, a house abroad, an aircraft of code
// 22, a bank account whose account number holds "&" and "<"), one whose name
// holds a "/" and "..", one without assets.
class ExportsTest : public ::testing::Test {
 protected:
  // Opens two tables by number so their files exist in the data folder, then closes every area
  // before the rows below are appended through the env.
  void SetUp() override {
    ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 9).ok());
    ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 4).ok());
    f_.areas.CloseAll();
    const std::string reg = Data("IMP0920.DBF");
    AppendTo(f_.env, reg, {{"CPF", kMaria}, {"NOMECONTR", "MARIA DA SILVA SOUZA"}});
    AppendTo(f_.env, reg, {{"CPF", kJoao}, {"NOMECONTR", "JOAO/..PEREIRA LIMA"}});
    AppendTo(f_.env, reg, {{"CPF", kNoAssets}, {"NOMECONTR", "SEM BENS"}});
    // The trailing true appends this row as deleted; the whole-table export must leave it out, as
    // WholeTablesInTheDelimitedForm checks.
    AppendTo(f_.env, reg, {{"CPF", "00000000191"}, {"NOMECONTR", "APAGADO"}}, true);
    // Each asset line names its owner in CPF and its number in I7_1; here the properties form
    // keeps only the lines of codes 11 and 12 in I7_5.
    const std::string bens = Data("IMP0420.DBF");
    // Out of line order on purpose: the export follows I7_0.
    AppendTo(f_.env, bens,
             {{"CPF", kMaria},
              {"I7_0", "30"},
              {"I7_1", "3"},
              {"I7_2", "TERRENO NO LOTE 5"},
              {"I7_3", "20000"},
              {"I7_4", "20000"},
              {"I7_5", "21"},
              {"ENDEIMO", "RUA B"},
              {"CEPIMO", "13000000"},
              {"MUNICIMO", "CAMPINAS"},
              {"UFIMO", "SP"},
              {"AREAIMO", "360"},
              {"UNIDADE", "M"},
              {"REG_NIRF", "12345678"}});
    // With I7_0 10 this line sorts first although appended second; in the XML its address has "&"
    // written as "e" and "<1>" as "-1-", as the read-back test expects.
    AppendTo(f_.env, bens,
             {{"CPF", kMaria},
              {"I7_0", "10"},
              {"I7_1", "1"},
              {"I7_2", "APARTAMENTO 12 COM GARAGEM"},
              {"I7_3", "150000.50"},
              {"I7_4", "1234567.89"},
              {"I7_5", "11"},
              {"ENDEIMO", "AV. PAULISTA & CIA <1>"},
              {"NUMIMO", "1000"},
              {"COMPIMO", "AP 12"},
              {"BAIRIMO", "BELA VISTA"},
              {"CEPIMO", "01310100"},
              {"MUNICIMO", "SAO PAULO"},
              {"UFIMO", "SP"},
              {"REG_IPTU", "0123456789"},
              {"DATA_IMO", "20150310"},
              {"AREAIMO", "75.5"},
              {"UNIDADE", "M"},
              {"REGISTRO", "S"},
              {"MATRICU", "54321"},
              {"LIVRORG", "2"},
              {"CARTORIO", "4 OFICIO"}});
    // No I7_2: no form writes this line, and the read-back test leaves it out of the expected
    // lines.
    AppendTo(f_.env, bens,
             {{"CPF", kMaria}, {"I7_0", "20"}, {"I7_1", "2"}, {"I7_5", "41"}, {"I7_4", "10"}});
    // The only line that fills I7_8; the others leave it blank, which the XML writes as 105, so
    // this item alone carries 607.
    AppendTo(f_.env, bens,
             {{"CPF", kMaria},
              {"I7_0", "40"},
              {"I7_1", "4"},
              {"I7_2", "CASA EM LISBOA"},
              {"I7_4", "300000"},
              {"I7_5", "12"},
              {"I7_7", "S"},
              {"I7_8", "607"},
              {"ENDEIMO", "RUA DO OURO"},
              {"MUNICIMO", "LISBOA"}});
    AppendTo(f_.env, bens,
             {{"CPF", kMaria},
              {"I7_0", "50"},
              {"I7_1", "5"},
              {"I7_2", "AVIAO MONOMOTOR"},
              {"I7_3", "90000"},
              {"I7_4", "90000"},
              {"I7_5", "22"},
              {"REG_AVI", "PT-ABC"}});
    // The "&" and "<" in CONTABAN must still leave the XML well formed, which XmlParses checks
    // with xmllint.
    AppendTo(f_.env, bens,
             {{"CPF", kMaria},
              {"I7_0", "60"},
              {"I7_1", "6"},
              {"I7_2", "CONTA CORRENTE"},
              {"I7_3", "1500"},
              {"I7_4", "2500.3"},
              {"I7_5", "61"},
              {"REG_AVI", "BANCO DO POVO"},
              {"AGENCBAN", "0123"},
              {"CONTABAN", "98&7<6"},
              {"DVBAN", "X"},
              {"CPF_CNPJ", "00360305000104"}});
    // Deleted: its description must appear in no form, as AssetFilesMatchTheirGoldens checks.
    AppendTo(
        f_.env, bens,
        {{"CPF", kMaria}, {"I7_0", "70"}, {"I7_1", "7"}, {"I7_2", "LINHA APAGADA"}, {"I7_5", "11"}},
        true);
    // kJoao's only line; his file must hold none of kMaria's lines.
    AppendTo(f_.env, bens,
             {{"CPF", kJoao},
              {"I7_0", "10"},
              {"I7_1", "1"},
              {"I7_2", "CARRO"},
              {"I7_4", "45000"},
              {"I7_5", "21"},
              {"RENAVAM", "12345678901"}});
    // The destination exists before any run; DestinationThatIsNotThereFailsWithoutAFile points
    // dest_ elsewhere instead.
    dest_ = f_.tmp / "export";
    ASSERT_TRUE(f_.env.CreateDir(dest_).ok());
  }

  std::string Data(const std::string& name) { return platform::JoinPath(f_.ctx.data_folder, name); }

  // Starts a run over all three taxpayers; the context and areas are parameters so a test can pass
  // a second station's or a faulty env's. A failed start records a nonfatal failure and gives
  // nullptr, which callers assert against.
  std::unique_ptr<AssetExport> Start(AssetForm form, store::OpenerContext& ctx,
                                     store::WorkAreas& areas) {
    Result<std::unique_ptr<AssetExport>> run =
        AssetExport::Start(ctx, areas, f_.ctx.data_folder, dest_, form, {kMaria, kJoao, kNoAssets});
    EXPECT_TRUE(run.ok()) << run.status().ToString();
    return run.ok() ? std::move(*run) : nullptr;
  }

  // Maria's file of `form`, written by a run of its own.
  std::string MariasFile(AssetForm form) {
    // The run is destroyed on return, releasing what it holds before the next call starts another
    // run, so one test can call this for each form.
    std::unique_ptr<AssetExport> run = Start(form, f_.ctx, f_.areas);
    if (run == nullptr) return "";
    Result<std::string> path = run->Write(kMaria, "MARIA DA SILVA SOUZA");
    EXPECT_TRUE(path.ok()) << path.status().ToString();
    // Any failure becomes an empty string, which then fails the caller's comparisons instead of
    // stopping the test.
    return platform::ReadWholeFile(f_.env, path.value_or("")).value_or("");
  }

  // Names come in the env's order, unsorted; a folder that cannot be listed gives an empty list,
  // the same as an empty folder.
  std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    Result<std::vector<platform::DirEntry>> dir = f_.env.ListDir(folder);
    if (dir.ok()) {
      for (const platform::DirEntry& e : *dir) names.push_back(e.name);
    }
    return names;
  }

  testing::StationFolders f_;
  std::string dest_;
};

TEST_F(ExportsTest, AssetFilesMatchTheirGoldens) {
  struct Case {
    AssetForm form;
    const char* golden;
  };
  // One run per form, each compared byte for byte with its golden file.
  for (const Case& c : {Case{AssetForm::kPropertiesText, "export_assets_properties.txt"},
                        Case{AssetForm::kEveryText, "export_assets_every.txt"},
                        Case{AssetForm::kXml, "export_assets.xml"}}) {
    SCOPED_TRACE(c.golden);
    const std::string text = MariasFile(c.form);
    dodu::testing::ExpectGoldenBytes("services", c.golden, text);
    // The deleted line reaches no form.
    EXPECT_EQ(text.find("LINHA APAGADA"), std::string::npos);
  }
}

// The edge cases the goldens hold, spelt out: no row or item for the empty
// description, code 21 only in the every-asset form, Brazil always 105.
TEST_F(ExportsTest, EmptyDescriptionCode21AndCountry) {
  const std::string properties = MariasFile(AssetForm::kPropertiesText);
  const std::string every = MariasFile(AssetForm::kEveryText);
  const std::string xml = MariasFile(AssetForm::kXml);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(properties, "\r\n"), 1u + 2u);  // captions, lines 1 and 4
  EXPECT_EQ(properties.find("TERRENO"), std::string::npos);
  // Captions plus the five lines with a description, the code-21 land among them; only the line
  // without description is left out.
  EXPECT_EQ(count(every, "\r\n"), 1u + 5u);
  EXPECT_NE(every.find("TERRENO"), std::string::npos);
  // One item per described line, five in all.
  EXPECT_EQ(count(xml, "<item "), 5u);
  // The four lines with a blank I7_8 are written as Brazil, 105.
  EXPECT_EQ(count(xml, "Codpais=\"105\""), 4u);
  EXPECT_NE(xml.find("Codpais=\"607\""), std::string::npos);
  // The whole XML document is written without a single line feed.
  EXPECT_EQ(xml.find('\n'), std::string::npos);
}

// Runs through the shell; exit status 0 means xmllint is there, otherwise the tests that need it
// skip.
bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// "&" and "<" in an address and an account number: the document parses.
TEST_F(ExportsTest, XmlParses) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint missing";
  std::unique_ptr<AssetExport> run = Start(AssetForm::kXml, f_.ctx, f_.areas);
  ASSERT_NE(run, nullptr);
  for (const auto& [cpf, name] :
       {std::pair{kMaria, "MARIA DA SILVA SOUZA"}, std::pair{kJoao, "JOAO/..PEREIRA LIMA"}}) {
    Result<std::string> path = run->Write(cpf, name);
    ASSERT_TRUE(path.ok()) << path.status().ToString();
    // The path is single-quoted for the shell because the file names hold spaces.
    EXPECT_EQ(std::system(("xmllint --noout '" + *path + "'").c_str()), 0) << *path;
  }
}

// What the text import and the XML import read from the exported files is
// what the table holds.
TEST_F(ExportsTest, ExportedFilesReadBackThroughTheImports) {
  const std::string every = MariasFile(AssetForm::kEveryText);
  const std::string properties = MariasFile(AssetForm::kPropertiesText);
  const std::string xml = MariasFile(AssetForm::kXml);
  Result<std::vector<import::Row>> from_text = import::ReadAssetText("t", every, kMaria, 2);
  Result<std::vector<import::Row>> from_props = import::ReadAssetText("p", properties, kMaria, 1);
  Result<std::vector<import::Row>> from_xml = import::ReadAssetXml("x", xml, kMaria);
  ASSERT_TRUE(from_text.ok()) << from_text.status().ToString();
  ASSERT_TRUE(from_props.ok()) << from_props.status().ToString();
  ASSERT_TRUE(from_xml.ok()) << from_xml.status().ToString();
  // Five described lines come back from the every-asset text and the XML, two from the properties
  // text.
  ASSERT_EQ(from_text->size(), 5u);
  ASSERT_EQ(from_xml->size(), 5u);
  ASSERT_EQ(from_props->size(), 2u);

  // The table's live lines with a description, in line order.
  std::vector<store::Record> lines;
  {
    Result<std::unique_ptr<store::Table>> t =
        store::Table::Open(f_.env, Data("IMP0420.DBF"), store::Sharing::kShared);
    ASSERT_TRUE(t.ok());
    // Record numbers start at 1 and run up to record_count inclusive.
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      store::Record r = *(*t)->Read(store::RecNo{i});
      // Keeps only the lines the exports write: live, of this taxpayer, and with a description.
      if (!r.deleted() && r.GetTrimmed("CPF").value_or("") == kMaria &&
          !r.GetTrimmed("I7_2").value_or("").empty()) {
        lines.push_back(r);
      }
    }
    // Sorted by I7_0 because the exports follow I7_0, not record order; index 0 is then the line
    // with I7_0 10.
    std::sort(lines.begin(), lines.end(), [](const store::Record& a, const store::Record& b) {
      return *a.GetNumber("I7_0") < *b.GetNumber("I7_0");
    });
  }
  ASSERT_EQ(lines.size(), 5u);
  const char* texts[] = {"I7_2",     "ENDEIMO",  "NUMIMO",   "COMPIMO",  "BAIRIMO",  "CEPIMO",
                         "MUNICIMO", "I7_7",     "I7_8",     "REG_IPTU", "REG_NIRF", "UNIDADE",
                         "REGISTRO", "MATRICU",  "LIVRORG",  "CARTORIO", "RENAVAM",  "REG_BAR",
                         "REG_AVI",  "AGENCBAN", "CONTABAN", "DVBAN",    "CPF_CNPJ"};
  const char* numbers[] = {"I7_1", "I7_3", "I7_4", "I7_5", "AREAIMO"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const store::Record& r = lines[i];
    SCOPED_TRACE(r.GetTrimmed("I7_2").value_or(""));
    // The properties rows are not compared here: they are two of the five, so index i would not
    // line up with the table's lines.
    for (const std::vector<import::Row>* rows : {&*from_text, &*from_xml}) {
      const import::Row& row = (*rows)[i];
      const bool xml_row = rows == &*from_xml;
      for (const char* n : texts) {
        std::string expected = r.GetTrimmed(n).value_or("");
        // The XML names Brazil "105" where the table leaves the country
        // blank, and its address went through the character substitution.
        if (xml_row && std::string(n) == "I7_8" && expected.empty()) expected = "105";
        // i == 0 is the I7_0 10 line, whose address the XML wrote with substituted characters.
        if (xml_row && i == 0 && std::string(n) == "ENDEIMO") expected = "AV. PAULISTA e CIA -1-";
        // Both sides are trimmed because stored fields are padded and the text form pads too, as "
        // 1" in kJoao's file shows.
        EXPECT_EQ(handover::Trim(row.TextOf(n)), handover::Trim(expected))
            << n << (xml_row ? " (xml)" : " (text)");
      }
      for (const char* n : numbers) {
        // Compared as numbers, so how the file writes a value such as 2500.3 need not match the
        // table's digits.
        EXPECT_EQ(row.NumberOf(n), *r.GetNumber(n)) << n << (xml_row ? " (xml)" : " (text)");
      }
      // Every read-back row must carry DATA_IMO as a core::Date equal to the table's, including
      // lines where it was never set.
      const core::Date* d = std::get_if<core::Date>(row.Get("DATA_IMO"));
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(*d, *r.GetDate("DATA_IMO"));
    }
  }
}

TEST_F(ExportsTest, TaxpayerNamesGiveSafeFileNames) {
  struct Case {
    const char* name;
    AssetForm form;
    const char* file;
  };
  for (const Case& c : {
           // The name is "Bens", the CPF, and a form of the taxpayer's name: several words keep
           // only the first and last, outer spaces go, the slash and "..", like the backslash, do
           // not survive, and the extension follows the form.
           Case{"MARIA DA SILVA SOUZA", AssetForm::kEveryText, "Bens11144477735MARIA SOUZA.txt"},
           Case{"  ANA  ", AssetForm::kXml, "Bens11144477735ANA.xml"},
           Case{"JOAO/..PEREIRA LIMA", AssetForm::kXml, "Bens11144477735JOAO__PEREIRA LIMA.xml"},
           Case{"JOSE \\ SILVA", AssetForm::kPropertiesText, "Bens11144477735JOSE SILVA.txt"},
           // Code page 850 "É" becomes UTF-8 for the file system.
           Case{"\x90RICA LIMA", AssetForm::kEveryText, "Bens11144477735\xC3\x89RICA LIMA.txt"},
       }) {
    EXPECT_EQ(AssetFileName(kMaria, c.name, c.form), c.file) << c.name;
  }
}

// Each taxpayer gets a file of its own, in the destination only; a taxpayer
// without asset lines gets none.
TEST_F(ExportsTest, OneFilePerTaxpayerWithAssets) {
  std::unique_ptr<AssetExport> run = Start(AssetForm::kEveryText, f_.ctx, f_.areas);
  ASSERT_NE(run, nullptr);
  for (const auto& [cpf, name] :
       {std::pair{kMaria, "MARIA DA SILVA SOUZA"}, std::pair{kJoao, "JOAO/..PEREIRA LIMA"},
        std::pair{kNoAssets, "SEM BENS"}}) {
    // Writing for kNoAssets still succeeds, yet creates no file.
    ASSERT_TRUE(run->Write(cpf, name).ok()) << cpf;
  }
  std::vector<std::string> files = Listing(dest_);
  std::sort(files.begin(), files.end());
  // Sorted because the listing order is not relied on; only the two taxpayers with lines have
  // files.
  EXPECT_EQ(files, (std::vector<std::string>{"Bens11144477735MARIA SOUZA.txt",
                                             "Bens52998224725JOAO__PEREIRA LIMA.txt"}));
  const std::string joao =
      *platform::ReadWholeFile(f_.env, dest_ + "/Bens52998224725JOAO__PEREIRA LIMA.txt");
  EXPECT_EQ(joao.find(kMaria), std::string::npos);
  // Tab-separated: CPF, the line number padded to three characters, then the description.
  EXPECT_NE(joao.find("52998224725\t  1\tCARRO"), std::string::npos) << joao;
}

// Table 78 is the station's for the length of a text export: a second station
// is refused with the opener's message and writes nothing; the first one's
// file holds only its taxpayer's assets.
TEST_F(ExportsTest, SecondStationExportingAtOnceIsRefused) {
  std::unique_ptr<AssetExport> first = Start(AssetForm::kEveryText, f_.ctx, f_.areas);
  ASSERT_NE(first, nullptr);

  platform::RecordingSink sink2;
  store::RecordingWaitObserver wait2;
  // A second context on the same folders under terminal "02" acts as another station.
  store::OpenerContext ctx2(f_.env, sink2, wait2);
  ctx2.installation_folder = f_.ctx.installation_folder;
  ctx2.work_folder = f_.ctx.work_folder;
  ctx2.data_folder = f_.ctx.data_folder;
  ctx2.terminal = "02";
  store::WorkAreas areas2;
  Result<std::unique_ptr<AssetExport>> second =
      AssetExport::Start(ctx2, areas2, f_.ctx.data_folder, dest_, AssetForm::kEveryText, {kJoao});
  ASSERT_FALSE(second.ok());
  // The refusal is kLocked and the second station's sink gets the opener's box naming DECBENS.DBF.
  EXPECT_EQ(second.status().code(), StatusCode::kLocked);
  ASSERT_FALSE(sink2.boxes.empty());
  EXPECT_NE(sink2.boxes.back().lines.at(0).find("DECBENS.DBF em uso"), std::string::npos)
      << sink2.boxes.back().lines.at(0);
  // The refused start wrote nothing to the destination.
  EXPECT_TRUE(Listing(dest_).empty());

  Result<std::string> path = first->Write(kMaria, "MARIA DA SILVA SOUZA");
  ASSERT_TRUE(path.ok());
  const std::string text = *platform::ReadWholeFile(f_.env, *path);
  // The first run was started for all three taxpayers, yet this file holds none of kJoao's lines.
  EXPECT_EQ(text.find(kJoao), std::string::npos);
  // Ending the first run frees the table for the start below.
  first.reset();

  // The table is free again once the first run ended.
  Result<std::unique_ptr<AssetExport>> later =
      AssetExport::Start(ctx2, areas2, f_.ctx.data_folder, dest_, AssetForm::kEveryText, {kJoao});
  EXPECT_TRUE(later.ok()) << later.status().ToString();
}

// A failing create, write or rename leaves neither the file nor a temporary
// one; an older file of the same name stays whole.
TEST_F(ExportsTest, FailedWriteLeavesNothingBehind) {
  // The name Write gives kMaria's file in the XML form.
  const std::string old_text = "older export\r\n";
  const std::string target = dest_ + "/Bens11144477735MARIA SOUZA.xml";
  for (platform::FaultEnv::Op op : {platform::FaultEnv::Op::kWrite, platform::FaultEnv::Op::kOpen,
                                    platform::FaultEnv::Op::kRename}) {
    for (bool older : {false, true}) {
      // Combines the operation and the flag into one number, e.g. op 2 with an older file shows as
      // 21.
      SCOPED_TRACE(static_cast<int>(op) * 10 + older);
      if (older) {
        ASSERT_TRUE(platform::WriteFileAtomic(f_.env, target, old_text).ok());
      }
      // Only this run's context goes through the faulty env; the checks below read the unwrapped
      // env.
      platform::FaultEnv faulty(f_.env);
      store::OpenerContext ctx(faulty, f_.sink, f_.wait);
      ctx.installation_folder = f_.ctx.installation_folder;
      ctx.work_folder = f_.ctx.work_folder;
      ctx.data_folder = f_.ctx.data_folder;
      store::WorkAreas areas;
      std::unique_ptr<AssetExport> run = Start(AssetForm::kXml, ctx, areas);
      ASSERT_NE(run, nullptr);
      // Armed only after Start succeeded, so the failure falls inside Write.
      faulty.FailNth(op, 1);
      EXPECT_FALSE(run->Write(kMaria, "MARIA DA SILVA SOUZA").ok());
      if (older) {
        EXPECT_EQ(Listing(dest_), std::vector<std::string>{"Bens11144477735MARIA SOUZA.xml"});
        EXPECT_EQ(platform::ReadWholeFile(f_.env, target).value_or(""), old_text);
        // Removed so the next iteration starts with an empty destination.
        ASSERT_TRUE(f_.env.Remove(target).ok());
      } else {
        EXPECT_TRUE(Listing(dest_).empty());
      }
    }
  }
}

TEST_F(ExportsTest, DestinationThatIsNotThereFailsWithoutAFile) {
  // This folder is never created.
  dest_ = f_.tmp / "nowhere";
  std::unique_ptr<AssetExport> run = Start(AssetForm::kEveryText, f_.ctx, f_.areas);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->Write(kMaria, "MARIA DA SILVA SOUZA").ok());
  // Write fails and must not create the folder either.
  EXPECT_FALSE(f_.env.Exists(dest_));
}

TEST_F(ExportsTest, WholeTablesInTheDelimitedForm) {
  // Table 1 is written as Bens.txt in the work folder, and the call returns that path.
  Result<std::string> bens = ExportTable(f_.ctx, 1);
  ASSERT_TRUE(bens.ok()) << bens.status().ToString();
  EXPECT_EQ(*bens, platform::JoinPath(f_.ctx.work_folder, "Bens.txt"));
  dodu::testing::ExpectGoldenBytes("services", "export_table_bens.txt",
                                   *platform::ReadWholeFile(f_.env, *bens));
  Result<std::string> reg = ExportTable(f_.ctx, 4);
  ASSERT_TRUE(reg.ok());
  const std::string cadastro = *platform::ReadWholeFile(f_.env, *reg);
  EXPECT_EQ(cadastro.find("APAGADO"), std::string::npos);
  EXPECT_NE(cadastro.find("\"JOAO/..PEREIRA LIMA\""), std::string::npos);
  // A table the folder does not have yet gives an empty file.
  Result<std::string> rural = ExportTable(f_.ctx, 7);
  ASSERT_TRUE(rural.ok());
  EXPECT_EQ(platform::ReadWholeFile(f_.env, *rural).value_or("?"), "");
  // The first message line is CP850 and is turned into UTF-8 before comparing.
  EXPECT_EQ(core::Cp850ToUtf8(TableExportedLines(f_.ctx, 7)[0]),
            "Criado arquivo Imoveis.txt na pasta");
}

}  // namespace
}  // namespace dodu::services
