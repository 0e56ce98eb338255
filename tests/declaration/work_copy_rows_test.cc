// The work copies read as the calculation's rows and the recomputed fields
// written back, on real tables in memory.
#include "declaration/work_copy_rows.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/message_sink.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "tax/annual_calc.h"

namespace dodu::declaration {
namespace {

using namespace core::literals;

// Creates in-memory work copies of tables 2, 3 and 6 as shared files, each placed in its work-copy
// area; lookup answers the area for a table number.
class CalculationRowsTest : public ::testing::Test {
 protected:
  CalculationRowsTest() {
    EXPECT_TRUE(env.CreateDir("/work").ok());
    for (int table : {2, 3, 6}) {
      const store::TableDef* def = store::FindWorkCopy(table);
      // For table 2 the file is "/work/TMP_0201.DBF".
      auto t = store::Table::Create(env, "/work/TMP_0" + std::to_string(table) + "01.DBF",
                                    def->layout, store::Sharing::kShared);
      EXPECT_TRUE(t.ok()) << t.status().ToString();
      areas.Place(store::WorkCopyArea(table), "T" + std::to_string(table), std::move(*t), {});
    }
    // The lookup captures this, so it is used only while the fixture lives.
    lookup = [this](int n) { return areas.Get(store::WorkCopyArea(n)); };
  }

  // Appends a record to the work copy of `table` with the given fields.
  void Add(int table, const std::vector<std::pair<const char*, core::Value>>& fields,
           bool deleted = false) {
    store::Table& t = areas.Get(store::WorkCopyArea(table))->table();
    store::Record r = t.BlankRecord();
    for (const auto& [name, value] : fields) {
      Status s;
      // Only Decimal and string values are written; the field name picks the column.
      if (auto* d = std::get_if<core::Decimal>(&value)) s = r.PutNumber(name, *d);
      if (auto* text = std::get_if<std::string>(&value)) s = r.PutText(name, *text);
      EXPECT_TRUE(s.ok()) << name << " " << s.ToString();
    }
    // The flag is set before Append, so the record is stored already marked deleted.
    r.set_deleted(deleted);
    EXPECT_TRUE(t.Append(r).ok());
  }

  platform::MemoryEnv env;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx{env, sink, wait};
  store::WorkAreas areas;
  WorkCopyLookup lookup;
};

TEST_F(CalculationRowsTest, ReadComputeAndWriteBack) {
  Add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_4", "100000.00"_dec}});
  Add(2, {{"I1_1", std::string("J")}, {"I1_4", "55555.00"_dec}}, /*deleted=*/true);
  Add(2, {{"I1_1", std::string("A")},
          {"I1_11", std::string("S")},
          {"TIPOCR", std::string("N")},
          {"I1_4", "30000.00"_dec},
          {"I1_21", "10"_dec},
          {"I1_36", std::string("05")}});
  Add(3, {{"CODIDEPEN", "11"_dec}});
  Add(6, {{"I6_3", "41"_dec}, {"I6_4", "5000.00"_dec}});

  Result<CalculationRows> rows = CalculationRows::Read(lookup);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->view().income.size(), 2u);  // the deleted line is left out
  ASSERT_EQ(rows->view().people.size(), 1u);
  ASSERT_EQ(rows->view().payments.size(), 1u);
  EXPECT_EQ(rows->view().income[0]->Text("I1_1"), "J");

  // Declares I13_01 to I13_51 as zero and USAPADRAO as "N" for the calculation; %02d pads, so n =
  // 5 gives "I13_05", and name[8] holds seven characters plus the terminator.
  core::VariableMap vars;
  char name[8];
  for (int n = 1; n <= 51; ++n) {
    std::snprintf(name, sizeof name, "I13_%02d", n);
    vars.Declare(name, core::Decimal());
  }
  vars.Declare("USAPADRAO", std::string("N"));
  // Balanco answers the row changes it computed, and Write stores them in the work copies.
  tax::AnnualOutcome out = tax::AnnualCalculation(vars, rows->view()).Balanco();
  ASSERT_FALSE(out.changes.empty());
  ASSERT_TRUE(rows->Write(ctx, lookup, out.changes).ok());

