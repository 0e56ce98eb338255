// The transfer of the payroll statements of table 63 into the taxpayers'
// declarations of the destination data folder (`ctx.data_folder`).
//
// The statements are taken in table order, a taxpayer's statements together:
// each taxpayer's income lines (table 02) and payments (table 06) are read,
// every statement of the taxpayer posted into them (PostPayrollStatement) and
// the result written in one ApplyPlan (one intent log: a kill leaves the old
// rows or the new ones in both tables). The taxpayers of the destination are
// written in one held run, decided in groups by one sync each (held_tables.h):
// a taxpayer's statements count as posted once its group is durable, and a
// stop ends the transfer once the group under way is. A declaration open at a station is
// refused by ApplyPlan: its statements are counted as passed and stay in
// table 63 for a later transfer, as do those a failure kept from being
// written. Every other statement handled, written or passed, leaves table 63
// in one rewrite at the end.
//
// A statement posted again (a kill after the write and before the removal,
// or the same file imported twice) overwrites the lines it wrote before:
// the figures are not doubled.
#ifndef DODU_IMPORT_PAYROLL_TRANSFER_H_
#define DODU_IMPORT_PAYROLL_TRANSFER_H_

#include <functional>
#include <string>

#include "import/conversion_run.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

// The answer for a taxpayer found in no data folder.
enum class UnregisteredChoice { kInclude, kIncludeAll, kSkip, kSkipAll, kAbandon };

struct PayrollTransferHooks {
  // " Sim - Salte o CPF": the statements of a taxpayer registered in the
  // destination are passed.
  bool skip_registered = false;
  // The other data folder holding a CPF not registered here (none: none).
  LocateFn locate;
  // Asked for a taxpayer found nowhere (name in cp850); "inclui Todos" and
  // "Pula todos" are kept for the following ones. Unset: kSkipAll.
  std::function<UnregisteredChoice(const std::string& cpf, const std::string& name)> unregistered;
  // Asked before each taxpayer: true stops the transfer (the rest stays).
  std::function<bool()> stop;
  // Told before a taxpayer's statements are written (GRAVA_VALOR's status
  // line): its CPF and name (cp850).
  std::function<void(const std::string& cpf, const std::string& name)> writing;
  // Told when a taxpayer's write was refused (a declaration open at a station).
  std::function<void(const std::string& cpf, const Status& why)> refused;
};

// The counts of the "Transferência" box, in statements.
struct PayrollCounts {
  int read = 0;     // "De"
  int skipped = 0;  // "Saltou"
  int invalid = 0;  // "CPF Invalido"
  int posted = 0;   // "Lancou"
  int added = 0;    // "Novos": registered here or found in another folder
  bool operator==(const PayrollCounts&) const = default;
};

// Runs the transfer. Table 63 is checked and upgraded (store::CORRIGE) and
// held exclusively for the run (kLocked when another station has it); the
// destination is `ctx.data_folder` again when it returns. Fails only when
// table 63 cannot be had or rewritten; a taxpayer's failure is told through
// `refused` and leaves its statements in table 63.
Result<PayrollCounts> TransferPayroll(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const PayrollTransferHooks& hooks);

}  // namespace dodu::import

#endif  // DODU_IMPORT_PAYROLL_TRANSFER_H_
