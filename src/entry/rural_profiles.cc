/*
 * Builds the browser profiles of the rural activity lists (properties, assets, debts, cash book
 * and bank accounts) and registers them with one shared RuralListRules. Each list shows only the
 * records whose ATV_BRASIL matches the preset rural activity. The activity "N" gives the abroad
 * layout of the property and asset lists. Hooks check typed codes against their texts or reference
 * tables, recompute the abroad results, tell the rules when totals change, and offer asset sales
 * and purchases to the cash book. EnsureCashAccount creates the "Dinheiro" account when an
 * activity has no bank row.
 */
#include "entry/rural_profiles.h"

#include <algorithm>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "entry/assets_profiles.h"
#include "entry/edita.h"
#include "entry/internal/adic_reg.h"
#include "entry/internal/reference_code.h"
#include "entry/internal/rural_property_form.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/work_areas.h"
#include "tax/rural.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using internal::ColumnField;
using internal::kMoney;
using internal::MakeColumn;
using internal::TrimmedValueText;
using screen::EditValue;

constexpr BrowseRect kRuralListRect{4, 0, 22, 79};

// Decimals are truncated to whole numbers (12.9 gives 12); any other value counts as 0.
int64_t TruncatedValue(const EditValue& v) {
  if (const auto* d = std::get_if<Decimal>(&v)) return d->ToScaled(0, core::Rounding::kTruncate);
  return 0;
}

void ListBox(EntryContext& ec, const std::vector<std::string>& utf8, int style = 1,
             const std::string& title = "") {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  screen::AVISOSN(ec.tk, lines, style, {}, Cp850(title));
}

std::function<bool(const store::Record&)> ActivityFilter(const std::string& activity) {
  // The activity string is captured by value, so the filter remains valid after the caller's
  // string is gone.
  return [activity](const store::Record& r) {
    return r.GetTrimmed("ATV_BRASIL").value_or("") == activity;
  };
}

const std::vector<int>& ActivityCodes() {
  static const std::vector<int> codes = {10, 11, 12, 13, 14, 15, 16, 17, 99};
  return codes;
}

std::vector<std::string> TextsOf(const std::vector<int>& codes, std::string (*text)(int)) {
  std::vector<std::string> out;
  for (int c : codes) out.push_back(text(c));
  return out;
}

// A code of reference table `table` typed in a column: found, it stays;
// otherwise the lookup list of the field, whose choice becomes the value.
bool ReferenceCode(EntryContext& ec, RecordBrowser& b, EditValue& value, int table,
                   const char* code_field, const char* lookup_field) {
  // Blank or zero codes are accepted without a lookup; a found row keeps the value as typed, and
  // an error in the search falls through to the pick list.
  const std::string code = internal::ReferenceCodeText(value);
  if (code.empty() || code == "0") return true;
  Result<std::optional<store::Record>> row = FindReferenceRow(ec, table, code_field, code);
  if (row.ok() && *row) return true;
  return internal::PickReferenceCode(ec, b, lookup_field, value);
}

// ---- 34: the properties ---------------------------------------------------------

