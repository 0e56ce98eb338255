// The batch print: report 1 or 2 of the print run (the declaration in the
// official or the office layout, its capital-gain statements and the rural
// annex after it), report 3 (the rural annex, both parts: page set 1),
// report 4 (the rural cash book, every month with its terms, no summary),
// report 6 (the capital gains report, every gain: the answers "5 - Todos os
// Ganhos" and number 0) or report 8 (the letter template --carta merged for
// each taxpayer) for the taxpayers named, written as the station's print run
// writes it and rendered to a PDF file.
#include <string>
#include <vector>

#include "batch/internal/batch_run.h"
#include "core/codepage.h"
#include "platform/env.h"
#include "platform/local_file_kind.h"
#include "platform/paths.h"
#include "print/pdf_renderer.h"
#include "print/print_output.h"
#include "print/printers.h"
#include "print/run_plan.h"
#include "declaration/letter_page.h"
#include "declaration/report_run.h"
#include "declaration/station.h"
#include "store/work_areas.h"

namespace dodu::batch::internal {
namespace {


// The page set: the whole declaration (pages 1 to 5 and what follows them),
// whatever the terminal's selection holds for its own report kind.
constexpr int kWholeDeclaration = 1;

// The reports that ask nothing, or whose questions have the batch answers of
// print::RunAnswers: the notes with every warning and note (QUESTAT 1), the
// fees list, the access report of every operator and the history.
constexpr int kFeesReport = 11;
constexpr int kHistoryReport = 16;

bool Printable(int report) {
  return report == print::report::kOfficialLayout || report == print::report::kOfficeLayout ||
         report == print::report::kRural || report == print::report::kRuralCashBook ||
         report == print::report::kGains || report == print::report::kLetter ||
         report == print::report::kNotes || report == kFeesReport ||
         report == print::report::kAccess || report == kHistoryReport;
}

std::string Refusal(int report) {
  std::string why =
      "o relatório " + std::to_string(report) + " não pode ser impresso pela linha de comando";
  if (report == print::report::kDarf) {
    why += " (o tipo e o período do DARF são escolhidos na tela)";
  }
  return why +
         "; a linha de comando imprime os relatórios 1 e 2 (a declaração), 3 (atividade "
         "rural), 4 (livro caixa rural), 6 (os ganhos de capital), 8 (uma carta), 9 (avisos e notas), 11 (valores a "
         "cobrar), 15 (acessos) e 16 (histórico)";
}

// Why the PDF cannot be written at `path`, or "": the PDF replaces a regular
// file only. A link is refused wherever it points (the rename would put the
// PDF in its place), and so are a folder, a device, a FIFO and a socket.
std::string NotAPdfTarget(const std::string& path) {
  switch (platform::KindOfLocalFile(path)) {
    case platform::LocalFileKind::kMissing:
    case platform::LocalFileKind::kRegular:
      return "";
    case platform::LocalFileKind::kDirectory:
      return "é uma pasta, não um arquivo PDF";
    case platform::LocalFileKind::kLink:
      return "é um link; o PDF só é gravado num arquivo comum";
    case platform::LocalFileKind::kOther:
      break;
  }
  return "é um dispositivo ou outro arquivo especial; o PDF só é gravado num arquivo comum";
}

}  // namespace

int BatchPrint(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  declaration::StationContext& st = b.st;
  if (!Printable(o.report)) {
    err << "dodu2020: " << Refusal(o.report) << '\n';
    return 1;
  }
  // The PDF's folder is checked before anything is read.
  const size_t slash = o.pdf.find_last_of('/');
  const std::string pdf_folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : o.pdf.substr(0, slash));
  if (!st.env.IsDirectory(pdf_folder)) {
    err << "dodu2020: " << pdf_folder << ": pasta não encontrada\n";
    return 1;
  }
  if (std::string why = NotAPdfTarget(o.pdf); !why.empty()) {
    err << "dodu2020: " << o.pdf << ": " << why << '\n';
    return 1;
  }
  if (o.report == print::report::kLetter) {
    // The template is looked for before any taxpayer is read.
    Result<std::string> letter =
        declaration::LetterPath(st.env, st.ctx.installation_folder, core::Cp850(o.letter));
    if (!letter.ok()) {
      err << "dodu2020: " << o.letter << ": " << letter.status().message() << '\n';
      return 1;
    }
  }
  Result<std::vector<std::string>> cpfs = TaxpayersOf(b.st, o);
  if (!cpfs.ok()) {
    err << "dodu2020: " << cpfs.status().ToString() << '\n';
    return 1;
  }
  st.areas.Close(store::kRegisterArea);

