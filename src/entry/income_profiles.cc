/*
 * Builds the browse profiles of the income lines. Each profile number gets its columns, footings,
 * a record filter and hooks that send edits, writes and keys to the rules of income_rules and to
 * the forms. The hooks of one built profile share a Pending object: Validate fills it when the
 * I1_17 rule decides something about other fields, after_write applies it to the written line, and
 * pre_edit clears it when an edit starts. Writes and deletes end with IncomeEnv::Refresh. The
 * hooks find their rule by the field of the column, not by its position.
 */
#include "entry/income_profiles.h"

#include <memory>

#include "core/codepage.h"
#include "core/id_format.h"
#include "entry/income_monthly.h"
#include "entry/internal/adic_reg.h"
#include "entry/internal/income_forms.h"
#include "entry/internal/income_payers.h"
#include "entry/internal/income_rows.h"
#include "entry/internal/income_rules.h"
#include "entry/internal/shared.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/exercise.h"
#include "tax/income_months.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;
using internal::kMoney;

// A field of the income table and its column heading. ColumnOf turns it into a Column and converts
// the heading to code page 850.
struct ColumnSpec {
  const char* field;
  const char* heading;  // UTF-8
};

// Profile 1 after the payer's name, in order.
constexpr ColumnSpec kCompanyColumns[] = {
    {"I1_4", "Rendimentos"},          {"I1_6", "Previdência"},
    {"I1_5", "Imposto Fonte"},        {"I1_7", "13ro salário=>"},
    {"I1_39", "IR 13ro Sal."},        {"I1_3", "CNPJ/CPF Fonte"},
    {"I1_29", "I01-Bolsa Estudo"},    {"I1_24", "I02-Bolsa Médico"},
    {"I1_30", "I04-Indenizações"},    {"I1_15", "I09-Lucro Distr."},
    {"I1_17", "I10-Apos.> 65"},       {"I1_18", "I11-Apos. Moléstia"},
    {"I1_37", "I12-Poupanca"},        {"I1_38", "E06-Aplicacao"},
    {"I1_16", "I13-Sócio ME/EPP"},    {"I1_23", "I14-Doação/Heran"},
    {"I1_31", "I16-IR Compensado"},   {"I1_13", "I17-75% Exter "},
    {"I1_14", "I18-Bonificação"},     {"I1_26", "I19-Divorcio"},
    {"I1_27", "I20-Ação <20mil"},     {"I1_28", "I21-Ouro <20mil"},
    {"I1_35", "Descrição do outros"}, {"I1_9", "I26-Outros Isento"},
    {"I1_34", "E12-Outros Tributado"}, {"I1_32", "E10-Juros Capital"},
    {"I1_33", "E11-Part. Lucros"},    {"I1_19", "Exig. Suspensa"},
    {"I1_20", "Depo.Judicial"}};

// Profile 20 after the payer's name, in order.
constexpr ColumnSpec kCumulativeColumns[] = {
    {"I1_4", "Rendimentos"},      {"I1_6", "Previdência"},     {"I1_5", "Imposto Fonte =>"},
    {"I1_17", "Isento 65 anos"},  {"I1_3", "CNPJ/CPF Fonte"},  {"I1_12", "Pensao Jud."},
    {"I1_22", "CPF Aliment."},    {"I1_36", "Mes "},           {"TIPOCR", "AA/EF"},
    {"I1_21", "Qtd. meses"},      {"I1_20", "IR Devido"},      {"I1_25", "Total Tributavel"}};

// The field name serves both as the shown expression and as the edited field, formatted with the
// CPF picture.
Column CpfColumn(const char* field, const char* heading) {
  return {field, field, core::kCpfPicture, Cp850(heading), "", false};
}

Column ColumnOf(const ColumnSpec& s) {
  const std::string f = s.field;
  const std::string heading = Cp850(s.heading);
  // I1_3 gets no picture; Validate punctuates it through CheckPayerId instead.
  if (f == "I1_3") return {f, f, "", heading, "", false};
  // The column shows the first 18 characters through an expression, while the edit still writes
  // the whole I1_35 with a scrolling picture.
  if (f == "I1_35") return {"substr(I1_35,1,18)", f, "@S18", heading, "", false};
  if (f == "I1_22") return CpfColumn(s.field, s.heading);
  if (f == "I1_36") return {f, f, "99", heading, "", false};
  if (f == "TIPOCR") return {f, f, "@!", heading, "", false};
  // Any field not named above falls through to the money column, which refuses negative values.
  if (f == "I1_21") return {f, f, "999.9", heading, "", false};
  // Income, contributions and taxes withheld are never below zero.
  Column money{f, f, kMoney, heading, "", false};
  money.no_minus = true;
  return money;
}

