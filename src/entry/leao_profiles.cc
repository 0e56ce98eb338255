#include "entry/leao_profiles.h"

#include <cctype>

#include "core/codepage.h"
#include "core/ids.h"
#include "entry/internal/adic_reg.h"
#include "entry/internal/shared.h"
#include "entry/monthly_values.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using screen::Key;
using screen::KeyType;
constexpr char kValueMask[] = "@Ez 9999,999.99";
constexpr BrowseRect kLeaoListRect{5, 1, 21, 78};

std::string Mm(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Column ValueColumn(const std::string& heading) {
  return {"I1_4", "I1_4", kValueMask, Cp850(heading), "str(I1_4,12,2)", false};
}

// The monthly values window over the line under the cursor: its twelve
// `I1_4mm` come back and `I1_4` becomes their sum. On the append row a line is
// made only when some month holds a value.
Status EditMonths(RecordBrowser& b, const LeaoListRules& rules) {
  DODU_ASSIGN_OR_RETURN(store::Record current, b.CurrentRecord());
  MonthlyValuesInput in;
  in.rates = rules.dollar_rates;
  for (int m = 1; m <= 12; ++m) in.values[m - 1] = store::NumberOr(current, "I1_4" + Mm(m));
  in.field_total = store::NumberOr(current, "I1_4");
  MonthlyWindowOptions options;
  options.clip = &b.ec().state.CLIPTEX;
  options.commands = b.ec().state.commands;
  DODU_ASSIGN_OR_RETURN(MonthlyValuesResult r, RunMonthlyValues(b.ec().tk, in, options));
  auto write = [&r](store::Record& rec) -> Status {
    for (int m = 1; m <= 12; ++m) DODU_RETURN_IF_ERROR(rec.PutNumber("I1_4" + Mm(m), r.values[m - 1]));
    return rec.PutNumber("I1_4", r.total);
  };
  std::optional<store::RecNo> n = b.current_recno();
  if (!n) {
    if (r.values == std::array<Decimal, 12>{}) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(store::RecNo added, b.NewRecord());
    Status st = ChangeRecord(b.ec(), b.area(), added, write);
    b.area().table().UnlockRecord(added);
    DODU_RETURN_IF_ERROR(st);
    return b.FRESHORDER(added);
  }
  if (r.values == in.values && r.total == in.field_total) return Status::Ok();
  DODU_RETURN_IF_ERROR(ChangeRecord(b.ec(), b.area(), *n, write));
  return b.FRESHORDER(*n);
}

bool OpensMonths(const Key& k) {
  return k.type == KeyType::kEnter || k.type == KeyType::kDoubleClick ||
         (k.is_char() && k.byte() >= 32);
}

// Enter, a double click or a typed key on `column` (-1: any) opens the monthly values.
std::function<KeyOutcome(RecordBrowser&, Key)> MonthlyKey(LeaoListRules rules, int column) {
  return [rules, column](RecordBrowser& b, Key k) {
    if (!OpensMonths(k) || (column >= 0 && b.column() != column)) return KeyOutcome::kNotMine;
    Status st = EditMonths(b, rules);
    // A refused lock has shown its box; anything else is said here.
    if (!st.ok() && !st.IsLocked() && !st.IsCancelled()) {
      screen::AVISOSN(b.ec().tk, std::vector<std::string>{st.ToString()}, 8);
    }
    return KeyOutcome::kHandled;
  };
}

void ShowLeaoNotice(screen::Toolkit& tk, const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8_lines) lines.push_back(Cp850(l));
  screen::AVISOSN(tk, lines, 1);
}

// CHECK_LETRA kind 0 on the type column; the CPFs are the line's as stored.
bool CheckType(RecordBrowser& b, const LeaoListRules& rules, screen::EditValue& v) {
  std::string* text = std::get_if<std::string>(&v);
  if (text == nullptr) return true;
  const char letter =
      text->empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>((*text)[0])));
  if (!rules.check_type) return true;
  Result<store::Record> r = b.CurrentRecord();
  if (!r.ok()) return false;
  TypeLetterAnswer a =
      rules.check_type(letter, store::TrimmedOr(*r, "I1_3"), store::TrimmedOr(*r, "I1_40"));
  if (!a.message.empty()) ShowLeaoNotice(b.ec().tk, a.message);
  if (a.accepted) *text = std::string(1, letter);
  return a.accepted;
}

// CPFCGC, not required. `keep_invalid`: the message is shown and the value
// stays (ledger lists); otherwise the cell stays open until it is valid.
bool CheckCpf(RecordBrowser& b, const screen::EditValue& v, bool keep_invalid) {
  const std::string* text = std::get_if<std::string>(&v);
  if (text == nullptr) return true;
  const bool ok = core::CpfCgc(b.ec().store.sink, *text, false);
  return ok || keep_invalid;
}

