/*
 * Draws and runs the taxpayer identification form of a declaration over its variables, with a
 * private class doing the work for the two public entry points. Run and Show both settle the entry
 * rules in Prepare and draw the frame first; the field list from Fields then goes to a
 * screen::Form. Each field carries a pre-condition and a check. The checks write back into the
 * variables and the active field, call the optional ports, and call Redraw. While Read is running,
 * form_ points at the live form so Redraw can redraw the fields as well as the frame.
 */
#include "entry/ident_screen.h"

#include <algorithm>
#include <utility>

#include "core/codepage.h"
#include "core/ids.h"
#include "core/picture.h"
#include "declaration/spouse_fetch.h"
#include "entry/ident_rules.h"
#include "entry/internal/shared.h"
#include "screen/toolkit_sink.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using internal::kCpfPicture;
using internal::kPhonePicture;
using screen::ActiveField;
using screen::FormField;
using screen::VariableStore;

// Picture shared by the three receipt fields: the delivered receipt, the current one and the one
// before.
constexpr char kReceiptPicture[] = "@r 9999999999-99";

// Rows of the blocks (the frame is rows 0 and 24).
constexpr int kRowCpf = 1, kRowName = 2, kRowBirth = 3, kRowTitle = 4, kRowInvalid = 5;
// Each separator row sits just above the rows of its block, so a new block needs a separator
// constant and its own rows.
constexpr int kSepDeclaration = 6, kRowRetif = 7, kRowReceipts = 8;
constexpr int kSepBank = 9, kRowBank = 10;
constexpr int kSepAddress = 11, kRowResidence = 12, kRowStreet = 13, kRowNumber = 14,
              kRowState = 15, kRowCountry = 16;
constexpr int kSepContact = 17, kRowPhones = 18, kRowEmail = 19;
constexpr int kSepOccupation = 20, kRowNature = 21, kRowOccupation = 22, kRowRegistry = 23;

// A fixed text placed at a screen cell; it is converted to code page 850 only when drawn.
struct Label {
  int row, col;
  std::string text;
};

// Built on each call because two receipt labels end with the exercise or the base year, e.g.
// base_year 2019 gives 2019 % 100 = 19 and "Último recibo de 2019".
std::vector<Label> Labels(const IdentOptions& o) {
  const std::string receipt = "Último recibo de 20";
  return {
      {kRowCpf, 2, "CPF"},
      {kRowCpf, 45, "AARural"},
      {kRowCpf, 56, "Exterior"},
      {kRowName, 2, "Nome"},
      {kRowBirth, 2, "Nascimento"},
      {kRowTitle, 2, "Tit.Eleitor"},
      {kRowTitle, 32, "CPF do Cônjuge/Companheiro(a)"},
      {kRowInvalid, 2, "Um dos declarantes é pessoa com doença grave ou deficiente?"},
      {kRowRetif, 2, "Retificadora"},
      {kRowRetif, 18, "D.Entrega"},
      {kRowRetif, 40, "Recibo Anterior de 20" + o.exercise},
      {kRowReceipts, 2, receipt + o.exercise},
      {kRowReceipts, 41, receipt + std::to_string(o.base_year % 100)},
      {kRowBank, 2, "Débito automático"},
      {kRowBank, 23, "Banco"},
      {kRowBank, 33, "Agência"},
      {kRowBank, 51, "Conta"},
      {kRowResidence, 2, "Brasil"},
      {kRowResidence, 12, "Exterior"},
      {kRowResidence, 24, "CPF do procurador no Brasil"},
      {kRowResidence, 67, "Novo End."},
      {kRowStreet, 2, "CEP"},
      {kRowStreet, 16, "Tipo"},
      {kRowStreet, 31, "Logradouro"},
      {kRowNumber, 2, "Número"},
      {kRowNumber, 17, "Complemento"},
      {kRowNumber, 51, "Bairro"},
      {kRowState, 2, "UF"},
      {kRowState, 9, "Município"},
      {kRowState, 51, "Código"},
      {kRowCountry, 2, "País"},
      {kRowCountry, 12, "Embaixada"},
      {kRowPhones, 2, "DDD"},
      {kRowPhones, 12, "Telefone"},
      {kRowPhones, 33, "Envia"},
      {kRowPhones, 42, "Celular"},
      {kRowEmail, 2, "Email"},
      {kRowNature, 2, "Nat"},
      {kRowOccupation, 2, "Cód"},
      {kRowRegistry, 2, "Registro Profissional:"},
      {kRowRegistry, 44, "NIT/PIS/PASEP"},
  };
}

