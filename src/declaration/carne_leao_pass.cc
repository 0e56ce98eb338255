/*
 * Reads and writes the carnê-leão month rows of table 12 and gathers what their recomputation
 * needs: the rows, the dependants, the income and payment lines and the SELIC rates. RunLeaoPass
 * is the path through it. It reads everything, finds or adds the row of the person in CPFDEPEN and
 * runs tax::FdeLeao on the rows in memory. It then appends, deletes or rewrites each record and
 * writes back the re-dated income lines. Each record write locks the record for kLockSeconds and
 * unlocks it even when the write failed. CarneLeaoPass and CarneLeaoCalcHook are the entry points
 * for loading, saving and the annual calculation.
 */
#include "declaration/carne_leao_pass.h"

#include <algorithm>
#include <mutex>

#include "declaration/internal/tables.h"
#include "declaration/internal/values.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "declaration/work_copy_rows.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/selic_register.h"
#include "store/work_areas.h"
#include "tax/calendar.h"
#include "tax/carne_rows.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using internal::kLockSeconds;
using internal::Mm;
using internal::TrimBlanks;

// Rows of table 03 with a code from this value up are not dependants, and ReadDependants skips
// them.
constexpr int kFirstNonDependantCode = 98;

// Reads CPFDEPEN and the field named by CarneFieldName for every kind 1..kCarneKinds and month
// 1..kYearRow. The first field that fails to read aborts with its status.
Result<tax::CarneRow> CarneRowOfRecord(const store::Record& r) {
  tax::CarneRow row;
  DODU_ASSIGN_OR_RETURN(std::string cpfdepen, r.GetTrimmed("CPFDEPEN"));
  row.cpfdepen = TrimBlanks(cpfdepen);
  for (int k = 1; k <= tax::kCarneKinds; ++k) {
    for (int m = 1; m <= tax::kYearRow; ++m) {
      DODU_ASSIGN_OR_RETURN(row.at(k, m), r.GetNumber(tax::CarneFieldName(k, m)));
    }
  }
  return row;
}

// Mirrors CarneRowOfRecord field by field and stops at the first failing put. Only the caller's
// WriteCurrent puts the record into the file.
Status PutCarneRow(store::Record& r, const tax::CarneRow& row) {
  DODU_RETURN_IF_ERROR(r.PutText("CPFDEPEN", row.cpfdepen));
  for (int k = 1; k <= tax::kCarneKinds; ++k) {
    for (int m = 1; m <= tax::kYearRow; ++m) {
      DODU_RETURN_IF_ERROR(r.PutNumber(tax::CarneFieldName(k, m), row.at(k, m)));
    }
  }
  return Status::Ok();
}

// True when any value of any kind and month is non-zero. This decides whether a row earns or keeps
// a record.
bool HoldsSomething(const tax::CarneRow& row) {
  for (const auto& kind : row.v) {
    for (const Decimal& d : kind) {
      if (!d.IsZero()) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<size_t> CarneTable::Find(const std::string& cpfdepen) const {
  // Only the wanted value is trimmed here; rows read through CarneRowOfRecord were trimmed when
  // read, so a blank CPFDEPEN finds the titular's row. If two rows share a CPFDEPEN, the first one
  // wins.
  const std::string want = TrimBlanks(cpfdepen);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].cpfdepen == want) return i;
  }
  return std::nullopt;
}

Result<CarneTable> ReadCarneTable(store::WorkArea& area) {
  CarneTable out;
  store::Table& t = area.table();
  // rows and recnos are pushed together, so index i of one matches index i of the other, which
  // RunLeaoPass relies on.
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(t, [&](store::RecNo at, const store::Record& r) -> Status {
        DODU_ASSIGN_OR_RETURN(tax::CarneRow row, CarneRowOfRecord(r));
        out.rows.push_back(std::move(row));
        out.recnos.push_back(at);
        return Status::Ok();
      }));
  return out;
}

Status WriteCarneRow(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
                     const tax::CarneRow& row) {
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  // A refused lock returns before anything is written. After that, the lambda's status is held so
  // the unlock always runs.
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, kLockSeconds));
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(PutCarneRow(r, row));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  return st;
}

Result<store::RecNo> AppendCarneRow(store::OpenerContext& ctx, store::WorkArea& area,
                                    const std::string& cpf, const tax::CarneRow& row) {
  // The new record's number is taken right away so it is unlocked whatever the write does. A
  // failed write answers the error instead of the number.
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, area, kLockSeconds));
  const store::RecNo n = area.recno();
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
    DODU_RETURN_IF_ERROR(PutCarneRow(r, row));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  DODU_RETURN_IF_ERROR(st);
  return n;
}

Status DeleteCarneRow(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n) {
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, kLockSeconds));
  Status st = area.table().SetDeleted(n, true);
  area.table().UnlockRecord(n);
  return st;
}

