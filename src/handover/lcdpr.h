// The digital rural cash book (LCDPR) as the tax authority reads it: a text of
// records, fields separated by "|", every record ending with CR LF. Records, in
// order: 0000 (the taxpayer and the period), 0010 (the result's form), 0030
// (the taxpayer's address), per property of the activity in Brazil a 0040 and,
// for a share below 100 or a condition other than owner, a 0045 (the third
// party), a 0050 per bank account, a Q100 per cash-book entry in date order
// with the running balance, a Q200 per month, and 9999 (the accountant and the
// line count).
//
// Pure formatting: the values come in as the tables hold them (code page 850,
// blank padded); every text field is written trimmed, names and descriptions
// through CONVCAR; amounts in cents in 19 digits. The first missing required
// value stops the file with its box.
#ifndef DODU_HANDOVER_LCDPR_H_
#define DODU_HANDOVER_LCDPR_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"

namespace dodu::handover {

inline constexpr int kLcdprBaseYear = 2019;

enum class LcdprSituation : int { kOrdinary = 0, kFinalEstate = 2, kDeparture = 3 };

struct LcdprTaxpayer {
  std::string cpf;  // 11 digits
  std::string name;
  std::string street_type, address, number, complement, district, uf;
  std::string municipality_code;  // seven digits; "" outside Brazil
  bool municipality_unknown = false;  // the name is in no municipality table
  std::string cep, area_code, phone, email;
  LcdprSituation situation = LcdprSituation::kOrdinary;
  core::Date situation_date;  // the share-out, deed or departure date
  bool result_20_percent = false;  // OPT_20 "S"
};

// A record of table 16 of the activity in Brazil.
struct LcdprProperty {
  int number = 0;  // I2R_00
  std::string cafir, caepf, state_registration, name, address, address_number, complement,
      district, uf, municipality_code;
  core::Decimal cep;    // CEP_IMR N(8)
  int condition = 0;    // I2R_05 (1 owner)
  core::Decimal share;  // I2R_04
  int third_condition = 0;  // TIPO_CONTR
  std::string third_id, third_name;
  core::Decimal third_share;  // PERC_CONTR
};

// A record of table 21.
struct LcdprAccount {
  int code = 0;  // COD_CONTA
  std::string bank_number, bank_name;
  core::Decimal branch, account;  // NRO_AGENC N(4), NRO_CONTA N(16)
};

// A record of table 19.
struct LcdprEntry {
  core::Date date;
  int property = 0;  // NROIMO (0: property 1)
  int account = 0;   // COD_CONTA
  std::string document_number;
  int document_kind = 0;  // TIPODOC (0: missing)
  std::string description, participant;
  bool expense = false;  // TIPOCR "D"
  core::Decimal value;
};

struct LcdprAccountant {
  std::string name, id, crc, email, phone;
};

struct LcdprBook {
  LcdprTaxpayer taxpayer;
  std::vector<LcdprProperty> properties;
  std::vector<LcdprAccount> accounts;  // every record of table 21, codes 0 and 999 included
  std::vector<LcdprEntry> entries;     // in record order; dates already in the base year
  std::array<core::Decimal, 12> month_receipts{}, month_expenses{};
  LcdprAccountant accountant;
};

struct LcdprText {
  std::string text;  // code page 850 (ASCII after CONVCAR), CR LF line ends
  int lines = 0;
  std::vector<std::string> box;  // UTF-8; not empty: the file must not be written
  bool ok() const { return box.empty(); }
};

// The date an entry is written with: a date of another year gets the same day
// and month of the base year; 29 February, which the base year lacks, becomes
// 28 February. A blank date stays blank.
core::Date LcdprDateInBaseYear(const core::Date& d);

// The file's name: "LCDPR20-" + CPF + ".txt".
std::string LcdprFileName(const std::string& cpf);

// The whole file, or the box of the first missing required value.
LcdprText FormatLcdpr(const LcdprBook& book);

}  // namespace dodu::handover

#endif  // DODU_HANDOVER_LCDPR_H_
