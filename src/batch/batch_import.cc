// The batch import: official declaration files converted as the import
// option converts the taxpayers marked in its list.
#include <algorithm>
#include <map>
#include <set>

#include "core/codepage.h"
#include "import/conversion_run.h"
#include "import/held_tables.h"
#include "import/import_file.h"
#include "import/listing.h"
#include "platform/paths.h"
#include "batch/internal/batch_run.h"
#include "declaration/station.h"
#include "store/reindex.h"

namespace dodu::batch::internal {
namespace {

// The import's questions get the policy's answer; each outcome is one line.
class BatchObserver : public import::RunObserver {
 public:
  BatchObserver(BatchPolicy& policy, std::ostream& out, std::ostream& err)
      : policy_(policy), out_(out), err_(err) {}

  bool Confirm(const std::vector<std::string>& lines) override {
    return policy_.ImportQuestion(lines);
  }
  void ShowCounters(const import::Counters&, bool) override {}
  bool EscPending() override { return false; }
  void Refused(const import::ListingEntry& entry, const Status& why) override {
    ++failed;
    out_ << entry.cpf << '\t' << core::Cp850ToUtf8(why.message()) << '\n';
  }
  // Told only once the group holding it is durable (held_tables.h).
  void Converted(const import::ListingEntry& entry, const import::ImportOutcome& outcome) override {
    waiting_[entry.cpf] = {!outcome.report.register_added, outcome.notes};
    outcomes_.Written(entry.cpf);
  }
  void Durable(const std::vector<std::string>& cpfs) { outcomes_.Durable(cpfs); }
  // The end of the run: a taxpayer whose group never became durable failed.
  void NeverDurable() {
    for (const std::string& cpf : outcomes_.NeverDurable()) {
      ++failed;
      out_ << cpf << "\tnão gravado em disco (completado na próxima execução, se possível)\n";
    }
    waiting_.clear();
  }

  // Answered "no" (without --yes): the run says so and fails, as nothing
  // of the file was imported.
  void Declined(const import::ListingEntry& entry, const std::string& kind) override {
    ++failed;
    out_ << entry.cpf << '\t'
         << (kind == "Saida" ? "declaração de saída definitiva" : "declaração final de espólio")
         << " não convertida (--yes a converte em retificadora)\n";
  }

  int failed = 0, converted = 0;
  // Taxpayers registered before, whose figures belong to the old declaration.
  std::vector<std::string> replaced;

 private:
  struct Waiting {
    bool replaced = false;
    std::vector<std::string> notes;
  };

  void Tell(const std::string& cpf) {
    auto it = waiting_.find(cpf);
    ++converted;
    if (it->second.replaced) replaced.push_back(cpf);
    out_ << cpf << "\tconvertido\n";
    for (const std::string& note : it->second.notes) {
      err_ << "dodu2020: " << cpf << ": " << core::Cp850ToUtf8(note) << '\n';
    }
    waiting_.erase(it);
  }

