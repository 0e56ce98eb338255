/*
 * Runs three sub-screens of the declaration entry, each a form inside a framed window over rows 2
 * to 22 and columns 1 to 78, chosen by option code. SpecialScreen::Run saves what lies under the
 * window, calls Spouse, Estate or Exit, and restores the saved region afterwards. Each of those
 * sets the redraw_ and info_ closures, builds its field list with SpecialField and hands it to
 * Loop, which rereads the form until its leave check agrees. Many field checks write related
 * variables through IdentVariables and then call Redraw. ClearSpecialDeclaration and
 * ForceCompleteOneQuota are the shared resets those checks use.
 */
#include "entry/ident_special.h"

#include <functional>
#include <utility>

#include "core/codepage.h"
#include "core/ids.h"
#include "core/picture.h"
#include "entry/ident_rules.h"
#include "entry/ident_spouse.h"
#include "entry/ident_support.h"
#include "entry/internal/shared.h"
#include "screen/toolkit_sink.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using internal::kCpfPicture;
using screen::ActiveField;
using screen::FormField;
using screen::VariableStore;

// Money fields and the spouse's result are both shown through this picture.
constexpr char kMoneyPicture[] = "@E 999,999,999.99";

using When = std::function<bool(VariableStore&)>;
using Valid = std::function<bool(VariableStore&, ActiveField&)>;

// `when` and `valid` are passed through unchanged and either may be empty. In this file they act
// as the field's entry condition and its leaving check.
FormField SpecialField(int row, int col, const char* name, std::string picture, int width,
                       When when, Valid valid) {
  FormField f;
  f.row = row;
  f.col = col;
  f.name = name;
  f.picture = std::move(picture);
  f.width = width;
  f.when = std::move(when);
  f.valid = std::move(valid);
  return f;
}

// The estate fields blanked by ClearSpecialDeclaration, grouped by type. Text fields keep their
// width as spaces, dates become an empty Date and numbers a default Decimal.
const char* const kEstateText[] = {"CPFINVENT", "NOMINVENT", "ENDINVENT", "MEEIRO",
                                   "MORTE2",    "INVCONJ",   "CPFCOMPA",  "NOMCOMPA",
                                   "DECJUDI",   "NROPROCES", "VARACIVIL", "COMARCA",
                                   "UFPROCES",  "NOMECARTO", "MUNICARTO", "CNPJCARTO"};
const char* const kEstateDates[] = {"DATAPARTI", "DATADECIS", "DATALAVRA", "DATASAIDA"};
const char* const kEstateNumbers[] = {"ANOOBITO", "LIVRCARTO", "FOLHCARTO"};

// A sub-screen: its window, its labels and its form, with the common checks.
class SpecialScreen {
 public:
  // Keeps references to the context, its toolkit and the options, so all three must outlive the
  // screen. RunSpecialScreen keeps that true by using the object only inside its own call.
  SpecialScreen(EntryContext& ec, core::Variables& vars, const SpecialOptions& options)
      : ec_(ec), tk_(ec.tk), vars_(vars), options_(options), sink_(ec.tk) {}

  // An unknown code still saves and restores the region and returns the Invalid status. A known
  // code replaces that status with the sub-screen's result, error or not. The restore and flush
  // follow every path, so the main screen reappears even when a form fails.
  Result<screen::FormResult> Run(int code) {
    const screen::SavedRegion under = tk_.Save(kTop, kLeft, kBottom, kRight);
    Result<screen::FormResult> r = Status::Invalid("no sub-screen " + std::to_string(code));
    if (code == kCodeSpouse) r = Spouse();
    if (code == kCodeEstate) r = Estate();
    if (code == kCodeExit) r = Exit();
    tk_.Restore(under);
    tk_.Flush();
    return r;
  }

 private:
  // The same bounds are used for saving, filling and framing, so the restored region matches
  // exactly what was painted.
  static constexpr int kTop = 2, kLeft = 1, kBottom = 22, kRight = 78;

  // A fixed text placed at a row and column inside the window.
  struct Label {
    int row, col;
    std::string text;
  };