// True only when DECSAIDA exists as text starting with "S". A missing variable, another type or a
// lower-case "s" all give false.
bool ExitDeclaration(const IncomeEnv& env) {
  return env.vars != nullptr && env.vars->Has("DECSAIDA") &&
         env.vars->Type("DECSAIDA") == core::ValueType::kText &&
         env.vars->Text("DECSAIDA").starts_with("S");
}

// An out-of-range column (e.g. -1 or column_count) yields an empty field name. That name matches
// no rule, so PreEdit and Validate let such a cell through.
std::string ColumnFieldOrEmpty(RecordBrowser& b, int column) {
  return column >= 0 && column < b.column_count() ? b.compiled(column).column().field : "";
}

// A stored record is returned as it is. On the append row, or when the read fails, a blank record
// with the profile's presets is returned (RecNo 0: not stored yet), so the rules can still read
// the kind and holder of a line that does not exist yet.
store::Record LineOf(RecordBrowser& b) {
  Result<store::Record> r = b.CurrentRecord();
  if (r.ok() && b.current_recno()) return *r;
  // The append row: the line as a new one would start.
  store::Record blank = b.area().table().BlankRecord();
  ApplyPresets(b.ec(), b.profile().number, store::RecNo{0}, blank);
  return blank;
}

// What a rule decided for the other fields of the line, written once the
// cell itself is (a new line exists only then).
struct Pending {
  std::optional<Decimal> add_to_taxable;
  std::optional<std::string> taxation;
};

// Does nothing when no rule decided anything. On a stored line it adds add_to_taxable to I1_4 and
// writes TIPOCR in one ChangeRecord, then reloads. Pending is cleared in every case, so a decision
// never reaches a later write.
void ApplyPending(RecordBrowser& b, Pending& p) {
  if (!p.add_to_taxable && !p.taxation) return;
  // Without a record number the decision is dropped along with the clear below.
  const std::optional<store::RecNo> n = b.current_recno();
  if (n) {
    Status st = ChangeRecord(b.ec(), b.area(), *n, [&](store::Record& r) -> Status {
      if (p.add_to_taxable) {
        DODU_RETURN_IF_ERROR(r.PutNumber("I1_4", store::NumberOr(r, "I1_4") + *p.add_to_taxable));
      }
      if (p.taxation) DODU_RETURN_IF_ERROR(r.PutText("TIPOCR", *p.taxation));
      return Status::Ok();
    });
    (void)st;  // a refused lock has shown its box; the cell itself is written
    (void)b.Reload();
  }
  p = {};
}

// Returning false keeps the cell from opening. On profile 20, I1_20 is refused with a box, and
// I1_12 is refused silently when the declaration lists no alimony recipients. On profiles 1 and 2,
// taxable income and the serious-illness pension may not both be positive on one line, so each is
// refused while the other is above zero.
bool PreEdit(RecordBrowser& b, int profile, int column) {
  const std::string f = ColumnFieldOrEmpty(b, column);
  if (profile == kCumulativeProfile) {
    if (f == "I1_20") {
      ShowBox(b.ec().tk, {"O imposto calculado não pode ser modificado!"});
      return false;
    }
    if (f == "I1_12" && !HasAlimonyRecipients(b.ec())) return false;
    return true;
  }
  const store::Record line = LineOf(b);
  if (f == "I1_4" && store::NumberOr(line, "I1_18").Sign() > 0) {
    ShowBox(b.ec().tk, IllnessOnLineWarning());
    return false;
  }
  if (f == "I1_18" && store::NumberOr(line, "I1_4").Sign() > 0) {
    ShowBox(b.ec().tk, TaxableOnLineWarning());
    return false;
  }
  return true;
}