bool ValidateProperty(RecordBrowser& b, int column, EditValue& v, bool brazil) {
  // Returning false rejects the edit. Several fields are corrected in `v` instead and accepted.
  EntryContext& ec = b.ec();
  const std::string& f = ColumnField(b, column);
  if (f == "I2R_07") {
    // A known activity code shows its text. An unknown one shows the whole list, is reset to 0 and
    // is still accepted.
    const int code = static_cast<int>(TruncatedValue(v));
    const std::vector<int>& codes = ActivityCodes();
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
      ListBox(ec, {RuralActivityText(code)}, 1, "Modo da Atividade");
      return true;
    }
    ListBox(ec, TextsOf(codes, RuralActivityText), 1, "Modo da Atividade");
    v = EditValue(Decimal());
    return true;
  }
  if (f == "I2R_04") {
    // Only decimals above 100 are rejected; 100 itself passes.
    if (const auto* d = std::get_if<Decimal>(&v); d && *d > Decimal::FromInt(100)) {
      ListBox(ec, {"Confira a participação digitada. Não pode ser mais que 100%!"}, 8);
      return false;
    }
    return true;
  }
  if (f == "I2R_05") {
    int cond = static_cast<int>(TruncatedValue(v));
    const std::vector<int> all = {1, 2, 3, 4, 5, 6};
    // The dialog repeats until it returns a digit 1 through 6; its answer is read from its first
    // character, so "3" gives 3.
    while (cond < 1 || cond > 6) {
      std::vector<std::string> lines;
      for (const std::string& l : TextsOf(all, RuralConditionText)) lines.push_back(Cp850(l));
      const std::string a =
          screen::AVISOSN(ec.tk, lines, 7, {}, Cp850("Condição de Exploração"));
      cond = a.empty() ? 0 : a[0] - '0';
    }
    ListBox(ec, {RuralConditionText(cond)}, 1, "Condição de Exploração");
    v = EditValue(Decimal::FromInt(cond));
    return true;
  }
  // The federal register number is checked only for properties in Brazil.
  if (f == "I2R_03" && brazil) return core::VeNirf(ec.store.sink, TrimmedValueText(v));
  if (f == "CODPAIS") return ReferenceCode(ec, b, v, 60, "CODPAIS", "CODPAIS");
  return true;
}

// CALUCRO: the three results of the property under the cursor.
void PropertyAbroadResults(RecordBrowser& b, const RuralListRules& rules) {
  std::optional<store::RecNo> n = b.current_recno();
  if (!n) return;
  (void)ChangeRecord(b.ec(), b.area(), *n, [&](store::Record& r) -> Status {
    DODU_ASSIGN_OR_RETURN(Decimal rec, r.GetNumber("RECEXT"));
    DODU_ASSIGN_OR_RETURN(Decimal des, r.GetNumber("DESEXT"));
    DODU_ASSIGN_OR_RETURN(Decimal use, r.GetNumber("VALUSE"));
    const tax::PropertyAbroad p = tax::PropertyAbroadResult(rec, des, use, rules.dollar_rate);
    DODU_RETURN_IF_ERROR(r.PutNumber("RESUS", p.result_us));
    DODU_RETURN_IF_ERROR(r.PutNumber("OPC20US", p.twenty_us));
    return r.PutNumber("OPC20RS", p.twenty_rs);
  });
}

