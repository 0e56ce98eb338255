// The import of LCDPR files into the rural tables of the destination data
// folder: the listing of a folder's files into the selection list, the import
// of one file and the loop over the marked entries.
//
// One file is read and checked whole (lcdpr_file.h) before anything is opened
// for writing; the taxpayer's properties, accounts and cash-book entries are
// then replaced and the result record updated through the official-file
// import's apply step (apply.h): the same exclusive opens and record locks, a
// declaration open at another station refused, all or nothing.
#ifndef DODU_IMPORT_LCDPR_IMPORT_H_
#define DODU_IMPORT_LCDPR_IMPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "import/conversion_run.h"
#include "import/listing.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

// The ".txt" files of `folder` whose name, in capitals, contains "LCDPR", in
// name order, each with the CPF, name and ORIGEM ("LCDPR " + year) of its first
// line; a file whose first line is not a 0000 record keeps no CPF. Errors
// (cp850): kNotFound "O local escolhido não contém os arquivos solicitados"
// when there is no ".txt" file; kNotFound "Embora tenham nnn aquivos .TXT nessa
// pasta" / "não tem nenhuma com a palavra LCDPR no nome!" (two lines joined by
// "\n") when none has the word.
Result<std::vector<ListingEntry>> ListLcdprFolder(platform::Env& env, const std::string& folder);

// The municipality's name by its seven-digit (CODCID) or four-digit (NROMUNI)
// code, from the installation's table 64; "" when unknown or without the table.
std::string MunicipalityNameByCode(store::OpenerContext& ctx, const std::string& code);

// Imports the file `path` for the taxpayer `cpf` (the CPF the listing read).
// Refusals, with nothing written: kCorrupt the damaged file (its line and
// record named) or a file of another CPF; kCancelled the operator declined to
// register a taxpayer not found ("Não encontrado o CPF 999.999.999-99! Crie um
// cadastro novo?", asked through `confirm`); kLocked, kIoError as ApplyPlan.
Result<ImportOutcome> ImportLcdprFile(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::string& path, const std::string& cpf,
                                      const std::function<bool(const std::vector<std::string>&)>&
                                          confirm);

// The loop over the marked entries (the selection list in name order) of
// `folder`: the counters as the official-file import keeps them; a declined
// register counts as not converted.
Counters ConvertMarkedLcdpr(store::OpenerContext& ctx, store::WorkAreas& areas,
                            const std::string& folder, const std::vector<ListingEntry>& entries,
                            RunObserver& observer);

}  // namespace dodu::import

#endif  // DODU_IMPORT_LCDPR_IMPORT_H_
