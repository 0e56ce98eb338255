/*
 * Builds the reference tables missing from an installation folder and reports each table's
 * outcome. BuildReferenceTables walks the table plans, keeps any table whose DBF already exists,
 * reads each CSV list a plan needs (each list at most once), turns the lists into ReferenceRow
 * records, and passes them to WriteReferenceTable. WriteReferenceTable builds the table and its
 * CDX indexes in a staging folder through BuildStaged and PutValue. It then renames the files into
 * the installation folder, indexes and memo first and the DBF last. ReferenceReportLines turns the
 * tables not built into code page 850 operator lines.
 */
#include "services/reference_tables.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "core/codepage.h"
#include "core/date.h"
#include "core/decimal.h"
#include "platform/paths.h"
#include "services/internal/csv.h"
#include "services/internal/reference_tables_rows.h"
#include "store/table.h"
#include "store/workarea_index.h"

namespace dodu::services {
namespace {

// The staging folder new tables are built in, inside the installation folder.
constexpr char kStagingFolder[] = "_REFNOVA";

// Goes through platform::ResolveExisting rather than env.Exists, so existence means what that
// resolver finds for the path.
bool Exists(platform::Env& env, const std::string& path) {
  return platform::ResolveExisting(env, path).ok();
}

// Removes `path` when it is there.
Status RemoveIfThere(platform::Env& env, const std::string& path) {
  // An absent file counts as success, so the cleanup lambdas can run before, during and after a
  // build without failing on files never made.
  if (!env.Exists(path)) return Status::Ok();
  return env.Remove(path);
}

// A list's text longer than its field ends at the last word that fits
// (a word longer than the whole field is cut).
std::string FittedText(std::string text, size_t width) {
  // Example with width 12 and "SAO PAULO CAPITAL": the last blank at or before position 12 is at
  // 9, so the text becomes "SAO PAULO". A blank exactly at position `width` means the preceding
  // word fits whole.
  if (text.size() <= width) return text;
  const size_t blank = text.rfind(' ', width);
  // No blank, or a blank only at position 0, means no word boundary fits, so the text is cut hard
  // at the width. Trailing blanks left by runs of spaces are stripped next.
  text.resize(blank == std::string::npos || blank == 0 ? width : blank);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Writes one UTF-8 value into `record` by the field's catalogue type. `row` is the 1-based record
// number, used only in error messages such as "CODBENS.DBF: record 3: VALOR \"x\" is not a
// number".
Status PutValue(store::Table& table, store::Record& record, const store::FieldSpec& spec,
                const std::string& value, uint32_t row) {
  auto bad = [&](std::string_view why) {
    return Status::Invalid(platform::BaseName(table.path()) + ": record " + std::to_string(row) +
                           ": " + spec.name + " \"" + value + "\" " + std::string(why));
  };
  // An empty value leaves the field as BlankRecord made it, for every field type.
  if (value.empty()) return Status::Ok();
  switch (spec.type) {
    case store::FieldType::kChar:
      // The text is converted to code page 850 before fitting, so the width is counted in code
      // page 850 bytes, not in UTF-8 bytes.
      return record.PutText(spec.name,
                            FittedText(core::Utf8ToCp850(value), static_cast<size_t>(spec.length)));
    case store::FieldType::kNumeric: {
      std::optional<core::Decimal> d = core::Decimal::Parse(value);
      if (!d) return bad("is not a number");
      Status st = record.PutNumber(spec.name, *d);
      // Any PutNumber failure is reported as not fitting, replacing the store's own status with
      // the field-and-record message.
      return st.ok() ? st : bad("does not fit the field");
    }
    case store::FieldType::kDate: {
      std::optional<core::Date> d = core::Date::FromDtos(value);
      if (!d) return bad("is not a date");
      return record.PutDate(spec.name, *d);
    }
    case store::FieldType::kLogical:
      // Only "S" and "T" are true; any other non-empty text, "N" included, is stored as false.
      return record.PutLogical(spec.name, value == "S" || value == "T");
    case store::FieldType::kMemo:
      return table.PutMemo(record, spec.name, core::Utf8ToCp850(value));
  }
  // Reached only for an enum value outside the listed cases, since every listed case returns.
  return bad("has a field type the builder does not know");
}

// Builds the table and its indexes under `stage` (native paths without
// extension). Answers the record count.
Result<uint32_t> BuildStaged(platform::Env& env, const store::TableDef& def,
                             const std::string& stage_table,
                             const std::vector<std::string>& stage_indexes,
                             const std::vector<ReferenceRow>& rows) {
  DODU_ASSIGN_OR_RETURN(
      std::unique_ptr<store::Table> table,
      store::Table::Create(env, stage_table + ".DBF", def.layout, store::Sharing::kExclusive));
  // Counted before the values are put, so the error messages number records from 1.
  uint32_t n = 0;
  for (const ReferenceRow& row : rows) {
    ++n;
    store::Record record = table->BlankRecord();
    for (const auto& [name, value] : row.fields) {
      const store::FieldSpec* spec = store::FindField(def.layout, name);
      // Values for fields missing from the layout are dropped, while a bad value for a known field
      // stops the whole build.
      if (spec == nullptr) continue;  // a field this layout does not have
      DODU_RETURN_IF_ERROR(PutValue(*table, record, *spec, value, n));
    }
    DODU_ASSIGN_OR_RETURN(store::RecNo recno, table->Append(record));
    (void)recno;
  }
  // The file is synced first, then its stamp is taken and handed to each index build, which reads
  // the same table file.
  DODU_RETURN_IF_ERROR(table->file().Sync());
  DODU_ASSIGN_OR_RETURN(store::TableStamp stamp, table->Stamp());
  // stage_indexes[i] is the file for def.keys[i]; WriteReferenceTable builds both lists from
  // def.keys in the same order.
  for (size_t i = 0; i < def.keys.size(); ++i) {
    DODU_ASSIGN_OR_RETURN(store::CdxIndex index,
                          store::BuildIndexFile(env, table->file(), stage_indexes[i] + ".CDX",
                                                def.keys[i].expression, stamp));
    (void)index;
  }
  return n;
}

}  // namespace

// A report with no tables counts as complete; only kMissing or kFailed make it incomplete.
bool ReferenceReport::complete() const {
  for (const auto& t : tables) {
    if (t.outcome != ReferenceOutcome::kBuilt && t.outcome != ReferenceOutcome::kKept) return false;
  }
  return true;
}

const ReferenceTableResult* ReferenceReport::Find(int number, std::string_view file) const {
  for (const auto& t : tables) {
    // With `file` empty, the first table of that number matches; otherwise the file name must also
    // match, ignoring case.
    if (t.number == number && (file.empty() || platform::EqualsIgnoreCase(t.file, file))) return &t;
  }
  return nullptr;
}

std::string RunningProgramFolder() {
  std::error_code ec;
  // Reads the Linux /proc/self/exe link; any error, such as a system without procfs, yields "".
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return program.parent_path().string();
}

Result<std::string> ReferenceDataFolder(platform::Env& env, std::string_view argument,
                                        const std::string& program_folder) {
  std::string folder(argument);
  if (folder.empty()) {
    std::optional<std::string> from_env = env.GetEnv(kReferenceDataVariable);
    // A variable set to an empty value counts as unset.
    if (from_env && !from_env->empty()) folder = *from_env;
  }
  if (folder.empty()) {
    if (!program_folder.empty()) {
      // The two installed places are tried in this order, and the first one that is a directory
      // wins.
      for (const char* place : {"data", "../share/dodu2020/data"}) {
        const std::string installed = platform::JoinPath(program_folder, place);
        if (env.IsDirectory(installed)) return installed;
      }
    }
    return Status::NotFound(std::string("listas de referência não instaladas junto ao programa "
                                        "(pasta data) e ") +
                            kReferenceDataVariable + " não definida");
  }
  // A folder named by the argument or the variable is not replaced by the installed places when it
  // does not exist; the error is returned instead.
  if (!env.IsDirectory(folder)) {
    return Status::NotFound("pasta de listas de referência " + folder + " não existe");
  }
  return folder;
}

Result<uint32_t> WriteReferenceTable(platform::Env& env, const std::string& folder,
                                     const store::TableDef& def, const std::string& file_name,
                                     const std::vector<ReferenceRow>& rows) {
  const std::string final_table = platform::JoinPath(folder, file_name);
  // The DBF is checked again here, so a direct caller can never overwrite a table either.
  if (Exists(env, final_table + ".DBF")) {
    return Status::Invalid(final_table + ".DBF already exists");
  }
  const std::string staging = platform::JoinPath(folder, kStagingFolder);
  if (!env.IsDirectory(staging)) DODU_RETURN_IF_ERROR(env.CreateDir(staging));

  std::vector<std::string> index_names;
  for (const store::IndexDef& key : def.keys) {
    index_names.push_back(store::IndexFileName(key, file_name));
  }
  const std::string stage_table = platform::JoinPath(staging, file_name);
  std::vector<std::string> stage_indexes;
  for (const auto& name : index_names) stage_indexes.push_back(platform::JoinPath(staging, name));

  // The files a build of this table leaves in the staging folder, in the order
  // they are moved into place: indexes, memo, the table last.
  std::vector<std::string> moved;
  // Example: two keys and a memo give K1.CDX, K2.CDX, FILE.DBT, FILE.DBF, with the DBF renamed
  // last so a DBF in the folder always has its indexes and memo beside it.
  for (const auto& name : index_names) moved.push_back(name + ".CDX");
  if (def.has_memo) moved.push_back(file_name + ".DBT");
  moved.push_back(file_name + ".DBF");

  // Clean-up ignores every failure. RemoveDir is expected to fail while the folder still holds
  // files, including those of another build.
  auto clean = [&]() {
    for (const auto& f : moved) (void)RemoveIfThere(env, platform::JoinPath(staging, f));
    (void)RemoveIfThere(env, stage_table + ".DBF.LCK");
    (void)env.RemoveDir(staging);  // only when no other build uses it
  };
  clean();  // what a build stopped earlier left behind
  // The staging folder is created again because clean() may just have removed it.
  if (!env.IsDirectory(staging)) DODU_RETURN_IF_ERROR(env.CreateDir(staging));

  Result<uint32_t> count = BuildStaged(env, def, stage_table, stage_indexes, rows);
  if (!count.ok()) {
    clean();
    return count.status();
  }
  // Each staged file keeps its name when it is moved into `folder`.
  for (const auto& f : moved) {
    Status st = env.Rename(platform::JoinPath(staging, f), platform::JoinPath(folder, f));
    if (!st.ok()) {
      // Index or memo files moved already are harmless without their table;
      // remove them so a later build starts clean.
      for (const auto& g : moved) {
        // Only files before the one that failed have been moved, so the loop stops at it and
        // leaves the rest to clean() in the staging folder.
        if (g == f) break;
        (void)RemoveIfThere(env, platform::JoinPath(folder, g));
      }
      clean();
      return st;
    }
  }
  // After every rename succeeded, this only removes the lock file and the staging folder, which is
  // empty by then.
  clean();
  return count;
}

ReferenceReport BuildReferenceTables(platform::Env& env, const std::string& installation_folder,
                                     const std::string& csv_folder) {
  ReferenceReport report;
  // Each list is read once; a failed read is kept as its status.
  std::map<std::string, Result<CsvTable>> lists;
  // Caches each read by file name, failures included. A name is added to missing_files only on its
  // first NotFound read. With csv_folder empty, every list reads as NotFound without touching the
  // disk.
  auto list = [&](const std::string& name) -> const Result<CsvTable>& {
    auto it = lists.find(name);
    if (it == lists.end()) {
      Result<CsvTable> read =
          csv_folder.empty() ? Result<CsvTable>(Status::NotFound(name))
                             : ReadCsvFile(env, platform::JoinPath(csv_folder, name));
      it = lists.emplace(name, std::move(read)).first;
      if (it->second.status().IsNotFound()) report.missing_files.push_back(name);
    }
    return it->second;
  };

  for (const reference::TablePlan& plan : reference::TablePlans()) {
    const store::TableDef* def = store::FindTable(plan.number);
    // Plans without a catalogue table or with an empty layout are skipped and do not appear in the
    // report.
    if (def == nullptr || def->layout.empty()) continue;
    ReferenceTableResult result;
    result.number = plan.number;
    // A plan without a file name takes the catalogue's default name for its table.
    result.file = plan.file.empty() ? store::TableFileName(*def, store::NameContext{}) : plan.file;
    for (size_t i = 0; i < plan.lists.size(); ++i) {
      result.source += (i ? ", " : "") + plan.lists[i];
    }
    if (Exists(env, platform::JoinPath(installation_folder, result.file + ".DBF"))) {
      result.outcome = ReferenceOutcome::kKept;
      report.tables.push_back(std::move(result));
      continue;
    }
    std::vector<reference::NamedList> named;
    for (const std::string& name : plan.lists) {
      const Result<CsvTable>& read = list(name);
      // The first list that fails decides the outcome: NotFound gives kMissing, with the list name
      // as the message; any other error gives kFailed with the read's own status.
      if (!read.ok()) {
        result.outcome =
            read.status().IsNotFound() ? ReferenceOutcome::kMissing : ReferenceOutcome::kFailed;
        result.status = read.status().IsNotFound() ? Status::NotFound(name) : read.status();
        break;
      }
      named.push_back({name, &read.value()});
    }
    // The status is set above only when a list failed, so this holds when every list was read. A
    // plan with no lists, one of the system's own, reaches plan.rows with `named` empty.
    if (result.status.ok()) {
      Result<std::vector<ReferenceRow>> rows = plan.rows(named);
      Result<uint32_t> written =
          rows.ok() ? WriteReferenceTable(env, installation_folder, *def, result.file, *rows)
                    : Result<uint32_t>(rows.status());
      // A successful write leaves the outcome at its default, kBuilt.
      if (written.ok()) {
        result.rows = *written;
      } else {
        result.outcome = ReferenceOutcome::kFailed;
        result.status = written.status();
      }
    }
    report.tables.push_back(std::move(result));
  }
  return report;
}

std::vector<std::string> ReferenceReportLines(const ReferenceReport& report) {
  std::vector<std::string> lines;
  for (const auto& t : report.tables) {
    // Tables built or kept produce no line. For kMissing the message is the list's file name, so
    // the line reads "… falta bancos.csv".
    if (t.outcome == ReferenceOutcome::kMissing) {
      lines.push_back(core::Cp850("Tabela " + t.file + " não criada: falta " + t.status.message()));
    } else if (t.outcome == ReferenceOutcome::kFailed) {
      // The fixed Portuguese text and the status message are converted separately, the message
      // from UTF-8.
      lines.push_back(core::Cp850("Tabela " + t.file + " não criada: ") +
                      core::Utf8ToCp850(t.status.message()));
    }
  }
  return lines;
}

}  // namespace dodu::services
