// The carry-over of the office's taxpayers from last year's installation
// (tables "IMP" + nn + "19" of an origin data folder) into this year's tables
// of the destination data folder.
//
// The origin tables are read once, whole, into rows by taxpayer
// (ReadPreviousYear); each marked taxpayer not yet registered in the
// destination is then converted by a pure function (CarryOverTaxpayer) into a
// plan that the import's apply step writes all or nothing (apply.h): the
// register, the declaration record and every multi-record table of the
// taxpayer under one intent log, a declaration open at another station refused.
// The origin folder is only read.
#ifndef DODU_IMPORT_CARRY_OVER_H_
#define DODU_IMPORT_CARRY_OVER_H_

#include <map>
#include <string>
#include <vector>

#include "import/conversion.h"
#include "import/conversion_run.h"
#include "import/listing.h"
#include "import/row.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

// Every field of `record` as a cell of its type (texts without their trailing
// blanks; a blank date as the blank date; memo fields left out).
Row RowFromRecord(const store::Record& record);

// Last year's tables of an origin folder, by table number, the rows of each
// taxpayer in record order (deleted records left out).
struct PreviousYear {
  std::map<int, std::map<std::string, std::vector<Row>>> tables;
  std::vector<Row> registered;  // the register (table 09) in record order
  const std::vector<Row>& Of(int table, const std::string& cpf) const;
  const Row* Register(const std::string& cpf) const;
};

// Reads `folder`'s tables "IMP" + nn + `year` (names in any case). The
// declaration tables 01 to 05 and the register must be there: kNotFound
// "A pasta <folder> não contém as tabelas do ano anterior (IMP0119 ...)."
// otherwise; a missing other table reads as empty. kCorrupt, kIoError as the
// store answers them (the file named).
Result<PreviousYear> ReadPreviousYear(platform::Env& env, const std::string& folder,
                                      const std::string& year = "19");

// The selection list's entries of the origin register: one per record with a
// CPF, ORIGEM `label`, in name order.
std::vector<ListingEntry> ListPreviousYear(const PreviousYear& origin, const std::string& label);

struct CarryOverAnswers {
  bool carry_sold = false;         // MOST_VEND "S": assets and debts ended in the base year
  bool carry_individuals = false;  // CBUSPFIS "S": income from individuals with 0.01
};

// The plan of taxpayer `cpf` of the origin (pure). kCancelled when the
// operator declines to convert a final-estate or departure declaration
// (asked through `in.confirm`); kNotFound when `cpf` is not in the origin's
// register. The plan's notes carry the summary lines (items left out, payments
// moved to the holder, descriptions not joined).
Result<TaxpayerPlan> CarryOverTaxpayer(const PreviousYear& origin, const std::string& cpf,
                                       const CarryOverAnswers& answers,
                                       const ConversionInputs& in);

// The loop over the marked entries in name order: a taxpayer already in the
// destination's register counts as " Já existente"; the others are converted
// and written (ApplyPlan). A declined declaration counts as not converted.
Counters CarryOverMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                         const PreviousYear& origin, const std::vector<ListingEntry>& entries,
                         const CarryOverAnswers& answers, const ConversionInputs& in,
                         RunObserver& observer);

// AJUST_DIR: the destination folder (`folder`, compared in capitals without a
// final separator) made the selected one of the terminal's folder list (table
// 50): nothing changes when it is listed; otherwise every entry loses SELEC and
// a new entry with the folder and SELEC "S" is added.
Status AJUST_DIR(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& folder);

}  // namespace dodu::import

#endif  // DODU_IMPORT_CARRY_OVER_H_
