// The descriptions of the declaration status codes (table 66), as the register
// list, the print run and the printout's summary show them.
#ifndef DODU_DECLARATION_STATUS_TEXTS_H_
#define DODU_DECLARATION_STATUS_TEXTS_H_

#include <functional>
#include <string>

namespace dodu::store {
class WorkAreas;
}  // namespace dodu::store

namespace dodu::declaration {

// VE_STAT mode 3 over the status table open in its work area
// (store::kStatusArea, opened by the start-up): the 13-character
// description of a code (code page 850), blanks for a code the table lacks or
// without the table. The table is read once, when this is called; deleted
// records and records that cannot be read are passed over.
std::function<std::string(int code)> StatusDescriptions(store::WorkAreas& areas);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_STATUS_TEXTS_H_
