/*
 * Compile resolves a Column against one record layout once, so drawing a row needs no name
 * lookups. The display side is one of three things: the column's own text callback, a plain field
 * slot formatted by its type, or a compiled character key expression passed through the mask.
 * Compile also resolves the edit slot and fixes the cell width from a blank record and the
 * heading. Display then gives every row the same width, while Get and Set read and write only
 * through the edit slot.
 */
#include "entry/profile_column.h"

#include <algorithm>

#include "core/picture.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

// Cuts or pads with spaces to exactly `width`: "ABCDE" at 3 gives "ABC", and "AB" at 4 gives "AB
// ".
std::string Fit(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(width);
  s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

// store::ReadValue answers no value for a memo, and that case becomes the error instead of an
// empty edit value.
Result<screen::EditValue> FieldValue(const store::Record& record, std::string_view field) {
  DODU_ASSIGN_OR_RETURN(std::optional<core::Value> v, store::ReadValue(record, field));
  if (v) return std::move(*v);
  return Status::Invalid(std::string(field) + ": a memo field is not edited in a cell");
}

// Each field type has its own formatter and its own default for an unreadable value; a memo (or
// any unlisted type) shows as blanks the field's length.
std::string FormatField(const store::Record& record, const store::FieldSpec& spec,
                        std::string_view mask) {
  core::Picture pic = core::Picture::Parse(mask);
  switch (spec.type) {
    case store::FieldType::kNumeric:
      return pic.FormatNumber(store::NumberOr(record, spec.name), {spec.length, spec.decimals});
    case store::FieldType::kDate:
      return pic.FormatDate(store::DateOr(record, spec.name));
    case store::FieldType::kLogical:
      return pic.FormatLogical(store::LogicalOr(record, spec.name));
    case store::FieldType::kChar:
      return pic.FormatText(store::TextOr(record, spec.name));
    case store::FieldType::kMemo:
      break;
  }
  return std::string(spec.length, ' ');
}

Result<CompiledColumn> CompiledColumn::Compile(const Column& column,
                                               std::shared_ptr<const store::RecordLayout> layout) {
  CompiledColumn c;
  c.column_ = column;
  c.layout_ = layout;
  // A display expression that names a field exactly uses that field's slot and keeps its type;
  // anything else is compiled and must give text, so a numeric expression such as a bare sum is
  // refused here.
  if (column.text) {
    // Computed: nothing of the layout to compile, and nothing to edit.
  } else if ((c.display_slot_ = layout->Find(column.expression)) == nullptr) {
    DODU_ASSIGN_OR_RETURN(store::KeyExpr e,
                          store::KeyExpr::Compile(column.expression, layout->fields()));
    if (e.type() != store::KeyType::kCharacter) {
      return Status::Invalid(column.expression + ": a display expression must give text");
    }
    c.expr_ = std::move(e);
  }
  // A computed column never gets an edit slot, even with a field named, so it stays show-only.
  if (!column.field.empty() && !column.text) {
    c.edit_slot_ = layout->Find(column.field);
    if (c.edit_slot_ == nullptr) return Status::Invalid(column.field + ": no such field to edit");
  }
  store::Record blank = store::Record::Blank(layout);
  // width_ is zeroed first so that Display returns the unpadded sample; the width is then the
  // longer of the sample and the heading, e.g. a 14-character sample under a 5-character heading
  // gives 14.
  c.width_ = 0;
  std::string sample = c.Display(blank);
  c.width_ =
      std::max<int>(static_cast<int>(sample.size()), static_cast<int>(column.heading.size()));
  return c;
}

std::string CompiledColumn::Display(const store::Record& record) const {
  std::string text;
  if (column_.text) {
    text = column_.text(record);
  } else if (display_slot_ != nullptr) {
    text = FormatField(record, display_slot_->spec, column_.mask);
  } else {
    text = core::Transform(expr_->EvaluateImage(record.bytes()), column_.mask);
  }
  // Only the sampling call inside Compile sees width_ at zero; every later call is cut or padded
  // to the fixed width.
  return width_ == 0 ? text : Fit(std::move(text), width_);
}

Result<screen::EditValue> CompiledColumn::Get(const store::Record& record) const {
  if (edit_slot_ == nullptr) return Status::Invalid(column_.heading + ": the column only shows");
  // Get and Set use the edit field's name, which can differ from what the column displays.
  return FieldValue(record, edit_slot_->spec.name);
}

Status CompiledColumn::Set(store::Record& record, const screen::EditValue& value) const {
  if (edit_slot_ == nullptr) return Status::Invalid(column_.heading + ": the column only shows");
  return store::PutValue(record, edit_slot_->spec.name, value);
}

}  // namespace dodu::entry
