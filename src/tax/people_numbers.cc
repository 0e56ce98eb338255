/*
 * Renumbers the people of table 03 and carries each payment of table 06 along by first reading
 * each person's NRODEPEN and each payment's I6_6 as whole numbers, then building one map from old
 * numbers to table positions, then passing every payment number through it. RenumberPersons chains
 * BuildPersonNumberMap and RemapPersonNumber and only returns row changes and index lists.
 */
#include "tax/people_numbers.h"

namespace dodu::tax {
namespace {

// An absent or non-numeric field reads as 0, the same value as an unnumbered person or the
// titular.
int WholeOf(const core::Variables& row, const char* field) {
  if (!row.Has(field) || row.Type(field) != core::ValueType::kNumber) return 0;
  return static_cast<int>(row.Number(field).ToScaled(0));
}

}  // namespace

PersonNumberMap BuildPersonNumberMap(const std::vector<int>& old_numbers) {
  PersonNumberMap map;
  for (size_t i = 0; i < old_numbers.size(); ++i) {
    if (old_numbers[i] == 0) continue;
    // emplace leaves an existing key alone, so old numbers {3, 0, 3, 5} give {3→1, 5→4}: the
    // second 3 and the 0 map nothing.
    map.emplace(old_numbers[i], static_cast<int>(i) + 1);  // the first holder keeps it
  }
  return map;
}

std::optional<int> RemapPersonNumber(const PersonNumberMap& map, int old_number) {
  // Checked before the lookup because the map never holds 0, which would otherwise come back as
  // nullopt.
  if (old_number == 0) return 0;
  auto it = map.find(old_number);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

PersonRenumbering RenumberPersons(const std::vector<const core::Variables*>& people,
                                  const std::vector<const core::Variables*>& payments,
                                  const std::set<int>& removed) {
  PersonRenumbering r;
  std::vector<int> old_numbers;
  old_numbers.reserve(people.size());
  for (const core::Variables* p : people) old_numbers.push_back(WholeOf(*p, "NRODEPEN"));
  r.map = BuildPersonNumberMap(old_numbers);
  for (size_t i = 0; i < people.size(); ++i) {
    const int now = static_cast<int>(i) + 1;
    // Only rows whose number moves get a change: numbers {1, 3} leave the first row alone and give
    // the second row 2.
    if (old_numbers[i] != now) {
      r.people.push_back(
          {RowTable::kPeople, i, "NRODEPEN", core::Value(core::Decimal::FromInt(now))});
    }
  }
  for (size_t i = 0; i < payments.size(); ++i) {
    const int old_number = WholeOf(*payments[i], "I6_6");
    std::optional<int> now = RemapPersonNumber(r.map, old_number);
    if (!now) {
      // A removed number that a remaining person also carries was found in the map already, so
      // only numbers nobody stays with get here.
      if (removed.count(old_number) != 0) {
        r.removed_payments.push_back(i);
      } else {
        r.unmatched_payments.push_back(i);
      }
      continue;
    }
    // An unchanged number, 0 included, produces no change.
    if (*now != old_number) {
      r.payments.push_back(
          {RowTable::kPayments, i, "I6_6", core::Value(core::Decimal::FromInt(*now))});
    }
  }
  return r;
}

}  // namespace dodu::tax
