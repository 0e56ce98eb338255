// Rendering a print work file of a thousand pages to PDF, printing the
// declaration pages of two hundred taxpayers into a work file, and a letter
// merged and printed for a thousand taxpayers; each reports pages per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/memory_env.h"
#include "print/folha.h"
#include "print/folha_testutil.h"
#include "print/letter_merge.h"
#include "print/pdf_renderer.h"
#include "print/print_stream.h"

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

void BM_RenderThousandPages(benchmark::State& state) {
  const std::string job = ThousandPages();
  for (auto _ : state) {
    std::vector<dodu::print::PrintedPage> pages = dodu::print::ReadPrintStream(job);
    auto pdf = dodu::print::RenderPdf(pages, {});
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["pages/s"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderThousandPages)->Unit(benchmark::kMillisecond);

// FOLHA pages 1 to 5 of a complete declaration with dependants, payments,
// assets and debts, for 200 taxpayers in one work file.
void BM_FolhaTwoHundredDeclarations(benchmark::State& state) {
  using namespace dodu::print;
  const DeclarationData d = folha_test::CompleteFamily();
  const FolhaOptions o = folha_test::Options(kReportOfficial, 1);
  dodu::platform::MemoryEnv env;
  (void)env.CreateDir("/w");
  int64_t pages = 0;
  for (auto _ : state) {
    auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
    for (int taxpayer = 0; taxpayer < 200; ++taxpayer) {
      for (int page = 1; page <= 5; ++page) (void)FOLHA(**out, d, o, page);
    }
    (void)(*out)->Close();
    const std::string bytes = *dodu::platform::ReadWholeFile(env, "/w/NAO-DOS.TXT");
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
    pages += 1000;
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LetterThousandTaxpayers)->Unit(benchmark::kMillisecond);

}  // namespace
