// The identification screen (screen 6 of a declaration): the taxpayer's name,
// birth, voter title and spouse; the rectification and the receipts; the bank
// for the automatic debit or the refund; residence and address; contacts;
// occupation and NIT. It edits the declaration variables of the register
// (table 09) and of table 01 in place; nothing here writes a table.
//
// The form: Enter, Down or a full field move on, Up back; a field whose
// pre-condition is false is skipped; a refused value keeps the cursor with its
// message; F1 opens the field's list (on a field without one it is the screen
// key F1); the screen keys end the screen and are reported. A code or name
// typed in a looked-up field (street type, municipality, country, embassy,
// nature, occupation, bank) that the table lacks opens its list.
//
// Texts shown are code page 850.
#ifndef DODU_ENTRY_IDENT_SCREEN_H_
#define DODU_ENTRY_IDENT_SCREEN_H_

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/ident_support.h"
#include "platform/status.h"
#include "screen/form.h"

namespace dodu::entry {

// What the screen calls outside itself. Every port may be left unset.
struct IdentPorts {
  // The postcode lookup, after a postcode is typed: fills street, district,
  // state and municipality in the variables. Unset: nothing is looked up.
  std::function<void(IdentVariables&)> postcode;
  // BUSCAREC(CPF, 1): on entry, with a delivery date and no current receipt,
  // the receipts of the transmitted declaration into the variables.
  std::function<void(core::Variables&)> receipts;
  // Whether `DEBITAUT` may be typed: quotas exist and the single-quota debit
  // rule allows (it may set the flag and tell the operator). Unset: when
  // `QTD_QUOTA` is above 0.
  std::function<bool(core::Variables&)> debit_allowed;
  // `TEMRURAL` "N": the rural activity held in the variables is dropped.
  std::function<void()> clear_rural;
  // Esc with rural activity and no activity chosen: Brazil becomes current.
  std::function<void()> default_rural;
  // Whether a rural activity is the current one.
  std::function<bool()> rural_chosen;
  // `TEMRURAL` or `AAR_EXTER` answered: what the declaration's menu offers
  // may have changed.
  std::function<void()> rural_changed;
};

struct IdentOptions {
  int base_year = 2019;                  // NANOATUAL - 1
  std::string exercise = "20";           // CANOATUAL
  core::Date today;                      // for the birthday notice
  std::vector<screen::HotKey> hot_keys;  // the declaration screens' own
};

// Runs screen 6 until a screen key, Enter past the last field, PgDn or Esc
// (the form's result says which). Errors: a variable the declaration lacks,
// ScriptExhausted on the virtual terminal.
Result<screen::FormResult> RunIdentificationScreen(EntryContext& ec, core::Variables& vars,
                                                   IdentPorts& ports, const IdentOptions& options);

// The screen's frame with the values of `vars` in its fields, nothing edited
// and no key waited for (the carry-over shows each taxpayer so while it
// converts him). `vars` may be a taxpayer's own: the screen's entry rules
// (residence defaulted to Brazil, the rural flags) settle them as they do on
// the declaration's. Errors: a variable the screen needs that `vars` lacks.
Status ShowIdentificationScreen(EntryContext& ec, core::Variables& vars,
                                const IdentOptions& options);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_SCREEN_H_