  std::map<std::string, Waiting> waiting_;
  import::DurableOutcomes outcomes_{[this](const std::string& cpf) { Tell(cpf); }};
  BatchPolicy& policy_;
  std::ostream& out_;
  std::ostream& err_;
};

// The longest path and file name the system takes (PATH_MAX, NAME_MAX).
constexpr size_t kLongestPath = 4096;
constexpr size_t kLongestName = 255;

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int BatchImport(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  declaration::StationContext& st = b.st;
  // The files by folder, in the order named; each file's place on the
  // command line (its last one).
  std::map<std::string, std::set<std::string>> by_folder;
  std::map<std::string, size_t> place;
  std::vector<std::string> folders;
  int failed = 0;
  for (size_t i = 0; i < o.operands.size(); ++i) {
    const std::string& path = o.operands[i];
    const size_t last_slash = path.find_last_of('/');
    const size_t name_length = last_slash == std::string::npos ? path.size() : path.size() - last_slash - 1;
    if (path.size() >= kLongestPath || name_length > kLongestName) {
      err << "dodu2020: " << path.substr(0, 60) << "...: nome de arquivo longo demais\n";
      ++failed;
      continue;
    }
    if (st.env.IsDirectory(path)) {
      err << "dodu2020: " << path << ": é uma pasta, não um arquivo de declaração\n";
      ++failed;
      continue;
    }
    if (!st.env.Exists(path)) {
      err << "dodu2020: " << path << ": arquivo não encontrado\n";
      ++failed;
      continue;
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    if (by_folder.find(folder) == by_folder.end()) folders.push_back(folder);
    by_folder[folder].insert(name);
    place[platform::JoinPath(folder, name)] = i;
  }
  st.areas.Close(store::kRegisterArea);
  if (Status s = import::CRIA_BASE(st.ctx, st.areas); !s.ok()) {
    err << "dodu2020: " << s.ToString() << '\n';
    return 1;
  }
  BatchObserver observer(b.policy, out, err);
  import::ConversionInputs in = import::ReferenceLookups(st.ctx, st.areas);
  // The declaration tables stay had between the files, the files decided in
  // groups by one sync of the run's log, the tables synced once a while
  // (held_tables.h).
  import::HeldTables held(st.ctx, st.areas, import::GroupedLimits());
  held.OnDurable([&observer](const std::vector<std::string>& cpfs) { observer.Durable(cpfs); });
  in.held = &held;
  in.confirm = [&observer](const std::vector<std::string>& lines) {
    return observer.Confirm(lines);
  };
  // Every folder listed first, so that a taxpayer named by two files gets the
  // one later on the command line only, whatever the folders and names.
  std::map<std::string, std::vector<import::ListingEntry>> entries_of;
  std::map<std::string, std::pair<size_t, std::string>> last_file_of;  // CPF -> place, path
  for (const std::string& folder : folders) {
    Result<std::vector<import::ListingEntry>> listed =
        import::ListSourceFolder(st.env, folder, import::ImportMode::kWhole);
    std::set<std::string> wanted = by_folder[folder];
    std::vector<import::ListingEntry>& entries = entries_of[folder];
    if (listed.ok()) {
      for (import::ListingEntry e : *listed) {
        e.marked = wanted.erase(e.file_name) > 0;
        if (!e.marked) continue;
        const std::string path = platform::JoinPath(folder, e.file_name);
        auto& last = last_file_of[e.cpf];
        if (last.second.empty() || place[path] >= last.first) last = {place[path], path};
        entries.push_back(e);
      }
    }
    // Files the listing did not keep: not a declaration of these exercises,
    // unreadable, or a declaration its rectification replaces.
    for (const std::string& name : wanted) {
      ++failed;
      out << platform::JoinPath(folder, name) << '\t'
          << (listed.ok() ? "não é uma declaração importável (exercício 2019 ou 2020)"
                          : core::Cp850ToUtf8(listed.status().message()))
          << '\n';
    }
  }
  for (const std::string& folder : folders) {
    b.policy.NextTaxpayer();
    std::vector<import::ListingEntry> entries;
    for (const import::ListingEntry& e : entries_of[folder]) {
      const std::string path = platform::JoinPath(folder, e.file_name);
      const std::string& later = last_file_of[e.cpf].second;
      if (later != path) {
        err << "dodu2020: " << path << ": " << e.cpf << " is imported from " << later
            << ", named later\n";
        continue;
      }
      entries.push_back(e);
    }
    if (entries.empty()) continue;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& c) { return a.name < c.name; });
    import::ConvertMarked(st.ctx, st.areas, folder, entries, import::ImportMode::kWhole, in,
                          observer);
  }
  if (Status s = held.Commit(); !s.ok()) {
    err << "dodu2020: " << core::Cp850ToUtf8(s.ToString())
        << " (as declarações convertidas são completadas na próxima execução)\n";
    ++failed;
  }
  observer.NeverDurable();
  // As when the station leaves after an import: the indexes of the tables
  // written rebuilt (nothing to rebuild when nothing was written).
  st.areas.CloseAll();
  if (observer.converted > 0) {
    (void)store::REORG(st.ctx, st.areas, st.ctx.data_folder, 3, held.written());
    st.areas.CloseAll();
  }
  // A declaration imported over one the register already had is calculated
  // again, so that its figures (the register's balance, the summary of the
  // declaration record) are the new file's.
  if (!observer.replaced.empty()) {
    const int not_calculated = CalculateEach(b, observer.replaced, err, nullptr);
    if (not_calculated > 0) {
      err << "dodu2020: " << not_calculated
          << " declaração(ões) importada(s) sem o novo cálculo; rode batch calc para elas\n";
      failed += not_calculated;
    }
  }
  return failed + observer.failed == 0 ? 0 : 1;
}

}  // namespace dodu::batch::internal
