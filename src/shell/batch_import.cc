// The batch import: official declaration files converted as the import
// option converts the taxpayers marked in its list.
#include <algorithm>
#include <map>
#include <set>

#include "core/codepage.h"
#include "import/conversion_run.h"
#include "import/import_file.h"
#include "import/listing.h"
#include "platform/paths.h"
#include "shell/internal/batch_run.h"
#include "store/reindex.h"

namespace dodu::shell::internal {
namespace {

// The import's questions get the run's answer; each outcome is one line.
class BatchObserver : public import::RunObserver {
 public:
  // yes_ holds the run's answer to every confirmation; out receives one result line per taxpayer,
  // and err receives the questions and notes.
  BatchObserver(bool yes, std::ostream& out, std::ostream& err) : yes_(yes), out_(out), err_(err) {}

  bool Confirm(const std::vector<std::string>& lines) override {
    std::string text;
    // Lines are converted from CP850 and joined with single spaces, so a two-line question becomes
    // one UTF-8 line ending in " -> S" or " -> N".
    for (const std::string& l : lines) text += (text.empty() ? "" : " ") + core::Cp850ToUtf8(l);
    err_ << "dodu2020: " << text << (yes_ ? " -> S" : " -> N") << '\n';
    return yes_;
  }
  void ShowCounters(const import::Counters&, bool) override {}
  // Never reports a pending Esc, so a conversion run is never interrupted.
  bool EscPending() override { return false; }
  void Refused(const import::ListingEntry& entry, const Status& why) override {
    // Each refusal adds to the exit status and prints the CPF, a tab and the reason.
    ++failed;
    out_ << entry.cpf << '\t' << core::Cp850ToUtf8(why.message()) << '\n';
  }
  void Converted(const import::ListingEntry& entry, const import::ImportOutcome& outcome) override {
    ++converted;
    out_ << entry.cpf << "\tconvertido\n";
    for (const std::string& note : outcome.notes) {
      err_ << "dodu2020: " << entry.cpf << ": " << core::Cp850ToUtf8(note) << '\n';
    }
  }

  // Public so BatchImport can read them after the conversions; a nonzero converted is what
  // triggers the index rebuild.
  int failed = 0, converted = 0;

 private:
  bool yes_;
  std::ostream& out_;
  std::ostream& err_;
};

// Splits at the last slash: "a/b/x" gives "a/b" and "x", "x" gives "." and "x", and "/x" gives "/"
// and "x".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int BatchImport(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  Station& st = b.st;
  // The files by folder, in the order named.
  std::map<std::string, std::set<std::string>> by_folder;
  std::vector<std::string> folders;
  int failed = 0;
  // A missing path or a directory is reported and counted, and the remaining operands still run; a
  // name given twice in one folder is kept once by the set.
  for (const std::string& path : o.operands) {
    if (!st.env.Exists(path) || st.env.IsDirectory(path)) {
      err << "dodu2020: " << path << ": arquivo não encontrado\n";
      ++failed;
      continue;
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    // folders records the first-seen order, because the map alone would iterate the folders
    // alphabetically.
    if (by_folder.find(folder) == by_folder.end()) folders.push_back(folder);
    by_folder[folder].insert(name);
  }
  st.areas.Close(9);
  // If the base cannot be created, the run stops with exit status 1 before any file is converted.
  if (Status s = import::CRIA_BASE(st.ctx, st.areas); !s.ok()) {
    err << "dodu2020: " << s.ToString() << '\n';
    return 1;
  }
  BatchObserver observer(o.yes, out, err);
  import::ConversionInputs in = import::ReferenceLookups(st.ctx, st.areas);
  in.confirm = [&observer](const std::vector<std::string>& lines) {
    return observer.Confirm(lines);
  };
  for (const std::string& folder : folders) {
    b.term.NextTaxpayer();
    Result<std::vector<import::ListingEntry>> listed =
        import::ListSourceFolder(st.env, folder, import::ImportMode::kWhole);
    // A copy, so erasing the names the listing returns leaves only the ones it did not keep, while
    // by_folder is untouched.
    std::set<std::string> wanted = by_folder[folder];
    std::vector<import::ListingEntry> entries;
    if (listed.ok()) {
      for (import::ListingEntry e : *listed) {
        // erase returns how many names it removed, so a file name the listing returns twice is
        // marked only once.
        e.marked = wanted.erase(e.file_name) > 0;
        if (e.marked) entries.push_back(e);
      }
    }
    // Files the listing did not keep: not a declaration of these exercises,
    // unreadable, or a declaration its rectification replaces.
    for (const std::string& name : wanted) {
      // When the listing itself failed, every file named for that folder is reported with the
      // listing's error.
      ++failed;
      out << platform::JoinPath(folder, name) << '\t'
          << (listed.ok() ? "não é uma declaração importável (exercício 2019 ou 2020)"
                          : core::Cp850ToUtf8(listed.status().message()))
          << '\n';
    }
    if (entries.empty()) continue;
    // Conversion follows each entry's name field, not the order the operands were given.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& c) { return a.name < c.name; });
    import::ConvertMarked(st.ctx, st.areas, folder, entries, import::ImportMode::kWhole, in,
                          observer);
  }
  // As when the station leaves after an import: the data folder's indexes
  // rebuilt (nothing to rebuild when nothing was written).
  st.areas.CloseAll();
  // REORG's status is ignored and does not affect the exit code.
  if (observer.converted > 0) {
    (void)store::REORG(st.ctx, st.areas, st.ctx.data_folder, 3);
    st.areas.CloseAll();
  }
  // Returns 0 only when no operand was missing or left out by the listing and no conversion was
  // refused.
  return failed + observer.failed == 0 ? 0 : 1;
}

}  // namespace dodu::shell::internal
