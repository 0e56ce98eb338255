/*
 * Edits one rural property of table 16 in a framed window and writes it back to the browser's
 * table. RuralPropertyForm loads the current record, or a blank one for a new row, into a
 * PropertyForm's variables, runs the form, and writes all the fields only when one of them differs
 * from what was loaded. PropertyForm lays out the labels and fields and attaches the checks:
 * share, state, municipality lookup, NIRF, CAEPF, and the third-participant fields. The
 * third-participant fields are offered only when NeedsThirdParticipant holds for the typed share
 * and the record's condition. The municipality's code is tied to the state it was chosen in, and
 * code_state_ tracks that state across the checks.
 */
#include "entry/internal/rural_property_form.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "entry/ident_rules.h"
#include "entry/ident_support.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/lookup_list.h"
#include "entry/profile_column.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using internal::TrimmedValueText;
using internal::ValueNumber;
using screen::ActiveField;
using screen::EditValue;
using screen::FormField;
using screen::VariableStore;

// Number of the reference table that FindReference searches and ABERTURA opens for the
// municipality lookup.
constexpr int kMunicipalities = 64;
constexpr int kPropertyTop = 3, kPropertyLeft = 2, kPropertyBottom = 22,
              kPropertyRight = 77;  // the last field on row 21
// Labels start two columns inside the frame; fields start 22 columns in, leaving 20 columns for a
// label.
constexpr int kPropertyLabelCol = kPropertyLeft + 2, kPropertyFieldCol = kPropertyLeft + 22;

// The fields of table 16 the form reads and writes.
constexpr const char* kFormFields[] = {
    "I2R_00", "I2R_01",   "I2R_04",     "I2R_06",     "NUM_IMR",    "COMP_IMR",
    "UF_IMR", "DISTR_IMR", "CODM_IMR",  "CEP_IMR",    "I2R_02",     "I2R_03",
    "CAEPF",  "INSCR_ES", "PERC_CONTR", "TIPO_CONTR", "NOME_CONTR", "CPFPJ_CONT"};

// Drops the fraction without rounding, so 2.9 gives 2; the third-participant condition check reads
// its field this way.
int TruncatedFormValue(const Result<EditValue>& v) {
  return static_cast<int>(ValueNumber(v).ToScaled(0, core::Rounding::kTruncate));
}

// Labels are written in UTF-8 and converted to CP850 for the screen; style 8 is the default for
// error boxes, and the condition boxes pass 1.
void FormBox(screen::Toolkit& tk, const std::vector<std::string>& utf8, int style = 8,
             const std::string& title = "") {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  screen::AVISOSN(tk, lines, style, {}, Cp850(title));
}

// Equal as the record would hold them (texts without trailing blanks,
// numbers whatever their scale).
bool SameValue(const EditValue& a, const EditValue& b) {
  // Values of different kinds never count as equal; numbers compare by their difference, so 100
  // and 100.00 are equal.
  if (a.index() != b.index()) return false;
  if (const auto* d = std::get_if<Decimal>(&a)) return (*d - std::get<Decimal>(b)).IsZero();
  if (std::holds_alternative<std::string>(a)) {
    return TrimmedValueText(Result<EditValue>(a)) == TrimmedValueText(Result<EditValue>(b));
  }
  return a == b;
}

// The postcode is a number of the record (N 8) but is typed as the eight
// digits of its picture, leading zeros included: "01310-100".
constexpr const char kPostcode[] = "CEP_IMR";

// A zero postcode is shown as eight blanks, not "00000000"; 1310100 becomes "01310100", matching
// the 8-digit picture.
EditValue PostcodeText(const Decimal& n) {
  if (n.IsZero()) return std::string(8, ' ');
  std::string digits = std::to_string(n.Abs().ToScaled(0, core::Rounding::kTruncate));
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

// Keeps only the digits, so "01310-100" gives 1310100, and eight blanks give 0, which PostcodeText
// turns back into blanks.
EditValue PostcodeNumber(const std::string& text) {
  int64_t n = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  }
  return Decimal::FromInt(n);
}

// One label and its field; several lines can share a row, as Número and Compl. do.
struct PropertyLine {
  int row;
  int col;
  const char* label;  // UTF-8, drawn at `col` - its room
  FormField field;
};

// The validators and `when` callbacks built in Lines() capture `this`, so they are valid only
// while this object lives, as they do inside Run.
class PropertyForm {
 public:
  PropertyForm(EntryContext& ec, int condition) : ec_(ec), condition_(condition) {}

  screen::MapVariableStore& vars() { return vars_; }

