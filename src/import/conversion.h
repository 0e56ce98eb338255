// The conversion of a declaration read whole (declaration_file.h) into the rows
// of the destination tables: pure, no table and no screen. The questions it has
// to ask (the dependant age check) and the reference lists it reads (occupations,
// activities, banks, asset codes) come in through `ConversionInputs`.
//
// The result, a `TaxpayerPlan`, says for one taxpayer which fields of the
// register (table 09) and of the declaration record (table 01) change, and for
// each multi-record table the taxpayer's complete new set of rows: a whole
// import replaces the income lines, dependants, payments, assets, debts, heirs'
// shares and upkeep rows even when the file has no records of a kind. Modes
// that add (8, 10, the notes of 3) list the rows to be appended instead.
#ifndef DODU_IMPORT_CONVERSION_H_
#define DODU_IMPORT_CONVERSION_H_

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "import/declaration_file.h"
#include "import/row.h"
#include "platform/status.h"

namespace dodu::import {

class HeldTables;

// Import modes (the menu entries of the import).
enum class ImportMode {
  kWhole = 1,        // the whole declaration
  kGains = 2,        // capital gains only
  kReceipts = 3,     // receipt numbers, delivery date and notices
  kRural = 4,        // rural activity only
  kPrefilled = 5,    // the whole declaration, from a pre-filled file
  kIndividuals = 8,  // monthly income from individuals and cash-book work income
  kLeao = 10,        // the carnê-leão export file
  kRuralBook = 11,   // the rural cash book
};

// Destination tables by catalogue number.
inline constexpr int kDeclarationTable = 1;
inline constexpr int kIncomeTable = 2;
inline constexpr int kPeopleTable = 3;
inline constexpr int kAssetTable = 4;
inline constexpr int kDebtTable = 5;
inline constexpr int kPaymentTable = 6;
inline constexpr int kRegisterTable = 9;
inline constexpr int kUpkeepTable = 10;
inline constexpr int kNoteTable = 11;
inline constexpr int kShareTable = 20;
inline constexpr int kGainTable = 7;
inline constexpr int kGainCostTable = 8;
inline constexpr int kRuralResultTable = 15;
inline constexpr int kRuralPropertyTable = 16;
inline constexpr int kRuralAssetTable = 17;
inline constexpr int kRuralDebtTable = 18;
inline constexpr int kRuralLedgerTable = 19;
inline constexpr int kRuralBankTable = 21;

// Education limit of payment codes 1 and 2.
inline constexpr int64_t kEducationLimitCents = 356150;

struct ConversionInputs {
  // Table 58: the occupation of a code ("" when not found).
  std::function<std::string(const std::string& cdpro)> occupation;
  // Table 59: the description of an activity code ("" when not found).
  std::function<std::string(const std::string& codat)> activity;
  // Table 55: the bank's name by its punctuated CNPJ, or by its number.
  std::function<std::optional<std::string>(const std::string& cnpj)> bank_by_cnpj;
  std::function<std::optional<std::string>(const std::string& number)> bank_by_number;
  // Table 46: the upkeep description (DESPBEM) of an asset code ("" for none).
  std::function<std::string(int code)> upkeep_description;
  // A yes/no question; true for "S". Unset: every answer is "N".
  std::function<bool(const std::vector<std::string>& lines)> confirm;
  // The settings' dollar rate (NVALDOLAR), for the 20 % option of a rural
  // property abroad.
  core::Decimal dollar_rate;
  // The tables a batch run holds between its declarations (held_tables.h);
  // unset: each import has and lets go of its tables on its own.
  HeldTables* held = nullptr;
};

// What the destination holds of the taxpayer before the import.
struct Existing {
  bool registered = false;  // a register record exists
  int estatus = 0;          // its ESTATUS
};

struct TaxpayerPlan {
  std::string cpf;
  std::string name;
  Row register_fields;               // written into the register record (added when missing)
  Row register_new_fields;           // also set when the register record is added
  Row register_address_fields;       // set only when the register's ENDERECO is blank
  bool register_must_exist = false;  // modes 3, 8 and 10 write only into a registered taxpayer
  std::string missing_message;       // what the refusal says when it is not (cp850)
  Row declaration_fields;            // table 01; empty: not touched
  Row declaration_new_fields;        // also set when table 01 has no record yet
  bool declaration_only_if_present = false;  // table 01 is not added for these fields
  // Complete new sets of the taxpayer's rows, by table.
  std::map<int, std::vector<Row>> replace;
  // For a table of `replace` listed here, only the taxpayer's old records of
  // these kinds give way to the new rows (a kind: every field of the row
  // holding its text, blanks around it ignored); the records of other kinds
  // stay, ahead of the new rows. A file that carries gains and no statements
  // replaces the gains of table 07 and keeps the statements.
  std::map<int, std::vector<Row>> replaced_kinds;
  // Rows added after the taxpayer's existing ones, by table.
  std::map<int, std::vector<Row>> append;
  // Tables of `append` whose rows are appended only when the taxpayer has no
  // record there yet.
  std::set<int> append_when_empty;
  // Each: one record of the taxpayer, the first whose `match_field` holds
  // `match_value`, receives `fields` (the other records are kept); added with
  // CPF and the match when there is none.
  struct RecordUpdate {
    std::string match_field, match_value;
    Row fields;
  };
  std::map<int, std::vector<RecordUpdate>> update;
  // For the import summary: texts cut to their field, records read but not
  // imported (capital gains, variable income, rural activity), shares without heir.
  std::vector<std::string> notes;
};

// Modes 1 and 5. kInvalid (with the operator's message) when the file cannot be
// imported for this taxpayer: a previous-exercise file of a registered taxpayer.
Result<TaxpayerPlan> ConvertDeclaration(const DeclarationFile& file, ImportMode mode,
                                        const Existing& existing, const ConversionInputs& in);

// Mode 2: the capital gains of a current-exercise file (records 60 to 75)
// replace the taxpayer's gains and their cost items; his statements and rural
// rows stay. kInvalid for a previous-exercise file, or past the 99th gain;
// kNotFound "Esse contribuinte não tem ganho de capital" when the file has no
// gains, or when the taxpayer is not registered and `in.confirm` does not
// agree to start him with an incomplete register.
Result<TaxpayerPlan> ConvertGainsOnly(const DeclarationFile& file, const Existing& existing,
                                      const ConversionInputs& in);

// Mode 4: the rural activity (records 50 to 56) replaces the taxpayer's; his
// gains and statements stay. kNotFound "Esse contribuinte não tem Atividade
// Rural" when the file has no record 50.
Result<TaxpayerPlan> ConvertRuralOnly(const DeclarationFile& file, const Existing& existing,
                                      const ConversionInputs& in);

// Mode 11: the rural cash book, into a registered taxpayer only (kNotFound
// with the message that names him otherwise).
Result<TaxpayerPlan> ConvertRuralBook(const RuralBookFile& file, const Existing& existing);

// Mode 3: receipts from the header, and the notes and register fields of the
// receipt complement when there is one (nullptr otherwise).
Result<TaxpayerPlan> ConvertReceipts(const DeclarationFile& file, const ReceiptFile* receipt,
                                     const Existing& existing);

// Mode 8: records 22 and 49 appended. kInvalid "Essa opção é valida só para o
// ANO 2020" for a previous-exercise file; kNotFound "Esse contribuinte não tem
// Rendimento de Pessoa Física" when there is none.
Result<TaxpayerPlan> ConvertIndividuals(const DeclarationFile& file, const Existing& existing);

// Mode 10: the carnê-leão export file appended.
Result<TaxpayerPlan> ConvertLeao(const LeaoFile& file, const Existing& existing);

// The upkeep estimate (AJUS_DESP) over a taxpayer's asset rows in order: the
// upkeep rows and their monthly total.
struct UpkeepEstimate {
  std::vector<Row> rows;
  core::Decimal monthly;
};
UpkeepEstimate EstimateUpkeep(const std::string& cpf, const std::vector<Row>& assets,
                              const std::function<std::string(int code)>& upkeep_description);

// The marks-only asset pass of the check (housekeeping/asset_pass.h) over the
// taxpayer's asset rows, with the people of the declaration for the
// dependant's-CPF test: an item with a country other than "105" and no mark is
// marked abroad, and the completeness mark JA_FEZ is set by the asset's code.
void MarkAssets(std::vector<Row>& assets, const std::vector<Row>& people);

}  // namespace dodu::import

#endif  // DODU_IMPORT_CONVERSION_H_
