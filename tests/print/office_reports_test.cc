// The office's reports: warnings and notes, the fees list, the access report
// and the history of earlier years, as golden work files and as the texts of
// their pages; the fees list as a run's listing printed once over its
// taxpayers.
#include "print/office_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/picture.h"
#include "golden_bytes.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_driver.h"
#include "print/run_output.h"
#include "print/run_testutil.h"

namespace dodu::print::office_test {
namespace {

using testing::Num;
using testing::PageTexts;
using testing::Row;
using testing::Txt;

// Dereferences the parse unchecked, so only valid decimal literals may be passed.
core::Decimal M(const char* text) { return *core::Decimal::Parse(text); }

OfficeReportOptions Options() {
  OfficeReportOptions o;
  o.today = *core::Date::FromYmd(2020, 4, 15);
  o.time = "10:30:00";
  o.terminal = "07";
  o.folder = "/dados/2020";
  // Only code 3 has a text, matching the ESTATUS of every Taxpayer record.
  o.status_text = [](int code) { return code == 3 ? std::string("EM ANDAMENTO") : std::string(); };
  return o;
}

// Every record has ESTATUS 3, so the warnings block can name its status text.
DeclarationData Taxpayer(const char* cpf, const char* name) {
  DeclarationData d;
  d.vars = Row({{"CPF", Txt(cpf)},
                {"NOMECONTR", Txt(name)},
                {"ESTATUS", Num(3)},
                {"DDDFAX", Txt("19")},
                {"TELCELU", Txt("987654321")},
                {"TELESCR", Txt("32345678")},
                {"TELSECR", Txt("")}});
  return d;
}

class OfficeReportsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  // Takes any callable that writes to the output, closes the output and returns the file's bytes,
  // or "" if the read fails.
  template <typename F>
  std::string Printed(F write) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    write(**out);
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }

  platform::MemoryEnv env_;
};

void ExpectGolden(const std::string& name, const std::string& bytes) {
  ::dodu::testing::ExpectGoldenBytes("print", name, bytes);
}

// The page's line holding `text`, or "".
std::string LineWith(const std::vector<std::string>& page, const std::string& text) {
  for (const std::string& l : page) {
    if (l.find(text) != std::string::npos) return l;
  }
  return "";
}