struct KindInfo {
  const char* name_heading;   // the name or description column
  const char* value_heading;  // the value column of profile 17
};

KindInfo InfoOf(const std::string& kind) {
  if (kind == "E") return {"Nome fonte no exterior", "Total R$  "};
  if (kind == "L") return {"Descrição da despesa", "Total R$ "};
  if (kind == "P") return {"Nome", "Total INSS"};
  if (kind == "I") return {"Nome", "Total Leao"};
  return {"Nome da fonte pagadora", " Valor   "};
}

std::function<bool(const store::Record&)> FilterOf(const AppendPresets& person,
                                                   const std::string& kind) {
  return [person, kind](const store::Record& r) { return IsLeaoLineOf(r, person, kind); };
}

Status CheckKind(const std::string& kind, std::initializer_list<const char*> allowed, int profile) {
  for (const char* k : allowed) {
    if (kind == k) return Status::Ok();
  }
  return Status::Invalid("profile " + std::to_string(profile) + " has no list of kind \"" + kind +
                         "\"");
}

Result<Profile> BuildMonthly(EntryContext& ec, const LeaoListRules& rules) {
  const std::string kind = ec.state.presets.income_kind;
  DODU_RETURN_IF_ERROR(CheckKind(kind, {"F", "E", "L"}, kLeaoMonthlyProfile));
  const KindInfo info = InfoOf(kind);
  Profile p;
  p.number = kLeaoMonthlyProfile;
  p.area = store::kIncomeArea;
  p.rect = kLeaoListRect;
  p.frame = 1;
  p.footing_separator = true;
  p.filter = FilterOf(ec.state.presets, kind);
  p.first_column = 1;
  if (kind == "F") {
    p.columns = {
        {"substr(I1_2,1,28)", "I1_2", "@S28", Cp850(info.name_heading), "UPPER(I1_2)", true},
        ValueColumn(info.value_heading),
        {"I1_3", "I1_3", "@S18", "CPF Pagador", "I1_3", false},
        {"I1_40", "I1_40", "", "Beneficiario", "I1_40", false},
        {"I1_41", "I1_41", "@!", "Tipo", "I1_41", false},
    };
    p.hooks.validate = [rules](RecordBrowser& b, int column, screen::EditValue& v) {
      if (column == 2 || column == 3) return CheckCpf(b, v, false);
      if (column == 4) return CheckType(b, rules, v);
      return true;
    };
  } else {
    p.columns = {
        {"substr(I1_2,1,40)", "I1_2", "@S40", Cp850(info.name_heading), "UPPER(I1_2)", true},
        ValueColumn(info.value_heading),
    };
  }
  p.hooks.key = MonthlyKey(rules, 1);
  return p;
}

// The list opens on the first line dated in `month` (the last line when there
// is none): a jump request the browser honours when it starts.
Status StartOnMonth(EntryContext& ec, const std::function<bool(const store::Record&)>& filter,
                    int month) {
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  if (area == nullptr) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(uint32_t count, area->table().RefreshCount());
  std::optional<uint32_t> first_in_month, last;
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area->table().Read(store::RecNo{n}));
    if (r.deleted() || !filter(r)) continue;
    last = n;
    Result<core::Date> d = r.GetDate("DT_LC");
    if (!first_in_month && d.ok() && !d->IsBlank() && d->month() == month) first_in_month = n;
  }
  std::optional<uint32_t> start = first_in_month ? first_in_month : last;
  if (!start) return Status::Ok();
  ec.state.LTEMERR = true;
  ec.state.NPOSIATU = static_cast<int>(*start);
  ec.state.NQCOL = 0;
  return Status::Ok();
}

