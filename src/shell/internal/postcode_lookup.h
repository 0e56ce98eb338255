// The postcode lookup of the station's address fields (BUSCA_CEP,
// services/postcode.h): the taxpayer's address on screen 6, an asset's
// property details and the property sold on the capital-gain screen. The
// service is DODU_POSTCODE_SERVER of the station's environment; the lookup
// is active while VER_ATUAL (table 43) is not "N" and option 40 (1) has not
// switched it off for the run. The taxpayer's municipality code comes from
// the installation's municipality tables.
#ifndef DODU_SHELL_INTERNAL_POSTCODE_LOOKUP_H_
#define DODU_SHELL_INTERNAL_POSTCODE_LOOKUP_H_

#include "screen/form_variables.h"
#include "services/postcode.h"
#include "shell/station.h"

namespace dodu::shell {

// The check as the station stands now.
services::PostcodeCheck PostcodeCheckOf(Station& st);

// BUSCA_CEP for `target` over a screen's variables, whose texts keep the
// width of their fields (a text is cut or padded to the length the variable
// has). Boxes and the district question on the station's screen. True when
// a field was filled: the caller redraws the fields.
bool LookUpPostcode(Station& st, services::PostcodeTarget target, screen::VariableStore& vars);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_POSTCODE_LOOKUP_H_