  // `opening`: the key typed on the list's name that opened the form; it
  // starts the name here.
  Status Run(const screen::Key& opening) {
    // Seeds the code's state with the record's state, so State() clears the municipality code only
    // when the state is actually changed.
    code_state_ = TrimmedValueText(vars_.Get("UF_IMR"));
    screen::Toolkit& tk = ec_.tk;
    std::vector<PropertyLine> lines = Lines();
    // The region under the window is saved here and restored after the form, whatever the form's
    // result.
    screen::SavedRegion saved =
        tk.Save(kPropertyTop, kPropertyLeft, kPropertyBottom, kPropertyRight);
    const screen::Attr a = static_cast<screen::Attr>(tk.colours().COR_TEL1);
    tk.Fill(kPropertyTop, kPropertyLeft, kPropertyBottom, kPropertyRight, ' ', a);
    tk.Frame(kPropertyTop, kPropertyLeft, kPropertyBottom, kPropertyRight, a,
             Cp850("Imóvel - Livro Caixa Digital"));
    // The heading of the third-participant block sits on rows r+12 and r+13 of Lines(), just above
    // its fields at r+14.
    tk.Write(kPropertyTop + 13, kPropertyLabelCol,
             Cp850("Terceiro participante (participação abaixo de 100%"), a);
    tk.Write(kPropertyTop + 14, kPropertyLabelCol,
             Cp850("ou condição de exploração diferente de 1)"), a);
    std::vector<FormField> fields;
    for (const PropertyLine& l : lines) {
      tk.Write(l.row, l.col, Cp850(l.label), a);
      fields.push_back(l.field);
    }
    DrawCode();
    screen::FormOptions options;
    // Esc is the way out of the window: the fields left keep their values.
    options.esc_keeps_left_fields = true;
    // A printable key typed on the list's name field opens the form on the name and is pushed
    // back, so it becomes the first character typed there.
    if (opening.is_char()) {
      options.first_field = kNameField;
      tk.KeepKey(opening);
    }
    screen::Form form(tk, vars_, std::move(fields), options);
    Result<screen::FormResult> r = form.Read();
    tk.Restore(saved);
    return r.status();
  }

 private:
  static FormField F(int row, int col, const char* name, std::string picture) {
    FormField f;
    f.row = row;
    f.col = col;
    f.name = name;
    f.picture = std::move(picture);
    return f;
  }

  // Index 1 in the vector Lines() returns; adding a line before the name would move it.
  static constexpr int kNameField = 1;  // I2R_01 among Lines()