  // Blanks the whole window in the sub-screen colour before framing it, so labels from an earlier
  // layout, such as the estate's court versus notary rows, do not linger. Texts are converted to
  // code page 850.
  void DrawWindow(const std::string& title, const std::vector<Label>& labels) {
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    tk_.Fill(kTop, kLeft, kBottom, kRight, ' ', attr);
    tk_.Frame(kTop, kLeft, kBottom, kRight, attr, Cp850(title));
    for (const Label& l : labels) tk_.Write(l.row, l.col, Cp850(l.text), attr);
  }

  // Repaints in layers: window and labels first, then the live form's values over them, then the
  // info text. form_ is set only while Loop is reading, so calls made outside a read skip the
  // form.
  void Redraw() {
    if (redraw_) redraw_();
    if (form_ != nullptr) (void)form_->Draw();
    if (info_) info_();
  }

  // IdentVariables right-trims text, so a padded "S " still counts as yes. Any other content,
  // blank included, counts as no.
  bool Yes(const char* name) const { return vars_.Text(name) == "S"; }

  // "S" or "N"; otherwise the yes/no message with `context`.
  Valid YesNo(const char* name, std::string context, std::function<void()> then = nullptr) {
    return [this, name, context, then](VariableStore&, ActiveField&) {
      if (!IsYesNo(vars_.Text(name), false)) {
        IdentError(tk_, {YesNoMessage(context)});
        return false;
      }
      // `then` runs before the repaint, so labels and fields that depend on the new answer show it
      // at once.
      if (then) then();
      Redraw();
      return true;
    };
  }

  Valid Cpf(const char* name, bool required) {
    return [this, name, required](VariableStore&, ActiveField&) {
      // Zeros in the administrator's CPF are the operator's way of cancelling
      // the final declaration: the leaving check asks about it.
      if (std::string_view(name) == "CPFINVENT" && AllZeros(vars_.Text(name))) return true;
      // Other CPF fields, and administrator CPFs that are not all zeros, go to the shared
      // validator, which gets the toolkit sink for its messages.
      return core::ValCpf(sink_, vars_.Text(name), required);
    };
  }

  // Runs the form until it may be left; `leave` answers whether it may.
  Result<screen::FormResult> Loop(std::vector<FormField> fields, bool esc_keeps,
                                  const std::function<bool(const screen::FormResult&)>& leave) {
    // Starts from the declaration screens' own hot keys so that they keep working inside the
    // sub-screen.
    screen::FormOptions fo;
    fo.hot_keys = options_.hot_keys;
    if (esc_keeps) {
      fo.hot_keys.push_back(
          screen::HotKey{screen::Key::Esc(), [](screen::Toolkit&, VariableStore&, ActiveField&) {
                           // A field whose check refuses (a blank yes/no, a
                           // required CPF) must not hold the form: Esc always leaves.
                           return screen::HotKeyAction::kLeaveAnyway;
                         }});
    }
    // Requires at least one field. The first field's entry condition is wrapped so that the info
    // text is repainted each time it is consulted. It then defers to the original condition, and
    // an empty condition counts as enterable.
    fields.front().when = [this, first = fields.front().when](VariableStore& s) {
      if (info_) info_();
      return !first || first(s);
    };
    // Each pass repaints the window and builds a fresh Form over the same fields. A refused leave
    // therefore shows the form again with the values already stored in the variables.
    for (;;) {
      if (redraw_) redraw_();
      screen::Form form(tk_, vars_, fields, fo);
      // Exposed only while reading, so that Redraw, called from a field check, can repaint this
      // form. It is cleared before the Form goes out of scope.
      form_ = &form;
      Result<screen::FormResult> r = form.Read();
      form_ = nullptr;
      if (!r.ok()) return r;
      // A menu end leaves without asking the leave check. Otherwise, a refused leave runs the form
      // again.
      if (r->end == screen::FormEnd::kMenu || !leave || leave(*r)) return r;
    }
  }

  // ---- 56: the spouse ----------------------------------------------------