// Draws an 80-cell line (one end character, 78 middle ones, one end character) across the frame,
// then writes the title, padded with a space on each side, at column 3 over the line.
void Separator(screen::Toolkit& tk, int row, const char* title, screen::Attr attr) {
  tk.Write(row, 0, "\xC3" + std::string(78, '\xC4') + "\xB4", attr);
  tk.Write(row, 3, Cp850(std::string(" ") + title + " "), attr);
}

// Only an exact "S" counts; blank, "N" or any other text is false.
bool Yes(const IdentVariables& v, const char* name) { return v.Text(name) == "S"; }
bool Final(const IdentVariables& v) { return Yes(v, "DECFINAL"); }
bool Abroad(const IdentVariables& v) { return Yes(v, "EXTERIOR"); }

// Gathers the ten rural figures, five for Brazil and five abroad, that RuralRemovable weighs
// before a rural flag may be turned off.
RuralFigures RuralOf(const IdentVariables& v) {
  RuralFigures f;
  f.trib_br = v.Number("TRIB_BR");
  f.ntrib_br = v.Number("NTRIB_BR");
  f.preju_br = v.Number("PREJU_BR");
  f.divad_br = v.Number("DIVAD_BR");
  f.divpg_br = v.Number("DIVPG_BR");
  f.trib_ex = v.Number("TRIB_EX");
  f.ntrib_ex = v.Number("NTRIB_EX");
  f.preju_ex = v.Number("PREJU_EX");
  f.divad_ex = v.Number("DIVAD_EX");
  f.divpg_ex = v.Number("DIVPG_EX");
  return f;
}

// One instance serves one Run or one Show. It holds references to the caller's context, ports and
// options, so those must outlive it.
class IdentificationScreen {
 public:
  IdentificationScreen(EntryContext& ec, core::Variables& vars, IdentPorts& ports,
                       const IdentOptions& options)
      : ec_(ec),
        tk_(ec.tk),
        vars_(vars),
        ports_(ports),
        options_(options),
        sink_(ec.tk),
        lookups_(ec) {
    // ENVIA is "S" only when NOVREG exists and is true; otherwise "N". It decides whether the
    // cell-phone fields are entered or masked.
    vars_.Define("ENVIA", std::string(vars.Has("NOVREG") && vars.Logical("NOVREG") ? "S" : "N"));
  }

  Result<screen::FormResult> Run() {
    Prepare();
    DrawFrame();
    screen::FormOptions fo;
    fo.hot_keys = options_.hot_keys;
    // The lookup key goes after the caller's hot keys, so the caller's keys come first in the
    // list.
    fo.hot_keys.push_back(IdentLookupKey(lookups_));
    fo.esc_keeps_left_fields = true;  // Esc leaves the screen as Tab does
    std::vector<FormField> fields = Fields();
    // The form draws every field before the first is entered; the texts that
    // go over fields (the masked cell phone) follow then.
    fields.front().when = [this](VariableStore&) {
      DrawInfo();
      return true;
    };
    screen::Form form(tk_, vars_, std::move(fields), fo);
    // form_ lets the checks' Redraw reach the fields. It is cleared as soon as Read returns
    // because `form` is local and would otherwise dangle.
    form_ = &form;
    Result<screen::FormResult> r = form.Read();
    form_ = nullptr;
    // With rural activity ("S") and none chosen, Esc settles a default. When rural_chosen is
    // unset, it counts as nothing chosen, so default_rural still runs if it is set.
    if (r.ok() && r->end == screen::FormEnd::kEscaped && Yes(vars_, "TEMRURAL") &&
        ports_.default_rural && !(ports_.rural_chosen && ports_.rural_chosen())) {
      ports_.default_rural();
    }
    return r;
  }

  // The frame and every field with its value, nothing read.
  Status Show() {
    // Same preparation as Run, but the form only draws. form_ stays null, so nothing here calls
    // back into a live form.
    Prepare();
    DrawFrame();
    screen::Form form(tk_, vars_, Fields(), screen::FormOptions());
    DODU_RETURN_IF_ERROR(form.Draw());
    DrawInfo();
    return Status::Ok();
  }

 private:
  // What entering the screen settles before the fields are shown.
  void Prepare() {
    // The receipts port is called only when there is a delivery date, no current receipt yet, and
    // the port is set.
    if (!vars_.DateOf("DENTREGA").IsBlank() && vars_.Text("RECIBOATU").empty() && ports_.receipts) {
      ports_.receipts(vars_.declaration());
    }
    // Only when both flags are blank is residence defaulted to Brazil; a single flag already set
    // is left as it is.
    if (vars_.Text("EBRASIL").empty() && vars_.Text("EXTERIOR").empty()) {
      vars_.SetText("EBRASIL", "S");
      vars_.SetText("EXTERIOR", "N");
    }
    // TEMRURAL "S" forces ATV_BRASIL to "S". Any other value, blank included, clears both rural
    // sub-flags.
    if (Yes(vars_, "TEMRURAL")) {
      vars_.SetText("ATV_BRASIL", "S");
    } else {
      vars_.SetText("ATV_BRASIL", "");
      vars_.SetText("AAR_EXTER", "");
    }
  }

