/*
 * Checks table layouts, turns a header value into its on-disk bytes and reads those bytes back.
 * ValidateLayout keeps the keys of layouts that already passed CheckLayout in one process-wide set
 * behind a mutex, so a layout seen before skips the per-field checks. EncodeDbfHeader validates
 * first, fills header_length and record_length, then writes the fixed part, one descriptor per
 * field and the terminator. Every decode begins with PeekDbfHeaderLength and DecodeFirstBytes.
 * DecodeDbfHeader then walks the descriptors up to the terminator, checking each as CheckField
 * does, while DecodeDbfHeaderOfKnownFields takes the fields it is given and only checks that their
 * lengths add up to the header's record length.
 */
#include "store/dbf_header.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/internal/dbf_bytes.h"
#include "store/internal/dbf_format.h"
#include "store/internal/routine_helpers.h"

namespace dodu::store {
namespace {

using internal::GetLe16;
using internal::GetLe32;
using internal::GetU8;
using internal::PutLe16;
using internal::PutLe32;
using internal::PutU8;
using internal::Upper;

// Returns kInvalid naming the field at the first rule it breaks: a name of 1 to kMaxNameLength
// ASCII letters, digits or underscores, then the length and decimals its type allows.
Status CheckField(const FieldSpec& f) {
  auto bad = [&](const std::string& why) {
    return Status::Invalid("field " + f.name + ": " + why);
  };
  if (f.name.empty() || f.name.size() > dbf::kMaxNameLength) return bad("name of 1 to 10 characters");
  for (char c : f.name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return bad("name of letters, digits and _");
  switch (f.type) {
    case FieldType::kChar:
      if (f.length < 1 || f.length > dbf::kMaxCharLength) return bad("text length out of range");
      if (f.decimals != 0) return bad("text field with decimals");
      break;
    case FieldType::kNumeric:
      if (f.length < 1 || f.length > dbf::kMaxNumericLength) return bad("numeric width 1..20");
      // Decimals must leave at least two places of the width: N(5,2) passes (2 <= 3), N(3,2) fails
      // (2 > 1), and N(1,0) passes because zero decimals skip the width test.
      if (f.decimals < 0 || f.decimals > 8 || (f.decimals > 0 && f.decimals > f.length - 2))
        return bad("decimals do not fit the width");
      break;
    case FieldType::kDate:
      if (f.length != dbf::kDateLength || f.decimals != 0) return bad("a date takes 8 characters");
      break;
    case FieldType::kLogical:
      if (f.length != dbf::kLogicalLength || f.decimals != 0) return bad("a logical takes 1 character");
      break;
    case FieldType::kMemo:
      if (f.length != dbf::kMemoLength || f.decimals != 0) return bad("a memo takes 10 characters");
      break;
    // A FieldType value outside the five handled cases.
    default:
      return bad("unknown type");
  }
  return Status::Ok();
}

}  // namespace

bool DbfHeader::has_memo() const {
  for (const FieldSpec& f : fields)
    if (f.type == FieldType::kMemo) return true;
  return false;
}

namespace {

// The whole check of a layout (ValidateLayout below).
Status CheckLayout(const Layout& layout) {
  // The first field whose name an earlier one has (any case): sorting the
  // names once is cheaper than a set of them, for tables of hundreds of fields.
  std::vector<std::pair<std::string, size_t>> names;
  // Sorting pairs of (upper-case name, index) puts equal names next to each other with the earlier
  // index first, so names[i].second on a match is the later duplicate's index. Fields a, b, B, A
  // give (A,0),(A,3),(B,1),(B,2), and repeated becomes min(3,2) = 2.
  names.reserve(layout.size());
  for (size_t i = 0; i < layout.size(); ++i) names.emplace_back(Upper(layout[i].name), i);
  std::sort(names.begin(), names.end());
  // layout.size() matches no index, so it means no name repeats.
  size_t repeated = layout.size();
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) repeated = std::min(repeated, names[i].second);
  }
  // 1 counts the record's first byte, which comes before the fields (displacements and slot
  // offsets also start at 1).
  size_t record_length = 1;
  for (size_t i = 0; i < layout.size(); ++i) {
    const FieldSpec& f = layout[i];
    DODU_RETURN_IF_ERROR(CheckField(f));
    // CheckField runs first, so a field at or before the repeated one that breaks its own rules is
    // reported instead of the repetition.
    if (i == repeated) return Status::Invalid("field " + f.name + " repeated");
    record_length += static_cast<size_t>(f.length);
  }
  if (record_length > dbf::kMaxRecordLength) return Status::Invalid("record longer than 65535 bytes");
  return Status::Ok();
}

// Every field of a layout as it is given (name, type, length, decimals), in
// a few bytes each: the key of the layouts found valid before.
std::string LayoutKey(const Layout& layout) {
  // Each field adds its name's length as one byte, the name as given (not upper-cased, so "name"
  // and "NAME" are different keys), the type byte and the two ints as raw bytes; the length byte
  // keeps neighbouring names from running together.
  std::string key;
  key.reserve(layout.size() * 16);
  for (const FieldSpec& f : layout) {
    key.push_back(static_cast<char>(f.name.size()));
    key.append(f.name);
    key.push_back(static_cast<char>(f.type));
    const int parts[] = {f.length, f.decimals};
    key.append(reinterpret_cast<const char*>(parts), sizeof parts);
  }
  return key;
}

// The layouts of the process found valid: the same few dozen tables are made
// again and again (the work copies of every declaration loaded), each of
// hundreds of fields.
class ValidLayouts {
 public:
  // Has and Add take the same mutex. Two threads may both miss and both check the same layout; the
  // second Add inserts an equal key, which the set ignores.
  bool Has(const std::string& key) {
    std::lock_guard<std::mutex> hold(mutex_);
    return valid_.count(key) > 0;
  }
  void Add(std::string key) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Once kMost keys are held the whole set is dropped rather than evicting one; a dropped layout
    // is simply checked again on its next use.
    if (valid_.size() >= kMost) valid_.clear();
    valid_.insert(std::move(key));
  }

