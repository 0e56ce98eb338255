// Payroll statements on disk: a "FOLHA.TXT" of ten thousand statements read,
// checked and put into table 63; and a thousand statements of a thousand
// taxpayers transferred into their declarations.
//
// The transfer runs import::TransferPayroll, the routine the import window's
// " Transferir dados " calls (no batch verb reaches it), with the answers an
// operator gives there and no screen: the wall clock of the transfer itself,
// each taxpayer's rows written through its own intent log. Its syncs per
// statement are counted beside the rate.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "batch/batch.h"
#include "core/ids.h"
#include "import/payroll.h"
#include "import/payroll_transfer.h"
#include "platform/env.h"
#include "platform/fault_env.h"
#include "platform/message_sink.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace {

using namespace dodu;

// `count` statements, one taxpayer each: income, social security, tax
// withheld, the 13th salary, and for every fourth alimony paid and
// allowances with other exempt income (two more rows in the declaration).
std::string PayrollFile(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string base = std::to_string(200000000 + i).substr(0, 9);
    const std::string cpf = base + *core::CpfDigits(base);
    const bool more = i % 4 == 0;
    out += "\"" + cpf + "\",\"EMPREGADO " + std::to_string(i) +
           "\",\"EMPRESA, FILIAL 2\",\"11.222.333/0001-81\",52000.00,5800.00,0," +
           (more ? "6000.00" : "0") + ",4100.00,0," + (more ? "800.00" : "0") +
           ",0,0,0,0,4300.00,\"PENSAO\",\"BOLSA\",\"\"," + (more ? "300.00" : "0") +
           ",0,0,0,0,0,0,0,0,0\r\n";
  }
  return out;
}

struct Folders {
  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  // What the routines run on: the syncs counted.
  platform::FaultEnv env{*posix};
  std::string root;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;

  Folders() {
    char tmpl[] = "/tmp/dodu_payroll_bench_XXXXXX";
    root = mkdtemp(tmpl);
  }
  ~Folders() { std::filesystem::remove_all(root); }

  // A fresh installation with an empty data folder; false with the reason.
  bool Init(std::string* why) {
    std::filesystem::remove_all(root + "/inst");
    std::filesystem::remove_all(root + "/data");
    std::filesystem::remove_all(root + "/work");
    (void)posix->CreateDir(root + "/work");
    std::ostringstream out, err;
    if (batch::RunBatch(*posix, {"init", "--installation", root + "/inst", "--data", root + "/data",
                               "--refdata", DODU_SOURCE_DIR "/data"},
                        out, err) != 0) {
      *why = "init: " + err.str();
      return false;
    }
    return true;
  }

  void Configure(store::OpenerContext& ctx) {
    ctx.terminal = "01";
    ctx.installation_folder = root + "/inst";
    ctx.data_folder = root + "/data";
    ctx.work_folder = root + "/work";
  }
};

// IMPORTA's work after the folder is known: the file read and checked whole,
// then table 63 replaced by its statements.
void BM_ReadPayrollFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string bytes = PayrollFile(count);
  Folders f;
  std::string why;
  if (!f.Init(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  store::OpenerContext ctx(f.env, f.sink, f.wait);
  f.Configure(ctx);
  for (auto _ : state) {
    store::WorkAreas areas;
    Result<std::vector<import::Row>> rows = import::ReadPayrollFile(bytes);
    Result<int> written = rows.ok() ? import::ReplacePayrollTable(ctx, areas, *rows)
                                    : Result<int>(rows.status());
    if (!written.ok() || *written != count) {
      state.SkipWithError(written.ok() ? "short" : written.status().ToString().c_str());
      break;
    }
  }
  state.counters["statements/s"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPayrollFile)->Arg(10000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The transfer into taxpayers found nowhere ("inclui Todos": each registered
// and its rows written) or already registered (their lines overwritten).
void Transfer(benchmark::State& state, bool registered) {
  const int count = static_cast<int>(state.range(0));
  const std::string bytes = PayrollFile(count);
  Result<std::vector<import::Row>> rows = import::ReadPayrollFile(bytes);
  if (!rows.ok()) {
    state.SkipWithError(rows.status().ToString().c_str());
    return;
  }
  Folders f;
  import::PayrollTransferHooks hooks;
  hooks.unregistered = [](const std::string&, const std::string&) {
    return import::UnregisteredChoice::kIncludeAll;
  };
  int syncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string why;
    if (!f.Init(&why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    store::OpenerContext ctx(f.env, f.sink, f.wait);
    f.Configure(ctx);
    store::WorkAreas areas;
    Status st = import::ReplacePayrollTable(ctx, areas, *rows).status();
    if (st.ok() && registered) {
      st = import::TransferPayroll(ctx, areas, hooks).status();
      if (st.ok()) st = import::ReplacePayrollTable(ctx, areas, *rows).status();
    }
    if (!st.ok()) {
      state.SkipWithError(st.ToString().c_str());
      break;
    }
    f.env.ResetCounts();
    state.ResumeTiming();
    Result<import::PayrollCounts> c = import::TransferPayroll(ctx, areas, hooks);
    if (!c.ok() || c->posted != count) {
      state.SkipWithError(c.ok() ? "not every statement posted" : c.status().ToString().c_str());
      break;
    }
    areas.CloseAll();
    syncs += f.env.count(platform::FaultEnv::Op::kSync) +
             f.env.count(platform::FaultEnv::Op::kSyncDir);
  }
  const double done = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["statements/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  // The figure that does not depend on the machine's disk.
  state.counters["syncs/statement"] = syncs / done;
}
void BM_TransferIntoNewTaxpayers(benchmark::State& state) { Transfer(state, false); }
void BM_TransferIntoRegisteredTaxpayers(benchmark::State& state) { Transfer(state, true); }
BENCHMARK(BM_TransferIntoNewTaxpayers)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TransferIntoRegisteredTaxpayers)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
