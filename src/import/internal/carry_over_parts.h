// The steps both carry-overs share: last year's installation (carry_over.h)
// and the cash-book program's tables (talvo.h). Each origin table is read
// whole into rows by taxpayer; each taxpayer becomes a plan that the apply
// step writes all or nothing.
#ifndef DODU_IMPORT_INTERNAL_CARRY_OVER_PARTS_H_
#define DODU_IMPORT_INTERNAL_CARRY_OVER_PARTS_H_

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "import/carry_over.h"

namespace dodu::import::internal {

// Whether this year's table `table` has the field `name`.
bool HasField(int table, std::string_view name);
// The named fields of `from` into `to`, those this year's table `table` has.
void CopyFields(Row& to, const Row& from, int table, std::initializer_list<const char*> names);
// Every field of `from` that this year's table has.
Row SameFields(const Row& from, int table);
int IntOf(const Row& r, std::string_view name);

// One origin table: read into `PreviousYear::tables[number]` (rows by CPF).
struct OriginTable {
  int number;
  std::string file;  // the file name, found in any case
};
// Reads the tables of `folder`; a missing one is passed over (the caller
// decides which it needs). kCorrupt, kIoError as the store answers them.
Result<PreviousYear> ReadOriginTables(platform::Env& env, const std::string& folder,
                                      const std::vector<OriginTable>& tables,
                                      std::vector<int>* missing);

// Step 1: a final-estate or departure declaration is converted only when the
// operator agrees (asked through `in.confirm`); kCancelled otherwise.
Status AgreeToConvert(const Row* declaration, const ConversionInputs& in);

// The register fields both carry-overs take from the origin's register, and
// the ones they reset.
void CommonRegister(const Row& reg, Row& out);

// A taxpayer's plan, with what the destination holds of him.
using PlanMaker = std::function<Result<TaxpayerPlan>(const std::string& cpf,
                                                     const Existing& existing,
                                                     const ConversionInputs& in)>;

// The loop over the marked entries in name order: a taxpayer already in the
// destination's register counts as " Já existente" unless
// `convert_registered`; the others are told to the observer (Converting, with
// `origin`'s register record of them), planned and written (ApplyPlan). A
// declined declaration counts as not converted. The taxpayers are written in
// one held run and decided in groups (held_tables.h): one counts as converted,
// and is told to the observer, once its group is durable; an Esc ends the loop
// once the group under way is.
Counters CarryOverLoop(store::OpenerContext& ctx, store::WorkAreas& areas,
                       const PreviousYear& origin, const std::vector<ListingEntry>& entries,
                       const ConversionInputs& in, RunObserver& observer, bool convert_registered,
                       const PlanMaker& make);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_CARRY_OVER_PARTS_H_