// The line's words with one blank between them.
std::string Words(const std::string& line) {
  std::string out;
  for (char c : line) {
    // Skips a blank at the start or after another blank. For example, "  1   1 2 " becomes "1 1 2
    // " before the trailing blank is dropped.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

DeclarationData WithNotes() {
  DeclarationData d = Taxpayer("12345678909", "MARIA DAS DORES SILVA");
  // OBSERV holds a program warning and NOTAS a personal note. Only the second row has IMPRE
  // filled, so it is the only note kept with QUESTAT 4.
  d.tables[11] = {
      Row({{"OBSERV", Txt("Falta o recibo da declaracao anterior")}, {"NOTAS", Txt("")}}),
      Row({{"OBSERV", Txt("")}, {"NOTAS", Txt("Ligar para a contadora")}, {"IMPRE", Txt("X")}}),
      Row({{"OBSERV", Txt("Dependente sem CPF")}, {"NOTAS", Txt("Pedir o informe do banco")}}),
  };
  return d;
}

TEST_F(OfficeReportsTest, NotesGolden) {
  ExpectGolden("office_notes.txt",
               Printed([](PrintOutput& out) { NotesPage(out, WithNotes(), 1, Options()); }));
}

// QUESTAT chooses the blocks and, with 4, only the notes whose OK column is
// filled; the warnings block names the status.
TEST_F(OfficeReportsTest, NotesByQuestat) {
  const struct {
    int questat;
    std::vector<std::string> present, absent;
  } cases[] = {
      {1, {"AVISOS DO PROGRAMA", "NOTAS PESSOAIS", "Dependente sem CPF", "Pedir o informe"}, {}},
      {2, {"AVISOS DO PROGRAMA", "Situacao da declaracao 3 EM ANDAMENTO"}, {"NOTAS PESSOAIS"}},
      {3, {"NOTAS PESSOAIS", "Ligar para a contadora", "Pedir o informe"}, {"AVISOS"}},
      {4, {"Ligar para a contadora"}, {"Pedir o informe", "AVISOS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.questat);
    const std::string bytes =
        Printed([&](PrintOutput& out) { NotesPage(out, WithNotes(), c.questat, Options()); });
    // Checks the whole printed bytes rather than single lines, so each text may fall on any page.
    for (const std::string& t : c.present) EXPECT_NE(bytes.find(t), std::string::npos) << t;
    for (const std::string& t : c.absent) EXPECT_EQ(bytes.find(t), std::string::npos) << t;
  }
}

// A declaration without notes prints nothing, not an empty title block; a
// long list starts a new sheet with the title block again.
TEST_F(OfficeReportsTest, NotesEmptyAndLong) {
  DeclarationData none = Taxpayer("12345678909", "MARIA");
  // A row whose texts are all empty counts as no note at all.
  none.tables[11] = {Row({{"OBSERV", Txt("")}, {"NOTAS", Txt("")}})};
  EXPECT_EQ(Printed([&](PrintOutput& out) { NotesPage(out, none, 1, Options()); }), "");

  DeclarationData many = Taxpayer("12345678909", "MARIA");
  // Thirty warnings at 20 lines a page fill three pages. Each page repeats the title block with
  // the year of `today` and the terminal.
  for (int i = 0; i < 30; ++i) {
    many.tables[11].push_back(Row({{"OBSERV", Txt(("Aviso " + std::to_string(i)).c_str())}}));
  }
  OfficeReportOptions o = Options();
  o.lines_per_page = 20;
  const auto pages = PageTexts(Printed([&](PrintOutput& out) { NotesPage(out, many, 2, o); }));
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) {
    EXPECT_NE(LineWith(page, "EXERCICIO 2020"), "");
    EXPECT_NE(LineWith(page, "Term. 07"), "");
  }
  EXPECT_NE(LineWith(pages[2], "Aviso 29"), "");
}

// Adds working time in seconds, a size and the agreed value to a Taxpayer record.
DeclarationData FeeRecord(const char* cpf, const char* name, int seconds, int bytes,
                          const char* agreed) {
  DeclarationData d = Taxpayer(cpf, name);
  d.vars.Declare("TEM_USO", core::Value(core::Decimal::FromInt(seconds)));
  d.vars.Declare("TAM_USO", core::Value(core::Decimal::FromInt(bytes)));
  d.vars.Declare("VALOREC", core::Value(M(agreed)));
  return d;
}

// Per 1000 of size, per minute of working time, and the minimum. For example, 5400 s is 90 minutes
// x 2,00 = 180,00, plus 30000 / 1000 x 0,50 = 15,00, giving 195,00.
const FeeRates kRates{M("0.50"), M("2.00"), M("80.00")};

TEST_F(OfficeReportsTest, FeesGolden) {
  ExpectGolden("office_fees.txt", Printed([](PrintOutput& out) {
                 FeesList list(Options(), kRates);
                 EXPECT_OK(list.Add(out, FeeRecord("12345678909", "ANA", 5400, 30000, "250.00")));
                 EXPECT_OK(list.Add(out, FeeRecord("52998224725", "BRUNO", 0, 12000, "0")));
                 EXPECT_OK(list.Add(out, FeeRecord("11144477735", "CARLA", 600, 1000, "100.00")));
                 EXPECT_OK(list.End(out));
               }));
}

// Totals and averages: the averages divide by the declarations made (with
// working time), and a folder without working time averages 0.
TEST_F(OfficeReportsTest, FeesTotalsAndAverages) {
  {
    const auto pages = PageTexts(Printed([](PrintOutput& out) {
      FeesList list(Options(), kRates);
      EXPECT_OK(list.Add(out, FeeRecord("12345678909", "ANA", 5400, 30000, "250.00")));
      EXPECT_OK(list.Add(out, FeeRecord("52998224725", "BRUNO", 0, 12000, "0")));
      EXPECT_OK(list.End(out));
    }));
    ASSERT_EQ(pages.size(), 1u);
    // 5400 s = 90 min x 2.00 = 180.00; 30000 / 1000 x 0.50 = 15.00; 195.00.
    EXPECT_NE(LineWith(pages[0], "195,00").find("250,00"), std::string::npos);
    const std::string totals = LineWith(pages[0], "TOTAIS...");
    // The totals line begins with three counts: 1 record with working time, 1 without, and 2 in
    // all.
    EXPECT_EQ(Words(totals).rfind("1 1 2 TOTAIS...", 0), 0u) << totals;
    EXPECT_NE(totals.find("00D01h30m"), std::string::npos) << totals;
    // The size total is 30000 + 12000 = 42000. The averages divide by the one record with working
    // time, so they repeat the totals.
    EXPECT_NE(totals.find("42,000"), std::string::npos) << totals;
    const std::string averages = LineWith(pages[0], "MEDIAS");
    EXPECT_NE(averages.find("42,000"), std::string::npos) << averages;
    EXPECT_NE(averages.find("195,00"), std::string::npos) << averages;
  }
  {
    const auto pages = PageTexts(Printed([](PrintOutput& out) {
      FeesList list(Options(), kRates);
      EXPECT_OK(list.Add(out, FeeRecord("12345678909", "ANA", 0, 30000, "250.00")));
      EXPECT_OK(list.Add(out, FeeRecord("52998224725", "BRUNO", 0, 0, "0")));
      EXPECT_OK(list.End(out));
    }));
    ASSERT_EQ(pages.size(), 1u);
    // No working time: no computed fee, averages of 0 (blank), never a fault.
    EXPECT_EQ(Words(LineWith(pages[0], "MEDIAS")), "MEDIAS....... 00D00h00m");
    EXPECT_EQ(Words(LineWith(pages[0], "TOTAIS...")).rfind("0 2 2 TOTAIS...", 0), 0u);
  }
}

// A long list ends each sheet with its running totals and starts the next
// with the heading.
TEST_F(OfficeReportsTest, FeesPageBreak) {
  OfficeReportOptions o = Options();
  // With 12 lines a page, twelve records spill over three pages. Each page repeats the heading and
  // ends with running totals, and only the last page shows the averages.
  o.lines_per_page = 12;
  const auto pages = PageTexts(Printed([&](PrintOutput& out) {
    FeesList list(o, kRates);
    for (int i = 0; i < 12; ++i) {
      EXPECT_OK(list.Add(out, FeeRecord("12345678909", "ANA", 60, 0, "0")));
    }
    EXPECT_OK(list.End(out));
  }));
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) {
    EXPECT_NE(LineWith(page, "valores a cobrar na pasta: /dados/2020"), "");
    EXPECT_NE(LineWith(page, "TOTAIS..."), "");
  }
  EXPECT_NE(LineWith(pages[2], "MEDIAS"), "");
  EXPECT_EQ(LineWith(pages[0], "MEDIAS"), "");
}

// A run over five taxpayers with the fees list or kind-3 labels prints one
// list and one sheet of labels, not five.
TEST_F(OfficeReportsTest, ListingsPrintOncePerRun) {
  const struct {
    int queimp;
    // Each text is printed once per taxpayer: the formatted CPF with its last digit cut off, so
    // one prefix matches all five.
    const char* each;  // text printed once for each taxpayer
  } cases[] = {
      {11, "123.456.789-0"},
      {14, "CPF :123.456.789-0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queimp);
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    ASSERT_TRUE(out.ok());
    PlainRunOutput output(**out);
    RunHooks hooks;
    hooks.load = [](const RunTaxpayer& t, std::optional<TableRange>) -> Result<DeclarationData> {
      // Every taxpayer loads a fee record with working time, so all five are counted as made.
      return FeeRecord(t.cpf.c_str(), t.name.c_str(), 600, 1000, "10.00");
    };
    int listings = 0;
    // Counts how often the run asks for a listing. A run must ask once, not once per taxpayer.
    hooks.listing = [&listings](const RunRequest& r,
                                const RunAnswers&) -> std::unique_ptr<RunListing> {
      ++listings;
      if (r.queimp == 11) return std::make_unique<FeesList>(Options(), kRates);
      LabelLayout l;
      l.kind = 3;
      return std::make_unique<Labels>(l);
    };
    RunRequest req;
    req.queimp = c.queimp;
    req.whom = Whom::kAll;
    std::vector<RunTaxpayer> five;
    // CPFs 12345678900 through 12345678904 all format as 123.456.789-0x, which the `each` prefix
    // matches.
    for (int i = 0; i < 5; ++i) five.push_back({"1234567890" + std::to_string(i), "T", "", 1});
    Result<RunSummary> s = RunTaxpayers(output, req, RunAnswers{}, hooks, five);
    ASSERT_TRUE(s.ok()) << s.status().ToString();
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(s->printed.size(), 5u);
    EXPECT_TRUE(s->skipped.empty());
    ASSERT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    ASSERT_TRUE(bytes.ok());
    const auto pages = PageTexts(*bytes);
    ASSERT_EQ(pages.size(), 1u);
    int rows = 0;
    for (const std::string& l : pages[0]) {
      for (size_t at = l.find(c.each); at != std::string::npos; at = l.find(c.each, at + 1)) ++rows;
    }
    EXPECT_EQ(rows, 5);
    if (c.queimp == 11) {
      // All five have working time, so the counts read 5, 0 and 5. A single heading shows the list
      // was not restarted for each taxpayer.
      EXPECT_EQ(Words(LineWith(pages[0], "TOTAIS...")).rfind("5 0 5 TOTAIS...", 0), 0u);
      int headings = 0;
      for (const std::string& l : pages[0]) {
        headings += l.find("Relacao dos contribuintes") != std::string::npos;
      }
      EXPECT_EQ(headings, 1);
    }
  }
}

// Taxable and exempt amounts are fixed. Only the year, the assets, the result code and the IRPF
// amount vary.
HistoryYear Year(const char* year, const char* assets_before, const char* assets, int result,
                 const char* irpf) {
  HistoryYear y;
  y.year = year;
  y.complete = true;
  y.result = result;
  y.assets_before = M(assets_before);
  y.assets = M(assets);
  y.taxable = M("60000.00");
  y.exempt = M("1000.00");
  y.irpf = M(irpf);
  return y;
}

std::vector<HistoryYear> ThreeYears() {
  // The years are given out of order to check that HistoryPage sorts them.
  return {Year("2018", "100000.00", "110000.00", 2, "-1234.56"),
          Year("2016", "80000.00", "90000.00", 1, "500.00"),
          Year("2017", "90000.00", "100000.00", 0, "0")};
}

TEST_F(OfficeReportsTest, HistoryGolden) {
  ExpectGolden("office_history.txt", Printed([](PrintOutput& out) {
                 HistoryPage(out, Taxpayer("12345678909", "MARIA"), ThreeYears(), Options());
               }));
}

// The years in order; a refund shows "   Restituicao" and a positive amount;
// the evolution and its percentages (a 0 evolution before: 0 %).
TEST_F(OfficeReportsTest, HistoryFigures) {
  std::vector<HistoryYear> years = ThreeYears();
  // 2018 grows by 130000 - 100000 = 30000, which is 200 % over the 10000 growth of 2017.
  years[0].assets = M("130000.00");  // 2018: evolution 30000, +200 % on 2017's 10000
  const auto pages = PageTexts(Printed([&](PrintOutput& out) {
    HistoryPage(out, Taxpayer("12345678909", "MARIA"), years, Options());
  }));
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  const std::string heads = LineWith(p, "Ano 2016");
  EXPECT_LT(heads.find("Ano 2016"), heads.find("Ano 2017"));
  EXPECT_LT(heads.find("Ano 2017"), heads.find("Ano 2018"));
  const std::string result = LineWith(p, "Restituicao");
  EXPECT_NE(result.find("     Irpf Pago    Sem Imposto    Restituicao"), std::string::npos)
      << result;
  std::string amounts;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i].find("Restituicao") != std::string::npos) amounts = p[i + 1];
  }
  // The refund year shows its amount as a positive number.
  EXPECT_NE(amounts.find("1.234,56"), std::string::npos) << amounts;
  EXPECT_EQ(amounts.find("-"), std::string::npos) << amounts;
  EXPECT_NE(LineWith(p, "% Por ano").find("200.00%"), std::string::npos)
      << LineWith(p, "% Por ano");
  // The sum of the evolutions is 10000 + 10000 + 30000 = 50000.
  EXPECT_NE(LineWith(p, "Total  ").find("50.000,00"), std::string::npos) << LineWith(p, "Total  ");
}

