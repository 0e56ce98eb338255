// BUSCA_CIDADE: the official code of a municipality by its name and state,
// sought in the municipality table TABMUNI (table 64) and then in the second
// one, TAB_MUNI (table 94), of the installation folder. Names compare in
// capitals, blanks at both ends ignored. Both tables are opened shared and
// read only for the lookup and closed again.
#ifndef DODU_HANDOVER_MUNICIPALITY_LOOKUP_H_
#define DODU_HANDOVER_MUNICIPALITY_LOOKUP_H_

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/env.h"

namespace dodu::handover {

// NROMUNI of the first record whose NOMEMUNI + UNIFED match; "" when neither
// table has it (a missing or unreadable table counts as not having it).
std::string FindMunicipalityCode(platform::Env& env, const std::string& installation_folder,
                                 std::string_view name, std::string_view uf);

// The same search answering the seven-digit national (IBGE) code, CODCID,
// which the rural cash book's files carry; "" as above.
std::string FindMunicipalityIbgeCode(platform::Env& env, const std::string& installation_folder,
                                     std::string_view name, std::string_view uf);

// FindMunicipalityCode for the many hand-overs of one run: each table is read
// once, at the first lookup that reaches it, and every later lookup answers
// from what was read. Changes to the tables after that are not seen, so an
// object lives for one run of hand-overs, not for a station's session.
class MunicipalityCodes {
 public:
  MunicipalityCodes(platform::Env& env, std::string installation_folder);
  std::string Code(std::string_view name, std::string_view uf);

 private:
  // Name and state in capitals to the code of the table's first record.
  using Codes = std::map<std::pair<std::string, std::string>, std::string>;
  platform::Env& env_;
  std::string folder_;
  std::vector<Codes> tables_;  // the tables read so far, in the order sought
};

}  // namespace dodu::handover

#endif  // DODU_HANDOVER_MUNICIPALITY_LOOKUP_H_
