// An estate's final declaration distributed to its heirs (the partial copy's
// kind 9): each heir's share lines (table 20) of the estate become asset lines
// of the heir, and one income line of the heir from the estate carries their
// total.
//
// For each heir, in the order of his CPF: his share of each asset is the
// asset's value x his percentage / 100; its description is the percentage
// (when not 100, six characters with two decimals, then "% "), the asset's
// description, ". Havido em " + the inheritance date + " de heranca de " +
// the estate's name + " " + its punctuated CPF. The inheritance date is the
// partition's (DATAPARTI) of a judicial estate (DECJUDI "S"), the deed's
// (DATALAVRA) otherwise. The lines are numbered after the heir's own. A share
// worth nothing makes no line.
//
// Each heir is written as one plan (import/apply.h): all of his or none. With
// `add` false the heir's lines from an earlier distribution of this estate
// give way first (his assets whose description ends with the estate's
// " de heranca de " + name + " " + CPF, and his income line from it); his own
// assets stay. An heir the register does not have is created (register record
// with his CPF and name) only when `create` agrees.
#ifndef DODU_DECLARATION_ESTATE_SHARES_H_
#define DODU_DECLARATION_ESTATE_SHARES_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/opener_context.h"

namespace dodu::declaration {

// Whether `cpf`'s declaration is a final estate declaration (DECFINAL "S").
Result<bool> IsFinalEstate(store::OpenerContext& ctx, const std::string& cpf);

// The names of the estate's dependants of code 100 (heirs), for the
// confirmation (code page 850, trimmed).
Result<std::vector<std::string>> EstateHeirNames(store::OpenerContext& ctx,
                                                 const std::string& cpf);

struct EstateDistribution {
  std::vector<std::string> heirs;        // CPFs written
  std::vector<std::string> passed_over;  // CPFs not registered and not created
};

// The distribution in the data folder of `ctx` (the caller's opens of tables
// 01..21 but the register closed). `create` is asked, with the lines of the
// question (code page 850), for an heir not registered. kNotFound when the
// estate has no share lines. A refusal of one heir (kLocked: his declaration
// open elsewhere, a table held) ends the run; the heirs before stay written.
Result<EstateDistribution> DistributeEstate(
    store::OpenerContext& ctx, const std::string& estate, bool add,
    const std::function<bool(const std::vector<std::string>&)>& create);

// The description of an heir's asset line (code page 850).
std::string InheritedDescription(const std::string& percent_text, const std::string& asset,
                                 const std::string& date, const std::string& estate_name,
                                 const std::string& estate_cpf);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_ESTATE_SHARES_H_
