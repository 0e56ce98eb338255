// The print run's declaration input: a taxpayer's declaration loaded for
// printing (INIVAR), the taxpayers of the register a run goes through, and the
// register marks a saved group sets. The screens' print run and the batch run
// (report_run.h) both read through here.
//
// Loading for printing reads the shared tables and writes nothing: the rows go
// into memory (print::DeclarationData), never into this terminal's work copies,
// which may hold a declaration left open by an interruption and waiting to be
// recovered.
#ifndef DODU_DECLARATION_PRINT_INPUT_H_
#define DODU_DECLARATION_PRINT_INPUT_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/run_driver.h"
#include "print/run_plan.h"
#include "store/opener_context.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::declaration {

// The area the loading opens each table in for the time of its read.

struct PrintLoadOptions {
  // How long a table held by another terminal is waited for, showing
  // "Aguardando outro Terminal carregar dados..." (Esc stops the wait: kCancelled).
  // Negative: as long as it takes.
  int wait_limit_ms = -1;
};

// INIVAR: the taxpayer's register record (the variables of table 09), its
// declaration record of table 01 (the CPF kept) and, for every table of
// `range` but 09, its live rows in the order of the printing key
// (print::PrintOrderKey), each record read as RecordValues reads it, with the asset and debt totals I13_39..I13_42 and
// I13_51 recomputed from them when print::RecomputesAssetTotals says so (and
// JA_CALC false). Every variable of tables 09 and 01 exists, blank when the
// taxpayer has no such record, with the run's defaults (ESTATUS 1, INDALERTA
// 10, USAPADRAO "S", BANCO "000"). The taxpayer's folder is the data folder
// of `ctx` unless `t.folder` names one.
// kNotFound: the taxpayer is not in the register. kLocked: a table stayed held
// by another terminal past the limit. kCancelled: Esc while waiting. Other
// codes: the store's errors. Nothing is left open.
Result<print::DeclarationData> LoadForPrinting(store::OpenerContext& ctx, store::WorkAreas& areas,
                                               const print::RunTaxpayer& t,
                                               std::optional<print::TableRange> range,
                                               const PrintLoadOptions& options = {});

// The register's taxpayers a run over several goes through, in CPF order or,
// with `by_name`, in name order: those print::TakesPart accepts. For
// Whom::kAllFolders every folder of the terminal's folder list (table 50) that
// holds a register, in list order (folders that are not there are passed);
// otherwise the data folder of `ctx`. The register is left closed.
Result<std::vector<print::RunTaxpayer>> RunTaxpayerList(store::OpenerContext& ctx,
                                                        store::WorkAreas& areas, print::Whom whom,
                                                        bool by_name, int queimp, int questat);

// The taxpayers of the register of the data folder whose CPF is in `cpfs`, in
// the order given (the batch run); CPFs not in the register are not listed.
Result<std::vector<print::RunTaxpayer>> TaxpayersByCpf(store::OpenerContext& ctx,
                                                       store::WorkAreas& areas,
                                                       const std::vector<std::string>& cpfs);

// The CPFs marked "S" (IMPRE) in the register of the data folder, in CPF order.
Result<std::vector<std::string>> MarkedCpfs(store::OpenerContext& ctx, store::WorkAreas& areas);

// Using a group: every mark of the register becomes blank, then the taxpayers
// of `cpfs` found there are marked "S"; each write under its record lock.
// Answers how many were marked.
Result<int> MarkGroup(store::OpenerContext& ctx, store::WorkAreas& areas,
                      const std::vector<std::string>& cpfs);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_PRINT_INPUT_H_