// Returns whether the edited value is accepted, and may rewrite the value in place: a punctuated
// id, a normalised month, S or N, a CPF chosen in the list, or a reduced 65+ amount. Each rule
// checks the variant type, so a value of another type passes unchecked.
bool Validate(RecordBrowser& b, const IncomeEnv& env, int profile, Pending& pending, int column,
              screen::EditValue& value) {
  EntryContext& ec = b.ec();
  const std::string f = ColumnFieldOrEmpty(b, column);
  std::string* text = std::get_if<std::string>(&value);
  Decimal* number = std::get_if<Decimal>(&value);
  if (f == "I1_8" && text != nullptr) {
    // A CPF found among the dependants passes. Otherwise, off the append row and with lookups set,
    // the dependants' list opens. A choice there is accepted, and the value becomes the CPF the
    // lookup wrote into the current record. With no choice, the typed CPF is refused.
    if (CheckListedCpf(ec, *text, false)) return true;
    // The list of dependants opens; a dependant chosen there is the answer.
    if (env.lookups != nullptr && !b.appending()) {
      LookupTarget target;
      target.field = "I1_8";
      target.line = &b;
      Result<bool> chosen = env.lookups->GERAL(target);
      if (chosen.ok() && *chosen) {
        Result<store::Record> r = b.CurrentRecord();
        Result<std::string> cpf = r.ok() ? r->GetTrimmed("I1_8") : Result<std::string>(r.status());
        if (cpf.ok()) *text = *cpf;
        return true;
      }
    }
    return false;
  }
  if (f == "I1_3" && text != nullptr) return CheckPayerId(ec, *text);
  if (f == "I1_22" && text != nullptr) return CheckListedCpf(ec, *text, true);
  if (f == "I1_36" && text != nullptr) {
    *text = CheckReceiptMonth(ec, *text);
    return true;
  }
  if (f == "TIPOCR" && text != nullptr) return CheckTaxationChoice(ec, *text);
  // I1_17 takes the cumulative rule on profile 20 and the line rule on the others. Both side
  // decisions are always copied into pending, even when empty, for after_write to apply.
  if (f == "I1_17" && number != nullptr) {
    const store::Record line = LineOf(b);
    FieldVerdict v = profile == kCumulativeProfile
                         ? CheckRraPension65(ec, line, b.current_recno(), *number)
                         : CheckLinePension65(ec, env, line, b.current_recno(), *number);
    pending.add_to_taxable = v.add_to_taxable;
    pending.taxation = v.taxation;
    return v.accept;
  }
  return true;
}

