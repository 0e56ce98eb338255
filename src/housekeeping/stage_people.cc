// Stage 3: the people of table 03 (screen 4, option 41).
#include <string>

#include "core/picture.h"
#include "housekeeping/checks.h"
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"

namespace dodu::housekeeping {
namespace {

using core::Decimal;
using field::Fields;

constexpr int kBaseYear = 2019;

// Codes of dependency below this are dependants; above, alimony and heirs.
constexpr int kFirstOtherCode = 100;

// A dependency code that does not fit the person's age: age = base year -
// birth year, from `min_age` to `max_age` (inclusive).
struct AgeRow {
  int codes[2];
  int min_age;
  int max_age;
  int finding;
};
constexpr AgeRow kAgeRows[] = {
    {{22, 25}, 0, 21, 55},     // a child of 21 or less as a student or disabled
    {{21, 24}, 22, 25, 57},    // a child of 22 to 25 not as a student
    {{41, 41}, 22, 999, 56},   // a minor ward above 21
    {{22, 25}, 26, 999, 56},   // a student above 25
};

Finding Person(int code, std::string suffix, const InputRow& row, int column) {
  return rows::At(code, std::move(suffix), 4, 41, column, static_cast<int>(row.recno));
}

// Social security paid for dependants: the carnê-leão's and the "P" lines of
// dependants.
Decimal DependantsSocialSecurity(const CheckInput& in, const Fields& d) {
  Decimal sum = d.Num("CARNEDEPEN");
  for (const InputRow& row : in.income) {
    const Fields r = field::Row(row);
    if (r.Text("I1_1") == "P" && !r.Blank("I1_8")) sum += r.Num("I1_4");
  }
  return sum;
}

}  // namespace

Findings CheckPeople(const CheckInput& in) {
  const Fields d = field::Declaration(in);
  const bool exit = d.Text("DECSAIDA") == "S";
  const std::string spouse = d.Text("CPFCONJU");
  const core::Date holder_birth = d.DateOf("NASCIMENTO");
  const bool social_security = DependantsSocialSecurity(in, d).Sign() > 0;
  const Decimal income = d.Num("I13_02") + d.Num("I13_04");
  const Decimal limit = d.Num(kFirstBandLimit);
  Findings out;
  for (const InputRow& row : in.people) {
    const Fields r = field::Row(row);
    const int code = r.Int("CODIDEPEN");
    const bool dependant = code < kFirstOtherCode;
    const std::string name = r.Text("NOMEDEPEN");
    const std::string cpf = r.Text("CPFDEPEN");
    if (exit && dependant && r.Blank("SAIUJUNT"))
      out.push_back(Person(99, "Falta marcar se " + field::Head(name, 24) + " saiu com o titular",
                           row, 7));
    if (code == 11 && !spouse.empty() && !cpf.empty() && cpf != spouse)
      out.push_back(Person(92, "", row, 5));
    if (name.empty()) out.push_back(Person(15, "", row, 2));
    if (code == 0) out.push_back(Person(16, "", row, 3));
    const core::Date birth = r.DateOf("DATADEPEN");
    if (dependant && birth.IsBlank()) {
      out.push_back(Person(17, "", row, 4));
    } else if (dependant && code != 0) {
      const int age = kBaseYear - birth.year();
      for (const AgeRow& a : kAgeRows) {
        if ((code == a.codes[0] || code == a.codes[1]) && age >= a.min_age && age <= a.max_age)
          out.push_back(Person(a.finding, "", row, 3));
      }
      if (code == 31 && !holder_birth.IsBlank() && age < (kBaseYear - holder_birth.year()) + 10)
        out.push_back(Person(85, "", row, 4));
    }
    if (dependant && cpf.empty()) out.push_back(Person(46, " qualquer idade", row, 5));
    if (dependant && social_security && r.Blank("NITDEPEN"))
      out.push_back(Person(83, " o NIT/PIS/PASEP do dependente " + cpf, row, 6));
    if (code == 31 && limit.Sign() > 0 && income > limit) {
      out.push_back(Person(99,
                           "O valor maximo permitido para pais e avos como dependente e de R$" +
                               core::Transform(limit, "@EZ 99,999.99"),
                           row, 1));
    }
  }
  return out;
}

}  // namespace dodu::housekeeping
