// The rows that go with a person: reading the people, the cascade of a
// deleted dependant, renumbering people and payments together, dependants
// turned into heirs, the payees list and the code tables.
#include <algorithm>
#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/variables.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/lookup_list.h"
#include "entry/people_profiles.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"
#include "tax/people_numbers.h"

namespace dodu::entry {
namespace {


// Marks record `n` deleted under its lock.
Status DeleteRecord(EntryContext& ec, store::WorkArea& area, store::RecNo n) {
  // REC_LOCK takes no record number, so the area is first positioned on n.
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  // A lock the caller already holds is used and left held. Otherwise one is taken and released
  // here, even when SetDeleted fails, and SetDeleted's status is what gets returned.
  const bool held = area.table().HoldsRecordLock(n);
  if (!held) DODU_RETURN_IF_ERROR(store::REC_LOCK(ec.store, area, kBrowserLockSeconds));
  Status st = area.table().SetDeleted(n, true);
  if (!held) area.table().UnlockRecord(n);
  return st;
}

Status DeleteAll(EntryContext& ec, store::WorkAreaId area_number,
                 const std::vector<store::RecNo>& rows) {
  store::WorkArea* area = ec.areas.Get(area_number);
  // A table that is not open, or an empty list, does nothing. Otherwise the first failed deletion
  // stops the loop and the earlier deletions stay.
  if (area == nullptr || rows.empty()) return Status::Ok();
  for (store::RecNo n : rows) DODU_RETURN_IF_ERROR(DeleteRecord(ec, *area, n));
  return Status::Ok();
}

// A reference or shared installation table in its area: opened here (and
// closed by the guard) when it was not open. nullptr when it is not there.
class OpenedTable {
 public:
  OpenedTable(EntryContext& ec, int table) : ec_(ec), table_(store::WorkAreaId::OfTable(table)) {
    area_ = ec.areas.Get(table_);
    if (area_ != nullptr) return;
    // The current selection is restored after ABERTURA so callers keep their area. A failed open
    // is not an error: area_ stays null and opened_ false, so the destructor closes only a table
    // this guard opened.
    const store::WorkAreaId before = ec.areas.current();
    Status st = store::ABERTURA(ec.store, ec.areas, table);
    ec.areas.Select(before);
    area_ = st.ok() ? ec.areas.Get(table_) : nullptr;
    opened_ = area_ != nullptr;
  }
  ~OpenedTable() {
    if (opened_) ec_.areas.Close(table_);
  }
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;
  store::WorkArea* area() const { return area_; }

