/*
 * Puts the capital gains statement into a printout. CountryName opens the installation's
 * TABPAIS.DBF read-only and shared on each call and scans it for the code. PromptsGainChoice
 * forwards IMPGANHO's questions to the station's prompts, and UseGainsReport installs the country
 * lookup and a router for FOLHA's later pages. The router holds the station by reference but
 * copies the settings, lookup and status line when it is installed, so later changes to the
 * settings do not reach it.
 */
#include "declaration/gains_report.h"

#include "declaration/internal/values.h"
#include "declaration/letter_page.h"
#include "declaration/office_reports.h"
#include "declaration/prompts.h"
#include "declaration/station.h"
#include "platform/paths.h"
#include "print/run_driver.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::declaration {
namespace {

// FOLHA's page numbers routed here: the gains statement and the letter.
constexpr int kGainsPage = 6;
constexpr int kLetterPage = 8;

using internal::TrimBlanksView;

}  // namespace

std::string CountryName(platform::Env& env, const std::string& installation_folder,
                        std::string_view code) {
  // Both the wanted code and each record's CODPAIS are trimmed of blanks before they are compared.
  const std::string wanted(TrimBlanksView(code));
  if (wanted.empty()) return "";
  Result<std::string> path =
      platform::ResolveExisting(env, platform::JoinPath(installation_folder, "TABPAIS.DBF"));
  if (!path.ok()) return "";
  store::TableOptions options;
  options.read_only = true;
  auto table = store::Table::Open(env, *path, store::Sharing::kShared, options);
  if (!table.ok()) return "";
  std::string found;
  // The walk stops at the first matching code, even when its NOMPAIS cannot be read (the result
  // stays ""); records whose CODPAIS cannot be read are passed over.
  store::ForEachReadable(**table, [&](store::RecNo, const store::Record& record) {
    auto c = record.GetText("CODPAIS");
    if (!c.ok() || TrimBlanksView(*c) != wanted) return true;
    auto name = record.GetText("NOMPAIS");
    if (name.ok()) found = std::string(TrimBlanksView(*name));
    return false;
  });
  return found;
}

int PromptsGainChoice::Kind(const std::vector<std::string>& items) {
  return prompts_.ChooseNumbered(items);
}

std::optional<int> PromptsGainChoice::Number(const std::string& prompt) {
  return prompts_.Number(prompt, "", 2, 0);
}

bool PromptsGainChoice::YesNo(const std::vector<std::string>& lines) {
  // An unanswered question (Escape) counts as No.
  return prompts_.YesNo(lines, "").value_or(false);
}

void UseGainsReport(print::PrintoutSettings& s, StationContext& st, GainsChoice choice) {
  platform::Env& env = st.env;
  const std::string folder = st.ctx.installation_folder;
  // The lookup copies the folder but holds the environment by reference.
  s.country_name = [&env, folder](const std::string& code) {
    return CountryName(env, folder, code);
  };
  s.later = [&st, choice, countries = s.country_name, status_line = s.status_line, settings = s](
                print::PrintOutput& out, const print::DeclarationData& d, int page) -> Status {
    if (page == kLetterPage) {
      return PrintLetterPage(st.env, st.ctx.installation_folder, FeeRatesOf(st.installation), out,
                             d);
    }
    // Every page other than 6 and 8 goes to the office pages with the settings copied at install
    // time.
    if (page != kGainsPage) return OfficePage(st, settings, out, d, page);
    print::GainStatementOptions o = print::GainStatementOptionsFor(d);
    o.country_name = countries;
    o.status_line = status_line;
    // kEvery uses print::EveryGainChoice instead of the station's prompts, so the operator is not
    // asked.
    if (choice == GainsChoice::kEvery) {
      print::EveryGainChoice every;
      return print::IMPGANHO(out, d, o, every);
    }
    PromptsGainChoice asked(st.prompts);
    return print::IMPGANHO(out, d, o, asked);
  };
}

}  // namespace dodu::declaration