  // Everything a check may have changed around the field, drawn again.
  void Redraw() {
    // Order matters: DrawFrame blanks the whole area, so the fields and then the info texts must
    // be drawn after it or they would be wiped. Without a live form, only the frame and the info
    // are drawn.
    DrawFrame();
    if (form_ != nullptr) (void)form_->Draw();
    DrawInfo();
  }

  void DrawFrame() {
    // Every fixed text uses the COR_TEL1 colour from the toolkit's palette; the fill covers rows 0
    // to 24 and columns 0 to 79.
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    tk_.Fill(0, 0, 24, 79, ' ', attr);
    tk_.Frame(0, 0, 24, 79, attr, Cp850(" Identificação do Contribuinte "));
    Separator(tk_, kSepDeclaration, "Declaração", attr);
    Separator(tk_, kSepBank, "Banco", attr);
    Separator(tk_, kSepAddress, "Endereço", attr);
    Separator(tk_, kSepContact, "Contato", attr);
    Separator(tk_, kSepOccupation, "Ocupação", attr);
    for (const Label& l : Labels(options_)) tk_.Write(l.row, l.col, Cp850(l.text), attr);
  }

  // The CPF, the age and birthday notice, the embassy and the masked cell phone.
  void DrawInfo() {
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    // The CPF is not a field: it is written as text through the CPF picture and cannot be edited
    // here.
    tk_.Write(kRowCpf, 6, core::Transform(vars_.Text("CPF"), kCpfPicture), attr);
    const core::Date birth = vars_.DateOf("NASCIMENTO");
    std::string age;
    // The age appears only when AgeAt gives one. Padding to 28 cells erases a longer text left
    // from before; e.g. "45 anos e 3 meses" takes 17 cells and 11 blanks follow.
    if (std::optional<Age> a = AgeAt(birth, options_.base_year)) {
      age = Cp850(std::to_string(a->years) + " anos e " + std::to_string(a->months) + " meses");
    }
    age.resize(28, ' ');
    tk_.Write(kRowBirth, 25, age, attr);
    // Padded to 22 cells so that an earlier, longer notice does not remain.
    std::string notice = Cp850(BirthdayNotice(birth, options_.today));
    notice.resize(22, ' ');
    tk_.Write(kRowBirth, 55, notice, attr);
    std::string embassy;
    // The embassy is looked up in table 61 by CD_EX only when the taxpayer is abroad and a code is
    // typed. A failed read or a miss leaves the text blank, and padding to 51 cells erases a stale
    // name.
    if (Abroad(vars_) && !vars_.Text("CODEMB").empty()) {
      const std::string code = vars_.Text("CODEMB");
      Result<std::optional<store::Record>> r = FindReference(
          ec_, 61, [&](const store::Record& rec) { return RecordText(rec, "CD_EX") == code; });
      if (r.ok() && *r) {
        auto text = [&](const char* f) { return (*r)->GetTrimmed(f).value_or(""); };
        embassy = text("NM_CIDADE") + " - " + text("NM_PAIS") + " - " + text("NM_REP");
      }
    }
    embassy.resize(51, ' ');
    tk_.Write(kRowCountry, 27, embassy, attr);
    // With ENVIA "N", the cell-phone fields are not entered, so asterisks in the form's inactive
    // colour cover their cells at columns 50 and 54.
    if (vars_.Text("ENVIA") == "N") {
      const screen::Attr field = screen::FormOptions().inactive_attr;
      tk_.Write(kRowPhones, 50, "**", field);
      tk_.Write(kRowPhones, 54, "*****-****", field);
    }
  }

  // Builds a field at a cell with an optional picture and width; Fields' `add` attaches its
  // pre-condition and check.
  FormField F(int row, int col, const char* name, std::string picture = "", int width = 0) {
    FormField f;
    f.row = row;
    f.col = col;
    f.name = name;
    f.picture = std::move(picture);
    f.width = width;
    return f;
  }

  // A one-letter field: "S" or "N", blank too when `blank_ok`; anything else
  // is refused with "Digite S de sim ou N de não".
  std::function<bool(VariableStore&, ActiveField&)> Letter(std::string name, bool blank_ok) {
    return [this, name, blank_ok](VariableStore&, ActiveField&) {
      if (IsYesNo(vars_.Text(name), blank_ok)) return true;
      IdentError(tk_, {kLetterSN});
      return false;
    };
  }

