// The rural activity on paper at a station: FOLHA's pages 14 and 15 (the
// annex of report 3, print/rural_annex.h) and the annex after the whole
// declaration, for the screens' print run and the batch run alike.
#ifndef DODU_DECLARATION_RURAL_REPORTS_H_
#define DODU_DECLARATION_RURAL_REPORTS_H_

#include <functional>

#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/print_output.h"
#include "print/run_driver.h"
#include "print/run_folha.h"

namespace dodu::declaration {

struct StationContext;

// Told, and given as the reason a taxpayer is passed over, when report 3 or
// report 4 is asked of a taxpayer without rural activity.
inline constexpr char kNoRural[] = "Contribuinte sem atividade rural";
inline constexpr char kNoRuralCashBook[] = "Sem atividade rural para o Livro caixa";
// The reason report 4 passes over a taxpayer whose activity keeps the monthly
// totals only (ledger mode 1): there is no book to print.
inline constexpr char kRuralTotalsOnly[] = "Atividade rural lançada só pelos totais do mês";

// FOLHA's pages 14 (the first part of the annex) and 15 (the second part),
// for the activity in Brazil (TEMRURAL "S") and then abroad (AAR_EXTER "S").
// With the page set 1 (QUEPAG of `d`) page 14 prints both parts of each
// activity in turn and page 15 nothing, so each activity's pages stay
// together. kNotFound with kNoRural, nothing printed, for a taxpayer without
// rural activity (neither flag). kInvalid with
// print::kNoRoutineReason for another page.
Status RuralPage(StationContext& st, const print::PrintoutSettings& s, print::PrintOutput& out,
                 const print::DeclarationData& d, int page);

// FOLHA's page 10 for report 4: the rural cash book of `d` by the run's
// months (QUEMES, MES_INI, MES_FIM, AVANCA_PAG, CALC_SALD) with the summary
// when IMPR_RESU is "S". kNotFound, nothing printed, with kNoRuralCashBook
// for a taxpayer without rural activity and with kRuralTotalsOnly in ledger
// mode 1 (an empty book is never reported as printed).
Status RuralCashBookPage(StationContext& st, const print::PrintoutSettings& s,
                         print::PrintOutput& out, const print::DeclarationData& d);

// Whether `page` is one of RuralPage's.
bool IsRuralPage(int page);

// Sets `hooks.rural`: both parts of the annex of the activity after the whole
// declaration, with the settings asked for when it prints. `st` outlives the
// hooks.
void UseRuralReports(print::RunHooks& hooks, StationContext& st,
                     std::function<print::PrintoutSettings()> settings);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_RURAL_REPORTS_H_
