/*
 * Reads the live records of the declaration's work copies of tables 02 to 06 into the rows the
 * annual calculation sees, runs that calculation on the variables, and writes the row changes it
 * returns back into the records they came from. Read keeps each row in a deque so the pointers in
 * the view stay valid. It also records the record numbers of the income, people and payments rows,
 * so a change's row index can be turned back into a record. Each entry point reads fresh rows,
 * calculates, then writes, so the indexes of the changes always refer to the reading just made.
 */
#include "declaration/work_copy_rows.h"

#include <string>

#include "declaration/recalculate.h"
#include "declaration/record_fields.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "tax/annual_incentives.h"

namespace dodu::declaration {
namespace {

// Tables 02 .. 06 and where their rows go.
constexpr int kIncome = 2, kPeople = 3, kAssets = 4, kDebts = 5, kPayments = 6;

// Maps a RowTable back to its declaration table number; any value not listed gives 0.
int TableOf(tax::RowTable t) {
  switch (t) {
    case tax::RowTable::kIncome:
      return kIncome;
    case tax::RowTable::kPeople:
      return kPeople;
    case tax::RowTable::kPayments:
      return kPayments;
  }
  return 0;
}

}  // namespace

// A missing lookup or a closed work copy adds no rows. A record RecordRow::Of cannot read stops
// the whole reading with its error, and no partial result is returned.
Result<CalculationRows> CalculationRows::Read(const WorkCopyLookup& work_copy) {
  CalculationRows out;
  for (int table : {kIncome, kPeople, kAssets, kDebts, kPayments}) {
    store::WorkArea* area = work_copy ? work_copy(table) : nullptr;
    if (!area) continue;
    DODU_RETURN_IF_ERROR(store::ForEachLive(*area, [&](store::RecNo n, const store::Record& record) {
      DODU_ASSIGN_OR_RETURN(RecordRow row, RecordRow::Of(record));
      // emplace_back on a deque never moves the rows already stored, so the pointers pushed into
      // view_ earlier stay valid.
      const core::Variables* kept = &out.rows_.emplace_back(std::move(row));
      switch (table) {
        case kIncome:
          out.view_.income.push_back(kept);
          // Position k here is the record of income row k, the index a RowChange names; assets and
          // debts rows get no record numbers.
          out.recnos_[0].push_back(n);
          break;
        case kPeople:
          out.view_.people.push_back(kept);
          out.recnos_[1].push_back(n);
          break;
        case kAssets:
          out.view_.assets.push_back(kept);
          break;
        case kDebts:
          out.view_.debts.push_back(kept);
          break;
        case kPayments:
          out.view_.payments.push_back(kept);
          out.recnos_[2].push_back(n);
          break;
      }
      return Status::Ok();
    }));
  }
  return out;
}

Status CalculationRows::Write(store::OpenerContext& ctx, const WorkCopyLookup& work_copy,
                              const std::vector<tax::RowChange>& changes) const {
  for (const tax::RowChange& c : changes) {
    // The change's table picks the record-number list Read filled for it, and c.row is an index
    // into that list.
    const auto& recnos = recnos_[static_cast<size_t>(c.table)];
    store::WorkArea* area = work_copy ? work_copy(TableOf(c.table)) : nullptr;
    // A change whose work copy is not open, or whose index is past the rows read (row 3 when three
    // rows were read), fails as kInvalid; the changes before it stay written.
    if (!area || c.row >= recnos.size()) {
      return Status::Invalid("no row " + std::to_string(c.row) + " for " + c.field);
    }
    const store::RecNo recno = recnos[c.row];
    const Status written = store::ChangeRecord(ctx, *area, recno, [&](store::Record& record) {
      return store::PutValue(record, c.field, c.value);
    });
    // The write-back leaves no lock behind, one held before included.
    area->table().UnlockRecord(recno);
    // The unlock above runs before this check, so a failed write also leaves no lock; the failure
    // then stops the remaining changes.
    DODU_RETURN_IF_ERROR(written);
  }
  return Status::Ok();
}

Status AnnualBalanco(core::Variables& vars, store::OpenerContext& ctx,
                     const WorkCopyLookup& work_copy, const tax::CalcHooks& hooks) {
  DODU_ASSIGN_OR_RETURN(CalculationRows rows, CalculationRows::Read(work_copy));
  // Only the outcome's row changes are used; its messages are dropped here.
  tax::AnnualOutcome out = tax::AnnualCalculation(vars, rows.view(), hooks).Balanco();
  return rows.Write(ctx, work_copy, out.changes);
}

Status AnnualCalc(core::Variables& vars, store::OpenerContext& ctx, const WorkCopyLookup& work_copy,
                  int screen, int mode, const tax::CalcHooks& hooks) {
  DODU_ASSIGN_OR_RETURN(CalculationRows rows, CalculationRows::Read(work_copy));
  tax::AnnualOutcome out = tax::AnnualCalculation(vars, rows.view(), hooks).Calc(screen, mode);
  return rows.Write(ctx, work_copy, out.changes);
}

Result<tax::AnnualOutcome> AnnualWhole(core::Variables& vars, store::OpenerContext& ctx,
                                       const WorkCopyLookup& work_copy, int model,
                                       const tax::CalcHooks& hooks) {
  tax::AnnualOutcome out;
  // The read, the calculation and the write all run inside WithinRange under the summary's label.
  // out is returned only when all three succeed.
  DODU_RETURN_IF_ERROR(WithinRange("resumo do cálculo (I13_01 a I13_51)", [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(CalculationRows rows, CalculationRows::Read(work_copy));
    out = tax::AnnualCalculation(vars, rows.view(), hooks).Calc(tax::kCalcWhole, model);
    return rows.Write(ctx, work_copy, out.changes);
  }));
  return out;
}

core::Decimal AnnualLimdoa(const core::Variables& vars, const WorkCopyLookup& work_copy, int fund) {
  Result<CalculationRows> rows = CalculationRows::Read(work_copy);
  if (!rows.ok()) return core::Decimal();
  core::Decimal line21 = vars.Has("I13_21") ? vars.Number("I13_21") : core::Decimal();
  return tax::DirectDonationAvailable(
      rows->view().payments, line21,
      fund == 2 ? tax::DirectFund::kElderly : tax::DirectFund::kChildren);
}

}  // namespace dodu::declaration
