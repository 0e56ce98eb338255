// The carry-over of the cash-book program's data (its tables "TLM" + n in its
// own data folder) into this year's tables of the destination data folder:
// income and cash-book lines, payments, the monthly carnê-leão values and the
// rural activity with its cash book and bank accounts.
//
// The origin tables are read once, whole (ReadTalvo); each marked taxpayer is
// converted by a pure function (TalvoTaxpayer) into a plan that the import's
// apply step writes all or nothing (apply.h), a declaration open at another
// station refused. The origin folder is only read.
//
// Origin tables read: TLM1 (declaration values), TLM2 (income and cash-book
// lines), TLM6 (payments), TLM9 (register) must be there; TLM10 (rural
// results), TLM15 (rural properties), TLM16 (monthly carnê-leão values) and
// TLM17 (bank accounts of the rural activity) may be missing, each named in
// `TalvoOrigin::missing`. Only the fields named here are read; the ones some
// versions lack (OPTA in TLM10, TIPO_LANCA in TLM1) are looked for by name.
#ifndef DODU_IMPORT_TALVO_H_
#define DODU_IMPORT_TALVO_H_

#include <string>
#include <vector>

#include "import/carry_over.h"

namespace dodu::import {

struct TalvoOrigin {
  // By the number n of "TLM" + n, the rows of each taxpayer in record order.
  PreviousYear tables;
  // One line (cp850) for each optional table not found: "Tabela TLM16 do
  // Talvo não encontrada: valores mensais do carnê-leão não importados".
  std::vector<std::string> missing;
};

// Reads `folder`'s Talvo tables (names in any case). kNotFound "A pasta
// <folder> não contém a tabela TLMn do Talvo." when a needed one is missing;
// kCorrupt, kIoError as the store answers them.
Result<TalvoOrigin> ReadTalvo(platform::Env& env, const std::string& folder);

struct TalvoAnswers {
  // CSOLCX "S": taxpayers already registered get their lines, payments,
  // monthly values and rural activity replaced by Talvo's; "N": they are
  // passed over.
  bool replace_books = false;
  // CFAZEN "S": the rural properties of the activity in Brazil replaced by
  // Talvo's; "N": a taxpayer who has some keeps them.
  bool replace_properties = false;
};

// The plan of taxpayer `cpf` (pure). The register's status, model, working
// time and data size are set only for a taxpayer not yet registered; for the
// others every kind of line the run writes replaces the taxpayer's lines of
// that kind (a second run doubles nothing). kCancelled when the operator
// declines a final-estate or departure declaration; kNotFound when `cpf` is
// not in TLM9.
Result<TaxpayerPlan> TalvoTaxpayer(const TalvoOrigin& origin, const std::string& cpf,
                                   const TalvoAnswers& answers, const ConversionInputs& in);

// The loop over the marked entries in name order: a registered taxpayer
// counts as " Já existente" unless `answers.replace_books`; the others are
// converted and written (ApplyPlan).
Counters TalvoMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                     const TalvoOrigin& origin, const std::vector<ListingEntry>& entries,
                     const TalvoAnswers& answers, const ConversionInputs& in,
                     RunObserver& observer);

}  // namespace dodu::import

#endif  // DODU_IMPORT_TALVO_H_