Result<Profile> BuildProperties(EntryContext& ec, std::shared_ptr<RuralListRules> rules) {
  const std::string activity = ec.state.presets.rural_activity;
  // Any activity other than "N" gets the Brazil layout.
  const bool brazil = activity != "N";
  Profile p;
  p.number = kRuralPropertiesProfile;
  p.area = store::kRuralPropertiesArea;
  p.rect = kRuralListRect;
  // Abroad the two rows under the list hold the totals.
  if (!brazil) p.rect.bottom = kRuralListRect.bottom - 1;
  p.frame = 0;
  p.filter = ActivityFilter(activity);
  p.columns = {
      MakeColumn("I2R_07", "I2R_07", "99", "Cod"),
      MakeColumn("I2R_04", "I2R_04", "999.99", "% Part"),
      MakeColumn("I2R_05", "I2R_05", "9", "Cond"),
      MakeColumn("substr(I2R_01,1,20)", "I2R_01", "@S20", "Nome do Imóvel", "UPPER(I2R_01)", true),
      MakeColumn("substr(I2R_06,1,20)", "I2R_06", "@S20", "Local do Imóvel", "", true),
      MakeColumn("I2R_02", "I2R_02", "@E 999,999.99", "Area (ha)"),
  };
  if (brazil) {
    p.columns.push_back(MakeColumn("I2R_03", "I2R_03", "@r 9999999.9", "Nro.R.Fed"));
    p.columns.push_back(MakeColumn("I2R_00", "I2R_00", "999", "Nro"));
  } else {
    p.columns.push_back(MakeColumn("CODPAIS", "CODPAIS", "999", "País"));
    p.columns.push_back(MakeColumn("RECEXT", "RECEXT", kMoney, "Rec.moeda País"));
    p.columns.push_back(MakeColumn("DESEXT", "DESEXT", kMoney, "Des.moeda País"));
    p.columns.push_back(MakeColumn("VALUSE", "VALUSE", "@E 9,999.99", "Valor US$"));
    p.columns.push_back(MakeColumn("RESUS", "RESUS", kMoney, "Resultado US$"));
    p.columns.push_back(MakeColumn("OPC20US", "OPC20US", kMoney, "Opc.20% em US$"));
    p.columns.push_back(MakeColumn("OPC20RS", "OPC20RS", kMoney, "Opc.20% em R$ "));
  }
  // Returning false stops the inline edit of the cell.
  p.hooks.pre_edit = [rules, brazil](RecordBrowser& b, int column) {
    const std::string& f = ColumnField(b, column);
    // The digital cash book needs more of a property than the list shows:
    // its name opens the whole form instead.
    if (f == "I2R_01" && brazil && rules->ledger_mode == tax::kLedgerDigital) {
      const Status st = RuralPropertyForm(b);
      // A lock failure is not reported; any other error of the form is shown in a box. Totals are
      // refreshed in either case.
      if (!st.ok() && !st.IsLocked()) b.ec().store.sink.Box(8, {st.message()}, "");
      if (rules->totals_changed) rules->totals_changed();
      return false;
    }
    if (f == "RESUS" || f == "OPC20US" || f == "OPC20RS") {
      ListBox(b.ec(), {"Os valores aqui são calculados. Não pode editar."});
      return false;
    }
    return true;
  };
  p.hooks.validate = [brazil](RecordBrowser& b, int column, EditValue& v) {
    return ValidateProperty(b, column, v, brazil);
  };
  // Changing any input of the abroad results recomputes them first; the totals are refreshed after
  // every write.
  p.hooks.after_write = [rules](RecordBrowser& b, int column) {
    const std::string& f = ColumnField(b, column);
    if (f == "RECEXT" || f == "DESEXT" || f == "VALUSE") PropertyAbroadResults(b, *rules);
    if (rules->totals_changed) rules->totals_changed();
  };
  p.hooks.after_delete = [rules](RecordBrowser&) {
    if (rules->totals_changed) rules->totals_changed();
  };
  // Keys are passed to the screen's handler, and count as handled only when it returns true.
  p.hooks.key = [rules](RecordBrowser&, screen::Key k) {
    return rules->screen_key && rules->screen_key(k) ? KeyOutcome::kHandled : KeyOutcome::kNotMine;
  };
  return p;
}

// ---- 35: the rural assets ---------------------------------------------------------

// A situation 1 .. 4 outside the totals-only mode: the acquisition or sale
// offered to the cash book.
void OfferToLedger(RecordBrowser& b, RuralListRules& rules, int situation) {
  EntryContext& ec = b.ec();
  // The totals-only cash book takes no single entries.
  if (rules.ledger_mode == tax::kLedgerTotalsOnly) return;
  const std::string answer = screen::AVISOSN(
      ec.tk,
      std::vector<std::string>{
          Cp850("Lança essa " + RuralSituationText(situation).substr(4) + " no livro caixa?")},
      2);
  if (answer == "N") return;
  Result<store::Record> asset = b.CurrentRecord();
  if (!asset.ok()) return;
  std::optional<core::Date> date;
  if (rules.ask_date) date = rules.ask_date("Informe a data: ");
  store::WorkArea* ledger = ec.areas.Get(store::kRuralLedgerArea);
  if (ledger == nullptr) return;
  // Situations 1 and 3 are sales and go to the cash book as receipts (C); 2 and 4 are purchases
  // and go as expenses (D). The ledger profile reads credit_debit to choose its kind.
  const bool receipt = situation == 1 || situation == 3;
  const store::WorkAreaId selected = ec.areas.current();
  ec.state.presets.credit_debit = receipt ? "C" : "D";
  Result<store::RecNo> added = ADIC_REG(ec, *ledger, kRuralLedgerProfile);
  // The previously selected work area is restored on both the failure and the success path.
  if (!added.ok()) {
    ec.areas.Select(selected);
    return;
  }
  std::string description = asset->GetTrimmed("I8R_1").value_or("");
  // The description is cut to 40 characters for DESCR.
  if (description.size() > 40) description.resize(40);
  Status st = ChangeRecord(ec, *ledger, *added, [&](store::Record& r) -> Status {
    DODU_RETURN_IF_ERROR(r.PutText("DESCR", description));
    DODU_RETURN_IF_ERROR(r.PutNumber("VALOR", asset->GetNumber("I8R_2").value_or(Decimal())));
    if (date) DODU_RETURN_IF_ERROR(r.PutDate("DT_LC", *date));
    return Status::Ok();
  });
  // The ledger record is unlocked before the outcome is checked; ledger_entry_added is told only
  // when the write succeeded.
  ledger->table().UnlockRecord(*added);
  ec.areas.Select(selected);
  if (st.ok() && rules.ledger_entry_added) rules.ledger_entry_added(*added, receipt);
}

