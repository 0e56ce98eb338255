/*
 * Reads a store record as FieldValues, as variables or as a slot-indexed RecordRow, each field
 * decoded by store::ReadValue, and writes fields back under record locks. RecordFields skips a
 * field that cannot be read; the other readers fail on it. SeekTerminal puts a work area on a
 * terminal's record before WriteCurrentFields changes that record; AppendFields adds a new one
 * instead.
 */
#include "declaration/record_fields.h"

#include <optional>
#include <variant>

#include "core/variables.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/workarea.h"

namespace dodu::declaration {

FieldValues RecordFields(const store::Record& record) {
  FieldValues out;
  for (const store::FieldSlot& f : record.layout().slots()) {
    Result<std::optional<FieldData>> v = store::ReadValue(record, f);
    // A field that cannot be read, or that yields no value such as a memo field, is left out
    // silently, so the result can be shorter than the layout.
    if (v.ok() && *v) out.push_back({f.spec.name, std::move(**v)});
  }
  return out;
}

Result<FieldValues> RecordValues(const store::Record& record) {
  FieldValues out;
  for (const store::FieldSlot& f : record.layout().slots()) {
    DODU_ASSIGN_OR_RETURN(std::optional<FieldData> v, store::ReadValue(record, f));
    if (v) out.push_back({f.spec.name, std::move(*v)});
  }
  return out;
}

Result<core::VariableMap> RecordVariables(const store::Record& record) {
  core::VariableMap row;
  // By slot: the computations read every row several times a load, and a
  // field looked up by its name costs more than its decoding.
  for (const store::FieldSlot& f : record.layout().slots()) {
    DODU_ASSIGN_OR_RETURN(std::optional<FieldData> v, store::ReadValue(record, f));
    if (v) row.Declare(f.spec.name, std::move(*v));
  }
  return row;
}

Result<RecordRow> RecordRow::Of(const store::Record& record) {
  RecordRow row;
  row.layout_ = record.shared_layout();
  const std::vector<store::FieldSlot>& slots = record.layout().slots();
  row.values_.reserve(slots.size());
  row.present_.reserve(slots.size());
  for (const store::FieldSlot& f : slots) {
    DODU_ASSIGN_OR_RETURN(std::optional<FieldData> v, store::ReadValue(record, f));
    row.present_.push_back(v.has_value());
    // values_ and present_ get one entry per slot, holding a default Value where nothing was read,
    // so that an index from the layout's IndexOf addresses both vectors.
    row.values_.push_back(v ? std::move(*v) : core::Value());
  }
  return row;
}

const core::Value* RecordRow::Find(std::string_view name) const {
  if (!layout_) return nullptr;
  const std::optional<size_t> i = layout_->IndexOf(name);
  // A name the layout lacks, or a memo slot, gives nullptr; Get and Set turn that into an
  // unknown-variable error.
  return i && present_[*i] ? &values_[*i] : nullptr;
}

bool RecordRow::Has(std::string_view name) const { return Find(name) != nullptr; }

core::ValueType RecordRow::Type(std::string_view name) const { return core::TypeOf(Get(name)); }

const core::Value& RecordRow::Get(std::string_view name) const {
  const core::Value* v = Find(name);
  if (v == nullptr) core::ThrowUnknownVariable(name);
  return *v;
}

void RecordRow::Set(std::string_view name, core::Value value) {
  // Find is const and points into values_, which this row owns; the cast lets Set write through
  // that pointer.
  core::Value* v = const_cast<core::Value*>(Find(name));
  if (v == nullptr) core::ThrowUnknownVariable(name);
  // A value must keep the type already in its slot; for example, a number cannot replace a
  // character field.
  if (core::TypeOf(*v) != core::TypeOf(value))
    core::ThrowWrongType(name, core::TypeOf(*v), core::TypeOf(value));
  *v = std::move(value);
}

Status PutFields(store::Record& record, const FieldValues& fields) {
  for (const FieldValue& f : fields) {
    // Names missing from the layout are skipped. The first PutValue failure ends the loop, and the
    // fields put before it stay in the record.
    if (record.layout().Find(f.name) == nullptr) continue;
    DODU_RETURN_IF_ERROR(store::PutValue(record, f.name, f.value));
  }
  return Status::Ok();
}

Result<bool> SeekTerminal(store::WorkArea& area, const std::string& terminal) {
  // A linear walk from the top that compares the trimmed NRO_TERM, so padding does not matter;
  // when no record matches, the area is left at eof.
  DODU_RETURN_IF_ERROR(area.Top());
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_ASSIGN_OR_RETURN(std::string term, r.GetTrimmed("NRO_TERM"));
    if (term == terminal) return true;
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return false;
}

Status WriteCurrentFields(store::OpenerContext& ctx, store::WorkArea& area,
                          const FieldValues& fields, int seconds) {
  const store::RecNo n = area.recno();
  // Checked before the write: at eof there is no record and so no lock to let go.
  const bool at_record = !area.eof();
  Status st = store::ChangeCurrent(
      ctx, area, [&](store::Record& r) { return PutFields(r, fields); }, seconds);
  // The lock is let go afterwards, one this station held before included.
  if (at_record) area.table().UnlockRecord(n);
  return st;
}

Status AppendFields(store::OpenerContext& ctx, store::WorkArea& area, const FieldValues& fields,
                    int seconds) {
  // When the append fails, nothing is written or unlocked here; on success, recno is the new
  // record.
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, area, seconds));
  // The new record is left locked by the append: written under that lock, then let go.
  const store::RecNo n = area.recno();
  Status st = store::ChangeCurrent(
      ctx, area, [&](store::Record& r) { return PutFields(r, fields); }, seconds);
  area.table().UnlockRecord(n);
  return st;
}

}  // namespace dodu::declaration
