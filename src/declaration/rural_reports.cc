/*
 * Prints the rural activity pages of the declaration printout from a declaration's data. RuralPage
 * handles pages 14 and 15 and RuralCashBookPage handles the cash book; both use AnnexOptions,
 * which combines the printout settings with the installation's dollar rate. Each prints the Brazil
 * annex and then the abroad annex, depending on the TEMRURAL and AAR_EXTER flags, and flushes the
 * output at the end. UseRuralReports installs a hook that prints both parts for one activity,
 * asking for the settings each time it runs.
 */
#include "declaration/rural_reports.h"

#include <algorithm>
#include <optional>
#include <string>

#include "declaration/station.h"
#include "print/folha_writer.h"
#include "print/rural_annex.h"
#include "print/rural_cash_book.h"
#include "tax/rural.h"

namespace dodu::declaration {
namespace {

constexpr int kFirstPartPage = 14;
constexpr int kSecondPartPage = 15;
// A QUEPAG of 1 puts both parts on page 14.
constexpr int kBothPartsPageSet = 1;

print::RuralAnnexOptions AnnexOptions(StationContext& st, const print::PrintoutSettings& s,
                                      const print::DeclarationData& d) {
  print::RuralAnnexOptions o;
  // LIN_DIV1 replaces the default divider only when it is not empty.
  if (std::string div = print::folha::TextOf(d.vars, "LIN_DIV1"); !div.empty()) o.lin_div1 = div;
  o.lines_per_page = s.lines_per_page;
  // An unparsable installation rate falls back to a default-constructed Decimal.
  std::optional<core::Decimal> rate = core::Decimal::Parse(st.installation.cvaldolar);
  o.dollar_rate = rate ? *rate : core::Decimal();
  o.country_name = s.country_name;
  return o;
}

void Activities(print::PrintOutput& out, const print::DeclarationData& d,
                print::RuralParts parts, const print::RuralAnnexOptions& o) {
  // The two flags are checked separately, so a taxpayer can get the Brazil annex, the abroad annex
  // or both, in that order.
  if (print::folha::FlagOf(d.vars, "TEMRURAL")) print::RuralAnnex(out, d, true, parts, o);
  if (print::folha::FlagOf(d.vars, "AAR_EXTER")) print::RuralAnnex(out, d, false, parts, o);
}

}  // namespace

bool IsRuralPage(int page) { return page == kFirstPartPage || page == kSecondPartPage; }

Status RuralPage(StationContext& st, const print::PrintoutSettings& s, print::PrintOutput& out,
                 const print::DeclarationData& d, int page) {
  if (!IsRuralPage(page)) return Status::Invalid(print::kNoRoutineReason);
  if (!print::folha::FlagOf(d.vars, "TEMRURAL") && !print::folha::FlagOf(d.vars, "AAR_EXTER")) {
    return Status::NotFound(kNoRural);
  }
  const bool both = print::folha::IntOf(d.vars, "QUEPAG") == kBothPartsPageSet;
  // With page set 1, page 15 returns Ok and prints nothing, because page 14 already printed both
  // parts.
  if (both && page == kSecondPartPage) return Status::Ok();
  // For example, QUEPAG 2 gives kFirst on page 14 and kSecond on page 15.
  const print::RuralParts parts = both ? print::RuralParts::kBoth
                                  : page == kFirstPartPage ? print::RuralParts::kFirst
                                                           : print::RuralParts::kSecond;
  Activities(out, d, parts, AnnexOptions(st, s, d));
  return out.Flush();
}

Status RuralCashBookPage(StationContext& st, const print::PrintoutSettings& s,
                         print::PrintOutput& out, const print::DeclarationData& d) {
  if (!print::folha::FlagOf(d.vars, "TEMRURAL")) return Status::NotFound(kNoRuralCashBook);
  if (print::RuralLedgerMode(d) == tax::kLedgerTotalsOnly) {
    return Status::NotFound(kRuralTotalsOnly);
  }
  const print::RuralAnnexOptions o = AnnexOptions(st, s, d);
  print::CashBookOptions b;
  b.lin_div1 = o.lin_div1;
  const int quemes = print::folha::IntOf(d.vars, "QUEMES");
  // A QUEMES of 0 is treated as 1.
  b.quemes = quemes == 0 ? 1 : quemes;
  // Any MES_INI below 1 becomes month 1.
  b.first_month = std::max(1, print::folha::IntOf(d.vars, "MES_INI"));
  const int last = print::folha::IntOf(d.vars, "MES_FIM");
  // A MES_FIM of 0 means December.
  b.last_month = last == 0 ? 12 : last;
  // Any AVANCA_PAG other than "N", blank included, starts a new page each month.
  b.page_per_month = print::folha::TextOf(d.vars, "AVANCA_PAG") != "N";
  b.previous_balance = print::folha::FlagOf(d.vars, "CALC_SALD");
  print::RuralCashBook(out, d, b, print::folha::FlagOf(d.vars, "IMPR_RESU"), o);
  return out.Flush();
}

void UseRuralReports(print::RunHooks& hooks, StationContext& st,
                     std::function<print::PrintoutSettings()> settings) {
  // st is captured by reference, which is why it must outlive the hooks.
  hooks.rural = [&st, settings](print::PrintOutput& out, const print::DeclarationData& d,
                                const print::RunAnswers&, bool brazil) -> Status {
    // With no settings function, default settings are used.
    const print::PrintoutSettings s = settings ? settings() : print::PrintoutSettings{};
    print::RuralAnnex(out, d, brazil, print::RuralParts::kBoth, AnnexOptions(st, s, d));
    return out.Flush();
  };
}

}  // namespace dodu::declaration
