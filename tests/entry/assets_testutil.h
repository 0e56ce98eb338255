// Fixture of the assets and debts tests: the work copies the assets screens
// use, small reference tables, the assets profiles registered with hooks
// that record what they were asked.
#ifndef DODU_TESTS_ENTRY_ASSETS_TESTUTIL_H_
#define DODU_TESTS_ENTRY_ASSETS_TESTUTIL_H_

#include <map>
#include <string>
#include <vector>

#include "entry/assets_cascade.h"
#include "entry/assets_profiles.h"
#include "entry/testutil.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::entry::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Fixture for the assets tests: it builds on EntryTest with its own hooks, a declaration the tests
// edit before calling EDITA, and named work copies of the tables the assets screens touch.
class AssetsTest : public EntryTest {
 protected:
  AssetsTest() {
    // The hooks are set before RegisterAssetsProfiles so the profiles get them already filled; the
    // declaration lambda reads the member on each call, so changes a test makes after construction
    // are seen.
    hooks = std::make_shared<AssetsHooks>();
    hooks->declaration = [this] { return declaration; };
    hooks->totals_changed = [this] { ++totals_changed; };
    RegisterAssetsProfiles(registry, hooks);
  }

  // A row of `area` with `fields` (numbers, dates yyyymmdd, texts in UTF-8).
  store::RecNo Put(store::WorkArea& area, const Fields& fields) {
    // Add passes the blank record to this callback, and Fill writes every listed field into it.
    return Add(area, [&](store::Record& r) { Fill(r, fields); });
  }
  static void Fill(store::Record& r, const Fields& fields) {
    // CPF is written first whenever the layout has it, so a CPF entry in `fields` overwrites this
    // default.
    if (r.layout().Find("CPF") != nullptr) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
    }
    for (const auto& [field, value] : fields) {
      const store::FieldSlot* slot = r.layout().Find(field);
      ASSERT_NE(slot, nullptr) << field;
      Status st;
      // Each value is converted by the field's declared type: numbers parsed as decimals, dates
      // from yyyymmdd, logicals and texts as shown below.
      switch (slot->spec.type) {
        case store::FieldType::kNumeric:
          st = r.PutNumber(field, *core::Decimal::Parse(value));
          break;
        case store::FieldType::kDate:
          st = r.PutDate(field, *core::Date::FromDtos(value));
          break;
        case store::FieldType::kLogical:
          // Only "T" stores true; any other string, "S" included, stores false.
          st = r.PutLogical(field, value == "T");
          break;
        default:
          // Every other type gets the UTF-8 value converted to CP850 first.
          st = r.PutText(field, core::Cp850(value));
      }
      ASSERT_TRUE(st.ok()) << field << ": " << st.ToString();
    }
  }

  // A reference table of the installation folder with `rows`, left closed.
  void Reference(int number, const std::vector<Fields>& rows) {
    const store::TableDef* def = store::FindTable(number);
    ASSERT_NE(def, nullptr);
    // The file goes in the installation folder, named by the catalogue entry for `number` and the
    // context's names.
    const std::string path = "/inst/" + store::TableFileName(*def, ctx.names()) + ".DBF";
    {
      // Creating the table in its own block releases the handle at the block's end, before
      // ABERTURA opens the same table.
      auto t = store::Table::Create(env, path, def->layout, store::Sharing::kExclusive);
      ASSERT_TRUE(t.ok()) << t.status().ToString();
    }
    ASSERT_TRUE(store::ABERTURA(ctx, areas, number).ok());
    for (const Fields& row : rows) {
      Add(*areas.Get(store::WorkAreaId::OfTable(number)), [&](store::Record& r) {
        for (const auto& [field, value] : row) {
          const store::FieldSlot* slot = r.layout().Find(field);
          ASSERT_NE(slot, nullptr) << field;
          // Reference rows take only numbers and texts; any other field type goes through PutText.
          if (slot->spec.type == store::FieldType::kNumeric) {
            ASSERT_TRUE(r.PutNumber(field, *core::Decimal::Parse(value)).ok());
          } else {
            ASSERT_TRUE(r.PutText(field, core::Cp850(value)).ok());
          }
        }
      });
    }
    // Left closed so the code under test opens the table itself.
    areas.Close(store::WorkAreaId::OfTable(number));
  }

  void CodeTables() {
    // Asset codes with their TIPO, then debt codes (48) and countries (60); tests look these up by
    // code.
    Reference(46, {{{"CODBEM", "11"}, {"DESCBENS", "Apartamento"}, {"TIPO", "1"}},
                   {{"CODBEM", "21"}, {"DESCBENS", "Veículo automotor terrestre"}, {"TIPO", "2"}},
                   {{"CODBEM", "61"}, {"DESCBENS", "Depósito em conta corrente"}, {"TIPO", "5"}},
                   {{"CODBEM", "99"}, {"DESCBENS", "Outros bens"}, {"TIPO", "0"}}});
    Reference(48, {{{"CODDIV", "11"}, {"DESCDIV", "Estabelecimento bancário"}}});
    Reference(60, {{{"CODPAIS", "249"}, {"NOMPAIS", "Estados Unidos"}}});
  }

  std::shared_ptr<AssetsHooks> hooks;
  AssetsDeclaration declaration;
  // Counts calls of the totals_changed hook.
  int totals_changed = 0;

  // Work copies by table number, each bound when the fixture is built.
  store::WorkArea& people = WorkCopy(3);
  store::WorkArea& assets = WorkCopy(4);
  store::WorkArea& debts = WorkCopy(5);
  store::WorkArea& gains = WorkCopy(7);
  store::WorkArea& costs = WorkCopy(8);
  store::WorkArea& losses = WorkCopy(14);
  store::WorkArea& shares = WorkCopy(20);
};

}  // namespace dodu::entry::testing

#endif  // DODU_TESTS_ENTRY_ASSETS_TESTUTIL_H_
