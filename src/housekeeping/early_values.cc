/*
 * Reads named fields for the checks from one or more variable maps, taken in order, and the first
 * map holding the name answers. A missing name, or a value of another alternative, yields blank
 * text, a default Decimal or a default Date. Amount and Head format figures and text for the
 * findings.
 */
#include "housekeeping/early_values.h"

#include "core/codepage.h"
#include "core/picture.h"

namespace dodu::housekeeping::early {
namespace {

// Strips spaces and NUL bytes from both ends, so a field made only of them becomes empty.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Null map pointers are skipped; the result points into the map, so it stays valid only while that
// map lives.
const core::Value* Fields::Find(std::string_view name) const {
  for (const core::VariableMap* m : maps_) {
    if (m != nullptr && m->Has(name)) return &m->Get(name);
  }
  return nullptr;
}

std::string Fields::Text(std::string_view name) const {
  const core::Value* v = Find(name);
  if (v == nullptr || !std::holds_alternative<std::string>(*v)) return "";
  return std::string(TrimBlanks(std::get<std::string>(*v)));
}

core::Decimal Fields::Number(std::string_view name) const {
  const core::Value* v = Find(name);
  if (v == nullptr || !std::holds_alternative<core::Decimal>(*v)) return core::Decimal();
  return std::get<core::Decimal>(*v);
}

core::Date Fields::DateOf(std::string_view name) const {
  const core::Value* v = Find(name);
  if (v == nullptr || !std::holds_alternative<core::Date>(*v)) return core::Date();
  return std::get<core::Date>(*v);
}

std::string Amount(const core::Decimal& value) {
  return std::string(TrimBlanks(core::Transform(value, "@E 999,999.99")));
}

std::string Head(std::string_view text, size_t width) {
  // Stored text is code page 850: one byte a character.
  return core::Cp850ToUtf8(TrimBlanks(text.substr(0, width)));
}

}  // namespace dodu::housekeeping::early
