/*
 * Keeps named values of four kinds (text, Decimal, Date, logical) in a map keyed by the
 * upper-cased name, so names match whatever their ASCII case. Declare is the only way to add a
 * name. Get and Set need the name to exist, and Set and the typed readers need the stored kind to
 * match; each failure throws std::logic_error with the name and both kinds. The typed readers of
 * Variables use nothing but its Get, so they check the same way for any store that provides Get.
 */
#include "core/variables.h"

#include <stdexcept>

namespace dodu::core {

// This cast depends on ValueType listing its kinds in the same order as Value's alternatives.
ValueType TypeOf(const Value& v) { return static_cast<ValueType>(v.index()); }

const char* ValueTypeName(ValueType t) {
  switch (t) {
    case ValueType::kText: return "text";
    case ValueType::kNumber: return "number";
    case ValueType::kDate: return "date";
    case ValueType::kLogical: return "logical";
  }
  // Reached only for a value outside the four enumerators, such as an integer cast to ValueType.
  return "?";
}

Value EmptyValue(ValueType t) {
  switch (t) {
    case ValueType::kText: return std::string();
    case ValueType::kNumber: return Decimal();
    case ValueType::kDate: return Date();
    case ValueType::kLogical: return false;
  }
  return std::string();
}

void ThrowUnknownVariable(std::string_view name) {
  throw std::logic_error("no variable named " + std::string(name));
}

void ThrowWrongType(std::string_view name, ValueType is, ValueType asked) {
  throw std::logic_error("variable " + std::string(name) + " is " + ValueTypeName(is) +
                         ", used as " + ValueTypeName(asked));
}

// Example: "qMes" and "QMES" both become the key "QMES". Bytes outside a-z stay as they are,
// including cp850 accented letters.
std::string VariableKey(std::string_view name) {
  std::string k(name);
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return k;
}

namespace {

template <typename T>
const T& Typed(const Variables& vars, std::string_view name, ValueType asked) {
  const Value& v = vars.Get(name);
  // get_if gives null for any other alternative. A mismatch therefore goes to the throw and never
  // reads the value as the wrong kind.
  if (const T* p = std::get_if<T>(&v)) return *p;
  ThrowWrongType(name, TypeOf(v), asked);
}

}  // namespace

const std::string& Variables::Text(std::string_view name) const {
  return Typed<std::string>(*this, name, ValueType::kText);
}
const Decimal& Variables::Number(std::string_view name) const {
  return Typed<Decimal>(*this, name, ValueType::kNumber);
}
const Date& Variables::DateOf(std::string_view name) const {
  return Typed<Date>(*this, name, ValueType::kDate);
}
bool Variables::Logical(std::string_view name) const {
  return Typed<bool>(*this, name, ValueType::kLogical);
}

void VariableMap::Declare(std::string_view name, Value initial) {
  // One descent: a new name goes in at once, its value moved only then.
  auto [it, added] = values_.try_emplace(VariableKey(name), std::move(initial));
  if (added) return;
  // Redeclaring keeps the name's kind. A value of the same kind replaces the old one; a different
  // kind throws and leaves the old value in place.
  if (TypeOf(it->second) != TypeOf(initial)) ThrowWrongType(name, TypeOf(it->second), TypeOf(initial));
  it->second = std::move(initial);
}

bool VariableMap::Has(std::string_view name) const { return values_.count(VariableKey(name)) > 0; }

ValueType VariableMap::Type(std::string_view name) const { return TypeOf(Get(name)); }

const Value& VariableMap::Get(std::string_view name) const {
  auto it = values_.find(VariableKey(name));
  // An unknown name throws instead of being added, because only Declare creates entries.
  if (it == values_.end()) ThrowUnknownVariable(name);
  return it->second;
}

void VariableMap::Set(std::string_view name, Value value) {
  auto it = values_.find(VariableKey(name));
  if (it == values_.end()) ThrowUnknownVariable(name);
  // A value of another kind throws, and the stored value stays unchanged.
  if (TypeOf(it->second) != TypeOf(value)) ThrowWrongType(name, TypeOf(it->second), TypeOf(value));
  it->second = std::move(value);
}

}  // namespace dodu::core
