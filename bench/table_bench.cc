// Table benchmarks over the register layout (table 09): appending records with
// the CPF index kept up to date, as a station does, and reading records back by
// number. Times are per record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/fault_env.h"
#include "store/catalogue.h"
#include "store/dbf_file.h"
#include "store/table.h"
#include "store/workarea_index.h"

namespace dodu::store {
namespace {

// Records per run of the append-with-index and read benchmarks; items processed are counted in
// them, so rates are per record.
constexpr int kRecords = 100000;

// Builds the eleven-digit key in uint32_t arithmetic, which wraps: n=1 gives 2896153449, printed
// "02896153449", and n=2 gives "01019324114", so successive appends insert keys out of order.
std::string Cpf(uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%011u", (n * 2654435761u) % 100000000u * 1000u + n % 1000u);
  return buf;
}

// mkdtemp fills in the XXXXXX suffix. The destructor removes the folder and its contents, and the
// error_code makes a failed removal silent instead of throwing.
struct Folder {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/dodu_tbench_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Layout& RegisterLayout() { return FindTable(9)->layout; }

// Appends kRecords register records to a table opened shared, with its CPF
// index attached, so every append takes the header lock and inserts a key.
void BM_AppendWithIndex(benchmark::State& state) {
  // Setup and teardown run with timing paused, so the append loop is what gets measured.
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    const std::string path = folder.dir + "/IMP0920.DBF";
    {
      // Created exclusive in its own block, so that handle is closed before the file is reopened
      // shared.
      auto created = Table::Create(*folder.env, path, RegisterLayout(), Sharing::kExclusive);
      if (!created.ok()) state.SkipWithError(created.status().ToString().c_str());
    }
    auto table = std::move(Table::Open(*folder.env, path, Sharing::kShared)).value();
    // The index is built over the still-empty table with its stamp, then attached, so each Append
    // also inserts the record's CPF key.
    auto stamp = table->Stamp();
    auto built = BuildIndexFile(*folder.env, table->file(), folder.dir + "/IMP0920.CDX", "CPF",
                                *stamp);
    OrderIndex order(*folder.env, folder.dir + "/IMP0920.CDX", std::move(built).value());
    table->AttachIndex(order);
    Record record = table->BlankRecord();
    state.ResumeTiming();
    for (uint32_t n = 1; n <= kRecords; ++n) {
      (void)record.PutText("CPF", Cpf(n));
      auto recno = table->Append(record);
      if (!recno.ok()) {
        state.SkipWithError(recno.status().ToString().c_str());
        break;
      }
      // Each appended record is unlocked before the next append, inside the timed loop.
      table->UnlockRecord(*recno);
    }
    state.PauseTiming();
    // `order` is declared after `table` and so is destroyed first; it is detached here while both
    // are alive.
    table->DetachIndex(order);
    // Timing resumes before the loop body ends, so destroying the table and the index and removing
    // the folder are measured too.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendWithIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 appends to the register opened shared with its three catalogue
// orders live; the Env counts the system calls each append costs.
void BM_AppendWithThreeIndexes(benchmark::State& state) {
  constexpr uint32_t kAppends = 10000;
  double syncs = 0, reads = 0, writes = 0, locks = 0, sizes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    // Every table and index call goes through FaultEnv, which counts the system calls by kind over
    // the folder's POSIX Env.
    platform::FaultEnv env(*folder.env);
    const std::string path = folder.dir + "/IMP0920.DBF";
    {
      auto created = Table::Create(env, path, RegisterLayout(), Sharing::kExclusive);
      if (!created.ok()) state.SkipWithError(created.status().ToString().c_str());
    }
    auto table = std::move(Table::Open(env, path, Sharing::kShared)).value();
    auto stamp = table->Stamp();
    std::vector<IndexBuild> files;
    for (const IndexDef& k : FindTable(9)->keys) {
      // An empty file name gives the table's own base name; one starting with '+' appends the rest
      // to it ("+X" would give IMP0920X); any other name is used as given.
      const std::string base = k.file.empty() ? "IMP0920" : (k.file[0] == '+' ? "IMP0920" + k.file.substr(1) : k.file);
      files.push_back({folder.dir + "/" + base + ".CDX", k.expression});
    }
    auto built = std::move(BuildIndexFiles(env, table->file(), files, *stamp)).value();
    // unique_ptr keeps each OrderIndex at one address while `orders` grows, since AttachIndex is
    // given the object itself.
    std::vector<std::unique_ptr<OrderIndex>> orders;
    for (size_t i = 0; i < files.size(); ++i) {
      orders.push_back(std::make_unique<OrderIndex>(env, files[i].path, std::move(built[i])));
      table->AttachIndex(*orders.back());
    }
    Record record = table->BlankRecord();
    // Counts are cleared after setup, so they cover only the append loop; lock and unlock calls
    // are summed together below.
    env.ResetCounts();
    state.ResumeTiming();
    for (uint32_t n = 1; n <= kAppends; ++n) {
      (void)record.PutText("CPF", Cpf(n));
      auto recno = table->Append(record);
      if (!recno.ok()) {
        state.SkipWithError(recno.status().ToString().c_str());
        break;
      }
      table->UnlockRecord(*recno);
    }
    state.PauseTiming();
    syncs += env.count(platform::FaultEnv::Op::kSync);
    reads += env.count(platform::FaultEnv::Op::kRead);
    sizes += env.count(platform::FaultEnv::Op::kSize);
    writes += env.count(platform::FaultEnv::Op::kWrite);
    locks += env.count(platform::FaultEnv::Op::kLock) + env.count(platform::FaultEnv::Op::kUnlock);
    for (auto& o : orders) table->DetachIndex(*o);
    table.reset();
    state.ResumeTiming();
  }
  const double done = static_cast<double>(state.iterations()) * kAppends;
  state.SetItemsProcessed(state.iterations() * kAppends);
  state.counters["reads/append"] = reads / done;
  state.counters["writes/append"] = writes / done;
  state.counters["locks/append"] = locks / done;
  state.counters["syncs/append"] = syncs / done;
  state.counters["sizes/append"] = sizes / done;
}
BENCHMARK(BM_AppendWithThreeIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reads every record of a 100,000-record register by number.
void BM_ReadByNumber(benchmark::State& state) {
  // Setup before the state loop is not timed: the table is filled once, closed at the end of the
  // block and reopened shared.
  Folder folder;
  const std::string path = folder.dir + "/IMP0920.DBF";
  {
    auto table = std::move(Table::Create(*folder.env, path, RegisterLayout(), Sharing::kExclusive))
                     .value();
    Record record = table->BlankRecord();
    for (uint32_t n = 1; n <= kRecords; ++n) {
      (void)record.PutText("CPF", Cpf(n));
      (void)table->Append(record);
    }
  }
  auto table = std::move(Table::Open(*folder.env, path, Sharing::kShared)).value();
  uint32_t n = 0;
  for (auto _ : state) {
    // Cycles through record numbers 1 to kRecords: n=0 gives 1, and n=100000 wraps back to 1.
    n = n % kRecords + 1;
    benchmark::DoNotOptimize(table->Read(RecNo{n}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadByNumber);

}  // namespace
}  // namespace dodu::store
