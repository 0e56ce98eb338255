/*
 * Holds the field rules behind the income browse: message boxes converted from UTF-8 to code page
 * 850, people lookups for dependants and alimony recipients, checks of the payer id, listed CPF,
 * receipt month and S/N choice, and the two 65+ exemption rules. The 65+ rules read the edited
 * line plus the person's other income lines and call the tax module. They may change the cell's
 * value through the reference, and they report side effects in a FieldVerdict for the caller to
 * apply after the write. A people or income area that cannot be read counts as empty.
 */
#include "entry/internal/income_rules.h"

#include <cctype>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "entry/internal/income_rows.h"
#include "entry/internal/shared.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "tax/annual_pension65.h"

namespace dodu::entry {
namespace {

using core::Decimal;

// A missing or non-text variable gives an empty string; text loses its trailing spaces only.
std::string RowText(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return "";
  std::string s = v.Text(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A missing or non-number variable gives a zero Decimal.
Decimal RowNumber(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return Decimal();
  return v.Number(name);
}

// The people of the declaration; none when the work copy is not open.
WorkRows PeopleRows(EntryContext& ec) {
  store::WorkArea* area = ec.areas.Get(store::kPeopleArea);
  if (area == nullptr) return {};
  Result<WorkRows> rows = WorkRows::Read(*area);
  return rows.ok() ? std::move(*rows) : WorkRows();
}

// CODIDEPEN 98 or 99 marks an alimony recipient, and any lower code a dependant. The CPF is
// compared verbatim with CPFDEPEN, so CheckListedCpf passes it without punctuation.
bool Listed(EntryContext& ec, std::string_view cpf, bool alimony) {
  const WorkRows people = PeopleRows(ec);
  for (const core::Variables* p : people.rows()) {
    const int code = static_cast<int>(RowNumber(*p, "CODIDEPEN").ToScaled(0));
    const bool is_alimony = code >= 98 && code <= 99;
    const bool is_dependant = code < 98;
    if ((alimony ? is_alimony : is_dependant) && RowText(*p, "CPFDEPEN") == cpf) return true;
  }
  return false;
}

// The 65+ amounts of the other lines of the same person: the titular's lines
// (company lines "J" and the titular's cumulative lines) or those of the
// dependant with that CPF.
Decimal OtherLinesPension(EntryContext& ec, bool dependant, const std::string& cpf,
                          std::optional<store::RecNo> recno, bool company_only) {
  // Skips the edited line by record number (none on the append row). A line belongs to a dependant
  // when its kind is D, or A with holder N. Example: for a titular, this sums I1_17 over the other
  // J lines and the titular's A lines; company_only leaves the A lines out.
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  if (area == nullptr) return Decimal();
  Result<WorkRows> rows = WorkRows::Read(*area);
  if (!rows.ok()) return Decimal();
  Decimal sum;
  for (size_t i = 0; i < rows->rows().size(); ++i) {
    if (recno && rows->recnos()[i] == *recno) continue;
    const core::Variables& line = *rows->rows()[i];
    const std::string kind = RowText(line, "I1_1");
    const bool line_dependant = kind == "D" || (kind == "A" && RowText(line, "I1_11") == "N");
    if (kind != "J" && kind != "D" && kind != "A") continue;
    if (company_only && kind == "A") continue;
    if (line_dependant != dependant) continue;
    if (dependant && RowText(line, "I1_8") != cpf) continue;
    sum += RowNumber(line, "I1_17");
  }
  return sum;
}

}  // namespace

void ShowBox(screen::Toolkit& tk, const std::vector<std::string>& utf8_lines, int style) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8_lines) lines.push_back(core::Cp850(l));
  screen::AVISOSN(tk, lines, style);
}

bool AskYes(screen::Toolkit& tk, const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8_lines) lines.push_back(core::Cp850(l));
  // Only the answer "S" counts as yes.
  return screen::AVISOSN(tk, lines, 2) == "S";
}

bool IsListedDependant(EntryContext& ec, std::string_view cpf) { return Listed(ec, cpf, false); }
bool IsListedAlimony(EntryContext& ec, std::string_view cpf) { return Listed(ec, cpf, true); }

bool HasAlimonyRecipients(EntryContext& ec) {
  const WorkRows people = PeopleRows(ec);
  for (const core::Variables* p : people.rows()) {
    const int code = static_cast<int>(RowNumber(*p, "CODIDEPEN").ToScaled(0));
    if (code >= 98 && code <= 99) return true;
  }
  return false;
}

// A blank value is accepted and stored empty. Otherwise the value is replaced by its punctuated
// form before CpfCgc judges it, so even a refused value comes back punctuated.
bool CheckPayerId(EntryContext& ec, std::string& value) {
  std::string trimmed = value;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  if (trimmed.empty()) {
    value = trimmed;
    return true;
  }
  value = core::PoePonto(trimmed);
  return core::CpfCgc(ec.store.sink, value, false);
}

bool CheckListedCpf(EntryContext& ec, const std::string& value, bool alimony) {
  const std::string digits = core::TiraPonto(value);
  // An empty CPF passes for alimony (I1_22) but is refused for a dependant (I1_8).
  if (digits.empty()) return alimony;
  if (!core::ValCpf(ec.store.sink, digits, false)) return false;
  // The not-listed box appears only for a CPF that ValCpf accepted.
  if (Listed(ec, digits, alimony)) return true;
  ShowBox(ec.tk, {std::string("CPF digitado não consta na relação dos ") +
                  (alimony ? "alimentandos" : "dependentes")});
  return false;
}