 private:
  static constexpr size_t kMost = 256;
  std::mutex mutex_;
  std::unordered_set<std::string> valid_;
};

ValidLayouts& Valid() {
  // Built on the first call (thread-safe for a function-local static) and never deleted, so it
  // outlives other static objects during exit.
  static ValidLayouts* valid = new ValidLayouts();
  return *valid;
}

}  // namespace

Status ValidateLayout(const Layout& layout) {
  // These two checks run on every call, before the cache, so they never depend on it.
  if (layout.empty()) return Status::Invalid("a table needs at least one field");
  if (layout.size() > dbf::kMaxFields) return Status::Invalid("too many fields");
  std::string key = LayoutKey(layout);
  if (Valid().Has(key)) return Status::Ok();
  DODU_RETURN_IF_ERROR(CheckLayout(layout));
  Valid().Add(std::move(key));
  return Status::Ok();
}

// Example: fields C(10), N(5,2) and D give record_length 1 + 10 + 5 + 8 = 24 and header_length
// kHeaderSize + 3 * kDescriptorSize + 1, the last byte being the terminator.
Result<std::string> EncodeDbfHeader(DbfHeader& h) {
  DODU_RETURN_IF_ERROR(ValidateLayout(h.fields));
  size_t header_length = dbf::kHeaderSize + dbf::kDescriptorSize * h.fields.size() + 1;
  size_t record_length = 1;
  for (const FieldSpec& f : h.fields) record_length += static_cast<size_t>(f.length);
  h.header_length = static_cast<uint16_t>(header_length);
  h.record_length = static_cast<uint16_t>(record_length);

  // Zero-filled, so reserved bytes and the unused tail of each name slot are NUL; the decoder cuts
  // names at the first NUL.
  std::string out(header_length, '\0');
  PutU8(out, dbf::kOffVersion, h.version);
  // The year byte holds years 1900..2155: 2024 stores 124, and anything before 1900 or after 2155
  // is clamped to 0 or 255. Month and day are stored as given.
  int year = h.update_year - 1900;
  PutU8(out, dbf::kOffUpdateYear, static_cast<uint8_t>(year < 0 ? 0 : (year > 255 ? 255 : year)));
  PutU8(out, dbf::kOffUpdateMonth, static_cast<uint8_t>(h.update_month));
  PutU8(out, dbf::kOffUpdateDay, static_cast<uint8_t>(h.update_day));
  PutLe32(out, dbf::kOffRecordCount, h.record_count);
  PutLe16(out, dbf::kOffHeaderLength, h.header_length);
  PutLe16(out, dbf::kOffRecordLength, h.record_length);
  PutLe32(out, dbf::kOffGeneration, h.generation);
  PutU8(out, dbf::kOffLanguageDriver, h.language_driver);

  size_t pos = dbf::kHeaderSize;
  uint32_t displacement = 1;
  for (const FieldSpec& f : h.fields) {
    // Names are always written in upper case, whatever case the layout used.
    std::string name = Upper(f.name);
    out.replace(pos + dbf::kDescName, name.size(), name);
    PutU8(out, pos + dbf::kDescType, static_cast<uint8_t>(f.type));
    // The field's offset inside the record: 1 for the first field, then the sum of the lengths
    // before it.
    PutLe32(out, pos + dbf::kDescDisplacement, displacement);
    if (f.type == FieldType::kChar) {
      // Text longer than 255: low byte in the length, high byte in the decimals.
      PutU8(out, pos + dbf::kDescLength, static_cast<uint8_t>(f.length & 0xFF));
      PutU8(out, pos + dbf::kDescDecimals, static_cast<uint8_t>(f.length >> 8));
    } else {
      PutU8(out, pos + dbf::kDescLength, static_cast<uint8_t>(f.length));
      PutU8(out, pos + dbf::kDescDecimals, static_cast<uint8_t>(f.decimals));
    }
    displacement += static_cast<uint32_t>(f.length);
    pos += dbf::kDescriptorSize;
  }
  PutU8(out, pos, dbf::kTerminator);
  return out;
}