Result<Profile> BuildRuralAssets(EntryContext& ec, std::shared_ptr<RuralListRules> rules) {
  const std::string activity = ec.state.presets.rural_activity;
  const bool brazil = activity != "N";
  Profile p;
  p.number = kRuralAssetsProfile;
  p.area = store::kRuralAssetsArea;
  p.rect = kRuralListRect;
  p.frame = 0;
  p.filter = ActivityFilter(activity);
  p.insert = InsertMode::kAfterLine;
  p.line_field = "I8R_0";
  p.item_field = "ITEM";
  p.description_field = "I8R_1";
  p.columns = {
      MakeColumn("ITEM", "ITEM", "999", "It."),
      MakeColumn("substr(I8R_1,1,44)", "I8R_1", "@S44",
                 "Discriminação, Data de Aquisição e Venda   ", "UPPER(I8R_1)", true),
      MakeColumn("CODIGO", "CODIGO", "999", "Cd"),
      MakeColumn("I8R_2", "I8R_2", kMoney, "Valor R$  "),
  };
  if (brazil) {
    p.columns.push_back(MakeColumn("I8R_4", "I8R_4", "9", "St"));
  } else {
    p.columns.push_back(MakeColumn("I8R_3", "I8R_3", "999", "Pais"));
  }
  p.columns.push_back(MakeColumn("I8R_0", "I8R_0", "9999", "Linha"));
  p.hooks.validate = [](RecordBrowser& b, int column, EditValue& v) {
    const std::string& f = ColumnField(b, column);
    if (f == "CODIGO") return ReferenceCode(b.ec(), b, v, 46, "CODBEM", "CODIGO");
    if (f == "I8R_3") return ReferenceCode(b.ec(), b, v, 60, "CODPAIS", "I8R_3");
    // A situation above 4 shows the code list and is reset to 0 but accepted.
    if (f == "I8R_4" && TruncatedValue(v) > 4) {
      std::vector<std::string> lines;
      for (int s = 0; s <= 4; ++s) lines.push_back(RuralSituationText(s));
      ListBox(b.ec(), lines, 1, " Informe os Códigos  ");
      v = EditValue(Decimal());
    }
    return true;
  };
  p.hooks.after_write = [rules](RecordBrowser& b, int column) {
    // Only a write to the situation column can offer an entry, and it reads the situation back
    // from the stored record.
    if (ColumnField(b, column) != "I8R_4") return;
    Result<store::Record> r = b.CurrentRecord();
    if (!r.ok()) return;
    const int situation =
        static_cast<int>(r->GetNumber("I8R_4").value_or(Decimal()).ToScaled(0));
    if (situation >= 1 && situation <= 4) OfferToLedger(b, *rules, situation);
  };
  return p;
}

// ---- 36: the rural debts ----------------------------------------------------------

Result<Profile> BuildRuralDebts(EntryContext& ec, std::shared_ptr<RuralListRules> rules) {
  Profile p;
  p.number = kRuralDebtsProfile;
  p.area = store::kRuralDebtsArea;
  // One row shorter than the other rural lists.
  p.rect = {kRuralListRect.top, kRuralListRect.left, kRuralListRect.bottom - 1,
            kRuralListRect.right};
  p.frame = 0;
  p.filter = ActivityFilter(ec.state.presets.rural_activity);
  p.insert = InsertMode::kAfterLine;
  p.line_field = "I9R_0";
  p.item_field = "ITEM";
  p.description_field = "I9R_1";
  p.columns = {
      MakeColumn("ITEM", "ITEM", "999", "It."),
      MakeColumn("substr(I9R_1,1,30)", "I9R_1", "@S30", "DISCRIMINACAO              ",
                 "UPPER(I9R_1)", true),
      MakeColumn("I9R_2", "I9R_2", kMoney, rules->debt_previous_heading),
      MakeColumn("I9R_3", "I9R_3", kMoney, rules->debt_current_heading),
      MakeColumn("I9R_0", "I9R_0", "9999", "Lin"),
  };
  // Writes and deletes both only tell the rules that the totals changed.
  auto changed = [rules](RecordBrowser&) {
    if (rules->totals_changed) rules->totals_changed();
  };
  p.hooks.after_write = [changed](RecordBrowser& b, int) { changed(b); };
  p.hooks.after_delete = changed;
  return p;
}

