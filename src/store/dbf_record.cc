/*
 * Builds a RecordLayout from a field list that passed ValidateLayout (a slot with its byte offset
 * per field, and upper-case names sorted for binary search), and converts between field bytes and
 * values. Each Record getter or setter looks up its field by name without regard to case through
 * the layout, checks its type, then reads or replaces bytes of the record buffer at that slot's
 * offset. Setters replace exactly a field's width, so the buffer keeps the layout's record length.
 */
#include "store/dbf_record.h"

#include <algorithm>

#include "store/dbf_header.h"
#include "store/internal/dbf_format.h"

namespace dodu::store {
namespace {

// ASCII only; other bytes pass through unchanged.
char UpperNameChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Strips spaces and NULs from both ends; a field of only blanks gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Example: C(10), N(5,2) get slots at offsets 1 and 11 and a record length of 16. Validation has
// refused names that repeat in any case, so each upper-case key in by_name_ maps to exactly one
// index.
Result<RecordLayout> RecordLayout::Make(const Layout& fields) {
  DODU_RETURN_IF_ERROR(ValidateLayout(fields));
  RecordLayout l;
  l.fields_ = fields;
  size_t offset = 1;
  for (const FieldSpec& f : fields) {
    l.slots_.push_back({f, offset});
    offset += static_cast<size_t>(f.length);
  }
  l.record_length_ = offset;
  l.by_name_.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string upper = fields[i].name;
    for (char& c : upper) c = UpperNameChar(c);
    l.by_name_.emplace_back(std::move(upper), static_cast<uint32_t>(i));
  }
  std::sort(l.by_name_.begin(), l.by_name_.end());
  return l;
}

std::optional<size_t> RecordLayout::IndexOf(std::string_view name) const {
  // Field names are at most 10 characters (ValidateLayout).
  char upper[16];
  // Longer names cannot match any field and are refused without copying; up to 16 fit the buffer.
  if (name.size() > sizeof upper) return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) upper[i] = UpperNameChar(name[i]);
  const std::string_view key(upper, name.size());
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), key,
                             [](const std::pair<std::string, uint32_t>& e, std::string_view k) {
                               return std::string_view(e.first) < k;
                             });
  // lower_bound only gives the first entry not less than the key, so equality is checked too.
  if (it == by_name_.end() || it->first != key) return std::nullopt;
  return it->second;
}

const FieldSlot* RecordLayout::Find(std::string_view name) const {
  auto i = IndexOf(name);
  // The pointer points into slots_ and lives as long as this layout.
  return i ? &slots_[*i] : nullptr;
}

// All spaces, the first byte included: a blank flag, which ReadRecord accepts as a record.
std::string RecordLayout::BlankRecord() const { return std::string(record_length_, ' '); }

Result<core::Decimal> DecodeNumber(std::string_view bytes, const FieldSpec& spec) {
  std::string_view t = TrimBlanks(bytes);
  // An all-blank field decodes to a default Decimal instead of an error.
  if (t.empty()) return core::Decimal();
  auto d = core::Decimal::Parse(t);
  if (!d) return Status::Corrupt("field " + spec.name + ": \"" + std::string(t) + "\" is not a number");
  return *d;
}

Result<std::string> EncodeNumber(const core::Decimal& value, const FieldSpec& spec) {
  // ToField gives nothing when the value does not fit the width and decimals, which becomes
  // kInvalid showing N(length,decimals).
  auto text = value.ToField(spec.length, spec.decimals);
  if (!text)
    return Status::Invalid("field " + spec.name + ": " + value.ToString() + " does not fit N(" +
                           std::to_string(spec.length) + "," + std::to_string(spec.decimals) + ")");
  return *text;
}

Result<core::Date> DecodeDate(std::string_view bytes, const FieldSpec& spec) {
  if (TrimBlanks(bytes).empty()) return core::Date();
  // Only blankness is judged on trimmed bytes; FromDtos gets the field untrimmed.
  auto d = core::Date::FromDtos(bytes);
  if (!d) return Status::Corrupt("field " + spec.name + ": \"" + std::string(bytes) + "\" is not a date");
  return *d;
}

std::string EncodeDate(const core::Date& d) { return d.Dtos(); }

