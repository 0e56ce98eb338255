#include "import/internal/lcdpr_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <variant>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "import/internal/convert_util.h"
#include "import/internal/source_text.h"

namespace dodu::import {
namespace {

using internal::Cents;
using internal::TrimBlanks;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

class FieldReader {
 public:
  FieldReader(std::string_view file_name, int line, std::string_view type)
      : file_(file_name), line_(line), type_(type) {}

  int line() const { return line_; }

  Status Damaged(std::string_view detail) const {
    return internal::DamagedFile(file_, line_, type_, detail);
  }

  // Digits only, `width` of them exactly (0: any count), at most `max_digits`
  // significant ones.
  Status CheckDigits(std::string_view f, size_t width, const char* what,
                     size_t max_digits = 12) const {
    if (!internal::AllDigits(f) || (width != 0 && f.size() != width)) {
      return Damaged(std::string("campo ") + what + " não numérico");
    }
    size_t first = f.find_first_not_of('0');
    if (first != std::string_view::npos && f.size() - first > max_digits) {
      return Damaged(std::string("campo ") + what + " fora do limite");
    }
    return Status::Ok();
  }

  // The value of such a number (at most 18 significant digits).
  Result<int64_t> Digits(std::string_view f, size_t width, const char* what,
                         size_t max_digits = 12) const {
    DODU_RETURN_IF_ERROR(CheckDigits(f, width, what, std::min<size_t>(max_digits, 18)));
    int64_t v = 0;
    for (char c : f) v = v * 10 + (c - '0');
    return v;
  }

  Result<core::Date> Date(std::string_view f, const char* what) const {
    if (f.size() != 8 || !internal::AllDigits(f)) return Damaged(std::string("campo ") + what + " sem data");
    const int d = (f[0] - '0') * 10 + (f[1] - '0');
    const int m = (f[2] - '0') * 10 + (f[3] - '0');
    const int y = (f[4] - '0') * 1000 + (f[5] - '0') * 100 + (f[6] - '0') * 10 + (f[7] - '0');
    std::optional<core::Date> date = core::Date::FromYmd(y, m, d);
    if (!date) return Damaged(std::string("campo ") + what + " sem data");
    return *date;
  }

  Status Count(const std::vector<std::string_view>& f, size_t n) const {
    if (f.size() == n) return Status::Ok();
    return Damaged(std::to_string(f.size()) + " campos, esperados " + std::to_string(n));
  }

