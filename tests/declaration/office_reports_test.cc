// The office's pages on a station: the rows they read from the installation's
// payroll statements, usage log and history, and what the operator is told
// when those files or rows are missing (nothing printed then).
#include "declaration/office_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/gains_report.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_testutil.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::declaration {
namespace office_reports_test {
namespace {

constexpr char kCpf[] = "12345678909";

class TellingPrompts final : public testing::AnsweringPrompts {
 public:
  void Tell(MessageKind, const std::vector<std::string>& lines, const std::string&) override {
    told.push_back(lines);
  }
  std::vector<std::vector<std::string>> told;
};

class OfficeReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(mem_.CreateDir("/inst"));
    ASSERT_OK(mem_.CreateDir("/w"));
    station_.ctx.installation_folder = "/inst";
    station_.ctx.data_folder = "/data";
    data_.vars.Declare("CPF", core::Value(std::string(kCpf)));
    data_.vars.Declare("NOMECONTR", core::Value(std::string("MARIA DAS DORES")));
    UseGainsReport(settings_, station_, GainsChoice::kEvery);
  }

  // Appends a row of `fields` to table `number` in the installation folder.
  void Append(int number, const std::string& file,
              const std::vector<std::pair<const char*, core::Value>>& fields) {
    const std::string path = "/inst/" + file;
    auto t = mem_.Exists(path) ? store::Table::Open(mem_, path, store::Sharing::kExclusive)
                               : store::Table::Create(mem_, path, store::FindTable(number)->layout,
                                                      store::Sharing::kExclusive);
    ASSERT_OK(t.status());
    store::Record r = (*t)->BlankRecord();
    for (const auto& [name, value] : fields) {
      if (const auto* s = std::get_if<std::string>(&value)) ASSERT_OK(r.PutText(name, *s));
      if (const auto* n = std::get_if<core::Decimal>(&value)) ASSERT_OK(r.PutNumber(name, *n));
      if (const auto* d = std::get_if<core::Date>(&value)) ASSERT_OK(r.PutDate(name, *d));
    }
    ASSERT_OK((*t)->Append(r).status());
  }

  // Page `page` of the taxpayer: what it returned and the pages it printed.
  std::vector<std::vector<std::string>> Page(int page, Status& status) {
    auto out = print::PrintOutput::Create(mem_, "/w/NAO-DOS.TXT");
    EXPECT_OK(out.status());
    status = settings_.later(**out, data_, page);
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(mem_, "/w/NAO-DOS.TXT");
    return print::testing::PageTexts(bytes.ok() ? *bytes : std::string());
  }