Result<Profile> BuildLedger(EntryContext& ec, const LeaoListRules& rules, int month) {
  const std::string kind = ec.state.presets.income_kind;
  DODU_RETURN_IF_ERROR(CheckKind(kind, {"F", "E", "L"}, kLeaoLedgerProfile));
  ec.state.presets.credit_debit = kind == "L" ? "D" : "C";
  Profile p;
  p.number = kLeaoLedgerProfile;
  p.area = store::kIncomeArea;
  p.rect = kLeaoListRect;
  p.frame = 1;
  p.footing_separator = true;
  p.filter = FilterOf(ec.state.presets, kind);
  const Column date{"DT_LC", "DT_LC", "", "Data", "DTOS(DT_LC)", false};
  if (kind == "F") {
    p.columns = {
        date,
        {"substr(I1_2,1,22)", "I1_2", "@S22", Cp850("Nome da fonte pagadora"), "UPPER(I1_2)", true},
        ValueColumn(" Valor   "),
        {"I1_3", "I1_3", "@S18", "CPF Pagador", "I1_3", false},
        {"I1_40", "I1_40", "", "Beneficiario", "I1_40", false},
        {"I1_41", "I1_41", "@!", "Tipo", "I1_41", false},
    };
  } else if (kind == "E") {
    p.columns = {
        date,
        {"substr(I1_2,1,40)", "I1_2", "@S40", Cp850("Nome da fonte pagadora"), "UPPER(I1_2)", true},
        ValueColumn(" Valor   "),
    };
  } else {
    p.columns = {
        date,
        {"substr(I1_2,1,34)", "I1_2", "@S34", Cp850("Descrição das despesas"), "UPPER(I1_2)",
         true},
        ValueColumn("Valor "),
        {"I1_3", "I1_3", "@S18", "CPF ou CNPJ", "I1_3", false},
    };
  }
  const bool income = kind == "F";
  const int base_year = rules.base_year;
  p.hooks.validate = [rules, income, base_year](RecordBrowser& b, int column,
                                                screen::EditValue& v) {
    const std::string& field = b.profile().columns[column].field;
    if (field == "DT_LC") {
      // A date typed with the year 1900 (two digits "00") is meant for the base year.
      if (auto* d = std::get_if<core::Date>(&v); d && !d->IsBlank() && d->year() == 1900) {
        std::optional<core::Date> moved = core::Date::FromYmd(base_year, d->month(), d->day());
        if (!moved) return false;
        *d = *moved;
      }
      return true;
    }
    if (field == "I1_3" || field == "I1_40") return CheckCpf(b, v, true);
    if (income && field == "I1_41") return CheckType(b, rules, v);
    return true;
  };
  DODU_RETURN_IF_ERROR(StartOnMonth(ec, p.filter, month));
  return p;
}

Result<Profile> BuildPaid(EntryContext& ec, const LeaoListRules& rules) {
  const std::string kind = ec.state.presets.income_kind;
  DODU_RETURN_IF_ERROR(CheckKind(kind, {"P", "I"}, kLeaoPaidProfile));
  const KindInfo info = InfoOf(kind);
  const std::string name(kind == "P" ? kSocialSecurityLineName : kTaxPaidLineName);
  Profile p;
  p.number = kLeaoPaidProfile;
  p.area = store::kIncomeArea;
  p.rect = kLeaoListRect;
  p.frame = 1;
  p.footing_separator = true;
  p.filter = FilterOf(ec.state.presets, kind);
  p.columns = {
      {"substr(I1_2,1,15)", "I1_2", "@S15", info.name_heading, "", false},
      ValueColumn(info.value_heading),
  };
  p.hooks.key = MonthlyKey(rules, -1);
  // F_TROCA of this list: the row's fixed name and the value.
  p.hooks.f_troca = [name](RecordBrowser& b, const screen::EditValue& value) -> Status {
    std::optional<store::RecNo> n = b.current_recno();
    if (!n) return Status::NotFound("F_TROCA: no current record");
    return ChangeRecord(b.ec(), b.area(), *n, [&](store::Record& r) -> Status {
      DODU_RETURN_IF_ERROR(r.PutText("I1_2", name));
      if (const Decimal* d = std::get_if<Decimal>(&value)) return r.PutNumber("I1_4", *d);
      return Status::Ok();
    });
  };
  if (kind == "P") {
    ec.tk.SetStatusLine(Cp850("Digite só o valor do INSS. Os valores da pensão e dependentes vem "
                              "da tela 4"));
  }
  // The person's first line of the kind is there before the list shows.
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  if (area == nullptr) return Status::NotFound("area 22 (income lines) is not open");
  DODU_ASSIGN_OR_RETURN(uint32_t count, area->table().RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area->table().Read(store::RecNo{n}));
    if (!r.deleted() && p.filter(r)) return p;
  }
  DODU_ASSIGN_OR_RETURN(store::RecNo added, ADIC_REG(ec, *area, kLeaoPaidProfile));
  Status st = ChangeRecord(ec, *area, added,
                           [&](store::Record& r) { return r.PutText("I1_2", name); });
  area->table().UnlockRecord(added);
  DODU_RETURN_IF_ERROR(st);
  return p;
}

}  // namespace

bool IsLeaoLineOf(const store::Record& line, const AppendPresets& person, std::string_view kind) {
  if (store::TrimmedOr(line, "I1_1") != kind) return false;
  const bool titular_line = store::TrimmedOr(line, "I1_11") != "N";
  if (person.titular != "N") return titular_line;
  return !titular_line && store::TrimmedOr(line, "I1_8") == person.dependant_cpf;
}

void RegisterLeaoProfiles(ProfileRegistry& registry, LeaoListRules rules) {
  registry.Register(kLeaoMonthlyProfile,
                    [rules](EntryContext& ec, int) { return BuildMonthly(ec, rules); });
  registry.Register(kLeaoLedgerProfile,
                    [rules](EntryContext& ec, int month) { return BuildLedger(ec, rules, month); });
  registry.Register(kLeaoPaidProfile,
                    [rules](EntryContext& ec, int) { return BuildPaid(ec, rules); });
}

}  // namespace dodu::entry
