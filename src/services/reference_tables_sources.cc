// The public lists and how their rows become the records of the reference
// tables. Conversions keep the list's text (UTF-8) and leave the code page and
// the field widths to the writer.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "core/codepage.h"
#include "core/decimal.h"
#include "services/internal/reference_tables_rows.h"

namespace dodu::services::reference {
namespace {

// The banks operating when the exercise's declarations were made.
constexpr char kBanksOperatingBy[] = "2020-04-30";

// Column positions of `names` in a list; kCorrupt naming the first one missing.
Result<std::vector<size_t>> Columns(const NamedList& list, std::initializer_list<const char*> names) {
  // Positions come back in the order of `names`, so callers read c[0] as the first name's column.
  // The first absent name ends the search with kCorrupt, and no positions are answered.
  std::vector<size_t> at;
  for (const char* name : names) {
    std::optional<size_t> c = list.table->Column(name);
    if (!c) return Status::Corrupt(list.name + ": no column " + name);
    at.push_back(*c);
  }
  return at;
}

// A list of codes and descriptions into (code field, description field).
RowsFn CodeList(const char* code_field, const char* text_field) {
  // The two field names are captured by value. The returned function reads only lists[0], which
  // must have codigo and descricao columns, and copies both texts unchanged.
  return [=](const std::vector<NamedList>& lists) -> Result<std::vector<ReferenceRow>> {
    DODU_ASSIGN_OR_RETURN(std::vector<size_t> c, Columns(lists[0], {"codigo", "descricao"}));
    std::vector<ReferenceRow> rows;
    for (const auto& r : lists[0].table->rows) {
      rows.push_back(ReferenceRow().Set(code_field, r[c[0]]).Set(text_field, r[c[1]]));
    }
    return rows;
  };
}

// Each row's kind comes from the integer part of its numeric code: the Decimal's scaled units are
// divided by kScale, then passed to AssetDetailKind. A code that does not parse fails the whole
// list with kCorrupt naming it, so no rows are answered.
Result<std::vector<ReferenceRow>> AssetRows(const std::vector<NamedList>& lists) {
  DODU_ASSIGN_OR_RETURN(std::vector<size_t> c, Columns(lists[0], {"codigo", "descricao"}));
  std::vector<ReferenceRow> rows;
  for (const auto& r : lists[0].table->rows) {
    std::optional<core::Decimal> code = core::Decimal::Parse(r[c[0]]);
    if (!code) return Status::Corrupt(lists[0].name + ": code " + r[c[0]] + " is not a number");
    // For example, "21" gives 21 and kind 2. CODBEM keeps the code's own text, not the parsed
    // number.
    const int kind = AssetDetailKind(static_cast<int>(code->units() / core::Decimal::kScale));
    rows.push_back(ReferenceRow()
                       .Set("CODBEM", r[c[0]])
                       .Set("DESCBENS", r[c[1]])
                       .Set("TIPO", std::to_string(kind)));
  }
  return rows;
}

// The month and the rate are copied as text, and every row gets the same currency symbol.
Result<std::vector<ReferenceRow>> SelicRows(const std::vector<NamedList>& lists) {
  DODU_ASSIGN_OR_RETURN(std::vector<size_t> c, Columns(lists[0], {"anomes", "taxa"}));
  std::vector<ReferenceRow> rows;
  for (const auto& r : lists[0].table->rows) {
    rows.push_back(
        ReferenceRow().Set("ANOMES", r[c[0]]).Set("TJM", r[c[1]]).Set("SIMB_MOED", "R$"));
  }
  return rows;
}

// A bank whose start date is after kBanksOperatingBy is left out, and a blank start date keeps the
// bank. DEBAUTO is "S" only when the bank number equals an entry of AutomaticDebitBanks as text;
// DEPOSITO is "S" for every bank kept.
Result<std::vector<ReferenceRow>> BankRows(const std::vector<NamedList>& lists) {
  DODU_ASSIGN_OR_RETURN(std::vector<size_t> c,
                        Columns(lists[0], {"numero", "nome", "cnpj", "inicio_operacao"}));
  const std::vector<std::string>& debit = AutomaticDebitBanks();
  std::vector<ReferenceRow> rows;
  for (const auto& r : lists[0].table->rows) {
    const std::string& started = r[c[3]];
    // The dates are compared as strings, which orders correctly for yyyy-mm-dd: "2020-05-04" drops
    // the row, while "2020-04-30" keeps it.
    if (!started.empty() && started > kBanksOperatingBy) continue;
    // The match is on exact text, so "1" would not match "001".
    const bool debits = std::find(debit.begin(), debit.end(), r[c[0]]) != debit.end();
    rows.push_back(ReferenceRow()
                       .Set("NUMBAN", r[c[0]])
                       .Set("NOMEBAN", r[c[1]])
                       .Set("CNPJBAN", PunctuatedCnpj(r[c[2]]))
                       .Set("DEBAUTO", debits ? "S" : "N")
                       .Set("DEPOSITO", "S"));
  }
  return rows;
}

// Only the code and the name are kept; codigo_bacen serves as the filter alone.
Result<std::vector<ReferenceRow>> CountryRows(const std::vector<NamedList>& lists) {
  DODU_ASSIGN_OR_RETURN(std::vector<size_t> c, Columns(lists[0], {"codigo", "nome", "codigo_bacen"}));
  std::vector<ReferenceRow> rows;
  for (const auto& r : lists[0].table->rows) {
    if (r[c[2]].empty()) continue;  // historical countries and sub-territories
    rows.push_back(ReferenceRow().Set("CODPAIS", r[c[0]]).Set("NOMPAIS", r[c[1]]));
  }
  return rows;
}

// Municipalities, then one record per state ("SP - SÃO PAULO", blank state
// field) that the state lookup picks its two letters from. `plain`: names
// without accents.
RowsFn MunicipalityRows(bool plain) {
  // Two lists are needed: lists[0] holds the municipalities and lists[1] the states. A missing
  // column in either fails with kCorrupt before any row is built.
  return [plain](const std::vector<NamedList>& lists) -> Result<std::vector<ReferenceRow>> {
    DODU_ASSIGN_OR_RETURN(std::vector<size_t> m, Columns(lists[0], {"tom", "ibge", "nome", "uf"}));
    DODU_ASSIGN_OR_RETURN(std::vector<size_t> s, Columns(lists[1], {"ibge", "uf", "nome"}));
    // Names are upper-cased before accents are removed, so plain names come out as unaccented
    // capitals.
    auto name = [plain](std::string_view text) {
      std::string upper = UpperText(text);
      return plain ? WithoutAccents(upper) : upper;
    };
    std::vector<ReferenceRow> rows;
    for (const auto& r : lists[0].table->rows) {
      rows.push_back(ReferenceRow()
                         .Set("NOMEMUNI", name(r[m[2]]))
                         .Set("UNIFED", r[m[3]])
                         .Set("NROMUNI", r[m[0]])
                         .Set("CODCID", r[m[1]]));
    }
    // The state records follow every municipality record and carry the state's ibge code in
    // CODCID.
    for (const auto& r : lists[1].table->rows) {
      rows.push_back(ReferenceRow()
                         .Set("NOMEMUNI", r[s[1]] + " - " + name(r[s[2]]))
                         .Set("UNIFED", "")
                         .Set("NROMUNI", "")
                         .Set("CODCID", r[s[0]]));
    }
    return rows;
  };
}

// Adapts a table function that takes no input to RowsFn. The lists are ignored, so the plans that
// use it name none.
RowsFn Own(std::vector<ReferenceRow> (*list)()) {
  return [list](const std::vector<NamedList>&) -> Result<std::vector<ReferenceRow>> {
    return list();
  };
}

Result<std::vector<ReferenceRow>> Empty(const std::vector<NamedList>&) {
  return std::vector<ReferenceRow>{};
}

}  // namespace

// Codes 1..19 give 1, and the switch maps its listed codes. Codes 51..54 and 69..79 also give 7.
// Anything else, including 0 and negatives, gives 0; for example, 20 fails every test and gives 0.
int AssetDetailKind(int code) {
  if (code >= 1 && code <= 19) return 1;
  switch (code) {
    case 21: return 2;
    case 22: return 3;
    case 23: return 4;
    case 41:
    case 61: return 5;
    case 31:
    case 32:
    case 39: return 6;
    case 45:
    case 59:
    case 95:
    case 96:
    case 97: return 7;
    default: break;
  }
  if ((code >= 51 && code <= 54) || (code >= 69 && code <= 79)) return 7;
  return 0;
}

// Built once, on the first call. Each plan gives a table number, a second name (blank except for
// the two plans of 75, which differ only there), the CSV lists in the order its function indexes
// them, and the function itself. Plans 64 and 94 share inputs and differ only in accent removal.
const std::vector<TablePlan>& TablePlans() {
  static const std::vector<TablePlan> plans = {
      {45, "", {}, Empty},
      {46, "", {"bens.csv"}, AssetRows},
      {47, "", {"dependentes.csv"}, CodeList("CODDEP", "DESCRICAO")},
      {48, "", {"dividas.csv"}, CodeList("CODDIV", "DESCDIV")},
      {49, "", {"pagamentos.csv"}, CodeList("CODDES", "DESCDOA")},
      {51, "", {"selic.csv"}, SelicRows},
      {52, "", {}, Empty},
      {53, "", {}, Empty},
      {54, "", {}, Own(WarningRows)},
      {55, "", {"bancos.csv"}, BankRows},
      {58, "", {"ocupacoes.csv"}, CodeList("CDPRO", "OCUPACAO")},
      {59, "", {"natureza_ocupacao.csv"}, CodeList("CODAT", "DESCRAT")},
      {60, "", {"paises.csv"}, CountryRows},
      {61, "", {}, Empty},
      {62, "", {}, Own(AccountRows)},
      {64, "", {"municipios.csv", "ufs.csv"}, MunicipalityRows(false)},
      {65, "", {}, Own(StreetTypeRows)},
      {66, "", {}, Own(StatusRows)},
      {69, "", {}, Empty},
      {75, "ECACIDAD", {}, Empty},
      {75, "IDOCIDAD", {}, Empty},
      {94, "", {"municipios.csv", "ufs.csv"}, MunicipalityRows(true)},
  };
  return plans;
}

// Numbers are three-digit text with leading zeros, so they compare as equal text to the bank
// list's numero column.
const std::vector<std::string>& AutomaticDebitBanks() {
  static const std::vector<std::string> banks = {"001", "003", "004", "021", "033", "037",
                                                 "041", "070", "077", "104", "237", "341",
                                                 "389", "422", "748", "756"};
  return banks;
}

// Decodes each code point and shifts a–z, and U+00E0..U+00FE except U+00F7, down by 0x20 to their
// capitals: é (U+00E9) becomes É (U+00C9). Other characters pass through unchanged, and an
// undecodable sequence becomes '?'.
std::string UpperText(std::string_view utf8) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    std::optional<char32_t> cp = core::DecodeUtf8(utf8, pos);
    char32_t c = cp.value_or(U'?');
    // U+00F7 is the division sign, which has no capital, and U+00FF's capital is not 0x20 below
    // it, so both are excluded.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    core::AppendUtf8(out, c);
  }
  return out;
}

