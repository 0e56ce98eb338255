// The season's commands as the operator meets them: the real program started
// for each run, on copies of the real declaration file (make_import_files.py
// gives each copy a CPF of its own), timed on the wall clock from its start to
// its exit, start-up and everything after the work included.
//
//   BM_ImportCommand/1000      `batch import` of 1,000 files into a fresh data
//                              folder: files/s.
//   BM_ImportCommandCalls/50   the same for 50 (and 1,000) files under
//                              `strace -f -c`: the syncs (syncfs counted as
//                              one) and opens per declaration, start-up
//                              included (skipped without strace). The groups
//                              a run commits end every 200 ms as well, so a
//                              loaded machine (tracing slows the run) shows
//                              more of them: say the load.
//   BM_ReimportCommandCalls/50 the same 50 files imported again into the
//                              folder that has them, under `strace -f -c`:
//                              the syncs and opens per declaration of the
//                              second run, the recalculation of the replaced
//                              taxpayers included.
//   BM_CalcCommand/50          `batch calc --all` of 50 imported taxpayers.
//   BM_CalcCommandCalls/50     `batch calc --all` of 50 calculated taxpayers
//                              (nothing to change) under `strace -f -c`: the
//                              opens, reads, writes and syncs per taxpayer, which the
//                              load of the machine does not change.
//   BM_HandoverCommand/50      `batch handover --all` of 50 calculated
//                              taxpayers, sealed by the stand-in seal tool the
//                              tests build, run by Java (skipped without it);
//                              java_starts counts the Java machines of a run.
//
// Each iteration is one run of the command; the figures are medians of the
// repetitions (--benchmark_repetitions). The data folder of an iteration is
// made before its clock starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kSourceDeclaration[] = DODU_SHARED_DIR "/reference/22222222303-IRPF-A-2020-2019-ORIGI.DEC";