// I1_1 takes the kind, I1_11 the holder flag and I1_8 the dependant's CPF. The same amount goes
// into both I1_4 and I1_403.
core::VariableMap IncomeLine(const char* kind, const char* holder, const char* dependant,
                             const char* what, const char* march) {
  core::VariableMap v = Row({{"I1_1", Txt(kind)},
                             {"I1_11", Txt(holder)},
                             {"I1_8", Txt(dependant)},
                             {"I1_2", Txt(what)},
                             {"I1_3", Txt("98765432100")}});
  v.Declare("I1_4", core::Value(M(march)));
  v.Declare("I1_403", core::Value(M(march)));
  return v;
}

DeclarationData WithIncomeLines() {
  DeclarationData d = Taxpayer("12345678909", "MARIA DAS DORES SILVA");
  // Kinds L, F and J, plus one F line with holder N and a dependant's CPF. The J line must never
  // be listed.
  d.tables[2] = {
      IncomeLine("L", "S", "", "ALUGUEL DO CONSULTORIO", "1500.00"),
      IncomeLine("F", "N", "52998224725", "AULAS PARTICULARES", "700.00"),
      IncomeLine("J", "S", "", "EMPRESA ALFA", "9000.00"),
      IncomeLine("F", "S", "", "CONSULTA JOAO", "800.00"),
  };
  return d;
}