  Result<screen::FormResult> Spouse() {
    // The exercise option completes the year in the label; for example, exercise "20" gives
    // "...declaração 2020".
    const std::string filed = "O cônjuge entregou declaração 20" + options_.exercise;
    // The spouse layout does not change with the answers, so this closure only repaints fixed
    // labels.
    redraw_ = [this, filed] {
      DrawWindow(" INFORMAÇÕES DO CONJUGE ", {{4, 4, "CPF"},
                                              {4, 26, "Busca"},
                                              {4, 38, "Manual"},
                                              {6, 4, filed},
                                              {9, 4, "+Base de cálculo"},
                                              {10, 4, "-Total de imposto pago"},
                                              {11, 4, "Rend.Isent e N.Trib."},
                                              {12, 4, "Rend.Trib Exclusiva"},
                                              {13, 4, "Rend.PJ (Exig.Suspensa)"},
                                              {15, 4, " Resultado"}});
    };
    // Shows the spouse's result, I9_2, on the Resultado row. It runs on every redraw and whenever
    // the first field's condition is consulted.
    info_ = [this] {
      const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
      tk_.Write(15, 30, core::Transform(vars_.Number("I9_2"), kMoneyPicture), attr);
    };
    // Fields after the CPF can be entered only when there is a spouse CPF. The five figures can be
    // entered only when manual entry (I9_5) is yes.
    auto cpf_filled = [this](VariableStore&) { return !vars_.Text("CPFCONJU").empty(); };
    auto manual = [this](VariableStore&) { return Yes("I9_5"); };
    // After any figure is left, the spouse totals are recomputed and I9_2 is copied into I9_3. The
    // repaint then shows the new result through info_.
    auto resum = [this](VariableStore&, ActiveField&) {
      declaration::SumSpouse(vars_.declaration());
      vars_.declaration().SetNumber("I9_3", vars_.Number("I9_2"));
      Redraw();
      return true;
    };
    std::vector<FormField> f;
    f.push_back(SpecialField(4, 8, "CPFCONJU", kCpfPicture, 0, nullptr,
                             [this](VariableStore&, ActiveField&) {
                               if (!core::ValCpf(sink_, vars_.Text("CPFCONJU"), false))
                                 return false;
                               // Blanking the spouse CPF resets both transfer choices to "N" and
                               // clears the spouse figures, so no figures remain without a spouse.
                               if (vars_.Text("CPFCONJU").empty()) {
                                 vars_.SetText("I9_4", "N");
                                 vars_.SetText("I9_5", "N");
                                 declaration::ClearSpouseFigures(vars_.declaration());
                                 Redraw();
                               }
                               return true;
                             }));
    f.push_back(
        SpecialField(4, 32, "I9_4", "@!", 0, cpf_filled, [this](VariableStore&, ActiveField&) {
          if (!IsYesNo(vars_.Text("I9_4"), false)) {
            IdentError(tk_,
                       {"Digite (S)im ou N)ão caso deseje transportar automáticamente os",
                        "valores da declaração do conjuge. Lembre-se que só deve ser ",
                        "respondido com S(sim) na declaração do conjuge contiver bens em comum."});
            return false;
          }
          // Runs the fetch on every accepted answer. A failed fetch is shown, but the answer is
          // still accepted.
          Result<declaration::SpouseFetch> fetched = InfoConju(ec_, vars_.declaration());
          if (!fetched.ok()) IdentError(tk_, {fetched.status().message()});
          // Either kind of transfer implies that the spouse filed, so I9_6 is set to "S".
          if (Yes("I9_4") || Yes("I9_5")) vars_.SetText("I9_6", "S");
          Redraw();
          return true;
        }));
    // Manual entry is offered only when automatic transfer (I9_4) was not chosen. Answering "S"
    // shows a warning and marks I9_6; answering "N" clears the spouse figures.
    f.push_back(SpecialField(
        4, 45, "I9_5", "@!", 0,
        [this](VariableStore&) { return !vars_.Text("CPFCONJU").empty() && !Yes("I9_4"); },
        [this](VariableStore&, ActiveField&) {
          const std::string a = vars_.Text("I9_5");
          if (!IsYesNo(a, false)) {
            IdentError(tk_, {kLetterSN});
            return false;
          }
          if (a == "S") {
            IdentInfo(tk_, {"Atenção! Somente deve-se lançar valores aqui se essa    ",
                            "declaração for a que contiver os bens em comuns do casal.",
                            "Isso feito errado é motivo para glosar uma declaração!   "});
            vars_.SetText("I9_6", "S");
          } else {
            declaration::ClearSpouseFigures(vars_.declaration());
          }
          Redraw();
          return true;
        }));
    // I9_6 is asked only when both transfer choices are "N". Its column is placed from the label's
    // byte length so that it follows the label.
    f.push_back(SpecialField(
        6, 4 + static_cast<int>(filed.size()) - 1, "I9_6", "@!", 0,
        [this](VariableStore&) {
          return !vars_.Text("CPFCONJU").empty() && vars_.Text("I9_4") == "N" &&
                 vars_.Text("I9_5") == "N";
        },
        YesNo("I9_6", "")));
    // The five spouse figures share one entry condition and one recomputing check.
    f.push_back(SpecialField(9, 30, "I13_1C", kMoneyPicture, 0, manual, resum));
    f.push_back(SpecialField(10, 30, "I13_4C", kMoneyPicture, 0, manual, resum));
    f.push_back(SpecialField(11, 30, "I13_2C", kMoneyPicture, 0, manual, resum));
    f.push_back(SpecialField(12, 30, "I13_3C", kMoneyPicture, 0, manual, resum));
    f.push_back(SpecialField(13, 30, "I13_5C", kMoneyPicture, 0, manual, resum));
    // Esc keeps its default behaviour here, so the field checks hold the form, and there is no
    // leave check.
    return Loop(std::move(f), false, nullptr);
  }

