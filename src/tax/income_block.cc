/*
 * Builds the screen-1 totals block. The income lines are split into titular and dependants by kind
 * and I1_11, and each group is totalled with IncomeTotalsOf. Each side's own figures are taken
 * from those totals, and the figures the other calculations left in the variables are then added.
 * The titular's exempt and exclusive amounts are the declaration totals less the dependants'
 * parts.
 */
#include "tax/income_block.h"

#include <algorithm>
#include <string>

#include "tax/annual_totals.h"
#include "tax/internal/annual_vars.h"
#include "tax/internal/figures.h"

namespace dodu::tax {
namespace {

using internal::Num;
using internal::Text;

// Names absent from the map add nothing, so a missing column counts as zero.
Decimal Sum(const std::map<std::string, Decimal>& lines, std::initializer_list<const char*> names) {
  Decimal s;
  for (const char* n : names) {
    auto it = lines.find(n);
    if (it != lines.end()) s += it->second;
  }
  return s;
}

// The side's figures that come from its own lines.
void FromLines(const IncomeTotals& t, bool titular, IncomeBlockSide& side) {
  side.company = titular ? t.line01 : t.line02;
  side.thirteenth = Sum(t.exclusive, {titular ? "I4_01" : "I4_06"});
  side.cumulative = titular ? t.line05 : t.line06;
  side.withheld = titular ? t.line27 : t.line28;
  side.social_security =
      (titular ? t.social_security_titular : t.social_security_dependants) + t.line10;
  side.rra_withheld = titular ? t.line34_titular : t.line34_dependants;
  side.rra_due = t.line25;
}

}  // namespace

IncomeBlock IncomeBlockOf(const std::vector<const core::Variables*>& income,
                          const core::Variables& vars) {
  std::vector<const core::Variables*> titular_lines, dependant_lines;
  for (const core::Variables* line : income) {
    const std::string kind = Text(*line, "I1_1");
    // J lines, and A lines not marked "N", go to the titular; D and A lines marked "N" go to the
    // dependants; every other kind, the carnê-leão kinds included, is left out.
    if (kind == "J" || (kind == "A" && Text(*line, "I1_11") != "N")) {
      titular_lines.push_back(line);
    } else if (kind == "D" || kind == "A") {
      dependant_lines.push_back(line);
    }
  }
  const IncomeTotals titular = IncomeTotalsOf(titular_lines);
  const IncomeTotals dependants = IncomeTotalsOf(dependant_lines);

  IncomeBlock b;
  FromLines(titular, true, b.titular);
  FromLines(dependants, false, b.dependants);
  b.titular.individuals = Num(vars, "I13_03") + Num(vars, "I13_49");
  b.dependants.individuals = Num(vars, "I13_04") + Num(vars, "I13_50");
  // Added on top of the company and cumulative social security that FromLines already set.
  b.titular.social_security += Num(vars, "CARNEINSS");
  b.dependants.social_security += Num(vars, "CARNEDEPEN");
  b.titular.carne_leao = Num(vars, "I13_29");
  b.dependants.carne_leao = Num(vars, "I13_30");
  b.abroad = Num(vars, "I13_32");

  Decimal dependants_exempt;
  for (const auto& [line, value] : dependants.exempt) dependants_exempt += value;
  b.dependants.exempt = dependants_exempt;
  // The titular's part is what is left of the declaration total after the dependants', kept from
  // going negative.
  b.titular.exempt = Positive(Num(vars, "I13_44") - dependants_exempt);

  const Decimal dependants_exclusive =
      Sum(dependants.exclusive, {"I4_04", "I4_08", "I4_09", "I4_10", "I4_07"});
  b.dependants.exclusive = dependants_exclusive;
  // Example: I13_45 1000.00, dependants' exclusive 200.00, thirteenth salaries 300.00 and 100.00,
  // titular gets 400.00.
  b.titular.exclusive = Positive(Num(vars, "I13_45") - dependants_exclusive -
                                 b.dependants.thirteenth - b.titular.thirteenth);
  return b;
}

}  // namespace dodu::tax
