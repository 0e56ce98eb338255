/*
 * Drives a print run: RunTaxpayers walks the taxpayer list, loads each declaration through the
 * load hook and declares the run variables into it. It then either adds the declaration to a
 * run-wide listing or prints it with PrintTaxpayer, closing each taxpayer's output with
 * RunOutput::EndTaxpayer. PrintTaxpayer turns the request into a ReportPlan. The DARF and register
 * reports go to their hooks; otherwise the plan's pages, repeated per copy, go through the page
 * hook, with page 6 of the whole declaration and page 7 printed here. Omitted parts and
 * abandonment collect in TaxpayerPrinted and then in RunSummary, and an I/O error ends the run at
 * once.
 */
#include "print/run_driver.h"

#include <algorithm>

#include "core/codepage.h"
#include "print/internal/run_variable_income.h"

namespace dodu::print {
namespace {

// True when nothing has been written on the current sheet yet, which decides whether an eject or a
// closing form feed would only feed a blank sheet.
bool AtPageTop(const PrintOutput& out) { return out.row() == 0 && out.col() == 0; }

// Reads a text variable with every blank removed, so " S" and "S " both compare equal to "S". An
// absent or non-text variable gives an empty string, which matches no flag.
std::string Flag(const DeclarationData& d, const char* name) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kText) return "";
  std::string v = d.vars.Text(name);
  v.erase(std::remove(v.begin(), v.end(), ' '), v.end());
  return v;
}

// A set variable_income hook replaces the built-in statements entirely. Otherwise GRV_IMP prints
// them with LIN_DIV1 and the page_header hook, and the flush status is what this returns.
Status VariableIncome(PrintOutput& out, const RunAnswers& answers, const RunHooks& hooks,
                      const DeclarationData& data) {
  if (hooks.variable_income) return hooks.variable_income(out, data, answers);
  VariableIncomeOptions options;
  options.lin_div1 = answers.separators.lin_div1;
  options.header = hooks.page_header;
  (void)GRV_IMP(out, data, options);
  return out.Flush();
}

// Keeps each part name once, however often a taxpayer reaches it.
void Omit(TaxpayerPrinted& result, const char* part) {
  if (std::find(result.omitted.begin(), result.omitted.end(), part) == result.omitted.end()) {
    result.omitted.emplace_back(part);
  }
}

// Whether the taxpayer has a capital gain of kinds 1 to 3 (table 07) and
// notes (table 11): what the missing routines would have printed.
bool HasGains(const DeclarationData& data) {
  // Rows whose TIPO_BEM is absent or not a number are passed over rather than failing. The scan
  // stops at the first kind from 1 to 3; a kind of 0 or 4 keeps it going.
  for (const core::VariableMap& row : data.Rows(7)) {
    if (!row.Has("TIPO_BEM") || row.Type("TIPO_BEM") != core::ValueType::kNumber) continue;
    const int64_t kind = row.Number("TIPO_BEM").ToScaled(0);
    if (kind >= 1 && kind <= 3) return true;
  }
  return false;
}

// The sixth part of the whole declaration. A part without its routine is
// named in the result when the taxpayer has something it would print.
Status DeclarationExtras(PrintOutput& out, const RunAnswers& answers, const RunHooks& hooks,
                         const DeclarationData& data, TaxpayerPrinted& result) {
  // The extras start on a fresh sheet, but the eject happens only when the previous page left text
  // on the current one, so no blank sheet is fed.
  if (!AtPageTop(out)) out.Eject();
  // An unset hook is named through Omit only when the declaration has data it would print, so a
  // taxpayer without gains or notes names nothing.
  if (hooks.gains) {
    DODU_RETURN_IF_ERROR(hooks.gains(out, data, answers));
  } else if (HasGains(data)) {
    Omit(result, "gains");
  }
  // Variable income always prints, through its hook or the built-in statements, so it is never
  // named as omitted.
  DODU_RETURN_IF_ERROR(VariableIncome(out, answers, hooks, data));
  if (hooks.notes) {
    DODU_RETURN_IF_ERROR(hooks.notes(out, data, answers));
  } else if (!data.Rows(11).empty()) {
    Omit(result, "notes");
  }
  // The two flags are independent. With both "S" the rural hook runs twice, first with true for
  // Brazil and then with false for abroad. An unset hook names "rural" once.
  const bool brazil = Flag(data, "TEMRURAL") == "S";
  const bool abroad = Flag(data, "AAR_EXTER") == "S";
  if (brazil || abroad) {
    if (!hooks.rural) {
      Omit(result, "rural");
    } else {
      if (brazil) DODU_RETURN_IF_ERROR(hooks.rural(out, data, answers, true));
      if (abroad) DODU_RETURN_IF_ERROR(hooks.rural(out, data, answers, false));
    }
  }
  return Status::Ok();
}