  std::vector<PropertyLine> Lines() {
    const int r = kPropertyTop + 1;
    std::vector<PropertyLine> out = {
        {r, kPropertyLabelCol, "Nro. do imóvel", F(r, kPropertyFieldCol, "I2R_00", "999")},
        {r + 1, kPropertyLabelCol, "Nome do imóvel", F(r + 1, kPropertyFieldCol, "I2R_01", "@S50")},
        {r + 2, kPropertyLabelCol, "% Participação",
         F(r + 2, kPropertyFieldCol, "I2R_04", "@E 999.99")},
        {r + 3, kPropertyLabelCol, "Endereço/Local", F(r + 3, kPropertyFieldCol, "I2R_06", "@S50")},
        {r + 4, kPropertyLabelCol, "Número", F(r + 4, kPropertyFieldCol, "NUM_IMR", "@!")},
        {r + 4, kPropertyFieldCol + 8, "Compl.",
         F(r + 4, kPropertyFieldCol + 15, "COMP_IMR", "@S35")},
        {r + 5, kPropertyLabelCol, "UF", F(r + 5, kPropertyFieldCol, "UF_IMR", "@!")},
        {r + 6, kPropertyLabelCol, "Município", F(r + 6, kPropertyFieldCol, "DISTR_IMR", "@!")},
        {r + 7, kPropertyLabelCol, "CEP", F(r + 7, kPropertyFieldCol, "CEP_IMR", "@R 99999-999")},
        {r + 8, kPropertyLabelCol, "Área (ha)",
         F(r + 8, kPropertyFieldCol, "I2R_02", "@E 999,999.99")},
        {r + 9, kPropertyLabelCol, "NIRF", F(r + 9, kPropertyFieldCol, "I2R_03", "@R 9999999.9")},
        {r + 10, kPropertyLabelCol, "CAEPF",
         F(r + 10, kPropertyFieldCol, "CAEPF", "@R 999.999.999.999-99")},
        {r + 11, kPropertyLabelCol, "Inscrição Estadual",
         F(r + 11, kPropertyFieldCol, "INSCR_ES", "@!")},
        {r + 14, kPropertyLabelCol, "% Participação",
         F(r + 14, kPropertyFieldCol, "PERC_CONTR", "@E 999.99")},
        {r + 15, kPropertyLabelCol, "Condição", F(r + 15, kPropertyFieldCol, "TIPO_CONTR", "9")},
        {r + 16, kPropertyLabelCol, "Nome", F(r + 16, kPropertyFieldCol, "NOME_CONTR", "@S50")},
        {r + 17, kPropertyLabelCol, "CPF/CNPJ", F(r + 17, kPropertyFieldCol, "CPFPJ_CONT", "@S18")},
    };
    // Turns a member check into a field callback bound to this form.
    auto valid = [this](bool (PropertyForm::*check)(VariableStore&, ActiveField&)) {
      return [this, check](VariableStore& v, ActiveField& f) { return (this->*check)(v, f); };
    };
    // Reads the share as typed but the condition from the record, since I2R_05 is not among the
    // form's fields.
    auto when = [this](VariableStore& v) {
      return NeedsThirdParticipant(ValueNumber(v.Get("I2R_04")), condition_);
    };
    for (PropertyLine& l : out) {
      const std::string& n = l.field.name;
      if (n == "I2R_04") l.field.valid = valid(&PropertyForm::Share);
      if (n == "UF_IMR") l.field.valid = valid(&PropertyForm::State);
      if (n == "DISTR_IMR") l.field.valid = valid(&PropertyForm::Municipality);
      if (n == "I2R_03") l.field.valid = valid(&PropertyForm::Nirf);
      if (n == "CAEPF") l.field.valid = valid(&PropertyForm::Caepf);
      if (n == "PERC_CONTR") l.field.valid = valid(&PropertyForm::ThirdShare);
      if (n == "TIPO_CONTR") l.field.valid = valid(&PropertyForm::ThirdCondition);
      if (n == "NOME_CONTR") l.field.valid = valid(&PropertyForm::ThirdName);
      if (n == "CPFPJ_CONT") l.field.valid = valid(&PropertyForm::ThirdId);
      // All four third-participant fields are skipped unless the share is below 100 or the
      // condition is not 1.
      if (n == "PERC_CONTR" || n == "TIPO_CONTR" || n == "NOME_CONTR" || n == "CPFPJ_CONT") {
        l.field.when = when;
      }
    }
    return out;
  }

  // The municipality's code beside its name.
  void DrawCode() {
    screen::Toolkit& tk = ec_.tk;
    const screen::Attr a = static_cast<screen::Attr>(tk.colours().COR_TEL1);
    // Padded to 7 characters, so a shorter code overwrites the rest of a longer one drawn earlier
    // on row r+6, the municipality's row.
    std::string code = TrimmedValueText(vars_.Get("CODM_IMR"));
    code.resize(7, ' ');
    tk.Write(kPropertyTop + 7, kPropertyFieldCol + 32, "Cod. " + code, a);
  }

  bool Share(VariableStore& v, ActiveField&) {
    // Only the upper limit is checked here; 100.00 passes, 100.01 is refused.
    if (ValueNumber(v.Get("I2R_04")) <= Decimal::FromInt(100)) return true;
    FormBox(ec_.tk, {"Confira a participação digitada. Não pode ser mais que 100%!"});
    return false;
  }

  bool State(VariableStore& v, ActiveField&) {
    const std::string uf = TrimmedValueText(v.Get("UF_IMR"));
    // An empty state is accepted; "EX" is refused even if IsStateCode were to accept it.
    if (!uf.empty() && (uf == "EX" || !IsStateCode(uf))) {
      FormBox(ec_.tk, {"Informe a Sigla do Estado"});
      return false;
    }
    // The municipality's code belongs to the state it was chosen in: another
    // state takes it away (the name stays, to be sought again there).
    if (uf != code_state_ && !TrimmedValueText(v.Get("CODM_IMR")).empty()) SetCode(v, "");
    return true;
  }

