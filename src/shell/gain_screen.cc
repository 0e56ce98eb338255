/*
 * Opens and edits capital-gain records: a list of one kind of gain (screen 8) leads into GANHO3,
 * the edit form of a single gain. A gain's record is read from work copy 7, and LoadVars copies it
 * into the edit variables, which the form then changes. After each form read, Pass writes the
 * variables back through RecordOf, builds a gains::Gain from them, reads and may edit the cost
 * rows of work copy 8, computes the gain and stores the record again. Decide runs one gains rule
 * at a time, answering each question it raises before taking its result. RegisterGainScreens must
 * run before screen 8 can be opened.
 */
#include "shell/internal/gain_screen.h"

#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/variables.h"
#include "declaration/gain_edit.h"
#include "declaration/gain_records.h"
#include "declaration/session.h"
#include "entry/edita.h"
#include "entry/gain_profiles.h"
#include "entry/lookup_fields.h"
#include "entry/profile_column.h"
#include "gains/totals.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "screen/toolkit_sink.h"
#include "shell/internal/gain_form.h"
#include "shell/internal/screen_helpers.h"
#include "shell/station.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::shell {

namespace gainform {

using core::Cp850;
using screen::EditValue;

// Answers the variable's text without leading and trailing blanks, and "" when the variable is
// missing, is not text or is all blanks. Example: "  AB  " gives a = 2 and a last non-blank of 3,
// so substr(2, 2) is "AB".
std::string Text(const GainEdit& e, const std::string& name) {
  Result<EditValue> v = e.vars.Get(name);
  if (!v.ok() || !std::holds_alternative<std::string>(*v)) return "";
  std::string s = std::get<std::string>(*v);
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The variable keeps its current width: the value is cut or padded with blanks to it. Only a
// missing or non-text variable takes the value's own length. Example: with width 5, "ABCDEFG" is
// stored as "ABCDE" and "AB" as "AB   ". A failed Set is ignored.
void SetText(GainEdit& e, const std::string& name, const std::string& value) {
  Result<EditValue> v = e.vars.Get(name);
  size_t width = value.size();
  if (v.ok() && std::holds_alternative<std::string>(*v)) width = std::get<std::string>(*v).size();
  std::string padded = value.substr(0, width);
  padded.resize(width, ' ');
  (void)e.vars.Set(name, EditValue(padded));
}

// A missing or non-decimal variable reads as a zero Decimal.
core::Decimal Number(const GainEdit& e, const std::string& name) {
  Result<EditValue> v = e.vars.Get(name);
  if (!v.ok() || !std::holds_alternative<core::Decimal>(*v)) return core::Decimal();
  return std::get<core::Decimal>(*v);
}

void SetNumber(GainEdit& e, const std::string& name, const core::Decimal& value) {
  (void)e.vars.Set(name, EditValue(value));
}

// Builds a copy of the stored record with every non-memo field replaced by the variable of the
// same name, so memo fields keep what is stored. A missing variable or a refused PutValue returns
// that error instead of a record. e.record itself is not changed.
Result<store::Record> RecordOf(const GainEdit& e) {
  store::Record r = e.record;
  for (const store::FieldSlot& f : r.layout().slots()) {
    if (f.spec.type == store::FieldType::kMemo) continue;
    DODU_ASSIGN_OR_RETURN(EditValue v, e.vars.Get(f.spec.name));
    // CPFNOME is edited at kBuyersEditWidth (see LoadVars), so it is cut or padded back to the
    // field's own length before it is put.
    if (f.spec.name == "CPFNOME") {
      std::string list = std::get<std::string>(v);
      list.resize(f.spec.length, ' ');
      v = list;
    }
    DODU_RETURN_IF_ERROR(store::PutValue(r, f.spec.name, v));
  }
  return r;
}

// Defines one variable per non-memo field of the record, holding the record's value.
Status LoadVars(GainEdit& e, const store::Record& record) {
  for (const store::FieldSlot& f : record.layout().slots()) {
    if (f.spec.type == store::FieldType::kMemo) continue;
    DODU_ASSIGN_OR_RETURN(EditValue v, entry::FieldValue(record, f.spec.name));
    // The buyers list gets the wider edit width, which RecordOf undoes.
    if (f.spec.name == "CPFNOME") {
      std::string list = std::get<std::string>(v);
      list.resize(kBuyersEditWidth, ' ');
      v = list;
    }
    e.vars.Define(f.spec.name, std::move(v));
  }
  return Status::Ok();
}

// Goes through a record so the gain always reflects the unsaved edit values.
Result<gains::Gain> GainOfVars(const GainEdit& e) {
  DODU_ASSIGN_OR_RETURN(store::Record r, RecordOf(e));
  return declaration::GainOf(r);
}

// Puts g into a record made from the variables and loads the variables back from it, so computed
// fields show on the form.
Status TakeGain(GainEdit& e, const gains::Gain& g) {
  DODU_ASSIGN_OR_RETURN(store::Record r, RecordOf(e));
  DODU_RETURN_IF_ERROR(declaration::PutGain(r, g));
  // The buyers text is kept aside because LoadVars reloads CPFNOME from a record where RecordOf
  // cut it to the field's length. Restoring it keeps anything typed beyond that length.
  const std::string buyers = Text(e, "CPFNOME");
  DODU_RETURN_IF_ERROR(LoadVars(e, r));
  SetText(e, "CPFNOME", buyers);
  return Status::Ok();
}

// An empty message shows nothing. Otherwise every line is converted to Cp850 and all lines go into
// one box.
void Say(screen::Toolkit& tk, const gains::Message& lines, int style) {
  if (lines.empty()) return;
  std::vector<std::string> cp;
  for (const std::string& l : lines) cp.push_back(Cp850(l));
  screen::AVISOSN(tk, cp, style);
}

bool Ask(screen::Toolkit& tk, const gains::Message& lines) {
  return screen_helpers::Utf8YesNo(tk, lines);
}

// Runs step with the answers given so far; each question it returns is asked, its answer appended,
// and the step run again. When it returns no question, its messages are shown, style 8 when
// refused and 1 otherwise. Only an accepted gain is taken back into the variables and the fields
// redrawn. Answers true only when accepted, and false when the gain cannot be built. Example: the
// first round gets {}, asks, and the operator says yes; the second round gets {true}.
bool Decide(GainEdit& e, const Step& step) {
  std::vector<bool> answers;
  for (;;) {
    // The gain is rebuilt from the variables every round, so each round starts from the same
    // values and only the answers differ.
    Result<gains::Gain> g = GainOfVars(e);
    if (!g.ok()) return false;
    gains::Decision d = step(*g, answers);
    if (d.question) {
      answers.push_back(Ask(e.entry.tk, *d.question));
      continue;
    }
    for (const gains::Message& m : d.messages) Say(e.entry.tk, m, d.refused ? 8 : 1);
    if (!d.refused) {
      (void)TakeGain(e, *g);
      RedrawFields(e);
    }
    return !d.refused;
  }
}

}  // namespace gainform

namespace {

using gainform::GainEdit;
using screen::EditValue;
using screen::Key;

// Pointers filled once by RegisterGainScreens and shared by every opening of screen 8 through the
// registered lambda; both targets must outlive the registry's use of it.
struct GainShared {
  entry::ProfileRegistry* profiles = nullptr;
  entry::EntryContext* entry = nullptr;
};

using screen_helpers::TextVariable;

// The CPFs of the dependants (table 03's rows below code 98 that have one).
std::vector<std::string> DependantCpfs(declaration::DeclarationSession& s) {
  std::vector<std::string> out;
  store::WorkArea* people = s.WorkCopy(3);
  // Without work copy 3 the list is empty, so AskSeller accepts no CPF.
  if (people == nullptr) return out;
  store::ForEachReadable(people->table(), [&](store::RecNo, const store::Record& r) {
    Result<core::Decimal> code = r.GetNumber("CODIDEPEN");
    Result<std::string> cpf = r.GetTrimmed("CPFDEPEN");
    // Rows whose code cannot be read, whose code is 98 or more, or whose CPF is blank are left
    // out. CPFs are kept without punctuation (TiraPonto), the form AskSeller compares.
    if (code.ok() && code->ToScaled(0) < 98 && cpf.ok() && !cpf->empty()) {
      out.push_back(core::TiraPonto(*cpf));
    }
    return true;
  });
  return out;
}

// Step 1 for a dependants' item: whose sale it is, asked before anything is
// written. nullopt: the operator gave up the gain.
std::optional<std::string> AskSeller(screen::Toolkit& tk, const std::vector<std::string>& cpfs) {
  screen::MapVariableStore vars;
  // Eleven blanks, the digits the picture below edits.
  vars.Define("CPFALIEN", EditValue(std::string(11, ' ')));
  for (;;) {
    screen::MensArgs a;
    a.text = core::Cp850("CPF do dependente que vendeu o bem:");
    a.variable = "CPFALIEN";
    a.vars = &vars;
    a.picture = "@R 999.999.999-99";
    // A blank entry passes the check so the operator can leave the field; the loop below then
    // treats it as not given.
    a.validation = [&tk, &cpfs](screen::VariableStore& v, screen::ActiveField& f) {
      Result<EditValue> got = v.Get(f.name());
      const std::string cpf =
          core::TiraPonto(got.ok() ? std::get<std::string>(*got) : std::string());
      if (cpf.empty()) return true;
      if (std::find(cpfs.begin(), cpfs.end(), cpf) != cpfs.end()) return true;
      screen::AVISOSN(tk, core::Cp850("Esse CPF não é de um dependente."), 8);
      return false;
    };
    Result<screen::MensResult> r = screen::MENS(tk, 4, a);
    std::string cpf;
    if (r.ok() && r->value && std::holds_alternative<std::string>(*r->value)) {
      cpf = core::TiraPonto(std::get<std::string>(*r->value));
    }
    // Only a non-blank CPF from an uncancelled prompt is returned; it has already passed the
    // dependants check.
    if (r.ok() && !r->cancelled && !cpf.empty()) return cpf;
    // Cancelling or leaving it blank gives a notice and the question of abandoning the gain. A no
    // asks for the CPF again.
    gainform::Say(tk, {"E obrigatório o preenchimento do CPF do dependente!"}, 8);
    if (gainform::Ask(tk, {"Deseja abandonar esse ganho?"})) return std::nullopt;
  }
}

// Steps 2 to 4 of opening a gain, on the memory copy.
void OpeningDefaults(GainEdit& e, int properties) {
  // Only blank or zero values are set, so what is stored is kept.
  if (gainform::Text(e, "MAISDE1").empty()) gainform::SetText(e, "MAISDE1", "N");
  if (gainform::Number(e, "CODNATUR").IsZero()) {
    const declaration::Nature n = declaration::DefaultNature(e.kind);
    gainform::SetNumber(e, "CODNATUR", core::Decimal::FromInt(n.code));
    gainform::SetText(e, "NATUOPER", n.text);
  }
  // For a final estate, the alienation date is taken from data_espo when that is set, and CAUSA
  // becomes "S". Participations get operation 2, and every kind other than currency gets nature
  // 12, overriding the default set above.
  if (e.facts.final_estate) {
    if (!e.facts.data_espo.IsBlank()) (void)e.vars.Set("DATA_ALI", EditValue(e.facts.data_espo));
    gainform::SetText(e, "CAUSA", "S");
    if (e.kind == gains::kParticipation) {
      gainform::SetNumber(e, "COD_OPER", core::Decimal::FromInt(2));
    } else if (e.kind != gains::kCurrency) {
      gainform::SetNumber(e, "CODNATUR", core::Decimal::FromInt(12));
      gainform::SetText(e, "NATUOPER", "Transmissao Causa Mortis");
    }
  } else {
    gainform::SetText(e, "CAUSA", "N");
  }
  // UNIC_IMOV is answered "N" only while blank and with more than one property. A failed count
  // reaches here as 0, so nothing is set.
  if (e.kind == gains::kRealEstate && gainform::Text(e, "UNIC_IMOV").empty() && properties > 1) {
    gainform::SetText(e, "UNIC_IMOV", "N");
    gainform::SetText(e, "USU_440", "S");
  }
}

// Writes the memory copy into the gain's record.
Status WriteBack(GainEdit& e) {
  DODU_ASSIGN_OR_RETURN(store::Record r, gainform::RecordOf(e));
  DODU_RETURN_IF_ERROR(
      declaration::WriteRecord(e.c.session.ctx(), e.gains07, e.recno, r));
  // e.record moves only after a successful write, so a failed write leaves it at the last stored
  // state.
  e.record = std::move(r);
  return Status::Ok();
}

// The pass after the form: cost rows, the grid, the computation, the record
// written again.
Status Pass(GainEdit& e, bool editors) {
  // Stored first, so the gain record holds the form's values before the cost rows are edited or
  // read.
  DODU_RETURN_IF_ERROR(WriteBack(e));
  DODU_ASSIGN_OR_RETURN(gains::Gain g, gainform::GainOfVars(e));
  entry::EntryState& s = e.entry.state;
  // With editors false (the pass on opening, or after leaving the form), no editor runs and no
  // message is shown; the cost editor opens only for several parcels.
  if (editors && g.HasSeveralParcels()) {
    s.presets.asset_number = g.bem_nro;
    s.presets.share_kind = g.tipopart;
    // The selected work area is put back whatever EDITA selected, and before its status is
    // checked, so an error still restores it.
    const store::WorkAreaId before = e.entry.areas.current();
    Result<Key> k = entry::EDITA(e.entry, e.profiles, entry::kGainCostProfile, e.kind);
    e.entry.areas.Select(before);
    DODU_RETURN_IF_ERROR(k.status());
  }
  DODU_ASSIGN_OR_RETURN(declaration::GainCostRows costs,
                        declaration::ReadCostRows(e.costs08, g.bem_nro));
  declaration::GainPass pass = declaration::ComputeGain(g, costs.rows, e.facts);
  // The instalment grid is given the first result, and the gain is computed again after it with
  // what the grid changed.
  if (editors && g.IsInstalment()) {
    DODU_RETURN_IF_ERROR(gainform::RunInstalmentGrid(e, g, pass.chain.r1));
    pass = declaration::ComputeGain(g, costs.rows, e.facts);
  }
  DODU_RETURN_IF_ERROR(gainform::TakeGain(e, g));
  DODU_RETURN_IF_ERROR(WriteBack(e));
  // Cost rows are written under the session's CPF variable for this gain number.
  DODU_RETURN_IF_ERROR(declaration::WriteCostRows(e.c.session.ctx(), e.costs08,
                                                  TextVariable(e.c.session.vars(), "CPF"),
                                                  g.bem_nro, costs.rows));
  // DrawResults reads these two values on the next draw.
  e.last = pass.chain;
  e.deferral = pass.deferral;
  if (editors) {
    for (const gains::Message& m : pass.messages) gainform::Say(e.entry.tk, m, 1);
  }
  return Status::Ok();
}

// With several buyers ("S") the buyers list must be non-blank; otherwise CPFADQ must have digits
// once punctuation is taken out.
bool HasBuyer(const GainEdit& e) {
  if (gainform::Text(e, "MAISDE1") == "S") return !gainform::Text(e, "CPFNOME").empty();
  return !core::TiraPonto(gainform::Text(e, "CPFADQ")).empty();
}

void ShowError(screen::Toolkit& tk, const Status& st) {
  // OK, locked and cancelled statuses show nothing.
  if (st.ok() || st.IsLocked() || st.IsCancelled()) return;
  screen::AVISOSN(tk, std::vector<std::string>{st.ToString()}, 8);
}

// GANHO3 on gain record `recno` (nullopt: a new gain). Answers the key that
// left it.
Key Ganho3(GainShared& sh, ScreenContext& c, std::optional<store::RecNo> recno) {
  entry::EntryContext& ec = *sh.entry;
  screen::Toolkit& tk = ec.tk;
  declaration::DeclarationSession& session = c.session;
  store::WorkArea* gains07 = session.WorkCopy(7);
  store::WorkArea* costs08 = session.WorkCopy(8);
  // Either work copy missing leaves at once.
  if (gains07 == nullptr || costs08 == nullptr) return Key::Esc();
  const std::string cpf = TextVariable(session.vars(), "CPF");
  const std::vector<std::string> dependants = DependantCpfs(session);
  // A new gain asks whose sale it is before a record is appended; giving up then appends nothing.
  if (!recno) {
    std::string seller = cpf;
    if (c.state.dependants_gain) {
      std::optional<std::string> s = AskSeller(tk, dependants);
      if (!s) return Key::Esc();
      seller = *s;
    }
    declaration::NewGainRequest rq;
    rq.tipo_bem = c.state.tipo_bem;
    // Only "N" gives 'N'; any other value, blank included, gives 'S'.
    rq.bembrasil = c.state.bembrasil == "N" ? 'N' : 'S';
    rq.cpf = cpf;
    rq.seller = seller;
    Result<std::optional<store::RecNo>> added =
        declaration::AppendNewGain(session.ctx(), *gains07, rq);
    if (!added.ok()) {
      ShowError(tk, added.status());
      return Key::Esc();
    }
    // Appending worked but found no free gain number.
    if (!*added) {
      gainform::Say(tk, gains::NoFreeNumberMessage(), 8);
      return Key::Esc();
    }
    recno = **added;
  }
  Result<store::Record> record = gains07->table().Read(*recno);
  if (!record.ok()) {
    ShowError(tk, record.status());
    return Key::Esc();
  }
  GainEdit e{c, ec, *sh.profiles, *gains07, *costs08, *recno, *record, {}, c.state.tipo_bem,
             false, c.state.dependants_gain, declaration::FactsOf(session.vars()), dependants,
             {}, {}, {}};
  if (Status st = gainform::LoadVars(e, *record); !st.ok()) {
    ShowError(tk, st);
    return Key::Esc();
  }
  // A stored kind of 0 is taken as real estate, with TIPO_BEM set to 1.
  e.kind = static_cast<int>(gainform::Number(e, "TIPO_BEM").ToScaled(0));
  if (e.kind == 0) {
    e.kind = gains::kRealEstate;
    gainform::SetNumber(e, "TIPO_BEM", core::Decimal::FromInt(1));
  }
  // Only movable goods with BEMBRASIL "N" count as abroad, which changes the natures and the
  // fields offered.
  e.abroad = e.kind == gains::kMovable && gainform::Text(e, "BEMBRASIL") == "N";
  Result<int> properties = declaration::CountProperties(session.WorkCopy(4));
  OpeningDefaults(e, properties.ok() ? *properties : 0);
  // The results of what is stored, shown before the first pass.
  if (Status st = Pass(e, false); !st.ok()) ShowError(tk, st);

  // Built after the kind, abroad flag and defaults are settled, because FieldsOf picks the fields
  // from them. e.form_fields is set here, and RedrawFields draws nothing until then.
  std::vector<gainform::Labelled> fields = gainform::FieldsOf(e);
  std::vector<screen::FormField> form_fields;
  for (const auto& l : fields) form_fields.push_back(l.field);
  e.form_fields = form_fields;
  screen::FormOptions options;
  options.esc_keeps_left_fields = true;
  options.hot_keys = c.control.FormHotKeys();
  entry::FieldLookups lookups(ec);
  options.hot_keys.push_back(screen::LookupHotKey(lookups));
  Key left = Key::Esc();
  for (;;) {
    gainform::DrawScreen(e, fields);
    screen::Form form(tk, e.vars, form_fields, options);
    Result<screen::FormResult> r = form.Read();
    if (!r.ok()) {
      ShowError(tk, r.status());
      break;
    }
    // A saved form runs a pass with the editors and reopens at the first field. If that pass
    // fails, the checks below run and the gain is left.
    const bool pass_on = r->end == screen::FormEnd::kSaved;
    Status st = Pass(e, pass_on);
    ShowError(tk, st);
    if (pass_on && st.ok()) {
      options.first_field = 0;
      continue;
    }
    // Leaving for a menu skips the buyer check; the pass above ran without editors.
    if (r->end == screen::FormEnd::kMenu) {
      left = r->key;
      break;
    }
    // With no buyer the operator may go back to the form. Ending incomplete deletes the gain and
    // leaves with Esc.
    if (!HasBuyer(e) &&
        !gainform::Ask(tk, {"Falta o CPF adquirente! Termina esse ganho incompleto?"})) {
      options.first_field = 0;
      continue;
    }
    if (!HasBuyer(e)) {
      ShowError(tk, declaration::DeleteGain(session, e.recno));
      return Key::Esc();
    }
    // Only an exit key is passed on; any other end leaves with Esc.
    left = r->end == screen::FormEnd::kExitKey ? r->key : Key::Esc();
    break;
  }
  // Totals are recomputed for this gain's number on every way out but the deletions and early
  // returns above.
  const int bem_nro = static_cast<int>(gainform::Number(e, "BEM_NRO").ToScaled(0));
  ShowError(tk, declaration::GainTotalsOfSession(session, bem_nro));
  return left;
}

// Kinds 1, 2 and 3 have their own title, and every other kind is titled as foreign currency. For
// kind 2, only "N" means abroad.
std::string ListTitle(const DeclarationState& s) {
  std::string kind;
  switch (s.tipo_bem) {
    case 1: kind = "BENS IMÓVEIS"; break;
    case 2: kind = s.bembrasil == "N" ? "BENS MÓVEIS NO EXTERIOR" : "BENS MÓVEIS NO BRASIL"; break;
    case 3: kind = "PARTICIPAÇÃO SOCIETÁRIA"; break;
    default: kind = "MOEDA ESTRANGEIRA"; break;
  }
  return "GANHO DE CAPITAL - " + kind + (s.dependants_gain ? " - DEPENDENTES" : " - TITULAR");
}

Key Screen8(GainShared& sh, ScreenContext& c) {
  entry::EntryContext& ec = *sh.entry;
  screen::Toolkit& tk = ec.tk;
  entry::EntryState& s = ec.state;
  s.cpf = TextVariable(c.session.vars(), "CPF");
  s.declaration_open = true;
  // Only kinds 1, 2, 3 and 5 are listed.
  if (c.state.tipo_bem < 1 || c.state.tipo_bem > 5 || c.state.tipo_bem == 4) return Key::Esc();
  for (;;) {
    const screen::ColourSettings& cs = tk.colours();
    tk.Fill(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1, ' ',
            static_cast<screen::Attr>(cs.COR_TEL1));
    tk.Frame(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1,
             static_cast<screen::Attr>(cs.COR_TEL2), core::Cp850(ListTitle(c.state)));
    tk.Write(screen::kScreenRows - 3, 2,
             core::Cp850("Enter abre o ganho  Ctrl V novo ganho  Ctrl G exclui  Esc sai"),
             static_cast<screen::Attr>(cs.COR_TEL1));
    tk.Flush();
    // Empty: no gain was chosen, and the screen is left. Holding nullopt: a new gain is opened.
    std::optional<std::optional<store::RecNo>> open;
    entry::LookupHooks hooks;
    hooks.open_gain = [&open](entry::LookupTarget&, std::optional<store::RecNo> gain) {
      open = gain;
    };
    // A new gain from the list runs GANHO3 inside the lookup itself, and the key it leaves with is
    // dropped.
    hooks.new_gain = [&sh, &c](entry::LookupTarget&) { (void)Ganho3(sh, c, std::nullopt); };
    hooks.delete_gain = [&c, &tk](entry::LookupTarget&, store::RecNo gain) {
      store::WorkArea* gains07 = c.session.WorkCopy(7);
      if (gains07 == nullptr) return;
      Result<store::Record> r = gains07->table().Read(gain);
      Result<gains::Gain> g = r.ok() ? declaration::GainOf(*r) : Result<gains::Gain>(r.status());
      // A gain that cannot be read or built, or is already deleted, gives a notice and nothing
      // else.
      if (!g.ok() || r->deleted()) {
        gainform::Say(tk, gains::MissingGainMessage(), 8);
        return;
      }
      std::vector<std::string> question;
      for (const std::string& l : gains::DeleteQuestion(g->bem_nro)) {
        question.push_back(core::Cp850(l));
      }
      // Only the answer "S" deletes.
      if (screen::AskDestructive(tk, question) != "S") return;
      ShowError(tk, declaration::DeleteGain(c.session, gain));
    };
    entry::FieldLookups lookups(ec, hooks);
    entry::LookupTarget target;
    target.field = "TIPO_BEM";
    target.gains_kind = c.state.tipo_bem;
    if (c.state.tipo_bem == 2) target.gains_in_brazil = c.state.bembrasil;
    target.gains_holder = s.cpf;
    target.gains_dependants = c.state.dependants_gain;
    Result<bool> r = lookups.GERAL(target);
    if (!r.ok()) ShowError(tk, r.status());
    if (!open) return Key::Esc();
    // After the gain the list is drawn again, unless a key other than Esc leaves the gain and
    // RunDeclarationKey accepts it.
    const Key k = Ganho3(sh, c, *open);
    // A screen key (or a menu choice) in the gain leaves the screen with it.
    if (k != Key::Esc()) {
      if (RunDeclarationKey(c, k)) return k;
    }
  }
}

}  // namespace

void RegisterGainScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                         entry::EntryContext& entry) {
  // Shared so the registered lambda keeps the pointers alive.
  auto sh = std::make_shared<GainShared>();
  sh->profiles = &profiles;
  sh->entry = &entry;
  entry::RegisterGainProfiles(profiles);
  screens.RegisterScreen(8, [sh](ScreenContext& c) { return Screen8(*sh, c); });
}

}  // namespace dodu::shell