// Only U+00C0..U+00FF are looked up. A non-zero entry replaces the character with that single
// ASCII letter; a zero entry or any other code point is re-encoded unchanged, and undecodable
// input becomes '?'.
std::string WithoutAccents(std::string_view utf8) {
  // Base letters of U+00C0..U+00FF ('\0': keep the character).
  static constexpr char kBase[] =
      "AAAAAAACEEEEIIII"  // C0..CF (C6 Æ kept as A)
      "DNOOOOO\0OUUUUYTs"  // D0..DF
      "aaaaaaaceeeeiiii"  // E0..EF
      "dnooooo\0ouuuuyty";  // F0..FF
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    std::optional<char32_t> cp = core::DecodeUtf8(utf8, pos);
    char32_t c = cp.value_or(U'?');
    if (c >= 0xC0 && c <= 0xFF && kBase[c - 0xC0] != '\0') {
      out += kBase[c - 0xC0];
    } else {
      core::AppendUtf8(out, c);
    }
  }
  return out;
}

// Only exactly 14 ASCII digits are punctuated, so "12345678000195" becomes "12.345.678/0001-95".
// Anything else, blank included, is returned unchanged.
std::string PunctuatedCnpj(std::string_view d) {
  if (d.size() != 14 || d.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(d);
  }
  std::string s(d);
  return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) +
         "-" + s.substr(12, 2);
}

}  // namespace dodu::services::reference
