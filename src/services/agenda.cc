/*
 * Implements the agenda operations on table 72: reading and judging alarm times, deleting an
 * operator's events dated before a day, and turning the month's birthdays of the listed folders'
 * registers into events. Every operation that touches the table goes through AgendaArea, which
 * opens the area only when the caller had not and closes only what it opened. Writes happen under
 * the store's 5-second locks: a table lock for deletions, released after the loop whatever its
 * status, and a record lock for each appended event, released before that event's status is
 * checked. The text helpers build code page 850 lines around a count right-aligned in three
 * columns.
 */
#include "services/agenda.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "core/codepage.h"
#include "platform/paths.h"
#include "services/internal/listed_folders.h"
#include "services/internal/texts.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using internal::Trimmed;

// Table 72 in its area for the length of one operation: opened when the
// caller had not, and then closed again.
class AgendaArea {
 public:
  // An area already open is used as it is and not marked for closing. If the opener reports
  // success but the area is still empty, the status becomes NotFound. Callers must test status()
  // before area(), which dereferences without a check.
  AgendaArea(store::OpenerContext& ctx, store::WorkAreas& areas) : areas_(areas) {
    if (areas.Get(store::kAgendaArea) == nullptr) {
      status_ = store::ABERTURA(ctx, areas, store::kAgendaArea.number());
      opened_ = true;
    }
    if (status_.ok() && areas.Get(store::kAgendaArea) == nullptr)
      status_ = Status::NotFound("AGENDA.DBF");
  }
  // Closes only an area this object opened, so an area the caller holds keeps its state.
  ~AgendaArea() {
    if (opened_) areas_.Close(store::kAgendaArea);
  }
  // Copying is refused because two copies would both close the same area.
  AgendaArea(const AgendaArea&) = delete;
  AgendaArea& operator=(const AgendaArea&) = delete;

  const Status& status() const { return status_; }
  store::WorkArea& area() { return *areas_.Get(store::kAgendaArea); }

 private:
  store::WorkAreas& areas_;
  Status status_;
  bool opened_ = false;
};

// "%3d" right-aligns in three columns: 7 gives "  7" and 42 gives " 42"; a number of four digits
// or more widens the text.
std::string Count3(int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%3d", n);
  return s;
}

}  // namespace

// The first four characters must be digits and whatever follows must trim to nothing. For example
// "0930  " gives hh 9 and mm 30, so 930; "2570" fails on mm 70.
std::optional<int> AlarmTime(std::string_view horag) {
  if (horag.size() < 4) return std::nullopt;
  for (size_t i = 0; i < 4; ++i) {
    if (horag[i] < '0' || horag[i] > '9') return std::nullopt;
  }
  if (Trimmed(horag.substr(4)) != "") return std::nullopt;
  const int hh = (horag[0] - '0') * 10 + (horag[1] - '0');
  const int mm = (horag[2] - '0') * 10 + (horag[3] - '0');
  if (hh > 23 || mm > 59) return std::nullopt;
  return hh * 100 + mm;
}

// The day is compared before the time. A list from an earlier day is due at once, and a list_day
// after today is never due. On the same day, 930 against 9:45 (945) is due because 930 <= 945.
bool AlarmDue(std::string_view horag, const core::Date& list_day, const platform::CivilTime& now) {
  const std::optional<int> at = AlarmTime(horag);
  if (!at) return false;
  const core::Date today(*core::Date::FromYmd(now.year, now.month, now.day));
  if (today != list_day) return today > list_day;
  return *at <= now.hour * 100 + now.minute;
}

// The record count is refreshed after the lock is taken, and records are walked 1..count. Deleted
// records and records of other operators are skipped, and so are events with a blank date or a
// date on or after `before`.
Result<int> DeletePastEvents(store::OpenerContext& ctx, store::WorkAreas& areas,
                             std::string_view operator_name, const core::Date& before) {
  AgendaArea agenda(ctx, areas);
  DODU_RETURN_IF_ERROR(agenda.status());
  store::WorkArea& area = agenda.area();
  const std::string owner = Trimmed(operator_name);
  DODU_RETURN_IF_ERROR(store::FIL_LOCK(ctx, area, 5));
  store::Table& table = area.table();
  int deleted = 0;
  // The lambda catches the early returns of the macros so that UnlockTable below runs on both the
  // error path and the success path.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
    for (uint32_t i = 1; i <= count; ++i) {
      DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{i}));
      if (r.deleted() || store::StrippedOr(r, "NOMEAG") != owner) continue;
      const core::Date day = store::DateOr(r, "DATAG");
      if (day.IsBlank() || day >= before) continue;
      DODU_RETURN_IF_ERROR(table.SetDeleted(store::RecNo{i}, true));
      ++deleted;
    }
    return Status::Ok();
  }();
  table.UnlockTable();
  DODU_RETURN_IF_ERROR(st);
  // The cursor may stand on a record that is gone.
  (void)area.Top();
  return deleted;
}

