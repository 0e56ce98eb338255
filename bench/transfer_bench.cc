// The transfer of declarations between data folders, on disk: a thousand
// taxpayers (the declaration record, five income lines, ten assets and three
// payments each) copied whole ("Total", "Copiar", "Tudo") into an empty data
// folder, each written all or nothing. Reports taxpayers per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ids.h"
#include "declaration/transfer.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "store/catalogue.h"
#include "store/opener_context.h"
#include "store/table.h"

namespace {

using namespace dodu;

// Nine digits from 100000000+n (n=42 gives "100000042"), followed by what core::CpfDigits returns
// for them, so distinct n below 900000000 give distinct CPFs.
std::string CpfOf(int n) {
  const std::string base = std::to_string(100000000 + n).substr(0, 9);
  return base + *core::CpfDigits(base);
}

// The origin's tables, written straight (no index: the transfer's opens build them).
class Tables {
 public:
  // One table per catalogue number, created on the first Add and kept open until the Tables object
  // is destroyed.
  Tables(platform::Env& env, std::string folder) : env_(env), folder_(std::move(folder)) {}
  void Add(int n, const std::string& cpf,
           const std::vector<std::pair<const char*, std::string>>& fields) {
    // operator[] inserts a null entry for a new number, and that null entry is what triggers
    // creation.
    auto& t = tables_[n];
    if (t == nullptr) {
      const std::string name =
          folder_ + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
      t = store::Table::Create(env_, name, store::FindTable(n)->layout, store::Sharing::kExclusive,
                               false)
              .value();
    }
    // Every record gets the taxpayer's CPF. Each named field must exist in the layout, since
    // Find's result is dereferenced, and numeric fields take the text parsed as a Decimal.
    store::Record r = t->BlankRecord();
    (void)r.PutText("CPF", cpf);
    for (const auto& [f, v] : fields) {
      if (r.layout().Find(f)->spec.type == store::FieldType::kNumeric) {
        (void)r.PutNumber(f, *core::Decimal::Parse(v));
      } else {
        (void)r.PutText(f, v);
      }
    }
    (void)t->Append(r);
  }

 private:
  platform::Env& env_;
  std::string folder_;
  std::map<int, std::unique_ptr<store::Table>> tables_;
};

void BM_TransferOfAFolder(benchmark::State& state) {
  const int taxpayers = static_cast<int>(state.range(0));
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  char tmpl[] = "/tmp/dodu_transfer_bench_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  // The origin is data; dest, the target, is made fresh on each iteration.
  for (const char* f : {"/inst", "/data", "/work"}) (void)env->CreateDir(root + f);
  {
    Tables t(*env, root + "/data");
    // Per taxpayer: one record in table 9, one in 1, five in 2, ten in 4 (I7_0 from 10 to 100) and
    // three in 6.
    for (int i = 0; i < taxpayers; ++i) {
      const std::string cpf = CpfOf(i);
      t.Add(9, cpf, {{"NOMECONTR", "CONTRIBUINTE " + std::to_string(i)}});
      t.Add(1, cpf, {{"I13_27", "100"}});
      for (int k = 0; k < 5; ++k) t.Add(2, cpf, {{"I1_1", "J"}, {"I1_2", "EMPRESA"}});
      for (int k = 1; k <= 10; ++k) {
        t.Add(4, cpf, {{"I7_0", std::to_string(k * 10)}, {"I7_2", "BEM"}, {"I7_4", "200"}});
      }
      for (int k = 0; k < 3; ++k) t.Add(6, cpf, {{"I6_1", "ESCOLA"}, {"I6_3", "1"}});
    }
  }
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied and recreated untimed, so each pass copies into an empty folder.
    std::filesystem::remove_all(root + "/dest");
    (void)env->CreateDir(root + "/dest");
    store::OpenerContext ctx(*env, sink, wait);
    ctx.terminal = "01";
    ctx.installation_folder = root + "/inst";
    ctx.data_folder = root + "/data";
    ctx.work_folder = root + "/work";
    state.ResumeTiming();
    // Timed: constructing the transfer, listing, copying each taxpayer and Finish.
    declaration::DeclarationTransfer run(ctx, root + "/data", root + "/dest", {});
    Result<std::vector<declaration::TransferTaxpayer>> all = run.OriginTaxpayers(false);
    // A listing that misses any seeded taxpayer ends the benchmark.
    if (!all.ok() || static_cast<int>(all->size()) != taxpayers) {
      state.SkipWithError("origin not listed");
      break;
    }
    for (const declaration::TransferTaxpayer& t : *all) {
      Result<declaration::TransferOutcome> r = run.Copy(t.cpf);
      if (!r.ok()) {
        state.SkipWithError(r.status().ToString().c_str());
        break;
      }
    }
    if (Result<declaration::TransferFinish> f = run.Finish(); !f.ok()) {
      state.SkipWithError(f.status().ToString().c_str());
    }
  }
  // kIsRate divides the count by the elapsed time, and UseRealTime makes that wall-clock time,
  // giving taxpayers per second.
  state.counters["taxpayers/s"] = benchmark::Counter(
      static_cast<double>(taxpayers) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_TransferOfAFolder)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