 private:
  EntryContext& ec_;
  store::WorkAreaId table_;
  store::WorkArea* area_ = nullptr;
  bool opened_ = false;
};

}  // namespace

Result<std::vector<tax::Person>> ReadPeople(store::WorkArea& people) {
  std::vector<tax::Person> out;
  DODU_RETURN_IF_ERROR(store::ForEachLive(people, [&](store::RecNo, const store::Record& r) {
    // Each live record becomes a Person of number, code, name and CPF, with the CPF passed through
    // TiraPonto as in the other CPF comparisons here.
    out.push_back({store::IntOr(r, "NRODEPEN"), store::IntOr(r, "CODIDEPEN"),
                   store::StrippedOr(r, "NOMEDEPEN"), core::TiraPonto(store::StrippedOr(r, "CPFDEPEN"))});
    return Status::Ok();
  }));
  return out;
}

int DependantsIn(const std::vector<tax::Person>& people) {
  return static_cast<int>(std::count_if(people.begin(), people.end(), [](const tax::Person& p) {
    // Any code below kFirstAlimonyCode counts as a dependant.
    return p.code < tax::kFirstAlimonyCode;
  }));
}

int AlimonyIn(const std::vector<tax::Person>& people) {
  return static_cast<int>(std::count_if(people.begin(), people.end(), [](const tax::Person& p) {
    // Only the two alimony codes count; other codes at or above kFirstAlimonyCode are in neither
    // count.
    return p.code == tax::kAlimonyAbroadCode || p.code == tax::kAlimonyBrazilCode;
  }));
}

Result<LinkedData> FindLinkedData(EntryContext& ec, const std::string& cpf) {
  LinkedData l;
  // An empty CPF returns empty lists without scanning, so blank CPF columns, such as the titular's
  // carnê rows, never match.
  if (cpf.empty()) return l;
  auto scan = [&](store::WorkAreaId area_number,
                  const std::function<void(store::RecNo, const store::Record&)>& each) -> Status {
    store::WorkArea* a = ec.areas.Get(area_number);
    // An area that is not open contributes nothing and is not an error.
    if (a == nullptr) return Status::Ok();
    return store::ForEachLive(*a, [&](store::RecNo n, const store::Record& r) {
      each(n, r);
      return Status::Ok();
    });
  };
  DODU_RETURN_IF_ERROR(scan(store::kIncomeArea, [&](store::RecNo n, const store::Record& r) {
    const std::string kind = store::StrippedOr(r, "I1_1");
    if (core::TiraPonto(store::StrippedOr(r, "I1_8")) != cpf) return;
    // A titular's line may name the person too (the alimony recipient of an
    // accumulated-income line): only the dependant's own lines go.
    if (kind != "D" && store::StrippedOr(r, "I1_11") == "S") return;
    l.income.push_back(n);
    // Kinds other than "D" and "A" only count as carnê lines. For "D" and "A", a positive I1_4
    // counts a company line; zero, negative or unreadable counts an exempt line. Example: kind "D"
    // with I1_4 = 100 counts a company line.
    if (kind != "D" && kind != "A") {
      ++l.carne_lines;  // the detail lines of the dependant's carnê-leão
      return;
    }
    Result<core::Decimal> taxable = r.GetNumber("I1_4");
    if (taxable.ok() && taxable->Sign() > 0) {
      ++l.company_lines;
    } else {
      ++l.exempt_lines;
    }
  }));
  DODU_RETURN_IF_ERROR(scan(store::kCarneArea, [&](store::RecNo n, const store::Record& r) {
    // The titular's row has a blank CPFDEPEN and never goes with a dependant.
    if (core::TiraPonto(store::StrippedOr(r, "CPFDEPEN")) == cpf) l.carne.push_back(n);
  }));
  DODU_RETURN_IF_ERROR(scan(store::kGainsArea, [&](store::RecNo n, const store::Record& r) {
    // A gains-area row matching both CPFs goes only to gains, never to variable.
    if (core::TiraPonto(store::StrippedOr(r, "CPFALIEN")) == cpf) {
      l.gains.push_back(n);
    } else if (core::TiraPonto(store::StrippedOr(r, "CPF_DEPE")) == cpf) {
      l.variable.push_back(n);
    }
  }));
  DODU_RETURN_IF_ERROR(scan(store::kAssetsArea, [&](store::RecNo n, const store::Record& r) {
    if (core::TiraPonto(store::StrippedOr(r, "CPFDEP")) == cpf) l.assets.push_back(n);
  }));
  return l;
}

std::vector<std::string> LinkedDataQuestion(const LinkedData& l) {
  std::string list;
  // Only categories that have rows are named; carnê income counts from either the carnê table or
  // the carnê lines of the income table.
  if (l.company_lines > 0) list += "Rend. P.Juridica, ";
  if (!l.carne.empty() || l.carne_lines > 0) list += "Rend. P.Fisica, ";
  if (l.exempt_lines > 0) list += "Rend. Isentos, ";
  if (!l.gains.empty()) list += "Ganho Capital, ";
  if (!l.variable.empty()) list += "Rend. Variavel ";
  if (!l.assets.empty()) list += "Bens declarados";
  return {core::Cp850("Esse dependente tem " + list),
          core::Cp850("que também serão retirados. Exclui mesmo assim? ")};
}

Status DeleteLinkedData(EntryContext& ec, const LinkedData& l) {
  // Deletes income, carnê and variable rows, then gains with their cost items, then assets; an
  // error stops the sequence and what was deleted stays.
  DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kIncomeArea, l.income));
  DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kCarneArea, l.carne));
  DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kGainsArea, l.variable));
  if (store::WorkArea* gains = ec.areas.Get(store::kGainsArea); gains != nullptr && !l.gains.empty()) {
    std::set<int> numbers;
    // Asset numbers are read before the gains are deleted, because after deletion ForEachLive no
    // longer visits those rows; only positive numbers are kept.
    for (store::RecNo n : l.gains) {
      DODU_ASSIGN_OR_RETURN(store::Record r, gains->table().Read(n));
      if (const int bem = store::IntOr(r, "BEM_NRO"); bem > 0) numbers.insert(bem);
    }
    DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kGainsArea, l.gains));
    // A cost item goes only with a deleted gain: a number another gain still
    // carries keeps its items.
    DODU_RETURN_IF_ERROR(store::ForEachLive(*gains, [&](store::RecNo, const store::Record& r) {
      if (!core::TiraPonto(store::StrippedOr(r, "CPFALIEN")).empty())
        numbers.erase(store::IntOr(r, "BEM_NRO"));
      return Status::Ok();
    }));
    if (store::WorkArea* items = ec.areas.Get(store::kCostItemsArea); items != nullptr) {
      // Matching rows are collected first and deleted after the scan.
      std::vector<store::RecNo> doomed;
      DODU_RETURN_IF_ERROR(store::ForEachLive(*items, [&](store::RecNo n, const store::Record& r) {
        if (numbers.count(store::IntOr(r, "BEM_NRO")) != 0) doomed.push_back(n);
        return Status::Ok();
      }));
      DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kCostItemsArea, doomed));
    }
  }
  return DeleteAll(ec, store::kAssetsArea, l.assets);
}

