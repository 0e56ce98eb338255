#include "declaration/record_fields.h"

#include <optional>
#include <variant>

#include "core/variables.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/rec_lock.h"
#include "store/workarea.h"

namespace dodu::declaration {

namespace {

// One field of the record as its value; memo fields have none (nullopt).
Result<std::optional<FieldData>> ReadField(const store::Record& record, const store::FieldSpec& f) {
  switch (f.type) {
    case store::FieldType::kChar: {
      DODU_ASSIGN_OR_RETURN(std::string v, record.GetText(f.name));
      return std::optional<FieldData>(std::move(v));
    }
    case store::FieldType::kNumeric: {
      DODU_ASSIGN_OR_RETURN(core::Decimal v, record.GetNumber(f.name));
      return std::optional<FieldData>(v);
    }
    case store::FieldType::kDate: {
      DODU_ASSIGN_OR_RETURN(core::Date v, record.GetDate(f.name));
      return std::optional<FieldData>(v);
    }
    case store::FieldType::kLogical: {
      DODU_ASSIGN_OR_RETURN(bool v, record.GetLogical(f.name));
      return std::optional<FieldData>(v);
    }
    case store::FieldType::kMemo:
      break;
  }
  return std::optional<FieldData>();
}

}  // namespace

FieldValues RecordFields(const store::Record& record) {
  FieldValues out;
  for (const store::FieldSpec& f : record.layout().fields()) {
    Result<std::optional<FieldData>> v = ReadField(record, f);
    if (v.ok() && *v) out.push_back({f.name, std::move(**v)});
  }
  return out;
}

Result<FieldValues> RecordValues(const store::Record& record) {
  FieldValues out;
  for (const store::FieldSpec& f : record.layout().fields()) {
    DODU_ASSIGN_OR_RETURN(std::optional<FieldData> v, ReadField(record, f));
    if (v) out.push_back({f.name, std::move(*v)});
  }
  return out;
}

Result<core::VariableMap> RecordVariables(const store::Record& record) {
  core::VariableMap row;
  for (const store::FieldSpec& f : record.layout().fields()) {
    DODU_ASSIGN_OR_RETURN(std::optional<FieldData> v, ReadField(record, f));
    if (v) row.Declare(f.name, std::move(*v));
  }
  return row;
}

Status PutFields(store::Record& record, const FieldValues& fields) {
  for (const FieldValue& f : fields) {
    if (record.layout().Find(f.name) == nullptr) continue;
    Status st;
    if (const auto* s = std::get_if<std::string>(&f.value))
      st = record.PutText(f.name, *s);
    else if (const auto* d = std::get_if<core::Decimal>(&f.value))
      st = record.PutNumber(f.name, *d);
    else if (const auto* t = std::get_if<core::Date>(&f.value))
      st = record.PutDate(f.name, *t);
    else if (const auto* b = std::get_if<bool>(&f.value))
      st = record.PutLogical(f.name, *b);
    DODU_RETURN_IF_ERROR(st);
  }
  return Status::Ok();
}

Result<bool> SeekTerminal(store::WorkArea& area, const std::string& terminal) {
  DODU_RETURN_IF_ERROR(area.Top());
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_ASSIGN_OR_RETURN(std::string term, r.GetTrimmed("NRO_TERM"));
    if (term == terminal) return true;
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return false;
}

namespace {

// Writes `fields` into the current record, which the caller has just locked,
// and lets the lock go. The record is read under the lock: another station may
// have written it meanwhile.
Status WriteLockedAndUnlock(store::WorkArea& area, const FieldValues& fields) {
  const store::RecNo n = area.recno();
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(PutFields(r, fields));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  return st;
}

}  // namespace

Status WriteCurrentFields(store::OpenerContext& ctx, store::WorkArea& area,
                          const FieldValues& fields, int seconds) {
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, seconds));
  return WriteLockedAndUnlock(area, fields);
}

Status AppendFields(store::OpenerContext& ctx, store::WorkArea& area, const FieldValues& fields,
                    int seconds) {
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, area, seconds));
  return WriteLockedAndUnlock(area, fields);
}

}  // namespace dodu::declaration