// Runs argv (no shell), its output thrown away; the exit status, -1 when it
// could not be started. `wall` gets its seconds from start to exit.
int Run(const std::vector<std::string>& argv, double* wall = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    unsetenv("DIR2020");
    unsetenv("TERMINAL");
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (wall != nullptr) {
    *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An installation, its data folder and `files` copies of the real declaration.
class Office {
 public:
  explicit Office(int files) {
    char tmpl[] = "/tmp/dodu_command_bench_XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ + "/inst");
    fs::create_directories(root_ + "/src");
    ok_ = fs::exists(kSourceDeclaration) &&
          Run({"python3", DODU_SOURCE_DIR "/bench/make_import_files.py", kSourceDeclaration,
               root_ + "/src", std::to_string(files)}) == 0;
    if (ok_) ok_ = Fresh();
  }
  ~Office() { fs::remove_all(root_); }

  bool ok() const { return ok_; }

  // An empty data folder, the installation made.
  bool Fresh() {
    fs::remove_all(Data());
    fs::create_directories(Data());
    return Batch({"init", "--refdata", DODU_SOURCE_DIR "/data"}) == 0;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root_ + "/src")) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> Command(const std::string& verb, std::vector<std::string> rest) const {
    std::vector<std::string> argv = {DODU_PROGRAM, "batch", verb, "--installation", root_ + "/inst",
                                     "--data", Data()};
    argv.insert(argv.end(), rest.begin(), rest.end());
    return argv;
  }
  int Batch(const std::string& verb, std::vector<std::string> rest = {}, double* wall = nullptr) {
    return Run(Command(verb, std::move(rest)), wall);
  }
  int Batch(std::vector<std::string> verb_and_rest) {
    const std::string verb = verb_and_rest.front();
    verb_and_rest.erase(verb_and_rest.begin());
    return Batch(verb, verb_and_rest);
  }

  std::string Data() const { return root_ + "/data"; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  bool ok_ = false;
};

void BM_ImportCommand(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Office office(files);
  if (!office.ok()) return state.SkipWithError("no copies of the real declaration");
  const std::vector<std::string> paths = office.Files();
  for (auto _ : state) {
    if (!office.Fresh()) return state.SkipWithError("init failed");
    double wall = 0;
    if (office.Batch("import", paths, &wall) != 0) return state.SkipWithError("import failed");
    state.SetIterationTime(wall);
  }
  state.counters["files/s"] = benchmark::Counter(
      static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportCommand)->Arg(1000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// The calls of each system call `strace -f -c -o summary` counted.
std::map<std::string, double> SyscallCounts(const std::string& summary) {
  std::map<std::string, double> calls;
  // "% time seconds usecs/call calls errors syscall": the calls of each.
  std::ifstream in(summary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 5 || f[0].find('.') == std::string::npos) continue;
    calls[f.back()] += std::stod(f[3]);
  }
  return calls;
}

// The syncs and opens per declaration of an import under `strace -f -c`: into
// a fresh folder, or (`again`) into one where the same files were imported.
void ImportCalls(benchmark::State& state, bool again) {
  const int files = static_cast<int>(state.range(0));
  if (Run({"strace", "-V"}) != 0) return state.SkipWithError("no strace");
  Office office(files);
  if (!office.ok()) return state.SkipWithError("no copies of the real declaration");
  const std::string summary = office.root() + "/strace.txt";
  double syncs = 0, opens = 0;
  for (auto _ : state) {
    if (!office.Fresh()) return state.SkipWithError("init failed");
    if (again && office.Batch("import", office.Files()) != 0)
      return state.SkipWithError("the first import failed");
    std::vector<std::string> argv = {"strace", "-f", "-c", "-o", summary};
    for (const std::string& a : office.Command("import", office.Files())) argv.push_back(a);
    double wall = 0;
    if (Run(argv, &wall) != 0) return state.SkipWithError("import failed");
    state.SetIterationTime(wall);
    std::map<std::string, double> calls = SyscallCounts(summary);
    syncs += calls["fsync"] + calls["fdatasync"] + calls["syncfs"] + calls["sync"] +
             calls["sync_file_range"];
    opens += calls["open"] + calls["openat"] + calls["openat2"] + calls["creat"];
  }
  const double done = static_cast<double>(files) * static_cast<double>(state.iterations());
  state.counters["syncs/decl"] = syncs / done;
  state.counters["opens/decl"] = opens / done;
}

void BM_ImportCommandCalls(benchmark::State& state) { ImportCalls(state, false); }
BENCHMARK(BM_ImportCommandCalls)->Arg(50)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CalcCommand(benchmark::State& state) {
  const int taxpayers = static_cast<int>(state.range(0));
  Office office(taxpayers);
  if (!office.ok() || office.Batch("import", office.Files()) != 0)
    return state.SkipWithError("no imported copies of the real declaration");
  for (auto _ : state) {
    double wall = 0;
    if (office.Batch("calc", {"--all"}, &wall) != 0) return state.SkipWithError("calc failed");
    state.SetIterationTime(wall);
  }
  state.counters["taxpayers/s"] = benchmark::Counter(
      static_cast<double>(taxpayers) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcCommand)->Arg(50)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CalcCommandCalls(benchmark::State& state) {
  const int taxpayers = static_cast<int>(state.range(0));
  if (Run({"strace", "-V"}) != 0) return state.SkipWithError("no strace");
  Office office(taxpayers);
  if (!office.ok() || office.Batch("import", office.Files()) != 0 ||
      office.Batch("calc", {"--all"}) != 0) {
    return state.SkipWithError("no calculated copies of the real declaration");
  }
  const std::string summary = office.root() + "/strace.txt";
  double opens = 0, writes = 0, syncs = 0, reads = 0;
  for (auto _ : state) {
    std::vector<std::string> argv = {"strace", "-f", "-c", "-o", summary};
    for (const std::string& a : office.Command("calc", {"--all"})) argv.push_back(a);
    double wall = 0;
    if (Run(argv, &wall) != 0) return state.SkipWithError("calc failed");
    state.SetIterationTime(wall);
    std::map<std::string, double> calls = SyscallCounts(summary);
    opens += calls["open"] + calls["openat"] + calls["openat2"] + calls["creat"];
    writes += calls["write"] + calls["pwrite64"] + calls["pwritev"] + calls["writev"];
    syncs += calls["fsync"] + calls["fdatasync"] + calls["syncfs"] + calls["sync_file_range"];
    reads += calls["read"] + calls["pread64"] + calls["preadv"] + calls["readv"];
  }
  const double done = static_cast<double>(taxpayers) * static_cast<double>(state.iterations());
  state.counters["opens/taxpayer"] = opens / done;
  state.counters["reads/taxpayer"] = reads / done;
  state.counters["writes/taxpayer"] = writes / done;
  state.counters["syncs/taxpayer"] = syncs / done;
}
BENCHMARK(BM_CalcCommandCalls)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ReimportCommandCalls(benchmark::State& state) { ImportCalls(state, true); }
BENCHMARK(BM_ReimportCommandCalls)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_HandoverCommand(benchmark::State& state) {
  const int taxpayers = static_cast<int>(state.range(0));
  if (!fs::exists(DODU_SEAL_STUB_JAR) || Run({"java", "-version"}) != 0)
    return state.SkipWithError("no stand-in seal tool or no java");
  Office office(taxpayers);
  if (!office.ok() || office.Batch("import", office.Files()) != 0 ||
      office.Batch("calc", {"--all"}) != 0) {
    return state.SkipWithError("no calculated copies of the real declaration");
  }
  int run = 0;
  double java_starts = 0;
  for (auto _ : state) {
    // A fresh official folder each time: nothing there was delivered before.
    const std::string irpf = office.root() + "/irpf" + std::to_string(++run);
    fs::create_directories(irpf);
    fs::copy_file(DODU_SEAL_STUB_JAR, irpf + "/IHash.jar");
    // The stand-in writes a line here each time a Java machine loads it.
    const std::string starts = irpf + "/starts.log";
    setenv("IHASH_STUB_STARTS", starts.c_str(), 1);
    double wall = 0;
    const int rc = office.Batch("handover", {"--irpf", irpf, "--all"}, &wall);
    unsetenv("IHASH_STUB_STARTS");
    if (rc != 0) return state.SkipWithError("handover failed");
    state.SetIterationTime(wall);
    std::ifstream log(starts);
    for (std::string line; std::getline(log, line);) java_starts += 1;
  }
  state.counters["taxpayers/s"] = benchmark::Counter(
      static_cast<double>(taxpayers) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["java_starts"] = java_starts / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandoverCommand)->Arg(50)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
