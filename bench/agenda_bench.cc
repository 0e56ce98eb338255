// Agenda benchmarks: the birthdays of a month over ten listed folders of 1,000
// taxpayers each (the whole run: every register read, the events appended with
// the agenda's three indexes), and one look at a list of 100 pending alarms,
// as the toolkit's timer makes every second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/message_sink.h"
#include "services/agenda.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/opener_context.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

// Owns one temporary installation under /tmp; members are initialised in declaration order, so
// env, sink and wait exist before ctx binds to them.
struct Office {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx{*env, sink, wait};
  store::WorkAreas areas;
  std::string dir;

  Office() {
    char tmpl[] = "/tmp/dodu_agbench_XXXXXX";
    dir = mkdtemp(tmpl);
    ctx.installation_folder = dir + "/inst";
    ctx.work_folder = dir + "/work";
    // The data folder is dir/d0, the same path Populate makes as its first folder, so it is not
    // created here.
    ctx.data_folder = dir + "/d0";
    (void)env->CreateDir(ctx.installation_folder);
    (void)env->CreateDir(ctx.work_folder);
  }
  // The work areas are closed before the tree is removed, and the error_code overload keeps a
  // failed removal from throwing out of the destructor.
  ~Office() {
    areas.CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Ten folders of 1,000 taxpayers born through the year, all listed.
  bool Populate() {
    if (!store::ABERTURA(ctx, areas, store::kFolderListArea.number()).ok()) return false;
    // The folder list gets one entry per folder below, each naming that folder's path in DIRETOR.
    store::WorkArea* list = areas.Get(store::kFolderListArea);
    for (int f = 0; f < 10; ++f) {
      const std::string folder = dir + "/d" + std::to_string(f);
      if (!env->CreateDir(folder).ok()) return false;
      store::WorkAreas own;
      // MUDADIR is given a work-area set of its own for the new folder, and the register area is
      // closed before IMP0920.DBF is opened exclusively for the bulk appends.
      if (!store::MUDADIR(ctx, own, folder, "").ok()) return false;
      own.Close(store::kRegisterArea);
      auto reg = store::Table::Open(*env, folder + "/IMP0920.DBF", store::Sharing::kExclusive);
      if (!reg.ok()) return false;
      for (int i = 0; i < 1000; ++i) {
        // The birth date is spread over the year: i = 42 gives 1962-07-15. Days stop at 28, so
        // every month accepts them, and i % 12 == 6 gives month 7 to 83 taxpayers per folder.
        store::Record r = (*reg)->BlankRecord();
        char cpf[16];
        // Folder and index make an 11-digit CPF unique across folders: f = 3, i = 42 gives
        // "03000000042".
        std::snprintf(cpf, sizeof cpf, "%02d%09d", f, i);
        (void)r.PutText("CPF", cpf);
        (void)r.PutText("NOMECONTR", std::string("CONTRIBUINTE ") + cpf);
        (void)r.PutDate("NASCIMENTO", *core::Date::FromYmd(1960 + i % 40, 1 + i % 12, 1 + i % 28));
        if (!(*reg)->Append(r).ok()) return false;
      }
      store::Record entry = list->table().BlankRecord();
      (void)entry.PutText("DIRETOR", folder);
      auto n = list->table().Append(entry);
      if (!n.ok()) return false;
      list->table().UnlockRecord(*n);
    }
    return true;
  }
};

// The folders are built once, outside the timed loop, so each of the three runs goes over the same
// ten folders and the same work areas.
void BM_BirthdaysOfTenFolders(benchmark::State& state) {
  Office office;
  if (!office.Populate()) {
    state.SkipWithError("could not build the folders");
    return;
  }
  int entered = 0;
  for (auto _ : state) {
    Result<BirthdayRun> run = EnterBirthdays(office.ctx, office.areas, "ANA", 2020, 7);
    if (!run.ok()) {
      state.SkipWithError(run.status().ToString().c_str());
      return;
    }
    entered = run->entered;
  }
  // Only the last run's count is reported.
  state.counters["entered"] = entered;
}
BENCHMARK(BM_BirthdaysOfTenFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 100 alarm times run from "1000" to "1139" (i = 60 gives "1100"), and now is 09:59:30 on the
// same day.
void BM_AlarmCheckOf100(benchmark::State& state) {
  std::vector<std::string> pending;
  for (int i = 0; i < 100; ++i) {
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", 10 + i / 60, i % 60);
    pending.push_back(hhmm);
  }
  const core::Date day = *core::Date::FromYmd(2020, 7, 15);
  const platform::CivilTime now{2020, 7, 15, 9, 59, 30};
  for (auto _ : state) {
    int due = 0;
    for (const std::string& h : pending) due += AlarmDue(h, day, now);
    // Keeps the sum alive so the loop is not dropped.
    benchmark::DoNotOptimize(due);
  }
}
BENCHMARK(BM_AlarmCheckOf100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dodu::services
