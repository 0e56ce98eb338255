// Payroll statements (table 63): the delimited file "FOLHA.TXT" read and
// checked whole, and one statement turned into a taxpayer's income lines
// (table 02) and payments (table 06). Pure: no table, no screen.
//
// The file: one statement per line, the fields of table 63 in their order,
// separated by commas; texts between double quotes (commas inside them are
// text), numbers with "." as decimal point; code page 1252. What such files
// carry is taken: fields missing at the end of a line are blank or 0, CR LF
// line ends, an end-of-file byte (0x1A), blank lines. Anything else refuses
// the whole file, so that table 63 is replaced only by a file read whole.
#ifndef DODU_IMPORT_PAYROLL_H_
#define DODU_IMPORT_PAYROLL_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/row.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

// Every statement of `bytes` as a row of table 63's fields (texts in code
// page 850, NOMECONTR, NOMEFONTE, COMPLENTA, OUTROS and OUTROSEXC through
// CONVCAR). kCorrupt "Arquivo FOLHA.TXT danificado (linha " + n + "). Nada foi
// gravado." for the first line with an unclosed quote, more fields than the
// table has, a number that is not one or does not fit its field, or a CPF that
// is not 11 digits.
Result<std::vector<Row>> ReadPayrollFile(std::string_view bytes);

// IMPORTA's write: table 63 (its structure checked and upgraded first)
// opened exclusively, emptied and given `statements`, every record prepared
// before the table is emptied (a statement that does not fit refuses with
// kInvalid, nothing changed). Answers the count written. kLocked when another
// station has the table.
Result<int> ReplacePayrollTable(store::OpenerContext& ctx, store::WorkAreas& areas,
                                const std::vector<Row>& statements);

// What one transfer run wrote into one taxpayer's payments: alimony (code 30)
// and private pension (code 38) of a second statement of the run add to the
// first's instead of replacing it.
struct PayrollRun {
  std::set<int> payment_codes_written;
};

// TRANSF_DADO / GRAVA_VALOR: the statement `s` written into the taxpayer's
// rows `income` and `payments` (changed in place; `cpf` for new rows).
void PostPayrollStatement(const Row& s, const std::string& cpf, std::vector<Row>& income,
                          std::vector<Row>& payments, PayrollRun& run);

}  // namespace dodu::import

#endif  // DODU_IMPORT_PAYROLL_H_
