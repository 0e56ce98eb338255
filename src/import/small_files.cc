/*
 * Reads the small per-taxpayer import files (asset lists as tab-separated text or as XML items,
 * monthly income lines in LEAO.TXT files, and access-code lists) and writes them to the store.
 * Each reader turns raw bytes into `Row`s or `AccessCode`s and rejects the whole file on the first
 * line of another CPF or a damaged line. `ImportFileIn` then builds a `TaxpayerPlan` and hands it
 * to `ApplyPlan`: income rows are appended, while asset rows are laid over the taxpayer's current
 * assets by `Overlay`. `ImportMarkedSmallFiles` runs many files inside one `HeldTables` run and
 * reports each file only once its group is durable. `WriteAccessCodes` switches data folders per
 * taxpayer and always returns to the starting folder.
 */
#include "import/small_files.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/held_tables.h"
#include "import/internal/convert_util.h"
#include "import/internal/marked_run.h"
#include "import/internal/source_text.h"
#include "import/internal/taxpayer_rows.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::import {
namespace {

using core::Decimal;
using internal::Int;
using internal::TrimBlanks;
using internal::Upper;

// Keeps only the ASCII digits, so "123.456.789-01" gives "12345678901" and a text with no digits
// gives "".
std::string DigitsOf(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

// Pads on the left with '0' or keeps the rightmost `n` characters: "123" with n=5 gives "00123",
// and "1234567" gives "34567".
std::string LeftZeros(const std::string& digits, size_t n) {
  if (digits.size() >= n) return digits.substr(digits.size() - n);
  return std::string(n - digits.size(), '0') + digits;
}

// The value's digits with two implied decimals ("1.500,00" and "150000" are
// both 1500.00).
Decimal ImpliedCents(std::string_view s) {
  // Only the last 15 digits are kept so that `std::stoll` cannot overflow, so a 17-digit text
  // loses its two leading digits; a text with no digits gives a default Decimal.
  const std::string d = DigitsOf(s);
  if (d.empty()) return Decimal();
  const std::string kept = d.size() > 15 ? d.substr(d.size() - 15) : d;
  return Decimal::FromScaled(std::stoll(kept), 2);
}

// A number as written by people: "." between thousands when a "," gives the
// decimals, otherwise "." the decimal point.
Decimal PlainNumber(std::string_view s) {
  // "1.234,56" has a comma, so "." is dropped and "," becomes ".", giving "1234.56"; "1234.5"
  // keeps its "." as the point. A '-' is kept only before any digit, and any other character is
  // dropped.
  std::string t;
  const bool comma = s.find(',') != std::string_view::npos;
  for (char c : s) {
    if (c >= '0' && c <= '9') t += c;
    else if (c == ',' || (c == '.' && !comma)) t += '.';
    else if (c == '-' && t.empty()) t += c;
  }
  // A text that does not parse, such as "1.2.3", gives a default Decimal rather than an error.
  std::optional<Decimal> v = Decimal::Parse(t);
  return v ? *v : Decimal();
}

// Splits on '\n' and drops one trailing '\r' per line; a final newline adds no empty last line,
// but blank lines in between stay as empty strings, which the readers treat as the end of data.
std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// Always returns at least one field: "a;;b" gives "a", "", "b", and a trailing separator gives a
// trailing empty field.
std::vector<std::string> Split(std::string_view line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = line.find(sep, start);
    out.emplace_back(line.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// The line or item number `n` is 1-based; the message goes through `core::Cp850` like every other
// user-facing text here.
Status OtherCpf(std::string_view name, int n) {
  return Status::Invalid(core::Cp850("Arquivo " + std::string(name) + ": a linha " +
                                     std::to_string(n) + " é de outro CPF. Nada foi gravado."));
}

Status Damaged(int n) {
  return Status::Corrupt(core::Cp850("Arquivo incompleto ou danificado (linha " +
                                     std::to_string(n) + "). Nada foi gravado."));
}

// The country field: "105" (Brazil) or empty is no mark.
void Country(Row& r, const std::string& country) {
  // I7_7 becomes "S" only for a non-blank code other than "105" or "0"; I7_8 keeps the code
  // itself, with "0" cleared, so "105" leaves I7_7 empty and I7_8 "105".
  const std::string c = TrimBlanks(country);
  r.Set("I7_7", std::string(c.empty() || c == "105" || c == "0" ? "" : "S"));
  r.Set("I7_8", c == "0" ? std::string() : c);
}

std::string CpfCnpj(const std::string& value, int code) {
  const std::string t = TrimBlanks(value);
  // With code 51, a trimmed value of exactly 14 characters is kept as written, punctuation
  // included; every other value keeps its digits only.
  if (code == 51 && t.size() == 14) return t;
  return DigitsOf(t);
}

core::Date DateOf(const std::string& text) {
  // An unparseable or blank date becomes a default `core::Date`.
  std::optional<core::Date> d = core::Date::ParseDmy(TrimBlanks(text));
  return d ? *d : core::Date();
}

// ---- XML -------------------------------------------------------------------

bool NameChar(char c) {
  // ASCII letters, digits and '_' only; used both to find where an attribute name starts and to
  // tell "<item" from a longer tag such as "<items>".
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// An attribute value with its character references read: "&amp;", "&lt;",
// "&gt;", "&quot;" and "&apos;" (an XML writer must escape "&", "<" and '"'
// inside a value). Anything else after "&" is kept as it stands.
std::string Unescaped(std::string_view value) {
  // A reference is compared byte by byte at each '&', so "a&amp;b" gives "a&b", while "&#65;" or a
  // bare '&' is copied unchanged.
  static constexpr std::pair<std::string_view, char> kRefs[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool matched = false;
    if (value[i] == '&') {
      for (const auto& [ref, c] : kRefs) {
        if (value.substr(i, ref.size()) == ref) {
          out += c;
          i += ref.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += value[i++];
  }
  return out;
}

// The attributes of one item, in order; false when a value is cut short.
bool Attributes(std::string_view item, std::vector<std::pair<std::string, std::string>>& out) {
  // For each '=', the name is found by walking back over spaces and then over name characters, so
  // ` nItem = "3"` yields ("nItem", "3"). An '=' not followed by a double quote is skipped, and
  // pairs found before a cut-short value are already in `out` when false is returned.
  size_t i = 0;
  while (i < item.size()) {
    const size_t eq = item.find('=', i);
    if (eq == std::string_view::npos) return true;
    size_t name_end = eq;
    while (name_end > i && item[name_end - 1] == ' ') --name_end;
    size_t name_start = name_end;
    while (name_start > i && NameChar(item[name_start - 1])) --name_start;
    size_t q = eq + 1;
    while (q < item.size() && item[q] == ' ') ++q;
    if (q >= item.size() || item[q] != '"') {
      i = eq + 1;
      continue;
    }
    const size_t close = item.find('"', q + 1);
    if (close == std::string_view::npos) return false;
    out.emplace_back(std::string(item.substr(name_start, name_end - name_start)),
                     Unescaped(item.substr(q + 1, close - q - 1)));
    i = close + 1;
  }
  return true;
}

std::string Attribute(const std::vector<std::pair<std::string, std::string>>& attrs,
                      std::string_view name) {
  for (const auto& [n, v] : attrs) {
    // The first attribute with that name wins; a value of "..." reads as empty.
    if (n == name) return v == "..." ? std::string() : v;
  }
  // A missing attribute reads as "0", which `ReadAssetXml` relies on to tell missing texts from
  // numbers.
  return "0";
}

// The fields of an asset common to both formats, from its values by name.
Row AssetRow(const std::function<std::string(const char*)>& v, bool details) {
  // `v` maps the logical field names used below to the raw text of the file, so both readers share
  // this one mapping to columns.
  Row r;
  // Digits only, so an empty or non-numeric code becomes 0 through `std::atoi("")`.
  const int code = std::atoi(DigitsOf(v("code")).c_str());
  r.Set("I7_1", Int(std::atoll(DigitsOf(v("item")).c_str())));
  r.Set("I7_2", TrimBlanks(v("text")));
  r.Set("I7_5", Int(code));
  r.Set("ENDEIMO", TrimBlanks(v("ENDEIMO"))).Set("NUMIMO", TrimBlanks(v("NUMIMO")));
  r.Set("COMPIMO", TrimBlanks(v("COMPIMO"))).Set("BAIRIMO", TrimBlanks(v("BAIRIMO")));
  const std::string cep = DigitsOf(v("CEPIMO"));
  // A non-empty CEP is padded to 8 digits, so "1310100" becomes "01310100"; "0" and empty both
  // leave the field empty.
  r.Set("CEPIMO", cep.empty() || cep == "0" ? std::string() : LeftZeros(cep, 8));
  r.Set("MUNICIMO", TrimBlanks(v("MUNICIMO"))).Set("UFIMO", Upper(TrimBlanks(v("UFIMO"))));
  Country(r, v("country"));
  r.Set("REG_IPTU", TrimBlanks(v("REG_IPTU"))).Set("REG_NIRF", TrimBlanks(v("REG_NIRF")));
  r.Set("DATA_IMO", DateOf(v("DATA_IMO")));
  r.Set("AREAIMO", PlainNumber(v("AREAIMO")));
  for (const char* f : {"UNIDADE", "REGISTRO", "MATRICU", "LIVRORG", "CARTORIO"}) {
    r.Set(f, TrimBlanks(v(f)));
  }
  // The extra fields are set only when `details` is true: always for XML, and only for sub-code 2
  // in the text format.
  if (details) {
    for (const char* f : {"RENAVAM", "REG_BAR", "REG_AVI", "AGENCBAN", "CONTABAN", "DVBAN"}) {
      r.Set(f, TrimBlanks(v(f)));
    }
    // CPF_CNPJ depends on the asset code, so `code` must be read before this call.
    r.Set("CPF_CNPJ", CpfCnpj(v("CPF_CNPJ"), code));
  }
  return r;
}

// The taxpayer's records of table `n` of the destination, as rows.
// The file's assets laid over the taxpayer's: in order, or by item number
// (sub-code 1); the others added with their line number n x 10.
std::vector<Row> Overlay(std::vector<Row> current, const std::vector<Row>& read,
                         const std::string& cpf, bool by_item) {
  // `next` walks the current rows in order when `by_item` is false; `current` arrives sorted by
  // I7_0 from `ImportFileIn`.
  size_t next = 0;
  for (const Row& item : read) {
    Row* target = nullptr;
    if (by_item) {
      for (Row& c : current) {
        // The first current row with the same I7_1 is taken, so a duplicate item number in the
        // destination only ever receives the first match.
        if (c.NumberOf("I7_1") == item.NumberOf("I7_1")) target = &c;
        if (target != nullptr) break;
      }
    } else if (next < current.size()) {
      target = &current[next++];
    }
    // A new row gets I7_0 equal to ten times the new count: with 3 current rows and 5 read, the
    // 4th and 5th get 40 and 50.
    if (target == nullptr) {
      current.emplace_back();
      target = &current.back();
      target->Set("CPF", cpf).Set("I7_0", Int(static_cast<int64_t>(current.size()) * 10));
      // Moves `next` past the appended row, so later rows in order mode keep being appended
      // instead of overwriting it.
      if (!by_item) ++next;
    }
    // Only cells present in the read row are overwritten; any other cell of the current row is
    // kept, and CPF is always reset to the taxpayer's.
    for (const auto& [n, c] : item.cells()) target->Set(n, c);
    target->Set("CPF", cpf);
  }
  return current;
}

}  // namespace

Result<std::vector<Row>> ReadAssetText(std::string_view name, std::string_view bytes,
                                       const std::string& cpf, int sub) {
  std::vector<Row> out;
  const std::vector<std::string> lines = Lines(bytes);
  bool any_field = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // The first empty line ends the data, even if more lines follow.
    if (line.empty()) break;
    std::vector<std::string> fields;
    // Fields that are exactly "," are dropped before counting, so they shift every later column
    // position.
    for (std::string& f : Split(line, '\t')) {
      if (f != ",") fields.push_back(std::move(f));
    }
    if (fields.size() > 1) any_field = true;
    // `Split` always yields at least one element, but a line made only of "," fields leaves
    // `fields` empty.
    const std::string first = TrimBlanks(fields[0]);
    // Only the very first line may be a caption; a later non-numeric CPF simply fails the CPF
    // check below.
    if (k == 0 && !internal::AllDigits(first)) continue;  // a caption row
    // A line with fewer than 23 fields, or a CPF of all zeros, ends reading quietly instead of
    // failing the file.
    if (fields.size() < 23) break;
    const std::string line_cpf = LeftZeros(DigitsOf(first), 11);
    if (line_cpf == "00000000000") break;
    // One line of another CPF rejects the whole file; the reported number is the 1-based line in
    // the file.
    if (line_cpf != cpf) return OtherCpf(name, static_cast<int>(k) + 1);
    auto v = [&](const char* what) -> std::string {
      static const std::vector<std::pair<std::string, int>> kAt = {
          {"item", 2},      {"text", 3},      {"code", 6},      {"ENDEIMO", 7},
          {"NUMIMO", 8},    {"COMPIMO", 9},   {"BAIRIMO", 10},  {"CEPIMO", 11},
          {"MUNICIMO", 12}, {"UFIMO", 13},    {"country", 14},  {"REG_IPTU", 15},
          {"REG_NIRF", 16}, {"DATA_IMO", 17}, {"AREAIMO", 18},  {"UNIDADE", 19},
          {"REGISTRO", 20}, {"MATRICU", 21},  {"LIVRORG", 22},  {"CARTORIO", 23},
          {"RENAVAM", 24},  {"REG_BAR", 25},  {"REG_AVI", 26},  {"AGENCBAN", 27},
          {"CONTABAN", 28}, {"DVBAN", 29},    {"CPF_CNPJ", 30}};
      for (const auto& [n, at] : kAt) {
        // Positions are 1-based columns; columns 24 to 30 may be absent and then read as "".
        if (n == what) return static_cast<size_t>(at) <= fields.size() ? fields[at - 1] : "";
      }
      return "";
    };
    Row r = AssetRow(v, sub == 2);
    // The fourth and fifth columns hold the prior and current values with two implied decimals;
    // the prior value fills both I7_3 and I7_9.
    const Decimal before = ImpliedCents(fields[3]);
    r.Set("I7_3", before).Set("I7_9", before).Set("I7_4", ImpliedCents(fields[4]));
    out.push_back(std::move(r));
  }
  // A file counts as malformed only if no line had two fields and no asset was read; a well-formed
  // file that stops early yields an empty list.
  if (!any_field && out.empty()) return Status::Invalid(core::Cp850("Texto em formato não previsto"));
  return out;
}

std::string PEGAINFO(std::string_view attribute, std::string_view text) {
  std::vector<std::pair<std::string, std::string>> attrs;
  (void)Attributes(text, attrs);
  return Attribute(attrs, attribute);
}

Result<std::vector<Row>> ReadAssetXml(std::string_view name, std::string_view bytes,
                                      const std::string& cpf) {
  std::vector<Row> out;
  size_t at = 0;
  int n = 0;
  auto damaged = [&] {
    return Status::Corrupt(core::Cp850("Arquivo " + std::string(name) +
                                       " incompleto ou danificado (item " + std::to_string(n) +
                                       "). Nada foi gravado."));
  };
  for (;;) {
    // Each pass finds the next "<item" not followed by a name character, then the end of that
    // item.
    size_t open = bytes.find("<item", at);
    while (open != std::string_view::npos && open + 5 < bytes.size() &&
           NameChar(bytes[open + 5])) {
      open = bytes.find("<item", open + 5);  // "<items>" is not an item
    }
    if (open == std::string_view::npos) break;
    ++n;
    // The item ends at "</item>" unless another "<item" comes first; then it must end at "/>"
    // before that next item, or the file is damaged.
    size_t end = bytes.find("</item>", open);
    const size_t next = bytes.find("<item", open + 5);
    if (end == std::string_view::npos || (next != std::string_view::npos && next < end)) {
      end = bytes.find("/>", open);
      if (end == std::string_view::npos || (next != std::string_view::npos && next < end)) {
        return damaged();
      }
    }
    // The slice runs from after "<item" to the end marker, so attributes are searched across the
    // item's whole text.
    const std::string_view item = bytes.substr(open + 5, end - open - 5);
    std::vector<std::pair<std::string, std::string>> attrs;
    if (!Attributes(item, attrs)) return damaged();
    // Like the text reader, any item of another CPF, or any damaged item, rejects the whole file
    // before anything is written.
    if (LeftZeros(DigitsOf(Attribute(attrs, "CPF")), 11) != cpf) return OtherCpf(name, n);
    const int code = std::atoi(DigitsOf(Attribute(attrs, "codigo")).c_str());
    static const std::vector<std::pair<std::string, std::string>> kNames = {
        {"item", "nItem"},           {"text", "Discriminacao"}, {"code", "codigo"},
        {"ENDEIMO", "logradouro"},   {"NUMIMO", "numero"},      {"COMPIMO", "complemento"},
        {"BAIRIMO", "bairro"},       {"CEPIMO", "cep"},         {"MUNICIMO", "nomeMunicipio"},
        {"UFIMO", "uf"},             {"country", "Codpais"},    {"REG_IPTU", "NroIptu"},
        {"REG_NIRF", "NIRF"},        {"DATA_IMO", "dataAquisicao"}, {"AREAIMO", "areaTotal"},
        {"UNIDADE", "Metros2"},      {"REGISTRO", "Registrado"}, {"MATRICU", "Matricula"},
        {"LIVRORG", "Registro"},     {"CARTORIO", "nomeCartorio"}, {"RENAVAM", "Renavam"},
        {"REG_BAR", "RegBarco"},     {"AGENCBAN", "agencia"},   {"CONTABAN", "conta"},
        {"DVBAN", "dvConta"},        {"CPF_CNPJ", "CnpjCPF"}};
    auto v = [&](const char* what) -> std::string {
      // REG_AVI comes from RegAviao for code 22 and from Banco otherwise, which is why `code` is
      // read before `v`.
      if (std::string_view(what) == "REG_AVI") {
        return Attribute(attrs, code == 22 ? "RegAviao" : "Banco");
      }
      for (const auto& [f, a] : kNames) {
        if (f != what) continue;
        const std::string value = Attribute(attrs, a);
        // A missing text reads "0"; only numbers keep it.
        if (value == "0" && f != "item" && f != "code" && f != "AREAIMO") return "";
        return value;
      }
      return "";
    };
    Row r = AssetRow(v, true);
    // The XML values are written with a decimal separator, so they go through `PlainNumber`
    // instead of `ImpliedCents`.
    const Decimal before = PlainNumber(Attribute(attrs, "ExercicioAnter"));
    r.Set("I7_3", before).Set("I7_9", before);
    r.Set("I7_4", PlainNumber(Attribute(attrs, "ExercicioAtual")));
    out.push_back(std::move(r));
    // Searching resumes at the end marker; an XML with no items returns an empty list, not an
    // error.
    at = end;
  }
  return out;
}

Result<std::vector<Row>> ReadLeaoFile(std::string_view bytes, const std::string& cpf) {
  if (TrimBlanks(bytes).empty()) return Status::Invalid("Arquivo vazio!");
  // The data starts at the first '0', '1' or '9', which must be on the first line; anything before
  // it on that line is dropped.
  const size_t first = bytes.find_first_of("019");
  if (first == std::string_view::npos || bytes.substr(0, first).find('\n') != std::string_view::npos) {
    return Status::Invalid(core::Cp850("Arquivo com conteúdo fora do padrão"));
  }
  std::vector<Row> out;
  const std::vector<std::string> lines = Lines(bytes.substr(first));
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // A blank line or a line starting with "99" ends the data.
    if (TrimBlanks(line).empty() || line.starts_with("99")) break;
    std::vector<std::string> f = Split(line, ';');
    while (f.size() > 4 && TrimBlanks(f.back()).empty()) f.pop_back();
    const int n = static_cast<int>(k) + 1;
    // The month must be exactly two digits and between 01 and 12, and the value field must hold at
    // least one digit.
    if (f.size() != 4 || !internal::AllDigits(TrimBlanks(f[0])) || TrimBlanks(f[0]).size() != 2) {
      return Damaged(n);
    }
    const int month = std::atoi(TrimBlanks(f[0]).c_str());
    if (month < 1 || month > 12 || DigitsOf(f[3]).empty()) return Damaged(n);
    const Decimal value = ImpliedCents(f[3]);
    char mm[8];
    // Month 3 gives the field "I1_403"; the buffer holds "I1_4", two digits and the terminator.
    std::snprintf(mm, sizeof mm, "I1_4%02d", month);
    Row r;
    r.Set("CPF", cpf).Set("I1_1", std::string("F")).Set("I1_41", std::string("T"));
    r.Set("I1_2", TrimBlanks(core::ConvCar(TrimBlanks(f[1]))));
    r.Set("I1_3", TrimBlanks(f[2])).Set("I1_4", value).Set(mm, value);
    r.Set("I1_11", std::string("S"));
    out.push_back(std::move(r));
  }
  return out;
}

Result<std::vector<AccessCode>> ReadAccessFile(std::string_view name, std::string_view bytes) {
  std::vector<AccessCode> out;
  const std::vector<std::string> lines = Lines(bytes);
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // A blank line or a line starting with eleven nines ends the list.
    if (TrimBlanks(line).empty() || line.starts_with("99999999999")) break;
    const int n = static_cast<int>(k) + 1;
    if (line.size() < 12) return Damaged(n);
    // The separator is whatever follows the 11-digit CPF, so a file may use ',', ';', space or
    // tab, but one line uses one separator throughout.
    const char sep = line[11];
    if (sep != ',' && sep != ';' && sep != ' ' && sep != '\t') return Damaged(n);
    std::vector<std::string> f = Split(line, sep);
    while (f.size() > 4 && f.back().empty()) f.pop_back();
    if (f.size() != 4 || !internal::AllDigits(f[0]) || f[0].size() != 11 || f[1].empty() || f[2].empty()) {
      return Damaged(n);
    }
    // The fourth field must parse as a day/month/year date through `core::Date::ParseDmy`, or the
    // line is damaged.
    std::optional<core::Date> valid = core::Date::ParseDmy(f[3]);
    if (!valid) return Damaged(n);
    out.push_back({f[0], f[1], f[2], *valid});
  }
  // An empty list is an error, so a file whose first line already ends the data fails.
  if (out.empty()) {
    return Status::Invalid(core::Cp850("O arquivo " + std::string(name) + " não contém dados!"));
  }
  return out;
}

Result<std::vector<ListingEntry>> ListSmallFiles(store::OpenerContext& ctx,
                                                 store::WorkAreas& areas,
                                                 const std::string& folder, SmallFileKind kind) {
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> dir, ctx.env.ListDir(folder));
  std::vector<std::string> names;
  for (const platform::DirEntry& d : dir) {
    if (d.is_dir) continue;
    const std::string up = Upper(d.name);
    // Names are compared upper-cased: LEAO.TXT files by ending, asset files by the "BENS" prefix
    // plus ".TXT" or ".XML".
    const bool fits = kind == SmallFileKind::kLeao
                          ? internal::HasExtension(up, "LEAO.TXT")
                          : up.starts_with("BENS") &&
                                internal::HasExtension(
                                    up, kind == SmallFileKind::kAssetText ? ".TXT" : ".XML");
    if (fits) names.push_back(d.name);
  }
  if (names.empty()) {
    return Status::NotFound(core::Cp850("O local escolhido não contém os arquivos solicitados"));
  }
  // Sorted by name so the listing order does not depend on the directory's order.
  std::sort(names.begin(), names.end());
  std::vector<ListingEntry> out;
  for (const std::string& name : names) {
    // The CPF is the first 11 characters of a LEAO name, or the 11 after "BENS"; shorter names
    // give fewer characters and are skipped by the size check.
    const std::string cpf = kind == SmallFileKind::kLeao ? name.substr(0, 11) : name.substr(4, 11);
    if (!internal::AllDigits(cpf) || cpf.size() != 11) continue;
    Result<Existing> e = ReadExisting(ctx, areas, cpf);
    // Files whose CPF cannot be read or is not registered are left out of the listing without a
    // message.
    if (!e.ok() || !e->registered) continue;
    Result<store::Record> reg =
        areas.Get(store::WorkAreaId::OfTable(kRegisterTable))->Current();
    ListingEntry entry;
    entry.file_name = name;
    entry.cpf = cpf;
    entry.name = reg.ok() ? reg->GetTrimmed("NOMECONTR").value_or("") : "";
    entry.origem = std::string("Arquivo") + (kind == SmallFileKind::kAssetText ? ".TXT"
                                             : kind == SmallFileKind::kAssetXml ? ".XML"
                                                                                : "LEAO.TXT");
    out.push_back(std::move(entry));
  }
  // Files were found, but none of them belongs to a registered taxpayer.
  if (out.empty()) {
    char count[16];
    std::snprintf(count, sizeof count, "%4d", static_cast<int>(names.size()));
    return Status::NotFound(core::Cp850(std::string("Encontrados ") + count + " arquivos " +
                                        (kind == SmallFileKind::kLeao ? "Leao" : "XML") +
                                        "\nmas nenhum dos CPF na pasta Indicada"));
  }
  return out;
}

namespace {

// ImportSmallFile, within the run `run` when given.
Result<ImportOutcome> ImportFileIn(
    store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& path, SmallFileKind kind,
    const std::string& cpf, int sub,
    const std::function<bool(const std::vector<std::string>&)>& confirm, int* lines,
    HeldTables* run) {
  Result<std::string> bytes = platform::ReadWholeFile(ctx.env, path);
  if (!bytes.ok()) return Status::IoError(core::Cp850("Erro de leitura: ") + path);
  const std::string name = platform::BaseName(path);
  TaxpayerPlan plan;
  plan.cpf = cpf;
  plan.register_must_exist = true;
  plan.missing_message = core::Cp850("CPF " + cpf + " não cadastrado. Nada foi gravado.");
  int read = 0;
  if (kind == SmallFileKind::kLeao) {
    DODU_ASSIGN_OR_RETURN(std::vector<Row> rows, ReadLeaoFile(*bytes, cpf));
    read = static_cast<int>(rows.size());
    // Income rows are appended, while assets below replace the taxpayer's asset records as a
    // whole.
    plan.append[kIncomeTable] = std::move(rows);
  } else {
    Result<std::vector<Row>> rows = kind == SmallFileKind::kAssetText
                                        ? ReadAssetText(name, *bytes, cpf, sub)
                                        : ReadAssetXml(name, *bytes, cpf);
    DODU_RETURN_IF_ERROR(rows.status());
    read = static_cast<int>(rows->size());
    DODU_ASSIGN_OR_RETURN(std::vector<Row> current,
                          internal::CurrentRows(ctx, areas, run, kAssetTable, cpf));
    // Stable sort by I7_0 so in-order overlay follows the records' line numbers, with ties kept in
    // store order.
    std::stable_sort(current.begin(), current.end(), [](const Row& a, const Row& b) {
      return a.NumberOf("I7_0") < b.NumberOf("I7_0");
    });
    if (kind == SmallFileKind::kAssetXml && current.empty()) {
      const std::vector<std::string> question = {
          core::Cp850("Declaração de Bens do CPF " + cpf), core::Cp850("não encontrada! Cria uma nova?")};
      // Without a `confirm` callback, or when it answers no, the import ends as Cancelled and
      // nothing is written.
      if (!confirm || !confirm(question)) return Status::Cancelled("");
    }
    plan.replace[kAssetTable] =
        Overlay(std::move(current), *rows, cpf, kind == SmallFileKind::kAssetText && sub == 1);
  }
  // Set only after the file has been read and accepted, so a rejected file leaves `*lines`
  // unchanged.
  if (lines != nullptr) *lines = read;
  ImportOutcome out;
  out.cpf = cpf;
  DODU_ASSIGN_OR_RETURN(out.report, ApplyPlan(ctx, areas, plan, run));
  out.notes = out.report.notes;
  return out;
}

}  // namespace

Result<ImportOutcome> ImportSmallFile(
    store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& path, SmallFileKind kind,
    const std::string& cpf, int sub,
    const std::function<bool(const std::vector<std::string>&)>& confirm, int* lines) {
  // Without a run, `ApplyPlan` writes at once, outside any grouped run.
  return ImportFileIn(ctx, areas, path, kind, cpf, sub, confirm, lines, nullptr);
}

Counters ImportMarkedSmallFiles(store::OpenerContext& ctx, store::WorkAreas& areas,
                                const std::string& folder, SmallFileKind kind, int sub,
                                const std::vector<ListingEntry>& entries, RunObserver& observer,
                                int* rows) {
  // `*rows` is totalled only as groups become durable, never at write time.
  if (rows != nullptr) *rows = 0;
  // The files are written in one run and decided in groups, as the
  // carry-over decides its taxpayers (held_tables.h): a file counts as
  // imported, and is told, once its group is durable.
  HeldTables run(ctx, areas, GroupedLimits());
  struct Written {
    ListingEntry entry;
    ImportOutcome outcome;
    int read = 0;
  };
  // Keyed by CPF: two files of the same CPF pending in one group keep only the later file's entry.
  std::map<std::string, Written> written;
  // Points at the counters in use when a group turns durable: the per-file counters inside
  // `RunMarked`, then the final ones.
  Counters* counting = nullptr;
  DurableOutcomes outcomes([&](const std::string& cpf) {
    auto it = written.find(cpf);
    if (it == written.end()) return;
    ++counting->converted;
    if (rows != nullptr) *rows += it->second.read;
    observer.Converted(it->second.entry, it->second.outcome);
    written.erase(it);
  });
  run.OnDurable([&outcomes](const std::vector<std::string>& cpfs) { outcomes.Durable(cpfs); });
  // No table stays held while the operator answers.
  auto confirm = [&](const std::vector<std::string>& l) {
    (void)run.Commit();
    return observer.Confirm(l);
  };
  Counters counters = internal::RunMarked(
      entries, observer, core::Cp850("Abandona a importação dos dados? S/N"),
      [&](const ListingEntry& e, Counters& c) {
        counting = &c;
        int read = 0;
        Result<ImportOutcome> r = ImportFileIn(ctx, areas, platform::JoinPath(folder, e.file_name),
                                               kind, e.cpf, sub, confirm, &read, &run);
        if (!r.ok()) {
          // A failed or cancelled file counts as existing; only real failures are reported as
          // refused.
          ++c.existing;
          if (!r.status().IsCancelled()) observer.Refused(e, r.status());
          return;
        }
        written[e.cpf] = {e, std::move(*r), read};
        outcomes.Written(e.cpf);
      });
  // The last group made durable (after an Esc too), then the counters shown
  // with it.
  counting = &counters;
  // Makes the last group durable, even after the operator abandons the run, so its files are
  // counted and reported before the totals are returned.
  internal::EndGroupedRun(run, outcomes, observer, counters, &Counters::existing,
                          [&](const std::string& cpf) { return written[cpf].entry; });
  return counters;
}

Result<int> WriteAccessCodes(store::OpenerContext& ctx, store::WorkAreas& areas,
                             const std::vector<AccessCode>& codes, const LocateFn& locate,
                             const std::function<void(const std::string& cpf)>& not_found) {
  int written = 0;
  // Each code starts from this folder, and the function returns to it at the end.
  const std::string home = ctx.data_folder;
  auto go_to = [&](const std::string& folder) {
    if (ctx.data_folder == folder) return;
    // Switching folders closes the work areas of tables 1 to 21, so no area keeps a table of the
    // previous folder open.
    for (int n = 1; n <= 21; ++n) areas.Close(store::WorkAreaId::OfTable(n));
    ctx.data_folder = folder;
  };
  Status first;
  for (const AccessCode& a : codes) {
    go_to(home);
    Result<Existing> here = ReadExisting(ctx, areas, a.cpf);
    if (!here.ok()) {
      if (first.ok()) first = here.status();
      continue;
    }
    if (!here->registered) {
      // A CPF not registered here is looked up elsewhere by `locate`; without it, or with no
      // answer, `not_found` is called and the code is skipped.
      std::optional<std::string> other = locate ? locate(a.cpf) : std::nullopt;
      if (!other) {
        if (not_found) not_found(a.cpf);
        continue;
      }
      go_to(*other);
    }
    TaxpayerPlan plan;
    plan.cpf = a.cpf;
    plan.register_must_exist = true;
    plan.register_fields.Set("CODACESSO", a.code).Set("SENACESSO", a.password);
    plan.register_fields.Set("VALIDSENA", a.valid);
    Result<ApplyReport> r = ApplyPlan(ctx, areas, plan);
    if (r.ok()) {
      ++written;
    } else if (first.ok()) {
      first = r.status();
    }
  }
  go_to(home);
  // An error is returned only if nothing was written; otherwise the count of written codes hides
  // any failures.
  if (!first.ok() && written == 0) return first;
  return written;
}

}  // namespace dodu::import
