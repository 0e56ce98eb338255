// What a screen may ask of the open declaration, whichever key or list asked
// it: save it, leave it, open a calculator, recalculate what an edit changed,
// move to another screen. The declaration's window implements it once and
// hands it to the entry engine for as long as the declaration is open
// (EntryState::commands); outside a declaration there is none and the keys
// that would ask it do nothing.
#ifndef DODU_ENTRY_DECLARATION_COMMANDS_H_
#define DODU_ENTRY_DECLARATION_COMMANDS_H_

#include <optional>

#include "core/decimal.h"
#include "declaration/recalculate.h"
#include "platform/status.h"
#include "screen/calculator.h"

namespace dodu::entry {

class DeclarationCommands {
 public:
  virtual ~DeclarationCommands() = default;

  // Alt W: the intermediate save. The window tells a refusal (a protected
  // declaration) or a failure itself; the declaration stays open either way.
  virtual void Save() = 0;
  // Alt T: leaving the declaration, saving on the way out. True when the
  // current screen must end (false: the operator stayed).
  virtual bool Leave() = 0;
  // Alt S on a field or cell: the declaration's calculator (its memory kept
  // between openings) over `target` (null: a plain number). The result, or
  // nullopt when the calculator was left without one.
  virtual std::optional<core::Decimal> Calculator(const screen::CalculatorTarget* target) = 0;
  // Alt K: the calculator outside any field.
  virtual void OutsideCalculator() = 0;
  // Alt H: the working-time clock stopped or started again.
  virtual void ToggleClock() = 0;
  // Recalculates `scope` of the open declaration after an edit. The error of
  // declaration::Recalculate is returned, not shown: the screen says it.
  virtual Status Recalculate(declaration::RecalcScope scope) = 0;
  // Moves to the screen of declaration option `code` (OPCIR_1: screen x 10 + 1
  // for most, 52 assets only, 54 enlarged assets, 62 warnings ...) as the
  // declaration menu does, refusals included (a rural screen without rural
  // activity). True when the current screen must end for it.
  virtual bool MoveTo(int code) = 0;
  // The screen was left past its last field (its form taken): the next
  // screen is the one Tab leads to. The screen then ends with no key of its
  // own (screen::Key()).
  virtual void MoveOn() = 0;
};

}  // namespace dodu::entry

#endif  // DODU_ENTRY_DECLARATION_COMMANDS_H_