Status RenumberPeopleAndPayments(EntryContext& ec, const std::set<int>& removed) {
  store::WorkArea* people = ec.areas.Get(store::kPeopleArea);
  if (people == nullptr) return Status::NotFound("the people work copy is not open");
  // recnos[i], own[i] and view[i] describe the same row in scan order; own keeps the maps alive
  // while view points into them for RenumberPersons.
  struct Rows {
    std::vector<store::RecNo> recnos;
    std::vector<std::unique_ptr<core::VariableMap>> own;
    std::vector<const core::Variables*> view;
  };
  // Each live row is reduced to a map holding only its number field, NRODEPEN for people and I6_6
  // for payments.
  auto collect = [](store::WorkArea& a, const char* field, Rows& rows) {
    return store::ForEachLive(a, [&](store::RecNo n, const store::Record& r) {
      auto v = std::make_unique<core::VariableMap>();
      v->Declare(field, core::Decimal::FromInt(store::IntOr(r, field)));
      rows.recnos.push_back(n);
      rows.view.push_back(v.get());
      rows.own.push_back(std::move(v));
      return Status::Ok();
    });
  };
  Rows persons, pays;
  DODU_RETURN_IF_ERROR(collect(*people, "NRODEPEN", persons));
  store::WorkArea* payments = ec.areas.Get(store::kPaymentsArea);
  // Without a payments area the payment list stays empty and only people are renumbered.
  if (payments != nullptr) DODU_RETURN_IF_ERROR(collect(*payments, "I6_6", pays));
  // Changes come back as row indexes into these lists and are mapped to record numbers through
  // recnos.
  const tax::PersonRenumbering r = tax::RenumberPersons(persons.view, pays.view, removed);
  if (payments != nullptr) {
    // Payment numbers are written and removed payments deleted before people are renumbered; an
    // error stops midway and earlier writes stay.
    for (const tax::RowChange& c : r.payments) {
      DODU_RETURN_IF_ERROR(
          WriteField(ec, *payments, pays.recnos[c.row], c.field, std::get<core::Decimal>(c.value)));
    }
    for (size_t i : r.removed_payments) {
      DODU_RETURN_IF_ERROR(DeleteRecord(ec, *payments, pays.recnos[i]));
    }
  }
  for (const tax::RowChange& c : r.people) {
    DODU_RETURN_IF_ERROR(
        WriteField(ec, *people, persons.recnos[c.row], c.field, std::get<core::Decimal>(c.value)));
  }
  return Status::Ok();
}

Result<int> TurnDependantsIntoHeirs(EntryContext& ec) {
  store::WorkArea* people = ec.areas.Get(store::kPeopleArea);
  if (people == nullptr) return Status::NotFound("the people work copy is not open");
  std::vector<store::RecNo> dependants;
  // Record numbers are collected first and changed after the scan.
  DODU_RETURN_IF_ERROR(store::ForEachLive(*people, [&](store::RecNo n, const store::Record& r) {
    if (store::IntOr(r, "CODIDEPEN") < tax::kFirstAlimonyCode) dependants.push_back(n);
    return Status::Ok();
  }));
  for (store::RecNo n : dependants) {
    // Each dependant gets kHeirCode, and its CPF is copied into CPFHERDE through PoePonto; a blank
    // CPF copies as blank.
    DODU_RETURN_IF_ERROR(ChangeRecord(ec, *people, n, [](store::Record& r) -> Status {
      DODU_RETURN_IF_ERROR(r.PutNumber("CODIDEPEN", core::Decimal::FromInt(tax::kHeirCode)));
      const std::string cpf = store::StrippedOr(r, "CPFDEPEN");
      return r.PutText("CPFHERDE", cpf.empty() ? "" : core::PoePonto(cpf));
    }));
  }
  // The result is how many people were turned into heirs.
  return static_cast<int>(dependants.size());
}

