// The gain screen's parts shared between its files: the gain being edited
// (its record, the memory copy the form edits, the declaration's facts) and
// the form's fields, the instalment grid and the passes.
#ifndef DODU_SHELL_INTERNAL_GAIN_FORM_H_
#define DODU_SHELL_INTERNAL_GAIN_FORM_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "gains/exemptions.h"
#include "gains/gain.h"
#include "gains/gain_chain.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "shell/internal/declaration_screen.h"
#include "store/dbf_record.h"

namespace dodu::store {
class WorkArea;
}

namespace dodu::shell::gainform {

// The memory copy of CPFNOME is wider than the field, so that a list too
// long to be stored is seen whole and refused instead of cut.
inline constexpr int kBuyersEditWidth = 400;

struct GainEdit {
  ScreenContext& c;
  entry::EntryContext& entry;
  const entry::ProfileRegistry& profiles;
  store::WorkArea& gains07;
  store::WorkArea& costs08;
  store::RecNo recno;
  store::Record record;           // as last written
  screen::MapVariableStore vars;  // the memory copy the form edits
  int kind = gains::kRealEstate;
  bool abroad = false;
  bool dependants = false;
  gains::DeclarationFacts facts;
  std::vector<std::string> dependant_cpfs;
  std::vector<screen::FormField> form_fields;  // as the form runs them
  gains::ChainResult last;  // the results shown
  std::vector<gains::DeferralRow> deferral;
};

// ---- the memory copy --------------------------------------------------------
std::string Text(const GainEdit& e, const std::string& name);  // trimmed
void SetText(GainEdit& e, const std::string& name, const std::string& value);
core::Decimal Number(const GainEdit& e, const std::string& name);
void SetNumber(GainEdit& e, const std::string& name, const core::Decimal& value);
// The record with the memory copy put into it (CPFNOME cut to its field only
// after the check has refused anything longer).
Result<store::Record> RecordOf(const GainEdit& e);
// The memory copy from `record`.
Status LoadVars(GainEdit& e, const store::Record& record);
// The gain of the memory copy, and the gain's fields back into it.
Result<gains::Gain> GainOfVars(const GainEdit& e);
Status TakeGain(GainEdit& e, const gains::Gain& g);

// Shows UTF-8 lines in a box of `style`.
void Say(screen::Toolkit& tk, const gains::Message& lines, int style = 1);
// A Yes/No question (UTF-8 lines).
bool Ask(screen::Toolkit& tk, const gains::Message& lines);

// Runs one of the exemption dialogue's steps until it asks nothing more: the
// questions it asks are answered by the operator, in order; its messages are
// shown and its flags taken into the memory copy. False when it refused.
using Step = std::function<gains::Decision(gains::Gain&, const std::vector<bool>& answers)>;
bool Decide(GainEdit& e, const Step& step);

// ---- the form ---------------------------------------------------------------
struct Labelled {
  std::string label;  // UTF-8
  screen::FormField field;
};
// The fields of the kind, in order, with their checks, placed on the screen.
std::vector<Labelled> FieldsOf(GainEdit& e);
// Draws the gain's frame, labels and results.
void DrawScreen(GainEdit& e, const std::vector<Labelled>& fields);
void DrawResults(GainEdit& e);
// Draws every field again (a check changed others than its own).
void RedrawFields(GainEdit& e);
// A sale of an earlier year with brokerage or reinvestment: the window of the
// amount received before and the brokerage and reinvestment deducted then
// (`CORR_ANTE`, `APLI_ANTE`). True when there was none or it was left.
bool EarlierAmounts(GainEdit& e);

// ---- the pass ---------------------------------------------------------------
// The monthly grid of an instalment sale (profile 12) over the gain's months.
Status RunInstalmentGrid(GainEdit& e, gains::Gain& g, const core::Decimal& r1);

}  // namespace dodu::shell::gainform

#endif  // DODU_SHELL_INTERNAL_GAIN_FORM_H_
