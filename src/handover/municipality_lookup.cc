#include "handover/municipality_lookup.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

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

// What is sought, in capitals, and where a record holds it.
struct MunicipalitySought {
  std::string name, uf;
  const store::FieldSlot* name_slot = nullptr;
  const store::FieldSlot* uf_slot = nullptr;
  const store::FieldSlot* code_slot = nullptr;  // null: a match answers ""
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

// The record's code when it is the municipality sought, else nullopt.
std::optional<std::string> MunicipalityMatch(std::string_view record,
                                             const MunicipalitySought& sought) {
  if (record.empty() || record[0] == '*') return std::nullopt;
  if (!SameInCapitals(FieldBytes(record, *sought.name_slot), sought.name) ||
      !SameInCapitals(FieldBytes(record, *sought.uf_slot), sought.uf)) {
    return std::nullopt;
  }
  if (sought.code_slot == nullptr) return "";
  return std::string(Trim(FieldBytes(record, *sought.code_slot)));
}

const store::FieldSlot* TextSlot(const store::RecordLayout& layout, std::string_view field) {
  const store::FieldSlot* slot = layout.Find(field);
  return slot != nullptr && slot->spec.type == store::FieldType::kChar ? slot : nullptr;
}

std::string Lookup(platform::Env& env, const std::string& path, MunicipalitySought sought,
                   const char* code_field) {
  auto resolved = platform::ResolveExisting(env, path);
  if (!resolved.ok()) return "";
  store::TableOptions options;
  options.read_only = true;
  auto table = store::Table::Open(env, *resolved, store::Sharing::kShared, options);
  if (!table.ok()) return "";
  const store::RecordLayout& layout = (*table)->layout();
  sought.name_slot = TextSlot(layout, "NOMEMUNI");
  sought.uf_slot = TextSlot(layout, "UNIFED");
  sought.code_slot = TextSlot(layout, code_field);
  if (sought.name_slot == nullptr || sought.uf_slot == nullptr) return "";
  // The table is read in runs of records, one read each, and compared in
  // place: a hand-over looks a municipality up for each taxpayer, and a read
  // and a decoded record per municipality made the two tables' eleven
  // thousand records most of a hand-over's own time.
  store::DbfFile& dbf = (*table)->file();
  const size_t length = std::max<size_t>(1, layout.record_length());
  const uint32_t per_run = static_cast<uint32_t>(std::max<size_t>(1, kLookupRunBytes / length));
  const uint32_t count = (*table)->record_count();
  for (uint32_t first = 1; first <= count; first += per_run) {
    const uint32_t k = std::min(per_run, count - first + 1);
    Result<std::string> run = dbf.ReadRecords(store::RecNo{first}, k);
    for (uint32_t i = 0; i < k; ++i) {
      std::optional<std::string> code;
      if (run.ok()) {
        code = MunicipalityMatch(std::string_view(*run).substr(i * length, length), sought);
      } else {
        // A damaged record in the run: the others are still read, one by one.
        Result<std::string> record = dbf.ReadRecord(store::RecNo{first + i});
        if (record.ok()) code = MunicipalityMatch(*record, sought);
      }
      if (code.has_value()) return *code;
    }
  }
  return "";
}

std::string FindCode(platform::Env& env, const std::string& folder, std::string_view name,
                     std::string_view uf, const char* code_field) {
  MunicipalitySought sought;
  sought.name = UpperTrimmed(name);
  sought.uf = UpperTrimmed(uf);
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const char* file : {"TABMUNI.DBF", "TAB_MUNI.DBF"}) {
    std::string code = Lookup(env, base + file, sought, code_field);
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

}  // namespace dodu::handover
