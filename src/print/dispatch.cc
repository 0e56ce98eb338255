/*
 * Takes the terminal's work file to its destination. DispatchPrintFile cleans the file first, then
 * lets the operator pick a printer again when asked. It then views the file, runs nodosimp
 * (RunNaoDos), writes a PDF into the work folder, or renders a temporary PDF and submits it to a
 * system printer (SendToPrinter). Each of these failures is told through the ports before it is
 * returned. The later helpers build file names from operator or taxpayer text, and
 * KeepTaxpayerCopy turns a taxpayer's provisional file into a kept copy.
 */
#include "print/dispatch.h"

#include <span>

#include "core/codepage.h"
#include "platform/paths.h"
#include "print/pdf_renderer.h"
#include "print/print_output.h"
#include "print/print_stream.h"

namespace dodu::print {
namespace {

using core::Cp850;

// Renders the print file to a temporary PDF in the work folder and submits it to `queue` with the
// job name and copy count. A render failure returns before anything is submitted.
Status SendToPrinter(platform::Env& env, PrinterSystem& printers, DispatchPorts& ports,
                     const PrintOptions& options, const PrintFolders& folders,
                     const std::string& file, const std::string& queue, const std::string& job) {
  const std::string pdf = platform::TemporaryNameFor(env, platform::JoinPath(folders.work, "IMPRIME.PDF"));
  PdfOptions pdf_options;
  pdf_options.title = job;
  Result<int> pages = RenderPrintFile(env, file, pdf, pdf_options);
  if (!pages.ok()) {
    ports.Tell({Cp850("ATENÇÃO !!! Não foi possível iniciar a impressão"),
                Cp850(pages.status().ToString())});
    return pages.status();
  }
  Status st = printers.Submit(queue, pdf, false, job, options.copies);
  (void)env.Remove(pdf);
  if (!st.ok()) {
    ports.Tell({Cp850("ATENÇÃO !!! Não foi possível iniciar a impressão"),
                Cp850("Verifique se a Impressora está ligada.")});
  }
  return st;
}

// The copy count reaches nodosimp through NODOSIMP_COPIES, raised to 1 when below 1 (copies 0
// gives "1"); the other arguments come from NaoDosArguments after the file.
Status RunNaoDos(platform::Env& env, DispatchPorts& ports, const PrintOptions& options,
                 const PrintFolders& folders, const std::string& file) {
  std::vector<std::string> argv = {platform::JoinPath(folders.program, "nodosimp"), file};
  for (std::string& a : NaoDosArguments(options.show_first, options.choose_each_time)) {
    argv.push_back(std::move(a));
  }
  platform::SpawnOptions spawn;
  spawn.extra_env.emplace_back("NODOSIMP_COPIES", std::to_string(options.copies < 1 ? 1 : options.copies));
  // Its error output is kept to tell why it did not print: on the terminal it
  // would be gone as soon as the screen is restored.
  spawn.stderr_path =
      platform::TemporaryNameFor(env, platform::JoinPath(folders.work, "NODOSIMP.ERR"));
  Result<platform::SpawnResult> r = ports.Launch(env, argv, spawn);
  // The error file is read and removed before the launch result is checked, so it is removed on
  // every path. A missing or unreadable file counts as no error output.
  std::string errors = platform::ReadWholeFile(env, spawn.stderr_path).value_or("");
  (void)env.Remove(spawn.stderr_path);
  if (!r.ok()) {
    ports.Tell({Cp850("Não foi possível executar ") + Cp850(argv[0])});
    return r.status();
  }
  if (r->exit_status != 0) {
    // Only the first line of the error output is kept. When there was none, a line with the exit
    // status takes its place, for example "nodosimp ended with status 3". The message box shows at
    // most 70 characters of it, while the kIoError carries the whole line.
    errors = errors.substr(0, errors.find('\n'));
    if (errors.empty()) errors = "nodosimp ended with status " + std::to_string(r->exit_status);
    ports.Tell({Cp850("ATENÇÃO !!! A impressão não foi feita"), Cp850(errors).substr(0, 70)});
    return Status::IoError(errors);
  }
  return Status::Ok();
}

}  // namespace

std::vector<std::string> NaoDosArguments(bool show_first, bool choose_each_time) {
  // For example, show_first alone gives {"96", "pre"} and neither flag gives {"96"}.
  if (show_first && choose_each_time) return {"96", "pre/sel"};
  if (show_first) return {"96", "pre"};
  if (choose_each_time) return {"96", "sel"};
  return {"96"};
}

Result<Dispatched> DispatchPrintFile(platform::Env& env, PrinterSystem& printers,
                                     DispatchPorts& ports, const PrintOptions& options,
                                     const PrintFolders& folders, const std::string& job,
                                     bool one_taxpayer) {
  const std::string file = platform::JoinPath(folders.work, kJobFile);
  Status clean = CleanPrintFile(env, file);
  // kNotFound from cleaning means nothing to print: an empty Dispatched (kNothing) is returned,
  // and the operator is told only when one taxpayer was printed. Any other cleaning failure is
  // returned just below.
  if (clean.code() == StatusCode::kNotFound) {
    if (one_taxpayer) ports.Tell({"Nada para imprimir!!"});
    return Dispatched{};
  }
  DODU_RETURN_IF_ERROR(clean);

  std::string destination = options.destination;
  // Only destinations other than the three special ones count as system printers, and only those
  // are offered a new choice. A failed listing still offers the Destinations of an empty list, and
  // declining keeps the configured destination.
  const bool system_printer = destination != kNaoDos && destination != kSemImpressora &&
                              destination != kPdfFile;
  if (system_printer && options.choose_each_time) {
    Result<PrinterList> list = printers.List();
    std::optional<std::string> chosen =
        ports.Choose(Destinations(list.ok() ? *list : PrinterList{}), destination);
    if (chosen) destination = *chosen;
  }
  if (destination == kSemImpressora) {
    ports.View(file);
    return Dispatched{DispatchResult::kViewed, ""};
  }
  if (destination == kNaoDos) {
    DODU_RETURN_IF_ERROR(RunNaoDos(env, ports, options, folders, file));
    return Dispatched{DispatchResult::kPrinted, ""};
  }
  // The earlier branches do not reach this preview: "Sem Impressora" already showed the file and
  // nodosimp does its own preview. So show_first views the file here only before a PDF or a system
  // printer.
  if (options.show_first) ports.View(file);
  if (destination == kPdfFile) {
    // The stem is the job name made safe, and UnusedPdfPath numbers it when the name is taken, so
    // an earlier job's PDF is not overwritten.
    const std::string pdf = UnusedPdfPath(env, folders.work, SafeFileName(job));
    PdfOptions pdf_options;
    pdf_options.title = job;
    Result<int> pages = RenderPrintFile(env, file, pdf, pdf_options);
    if (!pages.ok()) {
      ports.Tell({Cp850("Não foi possível gravar ") + Cp850(pdf), pages.status().ToString()});
      return pages.status();
    }
    ports.Tell({Cp850("Impressão gravada em"), Cp850(pdf)});
    return Dispatched{DispatchResult::kSaved, pdf};
  }
  DODU_RETURN_IF_ERROR(
      SendToPrinter(env, printers, ports, options, folders, file, destination, job));
  return Dispatched{DispatchResult::kPrinted, ""};
}

std::string SafeFileName(const std::string& cp850) {
  std::string utf8 = core::Cp850ToUtf8(cp850);
  std::string out;
  // Each byte of the UTF-8 text is checked alone, so multi-byte characters pass unchanged.
  for (char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '|') {
      out += '_';
    } else {
      out += c;
    }
  }
  // No ".." anywhere, and no name made of dots only.
  size_t at;
  while ((at = out.find("..")) != std::string::npos) out.replace(at, 2, "_");
  // An empty name, or one made only of blanks and dots such as " . ", becomes "_".
  if (out.find_first_not_of(" .") == std::string::npos) out = "_";
  return out;
}