 private:
  std::string_view file_;
  int line_;
  std::string_view type_;
};

// A text of the file as the tables keep it: accents and the like mapped as
// every import maps them.
std::string Converted(std::string_view s) { return TrimBlanks(core::AjusCar(TrimBlanks(s))); }

// ---- The record layouts: for each record type the fields read, by their
// place after the type (field 0), what each holds and where it goes. A field
// with no target is checked and passed over.

enum class BarKind {
  kText,          // blanks trimmed at both ends
  kConverted,     // letters mapped as the tables keep them, blanks trimmed
  kNumber,        // digits only: `width` of them (0: any count), at most
                  // `max_digits` significant; `decimals` implied decimals
  kNumberOrBlank, // blank, or as kNumber; kept as written
  kDate,          // ddmmyyyy, a real date
  kDateOrBlank,   // blank, or as kDate
  kYearOfDate,    // as kDate; its year kept as text
  kMonthOfYear,   // mmyyyy: the month, 1 to 12 (otherwise damaged with `what`)
  kCode,          // one of `codes` (otherwise damaged with `what`); a flag
                  // target is set when the field is `on`
  kCpf,           // eleven digits, the last two checking the first nine
  kLineCount,     // a number equal to the number of this line, the file's last
};

template <typename T>
using BarTarget = std::variant<std::monostate, std::string T::*, int T::*, int64_t T::*,
                               core::Decimal T::*, core::Date T::*, bool T::*>;

template <typename T>
struct BarField {
  size_t index = 0;
  BarKind kind = BarKind::kText;
  BarTarget<T> target = {};
  const char* what = "";  // the field in the damage text
  size_t width = 0;
  size_t max_digits = 12;
  int decimals = 0;
  std::string_view codes = {};  // kCode: the values allowed, ',' between them; empty: any
  std::string_view on = {};     // kCode: the value that sets the flag
};

// The makers of the fields of a record read into a T.
template <typename T>
struct Bar {
  using F = BarField<T>;
  static F Text(size_t i, std::string T::*t) { return {i, BarKind::kText, t}; }
  static F Converted(size_t i, std::string T::*t) { return {i, BarKind::kConverted, t}; }
  static F Number(size_t i, const char* what, size_t width, int T::*t) {
    return {i, BarKind::kNumber, t, what, width};
  }
  static F Number(size_t i, const char* what, size_t width, int64_t T::*t) {
    return {i, BarKind::kNumber, t, what, width};
  }
  static F Number(size_t i, const char* what, size_t width, core::Decimal T::*t,
                  size_t max_digits = 12) {
    return {i, BarKind::kNumber, t, what, width, max_digits};
  }
  // Digits kept as written.
  static F Number(size_t i, const char* what, size_t width, std::string T::*t,
                  size_t max_digits) {
    return {i, BarKind::kNumber, t, what, width, max_digits};
  }
  // A number of `width` digits, two of them implied decimals.
  static F Cents(size_t i, const char* what, size_t width, core::Decimal T::*t) {
    return {i, BarKind::kNumber, t, what, width, 12, 2};
  }
  // Checked only.
  static F Digits(size_t i, const char* what, size_t width, size_t max_digits) {
    return {i, BarKind::kNumber, {}, what, width, max_digits};
  }
  static F NumberOrBlank(size_t i, const char* what, size_t width, std::string T::*t,
                         size_t max_digits = 12) {
    return {i, BarKind::kNumberOrBlank, t, what, width, max_digits};
  }
  static F Date(size_t i, const char* what, core::Date T::*t) { return {i, BarKind::kDate, t, what}; }
  static F Kind(size_t i, const char* what, BarKind kind, BarTarget<T> t = {}, size_t width = 0) {
    return {i, kind, t, what, width};
  }
  static F Code(size_t i, const char* what, std::string_view codes, bool T::*t = nullptr,
                std::string_view on = {}) {
    F f{i, BarKind::kCode, {}, what};
    if (t != nullptr) f.target = t;
    f.codes = codes;
    f.on = on;
    return f;
  }
};

bool AmongCodes(std::string_view v, std::string_view codes) {
  for (size_t start = 0;;) {
    const size_t comma = codes.find(',', start);
    if (codes.substr(start, comma - start) == v) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

template <typename T, typename V>
void Put(T& out, const BarTarget<T>& target, V value) {
  if (const auto* m = std::get_if<V T::*>(&target)) out.*(*m) = std::move(value);
}

// A kNumber field into its target: an int, a 64-bit integer, a Decimal (a
// value beyond the Decimal's range is a damaged field, not an overflow), the
// digits as written, or nothing (checked only).
template <typename T>
Status PutNumber(T& out, const BarField<T>& f, std::string_view v, const FieldReader& r) {
  if (std::holds_alternative<std::monostate>(f.target) ||
      std::holds_alternative<std::string T::*>(f.target)) {
    DODU_RETURN_IF_ERROR(r.CheckDigits(v, f.width, f.what, f.max_digits));
    Put(out, f.target, std::string(v));
    return Status::Ok();
  }
  DODU_ASSIGN_OR_RETURN(int64_t n, r.Digits(v, f.width, f.what, f.max_digits));
  Put(out, f.target, static_cast<int>(n));
  Put(out, f.target, n);
  if (const auto* m = std::get_if<core::Decimal T::*>(&f.target)) {
    int64_t unit = 1;  // the Decimal's units in one unit of the last digit
    for (int places = f.decimals; places < core::Decimal::kPlaces; ++places) unit *= 10;
    if (n > INT64_MAX / unit) return r.Damaged(std::string("campo ") + f.what + " fora do limite");
    out.*(*m) = core::Decimal::FromUnits(n * unit);
  }
  return Status::Ok();
}

// Reads the fields of `layout` from the record's fields `a` into `out`, in
// the order of the table (the first damaged field is the one reported).
template <typename T>
Status ReadFields(T& out, std::span<const BarField<T>> layout,
                  const std::vector<std::string_view>& a, const FieldReader& r) {
  for (const BarField<T>& f : layout) {
    const std::string_view v = a[f.index];
    switch (f.kind) {
      case BarKind::kText:
        Put(out, f.target, TrimBlanks(v));
        break;
      case BarKind::kConverted:
        Put(out, f.target, Converted(v));
        break;
      case BarKind::kNumber:
        DODU_RETURN_IF_ERROR(PutNumber(out, f, v, r));
        break;
      case BarKind::kNumberOrBlank:
        if (!v.empty()) DODU_RETURN_IF_ERROR(r.CheckDigits(v, f.width, f.what, f.max_digits));
        Put(out, f.target, std::string(v));
        break;
      case BarKind::kDate: {
        DODU_ASSIGN_OR_RETURN(core::Date d, r.Date(v, f.what));
        Put(out, f.target, d);
        break;
      }
      case BarKind::kDateOrBlank:
        if (!v.empty()) DODU_RETURN_IF_ERROR(r.Date(v, f.what).status());
        break;
      case BarKind::kYearOfDate: {
        DODU_ASSIGN_OR_RETURN(core::Date d, r.Date(v, f.what));
        Put(out, f.target, std::to_string(d.year()));
        break;
      }
      case BarKind::kMonthOfYear: {
        DODU_ASSIGN_OR_RETURN(int64_t mmyyyy, r.Digits(v, f.width, f.what));
        const int month = static_cast<int>(mmyyyy / 10000);
        if (month < 1 || month > 12) return r.Damaged(f.what);
        Put(out, f.target, month);
        break;
      }
      case BarKind::kCode:
        if (!f.codes.empty() && !AmongCodes(v, f.codes)) return r.Damaged(f.what);
        Put(out, f.target, v == f.on);
        break;
      case BarKind::kCpf:
        if (v.size() != 11 || !internal::AllDigits(v) ||
            core::CpfDigits(v.substr(0, 9)) != std::string(v.substr(9))) {
          return r.Damaged(f.what);
        }
        Put(out, f.target, std::string(v));
        break;
      case BarKind::kLineCount: {
        DODU_ASSIGN_OR_RETURN(int64_t count, r.Digits(v, f.width, f.what));
        if (count != r.line()) return r.Damaged(std::string(f.what) + " diferente da lida");
        break;
      }
    }
  }
  return Status::Ok();
}

// 0000, 0010, 0030: the taxpayer (the street's first word is its type).
using HeadBar = Bar<LcdprFile>;
const BarField<LcdprFile> k0000[] = {
    HeadBar::Code(1, "campo 2 diferente de LCDPR", "LCDPR"),
    HeadBar::Kind(3, "CPF", BarKind::kCpf, &LcdprFile::cpf),
    HeadBar::Converted(4, &LcdprFile::name),
    HeadBar::Code(5, "situação especial", "0,2,3"),
    HeadBar::Kind(7, "data da situação", BarKind::kDateOrBlank),
    HeadBar::Kind(8, "data inicial", BarKind::kDate),
    HeadBar::Kind(9, "data final", BarKind::kYearOfDate, &LcdprFile::year),
};
const BarField<LcdprFile> k0010[] = {
    HeadBar::Code(1, "forma de apuração", "1,2", &LcdprFile::result_20_percent, "2"),
};
const BarField<LcdprFile> k0030[] = {
    HeadBar::Converted(1, &LcdprFile::address),
    HeadBar::Text(2, &LcdprFile::number),
    HeadBar::Converted(3, &LcdprFile::complement),
    HeadBar::Converted(4, &LcdprFile::district),
    HeadBar::Text(5, &LcdprFile::uf),
    HeadBar::NumberOrBlank(6, "município", 0, &LcdprFile::municipality_code),
    HeadBar::NumberOrBlank(7, "CEP", 8, &LcdprFile::cep),
    HeadBar::Text(8, &LcdprFile::phone),
    HeadBar::Text(9, &LcdprFile::email),
};

// 0040: a property.
using PropertyBar = Bar<LcdprFileProperty>;
const BarField<LcdprFileProperty> k0040[] = {
    PropertyBar::Number(1, "imóvel", 3, &LcdprFileProperty::number),
    PropertyBar::Code(2, "país", "", &LcdprFileProperty::brazil, "BR"),
    PropertyBar::Text(4, &LcdprFileProperty::cafir),
    PropertyBar::Text(5, &LcdprFileProperty::caepf),
    PropertyBar::Text(6, &LcdprFileProperty::state_registration),
    PropertyBar::Converted(7, &LcdprFileProperty::name),
    PropertyBar::Converted(8, &LcdprFileProperty::address),
    PropertyBar::Text(9, &LcdprFileProperty::address_number),
    PropertyBar::Converted(10, &LcdprFileProperty::complement),
    PropertyBar::Converted(11, &LcdprFileProperty::district),
    PropertyBar::Text(12, &LcdprFileProperty::uf),
    PropertyBar::Text(13, &LcdprFileProperty::municipality_code),
    PropertyBar::Number(14, "CEP", 8, &LcdprFileProperty::cep),
    PropertyBar::Number(15, "condição", 1, &LcdprFileProperty::condition),
    PropertyBar::Cents(16, "participação", 5, &LcdprFileProperty::share),
};

// 0045: a third party of the property just read: its number first, checked
// against that property before the rest is read.
struct ThirdPartyLine : LcdprThirdParty {
  int64_t property = 0;
};
using ThirdPartyBar = Bar<ThirdPartyLine>;
const BarField<ThirdPartyLine> k0045Property[] = {
    ThirdPartyBar::Number(1, "imóvel", 3, &ThirdPartyLine::property),
};
const BarField<ThirdPartyLine> k0045[] = {
    ThirdPartyBar::Number(2, "condição", 1, &ThirdPartyLine::condition),
    ThirdPartyBar::Number(3, "CPF/CNPJ", 0, &ThirdPartyLine::id, 14),
    ThirdPartyBar::Converted(4, &ThirdPartyLine::name),
    ThirdPartyBar::Cents(5, "participação", 5, &ThirdPartyLine::share),
};

// 0050: an account.
using AccountBar = Bar<LcdprFileAccount>;
const BarField<LcdprFileAccount> k0050[] = {
    AccountBar::Number(1, "conta", 3, &LcdprFileAccount::code),
    AccountBar::Text(3, &LcdprFileAccount::bank_number),
    AccountBar::Converted(4, &LcdprFileAccount::bank_name),
    AccountBar::Number(5, "agência", 4, &LcdprFileAccount::branch),
    AccountBar::Number(6, "conta", 16, &LcdprFileAccount::account, 16),
};

// Q100: a cash-book entry; its value is the receipt or the expense, as its
// kind says. The balance is not kept, but a damaged one is a damaged file.
struct EntryLine : LcdprFileEntry {
  core::Decimal receipt, expense_value;
};
using EntryBar = Bar<EntryLine>;
const BarField<EntryLine> kQ100[] = {
    EntryBar::Date(1, "data", &EntryLine::date),
    EntryBar::Number(2, "imóvel", 3, &EntryLine::property),
    EntryBar::Number(3, "conta", 3, &EntryLine::account),
    EntryBar::Text(4, &EntryLine::document_number),
    EntryBar::Number(5, "tipo do documento", 1, &EntryLine::document_kind),
    EntryBar::Converted(6, &EntryLine::description),
    EntryBar::NumberOrBlank(7, "CPF/CNPJ", 0, &EntryLine::participant, 14),
    EntryBar::Code(8, "tipo do lançamento", "1,2", &EntryLine::expense, "2"),
    EntryBar::Cents(9, "receita", 19, &EntryLine::receipt),
    EntryBar::Cents(10, "despesa", 19, &EntryLine::expense_value),
    EntryBar::Digits(11, "saldo", 19, 19),
    EntryBar::Code(12, "natureza do saldo", "P,N"),
};

// Q200: the totals of a month; the result is checked only.
struct MonthLine {
  int month = 0;
  core::Decimal receipts, expenses;
};
using MonthBar = Bar<MonthLine>;
const BarField<MonthLine> kQ200[] = {
    MonthBar::Kind(1, "mês", BarKind::kMonthOfYear, &MonthLine::month, 6),
    MonthBar::Cents(2, "receitas", 19, &MonthLine::receipts),
    MonthBar::Cents(3, "despesas", 19, &MonthLine::expenses),
    MonthBar::Digits(4, "resultado", 19, 19),
    MonthBar::Code(5, "natureza do resultado", "P,N"),
};

// 9999: the accountant, and the line count.
const BarField<LcdprFile> k9999[] = {
    HeadBar::Converted(1, &LcdprFile::accountant_name),
    HeadBar::Text(2, &LcdprFile::accountant_id),
    HeadBar::Text(3, &LcdprFile::accountant_crc),
    HeadBar::Text(4, &LcdprFile::accountant_email),
    HeadBar::Text(5, &LcdprFile::accountant_phone),
    HeadBar::Kind(6, "quantidade de linhas", BarKind::kLineCount),
};

using LineFields = std::vector<std::string_view>;

Status ReadHead(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  return ReadFields<LcdprFile>(out, k0000, a, r);
}
Status ReadRegime(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  return ReadFields<LcdprFile>(out, k0010, a, r);
}
Status ReadAddress(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(ReadFields<LcdprFile>(out, k0030, a, r));
  const std::string street = std::move(out.address);
  const size_t blank = street.find(' ');
  out.street_type = blank == std::string::npos ? std::string() : street.substr(0, blank);
  out.address = blank == std::string::npos ? street : TrimBlanks(street.substr(blank + 1));
  return Status::Ok();
}
Status ReadProperty(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(ReadFields<LcdprFileProperty>(out.properties.emplace_back(), k0040, a, r));
  return Status::Ok();
}
Status ReadThirdParty(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  ThirdPartyLine t;
  DODU_RETURN_IF_ERROR(ReadFields<ThirdPartyLine>(t, k0045Property, a, r));
  if (out.properties.empty() || out.properties.back().number != t.property) {
    return r.Damaged("imóvel sem registro 0040");
  }
  DODU_RETURN_IF_ERROR(ReadFields<ThirdPartyLine>(t, k0045, a, r));
  out.properties.back().third_parties.push_back(std::move(static_cast<LcdprThirdParty&>(t)));
  return Status::Ok();
}
Status ReadAccount(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  return ReadFields<LcdprFileAccount>(out.accounts.emplace_back(), k0050, a, r);
}
Status ReadEntry(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  EntryLine e;
  DODU_RETURN_IF_ERROR(ReadFields<EntryLine>(e, kQ100, a, r));
  e.value = e.expense ? e.expense_value : e.receipt;
  out.entries.push_back(std::move(static_cast<LcdprFileEntry&>(e)));
  return Status::Ok();
}
Status ReadMonth(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  MonthLine m;
  DODU_RETURN_IF_ERROR(ReadFields<MonthLine>(m, kQ200, a, r));
  out.month_receipts[m.month - 1] = m.receipts;
  out.month_expenses[m.month - 1] = m.expenses;
  out.month_given[m.month - 1] = true;
  return Status::Ok();
}
Status ReadEnd(LcdprFile& out, const LineFields& a, const FieldReader& r) {
  return ReadFields<LcdprFile>(out, k9999, a, r);
}

// The record types: the opening three (rank 0: only at their place in the
// opening), then the blocks in their order, each with its number of fields.
struct LcdprRecord {
  std::string_view type;
  int rank;
  size_t fields;
  Status (*read)(LcdprFile&, const LineFields&, const FieldReader&);
};
constexpr LcdprRecord kRecords[] = {
    {"0000", 0, 10, ReadHead},      {"0010", 0, 2, ReadRegime},    {"0030", 0, 10, ReadAddress},
    {"0040", 4, 17, ReadProperty},  {"0045", 4, 6, ReadThirdParty}, {"0050", 5, 7, ReadAccount},
    {"Q100", 6, 13, ReadEntry},     {"Q200", 7, 6, ReadMonth},     {"9999", 8, 7, ReadEnd},
};

const LcdprRecord* FindRecord(std::string_view type) {
  for (const LcdprRecord& rec : kRecords) {
    if (rec.type == type) return &rec;
  }
  return nullptr;
}

Status ReadRecord(LcdprFile& out, const LcdprRecord& rec, const LineFields& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, rec.fields));
  return rec.read(out, a, r);
}

}  // namespace

LcdprFirstLine ReadLcdprFirstLine(std::string_view line) {
  LcdprFirstLine out;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.substr(0, 5) != "0000|" || line.size() < 28) return out;
  const std::string_view cpf = line.substr(16, 11);
  if (!internal::AllDigits(cpf)) return out;
  out.cpf = std::string(cpf);
  const size_t end = line.find('|', 28);
  out.name = Converted(line.substr(28, end == std::string_view::npos ? end : end - 28));
  if (line.size() >= 4 && internal::AllDigits(line.substr(line.size() - 4))) {
    out.year = std::string(line.substr(line.size() - 4));
  }
  return out;
}

