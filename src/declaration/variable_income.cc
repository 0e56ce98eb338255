/*
 * Reads and rewrites the variable-income statement rows of table 07's work copy. ReadStored turns
 * each live record whose TIPO_BEM is the variable-income kind into a row paired with its record
 * number. The public readers drop the numbers and pass the rows to the tax computations, while
 * WriteStatement keeps them so that WriteFund and WriteStock can overwrite or delete exactly the
 * person's records. Every write goes through Overwrite, AppendStatementLine or DeleteLocked, each
 * of which takes the record's lock first and releases it whether or not the write succeeded.
 */
#include "declaration/variable_income.h"

#include <cstdio>
#include <string>

#include "core/variables.h"
#include "declaration/internal/values.h"
#include "declaration/session.h"
#include "store/dbf_record.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "store/workarea.h"
#include "tax/income_exempt.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using internal::kLockSeconds;
using internal::RoundedInt;
using internal::SetNumberIfPresent;
using internal::TrimBlanks;

// Month m's field name, zero-padded: m 3 gives "REC_MES03".
std::string MonthField(int m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "REC_MES%02d", m);
  return buf;
}

// The key fields are read from every record, but the twelve month fields only from statement rows.
// A record of another kind returns with its months untouched, so its month fields are never read
// and cannot fail the read.
Result<tax::VariableIncomeRow> RowOf(const store::Record& r) {
  tax::VariableIncomeRow row;
  DODU_ASSIGN_OR_RETURN(Decimal tipo, r.GetNumber("TIPO_BEM"));
  DODU_ASSIGN_OR_RETURN(Decimal bem, r.GetNumber("BEM_NRO"));
  DODU_ASSIGN_OR_RETURN(Decimal line, r.GetNumber("RVAR_NRO"));
  DODU_ASSIGN_OR_RETURN(std::string column, r.GetText("DAY_TRADE"));
  DODU_ASSIGN_OR_RETURN(std::string person, r.GetText("CPF_DEPE"));
  row.tipo_bem = RoundedInt(tipo);
  row.bem_nro = RoundedInt(bem);
  row.line = RoundedInt(line);
  // Trimming makes a blank CPF_DEPE equal "", the holder, and lets OfColumn compare a single
  // character.
  row.column = TrimBlanks(column);
  row.person = TrimBlanks(person);
  if (row.tipo_bem != tax::kVariableIncomeKind) return row;
  for (int m = 1; m <= 12; ++m) {
    DODU_ASSIGN_OR_RETURN(row.months[m - 1], r.GetNumber(MonthField(m)));
  }
  return row;
}

// The record number is kept beside the row so that a writer can go back to that exact record.
struct StoredRow {
  store::RecNo recno;
  tax::VariableIncomeRow row;
};

// Only live records, in the table's order; the first record that fails to read stops the walk and
// its status is returned.
Result<std::vector<StoredRow>> ReadStored(store::WorkArea& area) {
  std::vector<StoredRow> out;
  store::Table& t = area.table();
  DODU_RETURN_IF_ERROR(store::ForEachLive(t, [&](store::RecNo n, const store::Record& record) -> Status {
    DODU_ASSIGN_OR_RETURN(tax::VariableIncomeRow row, RowOf(record));
    if (row.tipo_bem == tax::kVariableIncomeKind) out.push_back({n, std::move(row)});
    return Status::Ok();
  }));
  return out;
}

Status PutStatementLine(store::Record& r, std::string_view cpf, char column, int line,
                        std::string_view person, const tax::MonthAmounts& months) {
  DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
  DODU_RETURN_IF_ERROR(r.PutNumber("TIPO_BEM", Decimal::FromInt(tax::kVariableIncomeKind)));
  // BEM_NRO is always zero on a statement line, and WriteFund matches only rows with bem_nro 0.
  DODU_RETURN_IF_ERROR(r.PutNumber("BEM_NRO", Decimal()));
  DODU_RETURN_IF_ERROR(r.PutNumber("RVAR_NRO", Decimal::FromInt(line)));
  DODU_RETURN_IF_ERROR(r.PutText("DAY_TRADE", std::string(1, column)));
  DODU_RETURN_IF_ERROR(r.PutText("CPF_DEPE", person));
  for (int m = 1; m <= 12; ++m) DODU_RETURN_IF_ERROR(r.PutNumber(MonthField(m), months[m - 1]));
  return Status::Ok();
}