// An unset abandon hook never stops the run.
bool Abandoned(const RunHooks& hooks) { return hooks.abandon && hooks.abandon(); }

}  // namespace

// Only the hook used by the plan's work is checked. An unset page hook is allowed only when the
// plan is page 7 alone, because PrintTaxpayer prints page 7 itself; a whole declaration without a
// page hook is refused.
std::optional<std::string> MissingRoutine(const RunRequest& request, const RunHooks& hooks) {
  const ReportPlan plan = PlanFor(request.queimp, request.quepag);
  bool missing = false;
  switch (plan.work) {
    case ReportWork::kDarf: missing = !hooks.darf; break;
    case ReportWork::kRegisterListing: missing = !hooks.register_report; break;
    case ReportWork::kPages:
      missing = !hooks.page && !(plan.first_page == 7 && plan.last_page == 7);
      break;
  }
  if (!missing) return std::nullopt;
  // The reason is returned in code page 850, the encoding of RunSummary's reasons.
  return core::Cp850(kNoRoutineReason);
}

Result<TaxpayerPrinted> PrintTaxpayer(PrintOutput& out, const RunRequest& request,
                                      const RunAnswers& answers, const RunHooks& hooks,
                                      const DeclarationData& data) {
  // Checking before any output means an unset routine gives kInvalid with nothing written; the
  // reason is converted to UTF-8 for the status.
  if (std::optional<std::string> missing = MissingRoutine(request, hooks)) {
    return Status::Invalid(core::Cp850ToUtf8(*missing));
  }
  TaxpayerPrinted result;
  // The plan is built from the same queimp and quepag that MissingRoutine checked, so the DARF and
  // register hooks are set when they are reached.
  const ReportPlan plan = PlanFor(request.queimp, request.quepag);
  switch (plan.work) {
    case ReportWork::kDarf:
      DODU_RETURN_IF_ERROR(hooks.darf(out, data, answers));
      return result;
    case ReportWork::kRegisterListing:
      DODU_RETURN_IF_ERROR(hooks.register_report(out, data, answers));
      return result;
    case ReportWork::kPages:
      break;
  }
  // Copies repeat the whole range, e.g. pages 1..6 with two copies give 1,2,3,4,5,6,1,2,3,4,5,6.
  // The abandon check follows each page, so a stop keeps the pages already written.
  for (int page : PagesInOrder(plan, request.copies)) {
    // Page 6 is replaced by the extras only in a whole declaration; otherwise it goes to the page
    // hook. Page 7 always prints the variable-income statements, never through the page hook.
    if (plan.whole_declaration && page == 6) {
      DODU_RETURN_IF_ERROR(DeclarationExtras(out, answers, hooks, data, result));
    } else if (page == 7) {
      DODU_RETURN_IF_ERROR(VariableIncome(out, answers, hooks, data));
    } else {
      DODU_RETURN_IF_ERROR(hooks.page(out, data, answers, page));
    }
    // An abandoned taxpayer returns here, without the closing form feed and the flush below.
    if (Abandoned(hooks)) {
      result.abandoned = true;
      return result;
    }
  }
  // Whether the sheet is empty can only be known after the last page, so the closing eject is
  // decided here. EndsWithFormFeed weighs the report, its mode and the run's scope.
  if (EndsWithFormFeed(request.queimp, request.quemod, request.whom == Whom::kOne,
                       AtPageTop(out))) {
    out.Eject();
  }
  DODU_RETURN_IF_ERROR(out.Flush());
  return result;
}

