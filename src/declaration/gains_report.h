// The capital gains report (print/gain_statement.h) on a station: the country
// names of the installation's table 60, the operator's choice of the gains to
// print asked through the station's Prompts, and FOLHA's page 6 in the
// printout's settings, so that the screens' print run and the batch run print
// the same statements.
#ifndef DODU_DECLARATION_GAINS_REPORT_H_
#define DODU_DECLARATION_GAINS_REPORT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "print/gain_statement.h"
#include "print/run_folha.h"

namespace dodu::declaration {

class Prompts;
struct StationContext;

// NOMPAIS of country `code` in the country table (TABPAIS) of
// `installation_folder`, trimmed; "" when the code is blank or unknown or the
// table cannot be read.
std::string CountryName(platform::Env& env, const std::string& installation_folder,
                        std::string_view code);

// IMPGANHO's questions through `prompts`: the kind as a numbered choice box,
// the number as a two-digit field, the questions as Yes/No boxes (Escape: no).
class PromptsGainChoice final : public print::GainChoice {
 public:
  explicit PromptsGainChoice(Prompts& prompts) : prompts_(prompts) {}
  int Kind(const std::vector<std::string>& items) override;
  std::optional<int> Number(const std::string& prompt) override;
  bool YesNo(const std::vector<std::string>& lines) override;

 private:
  Prompts& prompts_;
};

// How page 6 chooses its gains.
enum class GainsChoice {
  kAsk,    // the operator, through the station's prompts
  kEvery,  // "5 - Todos os Ganhos", number 0: every gain (the batch run)
};

// Sets `s.country_name` (table 60 of the station's installation folder) and
// `s.later`, the table of FOLHA's later pages: page 6 runs IMPGANHO with the
// run's LIN_DIV1, those country names and `s.status_line` as it is now (set it
// first); page 8 prints the run's letter (letter_page.h) with the station's
// fee rates; pages 9, 10 (report 10), 12, 16, 17 and 18 are the office's
// (office_reports.h, with the settings as they are now); the others of 7 to
// 18 have no routine here and answer kInvalid with print::kNoRoutineReason,
// as an unset `later` does. `st` outlives the settings.
void UseGainsReport(print::PrintoutSettings& s, StationContext& st, GainsChoice choice);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_GAINS_REPORT_H_
