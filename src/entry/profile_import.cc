/*
 * Registers two browse profiles. The first is the selection of declarations for an import, shown
 * in the selection-list area, where only the IMPRE mark can be edited and Alt keys mark or unmark
 * every row at once. The second is a group editing grid over table 63: the CPF and name are frozen
 * for display, followed by editable text, amount, month-count and note columns, each editing the
 * field it shows. Both are plain profile data built on demand; only the selection list adds hooks.
 */
#include "entry/profile_import.h"

#include "core/codepage.h"
#include "entry/record_browser.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

// Writes `mark` into IMPRE of every entry of the list.
Status MarkAll(RecordBrowser& b, const std::string& mark) {
  // Writes straight to the table for every row the browser lists, then reloads so the new marks
  // are shown. The first failure stops it, and the rows already written keep their mark.
  store::Table& t = b.area().table();
  for (store::RecNo n : b.rows()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(n));
    DODU_RETURN_IF_ERROR(r.PutText("IMPRE", mark));
    DODU_RETURN_IF_ERROR(t.Write(n, r));
  }
  return b.Reload();
}

Result<Profile> BuildSelection(EntryContext&, int) {
  Profile p;
  p.area = store::kSelectionListArea;
  p.title = core::Cp850("Seleção para a importação -  Alt + Marca todos / Alt - Desmarca");
  p.rect = {3, 2, 21, 77};
  p.frame = 1;
  // Columns with an empty edit field only show, so IMPRE is the one editable cell.
  p.columns = {
      {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
      {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
      {"ORIGEM", "", "", "Origem", ""},
      {"IMPRE", "IMPRE", "@!", "Conve", ""},
  };
  // CPF, name and origin stay at the left; the cursor starts on the mark column.
  p.frozen = 3;
  p.first_column = 3;
  p.footing.count_label = core::Cp850("Nro. de Declarações.");
  // Refuses every column but the mark column, index 3.
  p.hooks.pre_edit = [](RecordBrowser&, int column) { return column == 3; };
  p.hooks.validate = [](RecordBrowser&, int, screen::EditValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
      // Lowercase s and n become S and N; any other character is kept as typed.
      for (char& c : *s) c = (c == 's') ? 'S' : (c == 'n' ? 'N' : c);
    }
    return true;
  };
  p.hooks.key = [](RecordBrowser& b, screen::Key key) {
    if (key.type != screen::KeyType::kAlt) return KeyOutcome::kNotMine;
    // Alt + and Alt = write "S" in every row, Alt - writes ""; any other key goes to the browser.
    if (key.code != '+' && key.code != '-' && key.code != '=') return KeyOutcome::kNotMine;
    (void)MarkAll(b, key.code == '-' ? "" : "S");
    return KeyOutcome::kHandled;
  };
  return p;
}

Result<Profile> BuildPayrollGrid(EntryContext&, int) {
  Profile p;
  p.area = store::WorkAreaId::OfTable(63);
  p.title = core::Cp850("Edição de grupo ");
  p.rect = {2, 0, 22, 79};
  p.frame = 1;
  p.columns = {
      {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
      {"LEFT(NOMECONTR,25)", "", "", " Nome ", ""},
  };
  static const char* const kTexts[][2] = {
      {"NOMEFONTE", "Fonte pagadora"}, {"CNPJFONTE", "CNPJ/CPF da fonte"}};
  // Each text column shows and edits the same field, cut to 20 on screen.
  for (const auto& [field, heading] : kTexts) p.columns.push_back({field, field, "@S20", heading, ""});
  static const char* const kAmounts[][2] = {
      {"RENDIMENT", "Rendimentos"},     {"PREVOFICA", "Prev. oficial"},
      {"PREVPRIVA", "Prev. privada"},   {"PENSAOPAG", "Pensao paga"},
      {"IRRETIDO", "IR retido"},        {"ISENTOAPO", "Aposent. 65"},
      {"DIARIAS", "Diarias"},           {"PENSAOREC", "Molestia"},
      {"LUCRODIV", "Lucro/Divid."},     {"SOCIO", "Socio"},
      {"IDENIZA", "Indenizacao"},       {"DECIMO3RO", "13o salario"},
      {"VALOUTRO", "Outros isentos"},   {"VALOUTRE", "Outros t.fonte"},
      {"IRRF13", "IR 13o"},             {"VALRENRRA", "Rend. RRA"},
      {"VALACAO", "Acao RRA"},          {"VALPRERRA", "Prev. RRA"},
      {"VALPENRRA", "Pensao RRA"},      {"VALIRFRRA", "IR RRA"},
      {"VALMOLRRA", "Molestia RRA"}};
  // Each amount column edits the field it shows, with the same picture for all.
  for (const auto& [field, heading] : kAmounts) {
    p.columns.push_back({field, field, "@E 99,999,999.99", heading, ""});
  }
  p.columns.push_back({"QTDMES", "QTDMES", "@Z 9999.9", "Meses RRA", ""});
  static const char* const kNotes[][2] = {
      {"COMPLENTA", "Complemento"}, {"OUTROS", "Outros isentos"}, {"OUTROSEXC", "Outros t.fonte"}};
  for (const auto& [field, heading] : kNotes) p.columns.push_back({field, field, "@S30", heading, ""});
  // CPF and name stay at the left while the many value columns scroll; the cursor starts on the
  // first editable column.
  p.frozen = 2;
  p.first_column = 2;
  p.footing_separator = true;
  return p;
}

}  // namespace

void RegisterPayrollGridProfile(ProfileRegistry& registry) {
  registry.Register(kPayrollGridProfile, BuildPayrollGrid);
}

void RegisterImportProfiles(ProfileRegistry& registry) {
  registry.Register(kImportSelectionProfile, BuildSelection);
}

}  // namespace dodu::entry
