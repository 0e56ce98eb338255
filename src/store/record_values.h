// The small record helpers every reader and writer of a table shares: a field
// read as a value or a default, a value put into a field by its type, a walk of
// a table's live records, and one change of one record under its lock.
//
// Reads with a default ("...Or") answer the fallback when the record has no
// field of that name, the field is of another type, or its bytes are not a
// value of its type; they never fail. Readers that must tell a damaged record
// apart use the Record's own getters (dbf_record.h) or ReadValue.
#ifndef DODU_STORE_RECORD_VALUES_H_
#define DODU_STORE_RECORD_VALUES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "platform/status.h"
#include "store/dbf_record.h"

namespace dodu::store {

class Table;
class WorkArea;
struct OpenerContext;

// ---- Reading a field, or a default ------------------------------------------

// A character field as stored (blank padded to the field's length).
std::string TextOr(const Record& r, std::string_view field, std::string_view fallback = {});
// A character field without its trailing blanks.
std::string TrimmedOr(const Record& r, std::string_view field, std::string_view fallback = {});
// A character field without the blanks at either end.
std::string StrippedOr(const Record& r, std::string_view field, std::string_view fallback = {});
core::Decimal NumberOr(const Record& r, std::string_view field, core::Decimal fallback = {});
// A numeric field rounded half away from zero to a whole number.
int IntOr(const Record& r, std::string_view field, int fallback = 0);
// A numeric field's whole part, truncated toward zero.
int64_t WholeOr(const Record& r, std::string_view field, int64_t fallback = 0);
core::Date DateOr(const Record& r, std::string_view field, core::Date fallback = {});
bool LogicalOr(const Record& r, std::string_view field, bool fallback = false);

// Optional fields read strictly: 0 or "" when the record has no field of that
// name (an older layout), the getter's error (kInvalid: another type, kCorrupt:
// damaged bytes) otherwise. The text as stored.
Result<core::Decimal> NumberIfPresent(const Record& r, std::string_view field);
Result<std::string> TextIfPresent(const Record& r, std::string_view field);

// ---- Values by the field's type ---------------------------------------------

// The field as a value of its own type: character fields as stored (blank
// padded), numbers, dates, logicals; nullopt for a memo field. kNotFound when
// the record has no such field, kCorrupt when its bytes are not a value of its
// type.
Result<std::optional<core::Value>> ReadValue(const Record& r, std::string_view field);
// The same for a slot of the record's own layout (r.layout().slots()), without
// looking the field up by name: for walks over every field of a record.
Result<std::optional<core::Value>> ReadValue(const Record& r, const FieldSlot& slot);
// Puts `value` into the field by the value's type (text, number, date,
// logical). kNotFound when the record has no such field, kInvalid when the
// field is of another type or the value does not fit it (a number too wide for
// its field); the record is unchanged then. Texts longer than the field are cut.
Status PutValue(Record& r, std::string_view field, const core::Value& value);

// ---- The live records of a table --------------------------------------------

// Calls `each` for every record of the table not marked deleted, in record
// order, after re-reading the count. The first error (a read, or the one
// `each` returns) ends the walk and is the result. The work area's position
// and order are left alone.
using LiveRecordFn = std::function<Status(RecNo, const Record&)>;
Status ForEachLive(Table& table, const LiveRecordFn& each);
Status ForEachLive(WorkArea& area, const LiveRecordFn& each);
// The same walk that may end early: `each` answers true to go on, false to
// stop (the walk then answers Ok), or an error, which ends the walk and is its
// result.
using LiveRecordUntilFn = std::function<Result<bool>(RecNo, const Record&)>;
Status ForEachLiveUntil(Table& table, const LiveRecordUntilFn& each);
// A lenient walk for lookups that must not fail on a damaged table: a record
// it cannot read is passed over like a deleted one, and a count it cannot
// re-read is taken as an empty table. `each` answers true to go on, false to
// stop.
using ReadableRecordFn = std::function<bool(RecNo, const Record&)>;
void ForEachReadable(Table& table, const ReadableRecordFn& each);
// The live records themselves, in record order; with their numbers.
Result<std::vector<Record>> LiveRecords(Table& table);
Result<std::vector<std::pair<RecNo, Record>>> NumberedLiveRecords(Table& table);

// ---- One record changed under its lock --------------------------------------

// Makes record `n` current, locks it with REC_LOCK(seconds) (its wait, its
// status-bar text and, when refused, its box), reads it again under the lock
// (another station may have written it meanwhile), lets `change` alter it and
// writes it. A lock this station already held stays held; one taken here is
// let go whatever happens. A refused lock: its status (kLocked, kCancelled)
// and nothing written; an error of `change` or of the write: that status and
// nothing written.
using RecordChangeFn = std::function<Status(Record&)>;
Status ChangeRecord(OpenerContext& ctx, WorkArea& area, RecNo n, const RecordChangeFn& change,
                    int seconds = 5);
// The same for the area's current record (kNotFound at eof, nothing shown).
Status ChangeCurrent(OpenerContext& ctx, WorkArea& area, const RecordChangeFn& change,
                     int seconds = 5);

}  // namespace dodu::store

#endif  // DODU_STORE_RECORD_VALUES_H_