  // ---- 57: the estate ----------------------------------------------------

  void DecJudiChanged() {
    // Switching between judicial and deed blanks OCUPACAO, CDPRO, EMAIL and TITULO and clears the
    // exit date and the exit flag. It then forces the complete model with one quota.
    core::Variables& v = vars_.declaration();
    for (const char* name : {"OCUPACAO", "CDPRO", "EMAIL", "TITULO"}) vars_.SetText(name, "");
    v.SetDate("DATASAIDA", core::Date());
    vars_.SetText("DECSAIDA", "N");
    ForceCompleteOneQuota(v);
  }

  Result<screen::FormResult> Estate() {
    // The labels depend on DECFINAL and DECJUDI. A non-final declaration shows only the first
    // rows. A final one adds the death and inventory rows, then either the court rows (DECJUDI
    // "S") or the notary rows (anything else).
    redraw_ = [this] {
      std::vector<Label> labels = {{3, 3, " CPF "},
                                   {3, 24, " Nome "},
                                   {4, 3, " Endereço "},
                                   {5, 3, " Declaração de encerramento ?"}};
      if (Yes("DECFINAL")) {
        const bool judicial = Yes("DECJUDI");
        std::vector<Label> more = {{6, 3, " Cônjugue ou companheiro(a) é meeiro(a)?"},
                                   {6, 48, " Morte de ambos?"},
                                   {7, 3, "Inventário em conjunto?"},
                                   {7, 30, " CPF "},
                                   {7, 51, "Nome"},
                                   {8, 3, " Judicial     Escritura pública"},
                                   {8, 48, "Ano do óbito"}};
        labels.insert(labels.end(), more.begin(), more.end());
        if (judicial) {
          more = {{10, 3, "Nro. do processo judicial"},
                  {10, 56, "Vara Cível"},
                  {11, 3, "Comarca"},
                  {11, 38, "UF"},
                  {12, 3, "Data da decisão judicial da partilha"},
                  {13, 3, "Data do trânsito em julgado da decisão"}};
        } else {
          more = {{15, 3, "Nome Cartório"},
                  {16, 3, "Município"},
                  {16, 46, "UF"},
                  {17, 3, "Livro"},
                  {17, 20, "Folhas"},
                  {17, 38, "CNPJ"},
                  {18, 3, "Data da Lavratura"}};
        }
        labels.insert(labels.end(), more.begin(), more.end());
      }
      labels.push_back({20, 3, "Obs. Para cancelar com uma declaração final deixe o CPF "});
      labels.push_back({21, 3, "do inventariante 000.000.000-00 e tecle Esc e confirme. "});
      DrawWindow(" Declaração de Espólio ", labels);
    };
    info_ = [this] {
      // Nothing extra is shown unless the declaration is final.
      if (!Yes("DECFINAL")) return;
      const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
      // The deed column shows the letter that complements the judicial one.
      const std::string j = vars_.Text("DECJUDI");
      // For example, DECJUDI "S" writes "N" in the deed column, "N" writes "S", and a blank or any
      // other text writes a space.
      tk_.Write(8, 36, j == "S" ? "N" : (j == "N" ? "S" : " "), attr);
    };
    // The entry conditions form a chain. Name and address need an administrator CPF; the
    // final-declaration fields need DECFINAL yes; INVCONJ also needs MORTE2; and the partner
    // fields also need INVCONJ. Judicial and deed fields split on DECJUDI "S" versus "N", so a
    // blank DECJUDI opens neither group.
    auto cpf = [this](VariableStore&) { return !vars_.Text("CPFINVENT").empty(); };
    auto final = [this](VariableStore&) { return Yes("DECFINAL"); };
    auto both = [this](VariableStore&) { return Yes("DECFINAL") && Yes("MORTE2"); };
    auto joint = [this](VariableStore&) {
      return Yes("DECFINAL") && Yes("MORTE2") && Yes("INVCONJ");
    };
    auto judicial = [this](VariableStore&) { return Yes("DECFINAL") && Yes("DECJUDI"); };
    auto deed = [this](VariableStore&) { return Yes("DECFINAL") && vars_.Text("DECJUDI") == "N"; };
    std::vector<FormField> f;
    // The administrator's CPF is required, except for the all-zero cancel value.
    f.push_back(SpecialField(3, 9, "CPFINVENT", kCpfPicture, 0, nullptr, Cpf("CPFINVENT", true)));
    f.push_back(SpecialField(3, 31, "NOMINVENT", "", 0, cpf, nullptr));
    f.push_back(SpecialField(4, 14, "ENDINVENT", "", 62, cpf, nullptr));
    f.push_back(SpecialField(5, 34, "DECFINAL", "@!", 0, nullptr,
                             YesNo("DECFINAL", "se é uma declaração final.", [this] {
                               // A yes answer excludes both the spouse transfer and an exit
                               // declaration, defaults DECJUDI to judicial when it is empty, and
                               // forces the complete model. A no answer changes nothing here.
                               if (!Yes("DECFINAL")) return;
                               vars_.SetText("I9_4", "N");
                               vars_.SetText("I9_5", "N");
                               declaration::ClearSpouseFigures(vars_.declaration());
                               if (vars_.Text("DECJUDI").empty()) vars_.SetText("DECJUDI", "S");
                               vars_.SetText("DECSAIDA", "N");
                               ForceCompleteOneQuota(vars_.declaration());
                             })));
    f.push_back(SpecialField(6, 44, "MEEIRO", "@!", 0, final, YesNo("MEEIRO", "se é meeiro(a).")));
    f.push_back(
        SpecialField(6, 65, "MORTE2", "@!", 0, final, YesNo("MORTE2", "se Morte de Ambos", [this] {
                       // Answering no to MORTE2 blanks the joint-inventory and partner fields, so
                       // no partner data stays behind fields that can no longer be entered.
                       if (Yes("MORTE2")) return;
                       vars_.SetText("INVCONJ", "");
                       vars_.SetText("CPFCOMPA", "");
                       vars_.SetText("NOMCOMPA", "");
                     })));
    f.push_back(SpecialField(7, 27, "INVCONJ", "@!", 0, both,
                             YesNo("INVCONJ", "se Inventário em conjunto.")));
    f.push_back(SpecialField(7, 35, "CPFCOMPA", kCpfPicture, 0, joint, Cpf("CPFCOMPA", false)));
    f.push_back(SpecialField(7, 56, "NOMCOMPA", "", 21, joint, nullptr));
    f.push_back(
        SpecialField(8, 13, "DECJUDI", "@!", 0, final, [this](VariableStore&, ActiveField&) {
          const std::string now = vars_.Text("DECJUDI");
          if (!IsYesNo(now, false)) {
            IdentError(tk_, {YesNoMessage("se foi judicial.")});
            return false;
          }
          // DecJudiChanged runs only when the answer differs from the last accepted one. For
          // example, a form opened with "S" and then typed "N" clears the fields; typing "N" again
          // does nothing.
          if (now != judicial_before_) DecJudiChanged();
          judicial_before_ = now;
          Redraw();
          return true;
        }));
    f.push_back(SpecialField(8, 61, "ANOOBITO", "9999", 0, final, nullptr));
    f.push_back(SpecialField(10, 29, "NROPROCES", "", 0, judicial, nullptr));
    f.push_back(SpecialField(10, 67, "VARACIVIL", "", 0, judicial, nullptr));
    f.push_back(SpecialField(11, 11, "COMARCA", "", 0, judicial, nullptr));
    // UFPROCES is offered at two positions, court and notary. DECJUDI lets only one of them be
    // entered, and both check the same variable as a state code.
    auto uf = [this](VariableStore&, ActiveField&) { return IsStateCode(vars_.Text("UFPROCES")); };
    f.push_back(SpecialField(11, 41, "UFPROCES", "@!", 0, judicial, uf));
    f.push_back(SpecialField(12, 42, "DATAPARTI", "", 0, judicial, nullptr));
    f.push_back(
        SpecialField(13, 42, "DATADECIS", "", 0, judicial, [this](VariableStore&, ActiveField&) {
          // Refused, with two message lines, when DecisionAfterPartition rejects the pair of
          // partition and decision dates.
          if (DecisionAfterPartition(vars_.DateOf("DATAPARTI"), vars_.DateOf("DATADECIS")))
            return true;
          IdentError(tk_, {kDecisionBeforePartition1, kDecisionBeforePartition2});
          return false;
        }));
    f.push_back(SpecialField(15, 17, "NOMECARTO", "", 58, deed, nullptr));
    f.push_back(SpecialField(16, 13, "MUNICARTO", "", 0, deed, nullptr));
    f.push_back(SpecialField(16, 49, "UFPROCES", "@!", 0, deed, uf));
    f.push_back(SpecialField(17, 9, "LIVRCARTO", "9999999", 0, deed, nullptr));
    f.push_back(SpecialField(17, 27, "FOLHCARTO", "9999999", 0, deed, nullptr));
    // The notary's CNPJ goes to the shared validator, with the toolkit sink for its messages.
    f.push_back(SpecialField(17, 43, "CNPJCARTO", "@R 99.999.999/9999-99", 0, deed,
                             [this](VariableStore&, ActiveField&) {
                               return core::ValCgc(sink_, vars_.Text("CNPJCARTO"), false);
                             }));
    f.push_back(SpecialField(18, 21, "DATALAVRA", "", 0, deed, nullptr));
    // Taken from the stored value before the form opens, so the first accepted DECJUDI is compared
    // with it and not with a value left by an earlier call.
    judicial_before_ = vars_.Text("DECJUDI");
    // Every end except the menu passes through this check, Esc included. An all-zero administrator
    // CPF asks whether to cancel; a yes clears the estate and exit fields and leaves.
    return Loop(std::move(f), true, [this](const screen::FormResult&) {
      if (AllZeros(vars_.Text("CPFINVENT"))) {
        if (IdentAsk(tk_, {"Deseja cancelar como declaração final?"})) {
          ClearSpecialDeclaration(vars_.declaration());
          return true;
        }
      }
      // Non-final declarations leave without date checks. A final one needs the date that matches
      // its kind.
      if (!Yes("DECFINAL")) return true;
      if (Yes("DECJUDI") && vars_.DateOf("DATAPARTI").IsBlank()) {
        IdentError(tk_, {"Informe a data da partilha. Sem ela o cálculo estará errado"});
        return false;
      }
      // A blank DECJUDI matches neither date rule, so the form is left.
      if (vars_.Text("DECJUDI") == "N" && vars_.DateOf("DATALAVRA").IsBlank()) {
        IdentError(tk_, {"Informe a data da lavratura. Sem ela o cálculo estará errado"});
        return false;
      }
      return true;
    });
  }

