/*
 * Builds and runs the office screen. It draws a framed panel, reads thirteen fields through a
 * screen::Form and, when the form ends going onward, shows two EDITA lists in turn. OfficeScreen
 * keeps references to the caller's context, toolkit, profiles, ports and options, with `vars_`
 * built from the caller's variables, for the length of one Run. The status field's WHEN and VALID
 * both redraw the status description; VALID also opens the GERAL lookup when the code is not
 * found. The Ctrl Enter hot key sends the field being edited to Web, which fills an EcacAccess or
 * BenefitPerson for the matching port.
 */
#include "entry/ident_office.h"

#include <utility>

#include "core/codepage.h"
#include "entry/edita.h"
#include "entry/ident_support.h"
#include "entry/internal/shared.h"
#include "entry/lookup_list.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using internal::kPhonePicture;
using screen::ActiveField;
using screen::FormField;
using screen::VariableStore;

// A field with only position, name and picture set; fields called without a picture keep the empty
// string.
FormField OfficeField(int row, int col, const char* name, std::string picture = "") {
  FormField f;
  f.row = row;
  f.col = col;
  f.name = name;
  f.picture = std::move(picture);
  return f;
}

class OfficeScreen {
 public:
  OfficeScreen(EntryContext& ec, const ProfileRegistry& profiles, core::Variables& vars,
               OfficePorts& ports, const OfficeOptions& options)
      : ec_(ec),
        tk_(ec.tk),
        profiles_(profiles),
        vars_(vars),
        ports_(ports),
        options_(options),
        lookups_(ec) {}

  Result<screen::Key> Run() {
    DrawFrame();
    screen::FormOptions fo;
    // Hot keys run in this order: the caller's own keys, then the identification lookup key, then
    // Ctrl Enter.
    fo.esc_keeps_left_fields = true;  // Esc leaves the screen as Tab does
    fo.hot_keys = options_.hot_keys;
    fo.hot_keys.push_back(IdentLookupKey(lookups_));
    fo.hot_keys.push_back(screen::HotKey{screen::Key::CtrlEnter(),
                                         [this](screen::Toolkit&, VariableStore&, ActiveField& f) {
                                           Web(f);
                                           return screen::HotKeyAction::kContinue;
                                         }});
    std::vector<FormField> fields = Fields();
    // Index of the last field in Fields(), NROBEN2; with thirteen fields it is 12.
    const int last = static_cast<int>(fields.size()) - 1;
    // Runs each time the status field is entered, so the description beside it stays current;
    // returning true lets the field be entered.
    fields.front().when = [this](VariableStore&) {
      DrawStatus();
      return true;
    };
    screen::Form form(tk_, vars_, std::move(fields), fo);
    DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
    // Going onward means the form was saved, or Tab was pressed on the last field. Tab on an
    // earlier field, or any other exit key, only returns that key.
    const bool onward = r.end == screen::FormEnd::kSaved ||
                        (r.end == screen::FormEnd::kExitKey &&
                         r.key.type == screen::KeyType::kTab && r.last_field == last);
    if (r.end == screen::FormEnd::kEscaped) return screen::Key::Esc();
    if (!options_.lists || !onward) return r.key;
    // The warnings, then the notes; a screen key in the first ends the screen.
    Result<screen::Key> k = EDITA(ec_, profiles_, 11, 0);
    // A NotFound from the first list ends the screen with the form's own key. Any other failure is
    // passed up.
    if (!k.ok()) return k.status().IsNotFound() ? r.key : Result<screen::Key>(k.status());
    // Only Esc, Enter or Tab in the warnings list go on to the notes list (option 2). Any other
    // key ends the screen with that key.
    const bool next = k->type == screen::KeyType::kEsc || k->type == screen::KeyType::kEnter ||
                      k->type == screen::KeyType::kTab;
    if (!next) return *k;
    return EDITA(ec_, profiles_, 11, 2);
  }

 private:
  void DrawFrame() {
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    // Clears rows 0 to 11 and columns 0 to 79 before framing, so nothing from an earlier screen
    // shows through. The labels sit just left of the columns used in Fields().
    tk_.Fill(0, 0, 11, 79, ' ', attr);
    tk_.Frame(0, 0, 11, 79, attr, Cp850(" Escritório "));
    const std::pair<int, const char*> rows[] = {{1, "Estatus"}, {2, "Empresa"}};
    for (const auto& [row, text] : rows) tk_.Write(row, 2, Cp850(text), attr);
    tk_.Write(3, 2, "DDD", attr);
    tk_.Write(3, 12, "Celular", attr);
    tk_.Write(3, 33, Cp850("Escritório"), attr);
    tk_.Write(3, 56, Cp850("Secretária"), attr);
    tk_.Write(4, 2, Cp850("última alienação Residencial usando Lei 11.196"), attr);
    tk_.Write(5, 2, Cp850("última alienação de imóvel a qualquer título"), attr);
    tk_.Write(6, 2, "e-CAC", attr);
    tk_.Write(6, 9, "Senha:", attr);
    tk_.Write(6, 33, Cp850("Código:"), attr);
    tk_.Write(6, 56, "Validade:", attr);
    tk_.Write(7, 2, Cp850("Beneficios do Titular INSS(1):"), attr);
    tk_.Write(8, 2, Cp850("ou dependente INSS(2):"), attr);
    tk_.Write(
        10, 2,
        Cp850("Ctrl Enter na SENHA acessa o e-Ecac; no Nro do Benefício, o INSS"),
        attr);
  }

