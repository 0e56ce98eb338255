/*
 * Reads and writes record fields and walks the live records of a table. The *Or readers return a
 * fallback instead of an error. ReadValue decodes a field's raw bytes by its type, and PutValue
 * writes a value through the matching typed setter. The ForEach walkers read record numbers 1 to a
 * freshly refreshed count and skip deleted records. ChangeCurrent and ChangeRecord rewrite a
 * record under a record lock, taking the lock only when the area does not already hold it.
 */
#include "store/record_values.h"

#include <variant>

#include "core/text_helpers.h"
#include "store/opener_context.h"
#include "store/rec_lock.h"
#include "store/table.h"
#include "store/workarea.h"

namespace dodu::store {

// Any read failure, whether a missing field, a wrong type or unreadable bytes, yields the fallback
// rather than a status.
std::string TextOr(const Record& r, std::string_view field, std::string_view fallback) {
  Result<std::string> v = r.GetText(field);
  return v.ok() ? std::move(*v) : std::string(fallback);
}

std::string TrimmedOr(const Record& r, std::string_view field, std::string_view fallback) {
  Result<std::string> v = r.GetTrimmed(field);
  return v.ok() ? std::move(*v) : std::string(fallback);
}

std::string StrippedOr(const Record& r, std::string_view field, std::string_view fallback) {
  Result<std::string> v = r.GetText(field);
  return v.ok() ? core::Trimmed(*v) : std::string(fallback);
}

core::Decimal NumberOr(const Record& r, std::string_view field, core::Decimal fallback) {
  Result<core::Decimal> v = r.GetNumber(field);
  return v.ok() ? *v : fallback;
}

// This uses ToScaled's default rounding, while WholeOr truncates, so 2.7 becomes 2 in WholeOr.
int IntOr(const Record& r, std::string_view field, int fallback) {
  Result<core::Decimal> v = r.GetNumber(field);
  return v.ok() ? static_cast<int>(v->ToScaled(0)) : fallback;
}

int64_t WholeOr(const Record& r, std::string_view field, int64_t fallback) {
  Result<core::Decimal> v = r.GetNumber(field);
  return v.ok() ? v->ToScaled(0, core::Rounding::kTruncate) : fallback;
}

core::Date DateOr(const Record& r, std::string_view field, core::Date fallback) {
  Result<core::Date> v = r.GetDate(field);
  return v.ok() ? *v : fallback;
}

bool LogicalOr(const Record& r, std::string_view field, bool fallback) {
  Result<bool> v = r.GetLogical(field);
  return v.ok() ? *v : fallback;
}

// A field absent from the layout counts as a default Decimal. A field that is present but
// unreadable still returns the read error.
Result<core::Decimal> NumberIfPresent(const Record& r, std::string_view field) {
  if (r.layout().Find(field) == nullptr) return core::Decimal();
  return r.GetNumber(field);
}

Result<std::string> TextIfPresent(const Record& r, std::string_view field) {
  if (r.layout().Find(field) == nullptr) return std::string();
  return r.GetText(field);
}

Result<std::optional<core::Value>> ReadValue(const Record& r, std::string_view field) {
  const FieldSlot* slot = r.layout().Find(field);
  if (slot == nullptr) return Status::NotFound("no field " + std::string(field));
  return ReadValue(r, *slot);
}

// The field is sliced at its layout offset and length. Character fields come back with their
// padding, and memo fields come back as an empty optional.
Result<std::optional<core::Value>> ReadValue(const Record& r, const FieldSlot& slot) {
  const std::string_view bytes =
      std::string_view(r.bytes()).substr(slot.offset, static_cast<size_t>(slot.spec.length));
  switch (slot.spec.type) {
    case FieldType::kChar:
      return std::optional<core::Value>(std::string(bytes));
    case FieldType::kNumeric: {
      DODU_ASSIGN_OR_RETURN(core::Decimal v, DecodeNumber(bytes, slot.spec));
      return std::optional<core::Value>(v);
    }
    case FieldType::kDate: {
      DODU_ASSIGN_OR_RETURN(core::Date v, DecodeDate(bytes, slot.spec));
      return std::optional<core::Value>(v);
    }
    case FieldType::kLogical:
      return std::optional<core::Value>(DecodeLogical(bytes));
    case FieldType::kMemo:
      break;
  }
  return std::optional<core::Value>();
}

// Any value that is not text, a number or a date is written as a logical.
Status PutValue(Record& r, std::string_view field, const core::Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return r.PutText(field, *s);
  if (const auto* d = std::get_if<core::Decimal>(&value)) return r.PutNumber(field, *d);
  if (const auto* t = std::get_if<core::Date>(&value)) return r.PutDate(field, *t);
  return r.PutLogical(field, std::get<bool>(value));
}

// The first error, from a read or from the callback, stops the walk and is returned.
Status ForEachLive(Table& table, const LiveRecordFn& each) {
  DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(Record r, table.Read(RecNo{i}));
    if (r.deleted()) continue;
    DODU_RETURN_IF_ERROR(each(RecNo{i}, r));
  }
  return Status::Ok();
}

