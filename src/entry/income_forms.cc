/*
 * Builds the pop-up forms that edit one record of an income list as a whole: the line form
 * (taxable, exempt and exclusive amounts of a payer) and the form of accumulated receipts. Both go
 * through LineForm. It reads the browser's current record into a map of form variables and draws a
 * frame titled with the record's I1_2 text. It then runs a Form over the items at given placements
 * until the form ends unsaved, writes every item back through ChangeRecord and reloads the
 * browser. The `when` and `valid` callbacks each form installs carry its rules: payer and CPF
 * checks, the I1_4/I1_18 exclusion, and the over-65 pension verdicts that can move an amount into
 * I1_4.
 */
#include "entry/internal/income_forms.h"

#include <memory>
#include <optional>

#include "core/codepage.h"
#include "core/id_format.h"
#include "entry/internal/income_rules.h"
#include "entry/internal/shared.h"
#include "entry/profile_column.h"
#include "entry/record_write.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using internal::kMoney;

// The form covers rows 1..22 at full width; Run saves that region first and restores it when the
// loop ends.
constexpr int kFormTop = 1, kFormLeft = 0, kFormBottom = 22, kFormRight = 79;
// A field normally starts kLabelWidth + 1 columns after its label, e.g. a second-column item with
// its label at column 40 gets its field at column 58.
constexpr int kLabelWidth = 17;
constexpr int kSecondColumn = 40;
// The taxation letter sits after " Ajuste Anual " and the opposite letter
// after "Exclus.Fonte" of the same label.
constexpr int kChoiceOffset = 14;
// Worked: the TIPOCR label is written at column 2, so the choice is typed at column 16 and the
// opposite letter is shown at column 31.
constexpr int kOppositeOffset = 29;

// Any field not named here is edited as money; I1_3 gets an empty picture, and CheckPayer handles
// its text.
std::string PictureOf(const std::string& field) {
  if (field == "I1_3") return "";
  if (field == "I1_35") return "@S30";
  if (field == "I1_8" || field == "I1_22") return core::kCpfPicture;
  if (field == "I1_36") return "99";
  if (field == "TIPOCR") return "@!";
  if (field == "I1_21") return "999.9";
  return kMoney;
}

// A zero Decimal when the variable is absent or not a number, so sums such as AddToTaxable never
// fail.
Decimal FormNumber(const screen::VariableStore& vars, std::string_view name) {
  Result<screen::EditValue> v = vars.Get(name);
  if (!v.ok()) return Decimal();
  const Decimal* d = std::get_if<Decimal>(&*v);
  return d ? *d : Decimal();
}

