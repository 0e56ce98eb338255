// The history of earlier years (option 20): a transmitted folder of 1,000
// declarations read into table 80, each file checked whole, the record of its
// CPF and year found or appended. The first pass appends, the others rewrite.
// Reported as files per second; the aim is 100 or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ids.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "platform/fake_clock.h"
#include "screen/virtual_terminal.h"
#include "shell/history_years.h"
#include "shell/station.h"

namespace dodu::shell {
namespace {

constexpr int kFiles = 1000;

// A sealed simplified declaration of `cpf` with a refund.
std::string Declaration(const std::string& cpf) {
  using import::testing::Rec;
  Rec header = import::testing::Header(2020);
  header.Put(22, cpf).Put(121, "N").Put(122, "2").Cents(696, 5000000);
  Rec id = import::testing::Identification();
  id.Put(3, cpf);
  Rec r18("18", 720, cpf, '0');
  r18.Cents(27, 1000000).Cents(40, 4000000).Cents(66, 300000).Cents(118, 12345).Num(704, 5, 750);
  return import::testing::File({header, id, r18, Rec("T9", 449, cpf)});
}

struct Office {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  platform::FakeClock clock;
  screen::VirtualTerminal vt{clock};
  screen::Toolkit tk{vt};
  Station station{*env, tk};
  std::string dir;

  Office() {
    char tmpl[] = "/tmp/dodu_histbench_XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* f : {"/inst", "/data", "/work", "/IRPF2019/TRANSMITIDAS"})
      (void)env->CreateDir(dir + f);
    station.ctx.installation_folder = dir + "/inst";
    station.ctx.data_folder = dir + "/data";
    station.ctx.work_folder = dir + "/work";
    station.menu.locirpf = dir + "/IRPF2020/APLICACAO/DADOS/";
    tk.Start("DODU2020");
  }
  ~Office() {
    station.areas.CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  bool Populate() {
    for (int i = 0; i < kFiles; ++i) {
      char nine[16];
      std::snprintf(nine, sizeof nine, "%09d", 100000000 + i * 7919);
      const std::string cpf = std::string(nine) + core::CpfDigits(nine).value_or("00");
      const std::string path =
          dir + "/IRPF2019/TRANSMITIDAS/" + cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
      if (!platform::WriteFileAtomic(*env, path, Declaration(cpf)).ok()) return false;
    }
    return true;
  }
};

void BM_HistoryOfAThousandDeclarations(benchmark::State& state) {
  Office office;
  if (!office.Populate()) {
    state.SkipWithError("could not write the declarations");
    return;
  }
  int read = 0;
  for (auto _ : state) {
    office.vt.Feed("{Enter}");  // the count box at the end
    Result<HistoryRun> run = BUSCAESTA(office.station, "2019");
    if (!run.ok()) {
      state.SkipWithError(run.status().ToString().c_str());
      return;
    }
    read = run->read;
  }
  state.counters["read"] = read;
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(read) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistoryOfAThousandDeclarations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace dodu::shell
