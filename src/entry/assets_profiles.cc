// Profiles 5, 6, 8, 9, 22 and 23: the assets and debts lists and their
// column rules.
#include "entry/assets_profiles.h"

#include <algorithm>

#include "core/codepage.h"
#include "entry/assets_cascade.h"
#include "entry/internal/assets_details.h"
#include "entry/internal/assets_runtime.h"
#include "entry/internal/reference_code.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using internal::ColumnField;
using internal::kMoney;
using internal::MakeColumn;
using internal::TrimmedValueText;
using screen::EditValue;

// Digits without their leading zeros ("0" stays "0").
std::string NoLeadingZeros(std::string_view digits) {
  // Returns the digits after the first non-zero one, so "004" gives "4"; an all-zero or empty
  // input gives "0". FindReferenceRow compares codes in this form.
  const size_t a = digits.find_first_not_of('0');
  return a == std::string_view::npos ? "0" : std::string(digits.substr(a));
}

// Profiles 5, 8 and 22 are the asset lists. Every other number that reaches ListProfile (6, 9, 23)
// is treated as a debts list.
bool IsAssets(int profile) { return profile == 5 || profile == 8 || profile == 22; }

// A code typed in a code column: found, its description on the status line;
// otherwise the list, whose choice becomes the value; no choice keeps the edit.
bool CodeRule(EntryContext& ec, RecordBrowser& b, EditValue& value, int table,
              const char* code_field, const char* text_field, const char* lookup_field) {
  // "0" counts as no code, the same as an empty one. A code that is found is accepted at once. A
  // failed search or a missing row falls through to the pick list.
  const std::string code = internal::ReferenceCodeText(value);
  if (!code.empty() && code != "0") {
    // A search error is treated like a code that was not found, so the operator still gets the
    // list.
    Result<std::optional<store::Record>> row = FindReferenceRow(ec, table, code_field, code);
    if (row.ok() && *row) {
      screen::MENS(ec.tk, AssetText(**row, text_field));
      return true;
    }
  } else if (table == 60) {
    // Only the countries column accepts an empty code; for the asset and debt codes an empty code
    // opens the list.
    return true;  // no country: an asset in Brazil
  }
  return internal::PickReferenceCode(ec, b, lookup_field, value);
}

// An empty string in `allowed` is what lets a blank value through. Any other value shows the
// message and is replaced by a single blank. It always returns true, so the cell never stays open
// on a wrong letter.
bool Letters(EntryContext& ec, EditValue& value, std::initializer_list<const char*> allowed,
             std::vector<std::string> message) {
  const std::string v = TrimmedValueText(value);
  for (const char* a : allowed)
    if (v == a) return true;
  // `message` is taken by value, so converting its lines to code page 850 in place leaves the
  // caller's list untouched.
  for (std::string& l : message) l = core::Cp850(l);
  screen::AVISOSN(ec.tk, message, 8);
  value = EditValue(std::string(" "));
  return true;  // the blank goes in
}

// Dispatches on the field behind the column. Columns without a rule here take any value.
bool ValidateAssets(EntryContext& ec, RecordBrowser& b, int column, EditValue& value) {
  const std::string& f = ColumnField(b, column);
  if (f == "I7_5") return CodeRule(ec, b, value, 46, "CODBEM", "DESCBENS", "I7_5");
  if (f == "I7_8") return CodeRule(ec, b, value, 60, "CODPAIS", "NOMPAIS", "I7_8");
  if (f == "JA_FEZ") {
    return Letters(ec, value, {"", "S", "P", "N"},
                   {"Marque nessa coluna com:", "Letra S dados totalmente preenchidos ",
                    "Letra P dados parcialmente preenchidos ", "Letra N nada foi preenchido"});
  }
  // "S" is accepted but only reminds the operator to fill the country. Blank is accepted silently.
  // Anything else goes through Letters, which allows only blank here and so clears it.
  if (f == "I7_7") {
    if (TrimmedValueText(value) == "S") {
      screen::AVISOSN(ec.tk, core::Cp850("Informe no Campo ao lado o Código do País"));
      return true;
    }
    return Letters(ec, value, {""},
                   {"Marque com a letra S(sim) se o bem está no exterior",
                    "ou deixe em branco se está no Brasil.             "});
  }
  return true;
}

