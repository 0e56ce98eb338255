// The collection remittance file of the office's fee slips, in the 400-column
// layout of bank 341: a header record, one detail record per slip, a trailer.
// Every record is exactly 400 characters (code page 850 bytes, one per column)
// and ends with CR LF; numbers are right-aligned with leading zeros, texts
// left-aligned with blanks and cut at their width, dates DDMMYY. The records'
// columns are data tables in remittance.cc; doc/formats/remittance.md gives them
// in prose.
//
// Pure: slips and payee in, text out. Reading the slip table, finding the
// payers' addresses and writing the file belong to the caller.
#ifndef DODU_SERVICES_REMITTANCE_H_
#define DODU_SERVICES_REMITTANCE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "platform/status.h"

namespace dodu::services {

inline constexpr size_t kRemittanceWidth = 400;
inline constexpr char kRemittanceBank[] = "341";

// The payee (the office) as the installation's defaults keep it: digits only
// for agency, account (with its check digit), CNPJ, CPF and portfolio.
struct SlipPayee {
  std::string agency;     // BOL_AGENCI, up to 4 digits
  std::string account;    // BOL_CONTA, up to 6 digits, the check digit last
  std::string name;       // BOL_NOME, code page 850
  std::string cnpj;       // BOL_CNPJ, 14 digits, or blank
  std::string cpf;        // BOL_CPF, 11 digits, used when there is no CNPJ
  std::string portfolio;  // BOL_CARTEI, up to 3 digits
};

// The payer's address from the register (code page 850 texts).
struct PayerAddress {
  std::string street_type;  // TIPOEND
  std::string street;       // ENDERECO
  std::string number;       // NUMERO
  std::string district;     // BAIRRO
  std::string postcode;     // CEP
  std::string town;         // MUNICIPIO
  std::string state;        // UF
};

// One slip of table 67 with the address of its payer.
struct RemittanceSlip {
  int64_t document = 0;      // NRODOCUM, up to 5 digits
  int64_t nosso_numero = 0;  // NOSSONRO, up to 8 digits
  core::Date due;            // DATADOC
  core::Decimal amount;      // VALORDOC, positive
  std::string payer_name;    // NOMESAC, code page 850
  std::string payer_cpf;     // CPFSAC, 11 digits
  PayerAddress address;
};

// The records of the file, without their line ends, numbered from 000001.
// kInvalid (naming the slip's nosso número and the field) when a value does
// not fit its columns: a number wider than its field, a negative or zero
// amount, a blank due date, a payee with neither CNPJ nor CPF, an identifier
// that is not all digits. Nothing partial is answered.
Result<std::vector<std::string>> RemittanceRecords(const SlipPayee& payee,
                                                   const std::vector<RemittanceSlip>& slips,
                                                   core::Date emission);

// The records joined, each followed by CR LF.
std::string RemittanceText(const std::vector<std::string>& records);

// The file's name for a day and a letter: (2020-07-09, 'A') -> "C200709A.txt".
std::string RemittanceFileName(core::Date day, char letter);

}  // namespace dodu::services

#endif  // DODU_SERVICES_REMITTANCE_H_
