// Person numbers. Every dependant, alimony recipient and heir of table 03
// carries a number (NRODEPEN, its position among all people of the
// declaration, 1, 2 ...), and a payment of table 06 names the person it was
// made for by that number (I6_6, 0 the titular). Renumbering the people
// therefore has to carry every payment along: a payment follows the person it
// named, never the position.
//
// The same routine serves the people list after a delete, the base
// recalculation's renumbering and the importer's numbers: build the map of
// old -> new numbers from the people as they are, then remap every payment
// with it. Pure functions; nothing here writes.
#ifndef DODU_TAX_PEOPLE_NUMBERS_H_
#define DODU_TAX_PEOPLE_NUMBERS_H_

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/variables.h"
#include "tax/annual_rows.h"

namespace dodu::tax {

// Old number -> new number of the people that stay.
using PersonNumberMap = std::map<int, int>;

// `old_numbers`: the numbers the remaining people carry, in table order (0
// for a person never numbered). The person at position i (0-based) gets
// i + 1; a number 0 maps nothing (no payment can name it). When two people
// carry the same old number the first one keeps it: the payments that named
// it follow that person.
PersonNumberMap BuildPersonNumberMap(const std::vector<int>& old_numbers);

// What a payment's person number becomes: 0 stays 0 (the titular); a number
// of the map its new number; any other number nullopt (it names nobody who
// stays).
std::optional<int> RemapPersonNumber(const PersonNumberMap& map, int old_number);

struct PersonRenumbering {
  PersonNumberMap map;
  // NRODEPEN of the people rows whose number changes (table kPeople).
  std::vector<RowChange> people;
  // I6_6 of the payments rows whose person number changes (table kPayments).
  std::vector<RowChange> payments;
  // Payments made for a removed person: they go with that person.
  std::vector<size_t> removed_payments;
  // Payments naming a number that neither a remaining nor a removed person
  // carries: left as they are (they named nobody before either).
  std::vector<size_t> unmatched_payments;
};

// Renumbers `people` (the rows that stay, table order: dependants, alimony
// recipients and heirs together) and remaps `payments` (I6_6). `removed` are
// the numbers of the people just deleted (empty for a plain renumbering); a
// removed number that a remaining person also carries is treated as that
// person's, so its payments are kept.
PersonRenumbering RenumberPersons(const std::vector<const core::Variables*>& people,
                                  const std::vector<const core::Variables*>& payments,
                                  const std::set<int>& removed = {});

}  // namespace dodu::tax

#endif  // DODU_TAX_PEOPLE_NUMBERS_H_