// Trailing blanks are removed, so a padded "N " compares equal to "N"; the result is "" when the
// variable is absent or not text.
std::string Txt(const screen::VariableStore& vars, std::string_view name) {
  Result<screen::EditValue> v = vars.Get(name);
  if (!v.ok()) return "";
  const std::string* s = std::get_if<std::string>(&*v);
  if (s == nullptr) return "";
  std::string t = *s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The line as the form holds it, for the rules that read other fields.
store::Record LineFrom(const store::Record& stored, const screen::VariableStore& vars,
                       const std::vector<FormItem>& items) {
  store::Record r = stored;
  for (const FormItem& i : items) {
    Result<screen::EditValue> v = vars.Get(i.field);
    if (v.ok()) (void)store::PutValue(r, i.field, *v);
  }
  return r;
}

struct Placement {
  int row, col;
};

// A form over the current line: draws `headers` and the labels, runs the
// fields until Esc and writes them back.
class LineForm {
 public:
  LineForm(RecordBrowser& b, std::vector<FormItem> items, std::vector<Placement> places)
      : b_(b), items_(std::move(items)), places_(std::move(places)) {}

  std::vector<std::pair<int, std::string>> headers;  // row, text (code page 850)
  // Runs before every Read pass, so it can show values derived from the variables as the last pass
  // left them.
  std::function<void(screen::Toolkit&, const screen::VariableStore&)> decorate;
  // Forwarded, with the field's name, as the `when` of each FormField.
  std::function<bool(screen::VariableStore&, const std::string& field)> when;
  // Receives the whole line as LineFrom builds it at the moment of the check.
  std::function<bool(screen::VariableStore&, screen::ActiveField&, const store::Record& line)>
      valid;

  // Without a current record nothing is shown or written. Each item becomes a variable whose kind
  // follows the record's field. A loop error returns after the screen is restored and before any
  // write. Otherwise every item is written back, changed or not, and the browser is reloaded so it
  // shows the new values.
  Status Run() {
    const std::optional<store::RecNo> n = b_.current_recno();
    if (!n) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(stored_, b_.area().table().Read(*n));
    for (const FormItem& i : items_) {
      DODU_ASSIGN_OR_RETURN(screen::EditValue v, FieldValue(stored_, i.field));
      vars_.Define(i.field, v);
    }
    screen::Toolkit& tk = b_.ec().tk;
    const screen::SavedRegion under = tk.Save(kFormTop, kFormLeft, kFormBottom, kFormRight);
    Status st = Loop(tk);
    tk.Restore(under);
    tk.Flush();
    DODU_RETURN_IF_ERROR(st);
    DODU_RETURN_IF_ERROR(ChangeRecord(b_.ec(), b_.area(), *n, [&](store::Record& r) -> Status {
      for (const FormItem& i : items_) {
        DODU_ASSIGN_OR_RETURN(screen::EditValue v, vars_.Get(i.field));
        DODU_RETURN_IF_ERROR(store::PutValue(r, i.field, v));
      }
      return Status::Ok();
    }));
    return b_.Reload();
  }

  // stored() is the record as read when Run began; typing does not update it.
  screen::MapVariableStore& vars() { return vars_; }
  const store::Record& stored() const { return stored_; }

 private:
  Status Loop(screen::Toolkit& tk) {
    const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
    // The frame's title is the trimmed I1_2 text, or blank when it cannot be read.
    Result<std::string> name = stored_.GetTrimmed("I1_2");
    tk.Fill(kFormTop, kFormLeft, kFormBottom, kFormRight, ' ', attr);
    tk.Frame(kFormTop, kFormLeft, kFormBottom, kFormRight, attr, name.ok() ? *name : "");
    for (const auto& [row, text] : headers) tk.Write(row, kFormLeft + 2, text, attr);
    std::vector<screen::FormField> fields;
    const std::string current = b_.compiled(b_.column()).column().field;
    // The cursor starts on the item whose field is the browser's current column, so the form opens
    // where the user was; it stays at 0 when no item matches.
    int first = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      const FormItem& item = items_[i];
      tk.Write(places_[i].row, places_[i].col, item.label, attr);
      screen::FormField f;
      f.row = places_[i].row;
      // TIPOCR's field sits inside its long label at kChoiceOffset; every other field follows the
      // label width.
      f.col = places_[i].col + (item.field == "TIPOCR" ? kChoiceOffset : kLabelWidth + 1);
      f.name = item.field;
      f.picture = PictureOf(item.field);
      const std::string field = item.field;
      // The callbacks capture `this`; the Form is local to Loop, so the LineForm outlives it.
      if (when) f.when = [this, field](screen::VariableStore& v) { return when(v, field); };
      if (valid) {
        f.valid = [this](screen::VariableStore& v, screen::ActiveField& a) {
          return valid(v, a, LineFrom(stored_, vars_, items_));
        };
      }
      fields.push_back(std::move(f));
      if (item.field == current) first = static_cast<int>(i);
    }
    // A Read that ends saved starts again from the first field; any other end leaves the loop with
    // Ok, so Run still writes the values back.
    for (;;) {
      if (decorate) decorate(tk, vars_);
      screen::FormOptions options;
      options.first_field = first;
      // The form repeats until Esc, which therefore keeps what was typed.
      options.esc_keeps_left_fields = true;
      screen::Form form(tk, vars_, fields, options);
      DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
      if (r.end != screen::FormEnd::kSaved) return Status::Ok();
      first = 0;
    }
  }

  RecordBrowser& b_;
  std::vector<FormItem> items_;
  std::vector<Placement> places_;
  screen::MapVariableStore vars_;
  store::Record stored_;
};