// The callback returns false to stop early, which still counts as success.
Status ForEachLiveUntil(Table& table, const LiveRecordUntilFn& each) {
  DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(Record r, table.Read(RecNo{i}));
    if (r.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(bool go_on, each(RecNo{i}, r));
    if (!go_on) break;
  }
  return Status::Ok();
}

// Errors are ignored here: a failed count walks nothing, and an unreadable record is skipped like
// a deleted one.
void ForEachReadable(Table& table, const ReadableRecordFn& each) {
  Result<uint32_t> count = table.RefreshCount();
  for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
    Result<Record> r = table.Read(RecNo{i});
    if (!r.ok() || r->deleted()) continue;
    if (!each(RecNo{i}, *r)) break;
  }
}

Status ForEachLive(WorkArea& area, const LiveRecordFn& each) {
  return ForEachLive(area.table(), each);
}

Result<std::vector<Record>> LiveRecords(Table& table) {
  std::vector<Record> out;
  DODU_RETURN_IF_ERROR(ForEachLive(table, [&](RecNo, const Record& r) {
    out.push_back(r);
    return Status::Ok();
  }));
  return out;
}

Result<std::vector<std::pair<RecNo, Record>>> NumberedLiveRecords(Table& table) {
  std::vector<std::pair<RecNo, Record>> out;
  DODU_RETURN_IF_ERROR(ForEachLive(table, [&](RecNo n, const Record& r) {
    out.emplace_back(n, r);
    return Status::Ok();
  }));
  return out;
}

Status ChangeCurrent(OpenerContext& ctx, WorkArea& area, const RecordChangeFn& change,
                     int seconds) {
  const RecNo n = area.recno();
  // The lock is taken only when not already held, so a lock the caller holds is neither taken
  // again nor released here.
  const bool held = !area.eof() && n.value != 0 && area.table().HoldsRecordLock(n);
  if (!held) DODU_RETURN_IF_ERROR(REC_LOCK(ctx, area, seconds));
  Status st = [&]() -> Status {
    // Read again under the lock: another station may have written it meanwhile.
    DODU_ASSIGN_OR_RETURN(Record r, area.Current());
    DODU_RETURN_IF_ERROR(change(r));
    return area.WriteCurrent(r);
  }();
  // Only a lock taken here is released, even when the change or the write failed.
  if (!held) area.table().UnlockRecord(n);
  return st;
}

Status ChangeRecord(OpenerContext& ctx, WorkArea& area, RecNo n, const RecordChangeFn& change,
                    int seconds) {
  // A failed move returns before any lock is taken.
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  return ChangeCurrent(ctx, area, change, seconds);
}

}  // namespace dodu::store