Result<uint16_t> PeekDbfHeaderLength(std::string_view first32, const std::string& path) {
  // The length is read before the size test; GetLe16 gives nothing when the bytes are too short,
  // and either case is kCorrupt.
  auto len = GetLe16(first32, dbf::kOffHeaderLength);
  if (first32.size() < dbf::kHeaderSize || !len)
    return Status::Corrupt(path + ": file shorter than a table header");
  // The smallest possible header holds the fixed part, one descriptor and the terminator, i.e. a
  // table of one field.
  if (*len < dbf::kHeaderSize + dbf::kDescriptorSize + 1)
    return Status::Corrupt(path + ": header length " + std::to_string(*len) + " too small");
  return *len;
}

namespace {

// The first 32 bytes of a header of `header_length` bytes.
Result<DbfHeader> DecodeFirstBytes(std::string_view bytes, const std::string& path,
                                   uint16_t header_length) {
  // Both callers ran PeekDbfHeaderLength first, which refused fewer than kHeaderSize bytes; the
  // getters below are dereferenced unchecked on that basis.
  auto corrupt = [&](const std::string& why) { return Status::Corrupt(path + ": " + why); };
  DbfHeader h;
  h.version = *GetU8(bytes, dbf::kOffVersion);
  switch (h.version) {
    case dbf::kVersionPlain:
    case dbf::kVersionWithMemo:
    case dbf::kVersionDbase4Memo:
    case dbf::kVersionFoxProMemo:
    case dbf::kVersionVisualFoxPro:
      break;
    default:
      return corrupt("not a table (version byte " + std::to_string(h.version) + ")");
  }
  h.update_year = 1900 + *GetU8(bytes, dbf::kOffUpdateYear);
  h.update_month = *GetU8(bytes, dbf::kOffUpdateMonth);
  h.update_day = *GetU8(bytes, dbf::kOffUpdateDay);
  h.record_count = *GetLe32(bytes, dbf::kOffRecordCount);
  // Taken from the peek rather than read again, so the two always agree.
  h.header_length = header_length;
  h.record_length = *GetLe16(bytes, dbf::kOffRecordLength);
  h.generation = *GetLe32(bytes, dbf::kOffGeneration);
  h.language_driver = *GetU8(bytes, dbf::kOffLanguageDriver);
  return h;
}

Status CheckRecordLength(const DbfHeader& h, size_t record_length, const std::string& path) {
  if (record_length == h.record_length) return Status::Ok();
  return Status::Corrupt(path + ": record length " + std::to_string(h.record_length) +
                         " does not match its fields (" + std::to_string(record_length) + ")");
}

}  // namespace