Result<std::vector<tax::SelicRow>> ReadSelicRows(store::OpenerContext& ctx,
                                                 store::WorkAreas& areas) {
  std::vector<tax::SelicRow> out;
  store::WorkArea* area = areas.Get(store::kSelicArea);
  // When the register area is not open it is opened. A failed opening is no error; the calculation
  // simply gets no rates.
  if (area == nullptr) {
    if (!store::ABERTURA(ctx, areas, store::kSelicArea.number()).ok())
      return out;  // no register: no rates
    area = areas.Get(store::kSelicArea);
    if (area == nullptr) return out;
  }
  store::Table& t = area->table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  if (count == 0) return out;
  // The rates are read several times a calculation: the table in one read
  // (a few hundred short records) rather than one read a record.
  DODU_ASSIGN_OR_RETURN(std::string all, t.file().ReadRecords(store::RecNo{1}, count));
  // The same bytes give the same rates: a run over a folder reads the table
  // before every calculation, and it changes a few times a year.
  static std::mutex last_mutex;
  static std::string last_bytes;
  static std::shared_ptr<const store::RecordLayout> last_layout;
  static std::vector<tax::SelicRow> last_rows;
  {
    std::lock_guard<std::mutex> hold(last_mutex);
    // A cache hit needs the same layout object and byte-identical records, and it answers a copy
    // of the cached rows.
    if (last_layout == t.shared_layout() && last_bytes == all) return last_rows;
  }
  const size_t length = t.layout().record_length();
  for (size_t at = 0; at + length <= all.size(); at += length) {
    store::Record r(t.shared_layout(), all.substr(at, length));
    if (r.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(std::string anomes, r.GetTrimmed("ANOMES"));
    std::optional<core::YearMonth> month = store::ParseAnoMes(TrimBlanks(anomes));
    if (!month) continue;  // a row the register's own screen would not have written
    DODU_ASSIGN_OR_RETURN(Decimal rate, r.GetNumber("TJM"));
    out.push_back({*month, rate});
  }
  std::lock_guard<std::mutex> hold(last_mutex);
  last_bytes = std::move(all);
  last_layout = t.shared_layout();
  // The cache is replaced only after every record has parsed. A read error earlier returns without
  // touching it.
  last_rows = out;
  return out;
}

Result<std::vector<Dependant>> ReadDependants(store::WorkArea* area) {
  std::vector<Dependant> out;
  if (area == nullptr) return out;
  store::Table& t = area->table();
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(t, [&](store::RecNo at, const store::Record& r) -> Status {
        DODU_ASSIGN_OR_RETURN(Decimal code, r.GetNumber("CODIDEPEN"));
        // Codes 98 and above are skipped, so those rows neither count in out.dependants nor name a
        // listed person in RunLeaoPass.
        if (code >= Decimal::FromInt(kFirstNonDependantCode)) return Status::Ok();
        DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetTrimmed("CPFDEPEN"));
        DODU_ASSIGN_OR_RETURN(std::string name, r.GetTrimmed("NOMEDEPEN"));
        out.push_back({TrimBlanks(cpf), name, at});
        return Status::Ok();
      }));
  return out;
}