  // ---- 58: the exit ------------------------------------------------------

  Result<screen::FormResult> Exit() {
    redraw_ = [this] {
      DrawWindow(" Declaração de Saída ", {{4, 3, " Declaração de Saída definitiva do país?"},
                                           {6, 3, " CPF "},
                                           {6, 24, " Nome "},
                                           {7, 3, " Endereço "},
                                           {9, 3, " Data da caracterização de não residente"},
                                           {10, 3, " Data da caracterização de residente"}});
    };
    // Cleared so that an info text set by an earlier sub-screen is not run here.
    info_ = nullptr;
    // The identity and date fields open only for an exit declaration.
    auto exit = [this](VariableStore&) { return Yes("DECSAIDA"); };
    // Both date fields share this check, which reads both dates and the base year. A non-empty
    // list of lines is the refusal shown.
    auto dates = [this](VariableStore&, ActiveField&) {
      std::vector<std::string> refusal =
          ExitDateRefusal(vars_.DateOf("DATASAIDA"), vars_.DateOf("DATADECIS"), options_.base_year);
      if (refusal.empty()) return true;
      IdentError(tk_, refusal);
      return false;
    };
    std::vector<FormField> f;
    f.push_back(SpecialField(4, 45, "DECSAIDA", "@!", 0, nullptr,
                             YesNo("DECSAIDA", "se é uma declaração saída.", [this] {
                               // Yes cancels a final declaration and forces the complete model. No
                               // clears both dates, and DATADECIS is the same name the estate form
                               // uses for the judicial decision date.
                               core::Variables& v = vars_.declaration();
                               if (Yes("DECSAIDA")) {
                                 vars_.SetText("DECFINAL", "N");
                                 ForceCompleteOneQuota(v);
                               } else {
                                 v.SetDate("DATASAIDA", core::Date());
                                 v.SetDate("DATADECIS", core::Date());
                               }
                             })));
    // The CPF is optional here, unlike on the estate form. All zeros still skip the validator.
    f.push_back(SpecialField(6, 9, "CPFINVENT", kCpfPicture, 0, exit, Cpf("CPFINVENT", false)));
    f.push_back(SpecialField(6, 31, "NOMINVENT", "", 0, exit, nullptr));
    f.push_back(SpecialField(7, 14, "ENDINVENT", "", 62, exit, nullptr));
    f.push_back(SpecialField(9, 45, "DATASAIDA", "", 0, exit, dates));
    f.push_back(SpecialField(10, 45, "DATADECIS", "", 0, exit, dates));
    // Only an exit declaration without a DATASAIDA date holds the form.
    return Loop(std::move(f), true, [this](const screen::FormResult&) {
      if (Yes("DECSAIDA") && vars_.DateOf("DATASAIDA").IsBlank()) {
        IdentError(tk_, {"Informe a data de saída. Sem ela o cálculo estará errado"});
        return false;
      }
      return true;
    });
  }

