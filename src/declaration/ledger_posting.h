// The posting map of the ledger entries (main-menu option 12): each entry,
// booked to an account of the chart (table 62), is posted by the account's
// page and line into a taxpayer's income lines (table 02), payments (table 06)
// or declaration record (table 01). Pure: it works on rows in memory and knows
// no table; ledger.h reads the rows and writes the result all or nothing.
//
// Where a posted figure goes, by page:
//   1   the income line of the same kind ("J" the holder, "D" a dependant,
//       the dependant's `I1_8`) and payer number: lines 4 to 10 set one field.
//   2   the line of kind F E L P I (lines 1 to 5), the same name, holder and
//       dependant: the value fills the months from .. to, the line is their sum.
//   3   lines 2, 21, 22, 23 and line 4 (codes 5041 .. 5044) set fields of
//       table 01; the other lines add an income line with one figure.
//   4   an income line with one figure.
//   6   the payment with the same number: the code, the person, the value or
//       the months from .. to and their sum.
//   13  lines 31 and 32 set fields of table 01.
// An entry whose account is missing or only a title posts nothing and counts.
#ifndef DODU_DECLARATION_LEDGER_POSTING_H_
#define DODU_DECLARATION_LEDGER_POSTING_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "import/row.h"

namespace dodu::declaration {

// One account of the chart (table 62).
struct LedgerAccount {
  std::string code;          // CDCONTA, four digits
  std::string description;   // NMDESCRICA (cp850)
  bool detail = false;       // CDSTATUS "S": takes entries
  int page = 0;              // PAGINA
  int line = 0;              // LINHA
  bool asks_cpf = false;     // TEMCPF
  bool asks_cnpj = false;    // TEMCGC
  bool asks_months = false;  // LIVROCX
  bool asks_source = false;  // TEMDESCR
  bool asks_note = false;    // TEMOBSV
};

// One entry (table 13 and its work copy).
struct LedgerEntry {
  std::string account;        // CDCONTA
  std::string source;         // DESCONTA
  core::Decimal value;        // VALODESP
  int item = 0;               // NROITEM
  std::string number;         // NROCGCCPF
  bool transferred = false;   // LANCADO
  int month_from = 0;         // MESINI
  int month_to = 0;           // MESFIM
  std::string dependant_cpf;  // CPFDEPEN
  std::string description;    // DESCRI
};

// What a transfer works on: the taxpayer's rows as they are, changed in place.
struct LedgerBooks {
  std::string cpf;
  std::vector<import::Row> income;      // table 02
  std::vector<import::Row> payments;    // table 06
  std::vector<import::Row> dependants;  // table 03, only read
  import::Row declaration;              // table 01: the fields the entries set
};

struct PostingReport {
  int count = 0;                      // entries posted (a missing account counts)
  std::vector<std::string> messages;  // UTF-8, one per entry refused
};

using AccountLookup = std::function<std::optional<LedgerAccount>(const std::string& code)>;

// Posts every entry not yet transferred into `books` and marks it
// transferred. An entry for a dependant who is not among the dependants is
// marked as well, posts nothing, is not counted and adds its message.
PostingReport PostLedgerEntries(const AccountLookup& accounts, std::vector<LedgerEntry>& entries,
                                LedgerBooks& books);

// "Feito 001 lancamento" / "Feitos 002 lancamentos".
std::string PostedText(int count);

// The typing checks of one entry against its account, in the order they are
// made: the first failing one's message, or nullopt.
std::optional<std::string> CheckLedgerEntry(const LedgerAccount& account, const LedgerEntry& e);

// The month checks: the month from 1 .. 12 (0 allowed above page 5), the
// month to, when filled, between the month from and 12.
bool ValidMonthFrom(int month, int page);
bool ValidMonthTo(int month_to, int month_from);

// The texts of the transfer and of the typing (UTF-8).
inline constexpr char kNoDependants[] = "O lancamento indicou CPF de dependente não existente";
inline constexpr char kUnknownDependant[] = "Lancamento para dependente nao existente";
inline constexpr char kNoNumber[] = "Falta preencher o CNPJ ou CPF";
inline constexpr char kNoMonth[] = "Falta preencher o mês de lançamento";
inline constexpr char kNoValue[] = "Falta preencher o valor";
inline constexpr char kNoSource[] = "Falta preencher o Nome da fonte";
inline constexpr char kNoNote[] = "Falta preencher a Descrição do Outros";

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_LEDGER_POSTING_H_
