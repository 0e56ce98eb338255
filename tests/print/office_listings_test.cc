// The listings printed once over a run's taxpayers: the labels for the
// declaration media and the register listing (labels, summary, complete),
// as golden work files and as the texts of their sheets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golden_bytes.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/office_reports.h"
#include "print/run_testutil.h"

namespace dodu::print::listings_test {
namespace {

using testing::Num;
using testing::PageTexts;
using testing::Row;
using testing::Txt;

// Dereferences the parse unchecked, so only valid decimal literals may be passed.
core::Decimal M(const char* text) { return *core::Decimal::Parse(text); }

// The fields that differ between taxpayers: they feed ESTATUS, IMPPGRE, VALOREC and the birth
// month, which drive the order and the filters.
struct Person {
  const char* cpf;
  const char* name;
  int status;
  const char* tax;     // IMPPGRE
  const char* agreed;  // VALOREC
  int birth_month;
};

// Taxes of zero, negative and positive values cover the exempt, refund and to-pay filters. The
// entries are in neither CPF order nor name order, so each sort must really reorder them.
const Person kPeople[] = {
    {"52998224725", "BRUNO LIMA", 2, "0", "0", 7},
    {"11144477735", "ANA MARIA SOUZA", 5, "-300.00", "150.00", 4},
    {"12345678909", "CARLA DIAS", 1, "1200.00", "0", 4},
    {"98765432100", "DANIEL ROCHA", 3, "50.00", "90.00", 12},
    {"39053344705", "ELISA MOURA", 2, "0", "0", 1},
};

// Only vars is filled. The address and phone are the same for everyone, so just the Person fields
// change the order and the selection.
DeclarationData Record(const Person& p) {
  DeclarationData d;
  d.vars = Row({{"CPF", Txt(p.cpf)},
                {"NOMECONTR", Txt(p.name)},
                {"ESTATUS", Num(p.status)},
                {"IMPPGRE", core::Value(M(p.tax))},
                {"VALOREC", core::Value(M(p.agreed))},
                {"QTD_QUOTA", Num(3)},
                {"NASCIMENTO", core::Value(*core::Date::FromYmd(1970, p.birth_month, 10))},
                {"TIPOEND", Txt("RUA")},
                {"ENDERECO", Txt("DAS FLORES")},
                {"NUMERO", Txt("120")},
                {"COMPLEM", Txt("APTO 31")},
                {"BAIRRO", Txt("CENTRO")},
                {"MUNICIPIO", Txt("CAMPINAS")},
                {"UF", Txt("SP")},
                {"CEP", Txt("13010100")},
                {"DDDTEL", Txt("19")},
                {"TELEFO", Txt("32345678")}});
  return d;
}

class OfficeListingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  // Adds the first `count` taxpayers in kPeople order, calls End once and closes the output. A
  // failed read returns "", so later checks fail instead of dereferencing an error.
  std::string Run(RunListing& listing, size_t count = std::size(kPeople)) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    for (size_t i = 0; i < count; ++i) EXPECT_OK(listing.Add(**out, Record(kPeople[i])));
    EXPECT_OK(listing.End(**out));
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }

  platform::MemoryEnv env_;
};

// Restarting the search at at + 1 also counts overlapping matches.
int Occurrences(const std::vector<std::string>& page, const std::string& text) {
  int n = 0;
  for (const std::string& l : page) {
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
  }
  return n;
}

// Five taxpayers on labels of kind 3 fill three label rows of one sheet, the
// fifth on the left of the last row.
TEST_F(OfficeListingsTest, KindThreeLabelsForFive) {
  LabelLayout l;
  l.kind = 3;
  Labels labels(l);
  const std::string bytes = Run(labels);
  ::dodu::testing::ExpectGoldenBytes("print", "office_labels_kind3.txt", bytes);
  const auto pages = PageTexts(bytes);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Occurrences(pages[0], "Declaracao de ajuste 2020"), 5);
  // One left label per label row: five labels, two to a row, fill three rows.
  EXPECT_EQ(Occurrences(pages[0], "--_Nome"), 3);  // the left label of each row
  int last_row = 0;
  for (size_t r = 0; r < pages[0].size(); ++r) {
    if (pages[0][r].find("ELISA MOURA") != std::string::npos) last_row = static_cast<int>(r);
  }
  // The expected index reads as the third label row (index 2) times 12 lines plus 6 lines into the
  // label.
  EXPECT_EQ(last_row, 2 * 12 + 6);
  EXPECT_EQ(pages[0][last_row].find("ELISA MOURA"), 1u);
  // The name starts at column 1 and ends the line, so the last row has no right-hand label.
  EXPECT_EQ(pages[0][last_row].size(), std::string("ELISA MOURA").size() + 1);
}