// Adds the amount to I1_4 as the form holds it; a failed Set is ignored.
void AddToTaxable(screen::VariableStore& vars, const Decimal& amount) {
  (void)vars.Set("I1_4", FormNumber(vars, "I1_4") + amount);
}

bool CheckCpfField(EntryContext& ec, screen::VariableStore& vars, screen::ActiveField& a,
                   bool alimony) {
  return CheckListedCpf(ec, Txt(vars, a.name()), alimony);
}

// On acceptance the string, as CheckPayerId left it, goes into both the variables and the active
// field so the shown text matches what is stored.
bool CheckPayer(EntryContext& ec, screen::VariableStore& vars, screen::ActiveField& a) {
  std::string v = Txt(vars, a.name());
  if (!CheckPayerId(ec, v)) return false;
  (void)vars.Set(a.name(), v);
  (void)a.set_value(v);
  return true;
}

}  // namespace

// 29 items, plus "CPF dependente" as the 30th for dependants. RunLineForm places them by index, so
// their order fixes where each appears.
std::vector<FormItem> LineFormItems(bool dependants) {
  static const char* const kItems[][2] = {
      {" Rendimentos ", "I1_4"},      {" Previdência ", "I1_6"},
      {" IR retido fonte ", "I1_5"},  {" CNPJ/CPF ", "I1_3"},
      {" 13ro Salário ", "I1_7"},     {" IR do 13ro ", "I1_39"},
      {" Bolsa Escola ", "I1_29"},    {" Indenização ", "I1_30"},
      {" Lucro Distr. ", "I1_15"},    {" Isento 65 anos ", "I1_17"},
      {" Apos. Moléstia ", "I1_18"},  {" Sócio ME/EPP ", "I1_16"},
      {" Doaçao/Herança ", "I1_23"},  {" Ir Compensado ", "I1_31"},
      {" Bolsa medico ", "I1_24"},    {" 75% Moeda Ext. ", "I1_13"},
      {" Bonificaçao ", "I1_14"},     {" Divórcio ", "I1_26"},
      {" Açao < 20 mil ", "I1_27"},   {" Ouro < 20 mil ", "I1_28"},
      {" Outros Isento ", "I1_9"},    {" Poupança ", "I1_37"},
      {" Exig. Suspensa ", "I1_19"},  {" Depo. Judicial ", "I1_20"},
      {" Aplicação Fin. ", "I1_38"},  {" Juros Capital ", "I1_32"},
      {" Partic. Lucro ", "I1_33"},   {" Outros Tribut. ", "I1_34"},
      {" Descrição Outros", "I1_35"}};
  std::vector<FormItem> out;
  for (const auto& i : kItems) out.push_back({Cp850(i[0]), i[1]});
  if (dependants) out.push_back({Cp850(" CPF dependente "), "I1_8"});
  return out;
}

// 10 items, 11 for dependants; TIPOCR must stay at index 8, which kTaxationRow in
// RunCumulativeForm assumes.
std::vector<FormItem> CumulativeFormItems(bool dependants) {
  static const char* const kItems[][2] = {
      {" Rendimentos ", "I1_4"},        {" Previdência ", "I1_6"},
      {" IR retido fonte ", "I1_5"},    {" CNPJ/CPF ", "I1_3"},
      {" Pensão Judicial ", "I1_12"},   {" CPF Alimentando ", "I1_22"},
      {" P.Isenta 65 anos", "I1_17"},   {" Mês recebimento ", "I1_36"},
      {" Ajuste Anual   Exclus.Fonte   ", "TIPOCR"}, {" Quant. de meses ", "I1_21"}};
  std::vector<FormItem> out;
  for (const auto& i : kItems) out.push_back({Cp850(i[0]), i[1]});
  if (dependants) out.push_back({Cp850(" CPF dependente "), "I1_8"});
  return out;
}

