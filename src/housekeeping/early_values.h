// Reading the check's input: a field by name from a row or from the
// declaration, absent or of another type reading as empty (blank text, 0, the
// blank date), so that a check never fails on a record of an older layout.
#ifndef DODU_HOUSEKEEPING_EARLY_VALUES_H_
#define DODU_HOUSEKEEPING_EARLY_VALUES_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "housekeeping/findings.h"

namespace dodu::housekeeping::early {

// Fields looked up in several maps, the first that has the name answering.
class Fields {
 public:
  Fields(std::initializer_list<const core::VariableMap*> maps) : maps_(maps) {}
  // The text trimmed of blanks at both ends.
  std::string Text(std::string_view name) const;
  core::Decimal Number(std::string_view name) const;
  core::Date DateOf(std::string_view name) const;
  bool Blank(std::string_view name) const { return Text(name).empty(); }

 private:
  const core::Value* Find(std::string_view name) const;
  std::vector<const core::VariableMap*> maps_;
};

// The declaration as the checks read it: the computations' figures first,
// then the declaration record, then the register record.
inline Fields Declaration(const CheckInput& in) {
  return Fields{&in.figures, &in.declaration, &in.taxpayer};
}
inline Fields Row(const InputRow& row) { return Fields{&row.fields}; }

// "@E 999,999.99" trimmed: the amounts in the findings' texts.
std::string Amount(const core::Decimal& value);
// The first `width` characters of `text` (UTF-8 aware), trimmed.
std::string Head(std::string_view text, size_t width);

}  // namespace dodu::housekeeping::early

#endif  // DODU_HOUSEKEEPING_EARLY_VALUES_H_