  Result<CalculationRows> again = CalculationRows::Read(lookup);
  ASSERT_TRUE(again.ok());
  // Index 1 is the second row left after the deleted one is skipped, the "A" row.
  const core::Variables& rra = *again->view().income[1];
  EXPECT_EQ(rra.Number("I1_20"), "952.02"_dec);
  EXPECT_EQ(rra.Number("I1_25"), "30000.00"_dec);
  EXPECT_EQ(again->view().people[0]->Number("NRODEPEN"), "1"_dec);
  // 6 % of the tax on 97,724.92 is 1,047.70: the rest is not deductible.
  EXPECT_EQ(again->view().payments[0]->Number("I6_5"), "5000.00"_dec - vars.Number("I13_22"));
  // Record 3 is the "A" row counting the deleted one; its lock is released after the write.
  EXPECT_FALSE(areas.Get(store::kIncomeArea)->table().HoldsRecordLock(store::RecNo{3}));
  // Nothing left to change.
  EXPECT_TRUE(tax::AnnualCalculation(vars, again->view()).Balanco().changes.empty());
}

// The tables are empty, so payments row 0 does not exist and the change is refused as kInvalid.
TEST_F(CalculationRowsTest, ChangeOfAnUnknownRowIsRefused) {
  Result<CalculationRows> rows = CalculationRows::Read(lookup);
  ASSERT_TRUE(rows.ok());
  Status s =
      rows->Write(ctx, lookup, {{tax::RowTable::kPayments, 0, "I6_5", core::Value("1"_dec)}});
  EXPECT_EQ(s.code(), StatusCode::kInvalid);
}

TEST_F(CalculationRowsTest, BalancoCalcAndLimdoaOverTheWorkCopies) {
  Add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_4", "100000.00"_dec}});
  Add(6, {{"I6_3", "41"_dec}, {"I6_4", "5000.00"_dec}});
  core::VariableMap vars;
  char name[8];
  for (int n = 1; n <= 51; ++n) {
    std::snprintf(name, sizeof name, "I13_%02d", n);
    vars.Declare(name, core::Decimal());
  }
  vars.Declare("USAPADRAO", std::string("N"));
  ASSERT_TRUE(AnnualBalanco(vars, ctx, lookup).ok());
  // I13_22 is 6 % of 17067.68, that is 1024.0608, kept as 1024.06.
  EXPECT_EQ(vars.Number("I13_21"), "17067.68"_dec);
  EXPECT_EQ(vars.Number("I13_22"), "1024.06"_dec);  // 6 % of the tax
  ASSERT_TRUE(AnnualCalc(vars, ctx, lookup, tax::kCalcWhole, 0).ok());
  // 17067.68 - 1024.06 = 16043.62.
  EXPECT_EQ(vars.Number("I13_36"), "16043.62"_dec);
  Result<CalculationRows> rows = CalculationRows::Read(lookup);
  ASSERT_TRUE(rows.ok());
  // 5000.00 - 1024.06 = 3975.94 stays in I6_5.
  EXPECT_EQ(rows->view().payments[0]->Number("I6_5"), "3975.94"_dec);
  // The year's donations used the whole 6 %: nothing left for the funds.
  EXPECT_EQ(AnnualLimdoa(vars, lookup, 1), "0"_dec);
  EXPECT_EQ(AnnualLimdoa(vars, lookup, 2), "0"_dec);
}

// A row answers as any Variables: names in any case, the types of its fields,
// and a name or a type its table does not have is the programmer's error.
TEST_F(CalculationRowsTest, RowsAnswerByTheirTablesFields) {
  Add(2, {{"I1_1", std::string("J")}, {"I1_4", "100000.00"_dec}});
  auto rows = CalculationRows::Read(lookup);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->view().income.size(), 1u);
  const core::Variables& row = *rows->view().income[0];
  EXPECT_TRUE(row.Has("i1_4"));
  EXPECT_EQ(row.Type("I1_4"), core::ValueType::kNumber);
  EXPECT_EQ(row.Number("i1_4"), "100000.00"_dec);
  EXPECT_EQ(row.Text("I1_1").substr(0, 1), "J");
  EXPECT_FALSE(row.Has("NOSUCHFIELD"));
  // A name longer than any field answers false rather than throwing.
  EXPECT_FALSE(row.Has("A_NAME_LONGER_THAN_ANY_FIELD"));
  EXPECT_THROW(row.Get("NOSUCHFIELD"), std::logic_error);
  EXPECT_THROW(row.Text("I1_4"), std::logic_error);
  // The cast reaches the setters; a number set under a lowercase name is seen through the const
  // reference.
  core::Variables& writable = const_cast<core::Variables&>(row);
  EXPECT_THROW(writable.SetText("I1_4", "1"), std::logic_error);
  writable.SetNumber("i1_4", "5.00"_dec);
  EXPECT_EQ(row.Number("I1_4"), "5.00"_dec);
}

}  // namespace
}  // namespace dodu::declaration
