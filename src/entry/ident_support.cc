/*
 * Helpers for the identification screens. They give typed access to form variables, falling back
 * to empty or default values, and show message boxes whose lines are converted to code page 850.
 * They also search a reference table, opening it when needed, and provide a field check that
 * offers a pick list when the search finds nothing. FindReference and LookupCheck leave the
 * selected work area as they found it.
 */
#include "entry/ident_support.h"

#include "core/codepage.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

std::vector<std::string> ToCp850(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& l : lines) out.push_back(core::Cp850(l));
  return out;
}

// Only trailing spaces are removed; other whitespace stays.
std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// A missing or non-text variable reads as empty. Text comes back right-trimmed.
std::string IdentVariables::Text(std::string_view name) const {
  Result<screen::EditValue> v = Get(name);
  if (!v.ok() || !std::holds_alternative<std::string>(*v)) return "";
  return RightTrim(std::get<std::string>(*v));
}

void IdentVariables::SetText(std::string_view name, std::string_view text) {
  Result<screen::EditValue> v = Get(name);
  // The stored text's length is the field width. For example, with width 10, "ABC" is stored as
  // "ABC" plus seven spaces and a longer text is cut to ten characters. A missing or non-text
  // variable takes the text's own length.
  size_t width = text.size();
  if (v.ok() && std::holds_alternative<std::string>(*v)) width = std::get<std::string>(*v).size();
  std::string padded(text.substr(0, std::min(width, text.size())));
  padded.resize(width, ' ');
  (void)Set(name, padded);
}

core::Decimal IdentVariables::Number(std::string_view name) const {
  Result<screen::EditValue> v = Get(name);
  // A missing or non-number variable reads as a default Decimal.
  if (!v.ok() || !std::holds_alternative<core::Decimal>(*v)) return core::Decimal();
  return std::get<core::Decimal>(*v);
}

core::Date IdentVariables::DateOf(std::string_view name) const {
  Result<screen::EditValue> v = Get(name);
  // A missing or non-date variable reads as an empty Date.
  if (!v.ok() || !std::holds_alternative<core::Date>(*v)) return core::Date();
  return std::get<core::Date>(*v);
}

void IdentError(screen::Toolkit& tk, const std::vector<std::string>& lines) {
  screen::AVISOSN(tk, ToCp850(lines), 8);
}

bool IdentAsk(screen::Toolkit& tk, const std::vector<std::string>& lines) {
  return screen::AVISOSN(tk, ToCp850(lines), 2) == "S";
}

void IdentInfo(screen::Toolkit& tk, const std::vector<std::string>& lines) {
  screen::AVISOSN(tk, ToCp850(lines), 1);
}

// Only ASCII a to z are changed; accented and other bytes pass through.
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string RecordText(const store::Record& r, const char* field) {
  return UpperAscii(store::TrimmedOr(r, field));
}

Result<std::optional<store::Record>> FindReference(
    EntryContext& ec, int table, const std::function<bool(const store::Record&)>& match) {
  // The current area is remembered because opening a table may select another one.
  const store::WorkAreaId before = ec.areas.current();
  const store::WorkAreaId id = store::WorkAreaId::OfTable(table);
  bool opened = false;
  if (ec.areas.Get(id) == nullptr) {
    Status st = store::ABERTURA(ec.store, ec.areas, table);
    // Reselected right after opening, before any return.
    ec.areas.Select(before);
    if (!st.ok() || ec.areas.Get(id) == nullptr) {
      return Status::NotFound("reference table " + std::to_string(table) + " is not installed");
    }
    opened = true;
  }
  store::WorkArea& area = *ec.areas.Get(id);
  std::optional<store::Record> hit;
  Status failure = Status::Ok();
  Result<uint32_t> count = area.table().RefreshCount();
  if (!count.ok()) failure = count.status();
  // The failure test comes first, so *count is read only when the count succeeded. Records are
  // scanned in order from 1, deleted ones are skipped and the first match wins.
  for (uint32_t i = 1; failure.ok() && i <= *count && !hit; ++i) {
    Result<store::Record> r = area.table().Read(store::RecNo{i});
    if (!r.ok()) {
      failure = r.status();
      break;
    }
    if (!r->deleted() && match(*r)) hit = std::move(*r);
  }
  // A table opened here is closed again, and the selection restored, before any read error is
  // returned.
  if (opened) ec.areas.Close(id);
  ec.areas.Select(before);
  DODU_RETURN_IF_ERROR(failure);
  return hit;
}

bool LookupCheck(EntryContext& ec, FieldLookups& lookups, IdentVariables& vars,
                 screen::ActiveField& field, int table,
                 const std::function<bool(const store::Record&)>& match,
                 const std::function<void(const store::Record&)>& found, LookupList* prepared,
                 bool blank_unchosen) {
  // Every path returns true, so this check never refuses the field. A blank passes, a search error
  // passes and a match is handed to `found`; otherwise the list is offered.
  if (vars.Text(field.name()).empty()) return true;
  Result<std::optional<store::Record>> hit = FindReference(ec, table, match);
  if (!hit.ok()) return true;  // nothing installed to check against
  if (*hit) {
    found(**hit);
    return true;
  }
  LookupTarget t;
  t.field = field.name();
  t.vars = &vars;
  t.active = &field;
  t.prepared = prepared;
  Result<bool> chosen = lookups.GERAL(t);
  // The list replaced what the field shows; the variable follows it.
  if (chosen.ok() && *chosen) {
    Result<screen::EditValue> v = field.value();
    if (v.ok()) (void)vars.Set(field.name(), *v);
  } else if (blank_unchosen) {
    vars.SetText(field.name(), "");
    (void)field.set_value(*vars.Get(field.name()));
  }
  return true;
}

screen::HotKey IdentLookupKey(FieldLookups& lookups) {
  // F1 leaves the field when it has no registered lookup; otherwise it opens the list and stays.
  // `lookups` is captured by reference and must outlive the key.
  return screen::HotKey{screen::Key::F(1), [&lookups](screen::Toolkit&, screen::VariableStore& v,
                                                      screen::ActiveField& f) {
                          if (!lookups.Has(f.name())) return screen::HotKeyAction::kLeave;
                          (void)lookups.Open(v, f);
                          return screen::HotKeyAction::kContinue;
                        }};
}

}  // namespace dodu::entry