FieldVerdict CheckLinePension65(EntryContext& ec, const IncomeEnv& env, const store::Record& line,
                                std::optional<store::RecNo> recno, Decimal& value) {
  FieldVerdict v;
  // A zero or negative value passes with no verdict.
  if (value.Sign() <= 0) return v;
  const std::string kind = store::TrimmedOr(line, "I1_1");
  // The dependant's birth date and relationship come from the first people row with a code below
  // 98 and the same CPF.
  const bool dependant = kind == "D" || store::TrimmedOr(line, "I1_11") == "N";
  tax::PensionExemptInput in;
  in.dependant = dependant;
  in.value = value;
  in.taxable = store::NumberOr(line, "I1_4");
  if (dependant) {
    in.cpf = store::TrimmedOr(line, "I1_8");
    const WorkRows people = PeopleRows(ec);
    for (const core::Variables* p : people.rows()) {
      const int code = static_cast<int>(RowNumber(*p, "CODIDEPEN").ToScaled(0));
      if (code < 98 && RowText(*p, "CPFDEPEN") == in.cpf) {
        if (p->Has("DATADEPEN")) in.birth = p->DateOf("DATADEPEN");
        in.relationship = code;
        break;
      }
    }
  } else if (env.vars != nullptr) {
    if (env.vars->Has("NASCIMENTO")) in.birth = env.vars->DateOf("NASCIMENTO");
    if (env.vars->Has("CODAT")) in.occupation = RowText(*env.vars, "CODAT");
  }
  in.other_lines = OtherLinesPension(ec, dependant, in.cpf, recno, false);
  const tax::PensionExemptCheck c = tax::CheckPensionExempt(in);
  // With no birth date the value is refused. Under 65, or with the dependant refused, the edit is
  // accepted but the amount becomes zero.
  switch (c.outcome) {
    case tax::PensionExemptOutcome::kNoBirthDate:
      ShowBox(ec.tk, c.message);
      v.accept = false;
      return v;
    case tax::PensionExemptOutcome::kUnder65:
    case tax::PensionExemptOutcome::kDependantRefused:
      ShowBox(ec.tk, c.message);
      value = Decimal();
      return v;
    default:
      break;
  }
  if (c.ask_occupation && !AskYes(ec.tk, c.occupation_question)) {
    value = Decimal();
    return v;
  }
  // The amount is cut to the allowed limit, and the excess goes to taxable income only on a yes.
  // Example: typed 3000, allowed 2000, answered yes: I1_17 keeps 2000 and 1000 is added to I1_4
  // after the write.
  if (c.outcome == tax::PensionExemptOutcome::kExcess) {
    if (AskYes(ec.tk, c.message)) v.add_to_taxable = value - c.allowed;
    value = c.allowed;
  }
  return v;
}

// The notice appears for every positive value. A line already in exclusive taxation (TIPOCR N) is
// then left alone. Only the same person's J and D lines count as the other amount.
FieldVerdict CheckRraPension65(EntryContext& ec, const store::Record& line,
                               std::optional<store::RecNo> recno, Decimal& value) {
  FieldVerdict v;
  if (value.Sign() <= 0) return v;
  ShowBox(ec.tk, {"A insenção dos proventos de aponsentadoria com 65 anos ou",
                  " mais, até o limite de 1.903,98, aplica-se apenas se o  ",
                  "contribuinte optar pela tributação Anual. Na tributação  ",
                  "Exclusiva o valor será somado ao Rendimento tributável"});
  if (store::TrimmedOr(line, "TIPOCR") == "N") return v;
  const bool dependant = store::TrimmedOr(line, "I1_11") == "N";
  const Decimal company =
      OtherLinesPension(ec, dependant, store::TrimmedOr(line, "I1_8"), recno, true);
  const tax::RraPensionCheck c = tax::CheckRraPensionExempt(value, company);
  switch (c.outcome) {
    case tax::RraPensionOutcome::kKeep:
      break;
    case tax::RraPensionOutcome::kSwitchToExclusive:
      ShowBox(ec.tk, c.message);
      v.taxation = "N";
      break;
    // On a yes, the cell keeps c.kept and c.excess moves to taxable income; on a no, the line
    // switches to exclusive taxation.
    case tax::RraPensionOutcome::kAsk:
      if (AskYes(ec.tk, c.message)) {
        v.add_to_taxable = c.excess;
        value = c.kept;
      } else {
        v.taxation = "N";
      }
      break;
  }
  return v;
}

// Validate accepts the result unconditionally and puts it in place of the typed text. A blank,
// non-digit or out-of-range value becomes "01" with a box. Examples: " 3" gives "03", while "3a"
// and "13" give "01".
std::string CheckReceiptMonth(EntryContext& ec, std::string_view value) {
  std::string t(value);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  if (t.empty()) {
    ShowBox(ec.tk, {"Deve ser informado o mês do recebimento!"});
    return "01";
  }
  int month = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      month = -1;
      break;
    }
    month = month * 10 + (c - '0');
  }
  if (month < 1 || month > 12) {
    ShowBox(ec.tk, {"O mes deve ser de 01 ate 12"});
    return "01";
  }
  return (month < 10 ? "0" : "") + std::to_string(month);
}

// Only the first character counts, upper-cased, so "sim" becomes "S". An empty value is refused
// with the box.
bool CheckTaxationChoice(EntryContext& ec, std::string& value) {
  const char c = value.empty() ? ' ' : static_cast<char>(std::toupper(
                                            static_cast<unsigned char>(value[0])));
  if (c == 'S' || c == 'N') {
    value = std::string(1, c);
    return true;
  }
  ShowBox(ec.tk, {"Informe com S (Sim) para lançar os rendimentos no Ajuste Anual",
                  "ou N (Não) para lançar os rendimentos no Tributado na Fonte  "});
  return false;
}

}  // namespace dodu::entry