  // The name typed is looked up among the state's municipalities (the first
  // that begins with it); not there, the state's list opens and a line must
  // be chosen. Emptied, the code goes with it. Without the table installed
  // the name stays as typed.
  bool Municipality(VariableStore& v, ActiveField& f) {
    // Names are matched in upper case against the start of NOMEMUNI; for example, typing "SAO"
    // takes the first municipality of the state whose name begins with it.
    const std::string typed = UpperAscii(TrimmedValueText(v.Get("DISTR_IMR")));
    if (typed.empty()) {
      SetCode(v, "");
      return true;
    }
    const std::string uf = TrimmedValueText(v.Get("UF_IMR"));
    if (uf.empty()) {
      FormBox(ec_.tk, {"Informe a Sigla do Estado"});
      return false;
    }
    auto of_state = [uf](const store::Record& r) { return RecordText(r, "UNIFED") == uf; };
    Result<std::optional<store::Record>> hit =
        FindReference(ec_, kMunicipalities, [&](const store::Record& r) {
          return of_state(r) && RecordText(r, "NOMEMUNI").rfind(typed, 0) == 0;
        });
    // A failed lookup leaves the name as typed and accepts it, with the code unchanged.
    if (!hit.ok()) return true;  // nothing installed to look it up in
    std::optional<store::Record> chosen = std::move(*hit);
    if (!chosen) chosen = ChooseMunicipality(of_state);
    // Giving up the list refuses the field, so the cursor stays on the municipality.
    if (!chosen) return false;
    std::string name = store::TrimmedOr(*chosen, "NOMEMUNI");
    // Cut to 30 characters before it is stored.
    if (name.size() > 30) name.resize(30);
    (void)v.Set("DISTR_IMR", EditValue(name));
    (void)f.set_value(EditValue(name));
    SetCode(v, store::TrimmedOr(*chosen, "CODCID"));
    return true;
  }

  std::optional<store::Record> ChooseMunicipality(
      const std::function<bool(const store::Record&)>& of_state) {
    // The selected work area is remembered because opening the table can change the selection; it
    // is selected again on every way out.
    const store::WorkAreaId before = ec_.areas.current();
    bool opened = false;
    if (ec_.areas.Get(store::kMunicipalitiesArea) == nullptr) {
      Status st = store::ABERTURA(ec_.store, ec_.areas, kMunicipalities);
      ec_.areas.Select(before);
      // An open failure, or a table that still isn't there, ends the choice as if it were given
      // up.
      if (!st.ok() || ec_.areas.Get(store::kMunicipalitiesArea) == nullptr) return std::nullopt;
      opened = true;
    }
    LookupTarget probe;
    probe.field = "DISTR_IMR";
    // The list takes its rectangle, columns and temporary order from the lookup configured for
    // DISTR_IMR when there is one; otherwise the list keeps its own.
    std::optional<LookupConfig> cfg = FindLookup(probe);
    LookupList list;
    list.area = store::kMunicipalitiesArea;
    if (cfg) {
      list.rect = cfg->rect;
      list.columns = cfg->columns;
      list.temp_order = cfg->temp_order;
    }
    list.seek_by_typing = true;
    list.filter = of_state;
    Result<std::optional<LookupPick>> pick = HBROWSE(ec_, list);
    // The table is closed only if it was opened here, so an area another screen already had open
    // stays open.
    if (opened) ec_.areas.Close(store::kMunicipalitiesArea);
    ec_.areas.Select(before);
    if (!pick.ok() || !*pick) return std::nullopt;
    return (*pick)->record;
  }

  void SetCode(VariableStore& v, const std::string& code) {
    // Records the state current when the code is set, so State() can tell later whether the state
    // moved away from it.
    code_state_ = TrimmedValueText(v.Get("UF_IMR"));
    (void)v.Set("CODM_IMR", EditValue(code));
    DrawCode();
  }

  bool Nirf(VariableStore& v, ActiveField&) {
    return core::VeNirf(ec_.store.sink, TrimmedValueText(v.Get("I2R_03")));
  }

  bool Caepf(VariableStore& v, ActiveField&) {
    return core::ValCpf(ec_.store.sink, TrimmedValueText(v.Get("CAEPF")), false,
                        core::CpfMode::kCaepf);
  }

  bool ThirdShare(VariableStore& v, ActiveField&) {
    // The third party's share cannot exceed the owner's typed share; with the owner at 60, a third
    // party at 70 is refused.
    if (ValueNumber(v.Get("PERC_CONTR")) <= ValueNumber(v.Get("I2R_04"))) return true;
    FormBox(ec_.tk, {"Atenção! Confira a participação do terceiro.",
                     "Ela não pode ser maior que o proprietário!"});
    return false;
  }

  bool ThirdCondition(VariableStore& v, ActiveField&) {
    // Conditions 1 to 5 are accepted and their meaning is shown; any other value shows all five
    // meanings and is refused.
    const int condition = TruncatedFormValue(v.Get("TIPO_CONTR"));
    const std::string text = ThirdConditionText(condition);
    if (!text.empty()) {
      FormBox(ec_.tk, {text}, 1, "Condição de Terceiro Participante");
      return true;
    }
    std::vector<std::string> all;
    for (int c = 1; c <= 5; ++c) all.push_back(ThirdConditionText(c));
    FormBox(ec_.tk, all, 1, "Condição de Terceiro Participante");
    return false;
  }