// The debt code column is the only checked debts column; it looks in table 48.
bool ValidateDebts(EntryContext& ec, RecordBrowser& b, int column, EditValue& value) {
  if (ColumnField(b, column) == "I8_5")
    return CodeRule(ec, b, value, 48, "CODDIV", "DESCDIV", "I8_5");
  return true;
}

// The value fields of both lists; a write to any of them refreshes the totals through after_write.
bool IsAmountField(const std::string& f) {
  return f == "I7_3" || f == "I7_4" || f == "I7_9" || f == "I8_3" || f == "I8_4" ||
         f == "I8_6" || f == "I8_7";
}

// Entering an asset's code column: its details first (and the heirs' shares
// of a property in an estate declaration).
bool BeforeAssetCode(AssetsRuntime& rt, RecordBrowser& b) {
  // Returning true lets the column edit go ahead. With no current row, an unreadable record or no
  // code yet, it does so without asking any details.
  std::optional<store::RecNo> n = b.current_recno();
  if (!n) return true;
  Result<store::Record> rec = b.CurrentRecord();
  if (!rec.ok()) return true;
  const int code = static_cast<int>(AssetInt(*rec, "I7_5"));
  if (code == 0) return true;
  EntryContext& ec = b.ec();
  const AssetsDeclaration d = rt.Declaration();
  // Heirs' shares apply only to a property code in an estate declaration. A lock is tolerated, but
  // any other failure refuses the edit.
  if (IsPropertyCode(code) && d.final_declaration) {
    Status st = ANEXHER(rt, b);
    if (!st.ok() && !st.IsLocked()) return false;
  }
  Status st = NumberProperties(ec, b.area());
  // Here a lock refuses the edit. Any other failure lets it go ahead without the details.
  if (!st.ok()) return !st.IsLocked();
  int tipo = 0;
  // Property codes skip the lookup. For other codes, TIPO comes from the asset-code table, and
  // stays 0 when the code is not there.
  if (!IsPropertyCode(code)) {
    Result<std::optional<store::Record>> row =
        FindReferenceRow(ec, 46, "CODBEM", std::to_string(code));
    if (row.ok() && *row) tipo = static_cast<int>(AssetInt(**row, "TIPO"));
  }
  DetailsRequest rq;
  rq.asset = *n;
  rq.code = code;
  rq.kind = KindOfAsset(code, tipo);
  // Dependants are offered only outside an estate declaration. They are the people with a code
  // below 98 and a CPF. If the people cannot be read, the list is simply empty.
  if (!d.final_declaration) {
    Result<std::vector<PeopleRow>> people = ReadPeople(ec);
    if (people.ok()) {
      for (const PeopleRow& p : *people) {
        if (p.code < 98 && !p.cpf.empty()) rq.dependant_cpfs.push_back(p.cpf);
      }
    }
    rq.has_dependants = !rq.dependant_cpfs.empty();
  }
  if (rt.hooks) rq.postcode = rt.hooks->postcode;
  st = VEJA_IMOV(ec, b.area(), rq);
  (void)b.Reload();
  return st.ok() || st.IsLocked();
}