  // CheckReceipt's verdict: an invalid receipt is refused. A completed one is written both to the
  // variable and to the active field, so the screen shows what is stored. Any other verdict keeps
  // the typed value.
  std::function<bool(VariableStore&, ActiveField&)> Receipt(std::string name) {
    return [this, name](VariableStore&, ActiveField& f) {
      ReceiptCheck c = CheckReceipt(vars_.Text(name));
      if (c.verdict == ReceiptVerdict::kInvalid) {
        IdentError(tk_, {kReceiptInvalid});
        return false;
      }
      if (c.verdict == ReceiptVerdict::kCompleted) {
        vars_.SetText(name, c.value);
        (void)f.set_value(std::string(c.value));
      }
      return true;
    };
  }

  // Blank is accepted, changes no flag, and still notifies and redraws. "N" is refused while the
  // figures forbid dropping the activity; otherwise the rural data is dropped through the port and
  // both sub-flags are cleared.
  bool TemRural() {
    const std::string a = vars_.Text("TEMRURAL");
    if (!IsYesNo(a, true)) {
      IdentError(tk_, {kLetterSN});
      return false;
    }
    if (a == "N") {
      if (!RuralRemovable(RuralOf(vars_), false)) {
        IdentError(tk_, RuralRefusalLines(false));
        return false;
      }
      if (ports_.clear_rural) ports_.clear_rural();
      vars_.SetText("ATV_BRASIL", "");
      vars_.SetText("AAR_EXTER", "");
    } else if (a == "S") {
      vars_.SetText("ATV_BRASIL", "S");
    }
    if (ports_.rural_changed) ports_.rural_changed();
    // Redraws because AAR_EXTER's pre-condition and the sub-flags follow TEMRURAL.
    Redraw();
    return true;
  }

  // Mirrors TemRural for the abroad flag, passing true to RuralRemovable. Nothing is cleared or
  // redrawn, only the menu is told.
  bool AarExter() {
    const std::string a = vars_.Text("AAR_EXTER");
    if (!IsYesNo(a, true)) {
      IdentError(tk_, {kLetterSN});
      return false;
    }
    if (a == "N" && !RuralRemovable(RuralOf(vars_), true)) {
      IdentError(tk_, RuralRefusalLines(true));
      return false;
    }
    if (ports_.rural_changed) ports_.rural_changed();
    return true;
  }

  bool Retifica() {
    // The decision comes from the answer, the previous receipt and the current receipt together.
    switch (DecideRectification(vars_.Text("RETIFICA"), vars_.Text("NRORECIBO"),
                                vars_.Text("RECIBOATU"))) {
      case RetifDecision::kRefused:
        IdentError(tk_, {kLetterSN});
        return false;
      case RetifDecision::kNeedsReceipt:
        IdentError(tk_, NeedsReceiptLines(options_.exercise));
        return false;
      case RetifDecision::kAskNew:
        // A new rectification the operator declines is accepted as typed. If the operator agrees,
        // it falls through to the receipt move below.
        if (!IdentAsk(tk_, {kNewRectification})) return true;
        [[fallthrough]];
      case RetifDecision::kMoveReceipt:
        // The current receipt becomes the previous one and the delivery date becomes an empty
        // Date. Redraw shows all three changes.
        vars_.SetText("NRORECIBO", vars_.Text("RECIBOATU"));
        vars_.SetText("RECIBOATU", "");
        (void)vars_.Set("DENTREGA", core::Date());
        Redraw();
        return true;
      case RetifDecision::kAccepted:
        return true;
    }
    // Reached only by a value outside the enumerators handled above.
    return true;
  }

