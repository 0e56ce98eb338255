// Profile 3: the people of the declaration in three lists over the work copy
// of table 03 (area 23): option 0 the dependants (code below 98), 1 the
// alimony recipients (98 abroad, 99 in Brazil), 2 the heirs (100).
#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "entry/internal/shared.h"
#include "entry/people_profiles.h"
#include "entry/record_browser.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"

namespace dodu::entry {

// payments_profile.cc
void RegisterPaymentProfiles(ProfileRegistry& registry, std::shared_ptr<PeopleContext> people);

namespace {

using internal::HeadedColumn;
using internal::kCpfPicture;
using internal::ValueText;
using screen::EditValue;

// Eleven digit positions with the NIT/PIS punctuation between them.
constexpr char kNitMask[] = "@R 999.99999.99-9";

// Only a Decimal edit value counts; it is scaled to no decimals and narrowed to int, and text or a
// date gives 0.
int RoundedValue(const EditValue& v) {
  const core::Decimal* d = std::get_if<core::Decimal>(&v);
  return d ? static_cast<int>(d->ToScaled(0)) : 0;
}

// Each line is converted from UTF-8 to code page 850 before the box; the callers pass style 8 with
// status texts.
void ShowPeopleNotice(RecordBrowser& b, const std::vector<std::string>& utf8, int style = 0) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(core::Cp850(l));
  screen::AVISOSN(b.ec().tk, lines, style);
}

// What the delete hooks hand each other.
struct DeleteState {
  // Filled by confirm_delete only for a dependant with linked rows; cascade_delete removes what it
  // names.
  LinkedData linked;
  // NRODEPEN of the row being deleted; 0 for heirs, so after_delete then removes no payments but
  // still renumbers.
  int number = 0;
};

// Any option other than 1 or 2 builds the dependants list. Building also records the chosen list
// in ec.state.presets.dependant_list, so a build changes state before the list runs.
Result<Profile> BuildPeople(EntryContext& ec, const PeopleContext& people, int option) {
  Profile p;
  p.area = store::kPeopleArea;
  p.rect = {3, 0, 20, 79};
  p.frame = 1;
  p.footing_separator = true;
  const bool exit = people.exit_declaration;
  // An exit declaration adds the "Sai" column to the dependants, and their names are shown 26 wide
  // there instead of 30.
  const std::string name_width = exit && option == kDependantsOption ? "26" : "30";
  switch (option) {
    case kAlimonyOption:
      ec.state.presets.dependant_list = DependantList::kAlimony;
      p.title = core::Cp850("RELAÇÃO DOS ALIMENTANDOS");
      p.filter = [](const store::Record& r) {
        const int code = store::IntOr(r, "CODIDEPEN");
        return code == tax::kAlimonyAbroadCode || code == tax::kAlimonyBrazilCode;
      };
      p.columns = {HeadedColumn("Nro", "NRODEPEN", "", "99"),
                   HeadedColumn("Nome Completo do Alimentando", "substr(NOMEDEPEN,1,30)",
                                "NOMEDEPEN", "@S30"),
                   HeadedColumn("Cód", "CODIDEPEN", "CODIDEPEN", "999"),
                   HeadedColumn("Nascim.", "DATADEPEN", "DATADEPEN", "@D"),
                   HeadedColumn("CPF", "CPFDEPEN", "CPFDEPEN", kCpfPicture)};
      // The number column stays at the left and the cursor starts on the name.
      p.frozen = 1;
      p.first_column = 1;
      break;
    case kHeirsOption:
      ec.state.presets.dependant_list = DependantList::kHeirs;
      p.title = core::Cp850("RELAÇÃO DOS HERDEIROS");
      // Every code above 99 counts as an heir, not only 100.
      p.filter = [](const store::Record& r) { return store::IntOr(r, "CODIDEPEN") > 99; };
      p.columns = {HeadedColumn("Nome Completo do Herdeiro", "NOMEDEPEN", "NOMEDEPEN", "@S41"),
                   HeadedColumn("CPF/CNPJ", "CPFHERDE", "CPFHERDE", "")};
      break;
    default:
      ec.state.presets.dependant_list = DependantList::kDependants;
      p.title = core::Cp850("RELAÇÃO DOS DEPENDENTES");
      p.filter = [](const store::Record& r) {
        return store::IntOr(r, "CODIDEPEN") < tax::kFirstAlimonyCode;
      };
      p.columns = {
          HeadedColumn("N.", "NRODEPEN", "", "99"),
          HeadedColumn("Nome Completo do Dependente", "substr(NOMEDEPEN,1," + name_width + ")",
                       "NOMEDEPEN", "@S" + name_width),
          HeadedColumn("Cód", "CODIDEPEN", "CODIDEPEN", "999"),
          HeadedColumn("Nascim.", "DATADEPEN", "DATADEPEN", "@D"),
          HeadedColumn("CPF", "CPFDEPEN", "CPFDEPEN", kCpfPicture),
          HeadedColumn("NIT/PIS", "NITDEPEN", "NITDEPEN", kNitMask)};
      if (exit) p.columns.push_back(HeadedColumn("Sai", "SAIUJUNT", "SAIUJUNT", "@!"));
      p.frozen = 1;
      p.first_column = 1;
      break;
  }

  // NRODEPEN becomes the count of people ReadPeople reads at that moment: with three read, the new
  // row gets 3. A read error fails the preset.
  p.hooks.preset = [](RecordBrowser& b, store::Record& rec, store::RecNo) -> Status {
    // A new person's number is its position among all the people.
    DODU_ASSIGN_OR_RETURN(std::vector<tax::Person> all, ReadPeople(b.area()));
    return rec.PutNumber("NRODEPEN", core::Decimal::FromInt(static_cast<int64_t>(all.size())));
  };

  // Never refuses an edit; in the alimony list it only shows the two hint parts, joined, before
  // the code is typed.
  p.hooks.pre_edit = [option](RecordBrowser& b, int column) {
    if (option == kAlimonyOption && b.compiled(column).column().field == "CODIDEPEN") {
      screen::MENS(b.ec().tk, core::Cp850(tax::AlimonyCodeHint()[0] + tax::AlimonyCodeHint()[1]));
    }
    return true;
  };

  p.hooks.validate = [option](RecordBrowser& b, int column, EditValue& v) {
    EntryContext& ec = b.ec();
    const std::string& field = b.compiled(column).column().field;
    Result<store::Record> rec = b.CurrentRecord();
    if (field == "CODIDEPEN") {
      int code = RoundedValue(v);
      // Alimony codes are mapped by tax::AlimonyCode and accepted without looking anything up.
      if (option == kAlimonyOption) {
        v = core::Decimal::FromInt(tax::AlimonyCode(code));
        return true;
      }
      // A failed lookup, or leaving the code list, refuses the value and keeps the edit open;
      // otherwise the chosen code replaces the typed one.
      Result<std::optional<int>> found = LookUpCode(ec, 47, code);
      if (!found.ok() || !*found) return false;
      code = **found;
      v = core::Decimal::FromInt(code);
      // The age warning uses the birth date already stored in the row; an unreadable row or date
      // skips it. It only warns and never refuses.
      if (rec.ok()) {
        Result<core::Date> birth = rec->GetDate("DATADEPEN");
        if (birth.ok()) {
          std::vector<std::string> w = tax::DependantAgeWarning(code, *birth, ec.state.base_year);
          if (!w.empty()) ShowPeopleNotice(b, w);
        }
      }
      return true;
    }
    if (field == "DATADEPEN") {
      const core::Date* birth = std::get_if<core::Date>(&v);
      // The new date is checked against the stored code; a value that is not a date skips the
      // warning.
      if (birth != nullptr && rec.ok()) {
        std::vector<std::string> w = tax::DependantAgeWarning(store::IntOr(*rec, "CODIDEPEN"),
                                                              *birth, ec.state.base_year);
        if (!w.empty()) ShowPeopleNotice(b, w);
      }
      return true;
    }
    if (field == "CPFDEPEN") return core::ValCpf(ec.store.sink, ValueText(v), false);
    if (field == "NITDEPEN") return core::ValNit(ec.store.sink, ValueText(v));
    if (field == "CPFHERDE") {
      // The accessor lets core::CpfCgc1 read the typed text and write a changed text back into the
      // edit value.
      core::FieldAccessor access{[&v] { return ValueText(v); },
                                 [&v](const std::string& s) { v = s; }};
      return core::CpfCgc1(ec.store.sink, access, false);
    }
    return true;
  };

  // Shared by the three delete hooks, which run in the order confirm, cascade, after.
  auto state = std::make_shared<DeleteState>();
  p.hooks.confirm_delete = [option, state](RecordBrowser& b, const store::Record& row) {
    *state = DeleteState{};
    state->number = option == kHeirsOption ? 0 : store::IntOr(row, "NRODEPEN");
    // Only dependants are checked for linked rows, by CPF passed through core::TiraPonto; an
    // unreadable CPF searches for "".
    if (option == kDependantsOption) {
      Result<std::string> cpf = row.GetTrimmed("CPFDEPEN");
      Result<LinkedData> linked = FindLinkedData(b.ec(), core::TiraPonto(cpf.ok() ? *cpf : ""));
      // A failed search shows its status and keeps the row.
      if (!linked.ok()) {
        ShowPeopleNotice(b, {linked.status().ToString()}, 8);
        return false;
      }
      // With linked rows, one question naming them replaces the plain confirmation; only "S"
      // deletes.
      if (linked->any()) {
        state->linked = *linked;
        return screen::AVISOSN(b.ec().tk, LinkedDataQuestion(*linked), 2) == "S";
      }
    }
    const char* who = option == kAlimonyOption ? "Alimentando"
                      : option == kHeirsOption ? "Herdeiro"
                                               : "Dependente";
    const std::vector<std::string> ask = {
        core::Cp850(std::string("Confirma a Exclusão desse ") + who + "?")};
    return screen::AVISOSN(b.ec().tk, ask, 2) == "S";
  };
  p.hooks.cascade_delete = [state](RecordBrowser& b, const store::Record&) {
    return DeleteLinkedData(b.ec(), state->linked);
  };
  // The row is already gone, so a renumbering error is only shown; the state is then cleared for
  // the next delete.
  p.hooks.after_delete = [state](RecordBrowser& b) {
    std::set<int> removed;
    if (state->number > 0) removed.insert(state->number);
    Status st = RenumberPeopleAndPayments(b.ec(), removed);
    if (!st.ok()) ShowPeopleNotice(b, {st.ToString()}, 8);
    *state = DeleteState{};
  };
  return p;
}

}  // namespace

// The builder keeps the shared context and reads it at each build, so values the screen sets later
// are seen. The payment profiles get the same context.
void RegisterPeopleProfiles(ProfileRegistry& registry, std::shared_ptr<PeopleContext> people) {
  registry.Register(
      3, [people](EntryContext& ec, int option) { return BuildPeople(ec, *people, option); });
  RegisterPaymentProfiles(registry, std::move(people));
}

}  // namespace dodu::entry
