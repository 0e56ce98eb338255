// The forms of one whole income line (Alt + on the income lists): profile 1
// and 2's full-line form, every column of the line in one window titled with
// the payer's name, and profile 20's form of a cumulative line. The same
// field rules as the lists apply (income_rules.h). Each form repeats until
// Esc; then every value typed in it is written to the line under its lock
// (Esc ends the round being typed and puts that round's values back, as every
// form does; what the earlier rounds confirmed is kept and written).
#ifndef DODU_ENTRY_INTERNAL_INCOME_FORMS_H_
#define DODU_ENTRY_INTERNAL_INCOME_FORMS_H_

#include <string>
#include <vector>

#include "entry/income_profiles.h"
#include "entry/record_browser.h"
#include "platform/status.h"

namespace dodu::entry {

// The browser's current line in the full-line form; the cursor starts on the
// field of the column the browser is on. The lock refused: its status and
// nothing written. Errors of the form pass through.
Status RunLineForm(RecordBrowser& browser, IncomeEnv& env);
// The current cumulative line in its form.
Status RunCumulativeForm(RecordBrowser& browser, IncomeEnv& env);

// The labels and fields of the full-line form in the order the cursor takes
// them (profile 2 adds the dependant's CPF last). Labels code page 850.
struct FormItem {
  std::string label;
  std::string field;
};
std::vector<FormItem> LineFormItems(bool dependants);
std::vector<FormItem> CumulativeFormItems(bool dependants);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_INCOME_FORMS_H_
