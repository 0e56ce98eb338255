// Index benchmarks over 100,000 records of a register-like layout keyed on the
// CPF (C(11)): building the index file, building three orders (CPF, name,
// status) from the table's file, seeking a key, adding the key of an appended
// record, and skipping through the whole order. Times are per operation (per
// record for the build and the walk).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/env.h"
#include "store/cdx_index.h"
#include "store/dbf_file.h"
#include "store/workarea_index.h"
#include "store/key_expr.h"

namespace dodu::store {
namespace {

constexpr int kRecords = 100000;

const Layout& RegisterLayout() {
  static const Layout layout = {{"CPF", FieldType::kChar, 11, 0},
                                {"RETIFICA", FieldType::kChar, 1, 0},
                                {"NOMECONTR", FieldType::kChar, 53, 0},
                                {"ESTATUS", FieldType::kNumeric, 2, 0}};
  return layout;
}

std::string Cpf(uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%011u", (n * 2654435761u) % 100000000u * 1000u + n % 1000u);
  return buf;
}

struct Fixture {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string dir;
  KeyExpr expr = *KeyExpr::Compile("CPF", RegisterLayout());
  std::vector<CdxEntry> entries;

  Fixture() {
    char tmpl[] = "/tmp/dodu_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    for (uint32_t r = 1; r <= kRecords; ++r) entries.push_back({Cpf(r), r});
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  CdxIndex Build(const std::string& name) {
    return std::move(CdxIndex::Create(*env, dir + "/" + name, expr, entries, 1, kRecords)).value();
  }
};

// A name of the register: surnames with accents, so the national order works.
std::string Name(uint32_t n) {
  static const char* const kFirst[] = {"JOS\x90", "MARIA", "ANT\x93NIO", "JO\x8eO", "ANA", "FRANCISCO", "LU\xa1S"};
  static const char* const kLast[] = {"SILVA", "SOUZA", "CONCEI\x80\xc7O", "\xb5VILA", "ARA\xe9JO", "PEREIRA",
                                      "GON\x80" "ALVES", "ALMEIDA", "ROCHA", "MOURA"};
  std::string s = std::string(kFirst[n % 7]) + " " + kLast[(n / 7) % 10] + " " + kLast[(n / 70) % 10] + " " +
                  std::to_string(n * 2654435761u % 1000003u);
  s.resize(53, ' ');
  return s;
}

// The register as a DBF file of kRecords records.
struct TableFixture {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string dir;
  std::string path;

  TableFixture() {
    char tmpl[] = "/tmp/dodu_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/REGISTER.DBF";
    DbfHeader h;
    h.fields = RegisterLayout();
    auto dbf = std::move(DbfFile::Create(*env, path, h)).value();
    std::string records;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      char status[3];
      std::snprintf(status, sizeof status, "%2u", r % 7);
      records += " " + Cpf(r) + "0" + Name(r) + status;
    }
    (void)dbf->AppendBulk(records, platform::CivilTime{2026, 12, 13, 0, 0, 0});
    (void)dbf->Sync();
  }
  ~TableFixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_IndexBuild(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    auto idx = CdxIndex::Create(*f.env, f.dir + "/BUILD.CDX", f.expr, f.entries, 1, kRecords);
    if (!idx.ok()) state.SkipWithError(idx.status().ToString().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["per_record"] = benchmark::Counter(static_cast<double>(state.iterations() * kRecords),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

// What a reindex of the register does: the three orders from the table's file
// (opened each time), one read of the table for all of them, files synced.
void BM_ThreeOrdersFromTable(benchmark::State& state) {
  static TableFixture t;
  const std::vector<IndexBuild> files = {{t.dir + "/REGCPF.CDX", "CPF"},
                                         {t.dir + "/REGNOME.CDX", "NOMECONTR"},
                                         {t.dir + "/REGSTAT.CDX", "STR(ESTATUS,2)+CPF"}};
  for (auto _ : state) {
    auto dbf = DbfFile::Open(*t.env, t.path, false);
    if (!dbf.ok()) state.SkipWithError(dbf.status().ToString().c_str());
    auto built = BuildIndexFiles(*t.env, **dbf, files, TableStamp{1, kRecords});
    if (!built.ok()) state.SkipWithError(built.status().ToString().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ThreeOrdersFromTable)->Unit(benchmark::kMillisecond);

void BM_Seek(benchmark::State& state) {
  Fixture& f = Shared();
  CdxIndex idx = f.Build("SEEK.CDX");
  auto cur = idx.NewCursor();
  std::mt19937 rng(1);
  for (auto _ : state) {
    uint32_t r = 1 + rng() % kRecords;
    auto found = cur.Seek(f.entries[r - 1].key);
    if (!found.ok() || !*found) state.SkipWithError("seek missed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMicrosecond);

void BM_PartialSeek(benchmark::State& state) {
  Fixture& f = Shared();
  CdxIndex idx = f.Build("PART.CDX");
  auto cur = idx.NewCursor();
  std::mt19937 rng(2);
  for (auto _ : state) {
    std::string prefix = f.entries[rng() % kRecords].key.substr(0, 5);
    auto found = cur.Seek(prefix, true);
    if (!found.ok()) state.SkipWithError("seek failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartialSeek)->Unit(benchmark::kMicrosecond);

// The index side of an append: the new record's key into a 100,000-key index.
void BM_InsertOnAppend(benchmark::State& state) {
  Fixture& f = Shared();
  CdxIndex idx = f.Build("APPEND.CDX");
  uint32_t recno = kRecords;
  for (auto _ : state) {
    ++recno;
    Status st = idx.Insert(Cpf(recno), recno);
    if (!st.ok()) state.SkipWithError(st.ToString().c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertOnAppend)->Unit(benchmark::kMicrosecond);

void BM_WalkInOrder(benchmark::State& state) {
  Fixture& f = Shared();
  CdxIndex idx = f.Build("WALK.CDX");
  auto cur = idx.NewCursor();
  for (auto _ : state) {
    int n = 0;
    for (Status st = cur.Top(); st.ok() && !cur.eof(); st = cur.Next()) ++n;
    if (n != kRecords) state.SkipWithError("walk lost records");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkInOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dodu::store
