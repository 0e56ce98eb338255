// The carry-over of last year's installation and the import of asset text
// files, on disk: a thousand taxpayers of last year (ten assets, five income
// lines and three payments each) carried into an empty data folder, and a
// thousand asset text files read into registered taxpayers, one by one and
// through the import window's loop over the marked files. Reports taxpayers
// (files) per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ids.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/small_files.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "store/catalogue.h"
#include "store/opener_context.h"
#include "store/table.h"
#include "store/workarea.h"

namespace {

using namespace dodu;

// 100000000 + n gives nine digits for any n below 900000000, and the check part from
// core::CpfDigits is appended: n = 42 gives "100000042" plus those digits.
std::string CpfOf(int n) {
  const std::string base = std::to_string(100000000 + n).substr(0, 9);
  return base + *core::CpfDigits(base);
}

// Writes last year's tables into one folder. Each table number's file is created on first use as
// "/IMP" + two digits + "19.DBF" (9 gives "/IMP0919.DBF"), with the catalogue's layout. It stays
// open until the object is destroyed.
class Tables {
 public:
  Tables(platform::Env& env, std::string folder) : env_(env), folder_(std::move(folder)) {}
  void Add(int n, const std::string& cpf,
           const std::vector<std::pair<const char*, std::string>>& fields) {
    // operator[] inserts an empty pointer for a new number, which is what triggers the creation
    // below.
    auto& t = tables_[n];
    if (t == nullptr) {
      char name[16];
      std::snprintf(name, sizeof name, "/IMP%02d19.DBF", n);
      auto created = store::Table::Create(env_, folder_ + name, store::FindTable(n)->layout,
                                          store::Sharing::kExclusive, false);
      t = std::move(created).value();
    }
    store::Record r = t->BlankRecord();
    (void)r.PutText("CPF", cpf);
    for (const auto& [f, v] : fields) {
      // Each named field is written by its declared type: numeric ones are parsed from the text as
      // Decimal, all others are stored as text.
      const store::FieldSlot* slot = r.layout().Find(f);
      if (slot->spec.type == store::FieldType::kNumeric) {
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

// Temporary root with five folders: inst, data and work back the opener context, prev holds last
// year's tables, and src holds the text files.
struct Folder {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string root;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  Folder() {
    char tmpl[] = "/tmp/dodu_carry_bench_XXXXXX";
    root = mkdtemp(tmpl);
    for (const char* f : {"/inst", "/data", "/work", "/prev", "/src"}) (void)env->CreateDir(root + f);
  }
  ~Folder() { std::filesystem::remove_all(root); }
  // Removing and recreating data gives every iteration an empty data folder.
  void FreshData() {
    std::filesystem::remove_all(root + "/data");
    (void)env->CreateDir(root + "/data");
  }
  // The context refers to this Folder's env, sink and wait, so the Folder must outlive every
  // context it hands out.
  store::OpenerContext Context() {
    store::OpenerContext ctx(*env, sink, wait);
    ctx.terminal = "01";
    ctx.installation_folder = root + "/inst";
    ctx.data_folder = root + "/data";
    ctx.work_folder = root + "/work";
    return ctx;
  }
};

// Run observer that declines every confirmation and never reports Esc. It keeps the text of the
// last refusal so a short count can be explained.
class Quiet : public import::RunObserver {
 public:
  bool Confirm(const std::vector<std::string>&) override { return false; }
  void ShowCounters(const import::Counters&, bool) override {}
  bool EscPending() override { return false; }
  void Refused(const import::ListingEntry&, const Status& why) override { error = why.ToString(); }
  void Converted(const import::ListingEntry&, const import::ImportOutcome&) override {}
  std::string error;
};

void BM_CarryOverOfTaxpayers(benchmark::State& state) {
  const int taxpayers = static_cast<int>(state.range(0));
  Folder f;
  {
    // The inner block closes every table of last year before the timed loop reads them.
    Tables t(*f.env, f.root + "/prev");
    for (int i = 0; i < taxpayers; ++i) {
      const std::string cpf = CpfOf(i);
      // Per taxpayer: one record each in tables 9, 1, 3 and 5, five in 2, ten in 4 and three in 6.
      // That is 22 records, or 22,000 for 1,000 taxpayers.
      t.Add(9, cpf, {{"NOMECONTR", "CONTRIBUINTE " + std::to_string(i)}});
      t.Add(1, cpf, {});
      for (int k = 0; k < 5; ++k) {
        t.Add(2, cpf, {{"I1_1", "J"}, {"I1_2", "EMPRESA"}, {"I1_4", "1000"}});
      }
      t.Add(3, cpf, {});
      for (int k = 1; k <= 10; ++k) {
        // Asset k = 3 gets I7_0 "30" and I7_1 "3".
        t.Add(4, cpf, {{"I7_0", std::to_string(k * 10)}, {"I7_1", std::to_string(k)},
                       {"I7_2", "BEM"}, {"I7_5", "11"}, {"I7_3", "100"}, {"I7_4", "200"}});
      }
      t.Add(5, cpf, {});
      for (int k = 0; k < 3; ++k) t.Add(6, cpf, {{"I6_1", "ESCOLA"}, {"I6_3", "1"}});
    }
  }
  for (auto _ : state) {
    // Emptying the data folder and building the context are left out of the timing, so only the
    // read, listing and carry-over are measured.
    state.PauseTiming();
    f.FreshData();
    store::OpenerContext ctx = f.Context();
    store::WorkAreas areas;
    state.ResumeTiming();
    Result<import::PreviousYear> origin = import::ReadPreviousYear(*f.env, f.root + "/prev");
    if (!origin.ok()) {
      state.SkipWithError(origin.status().ToString().c_str());
      break;
    }
    std::vector<import::ListingEntry> entries = import::ListPreviousYear(*origin, "KEVA2019");
    // Every listed taxpayer is marked, so the carry-over handles them all.
    for (import::ListingEntry& e : entries) e.marked = true;
    Quiet quiet;
    const import::Counters c =
        import::CarryOverMarked(ctx, areas, *origin, entries, {}, {}, quiet);
    // Anything short of every taxpayer converted ends the run, quoting the count and the last
    // refusal.
    if (c.converted != taxpayers) {
      state.SkipWithError(("converted " + std::to_string(c.converted) + " " + quiet.error).c_str());
      break;
    }
  }
  // Taxpayers times iterations, divided by the elapsed time: with one iteration of 1,000, that is
  // 1,000 over its seconds.
  state.counters["taxpayers/s"] = benchmark::Counter(
      static_cast<double>(taxpayers) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
// UseRealTime makes the wall clock the measure, so time spent waiting on the disk is counted.
BENCHMARK(BM_CarryOverOfTaxpayers)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A thousand "Bens" + CPF + ".TXT" files of ten assets each in the origin
// folder; answers their CPFs.
std::vector<std::string> WriteAssetFiles(Folder& f, int files) {
  // Each line holds the CPF, the item number, "BEM", two decimal-comma values and "11", then 17
  // "X" fields (x from 7 to 23), ended by CRLF.
  std::vector<std::string> cpfs;
  for (int i = 0; i < files; ++i) {
    const std::string cpf = CpfOf(i);
    cpfs.push_back(cpf);
    std::string text;
    for (int k = 1; k <= 10; ++k) {
      text += cpf + "\t" + std::to_string(k) + "\tBEM\t100,00\t200,00\t11";
      for (int x = 7; x <= 23; ++x) text += "\tX";
      text += "\r\n";
    }
    (void)platform::WriteFileAtomic(*f.env, f.root + "/src/Bens" + cpf + ".TXT", text);
  }
  return cpfs;
}

// The taxpayers registered in the data folder, its tables closed again.
void Register(store::OpenerContext& ctx, store::WorkAreas& areas,
              const std::vector<std::string>& cpfs) {
  // The result of each ApplyPlan is ignored. Closing every area afterwards leaves the timed import
  // to open the tables itself.
  for (const std::string& cpf : cpfs) {
    import::TaxpayerPlan plan;
    plan.cpf = cpf;
    plan.register_fields.Set("CPF", cpf).Set("NOMECONTR", std::string("X"));
    (void)import::ApplyPlan(ctx, areas, plan);
  }
  areas.CloseAll();
}

// The text files are written once. For each iteration the data folder is emptied and the taxpayers
// registered with the clock paused, so only the per-file imports are timed.
void BM_AssetTextFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Folder f;
  const std::vector<std::string> cpfs = WriteAssetFiles(f, files);
  for (auto _ : state) {
    state.PauseTiming();
    f.FreshData();
    store::OpenerContext ctx = f.Context();
    store::WorkAreas areas;
    Register(ctx, areas, cpfs);
    state.ResumeTiming();
    for (const std::string& cpf : cpfs) {
      Result<import::ImportOutcome> r =
          import::ImportSmallFile(ctx, areas, f.root + "/src/Bens" + cpf + ".TXT",
                                  import::SmallFileKind::kAssetText, cpf, 2, nullptr);
      if (!r.ok()) {
        state.SkipWithError(r.status().ToString().c_str());
        break;
      }
    }
  }
  state.counters["files/s"] = benchmark::Counter(
      static_cast<double>(files) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssetTextFiles)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same files as the import window's code 20 reads them: listed, every one
// marked, and the loop over the marked entries timed.
void BM_MarkedAssetTextFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Folder f;
  const std::vector<std::string> cpfs = WriteAssetFiles(f, files);
  for (auto _ : state) {
    state.PauseTiming();
    f.FreshData();
    store::OpenerContext ctx = f.Context();
    store::WorkAreas areas;
    Register(ctx, areas, cpfs);
    // Listing happens while the clock is still paused, and the benchmark stops unless the listing
    // finds exactly as many entries as files were written.
    Result<std::vector<import::ListingEntry>> listed =
        import::ListSmallFiles(ctx, areas, f.root + "/src", import::SmallFileKind::kAssetText);
    if (!listed.ok() || static_cast<int>(listed->size()) != files) {
      state.SkipWithError(listed.ok() ? "files not listed" : listed.status().ToString().c_str());
      break;
    }
    for (import::ListingEntry& e : *listed) e.marked = true;
    // Closing the areas before the clock resumes starts the timed loop with no table open, as in
    // the one-by-one run.
    areas.CloseAll();
    Quiet quiet;
    state.ResumeTiming();
    const import::Counters c = import::ImportMarkedSmallFiles(
        ctx, areas, f.root + "/src", import::SmallFileKind::kAssetText, 2, *listed, quiet);
    if (c.converted != files) {
      state.SkipWithError(("imported " + std::to_string(c.converted) + " " + quiet.error).c_str());
      break;
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarkedAssetTextFiles)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