Result<int> DropCarneRowsOfFormerDependants(EntryContext& ec) {
  store::WorkArea* people = ec.areas.Get(store::kPeopleArea);
  store::WorkArea* carne = ec.areas.Get(store::kCarneArea);
  // A missing area removes nothing and is not an error.
  if (people == nullptr || carne == nullptr) return 0;
  std::set<std::string> cpfs;
  DODU_RETURN_IF_ERROR(store::ForEachLive(*people, [&](store::RecNo, const store::Record& r) {
    if (store::IntOr(r, "CODIDEPEN") < tax::kFirstAlimonyCode) {
      cpfs.insert(core::TiraPonto(store::StrippedOr(r, "CPFDEPEN")));
    }
    return Status::Ok();
  }));
  std::vector<store::RecNo> doomed;
  // Example: people 111 (dependant) and 222 (heir), and carnê rows for 111, 222 and blank: only
  // the 222 row is deleted, and the titular's blank row stays.
  DODU_RETURN_IF_ERROR(store::ForEachLive(*carne, [&](store::RecNo n, const store::Record& r) {
    const std::string cpf = core::TiraPonto(store::StrippedOr(r, "CPFDEPEN"));
    if (!cpf.empty() && cpfs.count(cpf) == 0) doomed.push_back(n);
    return Status::Ok();
  }));
  DODU_RETURN_IF_ERROR(DeleteAll(ec, store::kCarneArea, doomed));
  return static_cast<int>(doomed.size());
}

Result<bool> SendToPayees(EntryContext& ec, const std::string& name, const std::string& id,
                          int code) {
  // Only trailing spaces are removed; a blank name returns false without opening the table.
  std::string wanted = name;
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  if (wanted.empty()) return false;
  OpenedTable payees(ec, kPayeesTable);
  if (payees.area() == nullptr) return Status::NotFound("the payees list (53) is not available");
  store::WorkArea& a = *payees.area();
  bool there = false;
  DODU_RETURN_IF_ERROR(store::ForEachLive(a, [&](store::RecNo, const store::Record& r) {
    // Exact match on the stripped NOME: a name already listed is not added again, and false is
    // returned.
    if (store::StrippedOr(r, "NOME") == wanted) there = true;
    return Status::Ok();
  }));
  if (there) return false;
  DODU_RETURN_IF_ERROR(store::ADD_REC(ec.store, a, kBrowserLockSeconds));
  const store::RecNo n = a.recno();
  // Filling and writing run inside a lambda, so the record is unlocked whether or not they
  // succeed.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, a.table().Read(n));
    DODU_RETURN_IF_ERROR(r.PutText("NOME", wanted));
    DODU_RETURN_IF_ERROR(r.PutText("CGCCPF", id));
    DODU_RETURN_IF_ERROR(r.PutNumber("CODIGO", core::Decimal::FromInt(code)));
    return a.table().Write(n, r);
  }();
  a.table().UnlockRecord(n);
  DODU_RETURN_IF_ERROR(st);
  // The file is synced only after a successful write; true means a row was added.
  DODU_RETURN_IF_ERROR(a.table().file().Sync());
  return true;
}

Result<std::optional<int>> LookUpCode(EntryContext& ec, int table, int code) {
  // Table 47 uses CODDEP and DESCRICAO; any other table number uses CODDES and DESCDOA.
  const char* code_field = table == 47 ? "CODDEP" : "CODDES";
  const char* text_field = table == 47 ? "DESCRICAO" : "DESCDOA";
  OpenedTable codes(ec, table);
  // Without the table, the typed code is accepted as it is.
  if (codes.area() == nullptr) return std::optional<int>(code);  // no table installed
  std::optional<std::string> description;
  DODU_RETURN_IF_ERROR(store::ForEachLive(*codes.area(), [&](store::RecNo, const store::Record& r) {
    // The first live row with the code supplies the description.
    if (!description && store::IntOr(r, code_field) == code)
      description = store::StrippedOr(r, text_field);
    return Status::Ok();
  }));
  // A known code shows its description and is returned unchanged.
  if (description) {
    screen::AVISOSN(ec.tk, std::vector<std::string>{*description}, 0, {}, core::Cp850("Descrição"));
    return std::optional<int>(code);
  }
  LookupList list;
  list.area = store::WorkAreaId::OfTable(table);
  list.rect = {8, 6, 22, 70};
  list.columns = {
      Column{code_field, "", "", "Cod.", "", false},
      // The descriptions are 60 wide: scrolled in 55 so that the column fits
      // the window beside the code (a column that does not fit is not drawn).
      Column{text_field, "", "@S55",
             core::Cp850(table == 47 ? "Relação de dependência" : "Doação ou Pagamento"), "",
             false}};
  FieldLookups lookups(ec);
  // Unknown code: the user picks from the table's list; a result of 0 means nothing was chosen and
  // returns an empty optional.
  DODU_ASSIGN_OR_RETURN(int chosen, lookups.GERAL2(list, code_field));
  if (chosen == 0) return std::optional<int>();
  return std::optional<int>(chosen);
}

}  // namespace dodu::entry