// Record n rewritten with the line, under its lock.
Status Overwrite(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
                 std::string_view cpf, char column, int line, std::string_view person,
                 const tax::MonthAmounts& months) {
  // The record is positioned, then locked. If the lock fails, nothing is written and there is
  // nothing to release.
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, kLockSeconds));
  // The write runs in a lambda so that the unlock below runs on every path out of it, the failing
  // ones included.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(PutStatementLine(r, cpf, column, line, person, months));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  return st;
}

Status AppendStatementLine(store::OpenerContext& ctx, store::WorkArea& area, std::string_view cpf,
                           char column, int line, std::string_view person,
                           const tax::MonthAmounts& months) {
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, area, kLockSeconds));
  // The appended record's number is taken from the area so that its lock can be released after the
  // write.
  const store::RecNo n = area.recno();
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(PutStatementLine(r, cpf, column, line, person, months));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  return st;
}

Status DeleteLocked(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n) {
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, kLockSeconds));
  // Deletion only marks the record. ForEachLive skips it on the next read, but its number stays
  // valid for the rest of this pass.
  Status st = area.table().SetDeleted(n, true);
  area.table().UnlockRecord(n);
  return st;
}

bool OfColumn(const tax::VariableIncomeRow& r, char column) {
  // Exactly one character: a column of "12" or "" never matches.
  return r.column.size() == 1 && r.column[0] == column;
}

Status WriteFund(store::OpenerContext& ctx, store::WorkArea& area, std::string_view cpf,
                 const tax::Statement& s, std::string_view person,
                 const std::vector<StoredRow>& stored) {
  const std::vector<tax::StoredLine> lines = tax::LinesToStore(s);
  for (int line = 1; line <= tax::kFundLines; ++line) {
    const tax::StoredLine* value = nullptr;
    for (const tax::StoredLine& l : lines) {
      // No break, so if a line appears twice in `lines`, the later entry is the one written.
      if (l.line == line) value = &l;
    }
    bool written = false;
    for (const StoredRow& r : stored) {
      if (r.row.person != person || r.row.bem_nro != 0 || r.row.line != line ||
          !OfColumn(r.row, tax::kFundColumn)) {
        continue;
      }
      if (value != nullptr && !written) {
        DODU_RETURN_IF_ERROR(
            Overwrite(ctx, area, r.recno, cpf, tax::kFundColumn, line, person, value->months));
        written = true;
      } else {
        DODU_RETURN_IF_ERROR(DeleteLocked(ctx, area, r.recno));
      }
    }
    if (value != nullptr && !written) {
      DODU_RETURN_IF_ERROR(
          AppendStatementLine(ctx, area, cpf, tax::kFundColumn, line, person, value->months));
    }
  }
  // Rows above kFundLines never match the loop above, so they are deleted here. The record numbers
  // in `stored` still hold, because overwrites and deletes leave numbering unchanged.
  for (const StoredRow& r : stored) {
    if (r.row.person == person && OfColumn(r.row, tax::kFundColumn) &&
        r.row.line > tax::kFundLines) {
      DODU_RETURN_IF_ERROR(DeleteLocked(ctx, area, r.recno));
    }
  }
  return Status::Ok();
}

Status WriteStock(store::OpenerContext& ctx, store::WorkArea& area, std::string_view cpf,
                  const tax::Statement& s, std::string_view person,
                  const std::vector<StoredRow>& stored) {
  // Only records listed in `stored` are deleted, so the rows appended below in the same call are
  // never removed by it.
  for (const StoredRow& r : stored) {
    if (r.row.person == person && OfColumn(r.row, s.column)) {
      DODU_RETURN_IF_ERROR(DeleteLocked(ctx, area, r.recno));
    }
  }
  for (const tax::StoredLine& l : tax::LinesToStore(s)) {
    DODU_RETURN_IF_ERROR(AppendStatementLine(ctx, area, cpf, s.column, l.line, person, l.months));
  }
  return Status::Ok();
}

}  // namespace