// Label kinds: one taxpayer repeated across the row of kinds 3 and 4; kinds
// 1 and 2 take the label height and start a new sheet when a label would pass
// the rows per sheet.
TEST_F(OfficeListingsTest, LabelKinds) {
  const struct {
    const char* what;
    int kind;
    bool repeat;
    size_t taxpayers;
    int height, rows_per_sheet;
    size_t sheets;
    // The number of "CPF :" texts on the first sheet.
    int names_on_first;
  } cases[] = {
      {"kind 3, one taxpayer", 3, true, 1, 6, 60, 1, 2},
      {"kind 4, one taxpayer", 4, true, 1, 6, 60, 1, 3},
      {"kind 4, five taxpayers", 4, false, 5, 6, 60, 1, 5},
      {"kind 1, 8 rows on 30", 1, false, 5, 8, 30, 2, 3},
      {"kind 2, 5 rows on 12", 2, false, 5, 5, 12, 3, 2},
  };
  // Kind 3 with repeat prints one taxpayer twice across a row, and kind 4 prints it three times.
  // For kind 1, labels of height 8 on 30 rows fit 3 to a sheet, because a fourth would end at row
  // 32. Five taxpayers therefore take 2 sheets. For kind 2, labels of height 5 on 12 rows fit 2 to
  // a sheet, so five take 3 sheets.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabelLayout l;
    l.kind = c.kind;
    l.repeat = c.repeat;
    l.height = c.height;
    l.rows_per_sheet = c.rows_per_sheet;
    Labels labels(l);
    const auto pages = PageTexts(Run(labels, c.taxpayers));
    ASSERT_EQ(pages.size(), c.sheets);
    EXPECT_EQ(Occurrences(pages[0], "CPF :"), c.names_on_first);
  }
}

RegisterListingOptions Listing() {
  RegisterListingOptions o;
  o.office.folder = "/dados/2020";
  o.office.today = *core::Date::FromYmd(2020, 4, 15);
  // The status text is built from the code, so the goldens show which status each row carries.
  o.office.status_text = [](int code) { return "SITUACAO" + std::to_string(code); };
  return o;
}

TEST_F(OfficeListingsTest, RegisterGoldens) {
  RegisterListingOptions labels = Listing();
  labels.labels = true;
  RegisterListingOptions summary = Listing();
  summary.order = 2;
  RegisterListingOptions complete = Listing();
  complete.summary = false;
  // The complete listing is limited to statuses 2 through 5.
  complete.statuses = std::make_pair(2, 5);
  const struct {
    const char* file;
    RegisterListingOptions options;
  } cases[] = {
      {"office_register_labels.txt", labels},
      {"office_register_summary.txt", summary},
      {"office_register_complete.txt", complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RegisterListing listing(c.options);
    ::dodu::testing::ExpectGoldenBytes("print", c.file, Run(listing));
  }
}

// The order, the status range, the tax filter and the birth months choose
// and arrange the rows of the summary; the count follows what was printed.
TEST_F(OfficeListingsTest, RegisterOrderAndFilters) {
  const struct {
    const char* what;
    int order;
    std::optional<std::pair<int, int>> statuses;
    int tax;
    int quemes, first_month, last_month;
    // The tax filter keeps everyone with 1, zero taxes with 2, negative ones with 3 and positive
    // ones with 4. In the status case, the two taxpayers with status 2 keep the order they were
    // added in.
    std::vector<std::string> names;  // in print order
  } cases[] = {
      {"by CPF", 1, {}, 1, 1, 1, 12, {"ANA MARIA", "CARLA", "ELISA", "BRUNO", "DANIEL"}},
      {"by name", 2, {}, 1, 1, 1, 12, {"ANA MARIA", "BRUNO", "CARLA", "DANIEL", "ELISA"}},
      {"by status 2..3", 3, std::make_pair(2, 3), 1, 1, 1, 12, {"BRUNO", "ELISA", "DANIEL"}},
      {"exempt", 1, {}, 2, 1, 1, 12, {"ELISA", "BRUNO"}},
      {"refund", 1, {}, 3, 1, 1, 12, {"ANA MARIA"}},
      {"tax to pay, by tax", 5, {}, 4, 1, 1, 12, {"DANIEL", "CARLA"}},
      {"born in April", 4, {}, 1, 2, 4, 4, {"ANA MARIA", "CARLA"}},
      {"born June to December", 4, {}, 1, 3, 6, 12, {"BRUNO", "DANIEL"}},
      {"by fee", 6, {}, 1, 1, 1, 12, {"BRUNO", "CARLA", "ELISA", "DANIEL", "ANA MARIA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterListingOptions o = Listing();
    o.order = c.order;
    o.statuses = c.statuses;
    o.tax = c.tax;
    o.quemes = c.quemes;
    o.first_month = c.first_month;
    o.last_month = c.last_month;
    RegisterListing listing(o);
    const auto pages = PageTexts(Run(listing));
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> names;
    for (const std::string& l : pages[0]) {
      for (const Person& p : kPeople) {
        // Rows are found by a full name at the start of a line. The expected names are only
        // prefixes, matched by rfind(..., 0) below.
        if (l.rfind(p.name, 0) == 0) names.push_back(p.name);
      }
    }
    ASSERT_EQ(names.size(), c.names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].rfind(c.names[i], 0), 0u) << i << ": " << names[i];
    }
    int count_line = 0;
    for (const std::string& l : pages[0]) {
      // The count must equal the rows that passed the filters, not the taxpayers added.
      if (l.find("Total de contribuintes.... " + std::to_string(c.names.size())) == 0) {
        ++count_line;
      }
    }
    EXPECT_EQ(count_line, 1);
  }
}

}  // namespace
}  // namespace dodu::print::listings_test