  // Used only for the spouse fetch.
  EntryContext& ec_;
  screen::Toolkit& tk_;
  IdentVariables vars_;
  const SpecialOptions& options_;
  // The message sink handed to the CPF and CNPJ validators.
  screen::ToolkitMessageSink sink_;
  // Non-null only during Loop's Read.
  screen::Form* form_ = nullptr;
  // Set by each sub-screen method before Loop. Redraw and the wrapped first-field condition call
  // them.
  std::function<void()> redraw_;
  std::function<void()> info_;
  // DECJUDI as last accepted on the estate form.
  std::string judicial_before_;
};

}  // namespace

// Only names present in `vars` are touched. Text fields become spaces as long as their current
// text; for example, a 20-character name becomes 20 spaces, so widths are kept. DECFINAL and
// DECSAIDA are set to "N".
void ClearSpecialDeclaration(core::Variables& vars) {
  for (const char* name : kEstateText) {
    if (vars.Has(name)) vars.SetText(name, std::string(vars.Text(name).size(), ' '));
  }
  for (const char* name : kEstateDates) {
    if (vars.Has(name)) vars.SetDate(name, core::Date());
  }
  for (const char* name : kEstateNumbers) {
    if (vars.Has(name)) vars.SetNumber(name, core::Decimal());
  }
  for (const char* name : {"DECFINAL", "DECSAIDA"}) {
    if (vars.Has(name)) vars.SetText(name, "N");
  }
}

// USAPADRAO is set to "N" when present. QTD_QUOTA is lowered to 1 only when it is above 1, so 3
// becomes 1 while 0 and 1 stay as they are.
void ForceCompleteOneQuota(core::Variables& vars) {
  if (vars.Has("USAPADRAO")) vars.SetText("USAPADRAO", "N");
  if (vars.Has("QTD_QUOTA") && vars.Number("QTD_QUOTA") > core::Decimal::FromInt(1)) {
    vars.SetNumber("QTD_QUOTA", core::Decimal::FromInt(1));
  }
}

// The screen object lives only for this call, which keeps the references it holds valid.
Result<screen::FormResult> RunSpecialScreen(EntryContext& ec, core::Variables& vars, int code,
                                            const SpecialOptions& options) {
  SpecialScreen s(ec, vars, options);
  return s.Run(code);
}

}  // namespace dodu::entry