  // QUALBAN: the bank among those the banks table marks for the purpose.
  bool Banco(ActiveField& f) {
    const std::string bank = vars_.Text("BANCO");
    Redraw();  // the account's picture follows the bank
    // A blank bank is accepted without a lookup.
    if (bank.empty()) return true;
    // The purpose comes from IMPPGRE and DEBITAUT. A bank passes only if table 55 holds its NUMBAN
    // with the flags that purpose needs.
    const BankPurpose purpose = BankPurposeOf(vars_.Number("IMPPGRE"), vars_.Text("DEBITAUT"));
    auto allowed = [purpose](const store::Record& r) {
      return BankAllowed(purpose, RecordText(r, "DEBAUTO"), RecordText(r, "DEPOSITO"));
    };
    Result<std::optional<store::Record>> hit = FindReference(ec_, 55, [&](const store::Record& r) {
      return RecordText(r, "NUMBAN") == bank && allowed(r);
    });
    if (!hit.ok()) return true;  // no banks table to check against
    if (*hit) return true;
    // After the refusal, if a BANCO list is configured, it opens filtered to the allowed banks. A
    // choice is copied from the active field into BANCO and accepted; no list or no choice keeps
    // the refusal.
    IdentError(tk_, BankRefusalLines(purpose));
    LookupTarget probe;
    probe.field = "BANCO";
    std::optional<LookupConfig> cfg = FindLookup(probe);
    if (cfg) {
      LookupList list;
      list.area = cfg->area;
      list.rect = cfg->rect;
      list.columns = cfg->columns;
      list.order = cfg->order;
      list.filter = allowed;
      LookupTarget t;
      t.field = "BANCO";
      t.vars = &vars_;
      t.active = &f;
      t.prepared = &list;
      Result<bool> chosen = lookups_.GERAL(t);
      if (chosen.ok() && *chosen) {
        Result<screen::EditValue> v = f.value();
        if (v.ok()) (void)vars_.Set("BANCO", *v);
        Redraw();
        return true;
      }
    }
    return false;
  }

  // Setting one residence flag sets the other to the opposite.
  bool Residence(const char* name, const char* other) {
    const std::string a = vars_.Text(name);
    // Blank is refused here. For example, EBRASIL "N" sets EXTERIOR to "S".
    if (!IsYesNo(a, false)) {
      IdentError(tk_, {YesNoMessage("Se Brasil ou Exterior")});
      return false;
    }
    vars_.SetText(other, a == "S" ? "N" : "S");
    // Redraws because the Brazil and abroad fields, and the embassy text, follow EXTERIOR.
    Redraw();
    return true;
  }

  bool Municipio(ActiveField& f) {
    // Abroad, any municipality text is accepted without a lookup.
    if (Abroad(vars_)) return true;
    // A municipality wiped out takes its code along: the code of the one
    // before would be shown and kept under no name.
    if (vars_.Text("MUNICIPIO").empty()) {
      vars_.SetText("CODMUNI", "");
      Redraw();
      return true;
    }
    const std::string uf = vars_.Text("UF");
    // The typed text is upper-cased and matched as a prefix among the municipalities of the typed
    // UF in table 64, so "SAO" finds "SAO PAULO". A match writes the full name and the code
    // NROMUNI.
    const std::string typed = UpperAscii(vars_.Text("MUNICIPIO"));
    LookupList list;
    LookupTarget probe;
    probe.field = "MUNICIPIO";
    std::optional<LookupConfig> cfg = FindLookup(probe);
    // When a MUNICIPIO list is configured, it shows only the state's municipalities and seeks as
    // the operator types. Without one, LookupCheck gets no list.
    if (cfg) {
      list.area = cfg->area;
      list.rect = cfg->rect;
      list.columns = cfg->columns;
      list.seek_by_typing = true;
      list.filter = [uf](const store::Record& r) { return RecordText(r, "UNIFED") == uf; };
    }
    const bool ok = LookupCheck(
        ec_, lookups_, vars_, f, 64,
        [&](const store::Record& r) {
          return RecordText(r, "UNIFED") == uf && RecordText(r, "NOMEMUNI").rfind(typed, 0) == 0;
        },
        [&](const store::Record& r) {
          Result<std::string> name = r.GetTrimmed("NOMEMUNI");
          // If the name cannot be read, the typed text is kept.
          vars_.SetText("MUNICIPIO", name.ok() ? *name : typed);
          vars_.SetText("CODMUNI", RecordText(r, "NROMUNI"));
          (void)f.set_value(*vars_.Get("MUNICIPIO"));
        },
        cfg ? &list : nullptr);
    Redraw();
    return ok;
  }

  // A code typed (or, with the code empty, a text) looked up in its table.
  bool CodeOrText(ActiveField& f, int table, const char* code_field, const char* text_field,
                  const char* code_var, const char* text_var) {
    // By code means an exact match on the code column; otherwise the typed text is a prefix of the
    // description. For example, "291" typed in OCUPACAO is all digits, so it is compared with the
    // CDPRO codes.
    const std::string typed = UpperAscii(vars_.Text(f.name()));
    // A code typed into the description's field is taken as the code: a full
    // code field moves on by itself, so the Enter typed after "01" skipped the
    // empty occupation code and its "291" landed in the name, where no name
    // begins with it.
    const bool digits = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
    const bool by_code = f.name() == code_var || digits;
    const bool ok = LookupCheck(
        ec_, lookups_, vars_, f, table,
        [&](const store::Record& r) {
          return by_code ? RecordText(r, code_field) == typed
                         : RecordText(r, text_field).rfind(typed, 0) == 0;
        },
        [&](const store::Record& r) {
          // A match fills both the code and the text variables. The active field is then refreshed
          // from its own variable, whichever of the two it is.
          Result<std::string> code = r.GetTrimmed(code_field);
          Result<std::string> text = r.GetTrimmed(text_field);
          vars_.SetText(code_var, code.ok() ? *code : "");
          vars_.SetText(text_var, text.ok() ? *text : "");
          (void)f.set_value(*vars_.Get(f.name()));
        });
    Redraw();
    return ok;
  }