// ---- 38: the cash book ------------------------------------------------------------

Result<Profile> BuildRuralLedger(EntryContext& ec, std::shared_ptr<RuralListRules> rules) {
  const std::string activity = ec.state.presets.rural_activity;
  // Any preset other than "D" opens the receipts side.
  const std::string kind = ec.state.presets.credit_debit == "D" ? "D" : "C";
  Profile p;
  p.number = kRuralLedgerProfile;
  p.area = store::kRuralLedgerArea;
  p.rect = {5, 0, 21, 79};
  p.frame = 1;
  p.title = Cp850(kind == "C" ? "Livro Caixa - Receitas" : "Livro Caixa - Despesas");
  p.footing_separator = true;
  p.filter = [activity, kind](const store::Record& r) {
    return r.GetTrimmed("ATV_BRASIL").value_or("") == activity &&
           r.GetTrimmed("TIPOCR").value_or("") == kind;
  };
  // The digital book shows a shorter description to make room for the participant, document and
  // account columns.
  const bool digital = rules->ledger_mode == tax::kLedgerDigital;
  p.columns = {
      MakeColumn("DT_LC", "DT_LC", "", "Data", "DTOS(DT_LC)"),
      MakeColumn(digital ? "substr(DESCR,1,24)" : "substr(DESCR,1,40)", "DESCR",
                 digital ? "@S24" : "@S40",
                 std::string("Descrição ") + (kind == "C" ? "do Rendimento" : "da Despesa   "),
                 "UPPER(DESCR)", true),
      MakeColumn("VALOR", "VALOR", "@E 99,999,999,999.99", "Valor ", "str(VALOR,14,2)"),
      MakeColumn("NROIMO", "NROIMO", "99", "Nro.Imov"),
  };
  if (digital) {
    p.columns.push_back(MakeColumn("ID_PARTIC", "ID_PARTIC", "@S18", "CPF/CNPJ"));
    p.columns.push_back(MakeColumn("TIPODOC", "TIPODOC", "9", "Doc"));
    p.columns.push_back(MakeColumn("NUM_DOC", "NUM_DOC", "@S20", "Documento"));
    p.columns.push_back(MakeColumn("COD_CONTA", "COD_CONTA", "999", "Banco"));
  }
  p.footing.total_label = "Total";
  p.footing.total_field = "VALOR";
  p.footing.total_mask = "@E 99,999,999,999.99";
  const int base_year = rules->base_year;
  p.hooks.validate = [base_year](RecordBrowser& b, int column, EditValue& v) {
    const std::string& f = ColumnField(b, column);
    if (f == "DT_LC") {
      // A date typed with the year 1900 (two digits "00") is meant for the base year.
      if (auto* d = std::get_if<core::Date>(&v); d && !d->IsBlank() && d->year() == 1900) {
        // A day that does not exist in the base year, such as 29 February in a non-leap year,
        // makes FromYmd fail and the date is rejected.
        std::optional<core::Date> moved = core::Date::FromYmd(base_year, d->month(), d->day());
        if (!moved) return false;
        *d = *moved;
      }
      return true;
    }
    if (f == "ID_PARTIC") {
      // The CPF/CNPJ must pass CpfCgc before it is reformatted.
      if (!core::CpfCgc(b.ec().store.sink, TrimmedValueText(v), false)) return false;
      // Kept punctuated, as the list shows it (the file takes its digits).
      if (auto* s = std::get_if<std::string>(&v)) {
        std::string shown = core::ContaPonto(core::TiraPonto(*s));
        // The punctuated text is padded with blanks to at least the typed length, and is never
        // cut.
        shown.resize(std::max(shown.size(), s->size()), ' ');
        *s = shown;
      }
      return true;
    }
    if (f == "TIPODOC") {
      const int kind = static_cast<int>(TruncatedValue(v));
      // A type from 1 to 6 shows its text and is accepted; anything else shows the list and is
      // rejected.
      if (kind >= 1 && kind <= 6) {
        ListBox(b.ec(), {RuralDocumentText(kind)}, 1, "Escolha um Tipo");
        return true;
      }
      std::vector<std::string> lines;
      for (int k = 1; k <= 6; ++k) lines.push_back(RuralDocumentText(k));
      ListBox(b.ec(), lines, 1, "Escolha um Tipo");
      return false;
    }
    return true;
  };
  return p;
}

