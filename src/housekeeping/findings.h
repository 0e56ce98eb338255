// The declaration check: what it reads and what it finds.
//
// The check runs in six stages over the records of one declaration and the
// figures its computations left. Each check is a pure function of
// `CheckInput`; the caller (the declaration library) gathers the input from
// the open declaration, records every Finding in the warnings table with the
// text and severity of its code, and applies the asset marks and the removed
// payments of the asset stage.
//
// Texts are UTF-8 here; they become code page 850 when written.
#ifndef DODU_HOUSEKEEPING_FINDINGS_H_
#define DODU_HOUSEKEEPING_FINDINGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"

namespace dodu::housekeeping {

// One finding, as a line of the warnings table records it.
struct Finding {
  int code = 99;       // CODERR: the warning code (its text and severity are looked up)
  std::string suffix;  // appended to the code's text
  bool note = false;   // a note: severity 0 whatever the code's own
  int screen = 0;      // PAGINA: the declaration screen to go to
  int record = 1;      // REGIS: the offending line's record number, 1 when not a line
  int option = 0;      // OPCIR: the declaration option that opens the list
  int column = 0;      // COLUN: the column of the offending field

  bool operator==(const Finding&) const = default;
};
using Findings = std::vector<Finding>;

// The stages, in the order they run, with their names on the status line.
enum class Stage {
  kCalculation = 1,  // "Cálculos da Pag. 4  "
  kIncome,           // "Rendimentos         "
  kPeople,           // "Dependentes         "
  kPayments,         // "Doações e Pagamentos"
  kGains,            // "Ganho de Capital    "
  kRegister,         // "Dados Cadastrais    "
};
inline constexpr Stage kStages[] = {Stage::kCalculation, Stage::kIncome, Stage::kPeople,
                                    Stage::kPayments,    Stage::kGains,  Stage::kRegister};
// The stage's name as the status line shows it (20 characters).
std::string_view StageName(Stage stage);

// One record of a declaration table: its record number and its fields as
// variables (character fields as stored, numbers, dates, logicals).
struct InputRow {
  uint32_t recno = 0;
  core::VariableMap fields;
};
using InputRows = std::vector<InputRow>;

// Everything the checks read. The caller fills it from the open declaration
// after its computations ran; the checks never compute a figure again.
struct CheckInput {
  core::VariableMap declaration;  // the declaration record (table 01)
  core::VariableMap taxpayer;     // the register record (table 09)
  // The computations' figures by their names (I13_xx, TOTTRABT, LIMDOA,
  // SALDO, NBASEAN1, the tax...), as the calculation screens read them.
  core::VariableMap figures;
  InputRows income;    // table 02, in list order
  InputRows people;    // table 03
  InputRows assets;    // table 04, in line order
  InputRows debts;     // table 05
  InputRows payments;  // table 06
  InputRows gains;     // table 07
  InputRows monthly;   // the holder's monthly records (table 12), January first
  InputRows rural_properties;
  core::Date today;              // the station's date (deadlines)
  core::Decimal december_dollar; // the dollar's rate of December of the base year
};

// What the asset pass decides for one asset record.
struct AssetMark {
  uint32_t recno = 0;
  std::string ja_fez;  // JA_FEZ: "S", "P", "N" or blank
  std::string abroad;  // I7_7: "S" when abroad

  bool operator==(const AssetMark&) const = default;
};

// The outcome of the checks: the findings in order, and the changes the
// caller applies to the declaration.
struct CheckOutcome {
  Findings findings;
  std::vector<AssetMark> asset_marks;         // changed marks only
  std::vector<uint32_t> removed_payments;     // payment records the check removes
};

}  // namespace dodu::housekeeping

#endif  // DODU_HOUSEKEEPING_FINDINGS_H_