Result<LeaoPassResult> RunLeaoPass(DeclarationSession& session, const LeaoPassInput& input) {
  DeclarationVars& vars = session.vars();
  store::OpenerContext& ctx = session.ctx();
  // Table 12 must be open. A missing table 03 only yields no dependants, since ReadDependants
  // answers an empty list for a null area.
  store::WorkArea* carne = session.WorkCopy(12);
  if (carne == nullptr) return Status::NotFound("the work copy of table 12 is not open");
  const WorkCopyLookup work_copy = [&session](int n) { return session.WorkCopy(n); };

  LeaoPassResult out;
  DODU_ASSIGN_OR_RETURN(out.table, ReadCarneTable(*carne));
  DODU_ASSIGN_OR_RETURN(std::vector<Dependant> dependants, ReadDependants(session.WorkCopy(3)));
  out.dependants = static_cast<int>(dependants.size());
  DODU_ASSIGN_OR_RETURN(CalculationRows lines_read, CalculationRows::Read(work_copy));
  const std::vector<tax::CarneLine> lines = tax::CarneLinesOf(lines_read.view().income);
  const std::vector<tax::CarnePayment> payments = tax::CarnePaymentsOf(lines_read.view().payments);
  DODU_ASSIGN_OR_RETURN(std::vector<tax::SelicRow> selic, ReadSelicRows(ctx, session.areas()));

  const std::string person = TrimBlanks(vars.Text("CPFDEPEN"));
  auto add_fresh = [&out](const std::string& cpfdepen) {
    tax::CarneRow fresh;
    fresh.cpfdepen = cpfdepen;
    out.table.rows.push_back(fresh);
    // RecNo 0 marks a row that has no record yet. The write-back loop appends it only if it is
    // wanted.
    out.table.recnos.push_back(store::RecNo{0});
    return out.table.rows.size() - 1;
  };
  std::optional<size_t> at = out.table.Find(person);
  // The person whose grid the variables hold always gets a row index, even one without a record.
  if (!at) at = add_fresh(person);
  out.current = *at;

  // In the modes that build the tables from the lines, every person with
  // lines gets his table whether or not his screen was ever opened (lines of
  // a CPF that is no dependant wait for the dependants list to name him).
  const bool from_lines = tax::FromLines(tax::FillModeOf(vars.Number("CAL_AUTO")));
  if (from_lines) {
    for (const std::string& p : tax::PersonsWithLines(lines)) {
      // An empty CPF (the titular) always counts as listed. Any other person needs a dependant
      // with exactly that CPF.
      const bool listed = p.empty() || std::any_of(dependants.begin(), dependants.end(),
                                                   [&p](const Dependant& d) { return d.cpf == p; });
      if (listed && !out.table.Find(p)) add_fresh(p);
    }
  }
  // Snapshot taken before FdeLeao, so rows whose values did not change are not rewritten.
  const std::vector<tax::CarneRow> before = out.table.rows;

  tax::CarneSetting setting;
  setting.dependants = out.dependants;
  setting.today = input.today;
  // A blank today leaves the payment date blank instead of asking DfPagto for one.
  setting.payment = input.today.IsBlank() ? core::Date() : tax::DfPagto(input.today);
  setting.selic = selic;
  setting.inverse_cursor = input.inverse_cursor;
  out.outcome =
      tax::FdeLeao(vars, out.table.rows, out.current, lines, payments, setting, input.pass);

  // Each row back into table 12: a new one only when it holds something (or is
  // the screen's), a row of these modes left with nothing goes, and the
  // others are rewritten when they changed (the current one always).
  CarneTable kept;
  size_t kept_current = 0;
  for (size_t i = 0; i < out.table.rows.size(); ++i) {
    const tax::CarneRow& row = out.table.rows[i];
    store::RecNo n = out.table.recnos[i];
    // Example: a fresh dependant row that the recomputation leaves all zero is not appended, while
    // the same row as the current person's with always_append set is appended anyway.
    const bool wanted = HoldsSomething(row) || (i == out.current && input.always_append);
    if (n.value == 0) {
      if (wanted) {
        DODU_ASSIGN_OR_RETURN(n, AppendCarneRow(ctx, *carne, session.cpf(), row));
      }
    } else if (!wanted && from_lines) {
      DODU_RETURN_IF_ERROR(DeleteCarneRow(ctx, *carne, n));
      n = store::RecNo{0};
    } else if (i == out.current || row.v != before[i].v) {
      DODU_RETURN_IF_ERROR(WriteCarneRow(ctx, *carne, n, row));
    }
    // Rows that end without a record are dropped from the answer. The current one is the
    // exception: it stays with RecNo 0, so `current` still points at it.
    if (n.value == 0 && i != out.current) continue;
    if (i == out.current) kept_current = kept.rows.size();
    kept.rows.push_back(row);
    kept.recnos.push_back(n);
  }
  out.table = std::move(kept);
  out.current = kept_current;

  std::vector<tax::RowChange> changes;
  for (const tax::LineUpdate& u : out.outcome.line_updates) {
    for (int m = 1; m <= 12; ++m) {
      // Each line update becomes twelve changes to the income fields I1_4mm, with month m taking
      // monthly[m-1].
      changes.push_back({tax::RowTable::kIncome, u.index, "I1_4" + Mm(m), u.monthly[m - 1]});
    }
  }
  // The income lines are written after table 12, so a failure here leaves table 12 already
  // updated.
  DODU_RETURN_IF_ERROR(lines_read.Write(ctx, work_copy, changes));
  return out;
}

Status CarneLeaoPass(DeclarationSession& session, int what, int /*arg*/) {
  if (what != 1 && what != 2) return Status::Ok();
  LeaoPassInput in;
  in.pass = what == 1 ? tax::CarnePass::kSilent : tax::CarnePass::kTotals;
  in.today = DateOfCivil(session.ctx().env.clock().Now());
  return RunLeaoPass(session, in).status();
}

std::function<void(core::Variables&, int)> CarneLeaoCalcHook(DeclarationSession& session,
                                                             std::shared_ptr<Status> last) {
  return [&session, last](core::Variables&, int mode) {
    // Mode 2 maps to the totals pass; every other mode, 0 included, runs the silent pass. The
    // status replaces `*last` on every run, success included.
    Status st = CarneLeaoPass(session, mode == 2 ? 2 : 1, 0);
    if (last) *last = std::move(st);
  };
}

}  // namespace dodu::declaration