// ---- 39: the bank accounts ----------------------------------------------------------

Result<Profile> BuildBanks(EntryContext& ec) {
  Profile p;
  p.number = kRuralBanksProfile;
  p.area = store::kRuralBanksArea;
  p.rect = {4, 4, 20, 75};
  p.frame = 1;
  p.title = Cp850("Cadastro dos Bancos - LCDPR");
  p.filter = ActivityFilter(ec.state.presets.rural_activity);
  p.columns = {
      MakeColumn("COD_CONTA", "COD_CONTA", "999", "Cod"),
      MakeColumn("NRO_BANCO", "NRO_BANCO", "999", "Nr.Banco"),
      MakeColumn("NOM_BANCO", "NOM_BANCO", "@S30", "Nome do Banco"),
      MakeColumn("NRO_AGENC", "NRO_AGENC", "9999", "Agen."),
      MakeColumn("NRO_CONTA", "NRO_CONTA", "@R 999999999999999-9", "Conta"),
      MakeColumn("PAIS_CTA", "PAIS_CTA", "@!", "País"),
  };
  // A new account is numbered by its record, past any code in use: the
  // "Dinheiro" row holds 0 and the cash book's entries name their account by
  // its code, so two accounts never share one.
  p.hooks.preset = [](RecordBrowser& b, store::Record& r, store::RecNo n) -> Status {
    // The code starts at the record number and goes up until no other live record of the same
    // activity uses it. Record 3 with codes 0, 3 and 4 already in use gets 5.
    int64_t code = n.value;
    store::Table& t = b.area().table();
    DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
    std::vector<int64_t> used;
    for (uint32_t i = 1; i <= count; ++i) {
      if (i == n.value) continue;
      DODU_ASSIGN_OR_RETURN(store::Record other, t.Read(store::RecNo{i}));
      // Deleted records and other activities' accounts do not block a code.
      if (other.deleted() || !ActivityFilter(b.ec().state.presets.rural_activity)(other)) continue;
      used.push_back(other.GetNumber("COD_CONTA").value_or(Decimal()).ToScaled(0));
    }
    while (std::find(used.begin(), used.end(), code) != used.end()) ++code;
    return r.PutNumber("COD_CONTA", Decimal::FromInt(code));
  };
  p.hooks.key = [](RecordBrowser& b, screen::Key k) {
    // Alt B acts only on the bank-number column; every other key goes on to the browser.
    if (k != screen::Key::Alt('B') || ColumnField(b, b.column()) != "NRO_BANCO") {
      return KeyOutcome::kNotMine;
    }
    FieldLookups lookups(b.ec());
    LookupTarget target;
    target.field = "NRO_BANCO";
    target.line = &b;
    (void)lookups.GERAL(target);
    return KeyOutcome::kHandled;
  };
  // The hint is set once, when the profile is built.
  ec.tk.SetStatusLine("Alt B = mostra lista dos Bancos");
  return p;
}

}  // namespace

std::string RuralActivityText(int code) {
  switch (code) {
    case 10: return "10 = Agricultura - Cultivo do solo";
    case 11: return "11 = Pecuária    - Criação/Engorda animais";
    case 12: return "12 = Ext./exploração vegetal e animal";
    case 13: return "13 = Exploração (api,avi,cuni,pisci)cultura";
    case 14: return "14 = Cultura de pequenos animais";
    case 15: return "15 = Captura e venda in natura do pescado";
    case 16: return "16 = Transf.produtos agricolas ou pecuarios";
    case 17: return "17 = Cultivo de florestas.";
    case 99: return "99 = Outras";
    // Codes outside the list give an empty text.
    default: return "";
  }
}