  bool Nature(ActiveField& f) {
    // The without-occupation check below runs whatever the lookup returned, and it uses CODAT as
    // stored after the lookup.
    const bool ok = CodeOrText(f, 59, "CODAT", "DESCRAT", "CODAT", "DESCRAT");
    if (vars_.Text("CODAT") == kNatureWithoutOccupation) {
      IdentInfo(tk_, {NatureWithoutOccupationText(vars_.Text("CODAT"))});
      // With that nature there is no occupation, so the occupation code, its name and the registry
      // are emptied and redrawn.
      vars_.SetText("CDPRO", "");
      vars_.SetText("OCUPACAO", "");
      vars_.SetText("REGPROF", "");
      Redraw();
    }
    return ok;
  }

  // A field whose typed value is looked up by code in `table`'s `code_field`.
  // A country nobody chose from the list is left blank.
  bool Code(ActiveField& f, int table, const char* code_field, bool blank_unchosen = false) {
    const std::string typed = UpperAscii(vars_.Text(f.name()));
    // Only checks that the code exists: a match writes nothing, and the typed value is kept.
    const bool ok = LookupCheck(
        ec_, lookups_, vars_, f, table,
        [&](const store::Record& r) { return RecordText(r, code_field) == typed; },
        [](const store::Record&) {}, nullptr, blank_unchosen);
    Redraw();
    return ok;
  }

