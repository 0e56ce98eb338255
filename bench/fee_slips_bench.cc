// Fee slips: the remittance file of 1,000 slips (table 67 held, read, the
// file written and the table emptied), and the marked-taxpayers run over a
// register of 1,000 marked taxpayers with a fee (one slip each, nosso números
// handed out under the defaults record's lock). Items are slips.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "declaration/fee_slips.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

// Slips appended per iteration and expected back from both runs, so the items reported are
// iterations × kSlips.
constexpr int kSlips = 1000;

// Pads 10000000 + n to eleven digits: n = 1 gives "00010000001". Both the slips and the register
// records of the marked run take their CPF from here.
std::string Cpf(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%011d", 10000000 + n);
  return buf;
}

// Bundles one temporary folder, used as the installation, data and work folder at once, with a
// POSIX env, a recording sink and a wait observer, all wired into ctx for the routines under test.
struct Office {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  // ctx is built from env, sink and wait, so those members must stay declared above it: members
  // are initialised in declaration order.
  store::OpenerContext ctx{*env, sink, wait};
  store::WorkAreas areas;
  std::string dir;
  Office() {
    char tmpl[] = "/tmp/dodu_slips_bench_XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place, so each Office gets its own folder.
    dir = mkdtemp(tmpl);
    ctx.terminal = "01";
    ctx.year = "20";
    ctx.installation_folder = dir;
    ctx.data_folder = dir;
    ctx.work_folder = dir;
  }
  ~Office() {
    // Closes every work area before the folder is removed, so no table is left open on files being
    // deleted.
    areas.CloseAll();
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(dir, ec);
  }
  // Opens table 67 into the slips area, empties it and closes it, so the next timed run starts
  // from no slips.
  void EmptySlips() {
    (void)store::ABERTURA(ctx, areas, 67, true);
    (void)areas.Get(store::kSlipsArea)->table().Zap();
    areas.Close(store::kSlipsArea);
  }
};

// The document and nosso número both take n. The due date, amount (150) and pattern of name and
// CPF are the same for every slip.
NewSlip Slip(int n) {
  NewSlip s;
  s.document = n;
  s.nosso_numero = n;
  s.due = *core::Date::FromYmd(2020, 7, 20);
  s.amount = core::Decimal::FromInt(150);
  s.payer_name = "CONTRIBUINTE " + std::to_string(n);
  s.payer_cpf = Cpf(n);
  return s;
}

void BM_RemittanceFile(benchmark::State& state) {
  Office office;
  services::SlipPayee payee{"0123", "456781", "ESCRITORIO", "11222333000181", "", "109"};
  const core::Date today = *core::Date::FromYmd(2020, 7, 9);
  for (auto _ : state) {
    // Slip appends and file removals are untimed; only WriteRemittance is measured.
    state.PauseTiming();
    for (int i = 1; i <= kSlips; ++i) (void)AppendSlip(office.ctx, office.areas, Slip(i), true);
    // Removes the remittance file name of today for every letter A to Z, so each iteration starts
    // with none of them on disk.
    for (char c = 'A'; c <= 'Z'; ++c) {
      (void)office.env->Remove(office.dir + "/" + services::RemittanceFileName(today, c));
    }
    state.ResumeTiming();
    // The address lookup returns one fixed address for any payer, so lookup cost stays out of the
    // timing.
    Result<RemittanceOutcome> out =
        WriteRemittance(office.ctx, office.areas, payee, today, [](const std::string&) {
          return std::optional(
              services::PayerAddress{"RUA", "DAS FLORES", "10", "CENTRO", "01310100", "SP", "SP"});
        });
    if (!out.ok() || out->slips != kSlips) state.SkipWithError("remittance not written");
  }
  state.SetItemsProcessed(state.iterations() * kSlips);
}
BENCHMARK(BM_RemittanceFile)->Unit(benchmark::kMillisecond);

void BM_MarkedRun(benchmark::State& state) {
  Office office;
  (void)store::ABERTURA(office.ctx, office.areas, 9, true);
  store::WorkArea* reg = office.areas.Get(store::kRegisterArea);
  for (int i = 1; i <= kSlips; ++i) {
    store::Record r = reg->table().BlankRecord();
    (void)r.PutText("CPF", Cpf(i));
    (void)r.PutText("NOMECONTR", "CONTRIBUINTE " + std::to_string(i));
    (void)r.PutText("IMPRE", "S");
    (void)r.PutNumber("VALOREC", core::Decimal::FromInt(150));
    (void)reg->table().Append(r);
  }
  // Closed so the timed run opens the register itself.
  office.areas.Close(store::kRegisterArea);
  // The first nosso número of the next run. It carries over from each run's next_nosso_numero, so
  // numbers keep advancing between iterations; after a failed run it stays as it was.
  int64_t first = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying the slips table untimed means each run appends exactly kSlips slips, the count
    // checked below.
    office.EmptySlips();
    state.ResumeTiming();
    Result<MarkedRun> run = AppendSlipsForMarked(office.ctx, office.areas, 1, first, false,
                                                 *core::Date::FromYmd(2020, 7, 9));
    if (!run.ok() || run->slips != kSlips) state.SkipWithError("marked run failed");
    first = run.ok() ? run->next_nosso_numero : first;
  }
  state.SetItemsProcessed(state.iterations() * kSlips);
}
BENCHMARK(BM_MarkedRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dodu::declaration