// For 1 this gives "Excluido   1 compromisso"; for 3 it gives "ExcluidoS   3 compromissoS".
std::string DeletedText(int count) {
  if (count <= 0) return "Sem compromissos anteriores a essa data";
  const std::string plural = count > 1 ? "S" : "";
  return "Excluido" + plural + " " + Count3(count) + " compromisso" + plural;
}

// The day is clamped to the month's length in `year`: 29 February with 2021 gives min(29, 28) =
// 28.
core::Date BirthdayIn(const core::Date& birth, int year) {
  const int day = std::min(birth.day(), core::Date::DaysInMonth(year, birth.month()));
  return *core::Date::FromYmd(year, birth.month(), day);
}

// With no folder list the run comes back empty. Failing to open a register or count its records
// counts as passed over. Unreadable or deleted records are skipped without being counted. An
// append that is refused counts as refused, but a failing write ends the run with its error, and
// events already appended stay.
Result<BirthdayRun> EnterBirthdays(store::OpenerContext& ctx, store::WorkAreas& areas,
                                   std::string_view operator_name, int year, int month) {
  BirthdayRun run;
  AgendaArea agenda(ctx, areas);
  DODU_RETURN_IF_ERROR(agenda.status());
  store::WorkArea& area = agenda.area();
  const std::optional<std::vector<std::string>> listed = internal::ListedFolders(ctx, areas);
  if (!listed) return run;
  // Each folder's register is looked for under the file name of table 9 with ".DBF" appended.
  const std::string register_file = store::TableFileName(*store::FindTable(9), ctx.names()) + ".DBF";
  std::set<std::string> seen;  // a folder listed twice is read once
  for (const std::string& entry : *listed) {
    Result<std::string> folder = store::FolderFromList(ctx, entry);
    if (!folder.ok() || Trimmed(*folder).empty()) continue;
    Result<std::string> on_disk = platform::ResolveExisting(ctx.env, *folder);
    // The set holds resolved on-disk paths, so the same folder listed under two spellings is read
    // once.
    if (!on_disk.ok() || !seen.insert(*on_disk).second) continue;
    std::optional<std::string> path = store::FindExisting(ctx, platform::JoinPath(*on_disk, register_file));
    if (!path) continue;
    Result<std::unique_ptr<store::Table>> reg =
        store::Table::Open(ctx.env, *path, store::Sharing::kShared, {.read_only = true});
    if (!reg.ok()) {
      ++run.folders_passed_over;
      continue;
    }
    Result<uint32_t> count = (*reg)->RefreshCount();
    if (!count.ok()) {
      ++run.folders_passed_over;
      continue;
    }
    ++run.folders_read;
    for (uint32_t i = 1; i <= *count; ++i) {
      Result<store::Record> r = (*reg)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      const core::Date birth = store::DateOr(*r, "NASCIMENTO");
      if (birth.IsBlank() || birth.month() != month) continue;
      Status added = store::ADD_REC(ctx, area, 5);
      if (!added.ok()) {
        ++run.refused;
        continue;
      }
      // The record number is taken before the write so that the same record is unlocked even when
      // filling it fails.
      const store::RecNo n = area.recno();
      Status st = [&]() -> Status {
        DODU_ASSIGN_OR_RETURN(store::Record ev, area.Current());
        DODU_RETURN_IF_ERROR(ev.PutText("NOMEAG", operator_name));
        DODU_RETURN_IF_ERROR(ev.PutText("HORAG", "0000"));
        DODU_RETURN_IF_ERROR(
            ev.PutText("ANOTAG", "Aniversario de " + store::StrippedOr(*r, "NOMECONTR")));
        DODU_RETURN_IF_ERROR(ev.PutDate("DATAG", BirthdayIn(birth, year)));
        DODU_RETURN_IF_ERROR(ev.PutLogical("AVISAG", false));
        return area.WriteCurrent(ev);
      }();
      area.table().UnlockRecord(n);
      DODU_RETURN_IF_ERROR(st);
      ++run.entered;
    }
  }
  return run;
}

std::string BirthdayCountText(int count) {
  if (count <= 0) return core::Cp850("Nenhum contribuinte faz aniversário nesse mês");
  return Count3(count) + " contribuinte" + (count == 1 ? " faz" : "s fazem") +
         core::Cp850(" aniversário nesse mês");
}

}  // namespace dodu::services
