// The payroll statement typed as on paper (PEGACOM): one window over the
// whole application area laid out like the employer's annual statement, its
// seven numbered boxes with their lines, each line's amount beside it.
//
//   1. The taxpayer's CPF is asked ("@r 999.999.999-99", the CPF check); an
//      empty CPF or Esc ends the form.
//   2. A CPF that table 63 already holds asks "CPF já existente! Outra fonte
//      de Renda? (S/N)": "S" starts a new statement with that statement's
//      name and nothing else; "N" (or Esc) brings the first statement of the
//      CPF for editing.
//   3. Name, the payer's CNPJ or CPF (checked as either and kept punctuated),
//      the payer's name, the amounts ("@Ez 99,999,999.99"), the months of the
//      cumulative income ("@Z 9999.9"), the descriptions and the
//      complementary information are edited until the form is left (Esc, Page
//      Down, or Enter on the last field; Esc keeps the fields already left).
//   4. "Confirma os dados? ": "S" stores the statement (GRAVA_DADO: the
//      statement brought for editing is overwritten, otherwise one is added;
//      every field of the form written), clears the form and goes back to 1;
//      "N" goes back to 3; "Cancelar" (or Esc) ends without storing.
#ifndef DODU_ENTRY_PAYROLL_FORM_H_
#define DODU_ENTRY_PAYROLL_FORM_H_

#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "platform/status.h"

namespace dodu::entry {

// One text of the paper layout (UTF-8), at its application row and column.
struct PaperLabel {
  int row = 0;
  int col = 0;
  std::string text;
};
// One field of table 63 on the paper layout, in the order the cursor takes them.
struct PaperField {
  int row = 0;
  int col = 0;
  std::string field;
  std::string picture;
};
const std::vector<PaperLabel>& PayrollPaperLabels();
const std::vector<PaperField>& PayrollPaperFields();

// Runs the form until it ends. Table 63 must be open exclusively in its own
// area (so that its writes need no lock). Errors: the store's, and the
// form's; what was stored before an error stays.
Status PayrollStatementForm(EntryContext& ec);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_PAYROLL_FORM_H_