// Answers kHandled for every key it acts on, even when the action is refused or fails, and
// kNotMine for any other key.
KeyOutcome IncomeKey(RecordBrowser& b, IncomeEnv& env, int profile, screen::Key key) {
  if (key == screen::Key::Alt('U')) {
    Result<bool> done = RunIncomeMonthly(b, MonthlySettingsOf(env));
    if (done.ok() && *done) env.Refresh(b.ec());
    return KeyOutcome::kHandled;
  }
  // The line form needs a stored line with a non-blank payer name; the append row gets the same
  // box.
  if (key.type == screen::KeyType::kAlt && (key.code == '+' || key.code == '=')) {
    const store::Record line = LineOf(b);
    Result<std::string> name = line.GetTrimmed("I1_2");
    if (!b.current_recno() || !name.ok() || name->empty()) {
      ShowBox(b.ec().tk, {"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
      return KeyOutcome::kHandled;
    }
    // A form's error is shown in a box, but the figures are recomputed either way.
    Status st = profile == kCumulativeProfile ? RunCumulativeForm(b, env) : RunLineForm(b, env);
    if (!st.ok()) screen::AVISOSN(b.ec().tk, std::vector<std::string>{st.ToString()}, 8);
    env.Refresh(b.ec());
    return KeyOutcome::kHandled;
  }
  if (key.type == screen::KeyType::kCtrlEnter) {
    // The payer goes into the shared payers list when it is not there yet.
    if (!b.current_recno()) return KeyOutcome::kHandled;
    const store::Record line = LineOf(b);
    Result<std::string> name = line.GetTrimmed("I1_2");
    Result<std::string> id = line.GetTrimmed("I1_3");
    // If reading either field fails, nothing is sent and no message appears. A payer that is
    // already listed is not added again.
    if (name.ok() && id.ok()) {
      Result<bool> sent = SendPayerToList(b.ec(), *name, *id);
      if (!sent.ok()) screen::AVISOSN(b.ec().tk, std::vector<std::string>{sent.status().ToString()}, 8);
    }
    return KeyOutcome::kHandled;
  }
  const bool payers = key == screen::Key::AltF(1);
  // Alt B acts only on profiles 1 and 2; on profile 20 it comes back as kNotMine.
  const bool banks = key == screen::Key::Alt('B') && profile != kCumulativeProfile;
  if (payers || banks) {
    if (env.lookups == nullptr) return KeyOutcome::kHandled;
    LookupTarget target;
    // Alt F1: the auxiliary list of payers, whose choice becomes a new line
    // (on the CNPJ column the banks); Alt B: the banks, by the name or, on
    // its column, by the CNPJ.
    const bool on_id = ColumnFieldOrEmpty(b, b.column()) == "I1_3";
    // Example: on the I1_2 column, Alt F1 asks for AUXFON and Alt B for I1_2; on the I1_3 column,
    // either key asks for I1_3.
    target.field = on_id ? "I1_3" : (payers ? "AUXFON" : "I1_2");
    target.line = &b;
    Result<bool> chosen = env.lookups->GERAL(target);
    if (!chosen.ok()) {
      screen::AVISOSN(b.ec().tk, std::vector<std::string>{chosen.status().ToString()}, 8);
    } else if (*chosen) {
      env.Refresh(b.ec());
    }
    return KeyOutcome::kHandled;
  }
  return KeyOutcome::kNotMine;
}

// Builds the profile for a number and option. It also writes this profile's kind and holder into
// the presets of ec.state, so building one profile replaces the presets set by the one built
// before.
Result<Profile> Build(EntryContext& ec, IncomeEnv& env, int number, int option) {
  Profile p;
  p.number = number;
  p.option = option;
  p.area = store::kIncomeArea;
  p.rect = {2, 1, 15, 78};
  p.frame = 0;
  const bool exit = ExitDeclaration(env);
  p.columns = IncomeColumns(number, option, exit);
  p.footing_separator = true;
  // Footings per column, the dynamic frozen setting and insert-before apply only to profiles 1 and
  // 2.
  if (number != kCumulativeProfile) {
    p.footing.per_column = IncomeFootings(number, exit);
    p.dynamic_frozen = number;
    p.insert = InsertMode::kBefore;
  }
  // Kind J for profile 1, D for 2 and A for any other number. The holder is N for the dependants'
  // lines (profile 2, or 20 with kDependantLines) and S otherwise.
  const std::string kind = number == kIncomeProfile            ? "J"
                           : number == kDependantIncomeProfile ? "D"
                                                               : "A";
  const std::string holder =
      number == kDependantIncomeProfile || (number == kCumulativeProfile && option == kDependantLines)
          ? "N"
          : "S";
  // Only kind A lines are split by I1_11, into N against anything else, so a blank or "S" holder
  // counts as the titular's. J and D lines pass on their kind alone.
  p.filter = [kind, holder](const store::Record& r) {
    Result<std::string> k = r.GetTrimmed("I1_1");
    if (!k.ok() || *k != kind) return false;
    if (kind != "A") return true;
    Result<std::string> h = r.GetTrimmed("I1_11");
    return h.ok() && (*h == "N") == (holder == "N");
  };
  ec.state.presets.income_kind = kind;
  ec.state.presets.titular = holder;

  // Held through a shared pointer by the hooks of this one profile, so each built profile has its
  // own Pending, which lives as long as any of those hooks.
  auto pending = std::make_shared<Pending>();
  // The hooks keep a raw pointer, so env must outlive the profile.
  IncomeEnv* e = &env;
  p.hooks.pre_edit = [number, pending](RecordBrowser& b, int column) {
    *pending = {};  // what an abandoned edit decided never reaches another cell
    return PreEdit(b, number, column);
  };
  p.hooks.validate = [e, number, pending](RecordBrowser& b, int column, screen::EditValue& v) {
    return Validate(b, *e, number, *pending, column, v);
  };
  // Pending decisions are written first, so the recomputation already sees the changed I1_4 and
  // TIPOCR.
  p.hooks.after_write = [e, pending](RecordBrowser& b, int) {
    ApplyPending(b, *pending);
    e->Refresh(b.ec());
    (void)b.Reload();
  };
  p.hooks.after_delete = [e](RecordBrowser& b) { e->Refresh(b.ec()); };
  p.hooks.clear_for_insert = [](store::Record& emptied, const store::Record& was) {
    // The emptied line keeps its taxpayer, its kind and its holder.
    for (const char* f : {"CPF", "I1_1", "I1_11"}) {
      Result<std::string> t = was.GetText(f);
      if (t.ok()) (void)emptied.PutText(f, *t);
    }
  };
  p.hooks.key = [e, number](RecordBrowser& b, screen::Key key) {
    return IncomeKey(b, *e, number, key);
  };
  return p;
}

}  // namespace

IncomeEnv::IncomeEnv() : rates(tax::kDollarRate) {}

// Without an open declaration, last_month is 12.
IncomeMonthlySettings MonthlySettingsOf(const IncomeEnv& env) {
  IncomeMonthlySettings s;
  s.rates = env.rates;
  s.last_month = env.vars ? tax::LastMonthOfReceipts(*env.vars, env.base_year) : 12;
  s.window = env.window;
  return s;
}

// Each step is skipped when its target is absent: no commands means no recomputation, and no
// callback means no notice.
void IncomeEnv::Refresh(EntryContext& ec) const {
  if (ec.state.commands != nullptr) {
    Status st = ec.state.commands->Recalculate(declaration::RecalcScope::kIncomeLine);
    if (!st.ok()) screen::AVISOSN(ec.tk, std::vector<std::string>{st.ToString()}, 8);
  }
  if (changed) changed();
}

// Columns in order: the dependant's CPF (dependants' lists only), the payer name (25 characters
// shown on profile 2, 34 otherwise), the spec table, and finally Data Saida for profiles 1 and 2
// of an exit declaration.
std::vector<Column> IncomeColumns(int profile, int option, bool exit_declaration) {
  std::vector<Column> out;
  const bool dependants = profile == kDependantIncomeProfile ||
                          (profile == kCumulativeProfile && option == kDependantLines);
  if (dependants) out.push_back(CpfColumn("I1_8", "CPF Dependente"));
  const int shown = profile == kDependantIncomeProfile ? 25 : 34;
  out.push_back({"substr(I1_2,1," + std::to_string(shown) + ")", "I1_2",
                 "@S" + std::to_string(shown), "Fonte pagadora", "", false});
  if (profile == kCumulativeProfile) {
    for (const ColumnSpec& s : kCumulativeColumns) out.push_back(ColumnOf(s));
    return out;
  }
  for (const ColumnSpec& s : kCompanyColumns) out.push_back(ColumnOf(s));
  if (exit_declaration) out.push_back({"DT_LC", "DT_LC", "@D", "Data Saida", "", false});
  return out;
}

// One footing per column of IncomeColumns. Profile 1 has its name plus 29 columns, giving Coluna
// 01 to 30. Profile 2 adds Coluna 00 for the CPF. An exit declaration adds Coluna 31. Numbers
// below 10 are padded, so 7 gives "Coluna 07".
std::vector<std::string> IncomeFootings(int profile, bool exit_declaration) {
  std::vector<std::string> out;
  if (profile == kDependantIncomeProfile) out.push_back("Coluna 00");
  for (int n = 1; n <= 30; ++n) out.push_back(std::string("Coluna ") + (n < 10 ? "0" : "") +
                                              std::to_string(n));
  if (exit_declaration) out.push_back("Coluna 31");
  return out;
}

std::vector<std::string> IllnessOnLineWarning() {
  return {"ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave",
          "Lance o rendimento tributado em uma nova linha separada da moléstia grave.",
          "Isso é necessario porque o 13ro recebido por moléstia grave será somado no",
          " rendimento isento, o que não é feito no rendimento tributado"};
}

std::vector<std::string> TaxableOnLineWarning() {
  return {"ATENÇÃO! Já existe um lançamento nessa linha no rendimento tributavével.",
          "Lance o valor da moléstia grave em uma nova linha separada desse rendimento.",
          "Isso é necessario porque o 13ro recebido por moléstia grave será somado no",
          " rendimento isento, o que não é feito no rendimento tributado"};
}

// Each factory captures env by reference and builds a fresh profile on every call, so profile 20's
// option is applied at build time.
void RegisterIncomeProfiles(ProfileRegistry& registry, IncomeEnv& env) {
  for (int number : {kIncomeProfile, kDependantIncomeProfile, kCumulativeProfile}) {
    registry.Register(number, [&env, number](EntryContext& ec, int option) {
      return Build(ec, env, number, option);
    });
  }
}

}  // namespace dodu::entry