  // The status's description beside its code.
  void DrawStatus() {
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    // A code of 0 skips the lookup and shows a blank description.
    const int64_t code = vars_.Number("ESTATUS").ToScaled(0);
    std::string text;
    if (code != 0) {
      Result<std::optional<store::Record>> r =
          FindReference(ec_, 66, [code](const store::Record& rec) {
            return store::NumberOr(rec, "COD").ToScaled(0) == code;
          });
      // A failed read or a missing record also leaves the text blank.
      if (r.ok() && *r) text = (*r)->GetTrimmed("DESCRICAO").value_or("");
    }
    // Pads or cuts the text to 13 characters, so a short description such as "ATIVO" also
    // overwrites a longer one drawn earlier.
    text.resize(13, ' ');
    tk_.Write(1, 14, text, attr);
  }

  // The status field's VALID. When the read succeeds but no record has this COD, it opens the
  // GERAL list, and a choice is written back to ESTATUS. A read error skips the list. Status
  // always returns true, so the field is never held open.
  bool Status(ActiveField& f) {
    const int64_t code = vars_.Number("ESTATUS").ToScaled(0);
    Result<std::optional<store::Record>> r =
        FindReference(ec_, 66, [code](const store::Record& rec) {
          return store::NumberOr(rec, "COD").ToScaled(0) == code;
        });
    if (r.ok() && !*r) {
      LookupTarget t;
      t.field = "ESTATUS";
      t.vars = &vars_;
      t.active = &f;
      Result<bool> chosen = lookups_.GERAL(t);
      if (chosen.ok() && *chosen) {
        Result<screen::EditValue> v = f.value();
        if (v.ok()) (void)vars_.Set("ESTATUS", *v);
      }
    }
    DrawStatus();
    return true;
  }

  // Chooses the port by the name of the field under the cursor. Fields with no matching port do
  // nothing. The hot key then returns kContinue, so editing goes on.
  void Web(ActiveField& f) {
    // The field being edited counts with what is typed so far.
    auto typed = [&f, this](const char* name) {
      // Only the field being edited is read from its edit buffer, because its variable has not
      // been stored yet. A non-text value gives "", and trailing spaces are cut.
      if (f.name() != name) return vars_.Text(name);
      Result<screen::EditValue> v = f.value();
      std::string s =
          v.ok() && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    if (f.name() == "SENACESSO" && ports_.ecac) {
      // CODACESSO is not the field being edited here, so typed() reads it from the variables.
      ports_.ecac({vars_.Text("CPF"), typed("CODACESSO"), typed("SENACESSO")});
    } else if (f.name() == "NROBEN1" && ports_.inss) {
      ports_.inss({vars_.Text("CPF"), typed("NROBEN1"), vars_.Text("NOMECONTR"),
                   vars_.DateOf("NASCIMENTO")});
    } else if (f.name() == "NROBEN2" && ports_.inss) {
      LookupTarget probe;
      probe.field = "NROBEN2";
      std::optional<LookupConfig> cfg = FindLookup(probe);
      // The dependant list needs both the NROBEN2 lookup configuration and the people area.
      // Without either, nothing happens.
      if (!cfg || ec_.areas.Get(store::kPeopleArea) == nullptr) return;
      LookupList list;
      list.area = cfg->area;
      list.rect = cfg->rect;
      list.columns = cfg->columns;
      Result<std::optional<LookupPick>> pick = HBROWSE(ec_, list);
      // Leaving the list without a choice, or a read error, opens nothing.
      if (!pick.ok() || !*pick) return;
      const store::Record& d = (*pick)->record;
      ports_.inss({store::TrimmedOr(d, "CPFDEPEN"), typed("NROBEN2"),
                   store::TrimmedOr(d, "NOMEDEPEN"),
                   store::DateOr(d, "DATADEPEN")});
    }
  }

  // The vector order is the form's field order. Run relies on ESTATUS being first and NROBEN2
  // last. Only ESTATUS has a VALID.
  std::vector<FormField> Fields() {
    std::vector<FormField> f;
    FormField status = OfficeField(1, 11, "ESTATUS", "99");
    status.valid = [this](VariableStore&, ActiveField& a) { return Status(a); };
    f.push_back(status);
    f.push_back(OfficeField(2, 11, "EMPRESA"));
    f.push_back(OfficeField(3, 6, "DDDFAX", "@R ##99"));
    f.push_back(OfficeField(3, 20, "TELCELU", kPhonePicture));
    f.push_back(OfficeField(3, 44, "TELESCR", kPhonePicture));
    f.push_back(OfficeField(3, 67, "TELSECR", kPhonePicture));
    f.push_back(OfficeField(4, 50, "ULTRESI"));
    f.push_back(OfficeField(5, 50, "ULTIMOV"));
    f.push_back(OfficeField(6, 16, "SENACESSO"));
    f.push_back(OfficeField(6, 41, "CODACESSO", "999999999999"));
    f.push_back(OfficeField(6, 66, "VALIDSENA"));
    f.push_back(OfficeField(7, 33, "NROBEN1", "99999999999"));
    f.push_back(OfficeField(8, 33, "NROBEN2", "99999999999"));
    return f;
  }

  EntryContext& ec_;
  screen::Toolkit& tk_;
  const ProfileRegistry& profiles_;
  IdentVariables vars_;
  OfficePorts& ports_;
  const OfficeOptions& options_;
  FieldLookups lookups_;
};

}  // namespace

Result<screen::Key> RunOfficeScreen(EntryContext& ec, const ProfileRegistry& profiles,
                                    core::Variables& vars, OfficePorts& ports,
                                    const OfficeOptions& options) {
  // A new OfficeScreen is made on each call, so no state is carried from one visit to the next.
  OfficeScreen s(ec, profiles, vars, ports, options);
  return s.Run();
}

}  // namespace dodu::entry
