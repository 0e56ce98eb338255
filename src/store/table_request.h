// The open request of a catalogue table: its file under the name the catalogue
// gives it for this year and terminal, in a folder, with the index file of
// each of its keys beside it. The opener's ABERTURA, the declaration's tables,
// the import's destination and the folder list's register all open a table
// this way; the request is built here once.
#ifndef DODU_STORE_TABLE_REQUEST_H_
#define DODU_STORE_TABLE_REQUEST_H_

#include <string>

#include "store/catalogue.h"
#include "store/opener.h"
#include "store/opener_context.h"

namespace dodu::store {

// Table `def` from `folder` (native path) in `area`: file folder/NAME.DBF,
// keys folder/INDEX in the catalogue's order, number and table the catalogue's
// (a missing table is created from its layout), opened exclusively when asked.
OpenRequest TableRequest(const OpenerContext& ctx, const TableDef& def, const std::string& folder,
                         WorkAreaId area, bool exclusive);

}  // namespace dodu::store

#endif  // DODU_STORE_TABLE_REQUEST_H_