std::string ShortName(const std::string& name_cp850) {
  // A blank or empty name gives "". Otherwise the name is trimmed at both ends, and a single word
  // is returned whole.
  const size_t begin = name_cp850.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  const std::string name =
      name_cp850.substr(begin, name_cp850.find_last_not_of(' ') + 1 - begin);
  const size_t first_end = name.find(' ');
  if (first_end == std::string::npos) return name;
  // The first word keeps its following blank and the text after the last blank is appended, so
  // several inner blanks still give one.
  return name.substr(0, first_end + 1) + name.substr(name.rfind(' ') + 1);
}

std::string TaxpayerCopyName(const std::string& cpf, const std::string& name_cp850) {
  // The CPF is joined directly to the short name, with no separator, before ".TXT".
  return SafeFileName(cpf + ShortName(name_cp850) + ".TXT");
}

Status KeepTaxpayerCopy(platform::Env& env, const std::string& work_folder,
                        const std::string& cpf, const std::string& name_cp850) {
  const std::string prov = platform::JoinPath(work_folder, kTaxpayerFile);
  const std::string job = platform::JoinPath(work_folder, kJobFile);
  // The provisional file is read whole first, so a missing one fails before the job file is
  // opened.
  DODU_ASSIGN_OR_RETURN(std::string text, platform::ReadWholeFile(env, prov));
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> out,
                        env.Open(job, platform::OpenMode::kCreate));
  // Writing at the job file's current size appends the provisional text after what the job file
  // already holds.
  DODU_ASSIGN_OR_RETURN(uint64_t size, out->Size());
  DODU_RETURN_IF_ERROR(out->WriteAt(size, std::as_bytes(std::span(text.data(), text.size()))));
  DODU_RETURN_IF_ERROR(out->Sync());
  // The job file is synced and closed before the provisional file is renamed.
  out.reset();
  return env.Rename(prov, platform::JoinPath(work_folder, TaxpayerCopyName(cpf, name_cp850)));
}

std::string UnusedPdfPath(platform::Env& env, const std::string& folder, const std::string& stem) {
  std::string path = platform::JoinPath(folder, stem + ".pdf");
  // For stem "X" the names tried are X.pdf, X-2.pdf, X-3.pdf and so on, until Exists reports one
  // absent.
  for (int n = 2; env.Exists(path); ++n) {
    path = platform::JoinPath(folder, stem + "-" + std::to_string(n) + ".pdf");
  }
  return path;
}

}  // namespace dodu::print