  std::vector<FormField> Fields() {
    // Fields are entered in the order they are added here.
    std::vector<FormField> fs;
    auto add = [&fs](FormField f, std::function<bool(VariableStore&)> when,
                     std::function<bool(VariableStore&, ActiveField&)> valid) {
      f.when = std::move(when);
      f.valid = std::move(valid);
      fs.push_back(std::move(f));
    };
    // An empty function is passed for fields that have no pre-condition.
    auto always = std::function<bool(VariableStore&)>();
    auto never = [](VariableStore&) { return false; };
    auto brazil = [this](VariableStore&) { return !Abroad(vars_); };
    auto abroad = [this](VariableStore&) { return Abroad(vars_); };
    auto not_final = [this](VariableStore&) { return !Final(vars_); };
    // Adapts a no-argument member check to the form's check signature.
    auto v = [this](bool (IdentificationScreen::*m)()) {
      return [this, m](VariableStore&, ActiveField&) { return (this->*m)(); };
    };

    add(F(kRowCpf, 53, "TEMRURAL"), always, v(&IdentificationScreen::TemRural));
    add(
        F(kRowCpf, 65, "AAR_EXTER"), [this](VariableStore&) { return Yes(vars_, "TEMRURAL"); },
        v(&IdentificationScreen::AarExter));
    add(F(kRowName, 13, "NOMECONTR"), always, nullptr);
    add(F(kRowBirth, 13, "NASCIMENTO"), always, [this](VariableStore&, ActiveField&) {
      Redraw();
      return true;
    });
    // The voter title, email and occupation are skipped when DECFINAL is "S".
    add(F(kRowTitle, 14, "TITULO", "@r 99999999999-99"), not_final, nullptr);
    add(F(kRowTitle, 62, "CPFCONJU", kCpfPicture), always, [this](VariableStore&, ActiveField&) {
      // When the spouse's CPF is blank, the spouse's fetch flag I9_4 is set to "N" and the
      // spouse's figures are cleared.
      if (!core::ValCpf(sink_, vars_.Text("CPFCONJU"), false)) return false;
      // Without a spouse there is nothing to fetch and no spouse's figures.
      if (vars_.Text("CPFCONJU").empty()) {
        vars_.SetText("I9_4", "N");
        declaration::ClearSpouseFigures(vars_.declaration());
      }
      return true;
    });
    add(F(kRowInvalid, 62, "E_INVALIDO"), always, Letter("E_INVALIDO", true));
    add(F(kRowRetif, 15, "RETIFICA"), always, v(&IdentificationScreen::Retifica));
    add(F(kRowRetif, 28, "DENTREGA"), always, nullptr);
    add(
        F(kRowRetif, 64, "NRORECIBO", kReceiptPicture),
        [this](VariableStore&) { return Yes(vars_, "RETIFICA"); }, Receipt("NRORECIBO"));
    add(F(kRowReceipts, 24, "RECIBOATU", kReceiptPicture), always, Receipt("RECIBOATU"));
    add(F(kRowReceipts, 63, "RECIBOANT", kReceiptPicture), always, Receipt("RECIBOANT"));
    add(
        F(kRowBank, 20, "DEBITAUT"),
        [this](VariableStore&) {
          // The port decides when it is set; otherwise debit needs QTD_QUOTA above zero.
          if (ports_.debit_allowed) return ports_.debit_allowed(vars_.declaration());
          return vars_.Number("QTD_QUOTA").Sign() > 0;
        },
        Letter("DEBITAUT", true));
    add(F(kRowBank, 29, "BANCO", "@r ###"), always,
        [this](VariableStore&, ActiveField& f) { return Banco(f); });
    add(F(kRowBank, 41, "AGENCIA", "@r !!!!!-!"), always, nullptr);
    // The account's picture depends on the bank: one field for each, the one
    // that suits the bank entered.
    const bool caixa = vars_.Text("BANCO") == "104";
    FormField other = F(kRowBank, 57, "CONTACO", AccountPicture("001"));
    FormField cef = F(kRowBank, 57, "CONTACO", AccountPicture("104"));
    auto is_cef = [this](VariableStore&) { return vars_.Text("BANCO") == "104"; };
    auto not_cef = [this](VariableStore&) { return vars_.Text("BANCO") != "104"; };
    if (caixa) {
      add(other, not_cef, nullptr);
      add(cef, is_cef, nullptr);
    } else {
      add(cef, is_cef, nullptr);
      add(other, not_cef, nullptr);
    }
    add(F(kRowResidence, 9, "EBRASIL"), always,
        [this](VariableStore&, ActiveField&) { return Residence("EBRASIL", "EXTERIOR"); });
    add(F(kRowResidence, 21, "EXTERIOR"), always,
        [this](VariableStore&, ActiveField&) { return Residence("EXTERIOR", "EBRASIL"); });
    add(F(kRowResidence, 52, "PROCBRASIL", kCpfPicture), abroad,
        [this](VariableStore&, ActiveField&) {
          return core::ValCpf(sink_, vars_.Text("PROCBRASIL"), true);
        });
    add(F(kRowResidence, 77, "NOVOEND"), always, Letter("NOVOEND", true));
    add(F(kRowStreet, 6, "CEP", "@r 99999-999"), brazil, [this](VariableStore&, ActiveField&) {
      // The postcode port runs only for a non-blank CEP when the port is set; Redraw then shows
      // the address fields it filled.
      if (!vars_.Text("CEP").empty() && ports_.postcode) {
        ports_.postcode(vars_);
        Redraw();
      }
      return true;
    });
    // One cell after its label like every field. Nine cells are left before
    // "Logradouro": a street type of ten letters scrolls in them.
    add(F(kRowStreet, 21, "TIPOEND", "@!S9"), brazil, [this](VariableStore&, ActiveField& f) {
      // The typed street type is a prefix match in table 65; a match replaces it with the full
      // NOMELOGRA.
      const std::string typed = UpperAscii(vars_.Text("TIPOEND"));
      const bool ok = LookupCheck(
          ec_, lookups_, vars_, f, 65,
          [&](const store::Record& r) { return RecordText(r, "NOMELOGRA").rfind(typed, 0) == 0; },
          [&](const store::Record& r) {
            vars_.SetText("TIPOEND", RecordText(r, "NOMELOGRA"));
            (void)f.set_value(*vars_.Get("TIPOEND"));
          });
      return ok;
    });
    add(F(kRowStreet, 42, "ENDERECO"), always, nullptr);
    add(F(kRowNumber, 9, "NUMERO"), always, nullptr);
    add(F(kRowNumber, 29, "COMPLEM"), always, nullptr);
    add(F(kRowNumber, 58, "BAIRRO"), always, nullptr);
    // A state code other than the 27 and "EX" is refused without a word.
    add(F(kRowState, 5, "UF", "@!"), brazil,
        [this](VariableStore&, ActiveField&) { return IsStateCode(vars_.Text("UF")); });
    add(F(kRowState, 19, "MUNICIPIO"), always,
        [this](VariableStore&, ActiveField& f) { return Municipio(f); });
    // CODMUNI is never entered: it is drawn, and filled only by the municipality lookup.
    add(F(kRowState, 58, "CODMUNI"), never, nullptr);
    // The country and embassy are entered only abroad; true leaves a country blank when it was not
    // chosen from the list.
    add(F(kRowCountry, 7, "CODPAIS"), abroad,
        [this](VariableStore&, ActiveField& f) { return Code(f, 60, "CODPAIS", true); });
    add(F(kRowCountry, 22, "CODEMB"), abroad,
        [this](VariableStore&, ActiveField& f) { return Code(f, 61, "CD_EX"); });
    add(F(kRowPhones, 6, "DDDTEL", "@R ##99"), always, nullptr);
    add(F(kRowPhones, 21, "TELEFO", kPhonePicture), always, nullptr);
    // Blank is refused. The answer also updates NOVREG when the declaration has it, and Redraw
    // shows or removes the phone mask.
    add(F(kRowPhones, 39, "ENVIA", "@!"), always, [this](VariableStore&, ActiveField&) {
      const std::string a = vars_.Text("ENVIA");
      if (!IsYesNo(a, false)) {
        IdentError(tk_, {kLetterSN});
        return false;
      }
      if (vars_.declaration().Has("NOVREG")) vars_.declaration().SetLogical("NOVREG", a == "S");
      Redraw();
      return true;
    });
    // The cell phone and its area code are entered only when ENVIA is "S".
    auto send = [this](VariableStore&) { return vars_.Text("ENVIA") == "S"; };
    add(F(kRowPhones, 50, "DDDFAX", "@R 99"), send, nullptr);
    add(F(kRowPhones, 54, "TELCELU", kPhonePicture), send, nullptr);
    add(F(kRowEmail, 8, "EMAIL"), not_final, nullptr);
    add(F(kRowNature, 6, "CODAT", "99"), always,
        [this](VariableStore&, ActiveField& f) { return Nature(f); });
    // The description is entered only with a blank CODAT, and it shares Nature's check, so digits
    // typed here are taken as the code.
    add(
        F(kRowNature, 10, "DESCRAT"),
        [this](VariableStore&) { return vars_.Text("CODAT").empty(); },
        [this](VariableStore&, ActiveField& f) { return Nature(f); });
    // The occupation is skipped on a final declaration and for the nature without occupation; its
    // name is entered only while the code is blank.
    auto occupation = [this](VariableStore&) {
      return !Final(vars_) && vars_.Text("CODAT") != kNatureWithoutOccupation;
    };
    add(F(kRowOccupation, 6, "CDPRO", "999"), occupation, [this](VariableStore&, ActiveField& f) {
      return CodeOrText(f, 58, "CDPRO", "OCUPACAO", "CDPRO", "OCUPACAO");
    });
    add(
        F(kRowOccupation, 10, "OCUPACAO"),
        [this, occupation](VariableStore& s) {
          return occupation(s) && vars_.Text("CDPRO").empty();
        },
        [this](VariableStore&, ActiveField& f) {
          return CodeOrText(f, 58, "CDPRO", "OCUPACAO", "CDPRO", "OCUPACAO");
        });
    // The registry is asked for only when the occupation code requires it; it is never checked.
    add(
        F(kRowRegistry, 25, "REGPROF", "@!"),
        [this](VariableStore&) { return NeedsProfessionalRegistration(vars_.Text("CDPRO")); },
        nullptr);
    add(F(kRowRegistry, 58, "NIT_TIT", "@r 999.99999.99-9"), always,
        [this](VariableStore&, ActiveField&) {
          return core::ValNit(sink_, vars_.Text("NIT_TIT"));
        });
    return fs;
  }

  EntryContext& ec_;
  screen::Toolkit& tk_;
  // The variables the screen reads and writes, built from the caller's core::Variables.
  IdentVariables vars_;
  IdentPorts& ports_;
  const IdentOptions& options_;
  screen::ToolkitMessageSink sink_;
  FieldLookups lookups_;
  // Non-null only while Run's Read is running; Redraw uses it to redraw the fields.
  screen::Form* form_ = nullptr;
};

}  // namespace

Result<screen::FormResult> RunIdentificationScreen(EntryContext& ec, core::Variables& vars,
                                                   IdentPorts& ports, const IdentOptions& options) {
  // Builds one screen per call; the ports are used only during this call.
  IdentificationScreen s(ec, vars, ports, options);
  return s.Run();
}

Status ShowIdentificationScreen(EntryContext& ec, core::Variables& vars,
                                const IdentOptions& options) {
  // All ports are unset, so Show fetches no receipts and calls nothing outside the screen.
  IdentPorts none;
  IdentificationScreen s(ec, vars, none, options);
  return s.Show();
}

}  // namespace dodu::entry
