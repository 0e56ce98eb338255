/*
 * Writes the screen-3 sums: the exempt gain I3_04 from its four typed and four computed parts, and
 * the declaration-wide exempt and exclusive totals.
 */
#include "tax/income_exempt.h"

#include <cstdio>

#include "tax/internal/annual_vars.h"

namespace dodu::tax {

using internal::Num;
using internal::SetNum;

void GainsExemptSums(core::Variables& vars) {
  core::Decimal typed, computed;
  for (const char* part : {"GCPV", "UNIC", "REDU", "EXTR"}) {
    typed += Num(vars, std::string("I3_04") + part);
    computed += Num(vars, std::string("I3_04") + part + "C");
  }
  SetNum(vars, "I3_04D", typed);
  SetNum(vars, "I3_04C", computed);
  SetNum(vars, "I3_04", typed + computed);
}

void ExemptAndExclusiveTotals(core::Variables& vars) {
  core::Decimal exempt, exclusive;
  char name[8];
  // One loop covers I3_01 to I3_24 and, for the first twelve passes only, I4_01 to I4_12; the
  // eight-byte buffer holds each five-character name.
  for (int mm = 1; mm <= 24; ++mm) {
    std::snprintf(name, sizeof name, "I3_%02d", mm);
    exempt += Num(vars, name);
    if (mm <= 12) {
      std::snprintf(name, sizeof name, "I4_%02d", mm);
      exclusive += Num(vars, name);
    }
  }
  SetNum(vars, "I13_44", exempt);
  SetNum(vars, "I13_45", exclusive);
}

}  // namespace dodu::tax