bool DecodeLogical(std::string_view bytes) {
  if (bytes.empty()) return false;
  char c = bytes[0];
  // Only the first byte counts; anything but T, t, Y or y, blank or '?' included, reads as false.
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

Result<std::optional<uint32_t>> DecodeMemoBlock(std::string_view bytes, const FieldSpec& spec) {
  std::string_view t = TrimBlanks(bytes);
  // Blank and zero both mean no block. Leading zeros are allowed: "0000000012" gives 12, while an
  // inner space as in "12 3" is kCorrupt.
  if (t.empty()) return std::optional<uint32_t>();
  uint64_t v = 0;
  for (char c : t) {
    // Checked before multiplying: v <= 429496729 keeps v * 10 + 9 within 64 bits, and a result
    // such as 4294967299 is caught by the next test.
    if (c < '0' || c > '9' || v > UINT32_MAX / 10)
      return Status::Corrupt("memo field " + spec.name + ": bad block number");
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return Status::Corrupt("memo field " + spec.name + ": bad block number");
  if (v == 0) return std::optional<uint32_t>();
  return std::optional<uint32_t>(static_cast<uint32_t>(v));
}

std::string EncodeMemoBlock(std::optional<uint32_t> block) {
  // Right-aligned in blanks: block 12 becomes eight spaces and "12". No block stays all blanks,
  // which decodes back to no block.
  std::string out(dbf::kMemoLength, ' ');
  if (!block) return out;
  std::string digits = std::to_string(*block);
  out.replace(out.size() - digits.size(), digits.size(), digits);
  return out;
}

Result<const FieldSlot*> Record::Slot(std::string_view field, std::optional<FieldType> type) const {
  const FieldSlot* s = layout_->Find(field);
  if (!s) return Status::NotFound("no field " + std::string(field));
  // A null `type` accepts a field of any type; otherwise a field of another type is kInvalid.
  if (type && s->spec.type != *type)
    return Status::Invalid("field " + s->spec.name + " is of type " +
                           std::string(1, static_cast<char>(s->spec.type)));
  return s;
}

Result<std::string_view> Record::Raw(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, std::nullopt));
  // A view into this record's own buffer, not a copy, so it must not outlive the Record.
  return std::string_view(bytes_).substr(s->offset, static_cast<size_t>(s->spec.length));
}

Result<std::string> Record::GetText(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kChar));
  return bytes_.substr(s->offset, static_cast<size_t>(s->spec.length));
}

// Only trailing spaces go; leading ones stay, and an all-blank field gives "".
Result<std::string> Record::GetTrimmed(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(std::string t, GetText(field));
  size_t e = t.find_last_not_of(' ');
  t.resize(e == std::string::npos ? 0 : e + 1);
  return t;
}

Result<core::Decimal> Record::GetNumber(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kNumeric));
  return DecodeNumber(std::string_view(bytes_).substr(s->offset, s->spec.length), s->spec);
}

Result<core::Date> Record::GetDate(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kDate));
  return DecodeDate(std::string_view(bytes_).substr(s->offset, s->spec.length), s->spec);
}

Result<bool> Record::GetLogical(std::string_view field) const {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kLogical));
  return DecodeLogical(std::string_view(bytes_).substr(s->offset, s->spec.length));
}

Status Record::PutRaw(std::string_view field, std::string_view bytes) {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, std::nullopt));
  // Raw bytes must match the width exactly: no padding or cutting here, unlike PutText.
  if (bytes.size() != static_cast<size_t>(s->spec.length))
    return Status::Invalid("field " + s->spec.name + ": " + std::to_string(bytes.size()) +
                           " bytes for a field of " + std::to_string(s->spec.length));
  bytes_.replace(s->offset, bytes.size(), bytes);
  return Status::Ok();
}

Status Record::PutText(std::string_view field, std::string_view text) {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kChar));
  // Longer text is cut to the width and shorter text padded with spaces: "AB" in C(5) becomes "AB
  // ".
  std::string padded(text.substr(0, static_cast<size_t>(s->spec.length)));
  padded.resize(static_cast<size_t>(s->spec.length), ' ');
  bytes_.replace(s->offset, padded.size(), padded);
  return Status::Ok();
}

Status Record::PutNumber(std::string_view field, const core::Decimal& value) {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kNumeric));
  // A value that does not fit returns before bytes_ is touched, so the field keeps its old bytes.
  DODU_ASSIGN_OR_RETURN(std::string text, EncodeNumber(value, s->spec));
  bytes_.replace(s->offset, text.size(), text);
  return Status::Ok();
}

Status Record::PutDate(std::string_view field, const core::Date& value) {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kDate));
  bytes_.replace(s->offset, dbf::kDateLength, EncodeDate(value));
  return Status::Ok();
}

Status Record::PutLogical(std::string_view field, bool value) {
  DODU_ASSIGN_OR_RETURN(const FieldSlot* s, Slot(field, FieldType::kLogical));
  bytes_[s->offset] = value ? 'T' : 'F';
  return Status::Ok();
}

}  // namespace dodu::store
