// Importing official declaration files into one data folder: a thousand
// generated files read, validated and applied, one after another, on disk.
// Reports files per second: through the command line's batch import (what
// the user waits for: its held tables, journals and syncs, and the rebuild
// after the import), with the syncs and opens per file; and through the
// import routine alone, file by file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/ids.h"
#include "import/import_file.h"
#include "import/gain_records.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "platform/fault_env.h"
#include "platform/message_sink.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace {

using namespace dodu;

// The fixture file of the import tests with taxpayer `n`'s own CPF in it,
// sealed with its integrity numbers. `gains`: with a year of stock
// statements, a rural activity (a property, twelve months, an asset and a
// debt) and ten capital gains.
std::string DeclarationOf(int n, std::string* cpf_out, bool gains = false) {
  namespace it = import::testing;
  std::string base = std::to_string(100000000 + n).substr(0, 9);
  const std::string cpf = base + *core::CpfDigits(base);
  std::vector<it::Rec> recs = {it::Header(2020), it::Identification()};
  recs[0].Put(22, cpf);
  if (gains) {
    for (int m = 1; m <= 12; ++m) recs.push_back(it::Stock(m, 100000 * m));
    recs.push_back(it::Property('0', "SITIO"));
    for (int m = 1; m <= 12; ++m) recs.push_back(it::RuralMonth(m, 100000, 300000));
    recs.push_back(it::RuralAsset('0', 11, 500000));
    recs.push_back(it::RuralDebt('0', 100000, 50000));
    for (int g = 0; g < 10; ++g) {
      recs.push_back(it::PropertySale("R" + std::to_string(g), 1, 20000000, 3000000));
    }
  }
  recs.push_back(it::End());
  for (size_t i = 1; i < recs.size(); ++i) recs[i].Put(3, cpf);
  *cpf_out = cpf;
  return it::File(recs);
}

void BM_ImportFilesIntoOneFolder(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  char tmpl[] = "/tmp/dodu_import_bench_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  std::vector<std::string> paths;
  for (const char* f : {"/inst", "/data", "/work", "/src"}) (void)env->CreateDir(root + f);
  for (int i = 0; i < files; ++i) {
    std::string cpf;
    const std::string bytes = DeclarationOf(i, &cpf);
    paths.push_back(root + "/src/" + cpf + "-IRPF-A-2020-2019-ORIGI.DEC");
    (void)platform::WriteFileAtomic(*env, paths.back(), bytes);
  }
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(root + "/data");
    (void)env->CreateDir(root + "/data");
    store::OpenerContext ctx(*env, sink, wait);
    ctx.terminal = "01";
    ctx.installation_folder = root + "/inst";
    ctx.data_folder = root + "/data";
    ctx.work_folder = root + "/work";
    store::WorkAreas areas;
    state.ResumeTiming();
    for (const std::string& path : paths) {
      Result<import::ImportOutcome> out =
          import::ImportFile(ctx, areas, path, import::ImportMode::kWhole, {});
      if (!out.ok()) {
        state.SkipWithError(out.status().ToString().c_str());
        break;
      }
      areas.CloseAll();
    }
  }
  state.counters["files/s"] = benchmark::Counter(
      static_cast<double>(files) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ImportFilesIntoOneFolder)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// `dodu2020 batch import` of the files into a fresh data folder, in process.
// The Env counts the calls: syncs and opens per file are the figures that do
// not depend on the machine.
void BatchImport(benchmark::State& state, bool gains) {
  const int files = static_cast<int>(state.range(0));
  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  char tmpl[] = "/tmp/dodu_import_bench_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  for (const char* f : {"/inst", "/src"}) (void)posix->CreateDir(root + f);
  std::vector<std::string> import_args = {"import", "--installation", root + "/inst", "--data", root + "/data"};
  for (int i = 0; i < files; ++i) {
    std::string cpf;
    const std::string bytes = DeclarationOf(i, &cpf, gains);
    import_args.push_back(root + "/src/" + cpf + "-IRPF-A-2020-2019-ORIGI.DEC");
    (void)platform::WriteFileAtomic(*posix, import_args.back(), bytes);
  }
  platform::FaultEnv env(*posix);
  int syncs = 0, opens = 0, locks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(root + "/data");
    (void)posix->CreateDir(root + "/data");
    std::ostringstream out, err;
    if (batch::RunBatch(*posix, {"init", "--installation", root + "/inst", "--data", root + "/data",
                                 "--refdata", DODU_SOURCE_DIR "/data"},
                        out, err) != 0) {
      state.SkipWithError(("init: " + err.str()).c_str());
      break;
    }
    env.ResetCounts();
    state.ResumeTiming();
    if (batch::RunBatch(env, import_args, out, err) != 0) {
      state.SkipWithError(("import: " + err.str() + out.str().substr(0, 300)).c_str());
      break;
    }
    syncs += env.count(platform::FaultEnv::Op::kSync);
    opens += env.count(platform::FaultEnv::Op::kOpen);
    locks += env.count(platform::FaultEnv::Op::kLock) + env.count(platform::FaultEnv::Op::kUnlock);
  }
  const double done = static_cast<double>(files) * static_cast<double>(state.iterations());
  state.counters["files/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["syncs/file"] = syncs / done;
  state.counters["opens/file"] = opens / done;
  state.counters["locks/file"] = locks / done;
  std::filesystem::remove_all(root);
}
void BM_BatchImport(benchmark::State& state) { BatchImport(state, false); }
// Files that carry statements, a rural activity and ten gains each: the
// syncs per file stay those of plain files (the rows go under the same
// journal and table replacements).
void BM_BatchImportWithGains(benchmark::State& state) { BatchImport(state, true); }

// Files per second of the wall clock: what the user waits for, syncs included.
BENCHMARK(BM_BatchImportWithGains)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BatchImport)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
