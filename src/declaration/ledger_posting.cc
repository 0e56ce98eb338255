/*
 * Posts ledger entries into a taxpayer's rows held in memory and checks typed entries.
 * PostLedgerEntries walks the entries and looks each untransferred one up through the caller's
 * lookup. PostOne then dispatches by the account's page. Each page's poster does one of three
 * things: it finds a matching income or payment row and overwrites a field, it appends a new row,
 * or it sets a field of the declaration record. The static maps turn page lines into field names.
 * The typing and month checks only judge an entry and write nothing.
 */
#include "declaration/ledger_posting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "core/id_format.h"
#include "declaration/internal/values.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using import::Row;
using internal::TrimBlanks;

// Comparison key, so that matches ignore case and surrounding blanks; the unsigned char cast keeps
// toupper defined for cp850 bytes above 127.
std::string Key(const std::string& s) {
  std::string t = TrimBlanks(s);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// Two-digit field suffix, e.g. 3 gives "03"; callers pass only 1..12 (via Months), which fits the
// three-byte buffer.
std::string Month(int mm) {
  char b[3];
  std::snprintf(b, sizeof b, "%02d", mm);
  return b;
}

// The field a page-1 line sets.
const std::map<int, std::string>& CompanyFields() {
  static const std::map<int, std::string> m = {{4, "I1_4"},  {5, "I1_5"},  {6, "I1_6"},
                                               {7, "I1_7"},  {8, "I1_39"}, {9, "I1_19"},
                                               {10, "I1_20"}};
  return m;
}

// Page 2: the kind of each line and the fixed names of lines 4 and 5.
struct IndividualLine {
  const char* kind;
  const char* name;  // nullptr: the entry's source name
};
const std::map<int, IndividualLine>& IndividualLines() {
  static const std::map<int, IndividualLine> m = {{1, {"F", nullptr}},
                                                  {2, {"E", nullptr}},
                                                  {3, {"L", nullptr}},
                                                  {4, {"P", "Carne do INSS"}},
                                                  {5, {"I", "Receita Federal"}}};
  return m;
}

// Page 3: the lines that set a field of table 01, and those that add a line.
const std::map<int, std::string>& ExemptDeclarationFields() {
  static const std::map<int, std::string> m = {
      {2, "I3_02"}, {21, "I3_21"}, {22, "I3_22"}, {23, "I3_23"}};
  return m;
}
const std::map<std::string, std::string>& ExemptGainFields() {
  static const std::map<std::string, std::string> m = {
      {"5041", "I3_04GCPV"}, {"5042", "I3_04UNIC"}, {"5043", "I3_04REDU"}, {"5044", "I3_04EXTR"}};
  return m;
}
const std::map<int, std::string>& ExemptLineFields() {
  static const std::map<int, std::string> m = {
      {1, "I1_29"},  {3, "I1_30"},  {5, "I1_15"},  {6, "I1_17"},  {7, "I1_18"},  {8, "I1_37"},
      {9, "I1_16"},  {10, "I1_23"}, {12, "I1_31"}, {13, "I1_13"}, {14, "I1_14"}, {15, "I1_24"},
      {16, "I1_25"}, {17, "I1_26"}, {18, "I1_27"}, {19, "I1_28"}, {24, "I1_9"}};
  return m;
}
const std::map<int, std::string>& ExclusiveLineFields() {
  static const std::map<int, std::string> m = {
      {4, "I1_38"}, {8, "I1_32"}, {9, "I1_33"}, {10, "I1_34"}};
  return m;
}
const std::map<int, std::string>& CalculationFields() {
  static const std::map<int, std::string> m = {{31, "I13_31"}, {32, "I13_32"}};
  return m;
}

// The months an entry spreads over: from .. to, the month to taken as the
// month from when smaller, December at most.
std::pair<int, int> Months(const LedgerEntry& e) {
  // Worked cases: from 0 becomes 1 and from 14 becomes 12; with from 3, a to of 0 becomes 3 (one
  // month) and a to of 15 becomes 12.
  const int from = std::clamp(e.month_from, 1, 12);
  const int to = std::clamp(std::max(e.month_to, from), from, 12);
  return {from, to};
}

// Puts `value` into `field`mm for the entry's months and makes `field` the
// sum of the twelve.
void Spread(Row& r, const std::string& field, const LedgerEntry& e) {
  // Only the entry's months are overwritten, and the total sums all twelve. Example: an earlier
  // entry put 100 in months 01..03 and this one puts 50 in 03..04; the months are 100, 100, 50, 50
  // and the total is 300.
  const auto [from, to] = Months(e);
  for (int mm = from; mm <= to; ++mm) r.Set(field + Month(mm), e.value);
  Decimal sum;
  for (int mm = 1; mm <= 12; ++mm) sum += r.NumberOf(field + Month(mm));
  r.Set(field, sum);
}

// The returned reference points into the vector and holds only until the next append; each caller
// finishes with it before adding another row.
Row& NewRow(std::vector<Row>& rows, const std::string& cpf) {
  rows.emplace_back();
  rows.back().Set("CPF", cpf);
  return rows.back();
}

// A company-like income line (pages 1, 3 and 4): the holder by the
// dependant's CPF, the payer's name and number.
void Holder(Row& r, const LedgerEntry& e) {
  // Without a dependant's CPF the kind is "J" and I1_8 is left as it stands; with one the kind is
  // "D" and I1_8 takes the CPF.
  const std::string dep = TrimBlanks(e.dependant_cpf);
  r.Set("I1_1", std::string(dep.empty() ? "J" : "D"));
  if (!dep.empty()) r.Set("I1_8", dep);
  r.Set("I1_2", TrimBlanks(e.source));
  r.Set("I1_3", TrimBlanks(core::ContaPonto(TrimBlanks(e.number))));
}

void PostCompany(const LedgerAccount& a, const LedgerEntry& e, LedgerBooks& b) {
  auto field = CompanyFields().find(a.line);
  if (field == CompanyFields().end()) return;
  const std::string dep = TrimBlanks(e.dependant_cpf);
  const std::string kind = dep.empty() ? "J" : "D";
  const std::string number = Key(core::ContaPonto(TrimBlanks(e.number)));
  // Two dependants paid by one employer have a line each: the dependant's
  // CPF is part of the match.
  Row* line = nullptr;
  // The first line with the same kind and normalised number wins; for "D" the dependant must also
  // match. Holder rewrites its name and number, and the field is overwritten, not added to, so a
  // second entry on the same line replaces the first's value.
  for (Row& r : b.income) {
    if (Key(r.TextOf("I1_1")) == kind && Key(r.TextOf("I1_3")) == number &&
        (kind == "J" || TrimBlanks(r.TextOf("I1_8")) == dep)) {
      line = &r;
      break;
    }
  }
  if (line == nullptr) line = &NewRow(b.income, b.cpf);
  Holder(*line, e);
  line->Set(field->second, e.value);
}

void PostIndividual(const LedgerAccount& a, const LedgerEntry& e, LedgerBooks& b) {
  auto spec = IndividualLines().find(a.line);
  if (spec == IndividualLines().end()) return;
  const std::string kind = spec->second.kind;
  const std::string name = spec->second.name != nullptr ? spec->second.name : TrimBlanks(e.source);
  // An account asking for a CPF posts to the dependant's line; without a
  // dependant's CPF the line is the holder's (a line of no one otherwise).
  const std::string dep = a.asks_cpf ? TrimBlanks(e.dependant_cpf) : "";
  const std::string holder = dep.empty() ? "S" : "N";
  Row* line = nullptr;
  for (Row& r : b.income) {
    if (Key(r.TextOf("I1_1")) == kind && Key(r.TextOf("I1_2")) == Key(name) &&
        (Key(r.TextOf("I1_11")) == "N" ? "N" : "S") == holder &&
        (holder == "S" || TrimBlanks(r.TextOf("I1_8")) == dep)) {
      line = &r;
      break;
    }
  }
  // Only a new line gets kind, name, holder flag and dependant; a matched line changes only in its
  // months and total.
  if (line == nullptr) {
    line = &NewRow(b.income, b.cpf);
    line->Set("I1_1", kind).Set("I1_2", name).Set("I1_11", holder);
    if (!dep.empty()) line->Set("I1_8", dep);
  }
  Spread(*line, "I1_4", e);
}

void PostNewLine(const std::map<int, std::string>& fields, const LedgerAccount& a,
                 const LedgerEntry& e, LedgerBooks& b) {
  auto field = fields.find(a.line);
  if (field == fields.end()) return;
  // Every entry here appends its own line and never merges with an earlier one.
  Row& r = NewRow(b.income, b.cpf);
  Holder(r, e);
  r.Set(field->second, e.value);
  if (field->second == "I1_9" || field->second == "I1_34")
    r.Set("I1_35", TrimBlanks(e.description));
}

void PostExempt(const LedgerAccount& a, const LedgerEntry& e, LedgerBooks& b) {
  if (auto f = ExemptDeclarationFields().find(a.line); f != ExemptDeclarationFields().end()) {
    b.declaration.Set(f->second, e.value);
    return;
  }
  if (a.line == 4) {
    if (auto f = ExemptGainFields().find(TrimBlanks(a.code)); f != ExemptGainFields().end()) {
      b.declaration.Set(f->second, e.value);
    }
    return;
  }
  PostNewLine(ExemptLineFields(), a, e, b);
}

// Page 6; false when the entry names a dependant who is not one.
bool PostPayment(const LedgerAccount& a, const LedgerEntry& e, LedgerBooks& b,
                 PostingReport& report) {
  int person = 0;
  const std::string dep = TrimBlanks(e.dependant_cpf);
  if (a.line < 37 && !dep.empty()) {
    // An empty dependant list and an unmatched CPF are refused with different messages; either way
    // nothing is written.
    if (b.dependants.empty()) {
      report.messages.push_back(kNoDependants);
      return false;
    }
    auto it = std::find_if(b.dependants.begin(), b.dependants.end(),
                           [&](const Row& d) { return TrimBlanks(d.TextOf("CPFDEPEN")) == dep; });
    if (it == b.dependants.end()) {
      report.messages.push_back(kUnknownDependant);
      return false;
    }
    person = static_cast<int>(it->NumberOf("NRODEPEN").ToScaled(0));
  }
  const std::string number = a.line == 50 ? "" : TrimBlanks(core::ContaPonto(TrimBlanks(e.number)));
  Row* pay = nullptr;
  for (Row& r : b.payments) {
    if (Key(r.TextOf("I6_2")) == Key(number)) {
      pay = &r;
      break;
    }
  }
  if (pay == nullptr) pay = &NewRow(b.payments, b.cpf);
  pay->Set("I6_1", TrimBlanks(e.source));
  if (a.line != 50) pay->Set("I6_2", number);
  pay->Set("I6_3", Decimal::FromInt(a.line)).Set("I6_6", Decimal::FromInt(person));
  // A month from of 0 (allowed from page 6 up) sets the total directly and leaves the monthly
  // fields untouched.
  if (e.month_from == 0) {
    pay->Set("I6_4", e.value);
  } else {
    Spread(*pay, "I6_4", e);
  }
  return true;
}

// Posts one entry; false when it was refused (not counted).
bool PostOne(const LedgerAccount& a, const LedgerEntry& e, LedgerBooks& b, PostingReport& report) {
  // Pages without a case, and lines missing from a page's map, post nothing but are counted.
  switch (a.page) {
    case 1:
      PostCompany(a, e, b);
      return true;
    case 2:
      PostIndividual(a, e, b);
      return true;
    case 3:
      PostExempt(a, e, b);
      return true;
    case 4:
      PostNewLine(ExclusiveLineFields(), a, e, b);
      return true;
    case 6:
      return PostPayment(a, e, b, report);
    case 13:
      if (auto f = CalculationFields().find(a.line); f != CalculationFields().end()) {
        b.declaration.Set(f->second, e.value);
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

// Entries already transferred are skipped and not counted. Refused entries are still marked
// transferred, so a later run does not retry them. Example: three new entries on a title account,
// an unknown dependant and page 1 give count 2 and one message.
PostingReport PostLedgerEntries(const AccountLookup& accounts, std::vector<LedgerEntry>& entries,
                                LedgerBooks& books) {
  PostingReport report;
  for (LedgerEntry& e : entries) {
    if (e.transferred) continue;
    std::optional<LedgerAccount> a = accounts(TrimBlanks(e.account));
    bool counted = true;
    if (a && a->detail) counted = PostOne(*a, e, books, report);
    e.transferred = true;
    if (counted) ++report.count;
  }
  return report;
}

std::string PostedText(int count) {
  char n[8];
  // %3d pads with spaces, not zeros: 1 gives "Feito   1 lancamento" and 0 gives "Feito   0
  // lancamento".
  std::snprintf(n, sizeof n, "%3d", count);
  return std::string(count > 1 ? "Feitos " : "Feito ") + n +
         (count > 1 ? " lancamentos" : " lancamento");
}

bool ValidMonthFrom(int month, int page) {
  // Month 0 passes only for pages 6 and up.
  if (month == 0) return page > 5;
  return month >= 1 && month <= 12;
}

bool ValidMonthTo(int month_to, int month_from) {
  // 0 means not filled; otherwise, e.g. from 3, a to of 2 or 13 fails and 3..12 passes.
  if (month_to == 0) return true;
  return month_to >= month_from && month_to <= 12;
}

std::optional<std::string> CheckLedgerEntry(const LedgerAccount& a, const LedgerEntry& e) {
  if ((a.asks_cpf || a.asks_cnpj) && TrimBlanks(e.number).empty() && a.page != 2) return kNoNumber;
  if (a.asks_months && e.month_from == 0 && a.page < 5 && !(a.page == 2 && a.line == 6)) {
    return kNoMonth;
  }
  if (e.value.IsZero()) return kNoValue;
  if (a.asks_source && TrimBlanks(e.source).empty()) return kNoSource;
  if (a.asks_note && TrimBlanks(e.description).empty()) return kNoNote;
  return std::nullopt;
}

}  // namespace dodu::declaration
