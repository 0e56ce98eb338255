// The DARF menu and screen of a print run of report kind 5 ("Darfes"): the
// first taxpayer of the run opens the menu of kinds ("Impressão de Darfes"),
// chooses a kind, its quota or month range, the payment date (and, on the
// free DARF, every field of the slip) and confirms; the slips are written
// through the run's DarfPrintRun. With one taxpayer each confirmed set is
// dispatched at once and "Outro tipo de DARF? " offers the next; with several
// the choices of the first hold for every later taxpayer, whose slips are
// written without questions. Kind 10 ("Altera data Darf", one taxpayer only)
// edits the quota due dates and the dollar rate in the window "Data
// vencimento do DARF".
//
// The computations are src/darf; this file asks and shows. Texts on the
// screen and in message boxes are code page 850.
#ifndef DODU_SHELL_INTERNAL_DARF_SCREEN_H_
#define DODU_SHELL_INTERNAL_DARF_SCREEN_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "darf/darf.h"
#include "platform/status.h"
#include "print/darf_print_run.h"
#include "print/declaration_data.h"
#include "screen/toolkit.h"
#include "screen/toolkit_sink.h"
#include "shell/internal/darf_screen_dates.h"
#include "tax/selic.h"

namespace dodu::shell {

inline constexpr char kDarfWindowTitle[] = "Impressão de Darfes";

// What the DARF screens of one run work with.
struct DarfScreenContext {
  core::Date today;
  DarfDates dates;      // ADATVENC and VAL_DOLAR as the run holds them
  core::Date deadline;  // DDIAENTRA
  std::vector<tax::SelicRow> selic;
  std::string printer;          // the destination (for the shared-sheet notice)
  int taxpayers = 1;            // the taxpayers of the run
  bool all_registered = false;  // every taxpayer of the register, not the marked ones
  // Kind 10: writes the dates to the settings (SaveDarfDates). Null: the item
  // is not offered.
  std::function<Status(const DarfDates&)> save_dates;
};

// The DARF sources of one taxpayer's declaration as the print run loaded it:
// the variables, table 12 (carnê-leão), table 07 (gains), table 06
// (payments) and the dependants of table 03.
darf::DarfSources DarfSourcesOf(const print::DeclarationData& data,
                                const std::array<core::Date, 8>& quota_dates,
                                const core::Date& deadline);

// PREP_DARF for every taxpayer of one run.
class DarfScreenRun {
 public:
  DarfScreenRun(screen::Toolkit& tk, DarfScreenContext ctx)
      : tk_(tk), sink_(tk), ctx_(std::move(ctx)) {}

  // The taxpayer's DARFs: the first taxpayer opens the menu; later ones are
  // written with its choices (nothing once the menu was left without a
  // choice). Fails on a failed write or dispatch, or a SELIC month missing
  // for a late payment (told to the operator on the menu's taxpayer).
  // ScriptExhausted passes through on the virtual terminal.
  Status Taxpayer(print::DarfPrintRun& run, const print::DeclarationData& data);

  // The menu was left ("Sair", Esc, or no other DARF wanted).
  bool ended() const { return ended_; }
  // Nothing more will be written for later taxpayers: the first one's menu
  // ended without a set chosen for the rest of the run.
  bool finished() const { return !first_ && !chosen_; }
  // The slips written so far in the run.
  int slips() const { return slips_; }
  // The due dates as the run holds them (the screen's changes included).
  const DarfDates& dates() const { return ctx_.dates; }

 private:
  Status Menu(print::DarfPrintRun& run, const darf::DarfSources& src, const darf::Darf& holder,
              const print::DeclarationData& data);
  // FAZ_O_DARF: nullopt when the DARF was given up.
  Result<std::optional<darf::Darf>> Screen(darf::Kind kind, int quantity,
                                           const darf::DarfSources& src, darf::Darf d,
                                           const print::DeclarationData& data);
  Status Dates();

  screen::Toolkit& tk_;
  screen::ToolkitMessageSink sink_;  // the validators' boxes
  DarfScreenContext ctx_;
  bool first_ = true;
  bool ended_ = false;
  int slips_ = 0;
  int typed_first_ = 1, typed_last_ = 1;  // the range as typed on the screen
  std::optional<darf::Darf> chosen_;
};

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_DARF_SCREEN_H_
