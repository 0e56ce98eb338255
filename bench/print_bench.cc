// Rendering a print work file of a thousand pages to PDF, printing the
// declaration pages of two hundred taxpayers into a work file, a letter
// merged and printed for a thousand taxpayers, the fees list and the register
// listing of a folder of a thousand taxpayers and the warnings and notes of a
// thousand declarations and a rural cash book of ten thousand entries, every
// month with its terms and the summary; each reports pages per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/memory_env.h"
#include "print/folha.h"
#include "print/folha_testutil.h"
#include "print/letter_merge.h"
#include "print/office_reports.h"
#include "print/pdf_renderer.h"
#include "print/print_stream.h"
#include "print/rural_cash_book.h"

namespace {

std::string ThousandPages() {
  std::string job;
  for (int page = 0; page < 1000; ++page) {
    for (int line = 0; line < 60; ++line) {
      if (line % 10 == 0) job += '\x0F';
      job += "DECLARACAO DE AJUSTE ANUAL  linha " + std::to_string(line) + "   " +
             std::string(40, 'X') + "  1.234.567,89\x12\r\n";
    }
    job += "\x0C\r";
  }
  return job;
}

// Both the parse of the stream and the PDF render are timed in each iteration. DoNotOptimize keeps
// the result from being discarded.
void BM_RenderThousandPages(benchmark::State& state) {
  const std::string job = ThousandPages();
  for (auto _ : state) {
    std::vector<dodu::print::PrintedPage> pages = dodu::print::ReadPrintStream(job);
    auto pdf = dodu::print::RenderPdf(pages, {});
    benchmark::DoNotOptimize(pdf);
  }
  // The page count is fixed at 1,000 per iteration, not counted from the output.
  state.counters["pages/s"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderThousandPages)->Unit(benchmark::kMillisecond);

// FOLHA pages 1 to 5 of a complete declaration with dependants, payments,
// assets and debts, for 200 taxpayers in one work file.
void BM_FolhaTwoHundredDeclarations(benchmark::State& state) {
  using namespace dodu::print;
  // Declaration and options are built once, outside the timed loop.
  const DeclarationData d = folha_test::CompleteFamily();
  const FolhaOptions o = folha_test::Options(kReportOfficial, 1);
  dodu::platform::MemoryEnv env;
  (void)env.CreateDir("/w");
  int64_t pages = 0;
  for (auto _ : state) {
    // Creating the output again each iteration starts a fresh file, so the form feeds read back
    // below are only this iteration's.
    auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
    for (int taxpayer = 0; taxpayer < 200; ++taxpayer) {
      for (int page = 1; page <= 5; ++page) (void)FOLHA(**out, d, o, page);
    }
    (void)(*out)->Close();
    const std::string bytes = *dodu::platform::ReadWholeFile(env, "/w/NAO-DOS.TXT");
    // Pages are counted from the form feeds FOLHA actually wrote, not assumed to be 200 × 5. The
    // sum over iterations is divided by the time through kIsRate.
    pages += std::count(bytes.begin(), bytes.end(), kFormFeed);
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FolhaTwoHundredDeclarations)->Unit(benchmark::kMillisecond);

// A one-page letter with fields, merged for 1,000 taxpayers into one work file
// (each letter on its own sheet).
void BM_LetterThousandTaxpayers(benchmark::State& state) {
  using namespace dodu::print;
  const DeclarationData d = folha_test::CompleteFamily();
  std::string text;
  for (int line = 0; line < 40; ++line) {
    // "\xAE" "CPF" and "\xAE" "CustoDecl" are split because a hex escape takes every hex digit
    // that follows, and C and F are hex digits. "\xAENome" needs no split because N is not a hex
    // digit.
    text += "Prezado(a) \xAENome\xAF, CPF \xAE" "CPF\xAF, seu imposto: \xAEImposto\xAF; "
            "honorarios \xAE" "CustoDecl\xAF (\xAETempo\xAF). Atenciosamente.\r\n";
  }
  const LetterTemplate t{{5, 5, 70, 66, 3, 2}, text};
  const FeeRates rates{*dodu::core::Decimal::Parse("0.10"), *dodu::core::Decimal::Parse("1.00"),
                       *dodu::core::Decimal::Parse("50")};
  dodu::platform::MemoryEnv env;
  (void)env.CreateDir("/w");
  int64_t pages = 0;
  for (auto _ : state) {
    auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
    for (int taxpayer = 0; taxpayer < 1000; ++taxpayer) PrintMerged(**out, t, d.vars, rates);
    (void)(*out)->Close();
    // Assumes one page per letter instead of counting form feeds, and the file is never read back.
    pages += 1000;
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LetterThousandTaxpayers)->Unit(benchmark::kMillisecond);

// A thousand taxpayers of a folder, each with its register record and five
// warnings and notes.
std::vector<dodu::print::DeclarationData> ThousandTaxpayers() {
  using dodu::core::Value;
  std::vector<dodu::print::DeclarationData> out;
  // Each taxpayer gets its own TEM_USO (600 + i) and TAM_USO (20000 + i). IMPPGRE runs from -3 to
  // 3: i = 0 gives -3, and i = 3 gives 0. Five rows go into table 11.
  for (int i = 0; i < 1000; ++i) {
    dodu::print::DeclarationData d = dodu::print::folha_test::CompleteFamily();
    d.vars.Declare("TEM_USO", Value(dodu::core::Decimal::FromInt(600 + i)));
    d.vars.Declare("TAM_USO", Value(dodu::core::Decimal::FromInt(20000 + i)));
    d.vars.Declare("IMPPGRE", Value(dodu::core::Decimal::FromInt(i % 7 - 3)));
    for (int n = 0; n < 5; ++n) {
      dodu::core::VariableMap row;
      row.Declare("OBSERV", Value(std::string("Aviso do programa numero ") + std::to_string(n)));
      row.Declare("NOTAS", Value(std::string("Nota pessoal numero ") + std::to_string(n)));
      d.tables[11].push_back(std::move(row));
    }
    out.push_back(std::move(d));
  }
  return out;
}

// Writes what `print` prints into a work file, counting its pages.
template <typename F>
void PagesPerSecond(benchmark::State& state, F print) {
  // Shared by the report benchmarks: one in-memory work file is created again per iteration, and
  // its form feeds are summed into a pages-per-second rate.
  dodu::platform::MemoryEnv env;
  (void)env.CreateDir("/w");
  int64_t pages = 0;
  for (auto _ : state) {
    auto out = dodu::print::PrintOutput::Create(env, "/w/NAO-DOS.TXT");
    print(**out);
    (void)(*out)->Close();
    const std::string bytes = *dodu::platform::ReadWholeFile(env, "/w/NAO-DOS.TXT");
    pages += std::count(bytes.begin(), bytes.end(), dodu::print::kFormFeed);
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void BM_FeesListThousandTaxpayers(benchmark::State& state) {
  using namespace dodu::print;
  const std::vector<DeclarationData> folder = ThousandTaxpayers();
  const FeeRates rates{*dodu::core::Decimal::Parse("0.10"), *dodu::core::Decimal::Parse("1.00"),
                       *dodu::core::Decimal::Parse("50")};
  // The list is built inside the lambda, so each iteration starts a new FeesList. Add takes each
  // taxpayer and End closes the list; their statuses are ignored.
  PagesPerSecond(state, [&](PrintOutput& out) {
    FeesList list(OfficeReportOptions{}, rates);
    for (const DeclarationData& d : folder) (void)list.Add(out, d);
    (void)list.End(out);
  });
}
BENCHMARK(BM_FeesListThousandTaxpayers)->Unit(benchmark::kMillisecond);

void BM_RegisterListingThousandTaxpayers(benchmark::State& state) {
  using namespace dodu::print;
  const std::vector<DeclarationData> folder = ThousandTaxpayers();
  PagesPerSecond(state, [&](PrintOutput& out) {
    RegisterListingOptions o;
    o.order = 5;
    o.summary = false;
    RegisterListing listing(o);
    for (const DeclarationData& d : folder) (void)listing.Add(out, d);
    (void)listing.End(out);
  });
}
BENCHMARK(BM_RegisterListingThousandTaxpayers)->Unit(benchmark::kMillisecond);

void BM_NotesThousandDeclarations(benchmark::State& state) {
  using namespace dodu::print;
  const std::vector<DeclarationData> folder = ThousandTaxpayers();
  PagesPerSecond(state, [&](PrintOutput& out) {
    // One notes page per declaration, always called with page 1.
    for (const DeclarationData& d : folder) NotesPage(out, d, 1, OfficeReportOptions{});
  });
}
BENCHMARK(BM_NotesThousandDeclarations)->Unit(benchmark::kMillisecond);

void BM_RuralCashBookTenThousandEntries(benchmark::State& state) {
  using namespace dodu;
  // One activity row (table 15) and one property row (table 16), then 10,000 entries in table 19.
  print::DeclarationData d;
  auto text = [](std::string s) { return core::Value(std::move(s)); };
  d.vars.Declare("CPF", text("12345678909"));
  d.vars.Declare("NOMECONTR", text("MARIA PRODUTORA RURAL"));
  core::VariableMap activity;
  activity.Declare("ATV_BRASIL", text("S"));
  activity.Declare("TIPO_LANCA", core::Value(core::Decimal()));
  d.tables[15] = {activity};
  core::VariableMap property;
  property.Declare("ATV_BRASIL", text("S"));
  property.Declare("I2R_04", core::Value(core::Decimal::FromInt(50)));
  d.tables[16] = {property};
  for (int i = 0; i < 10000; ++i) {
    core::VariableMap e;
    e.Declare("ATV_BRASIL", text("S"));
    // Days run 1 to 28, so every date is valid in every month: i = 13 gives 14 February 2019.
    e.Declare("DT_LC", core::Value(*core::Date::FromYmd(2019, i % 12 + 1, i % 28 + 1)));
    e.Declare("DESCR", text("LANCAMENTO " + std::to_string(i)));
    e.Declare("VALOR", core::Value(core::Decimal::FromInt(100 + i % 900)));
    // NROIMO alternates 0 and 1. TIPOCR is "D" for every third entry (i % 3 == 0) and "C"
    // otherwise. VALOR ranges from 100 to 999.
    e.Declare("NROIMO", core::Value(core::Decimal::FromInt(i % 2)));
    e.Declare("TIPOCR", text(i % 3 == 0 ? "D" : "C"));
    d.tables[19].push_back(std::move(e));
  }
  PagesPerSecond(state, [&](print::PrintOutput& out) {
    print::RuralCashBook(out, d, print::CashBookOptions{}, true, print::RuralAnnexOptions{});
  });
}
BENCHMARK(BM_RuralCashBookTenThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