Status RunLineForm(RecordBrowser& b, IncomeEnv& env) {
  // Dependants are recognised by the profile's number here, but by its option in
  // RunCumulativeForm.
  const bool dependants = b.profile().number == kDependantIncomeProfile;
  std::vector<FormItem> items = LineFormItems(dependants);
  // Two columns: the first six fields on rows 2..4, the exempt ones under
  // their heading on rows 6..14, the exclusive ones on rows 16..18.
  std::vector<Placement> places;
  // Worked: i=3 goes to row 2, column 40; i=15 (k=9) to row 6, column 40; i=25 (k=1) to row 17,
  // column 1; I1_35 (i=28) to row 18 and a dependant's CPF (i=29) to row 19.
  for (size_t i = 0; i < items.size(); ++i) {
    int row, col;
    if (i < 6) {
      row = 2 + static_cast<int>(i % 3);
      col = i < 3 ? 1 : kSecondColumn;
    } else if (i < 24) {
      const int k = static_cast<int>(i) - 6;
      row = 6 + k % 9;
      col = k < 9 ? 1 : kSecondColumn;
    } else if (i < 28) {
      const int k = static_cast<int>(i) - 24;
      row = 16 + k % 2;
      col = k < 2 ? 1 : kSecondColumn;
    } else {
      row = 18 + static_cast<int>(i) - 28;
      col = 1;
    }
    places.push_back({row, col});
  }
  LineForm form(b, items, places);
  form.headers = {{5, "------------ RENDIMENTOS ISENTOS E NAO TRIBUTAVEIS -----------"},
                  {15, "------------ TRIBUTADOS EXCLUSIVAMENTE NA FONTE --------------"}};
  EntryContext& ec = b.ec();
  // I1_4 and I1_18 exclude each other: entering one is refused with a warning box while the other
  // holds a positive amount.
  form.when = [&ec](screen::VariableStore& v, const std::string& field) {
    if (field == "I1_4" && FormNumber(v, "I1_18").Sign() > 0) {
      ShowBox(ec.tk, IllnessOnLineWarning());
      return false;
    }
    if (field == "I1_18" && FormNumber(v, "I1_4").Sign() > 0) {
      ShowBox(ec.tk, TaxableOnLineWarning());
      return false;
    }
    return true;
  };
  const std::optional<store::RecNo> n = b.current_recno();
  // `n` is the record number when the form was built and is handed to the over-65 check with the
  // line.
  form.valid = [&ec, &env, n](screen::VariableStore& v, screen::ActiveField& a,
                              const store::Record& line) {
    const std::string& f = a.name();
    if (f == "I1_3") return CheckPayer(ec, v, a);
    if (f == "I1_8") return CheckCpfField(ec, v, a, false);
    // The check may alter `value`, so the result goes back into both the variable and the shown
    // field; any amount it moves to taxable is added to I1_4, and its accept flag is the field's
    // verdict.
    if (f == "I1_17") {
      Decimal value = FormNumber(v, "I1_17");
      FieldVerdict verdict = CheckLinePension65(ec, env, line, n, value);
      (void)v.Set("I1_17", value);
      (void)a.set_value(value);
      if (verdict.add_to_taxable) AddToTaxable(v, *verdict.add_to_taxable);
      return verdict.accept;
    }
    return true;
  };
  return form.Run();
}