// Everything both lists share.
Profile ListProfile(int number, const std::shared_ptr<AssetsRuntime>& rt) {
  // The settings both lists share: work area, line/item/description fields, screen rectangle and
  // hooks. Each hook captures the shared runtime `rt`, so totals and declaration state are the
  // same for every list.
  Profile p;
  const bool assets = IsAssets(number);
  p.area = assets ? store::kAssetsArea : store::kDebtsArea;
  p.frame = 0;
  p.footing_separator = true;
  p.insert = InsertMode::kAfterLine;
  p.line_field = assets ? "I7_0" : "I8_0";
  p.item_field = assets ? "I7_1" : "I8_1";
  p.description_field = assets ? "I7_2" : "I8_2";
  const bool full = number == 8 || number == 9 || number == 22 || number == 23;
  p.redraw_all_after_edit = number == 23;
  // The screen draws the totals under each list: one line under the assets,
  // two under the debts, above the bottom border of the frame.
  if (number == 5) p.rect = {1, 0, 11, 79};
  // Profiles 5 and 6 split one screen: assets on rows 1–11, debts on rows 12–21. The full and zoom
  // views take the whole height.
  if (number == 6) p.rect = {12, 0, 21, 79};
  if (full) p.rect = {1, 0, assets ? 22 : 21, 79};
  p.hooks.validate = [assets](RecordBrowser& b, int column, EditValue& v) {
    return assets ? ValidateAssets(b.ec(), b, column, v) : ValidateDebts(b.ec(), b, column, v);
  };
  p.hooks.pre_edit = [rt, assets](RecordBrowser& b, int column) {
    if (assets && ColumnField(b, column) == "I7_5") return BeforeAssetCode(*rt, b);
    return true;
  };
  p.hooks.after_write = [rt](RecordBrowser& b, int column) {
    if (IsAmountField(ColumnField(b, column))) rt->TotalsChanged();
  };
  if (assets) {
    // Only "S" confirms. The longer question names what the asset owns (gains, heirs' shares). If
    // that search fails, the plain question is asked.
    p.hooks.confirm_delete = [](RecordBrowser& b, const store::Record& row) {
      Result<AssetBelongings> owned = FindAssetBelongings(b.ec(), *b.current_recno(), row);
      std::vector<std::string> lines;
      if (owned.ok() && !owned->empty()) {
        std::string what;
        if (!owned->gains.empty()) what += "Ganho Capital, ";
        if (!owned->shares.empty()) what += "Parcelas/Herdeiros ";
        lines = {core::Cp850("Esse bem tem " + what),
                 core::Cp850("que também serão retirados. Exclui mesmo assim? ")};
      } else {
        lines = {core::Cp850("Confirma a Exclusão dessa linha?")};
      }
      return screen::AVISOSN(b.ec().tk, lines, 2) == "S";
    };
    // If the search for owned rows fails, the error is returned before anything is deleted.
    p.hooks.cascade_delete = [](RecordBrowser& b, const store::Record& row) -> Status {
      DODU_ASSIGN_OR_RETURN(AssetBelongings owned,
                            FindAssetBelongings(b.ec(), *b.current_recno(), row));
      return DeleteAssetBelongings(b.ec(), owned);
    };
  }
  // A row added at the end of the list is a new asset or debt and takes the
  // number after the highest of the list. Item 0 is not "no number yet": it
  // marks a row that continues the description of the row above, and the
  // hand-over, the carry-over and the upkeep estimate read it so. Rows
  // inserted between two others keep 0 (they are usually such continuations)
  // and are numbered by typing or by Alt R.
  const std::string item_field = p.item_field;
  p.hooks.preset = [item_field](RecordBrowser& b, store::Record& r, store::RecNo) -> Status {
    // A current row means an insertion between rows; the item stays 0 as the comment above
    // explains.
    if (b.current_recno()) return Status::Ok();
    int64_t highest = 0;
    // Every listed row is read. A read error aborts the preset. For example, items 1, 2 and 5 give
    // the new row 6, and an empty list gives 1.
    for (store::RecNo n : b.rows()) {
      DODU_ASSIGN_OR_RETURN(store::Record row, b.area().table().Read(n));
      highest = std::max(highest, AssetInt(row, item_field));
    }
    // The field holds three digits: past 999 the operator numbers by hand.
    if (highest >= 999) return Status::Ok();
    return r.PutNumber(item_field, core::Decimal::FromInt(highest + 1));
  };
  const std::string line_field = p.line_field;
  // The renumbering error is ignored; the totals are refreshed either way.
  p.hooks.after_delete = [rt, line_field](RecordBrowser& b) {
    (void)RenumberLines(b.ec(), b.area(), line_field.c_str());
    rt->TotalsChanged();
  };
  p.hooks.key = [rt, assets](RecordBrowser& b, screen::Key k) {
    return AssetsListKey(*rt, b, k, assets);
  };
  return p;
}

