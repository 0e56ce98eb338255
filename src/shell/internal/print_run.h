// The print run of the main menu ("Imprime os itens selecionados", option 51):
// SELECIONA chooses the taxpayers from the print selection (one through the
// taxpayer chooser, the marked ones, all of the folder, all of every folder,
// a saved group), FAZIMP asks the questions of the report, prints every
// taxpayer through print::RunTaxpayers with the declaration loaded for
// printing (declaration/print_input.h) and dispatches the terminal's work
// file once. The run without an operator is declaration/report_run.h.
//
// The pages and the reports of other parts of the program come in through
// print::RunHooks (the declaration printout, the DARF, the register listing,
// the gains, the notes, the rural pages). A report whose routine is not set
// prints nothing and says so; taxpayers that could not be printed are listed
// to the operator at the end of the run.
//
// Texts to the operator are code page 850 (UTF-8 literals converted).
#ifndef DODU_SHELL_INTERNAL_PRINT_RUN_H_
#define DODU_SHELL_INTERNAL_PRINT_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "print/printers.h"
#include "print/run_driver.h"
#include "screen/toolkit.h"
#include "shell/internal/darf_screen.h"
#include "shell/dispatcher.h"
#include "declaration/print_input.h"
#include "declaration/print_selection.h"
#include "declaration/rural_reports.h"
#include "shell/internal/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// The marking lists of the register: 53 (taxpayers to print) and 54 (DARFs).
inline constexpr int kPrintMarkProfile = 53;
inline constexpr int kDarfMarkProfile = 54;
// Registers profiles 53 and 54 (the register in area 9, IMPRE editable, F1 name
// order, F2 CPF order, Alt + marks every row (54: only taxpayers with more than
// one slip of some kind), Alt - unmarks; each mark written under its record lock).
void RegisterPrintRunProfiles(entry::ProfileRegistry& registry);

// What the run asks the operator. Texts are code page 850.
class PrintRunPrompts {
 public:
  virtual ~PrintRunPrompts() = default;
  // A yes/no box; Esc answers no.
  virtual bool YesNo(const std::vector<std::string>& lines, const std::string& title) = 0;
  // Yes / No / Cancel: 'S', 'N' or 'C' (Esc).
  virtual char YesNoCancel(const std::vector<std::string>& lines) = 0;
  // One of `choices` (1-based); 0 for Esc.
  virtual int Choose(const std::vector<std::string>& choices, const std::string& title) = 0;
  // One text field of `width` characters; nullopt for Esc.
  virtual std::optional<std::string> Text(const std::string& prompt, int width, bool upper) = 0;
  // Text() whose F1 lists `names()` (a list at `row`, `col`): the name picked
  // replaces what was typed. Without a list of its own it is Text().
  struct NameList {
    std::function<std::vector<std::string>()> names;
    int row = 0, col = 0;
    std::string title;
  };
  virtual std::optional<std::string> TextWithList(const std::string& prompt, int width, bool upper,
                                                  const NameList& list) {
    (void)list;
    return Text(prompt, width, upper);
  }
  // Two codes of two digits each ("... do código    ao código   "); nullopt for Esc.
  virtual std::optional<std::pair<int, int>> CodeRange(const std::string& prompt) = 0;
  // An information or error box.
  virtual void Tell(const std::vector<std::string>& lines) = 0;
  // The status line.
  virtual void Status(const std::string& text) = 0;
  // The register's marking list `profile` over the register in area 9 (open).
  virtual void MarkTaxpayers(int profile) = 0;
  // PAREIMP: Esc pending and "Abandona a impressão ?" answered yes.
  virtual bool Abandon() = 0;
};

// The prompts on the station's screen.
class ToolkitPrintRunPrompts final : public PrintRunPrompts {
 public:
  ToolkitPrintRunPrompts(Station& st, entry::EntryContext& entry, entry::ProfileRegistry& profiles)
      : st_(st), entry_(entry), profiles_(profiles) {}
  bool YesNo(const std::vector<std::string>& lines, const std::string& title) override;
  char YesNoCancel(const std::vector<std::string>& lines) override;
  int Choose(const std::vector<std::string>& choices, const std::string& title) override;
  std::optional<std::string> Text(const std::string& prompt, int width, bool upper) override;
  std::optional<std::string> TextWithList(const std::string& prompt, int width, bool upper,
                                          const NameList& list) override;
  std::optional<std::pair<int, int>> CodeRange(const std::string& prompt) override;
  void Tell(const std::vector<std::string>& lines) override;
  void Status(const std::string& text) override;
  void MarkTaxpayers(int profile) override;
  bool Abandon() override;

 private:
  Station& st_;
  entry::EntryContext& entry_;
  entry::ProfileRegistry& profiles_;
};

// Where the job goes at the end of the run.
class PrintJobDispatch {
 public:
  virtual ~PrintJobDispatch() = default;
  // IMP_TXT of the terminal's NAO-DOS.TXT as the job `job`.
  virtual Status Dispatch(const std::string& job, bool one_taxpayer) = 0;
};

// The dispatch with the station's settings (print_screens.h, DispatchJob).
class StationPrintDispatch final : public PrintJobDispatch {
 public:
  StationPrintDispatch(Station& st, print::PrinterSystem& printers) : st_(st), printers_(printers) {}
  Status Dispatch(const std::string& job, bool one_taxpayer) override;

 private:
  Station& st_;
  print::PrinterSystem& printers_;
};

// What a DARF run (report 5) starts from: the screen of its menu and the
// context the DARF screens read (today, the due dates and the dollar rate, the
// SELIC rows of table 51, the writer of "Altera data Darf").
struct DarfRunSetup {
  screen::Toolkit* tk = nullptr;
  DarfScreenContext context;
};