  bool ThirdName(VariableStore& v, ActiveField&) {
    if (!TrimmedValueText(v.Get("NOME_CONTR")).empty()) return true;
    FormBox(ec_.tk, {"Informe o nome do terceiro participante."});
    return false;
  }

  bool ThirdId(VariableStore& v, ActiveField& f) {
    // Punctuation is stripped before the check, and on success the digits are shown again
    // punctuated by PoePonto, in both the variables and the field.
    const std::string digits = core::TiraPonto(TrimmedValueText(v.Get("CPFPJ_CONT")));
    if (digits.empty()) {
      FormBox(ec_.tk, {"Informe o CPF ou CNPJ do terceiro participante."});
      return false;
    }
    if (!core::CpfCgc(ec_.store.sink, digits, true)) return false;
    const EditValue shown(core::PoePonto(digits));
    (void)v.Set("CPFPJ_CONT", shown);
    (void)f.set_value(shown);
    return true;
  }

  EntryContext& ec_;
  int condition_;
  screen::MapVariableStore vars_;
  std::string code_state_;  // the state CODM_IMR was chosen in
};

}  // namespace

// For example, share 100 with condition 1 needs no third participant; share 50, or condition 2 at
// 100, does.
bool NeedsThirdParticipant(const Decimal& share, int condition) {
  return share < Decimal::FromInt(100) || condition != 1;
}

std::string ThirdConditionText(int condition) {
  switch (condition) {
    case 1: return "1 = Condomino";
    case 2: return "2 = Arrendador";
    case 3: return "3 = Parceiro";
    case 4: return "4 = Comodante";
    case 5: return "5 = Outros";
    default: return "";
  }
}

Status RuralPropertyForm(RecordBrowser& b) {
  EntryContext& ec = b.ec();
  store::WorkArea& area = b.area();
  // No current record means a new property is being added; the blank record then supplies the
  // initial values.
  const std::optional<store::RecNo> at = b.current_recno();
  store::Record rec = area.table().BlankRecord();
  if (at) {
    DODU_ASSIGN_OR_RETURN(rec, area.table().Read(*at));
  }
  const int condition =
      static_cast<int>(store::NumberOr(rec, "I2R_05").ToScaled(0));
  PropertyForm form(ec, condition);
  std::vector<EditValue> before;
  for (const char* f : kFormFields) {
    DODU_ASSIGN_OR_RETURN(EditValue v, FieldValue(rec, f));
    // The postcode is held as text while editing, so the picture shows its leading zeros.
    if (std::string_view(f) == kPostcode) v = PostcodeText(ValueNumber(v));
    form.vars().Define(f, v);
    // Saved in the order of kFormFields, which the comparison below relies on by index.
    before.push_back(std::move(v));
  }
  // The last key typed is passed on, so a character that opened the form starts the name.
  DODU_RETURN_IF_ERROR(form.Run(ec.state.LASTECLA));
  bool changed = false;
  for (size_t i = 0; i < std::size(kFormFields); ++i) {
    Result<EditValue> now = form.vars().Get(kFormFields[i]);
    // A variable that can't be read counts as unchanged.
    changed = changed || (now.ok() && !SameValue(*now, before[i]));
  }
  // Leaving without changes writes nothing and leaves the record untouched.
  if (!changed) return Status::Ok();
  auto put = [&form](store::Record& r) -> Status {
    for (const char* f : kFormFields) {
      DODU_ASSIGN_OR_RETURN(EditValue v, form.vars().Get(f));
      if (std::string_view(f) == kPostcode)
        v = PostcodeNumber(TrimmedValueText(Result<EditValue>(v)));
      DODU_RETURN_IF_ERROR(store::PutValue(r, f, v));
    }
    return Status::Ok();
  };
  store::RecNo n{0};
  if (at) {
    n = *at;
    DODU_RETURN_IF_ERROR(ChangeRecord(ec, area, n, put));
  } else {
    // A new record comes from the browser and is unlocked here whether the write succeeded or not,
    // before any error is returned.
    DODU_ASSIGN_OR_RETURN(n, b.NewRecord());
    Status st = ChangeRecord(ec, area, n, put);
    area.table().UnlockRecord(n);
    DODU_RETURN_IF_ERROR(st);
  }
  // The browser is given the number of the record just written.
  return b.FRESHORDER(n);
}

}  // namespace dodu::entry