// The previous/current headings follow the base year and the estate and exit flags. The "Original"
// column is headed with the year before the base year.
Result<Profile> BuildAssets(EntryContext& ec, int number, const std::shared_ptr<AssetsRuntime>& rt) {
  const AssetsDeclaration d = rt->Declaration();
  const YearHeadings h = BuildYearHeadings(ec.state.base_year, d.final_declaration,
                                           d.exit_declaration);
  const std::string original = std::to_string(ec.state.base_year - 1) + " Original";
  Profile p = ListProfile(number, rt);
  Column item = MakeColumn("I7_1", "I7_1", "999", "Item", "str(I7_1,3)");
  // No code yet (a new row) shows blank, not 0: no asset has code 0.
  Column code = MakeColumn("I7_5", "I7_5", "@Z 999", number == 8 ? "Cd" : "Cod", "str(I7_5,3)");
  Column ok = MakeColumn("JA_FEZ", "JA_FEZ", "@!", "OK");
  Column previous = MakeColumn("I7_3", "I7_3", kMoney, "");
  previous.heading = h.CANOAN;
  Column current = MakeColumn("I7_4", "I7_4", kMoney, "");
  current.heading = h.CANOBA;
  Column abroad = MakeColumn("I7_7", "I7_7", "@!", "Ext.");
  Column country = MakeColumn("I7_8", "I7_8", "@!", "País");
  Column line = MakeColumn("I7_0", "I7_0", "9999", "Linha", "str(I7_0,4)");
  Column declared = MakeColumn("I7_9", "I7_9", kMoney, original);
  // Profile 8 leads with a 71-character description. The others start with the item and a
  // 39-character description, followed by the value columns.
  if (number == 8) {
    Column desc = MakeColumn("substr(I7_2,1,71)", "I7_2", "@S71", "Discriminação", "", true);
    p.columns = {desc, code, ok, item, previous, current, abroad, country, line, declared};
  } else {
    Column desc = MakeColumn("substr(I7_2,1,39)", "I7_2", "@S39",
                             "Discriminação, data aquisição ou venda ", "", true);
    p.columns = {item, desc, previous, current, code, ok, abroad, country, line, declared};
  }
  return p;
}

// Same shape as BuildAssets. The paid column is headed "total Pago Ano" in the zoom (23) and "Pago
// em" plus the base year otherwise.
Result<Profile> BuildDebts(EntryContext& ec, int number, const std::shared_ptr<AssetsRuntime>& rt) {
  const AssetsDeclaration d = rt->Declaration();
  const YearHeadings h = BuildYearHeadings(ec.state.base_year, d.final_declaration,
                                           d.exit_declaration);
  const std::string year = std::to_string(ec.state.base_year);
  Profile p = ListProfile(number, rt);
  Column item = MakeColumn("I8_1", "I8_1", "999", "Item", "str(I8_1,3)");
  Column previous = MakeColumn("I8_3", "I8_3", kMoney, "");
  previous.heading = h.CDIVAN;
  Column current = MakeColumn("I8_4", "I8_4", kMoney, "");
  current.heading = h.CDIVBA;
  Column paid =
      MakeColumn("I8_7", "I8_7", kMoney, number == 23 ? "total Pago Ano" : "Pago em " + year);
  Column code = MakeColumn("I8_5", "I8_5", "@Z 999", "Cod.", "str(I8_5,3)");
  Column line = MakeColumn("I8_0", "I8_0", "9999", "Linha", "str(I8_0,4)");
  Column declared =
      MakeColumn("I8_6", "I8_6", kMoney, std::to_string(ec.state.base_year - 1) + " original");
  if (number == 9) {
    Column desc = MakeColumn("substr(I8_2,1,71)", "I8_2", "@S71", "Discriminação", "", true);
    p.columns = {desc, item, code, previous, current, paid, line, declared};
  } else {
    std::string heading = " Discriminação";
    // The heading is padded to 39 characters, the width of the @S39 description.
    heading.resize(39, ' ');
    Column desc = MakeColumn("substr(I8_2,1,39)", "I8_2", "@S39", heading, "", true);
    p.columns = {item, desc, previous, current, paid, code, line, declared};
  }
  return p;
}

}  // namespace

// Gives 0 when the field is absent from the record's layout or unreadable, so callers cannot tell
// these apart from a stored 0. Otherwise it returns the value scaled to no decimals.
int64_t AssetInt(const store::Record& r, std::string_view field) {
  if (r.layout().Find(field) == nullptr) return 0;
  Result<core::Decimal> v = r.GetNumber(field);
  return v.ok() ? v->ToScaled(0) : 0;
}