  static bool Holds(const std::vector<std::string>& page, const std::string& text) {
    for (const std::string& l : page) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  platform::MemoryEnv mem_;
  platform::RecordingSink sink_;
  store::RecordingWaitObserver wait_;
  TellingPrompts prompts_;
  StationContext station_{mem_, sink_, wait_, prompts_};
  print::PrintoutSettings settings_;
  print::DeclarationData data_;
};

core::Value Text(const char* s) { return core::Value(std::string(s)); }
core::Value Amount(const char* s) { return core::Value(*core::Decimal::Parse(s)); }

TEST_F(OfficeReportsTest, IncomeStatementsOfTheTaxpayerOnePerPage) {
  Status status;
  // Without the payroll file: the two lines told, nothing printed.
  EXPECT_TRUE(Page(12, status).empty());
  EXPECT_EQ(status.code(), StatusCode::kNotFound);
  ASSERT_EQ(prompts_.told.size(), 1u);
  EXPECT_EQ(prompts_.told[0], (std::vector<std::string>{core::Cp850(kNoPayrollFile),
                                                        core::Cp850(kNoPayrollFileHow)}));

  Append(63, "FOLHAPG.DBF",
         {{"CPF", Text(kCpf)},
          {"NOMEFONTE", Text("EMPRESA ALFA")},
          {"RENDIMENT", Amount("60000.00")},
          {"IRRETIDO", Amount("4500.00")}});
  Append(63, "FOLHAPG.DBF", {{"CPF", Text("52998224725")}, {"NOMEFONTE", Text("OUTRA")}});
  Append(
      63, "FOLHAPG.DBF",
      {{"CPF", Text(kCpf)}, {"NOMEFONTE", Text("EMPRESA BETA")}, {"DECIMO3RO", Amount("5000.00")}});
  data_.vars.Declare("CNOMERES", core::Value(std::string("JOSE CONTADOR")));
  const auto pages = Page(12, status);
  ASSERT_OK(status);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(Holds(pages[0], "EMPRESA ALFA"));
  EXPECT_TRUE(Holds(pages[0], "60.000,00"));
  EXPECT_TRUE(Holds(pages[0], "JOSE CONTADOR"));
  EXPECT_TRUE(Holds(pages[1], "EMPRESA BETA"));
  EXPECT_TRUE(Holds(pages[1], "5.000,00"));
  EXPECT_FALSE(Holds(pages[1], "OUTRA"));
}

TEST_F(OfficeReportsTest, HistoryMissingIsToldAndNotPrinted) {
  Append(80, "ULTANOS.DBF", {{"CPF", Text("52998224725")}, {"ANOBASE", Text("2018")}});
  Status status;
  EXPECT_TRUE(Page(18, status).empty());
  EXPECT_EQ(status.code(), StatusCode::kNotFound);
  EXPECT_EQ(status.message(), kNoHistory);
  ASSERT_EQ(prompts_.told.size(), 1u);
  EXPECT_EQ(prompts_.told[0], std::vector<std::string>{core::Cp850(kNoHistory)});
}

// The access report of one operator (typed in any case) leaves the others'
// uses out.
TEST_F(OfficeReportsTest, AccessOfOneOperator) {
  for (const char* who : {"JOAO", "ANA", "JOAO"}) {
    Append(73, "USOLOG.DBF",
           {{"NOMEAG", Text(who)}, {"CPF", Text(kCpf)}, {"TEMUSO", Text("00:30:00")}});
  }
  data_.vars.Declare("CNOMEUSU", core::Value(std::string("joao ")));
  Status status;
  const auto pages = Page(16, status);
  ASSERT_OK(status);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Holds(pages[0], "feita por joao"));
  EXPECT_FALSE(Holds(pages[0], "  ANA"));
  EXPECT_TRUE(Holds(pages[0], "01:00:00"));
}

// Page 10: the book of report 10 only in the monthly mode of dated lines;
// report 4 is the rural book, which never takes the income lines.
TEST_F(OfficeReportsTest, CashBookByModeAndReport) {
  core::VariableMap line;
  line.Declare("I1_1", core::Value(std::string("F")));
  line.Declare("I1_2", core::Value(std::string("CONSULTA")));
  line.Declare("I1_4", core::Value(*core::Decimal::Parse("100")));
  line.Declare("DT_LC", core::Value(*core::Date::FromYmd(2019, 3, 1)));
  data_.tables[2] = {line};
  const struct {
    int queimp, cal_auto;
    StatusCode code;
    bool printed;
  } cases[] = {
      {10, 3, StatusCode::kOk, true},
      {10, 1, StatusCode::kOk, false},
      // The rural book prints no income line; this taxpayer has no rural
      // activity.
      {4, 3, StatusCode::kNotFound, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.queimp) + "/" + std::to_string(c.cal_auto));
    data_.vars.Declare("QUEIMP", core::Value(core::Decimal::FromInt(c.queimp)));
    data_.vars.Declare("CAL_AUTO", core::Value(core::Decimal::FromInt(c.cal_auto)));
    Status status;
    const auto pages = Page(10, status);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(!pages.empty(), c.printed);
  }
}

}  // namespace
}  // namespace office_reports_test
}  // namespace dodu::declaration
