// Table records as FieldValues, and the writes of one record under its lock.
// A field is read and put by its type through the store's record values
// (store/record_values.h), so that blank padding, numbers, dates and logicals
// are read one way whether a part takes a whole record here or one field there.
#ifndef DODU_DECLARATION_RECORD_FIELDS_H_
#define DODU_DECLARATION_RECORD_FIELDS_H_

#include <memory>
#include <string>
#include <vector>

#include "core/variables.h"
#include "declaration/settings_defaults.h"
#include "platform/status.h"

namespace dodu::store {
class Record;
class RecordLayout;
class WorkArea;
struct OpenerContext;
}  // namespace dodu::store

namespace dodu::declaration {

// Every field of the record (memo fields left out) as a FieldValue: character
// fields as stored (blank padded), numbers, dates, logicals.
FieldValues RecordFields(const store::Record& record);
// The same, read strictly: the first field whose bytes cannot be decoded fails
// the whole record (kCorrupt, as the record's typed getters). For loaders that
// must not go on with a part of a record.
Result<FieldValues> RecordValues(const store::Record& record);
// The record as variables (memo fields left out), as the computations read a
// row: character fields as stored, numbers, dates, logicals. Fails with the
// first field that cannot be read.
Result<core::VariableMap> RecordVariables(const store::Record& record);

// The same row kept by field slot: its names are the layout's, looked up
// without a map of its own, so that reading the thousands of rows of a folder's
// calculation builds no tree per row. Case-insensitive names, fixed types, as
// every Variables.
class RecordRow final : public core::Variables {
 public:
  // Fails with the first field that cannot be read.
  static Result<RecordRow> Of(const store::Record& record);

  bool Has(std::string_view name) const override;
  core::ValueType Type(std::string_view name) const override;
  const core::Value& Get(std::string_view name) const override;
  void Set(std::string_view name, core::Value value) override;

 private:
  // The slot of `name` when the row has a value there (not a memo field).
  const core::Value* Find(std::string_view name) const;

  std::shared_ptr<const store::RecordLayout> layout_;
  std::vector<core::Value> values_;  // by slot
  std::vector<bool> present_;        // by slot: false for a memo field
};
// Puts `fields` into `record`; names the layout lacks are skipped. kInvalid
// (record unchanged from that field on) when a value does not fit its field.
Status PutFields(store::Record& record, const FieldValues& fields);

// Finds the record of `terminal` in `area` by walking it (NRO_TERM, the
// per-terminal tables 42, 56 and 57). True when found: the area is on it.
Result<bool> SeekTerminal(store::WorkArea& area, const std::string& terminal);
// Writes `fields` into the current record under REC_LOCK(seconds); the lock is
// let go afterwards. The lock's status (after its box) when refused.
Status WriteCurrentFields(store::OpenerContext& ctx, store::WorkArea& area,
                          const FieldValues& fields, int seconds = 5);
// Appends a record holding `fields` under ADD_REC(seconds), then lets it go.
Status AppendFields(store::OpenerContext& ctx, store::WorkArea& area, const FieldValues& fields,
                    int seconds = 5);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_RECORD_FIELDS_H_