struct PrintRunContext {
  store::OpenerContext& ctx;
  store::WorkAreas& areas;
  declaration::PrintSelection& selection;  // the terminal's print selection
  PrintRunPrompts& prompts;
  PrintJobDispatch& dispatch;
  print::RunHooks hooks;  // `load` unset: declaration::LoadForPrinting; `abandon` unset: the prompts'
  // The month range of the cash books (ESCOLHE_COMO(kind)); false when cancelled.
  // Unset: every month, with the defaults.
  std::function<bool(int kind, print::RunAnswers&)> month_choice;
  std::string last_cpf;  // the taxpayer printed last (QUECON 1 starts there)
  // IMPTUDO and NOQUE as SELECIONA asked them, for the FAZIMP that follows.
  print::RunAnswers answers;
  // Report 5: read when a DARF run starts (StationDarfRun). Unset: the report
  // has no routine and its taxpayers are listed as not printed.
  std::function<Result<DarfRunSetup>()> darf = {};
  // The birth months of the register listing in birth-month order
  // (ESCOLHE_MES); false when cancelled. Unset: every month.
  std::function<bool(print::RunAnswers&)> birth_months = {};
};

// The DARF setup of the station: today, ADATVENC and VAL_DOLAR of the
// installation settings, DDIAENTRA, the SELIC register read at the start of the
// run, and kind 10 writing table 43 (SaveDarfDates). `st` outlives the result.
std::function<Result<DarfRunSetup>()> StationDarfRun(Station& st);

// FAZIMP's printing of report 5 over `taxpayers` (the questions asked): each
// declaration loaded for printing and handed to the DARF screens (the menu on
// the first; the later ones with its choices) through one print::DarfPrintRun
// on the terminal's work file, whose jobs go out through `run.dispatch` (one
// taxpayer: each set as it is confirmed; a PDF destination: each taxpayer's;
// otherwise the whole run at its end, as job "NAO-DOS"). The taxpayers after
// a first one that chose nothing are not loaded. A taxpayer that cannot be
// loaded or whose set fails is skipped with its reason; a write failure ends
// the run. No per-taxpayer text copy (MOSCPF) is kept of DARFs: a set may go
// out before the next taxpayer is loaded, so the work file itself is the job.
Result<print::RunSummary> RunDarfs(PrintRunContext& run,
                                   const std::vector<print::RunTaxpayer>& taxpayers,
                                   const print::RunAnswers& answers);

// ---- texts (UTF-8) ----
inline constexpr char kAskEmptyIncome[] = "Imprime os rendimentos PJ (tela 1) mesmo sem valor?";
inline constexpr char kGroupNameQuestion[] = "Informe nome do Grupo: ";
inline constexpr char kGroupExists[] = "Grupo já existente! Recriar?";
inline constexpr char kGroupMissing[] = "Grupo não encontrado!";
inline constexpr char kLetterQuestion[] = "Nome da Carta:";
inline constexpr char kLetterMissing[] = "Carta não encontrada!";
// Told when the chosen report has no routine in this version.
inline constexpr char kReportNotBuilt[] = "Este relatório ainda não está disponível nesta versão.";
inline constexpr char kReportNotBuiltWhy[] = "Nada foi impresso; as declarações não estão vazias.";
using declaration::kNoRural;
using declaration::kNoRuralCashBook;
// A label value below its least (the height and the rows per sheet: 5).
inline constexpr char kLabelTooSmall[] = "O valor mínimo é ";
inline constexpr char kAbandonQuestion[] = "Abandona a impressão ?";
// The heading of the end-of-run list of taxpayers not printed.
inline constexpr char kNotPrintedTitle[] = "Contribuintes não impressos:";

// BUSGRUPO(mode): the group's name asked (F1 lists the "*.grp" files of the
// installation folder, ESCOL_CART2); 1 creates or recreates a group from the marking list
// (written to ARQDEF + name + ".grp", its old content replaced), 2 marks the
// register from a saved group. False when the operator gave up (Esc at the
// name), or, with a message, when the file could not be written or read.
Result<bool> BUSGRUPO(PrintRunContext& run, int mode);

// PEGA_CARTA: the letter template's name (NOMCART; F1 lists the "*.txt" files
// of the installation folder, ESCOL_CART1); nullopt when none was
// given or the file is not in the installation folder ("Carta não encontrada!").
std::optional<std::string> PEGA_CARTA(PrintRunContext& run);
// The same asked through `prompts` over the templates of `folder`.
std::optional<std::string> PEGA_CARTA(PrintRunPrompts& prompts, platform::Env& env,
                                      const std::string& folder);

// FAZIMP over `taxpayers` (already chosen): the questions of the report (Esc at
// any of them ends the run before anything is written), the work files started
// (NAO-DOS.TXT erased), every taxpayer printed, the job dispatched once (also
// after the operator abandoned it), and the taxpayers not printed told. The
// summary of the run; nullopt when it ended at a question.
Result<std::optional<print::RunSummary>> FAZIMP(PrintRunContext& run,
                                                const std::vector<print::RunTaxpayer>& taxpayers);

// SELECIONA: the taxpayers of the selection's QUECON and the run. For QUECON 1
// the taxpayer chooser of `selection` runs (its print hook does the run, see
// RegisterPrintRun).
Status SELECIONA(PrintRunContext& run, SelectionContext& selection);

// Option 51: sets the selection's print hooks (SELECIONA from the main menu;
// FAZIMP for the taxpayer chosen by the chooser) and registers the option to
// the selection (DECLARA(51)). `run` and `selection` outlive the registry.
void RegisterPrintRun(ActionRegistry& registry, SelectionContext& selection, PrintRunContext& run);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PRINT_RUN_H_