  declaration::BatchReport report;
  report.queimp = o.report;
  report.quepag = kWholeDeclaration;
  report.cpfs = *cpfs;
  report.destination = print::kPdfFile;
  report.letter = core::Cp850(o.letter);
  // The run's text goes into a file of its own in the work folder: the
  // folder, and its NAO-DOS.TXT, may be shared with stations of other numbers
  // printing at the same time.
  const std::string job_path =
      platform::TemporaryNameFor(st.env, platform::JoinPath(st.ctx.work_folder, print::kJobFile));
  Result<std::unique_ptr<print::PrintOutput>> job = print::PrintOutput::Create(st.env, job_path);
  if (!job.ok()) {
    err << "dodu2020: " << job.status().ToString() << '\n';
    return 1;
  }
  // The station's lines per page, as the terminal's settings hold them.
  Result<print::RunSummary> run = declaration::RunReportFor(
      st.ctx, st.areas, report,
      declaration::StationPrintoutHooks(st, st.settings.print.nrolinhas), **job);
  const Status closed = (*job)->Close();
  if (!run.ok() || !closed.ok()) {
    (void)st.env.Remove(job_path);
    err << "dodu2020: " << (run.ok() ? closed : run.status()).ToString()
        << "; nada foi gravado em " << o.pdf << '\n';
    return 1;
  }
  for (const print::SkippedTaxpayer& s : run->skipped) {
    err << "dodu2020: " << s.taxpayer.cpf << ": não impresso: " << core::Cp850ToUtf8(s.reason)
        << '\n';
  }
  if (run->abandoned) {
    // A wait given up part of the way: the taxpayers after it were not reached.
    err << "dodu2020: a impressão foi interrompida; " << run->printed.size() << " de "
        << cpfs->size() << " contribuintes impressos\n";
  }
  if (!run->omitted.empty()) {
    std::string parts;
    for (const std::string& p : run->omitted) parts += (parts.empty() ? "" : ", ") + declaration::OmittedPartName(p);
    err << "dodu2020: " << declaration::kOmittedTitle << parts << '\n';
  }
  if (run->printed.empty()) {
    (void)st.env.Remove(job_path);
    err << "dodu2020: nenhum contribuinte impresso; " << o.pdf << " não foi gravado\n";
    return 1;
  }
  // Checked again: the run may have taken long.
  if (std::string why = NotAPdfTarget(o.pdf); !why.empty()) {
    (void)st.env.Remove(job_path);
    err << "dodu2020: " << o.pdf << ": " << why << '\n';
    return 1;
  }
  print::PdfOptions pdf;
  pdf.title = core::Cp850("DODU2020 - relatório ") + std::to_string(o.report);
  Result<int> pages = print::RenderPrintFile(st.env, job_path, o.pdf, pdf);
  (void)st.env.Remove(job_path);
  if (!pages.ok()) {
    err << "dodu2020: " << o.pdf << ": " << pages.status().ToString() << '\n';
    return 1;
  }
  for (const std::string& cpf : run->printed) out << cpf << "\timpresso\n";
  return run->skipped.empty() && !run->abandoned ? 0 : 1;
}

}  // namespace dodu::batch::internal