// The descriptor bytes are not looked at: `fields` is used as given, and only the first bytes, the
// length covered and the record length are checked.
Result<DbfHeader> DecodeDbfHeaderOfKnownFields(std::string_view bytes, const std::string& path,
                                               const Layout& fields) {
  DODU_ASSIGN_OR_RETURN(uint16_t header_length, PeekDbfHeaderLength(bytes, path));
  if (bytes.size() < header_length) return Status::Corrupt(path + ": header cut short");
  DODU_ASSIGN_OR_RETURN(DbfHeader h, DecodeFirstBytes(bytes, path, header_length));
  size_t record_length = 1;
  for (const FieldSpec& f : fields) record_length += static_cast<size_t>(f.length);
  DODU_RETURN_IF_ERROR(CheckRecordLength(h, record_length, path));
  h.fields = fields;
  return h;
}

Result<DbfHeader> DecodeDbfHeader(std::string_view bytes, const std::string& path) {
  auto corrupt = [&](const std::string& why) { return Status::Corrupt(path + ": " + why); };
  DODU_ASSIGN_OR_RETURN(uint16_t header_length, PeekDbfHeaderLength(bytes, path));
  if (bytes.size() < header_length) return corrupt("header cut short");
  // Cutting the view at header_length keeps the descriptor walk inside the header. A terminator
  // missing from these bytes gives "not terminated" instead of reading into the records.
  bytes = bytes.substr(0, header_length);
  DODU_ASSIGN_OR_RETURN(DbfHeader h, DecodeFirstBytes(bytes, path, header_length));

  size_t pos = dbf::kHeaderSize;
  size_t record_length = 1;
  for (;;) {
    auto first = GetU8(bytes, pos);
    if (!first) return corrupt("field descriptors not terminated");
    if (*first == dbf::kTerminator) break;
    // GetU8 succeeded, so pos < bytes.size() and the subtraction cannot wrap.
    if (bytes.size() - pos < dbf::kDescriptorSize) return corrupt("field descriptor cut short");
    std::string_view raw_name = bytes.substr(pos + dbf::kDescName, dbf::kDescNameSize);
    size_t nul = raw_name.find('\0');
    FieldSpec f;
    f.name = Upper(raw_name.substr(0, nul == std::string_view::npos ? raw_name.size() : nul));
    uint8_t type = *GetU8(bytes, pos + dbf::kDescType);
    uint8_t len = *GetU8(bytes, pos + dbf::kDescLength);
    uint8_t dec = *GetU8(bytes, pos + dbf::kDescDecimals);
    switch (type) {
      case 'C': f.type = FieldType::kChar; f.length = len | (dec << 8); f.decimals = 0; break;
      // 'F' descriptors decode as numeric too.
      case 'N': case 'F': f.type = FieldType::kNumeric; f.length = len; f.decimals = dec; break;
      case 'D': f.type = FieldType::kDate; f.length = len; break;
      case 'L': f.type = FieldType::kLogical; f.length = len; break;
      case 'M': f.type = FieldType::kMemo; f.length = len; break;
      default:
        return corrupt("field " + f.name + " of unknown type " + std::to_string(type));
    }
    // Decimals bytes of D, L and M fields are discarded, so a nonzero byte there does not fail
    // CheckField.
    if (f.type != FieldType::kChar && f.type != FieldType::kNumeric) f.decimals = 0;
    Status st = CheckField(f);
    // CheckField's kInvalid becomes kCorrupt, since the bytes on disk are at fault here.
    if (!st.ok()) return corrupt(st.message());
    record_length += static_cast<size_t>(f.length);
    h.fields.push_back(std::move(f));
    pos += dbf::kDescriptorSize;
  }
  // Reached when the terminator directly follows the fixed part, even though the header length
  // left room for a descriptor.
  if (h.fields.empty()) return corrupt("no fields");
  DODU_RETURN_IF_ERROR(CheckRecordLength(h, record_length, path));
  return h;
}

}  // namespace dodu::store