std::string RuralConditionText(int condition) {
  switch (condition) {
    case 1: return "1 = Proprietario Unico/Posseiro";
    case 2: return "2 = Condomino";
    case 3: return "3 = Parceiro";
    case 4: return "4 = Arrendatario";
    case 5: return "5 = Propriedade em Comum do Casal";
    case 6: return "6 = Outros";
    default: return "";
  }
}

std::string RuralSituationText(int situation) {
  switch (situation) {
    case 0: return "0 - Bem inalterado";
    case 1: return "1 - Alienação a vista";
    case 2: return "2 - Aquisição a vista";
    case 3: return "3 - Alienação a prazo";
    case 4: return "4 - Aquisição a prazo";
    default: return "";
  }
}

std::string RuralDocumentText(int kind) {
  switch (kind) {
    case 1: return "1 - Nota Fiscal";
    case 2: return "2 - Fatura";
    case 3: return "3 - Recibo";
    case 4: return "4 - Contrato";
    case 5: return "5 - F.Pagamento";
    case 6: return "6 - Outros";
    default: return "";
  }
}

// The builders capture the shared rules and ignore their int argument; the bank profile does not
// use the rules.
void RegisterRuralProfiles(ProfileRegistry& registry, std::shared_ptr<RuralListRules> rules) {
  registry.Register(kRuralPropertiesProfile,
                    [rules](EntryContext& ec, int) { return BuildProperties(ec, rules); });
  registry.Register(kRuralAssetsProfile,
                    [rules](EntryContext& ec, int) { return BuildRuralAssets(ec, rules); });
  registry.Register(kRuralDebtsProfile,
                    [rules](EntryContext& ec, int) { return BuildRuralDebts(ec, rules); });
  registry.Register(kRuralLedgerProfile,
                    [rules](EntryContext& ec, int) { return BuildRuralLedger(ec, rules); });
  registry.Register(kRuralBanksProfile, [](EntryContext& ec, int) { return BuildBanks(ec); });
}

// Returns true when it added the cash account and false when the activity already had a live bank
// record; a missing work area is an error.
Result<bool> EnsureCashAccount(EntryContext& ec) {
  store::WorkArea* banks = ec.areas.Get(store::kRuralBanksArea);
  if (banks == nullptr) return Status::NotFound("the work copy of table 21 is not open");
  const std::string activity = ec.state.presets.rural_activity;
  DODU_ASSIGN_OR_RETURN(uint32_t count, banks->table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, banks->table().Read(store::RecNo{i}));
    if (!r.deleted() && r.GetTrimmed("ATV_BRASIL").value_or("") == activity) return false;
  }
  const store::WorkAreaId selected = ec.areas.current();
  // The selected work area is restored after ADIC_REG, whether or not the fields are then written.
  DODU_ASSIGN_OR_RETURN(store::RecNo added, ADIC_REG(ec, *banks, kRuralBanksProfile));
  Status st = ChangeRecord(ec, *banks, added, [](store::Record& r) -> Status {
    // The cash row takes code 0, the code the bank preset never gives to a new account while this
    // row exists.
    DODU_RETURN_IF_ERROR(r.PutNumber("COD_CONTA", Decimal()));
    DODU_RETURN_IF_ERROR(r.PutText("NRO_BANCO", "000"));
    DODU_RETURN_IF_ERROR(r.PutText("NOM_BANCO", "Dinheiro"));
    DODU_RETURN_IF_ERROR(r.PutNumber("NRO_AGENC", Decimal()));
    DODU_RETURN_IF_ERROR(r.PutNumber("NRO_CONTA", Decimal()));
    return r.PutText("PAIS_CTA", "BR");
  });
  // The record is unlocked and the selection restored before a write error is returned.
  banks->table().UnlockRecord(added);
  ec.areas.Select(selected);
  DODU_RETURN_IF_ERROR(st);
  return true;
}

}  // namespace dodu::entry
