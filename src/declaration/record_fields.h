// Table records as FieldValues, and the writes of one record under its lock.
// A field is read and put by its type through the store's record values
// (store/record_values.h), so that blank padding, numbers, dates and logicals
// are read one way whether a part takes a whole record here or one field there.
#ifndef DODU_DECLARATION_RECORD_FIELDS_H_
#define DODU_DECLARATION_RECORD_FIELDS_H_

#include <string>

#include "declaration/settings_defaults.h"
#include "platform/status.h"

namespace dodu::core {
class VariableMap;
}  // namespace dodu::core

namespace dodu::store {
class Record;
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