TEST_F(OfficeReportsTest, IncomeListGolden) {
  const std::function<void(PrintOutput&)> header = [](PrintOutput& out) {
    // Writes a marker at row 0, column 0, so the golden shows where the header callback prints.
    out.Say(0, 0, "CABECALHO DA DECLARACAO");
  };
  ExpectGolden("office_income_list.txt", Printed([&](PrintOutput& out) {
                 IncomeListPage(out, WithIncomeLines(), "3", header, Options());
               }));
}

// NOQUE chooses the lists; the holder's come first, income before expenses;
// a dependant's list names its CPF; company income is never listed.
TEST_F(OfficeReportsTest, IncomeListByNoque) {
  const struct {
    const char* noque;
    std::vector<std::string> titles;
  } cases[] = {
      {"3",
       {"Rendimento recebido de pessoa fisica pelo titular",
        "Despesas do Livro caixa pagas pelo titular",
        "Rendimento recebido de pessoa fisica pelo dependente"}},
      {"1",
       {"Rendimento recebido de pessoa fisica pelo titular",
        "Rendimento recebido de pessoa fisica pelo dependente"}},
      {"2", {"Despesas do Livro caixa pagas pelo titular"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noque);
    const auto pages = PageTexts(Printed(
        [&](PrintOutput& out) { IncomeListPage(out, WithIncomeLines(), c.noque, {}, Options()); }));
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> titles;
    for (const std::string& l : pages[0]) {
      // Title lines start with one of these two phrases. Data lines do not.
      if (l.rfind("Rendimento recebido", 0) == 0 || l.rfind("Despesas do", 0) == 0) {
        titles.push_back(l);
      }
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(LineWith(pages[0], "EMPRESA ALFA"), "");
    // The dependant's CPF line appears whenever income is listed, that is, for every NOQUE except
    // "2".
    EXPECT_EQ(LineWith(pages[0], "Dependente CPF ").empty(), c.noque == std::string("2"));
  }
  // No line of the kinds chosen: nothing at all.
  DeclarationData none = Taxpayer("12345678909", "MARIA");
  none.tables[2] = {IncomeLine("J", "S", "", "EMPRESA ALFA", "9000.00")};
  // When only a J line exists, nothing is printed, not even headings.
  EXPECT_EQ(Printed([&](PrintOutput& out) { IncomeListPage(out, none, "3", {}, Options()); }), "");
}

TEST_F(OfficeReportsTest, IncomeStatementGolden) {
  const std::vector<core::VariableMap> statements = {
      Row({{"NOMEFONTE", Txt("EMPRESA ALFA LTDA")},
           {"CNPJFONTE", Txt("11222333000181")},
           {"RENDIMENT", core::Value(M("60000.00"))},
           {"PREVOFICA", core::Value(M("6600.00"))},
           {"IRRETIDO", core::Value(M("4500.00"))},
           {"DIARIAS", core::Value(M("300.00"))},
           {"OUTROS", Txt("BOLSA")},
           {"VALOUTRO", core::Value(M("120.00"))},
           {"DECIMO3RO", core::Value(M("5000.00"))},
           {"COMPLENTA", Txt("PLANO DE SAUDE 2.400,00")}}),
  };
  ExpectGolden("office_income_statement.txt", Printed([&](PrintOutput& out) {
                 IncomeStatements(out, Taxpayer("12345678909", "MARIA DAS DORES SILVA"), statements,
                                  "JOSE CONTADOR", Options());
               }));
}

TEST(OfficePercent, ZeroDivisorGivesZero) {
  const struct {
    const char *part, *whole, *expected;
  } cases[] = {
      {"50", "200", "25"},
      {"1", "3", "33.33"},
      {"10", "0", "0"},
      {"-5", "20", "-25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + "/" + c.whole);
    EXPECT_EQ(Percent(M(c.part), M(c.whole)), M(c.expected));
  }
}

TEST_F(OfficeReportsTest, AccessGolden) {
  const std::vector<UsageRow> uses = {
      {"JOAO", *core::Date::FromYmd(2020, 3, 2), "09:00:00", "09:45:30", "00:45:30"},
      {"ANA", *core::Date::FromYmd(2020, 3, 9), "14:10:00", "15:30:00", "01:20:00"},
  };
  ExpectGolden("office_access.txt", Printed([&](PrintOutput& out) {
                 AccessReport(out, Taxpayer("12345678909", "MARIA"), uses, "", Options());
                 // The second report goes into the same output, so the golden shows how
                 // consecutive reports share pages.
                 AccessReport(out, Taxpayer("52998224725", "BRUNO"), {uses[0]}, "", Options());
               }));
}

// The heading once per sheet, the summed time per taxpayer, and a new sheet
// with the heading past row 55. The sum of 35 hours once printed as a time of
// day ("11:00:00"): the hours go on past 23.
TEST_F(OfficeReportsTest, AccessTotalsAndPages) {
  // Seventy uses of 30 minutes each add up to 35 hours. They also pass row 55, so a second sheet
  // starts with the heading again.
  std::vector<UsageRow> uses(
      70, {"JOAO", *core::Date::FromYmd(2020, 3, 2), "09:00:00", "09:30:00", "00:30:00"});
  const auto pages = PageTexts(Printed([&](PrintOutput& out) {
    AccessReport(out, Taxpayer("12345678909", "MARIA"), uses, "JOAO", Options());
  }));
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& p : pages) {
    // The operator name passed in appears in every sheet's heading.
    EXPECT_NE(LineWith(p, "Relatorio do acesso as declaracoes feita por JOAO"), "");
  }
  EXPECT_NE(LineWith(pages[1], "Tempo Total").find("35:00:00"), std::string::npos)
      << LineWith(pages[1], "Tempo Total");
}

}  // namespace
}  // namespace dodu::print::office_test
