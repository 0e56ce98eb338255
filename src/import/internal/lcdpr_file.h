// The digital rural cash book (LCDPR) read back: the pure reader of the text
// the declaration menu writes (records separated into fields by "|", one per
// line), and its conversion into the taxpayer's rural rows. Nothing here
// touches a table; lcdpr_import.h applies the plan.
//
// The whole file is read and checked before anything is converted: the records
// 0000, 0010, 0030 and 0040 open it in this order, then the properties (0040,
// each followed by its 0045 records), the accounts (0050), the cash-book
// entries (Q100), the months (Q200) and 9999 as the last line, each with its
// number of fields, every number, date and fixed code where it is expected,
// and the line count of 9999 equal to the lines read. Every line ends with a
// line feed (a carriage return before it is dropped): a file cut anywhere is
// refused. Failures are kCorrupt with the operator's text (code page 850):
//   "Arquivo X.txt incompleto ou danificado (linha 3, registro 0040: ...).
//    Nada foi gravado."
#ifndef DODU_IMPORT_INTERNAL_LCDPR_FILE_H_
#define DODU_IMPORT_INTERNAL_LCDPR_FILE_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "import/conversion.h"
#include "platform/status.h"

namespace dodu::import {

// What the listing reads of a file's first line: a 0000 record gives the CPF
// (characters 17 to 27), the name (from character 29 to the next "|") and the
// year (the last four digits of the line). Empty CPF: not a 0000 record.
struct LcdprFirstLine {
  std::string cpf, name, year;
};
LcdprFirstLine ReadLcdprFirstLine(std::string_view line);

struct LcdprThirdParty {
  int condition = 0;            // TIPO_CONTR
  std::string id;               // digits
  std::string name;
  core::Decimal share;          // PERC_CONTR
};

struct LcdprFileProperty {
  int number = 0;
  bool brazil = true;  // country field "BR"
  std::string cafir, caepf, state_registration, name, address, address_number, complement,
      district, uf, municipality_code;
  core::Decimal cep;
  int condition = 0;
  core::Decimal share;
  std::vector<LcdprThirdParty> third_parties;  // the 0045 records after it
};

struct LcdprFileAccount {
  int code = 0;
  std::string bank_number, bank_name;
  core::Decimal branch, account;
};

struct LcdprFileEntry {
  core::Date date;
  int property = 0, account = 0;
  std::string document_number;
  int document_kind = 0;
  std::string description, participant;  // participant: digits
  bool expense = false;
  core::Decimal value;
};

struct LcdprFile {
  std::string file_name;
  std::string cpf, name, year;
  bool result_20_percent = false;  // 0010 "2"
  // 0030
  std::string street_type, address, number, complement, district, uf, municipality_code, cep,
      phone, email;
  std::vector<LcdprFileProperty> properties;
  std::vector<LcdprFileAccount> accounts;
  std::vector<LcdprFileEntry> entries;
  std::array<core::Decimal, 12> month_receipts{}, month_expenses{};
  std::array<bool, 12> month_given{};
  std::string accountant_name, accountant_id, accountant_crc, accountant_email,
      accountant_phone;
  int lines = 0;
};

Result<LcdprFile> ParseLcdprFile(std::string_view file_name, std::string_view bytes);

// The municipality's name by its code (table 64), "" when unknown.
using MunicipalityNameFn = std::function<std::string(const std::string& code)>;

// The taxpayer's new rural rows: the properties (one per 0040, one more copy
// per further 0045), the accounts and the entries replace the taxpayer's
// tables 16, 21 and 19; the result record of the activity in Brazil (table 15,
// added when missing) receives the months, the accountant, OPT_20 and
// TIPO_LANCA 2; the register receives the address of 0030 only when its
// ENDERECO is blank, and a new register record the name.
TaxpayerPlan ConvertLcdpr(const LcdprFile& file, const MunicipalityNameFn& municipality);

}  // namespace dodu::import

#endif  // DODU_IMPORT_INTERNAL_LCDPR_FILE_H_