Result<RunSummary> RunTaxpayers(RunOutput& output, const RunRequest& request,
                                const RunAnswers& answers, const RunHooks& hooks,
                                const std::vector<RunTaxpayer>& taxpayers) {
  RunSummary summary;
  // A listing report replaces per-taxpayer printing, so MissingRoutine is not consulted when a
  // listing exists.
  std::unique_ptr<RunListing> listing = hooks.listing ? hooks.listing(request, answers) : nullptr;
  const std::optional<std::string> missing =
      listing ? std::nullopt : MissingRoutine(request, hooks);
  for (const RunTaxpayer& t : taxpayers) {
    // With an unset routine every taxpayer is skipped with the same reason, and nothing is loaded
    // or written.
    if (missing) {
      summary.skipped.push_back({t, *missing});
      continue;
    }
    // An unset load hook makes every taxpayer fail with NotFound, and each is skipped like any
    // other load failure.
    Result<DeclarationData> data =
        hooks.load ? hooks.load(t, LoadRangeFor(request.queimp))
                   : Result<DeclarationData>(Status::NotFound("no loader"));
    if (!data.ok() && data.status().IsCancelled()) {
      summary.abandoned = true;  // Esc while waiting for a table
      break;
    }
    if (!data.ok()) {
      // Nothing of this taxpayer was written: no page of a half-loaded declaration.
      summary.skipped.push_back({t, core::Cp850(data.status().ToString())});
      continue;
    }
    // The run variables go into the loaded declaration before anything prints, so the pages and
    // FolhaOptionsFor (which reads QUEIMP and QUEPAG) see this run's choices.
    DeclareRunVariables(data->vars, request, answers);
    if (listing) {
      // Listed taxpayers never reach EndTaxpayer; the listing writes into the same output across
      // the whole run.
      const Status added = listing->Add(output.out(), *data);
      // An I/O error of the output fails the whole run, while any other failure skips only this
      // taxpayer.
      if (added.code() == StatusCode::kIoError) return added;
      if (added.IsCancelled()) {
        summary.abandoned = true;
        break;
      }
      if (!added.ok()) {
        summary.skipped.push_back({t, core::Cp850(added.ToString())});
        continue;
      }
      summary.printed.push_back(t.cpf);
      if (Abandoned(hooks)) {
        summary.abandoned = true;
        break;
      }
      continue;
    }
    Result<TaxpayerPrinted> printed = PrintTaxpayer(output.out(), request, answers, hooks, *data);
    // An I/O error from printing returns before EndTaxpayer. Every other outcome closes the
    // taxpayer's output before the result is judged.
    if (!printed.ok() && printed.status().code() == StatusCode::kIoError) {
      return printed.status();
    }
    DODU_RETURN_IF_ERROR(output.EndTaxpayer(t));
    if (!printed.ok()) {
      if (printed.status().IsCancelled()) {
        summary.abandoned = true;
        break;
      }
      summary.skipped.push_back({t, core::Cp850(printed.status().ToString())});
      continue;
    }
    summary.printed.push_back(t.cpf);
    // Omitted parts merge across taxpayers without repeats, in the order they were first seen.
    for (const std::string& part : printed->omitted) {
      if (std::find(summary.omitted.begin(), summary.omitted.end(), part) ==
          summary.omitted.end()) {
        summary.omitted.push_back(part);
      }
    }
    // A taxpayer abandoned partway still counts as printed, since its pages are in the output.
    if (printed->abandoned) {
      summary.abandoned = true;
      break;
    }
  }
  // The listing is ended only when at least one taxpayer was added, also after an abandon; with
  // none added, End is never called.
  if (listing && !summary.printed.empty()) {
    DODU_RETURN_IF_ERROR(listing->End(output.out()));
    DODU_RETURN_IF_ERROR(output.out().Flush());
  }
  return summary;
}

// Declares each run choice under the variable name the pages read, numbers as whole decimals and
// texts as given.
void DeclareRunVariables(core::VariableMap& vars, const RunRequest& request,
                         const RunAnswers& answers) {
  auto text = [&](const char* name, const std::string& v) { vars.Declare(name, core::Value(v)); };
  auto number = [&](const char* name, int v) {
    vars.Declare(name, core::Value(core::Decimal::FromInt(v)));
  };
  text("LIN_DIV1", answers.separators.lin_div1);
  text("LIN_DIV2", answers.separators.lin_div2);
  text("LIN_DIV3", answers.separators.lin_div3);
  text("IMPTUDO", answers.imptudo);
  text("NOQUE", answers.noque);
  text("CSOPAG", answers.csopag);
  number("NDESINI", answers.ndesini);
  number("NDESFIM", answers.ndesfim);
  number("QUESTAT", answers.questat);
  text("CNOMERES", answers.cnomeres);
  number("NDESLOC", answers.ndesloc);
  text("CNOMEUSU", answers.cnomeusu);
  text("NOMCART", answers.nomcart);
  number("QUEMES", answers.quemes);
  number("MES_INI", answers.first_month);
  number("MES_FIM", answers.last_month);
  text("AVANCA_PAG", answers.avanca_pag);
  text("CALC_SALD", answers.calc_sald);
  text("IMPR_RESU", answers.impr_resu);
  number("QUEIMP", request.queimp);
  number("QUEMOD", request.quemod);
  number("QUEPAG", request.quepag);
  number("QUECON", static_cast<int>(request.whom));
  // NRO_VIAS is at least 1, as in PagesInOrder, which also prints once for zero or negative
  // copies.
  number("NRO_VIAS", std::max(1, request.copies));
  text("CANOAN", "2019");
  text("CANOBA", "2020");
  text("CDIVBA", "2020");
  if (std::optional<core::Date> d = core::Date::FromYmd(2019, 12, 31)) {
    vars.Declare("DF_PERIODO", core::Value(*d));
  }
  if (std::optional<core::Date> d = core::Date::FromYmd(2020, 1, 1)) {
    vars.Declare("DF_VCTO", core::Value(*d));
  }
}

}  // namespace dodu::print
