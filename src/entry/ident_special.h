// The three special sub-screens of screen 5, chosen by the declaration option
// code: 56 the spouse's figures ("INFORMAÇÕES DO CONJUGE"), 57 the estate
// declaration ("Declaração de Espólio") and 58 the exit declaration
// ("Declaração de Saída"). Each is a form over the declaration variables in a
// window over the screen; the spouse's fetch may write the spouse's register
// record (declaration/spouse_fetch.h), nothing else writes a table.
//
// A final declaration and an exit declaration exclude each other; either
// forces the complete model (`USAPADRAO` "N") and one quota.
//
// On the estate and exit forms Esc keeps what was typed (it is how a final
// declaration is cancelled: administrator CPF 000.000.000-00, Esc, confirm);
// leaving a final declaration without its partition or deed date, or an exit
// declaration without its exit date, is told and returns to the form.
//
// Texts shown are code page 850.
#ifndef DODU_ENTRY_IDENT_SPECIAL_H_
#define DODU_ENTRY_IDENT_SPECIAL_H_

#include <string>
#include <vector>

#include "core/variables.h"
#include "entry/entry_context.h"
#include "platform/status.h"
#include "screen/form.h"

namespace dodu::entry {

inline constexpr int kCodeSpouse = 56;
inline constexpr int kCodeEstate = 57;
inline constexpr int kCodeExit = 58;

struct SpecialOptions {
  int base_year = 2019;
  std::string exercise = "20";
  std::vector<screen::HotKey> hot_keys;  // the declaration screens' own
};

// Runs the sub-screen of `code` (56, 57 or 58). The form's result: the key
// that ended it is reported for the screen loop. kInvalid for another code.
Result<screen::FormResult> RunSpecialScreen(EntryContext& ec, core::Variables& vars, int code,
                                            const SpecialOptions& options);

// The estate and exit fields cleared (cancelling a final declaration):
// `DECFINAL`, `DECSAIDA` "N" and every other field of both blank.
void ClearSpecialDeclaration(core::Variables& vars);

// What a final or an exit declaration forces: the complete model and at most
// one quota.
void ForceCompleteOneQuota(core::Variables& vars);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_SPECIAL_H_
