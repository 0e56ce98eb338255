// Entry point of dodu2020.
//
//   dodu2020 [terminal]         the station: start-up, main menu, leaving
//   dodu2020 --demo DIR [terminal]
//                               installs the demonstration into DIR (once: an
//                               installed folder is kept as it is) and runs the
//                               station on it (DIR2020 names it)
//   dodu2020 --key-probe        shows the keys the terminal sends (Esc twice)
//   dodu2020 batch VERB ...     batch work without the screen (batch/batch.h)
//
// The terminal is given back whatever happens, before anything is printed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/codepage.h"
#include "platform/env.h"
#include "platform/fixed_date_env.h"
#include "screen/ncurses_terminal.h"
#include "screen/toolkit.h"
#include "shell/internal/backup_options.h"
#include "shell/internal/demo_install.h"
#include "shell/internal/main_loop.h"
#include "shell/internal/startup.h"
#include "declaration/startup_args.h"
#include "shell/internal/station_services.h"

namespace {

using dodu::core::Cp850;
using namespace dodu::screen;

int KeyProbe(Toolkit& tk, NcursesTerminal& term) {
  tk.ENCHETELA(' ', 0x07);
  tk.Write(0, 0, Cp850("Teclas recebidas (Esc duas vezes para sair):"), 0x0F);
  int row = 2;
  bool last_esc = false;
  while (true) {
    Key k = tk.RawKey();
    if (k.type == KeyType::kResize) continue;
    std::string line = k.Name() + "   [" + term.last_raw_bytes() + "]";
    line.resize(kScreenCols, ' ');
    if (row > 24) {
      for (int r = 2; r < 24; ++r) {
        std::string text = tk.RowText(r + 1);
        tk.Write(r, 0, text, 0x07);
      }
      row = 24;
    }
    tk.Write(row++, 0, line, 0x07);
    if (k.type == KeyType::kEsc && last_esc) return 0;
    last_esc = k.type == KeyType::kEsc;
  }
}

std::string CurrentFolder() {
  std::string buf(4096, '\0');
  if (getcwd(buf.data(), buf.size()) == nullptr) return "/";
  return std::string(buf.c_str());
}

std::string EnvOr(dodu::platform::Env& env, const char* name) {
  return env.GetEnv(name).value_or("");
}

// The station from start-up to leaving; the exit status of the program.
int RunStation(dodu::platform::Env& env, Toolkit& tk, std::optional<std::string> terminal,
               std::optional<std::string> installation, std::string& failure) {
  dodu::shell::Station station(env, tk);
  dodu::declaration::StartOptions options;
  options.terminal_arg = std::move(terminal);
  options.installation_folder = std::move(installation);
  options.current_folder = CurrentFolder();
  options.home_folder = EnvOr(env, "HOME");
  options.default_printer = EnvOr(env, "PRINTER");
  dodu::shell::StartupHooks hooks = dodu::shell::WithUpdateCheck(dodu::shell::DefaultStartupHooks());
  // Before the start-up's backup reminder, which runs option 71.
  hooks.register_actions = [](dodu::shell::Station& s) { dodu::shell::RegisterStationActions(s); };
  dodu::Status st = dodu::shell::StartUp(station, options, hooks);
  if (!st.ok()) {
    // The operator has been told; a refusal to go on is no failure.
    if (st.IsCancelled()) return 0;
    failure = st.ToString();
    return 1;
  }
  dodu::shell::StationServices services(station);
  dodu::shell::RegisterStationServices(services);
  dodu::shell::MainLoop(station);
  return 0;
}

// The operating system, with the day of DODU_TODAY (YYYY-MM-DD, or
// YYYY-MM-DDTHH:MM:SS to start the clock at that time) when it is set: a
// testing aid that starts the program on a chosen day. Null, with the reason on
// standard error, when the variable holds no date.
std::unique_ptr<dodu::platform::Env> OpenEnv() {
  std::unique_ptr<dodu::platform::Env> env = dodu::platform::NewPosixEnv();
  const std::optional<std::string> today = env->GetEnv("DODU_TODAY");
  if (!today || today->empty()) return env;
  const std::optional<dodu::platform::FixedStart> start = dodu::platform::ParseFixedStart(*today);
  if (!start) {
    std::fprintf(stderr, "dodu2020: DODU_TODAY=%s is no date (YYYY-MM-DD[THH:MM:SS])\n",
                 today->c_str());
    return nullptr;
  }
  return std::make_unique<dodu::platform::FixedDateEnv>(std::move(env), start->at, start->with_time);
}

int Usage() {
  std::fputs("uso: dodu2020 [número do terminal] [--key-probe] [--demo PASTA]\n", stderr);
  std::fputs(dodu::batch::BatchUsage().c_str(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "batch") == 0) {
    std::unique_ptr<dodu::platform::Env> env = OpenEnv();
    if (env == nullptr) return 1;
    // Each result line reaches a pipe or file as it is written: a run killed
    // half-way has told what it did up to then.
    std::cout << std::unitbuf;
    try {
      return dodu::batch::RunBatch(*env, std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                   std::cerr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "dodu2020: %s\n", e.what());
      return 1;
    }
  }
  bool probe = false;
  std::optional<std::string> demo;
  std::optional<std::string> terminal;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--key-probe") == 0) {
      probe = true;
    } else if (std::strcmp(argv[i], "--demo") == 0) {
      if (++i >= argc) return Usage();
      demo = argv[i];
    } else if (argv[i][0] == '-' || terminal) {
      return Usage();
    } else {
      terminal = argv[i];
    }
  }
  std::unique_ptr<dodu::platform::Env> env = OpenEnv();
  if (env == nullptr) return 1;
  // The folder a demonstration installed, in place of the installation variable.
  std::optional<std::string> installation;
  if (demo && !probe) {
    auto installed = dodu::shell::InstallDemo(*env, *demo);
    if (!installed.ok()) {
      std::fprintf(stderr, "dodu2020: demo %s: %s\n", demo->c_str(),
                   installed.status().ToString().c_str());
      return 1;
    }
    for (const std::string& line : dodu::shell::DemoReportLines(*installed)) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    // A demonstration without its reference tables cannot check a code: stop.
    if (!installed->reference.complete()) {
      std::fprintf(stderr, "dodu2020: demo %s: listas de referência incompletas\n", demo->c_str());
      return 1;
    }
    installation = installed->installation_folder;
  }
  int rc = 1;
  std::string failure;
  {
    auto opened = NcursesTerminal::Open(*env);
    if (!opened.ok()) {
      std::fprintf(stderr, "%s\n", opened.status().message().c_str());
      return 1;
    }
    std::unique_ptr<NcursesTerminal> term = std::move(opened).value();
    try {
      Toolkit tk(*term);
      if (probe) {
        tk.Start("DODU2020 - Vesk");
        rc = KeyProbe(tk, *term);
      } else {
        rc = RunStation(*env, tk, terminal, installation, failure);
      }
    } catch (const std::exception& e) {
      failure = e.what();
      rc = 1;
    } catch (...) {
      failure = "unknown exception";
      rc = 1;
    }
  }  // the terminal is given back here, before anything is printed
  if (!failure.empty()) std::fprintf(stderr, "dodu2020: %s\n", failure.c_str());
  return rc;
}