// Items run one per row from row 3 at column 2. With 10 items they fill rows 3..12, and the taxed
// total and the tax due go on rows 14 and 15.
Status RunCumulativeForm(RecordBrowser& b, IncomeEnv& /*env*/) {
  const bool dependants = b.profile().option == kDependantLines;
  std::vector<FormItem> items = CumulativeFormItems(dependants);
  std::vector<Placement> places;
  for (size_t i = 0; i < items.size(); ++i) places.push_back({3 + static_cast<int>(i), 2});
  LineForm form(b, items, places);
  const int total_row = 3 + static_cast<int>(items.size()) + 1;
  constexpr int kTaxationRow = 3 + 8;  // the ninth item
  form.headers = {{total_row, Cp850(" Total Tributado ")},
                  {total_row + 1, Cp850(" Imposto Devido ")}};
  // I1_25 and I1_20 come from the record as read when the form opened, not from typed values, and
  // are shown only when the layout has I1_25.
  form.decorate = [&form, total_row, kTaxationRow](screen::Toolkit& tk, const screen::VariableStore& v) {
    const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
    const store::Record& r = form.stored();
    const store::FieldSpec* spec = r.layout().Find("I1_25") ? &r.layout().Find("I1_25")->spec
                                                            : nullptr;
    if (spec != nullptr) {
      tk.Write(total_row, kFormLeft + 2 + kLabelWidth + 1, FormatField(r, *spec, kMoney), attr);
      tk.Write(total_row + 1, kFormLeft + 2 + kLabelWidth + 1,
               FormatField(r, r.layout().Find("I1_20")->spec, kMoney), attr);
    }
    // The choice not taken shows the opposite letter.
    const std::string choice = Txt(v, "TIPOCR");
    // S shows N, N shows S, and anything else shows a blank.
    const std::string other = choice == "S" ? "N" : choice == "N" ? "S" : " ";
    tk.Write(kTaxationRow, 2 + kOppositeOffset, other, attr);
  };
  EntryContext& ec = b.ec();
  // I1_22 can be entered only when it already holds text, and I1_21 only when the taxation choice
  // is "N".
  form.when = [](screen::VariableStore& v, const std::string& field) {
    if (field == "I1_22") return !Txt(v, "I1_22").empty();
    if (field == "I1_21") return Txt(v, "TIPOCR") == "N";
    return true;
  };
  const std::optional<store::RecNo> n = b.current_recno();
  form.valid = [&ec, n](screen::VariableStore& v, screen::ActiveField& a,
                        const store::Record& line) {
    const std::string& f = a.name();
    if (f == "I1_3") return CheckPayer(ec, v, a);
    if (f == "I1_8") return CheckCpfField(ec, v, a, false);
    if (f == "I1_22") return CheckCpfField(ec, v, a, true);
    if (f == "I1_36") {
      // The month comes back from CheckReceiptMonth and is stored in both places; this field is
      // never refused.
      const std::string month = CheckReceiptMonth(ec, Txt(v, "I1_36"));
      (void)v.Set("I1_36", month);
      (void)a.set_value(month);
      return true;
    }
    // CheckTaxationChoice can refuse the letter; an accepted one is stored back as the check left
    // it.
    if (f == "TIPOCR") {
      std::string choice = Txt(v, "TIPOCR");
      if (!CheckTaxationChoice(ec, choice)) return false;
      (void)v.Set("TIPOCR", choice);
      (void)a.set_value(choice);
      return true;
    }
    if (f == "I1_17") {
      Decimal value = FormNumber(v, "I1_17");
      FieldVerdict verdict = CheckRraPension65(ec, line, n, value);
      (void)v.Set("I1_17", value);
      (void)a.set_value(value);
      if (verdict.add_to_taxable) AddToTaxable(v, *verdict.add_to_taxable);
      // The verdict can also set the taxation letter; only the variable changes, and decorate
      // shows the opposite letter on the next pass.
      if (verdict.taxation) (void)v.Set("TIPOCR", *verdict.taxation);
      return verdict.accept;
    }
    return true;
  };
  return form.Run();
}

}  // namespace dodu::entry
