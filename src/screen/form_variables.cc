/*
 * Provides two VariableStore implementations. MapVariableStore keeps values in a map searched by
 * string_view and refuses a Set of an unknown name or another variant alternative.
 * DeclarationVariables looks in the core::Variables first and falls back to its local map for
 * names the declaration lacks.
 */
#include "screen/form_variables.h"

#include "core/variables.h"

namespace dodu::screen {

Result<EditValue> MapVariableStore::Get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return Status::NotFound("variable " + std::string(name));
  return it->second;
}

Status MapVariableStore::Set(std::string_view name, const EditValue& value) {
  auto it = vars_.find(name);
  if (it == vars_.end()) return Status::NotFound("variable " + std::string(name));
  // The kind check compares variant alternatives by index.
  if (it->second.index() != value.index()) {
    return Status::Invalid("variable " + std::string(name) + ": value of another kind");
  }
  it->second = value;
  return Status::Ok();
}

Result<EditValue> DeclarationVariables::Get(std::string_view name) const {
  if (vars_.Has(name)) return vars_.Get(name);
  return local_.Get(name);
}

Status DeclarationVariables::Set(std::string_view name, const EditValue& value) {
  if (!vars_.Has(name)) return local_.Set(name, value);
  // The declaration's type and the value's kind are compared as integers, so the two enums must
  // number their kinds alike.
  if (static_cast<int>(vars_.Type(name)) != static_cast<int>(KindOf(value))) {
    return Status::Invalid("variable " + std::string(name) + " is of another kind");
  }
  vars_.Set(name, value);
  return Status::Ok();
}

}  // namespace dodu::screen