Result<std::vector<tax::VariableIncomeRow>> ReadVariableIncomeRows(store::WorkArea* gains07) {
  std::vector<tax::VariableIncomeRow> out;
  // A null area is not an error: it yields an empty list.
  if (gains07 == nullptr) return out;
  DODU_ASSIGN_OR_RETURN(std::vector<StoredRow> stored, ReadStored(*gains07));
  out.reserve(stored.size());
  for (StoredRow& r : stored) out.push_back(std::move(r.row));
  return out;
}

Result<tax::Statement> ReadStatement(DeclarationSession& session, char column,
                                     std::string_view person) {
  DODU_ASSIGN_OR_RETURN(std::vector<tax::VariableIncomeRow> rows,
                        ReadVariableIncomeRows(session.WorkCopy(7)));
  return tax::LoadStatement(rows, column, TrimBlanks(person));
}

Status WriteStatement(store::OpenerContext& ctx, store::WorkArea& gains07, std::string_view cpf,
                      const tax::Statement& statement, std::string_view person) {
  // Trimmed once here, so every comparison below matches against the same value: " " and "" both
  // mean the holder.
  const std::string who = TrimBlanks(person);
  DODU_ASSIGN_OR_RETURN(std::vector<StoredRow> stored, ReadStored(gains07));
  // A fund statement returns here and never reaches the common and day-trade rederivation below.
  if (statement.IsFund()) return WriteFund(ctx, gains07, cpf, statement, who, stored);
  DODU_RETURN_IF_ERROR(WriteStock(ctx, gains07, cpf, statement, who, stored));
  // The two stock statements share the month's tax lines: the common one
  // holds the tax to pay (line 27) and the total due (line 20) of both, the
  // day-trade one the withholding carried (lines 22, 23) after the common tax.
  // Whichever was typed, both are derived again from the rows just stored, the
  // common one first (it reads the day-trade tax and withholding), so that
  // the DARF, the printout and the document never read a month computed
  // before the other statement changed.
  for (char column : {tax::kCommonColumn, tax::kDayTradeColumn}) {
    // The list is read anew on each pass, because the previous WriteStock deleted the records the
    // old list names and appended others.
    DODU_ASSIGN_OR_RETURN(std::vector<StoredRow> now, ReadStored(gains07));
    std::vector<tax::VariableIncomeRow> rows;
    rows.reserve(now.size());
    for (const StoredRow& r : now) rows.push_back(r.row);
    const tax::Statement derived = tax::LoadStatement(rows, column, who);
    DODU_RETURN_IF_ERROR(WriteStock(ctx, gains07, cpf, derived, who, now));
  }
  return Status::Ok();
}

Status WriteStatement(DeclarationSession& session, const tax::Statement& statement,
                      std::string_view person) {
  store::WorkArea* gains = session.WorkCopy(7);
  // kNotFound when the session has no work copy of table 07 open; nothing is written.
  if (gains == nullptr) return Status::NotFound("the work copy of table 07 is not open");
  return WriteStatement(session.ctx(), *gains, session.cpf(), statement, person);
}

void ApplyVariableIncomeFigures(core::Variables& vars, const tax::VariableIncomeFigures& f) {
  SetNumberIfPresent(vars, "I3_20", f.i3_20);
  SetNumberIfPresent(vars, "I4_03", f.i4_03);
  SetNumberIfPresent(vars, "I13_47", f.i13_47);
  SetNumberIfPresent(vars, "PREJRVA", f.prejrva);
  SetNumberIfPresent(vars, "LUCRRVA", f.lucrrva);
  tax::ExemptAndExclusiveTotals(vars);
}

Status VariableIncomeOfSession(DeclarationSession& session) {
  DODU_ASSIGN_OR_RETURN(std::vector<tax::VariableIncomeRow> rows,
                        ReadVariableIncomeRows(session.WorkCopy(7)));
  ApplyVariableIncomeFigures(session.vars(), tax::CalcGrv(rows));
  return Status::Ok();
}

}  // namespace dodu::declaration