std::string AssetText(const store::Record& r, std::string_view field) {
  // Leading blanks are removed on top of GetTrimmed. A missing field or a read error gives "".
  if (r.layout().Find(field) == nullptr) return "";
  Result<std::string> t = r.GetTrimmed(field);
  if (!t.ok()) return "";
  const size_t a = t->find_first_not_of(' ');
  return a == std::string::npos ? "" : t->substr(a);
}

// Reads the people table in record order, skipping deleted rows. When the people area is not open,
// the result is an empty list, not an error. A read error on any record fails the whole call.
Result<std::vector<PeopleRow>> ReadPeople(EntryContext& ec) {
  std::vector<PeopleRow> out;
  store::WorkArea* people = ec.areas.Get(store::kPeopleArea);
  if (people == nullptr) return out;
  DODU_ASSIGN_OR_RETURN(uint32_t count, people->table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, people->table().Read(store::RecNo{i}));
    if (r.deleted()) continue;
    out.push_back({store::RecNo{i}, AssetText(r, "NOMEDEPEN"), AssetText(r, "CPFDEPEN"),
                   AssetText(r, "CPFHERDE"), static_cast<int>(AssetInt(r, "NRODEPEN")),
                   static_cast<int>(AssetInt(r, "CODIDEPEN"))});
  }
  return out;
}

Result<std::optional<store::Record>> FindReferenceRow(EntryContext& ec, int table,
                                                      std::string_view field,
                                                      std::string_view code) {
  // The current area is remembered because opening a table may select its area; the selection is
  // put back right after.
  const store::WorkAreaId before = ec.areas.current();
  const store::WorkAreaId area = store::WorkAreaId::OfTable(table);
  bool opened = false;
  if (ec.areas.Get(area) == nullptr) {
    Status st = store::ABERTURA(ec.store, ec.areas, table);
    ec.areas.Select(before);
    // A table that cannot be opened reads as "no row", not as an error.
    if (!st.ok() || ec.areas.Get(area) == nullptr) return std::optional<store::Record>();
    opened = true;
  }
  store::Table& t = ec.areas.Get(area)->table();
  std::optional<store::Record> found;
  // Running the scan in a lambda lets an early error return still reach the close below.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
    // A code is numeric only when it is non-empty and all digits. A non-numeric code never matches
    // a numeric field.
    const bool numeric = !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
    for (uint32_t i = 1; i <= count && !found; ++i) {
      DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(store::RecNo{i}));
      if (r.deleted()) continue;
      const store::FieldSlot* slot = r.layout().Find(field);
      if (slot == nullptr) return Status::Invalid("no field " + std::string(field));
      bool hit = false;
      if (slot->spec.type == store::FieldType::kNumeric) {
        // Numeric fields match on the value, so "004" matches a stored 4. The scan stops at the
        // first match.
        hit = numeric && std::to_string(AssetInt(r, field)) == NoLeadingZeros(code);
      } else {
        const std::string v = AssetText(r, field);
        // Codes stored with leading zeros ("004") match a code typed without.
        hit = v == code || (numeric && v.find_first_not_of("0123456789") == std::string::npos &&
                            NoLeadingZeros(v) == NoLeadingZeros(code));
      }
      if (hit) found = std::move(r);
    }
    return Status::Ok();
  }();
  // Only a table opened by this call is closed; one the caller had open stays open.
  if (opened) ec.areas.Close(area);
  DODU_RETURN_IF_ERROR(st);
  return found;
}

void RegisterAssetsProfiles(ProfileRegistry& registry, std::shared_ptr<AssetsHooks> hooks) {
  // One runtime is shared by every profile registered here. Null hooks become an empty set, whose
  // unset members mean the defaults.
  auto rt = std::make_shared<AssetsRuntime>();
  rt->hooks = hooks ? std::move(hooks) : std::make_shared<AssetsHooks>();
  rt->registry = &registry;
  for (int n : {5, 8, 22}) {
    // The builders ignore the option argument; each uses its own profile number.
    registry.Register(n, [rt, n](EntryContext& ec, int) { return BuildAssets(ec, n, rt); });
  }
  for (int n : {6, 9, 23}) {
    registry.Register(n, [rt, n](EntryContext& ec, int) { return BuildDebts(ec, n, rt); });
  }
  // The remaining list profiles are registered with the same runtime.
  RegisterAssetsListProfiles(registry, rt);
}

}  // namespace dodu::entry
