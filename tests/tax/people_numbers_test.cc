// Person numbers after the people list changed: every payment follows the
// person it was made for.
#include "tax/people_numbers.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/variables.h"

namespace dodu::tax {
namespace {

using core::Decimal;

struct Rows {
  std::vector<std::unique_ptr<core::VariableMap>> own;
  std::vector<const core::Variables*> view;
  void Add(const char* field, int value) {
    auto v = std::make_unique<core::VariableMap>();
    v->Declare(field, Decimal::FromInt(value));
    view.push_back(v.get());
    own.push_back(std::move(v));
  }
};

Rows People(std::initializer_list<int> numbers) {
  Rows r;
  for (int n : numbers) r.Add("NRODEPEN", n);
  return r;
}
Rows Payments(std::initializer_list<int> persons) {
  Rows r;
  for (int n : persons) r.Add("I6_6", n);
  return r;
}

// The payment numbers after applying the changes (removed ones as -1).
std::vector<int> Apply(const PersonRenumbering& r, std::vector<int> persons) {
  for (const RowChange& c : r.payments) {
    persons[c.row] = static_cast<int>(std::get<Decimal>(c.value).ToScaled(0));
  }
  for (size_t i : r.removed_payments) persons[i] = -1;
  return persons;
}

TEST(PersonNumbersTest, DeleteInTheMiddleMovesLaterPaymentsDown) {
  // People 1 and 3 stay after person 2 was deleted.
  Rows people = People({1, 3});
  Rows pays = Payments({0, 1, 2, 3, 3});
  PersonRenumbering r = RenumberPersons(people.view, pays.view, {2});
  EXPECT_EQ(Apply(r, {0, 1, 2, 3, 3}), (std::vector<int>{0, 1, -1, 2, 2}));
  ASSERT_EQ(r.people.size(), 1u);
  EXPECT_EQ(r.people[0].row, 1u);
  EXPECT_EQ(std::get<Decimal>(r.people[0].value), Decimal::FromInt(2));
}

// Fault: renumbering by "one down above the deleted number" re-attaches
// payments to another person when the numbers were not the positions (an
// imported or recovered table: numbers 1, 4, 5). Deleting person 4 must leave
// person 5's payment with person 5, now number 2, and person 1's alone.
TEST(PersonNumbersTest, NumbersThatAreNotPositionsFollowTheirPerson) {
  Rows people = People({1, 5});
  Rows pays = Payments({5, 4, 1});
  PersonRenumbering r = RenumberPersons(people.view, pays.view, {4});
  EXPECT_EQ(Apply(r, {5, 4, 1}), (std::vector<int>{2, -1, 1}));
  EXPECT_TRUE(r.unmatched_payments.empty());
}

TEST(PersonNumbersTest, PlainRenumberingMapsUnnumberedAndDuplicates) {
  // A person never numbered (0) gets its position; a duplicate number stays
  // with its first holder; a payment naming nobody is left as it is.
  Rows people = People({2, 0, 2});
  Rows pays = Payments({2, 7, 0});
  PersonRenumbering r = RenumberPersons(people.view, pays.view);
  EXPECT_EQ(Apply(r, {2, 7, 0}), (std::vector<int>{1, 7, 0}));
  EXPECT_EQ(r.unmatched_payments, (std::vector<size_t>{1}));
  EXPECT_EQ(r.people.size(), 3u);  // 2->1, 0->2, 2->3
}

TEST(PersonNumbersTest, RemovedNumberStillHeldIsKept) {
  // Two people carried number 2 and one of them went: its number is still the
  // other's, so the payments are kept with the one who stays.
  Rows people = People({1, 2});
  Rows pays = Payments({2});
  PersonRenumbering r = RenumberPersons(people.view, pays.view, {2});
  EXPECT_TRUE(r.removed_payments.empty());
  EXPECT_TRUE(r.payments.empty());
}

TEST(PersonNumbersTest, RemapOfTheTitularAndUnknownNumbers) {
  const PersonNumberMap map = BuildPersonNumberMap({3, 1});
  EXPECT_EQ(RemapPersonNumber(map, 0), 0);
  EXPECT_EQ(RemapPersonNumber(map, 3), 1);
  EXPECT_EQ(RemapPersonNumber(map, 1), 2);
  EXPECT_EQ(RemapPersonNumber(map, 2), std::nullopt);
}

}  // namespace
}  // namespace dodu::tax
