#include "handover/municipality_lookup.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>

#include "handover/value_formats.h"
#include "platform/paths.h"
#include "store/table.h"

namespace dodu::handover {
namespace {

// About 256 KiB of records a read.
constexpr size_t kLookupRunBytes = size_t{1} << 18;

std::string UpperTrimmed(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Where a record holds the name, the state and the code sought.
struct MunicipalitySlots {
  const store::FieldSlot* name = nullptr;
  const store::FieldSlot* uf = nullptr;
  const store::FieldSlot* code = nullptr;  // null: a match answers ""
};

std::string_view FieldBytes(std::string_view record, const store::FieldSlot& slot) {
  return record.substr(slot.offset, static_cast<size_t>(slot.spec.length));
}

// `stored` blank-trimmed equals `upper` in capitals.
bool SameInCapitals(std::string_view stored, std::string_view upper) {
  stored = Trim(stored);
  return stored.size() == upper.size() &&
         std::equal(stored.begin(), stored.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
         });
}

std::string RecordCode(std::string_view record, const MunicipalitySlots& slots) {
  if (slots.code == nullptr) return "";
  return std::string(Trim(FieldBytes(record, *slots.code)));
}

const store::FieldSlot* TextSlot(const store::RecordLayout& layout, std::string_view field) {
  const store::FieldSlot* slot = layout.Find(field);
  return slot != nullptr && slot->spec.type == store::FieldType::kChar ? slot : nullptr;
}

// Shows `each` the live records of the table at `path`, in order, until it
// answers true. A table that cannot be read, or has no name or state, shows
// none.
void WalkMunicipalities(
    platform::Env& env, const std::string& path, const char* code_field,
    const std::function<bool(std::string_view record, const MunicipalitySlots&)>& each) {
  auto resolved = platform::ResolveExisting(env, path);
  if (!resolved.ok()) return;
  store::TableOptions options;
  options.read_only = true;
  auto table = store::Table::Open(env, *resolved, store::Sharing::kShared, options);
  if (!table.ok()) return;
  const store::RecordLayout& layout = (*table)->layout();
  MunicipalitySlots slots{TextSlot(layout, "NOMEMUNI"), TextSlot(layout, "UNIFED"),
                          TextSlot(layout, code_field)};
  if (slots.name == nullptr || slots.uf == nullptr) return;
  // The table is read in runs of records, one read each, and compared in
  // place: a hand-over looks a municipality up for each taxpayer, and a read
  // and a decoded record per municipality made the two tables' eleven
  // thousand records most of a hand-over's own time.
  store::DbfFile& dbf = (*table)->file();
  const size_t length = std::max<size_t>(1, layout.record_length());
  const uint32_t per_run = static_cast<uint32_t>(std::max<size_t>(1, kLookupRunBytes / length));
  const uint32_t count = (*table)->record_count();
  auto live = [&](std::string_view record) {
    return !record.empty() && record[0] != '*' && each(record, slots);
  };
  for (uint32_t first = 1; first <= count; first += per_run) {
    const uint32_t k = std::min(per_run, count - first + 1);
    Result<std::string> run = dbf.ReadRecords(store::RecNo{first}, k);
    for (uint32_t i = 0; i < k; ++i) {
      if (run.ok()) {
        if (live(std::string_view(*run).substr(i * length, length))) return;
        continue;
      }
      // A damaged record in the run: the others are still read, one by one.
      Result<std::string> record = dbf.ReadRecord(store::RecNo{first + i});
      if (record.ok() && live(*record)) return;
    }
  }
}

const char* const kMunicipalityTables[] = {"TABMUNI.DBF", "TAB_MUNI.DBF"};

std::string TablePath(const std::string& folder, const char* file) {
  return folder.empty() || folder.back() == '/' ? folder + file : folder + "/" + file;
}

std::string FindCode(platform::Env& env, const std::string& folder, std::string_view name,
                     std::string_view uf, const char* code_field) {
  const std::string upper_name = UpperTrimmed(name), upper_uf = UpperTrimmed(uf);
  for (const char* file : kMunicipalityTables) {
    std::string code;
    WalkMunicipalities(env, TablePath(folder, file), code_field,
                       [&](std::string_view record, const MunicipalitySlots& slots) {
                         if (!SameInCapitals(FieldBytes(record, *slots.name), upper_name) ||
                             !SameInCapitals(FieldBytes(record, *slots.uf), upper_uf)) {
                           return false;
                         }
                         code = RecordCode(record, slots);
                         return true;
                       });
    if (!code.empty()) return code;
  }
  return "";
}

}  // namespace

std::string FindMunicipalityCode(platform::Env& env, const std::string& folder,
                                 std::string_view name, std::string_view uf) {
  return FindCode(env, folder, name, uf, "NROMUNI");
}

std::string FindMunicipalityIbgeCode(platform::Env& env, const std::string& folder,
                                     std::string_view name, std::string_view uf) {
  return FindCode(env, folder, name, uf, "CODCID");
}

MunicipalityCodes::MunicipalityCodes(platform::Env& env, std::string installation_folder)
    : env_(env), folder_(std::move(installation_folder)) {}

std::string MunicipalityCodes::Code(std::string_view name, std::string_view uf) {
  const std::pair<std::string, std::string> key{UpperTrimmed(name), UpperTrimmed(uf)};
  for (size_t t = 0; t < std::size(kMunicipalityTables); ++t) {
    if (t == tables_.size()) {
      // Read once: each name and state with the code of its first record.
      Codes& codes = tables_.emplace_back();
      WalkMunicipalities(env_, TablePath(folder_, kMunicipalityTables[t]), "NROMUNI",
                         [&codes](std::string_view record, const MunicipalitySlots& slots) {
                           codes.try_emplace({UpperTrimmed(FieldBytes(record, *slots.name)),
                                              UpperTrimmed(FieldBytes(record, *slots.uf))},
                                             RecordCode(record, slots));
                           return false;
                         });
    }
    auto found = tables_[t].find(key);
    if (found != tables_[t].end() && !found->second.empty()) return found->second;
  }
  return "";
}

}  // namespace dodu::handover
