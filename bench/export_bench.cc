// Export benchmarks: the asset files of 1,000 taxpayers with ten assets each,
// as tab-separated text (through the export table) and as XML, reported as
// files per second; and the whole assets table of 100,000 rows written as
// delimited text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/env.h"
#include "platform/message_sink.h"
#include "services/exports.h"
#include "store/opener.h"
#include "store/opener_context.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

// Owns one temporary installation with an out folder for the exports. The CPFs written are kept in
// a std::set, so they come back sorted.
struct Office {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx{*env, sink, wait};
  store::WorkAreas areas;
  std::string dir;
  std::set<std::string> cpfs;

  Office() {
    char tmpl[] = "/tmp/dodu_exbench_XXXXXX";
    dir = mkdtemp(tmpl);
    ctx.installation_folder = dir + "/inst";
    ctx.work_folder = dir + "/work";
    ctx.data_folder = dir + "/data";
    for (const std::string& f :
         {ctx.installation_folder, ctx.work_folder, ctx.data_folder, dir + "/out"}) {
      (void)env->CreateDir(f);
    }
  }
  ~Office() {
    areas.CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // `taxpayers` taxpayers with `each` asset lines.
  bool Populate(int taxpayers, int each) {
    // ABERTURA of table 4 brings the assets table into the data folder. Closing every area then
    // lets IMP0420.DBF be opened exclusively for the bulk appends.
    if (!store::ABERTURA(ctx, areas, 4).ok()) return false;
    areas.CloseAll();
    auto t = store::Table::Open(*env, ctx.data_folder + "/IMP0420.DBF", store::Sharing::kExclusive);
    if (!t.ok()) return false;
    for (int i = 0; i < taxpayers; ++i) {
      char cpf[16];
      // 1000 + i padded to 11 digits: i = 0 gives "00000001000".
      std::snprintf(cpf, sizeof cpf, "%011d", 1000 + i);
      cpfs.insert(cpf);
      for (int k = 1; k <= each; ++k) {
        store::Record r = (*t)->BlankRecord();
        (void)r.PutText("CPF", cpf);
        (void)r.PutNumber("I7_0", core::Decimal::FromInt(k * 10));
        (void)r.PutNumber("I7_1", core::Decimal::FromInt(k));
        (void)r.PutText("I7_2", "APARTAMENTO NA RUA DAS FLORES, 100, AP " + std::to_string(k));
        (void)r.PutNumber("I7_3", core::Decimal::FromScaled(12345678, 2));
        (void)r.PutNumber("I7_4", core::Decimal::FromScaled(23456789, 2));
        (void)r.PutNumber("I7_5", core::Decimal::FromInt(k % 2 == 0 ? 61 : 11));
        (void)r.PutText("ENDEIMO", "RUA DAS FLORES");
        (void)r.PutText("CEPIMO", "01310100");
        (void)r.PutText("MUNICIMO", "SAO PAULO");
        (void)r.PutText("UFIMO", "SP");
        (void)r.PutText("REG_AVI", "BANCO DO POVO");
        if (!(*t)->Append(r).ok()) return false;
      }
    }
    return true;
  }
};

// The 1,000 by 10 assets table is built once. Each iteration starts an export into out for every
// CPF and writes one file per CPF in sorted order, counting the files over all iterations.
void AssetFiles(benchmark::State& state, AssetForm form) {
  Office office;
  if (!office.Populate(1000, 10)) {
    state.SkipWithError("could not build the assets table");
    return;
  }
  int64_t files = 0;
  for (auto _ : state) {
    Result<std::unique_ptr<AssetExport>> run = AssetExport::Start(
        office.ctx, office.areas, office.ctx.data_folder, office.dir + "/out", form, office.cpfs);
    if (!run.ok()) {
      state.SkipWithError(run.status().ToString().c_str());
      return;
    }
    for (const std::string& cpf : office.cpfs) {
      if (!(*run)->Write(cpf, "CONTRIBUINTE " + cpf).ok()) {
        state.SkipWithError("write failed");
        return;
      }
      ++files;
    }
  }
  // Files over the elapsed time gives the rate.
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
}

void BM_TextFilesOf1000Taxpayers(benchmark::State& state) {
  AssetFiles(state, AssetForm::kEveryText);
}
BENCHMARK(BM_TextFilesOf1000Taxpayers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_XmlFilesOf1000Taxpayers(benchmark::State& state) { AssetFiles(state, AssetForm::kXml); }
BENCHMARK(BM_XmlFilesOf1000Taxpayers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WholeTableOf100000Rows(benchmark::State& state) {
  Office office;
  // 10,000 taxpayers with ten assets each make the 100,000 rows.
  if (!office.Populate(10000, 10)) {
    state.SkipWithError("could not build the assets table");
    return;
  }
  for (auto _ : state) {
    // Each of the three iterations exports the whole table again; only failure is checked, and the
    // answered path is not used.
    Result<std::string> path = ExportTable(office.ctx, 1);
    if (!path.ok()) {
      state.SkipWithError(path.status().ToString().c_str());
      return;
    }
  }
}
BENCHMARK(BM_WholeTableOf100000Rows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace dodu::services