Result<LcdprFile> ParseLcdprFile(std::string_view file_name, std::string_view bytes) {
  LcdprFile out;
  out.file_name = std::string(file_name);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      // The last record without its line end: the file was cut.
      const int n = static_cast<int>(lines.size()) + 1;
      return FieldReader(file_name, n, bytes.substr(start, 4)).Damaged("linha sem fim");
    }
    std::string_view l = bytes.substr(start, lf - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    start = lf + 1;
  }
  std::vector<std::vector<std::string_view>> fields;
  for (std::string_view l : lines) fields.push_back(Fields(l));
  static constexpr const char* kOpening[] = {"0000", "0010", "0030", "0040"};
  for (int i = 0; i < 4; ++i) {
    if (i >= static_cast<int>(fields.size())) {
      return FieldReader(file_name, i + 1, kOpening[i]).Damaged("fim do arquivo");
    }
    const std::string_view type = fields[i][0];
    if (type != kOpening[i]) {
      return FieldReader(file_name, i + 1, type).Damaged(std::string("esperado ") + kOpening[i]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    const FieldReader r(file_name, i + 1, kOpening[i]);
    DODU_RETURN_IF_ERROR(ReadRecord(out, *FindRecord(kOpening[i]), fields[i], r));
  }
  int rank = 4;
  bool ended = false;
  for (size_t i = 3; i < fields.size(); ++i) {
    const std::vector<std::string_view>& a = fields[i];
    const FieldReader r(file_name, static_cast<int>(i) + 1, a[0]);
    const LcdprRecord* rec = FindRecord(a[0]);
    if (ended) return r.Damaged("registro depois do 9999");
    if (rec == nullptr || rec->rank == 0) return r.Damaged("registro desconhecido");
    if (rec->rank < rank) return r.Damaged("fora de ordem");
    rank = rec->rank;
    DODU_RETURN_IF_ERROR(ReadRecord(out, *rec, a, r));
    ended = a[0] == "9999";
  }
  if (!ended) {
    const int n = static_cast<int>(fields.size());
    return FieldReader(file_name, n, fields.back()[0]).Damaged("falta o registro 9999");
  }
  out.lines = static_cast<int>(fields.size());
  return out;
}

TaxpayerPlan ConvertLcdpr(const LcdprFile& file, const MunicipalityNameFn& municipality) {
  TaxpayerPlan plan;
  plan.cpf = file.cpf;
  plan.name = file.name;
  plan.register_new_fields.Set("NOMECONTR", file.name);
  Row& address = plan.register_address_fields;
  address.Set("TIPOEND", file.street_type)
      .Set("ENDERECO", file.address)
      .Set("NUMERO", file.number)
      .Set("COMPLEM", file.complement)
      .Set("BAIRRO", file.district)
      .Set("UF", file.uf)
      .Set("CEP", file.cep)
      .Set("EMAIL", file.email)
      .Set("TEMRURAL", std::string("S"))
      .Set("ATV_BRASIL", std::string("S"));
  if (!file.municipality_code.empty() && municipality) {
    if (std::string name = municipality(file.municipality_code); !name.empty()) {
      address.Set("MUNICIPIO", name);
    }
  }

  std::vector<Row>& properties = plan.replace[kRuralPropertyTable];
  std::string last_brazil = "S";
  for (const LcdprFileProperty& p : file.properties) {
    Row row;
    last_brazil = p.brazil ? "S" : "N";
    std::string district = p.district;
    if (!p.municipality_code.empty() && municipality) {
      if (std::string name = municipality(p.municipality_code); !name.empty()) district = name;
    }
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", last_brazil)
        .Set("I2R_00", core::Decimal::FromInt(p.number))
        .Set("I2R_03", p.cafir)
        .Set("CAEPF", p.caepf)
        .Set("INSCR_ES", p.state_registration)
        .Set("I2R_01", p.name)
        .Set("I2R_06", p.address)
        .Set("NUM_IMR", p.address_number)
        .Set("COMP_IMR", p.complement)
        .Set("DISTR_IMR", district)
        .Set("UF_IMR", p.uf)
        .Set("CODM_IMR", p.municipality_code)
        .Set("CEP_IMR", p.cep)
        .Set("I2R_05", core::Decimal::FromInt(p.condition))
        .Set("I2R_04", p.share);
    if (p.third_parties.empty()) {
      properties.push_back(std::move(row));
      continue;
    }
    // One copy of the property per third party.
    for (const LcdprThirdParty& t : p.third_parties) {
      Row copy = row;
      copy.Set("TIPO_CONTR", core::Decimal::FromInt(t.condition))
          .Set("CPFPJ_CONT", TrimBlanks(core::PoePonto(t.id, 0)))
          .Set("NOME_CONTR", t.name)
          .Set("PERC_CONTR", t.share);
      properties.push_back(std::move(copy));
    }
  }

  std::vector<Row>& accounts = plan.replace[kRuralBankTable];
  for (const LcdprFileAccount& a : file.accounts) {
    Row row;
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", last_brazil)
        .Set("COD_CONTA", core::Decimal::FromInt(a.code))
        .Set("NRO_BANCO", a.bank_number)
        .Set("NOM_BANCO", a.bank_name)
        .Set("NRO_AGENC", a.branch)
        .Set("NRO_CONTA", a.account)
        .Set("PAIS_CTA", std::string("BR"));
    accounts.push_back(std::move(row));
  }

  std::vector<Row>& entries = plan.replace[kRuralLedgerTable];
  for (const LcdprFileEntry& e : file.entries) {
    Row row;
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", std::string("S"))
        .Set("DT_LC", e.date)
        .Set("NROIMO", core::Decimal::FromInt(e.property))
        .Set("COD_CONTA", core::Decimal::FromInt(e.account))
        .Set("NUM_DOC", e.document_number)
        .Set("TIPODOC", core::Decimal::FromInt(e.document_kind))
        .Set("DESCR", e.description)
        .Set("ID_PARTIC", TrimBlanks(core::PoePonto(e.participant, 0)))
        .Set("TIPOCR", std::string(e.expense ? "D" : "C"))
        .Set("VALOR", e.value);
    entries.push_back(std::move(row));
  }

  TaxpayerPlan::RecordUpdate& result = plan.update[kRuralResultTable].emplace_back();
  result.match_field = "ATV_BRASIL";
  result.match_value = "S";
  for (int m = 0; m < 12; ++m) {
    if (!file.month_given[m]) continue;
    char r[16], d[16];
    std::snprintf(r, sizeof r, "I3_%02dOR", m + 1);
    std::snprintf(d, sizeof d, "I3_%02dOD", m + 1);
    result.fields.Set(r, file.month_receipts[m]).Set(d, file.month_expenses[m]);
  }
  result.fields.Set("NOME_CONT", file.accountant_name)
      .Set("CPFCNPJ_CO", TrimBlanks(core::PoePonto(file.accountant_id, 0)))
      .Set("CRC_CONT", file.accountant_crc)
      .Set("EMAIL_CONT", file.accountant_email)
      .Set("FONE_CONT", file.accountant_phone)
      .Set("OPT_20", std::string(file.result_20_percent ? "S" : "N"))
      .Set("TIPO_LANCA", core::Decimal::FromInt(2));
  return plan;
}

}  // namespace dodu::import
