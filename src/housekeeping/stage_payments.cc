// The check's stage of assets, debts, expenses and payments.
#include <algorithm>

#include "housekeeping/asset_pass.h"
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {
namespace {

using core::Decimal;
using field::Blank;
using field::Figure;
using field::Int;
using field::Num;
using field::Text;
using rows::CheckRow;

// Whole reais as a Decimal, used for the fixed limits below.
Decimal Money(int64_t whole) { return Decimal::FromInt(whole); }

bool OneOf(int v, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// ---- the declaration as a whole -------------------------------------------

struct Whole {
  // Only references: a Whole must not outlive the CheckInput and AssetPass it is built from, as in
  // CheckPaymentsStage.
  const CheckInput& in;
  const AssetPass& assets;

  std::string Nature() const { return Text(in.taxpayer, "CODAT"); }
  // Requires both nature 11 and one of the listed CDPRO codes, read here as numbers.
  bool HealthOccupation() const {
    return Nature() == "11" && OneOf(Int(in.taxpayer, "CDPRO"), {225, 226, 229, 241, 255});
  }
};

// Each entry pairs a predicate over the whole declaration with the code, fixed text, optional text
// function and placement of its finding; CheckPaymentsStage runs them with record number 1.
constexpr CheckRow<Whole> kWholeRows[] = {
    // Property without the upkeep expenses of the balance.
    {[](const Whole& w) {
       return w.assets.property_items > 0 && Figure(w.in, "DESPNAO").IsZero();
     },
     24, "", nullptr, 10, 101, 4, true},
    // The items abroad above US$ 99,999 at the December rate.
    {[](const Whole& w) {
       const Decimal rate = w.in.december_dollar;
       // A zero or negative rate skips the check. With a rate of 5, the limit is 499,995.
       return rate.Sign() > 0 && w.assets.abroad_total > Money(99999) * rate;
     },
     50, "", nullptr, 5, 51, 0, true},
    {[](const Whole& w) {
       // Nature 81 needs all three estate fields, and any blank one gives a single 58.
       return w.Nature() == "81" && (Blank(w.in.declaration, "CPFINVENT") ||
                                     Blank(w.in.declaration, "NOMINVENT") ||
                                     Blank(w.in.declaration, "ENDINVENT"));
     },
     58, "", nullptr, 5, 57, 0, false},
    // No personal expenses and not the standard deduction.
    {[](const Whole& w) {
       // This row and the next are exclusive on nature, so with zero OUTRDES and no standard
       // deduction exactly one of 51 or 25 fires.
       return Figure(w.in, "OUTRDES").IsZero() && !field::Is(w.in.taxpayer, "USAPADRAO", "S") &&
              w.Nature() == "81";
     },
     51, "", nullptr, 10, 101, 4, true},
    {[](const Whole& w) {
       return Figure(w.in, "OUTRDES").IsZero() && !field::Is(w.in.taxpayer, "USAPADRAO", "S") &&
              w.Nature() != "81";
     },
     25, "", nullptr, 10, 101, 4, true},
    {[](const Whole& w) {
       return Figure(w.in, "CARNEINSS").Sign() > 0 && Blank(w.in.taxpayer, "NIT_TIT");
     },
     83, " o nro do NIT/PIS/PASEP devido o INSS recolhido na P.Fisica.", nullptr, 6, 61, 0, false},
    {[](const Whole& w) {
       // Can fire together with the CARNEINSS row above, giving two 83 findings about the same
       // NIT.
       return w.Nature() == "11" && Figure(w.in, "TOTTRABT").Sign() > 0 &&
              Blank(w.in.taxpayer, "NIT_TIT");
     },
     83, " o nro do NIT/PIS/PASEP", nullptr, 4, 61, 0, false},
    {[](const Whole& w) {
       // The mode applies only to health occupations with some TOTTRABT or TOTTRABD income.
       const int mode = Int(w.in.declaration, "CAL_AUTO");
       return w.HealthOccupation() && (mode == 2 || mode == 4) &&
              (Figure(w.in, "TOTTRABT").Sign() > 0 || Figure(w.in, "TOTTRABD").Sign() > 0);
     },
     99, "Na profissao indicada nao pode usar o modo 2 ou 4 na Pessoa Fisica", nullptr, 2, 21, 0,
     false},
    {[](const Whole& w) { return w.HealthOccupation() && Blank(w.in.taxpayer, "REGPROF"); }, 83,
     " o registro profissional", nullptr, 6, 61, 0, false},
};

// ---- debts -----------------------------------------------------------------

std::string DebtItem(const core::VariableMap& d) { return std::to_string(Int(d, "I8_1")); }

// Each debt row is checked on its own; the text names the item number from I8_1.
constexpr CheckRow<core::VariableMap> kDebtRows[] = {
    {[](const core::VariableMap& d) { return Int(d, "I8_5") == 0; }, 83, "",
     [](const core::VariableMap& d) { return " codigo da divida no Item " + DebtItem(d); }, 23, 53,
     6},
    {[](const core::VariableMap& d) {
       // Nothing paid in the year (I8_7 zero) while I8_4 is below I8_3.
       return Num(d, "I8_7").IsZero() && Num(d, "I8_4") < Num(d, "I8_3");
     },
     83, "", [](const core::VariableMap& d) { return " a divida total paga no ano - Item " + DebtItem(d); },
     23, 53, 5},
};

// ---- payments --------------------------------------------------------------

struct Payment {
  const core::VariableMap& p;
  // Bounds the person-number checks: with 3 people, person 4 gives 48 for alimony and 47
  // otherwise.
  int people;  // the people of the declaration (person numbers run 1..people)

  int Code() const { return Int(p, "I6_3"); }
  int Person() const { return Int(p, "I6_6"); }
  std::string Id() const { return Text(p, "I6_2"); }
  std::string CodeSuffix() const { return " cod. " + std::to_string(Code()); }
};

// A free function, so it fits the text-function slot of a CheckRow where the member function does
// not.
std::string CodeSuffix(const Payment& p) { return p.CodeSuffix(); }

// Codes 30 to 34 inclusive.
bool Alimony(int code) { return code >= 30 && code <= 34; }

// Run once per payment, except code 50, which CheckPaymentsStage removes before these checks.
constexpr CheckRow<Payment> kPaymentRows[] = {
    {[](const Payment& p) { return Blank(p.p, "I6_1"); }, 18, "", nullptr, 4, 43, 1},
    // Expenses abroad have no Brazilian identifier.
    {[](const Payment& p) {
       // These codes may have an empty id.
       return p.Id().empty() && !OneOf(p.Code(), {2, 15, 16, 17, 18, 19, 20, 22});
     },
     19, "", nullptr, 4, 43, 4},
    // A CNPJ with its punctuation has 18 characters, a CPF 14.
    {[](const Payment& p) {
       // For these codes, a filled id that is not 18 characters long gives 61.
       return !p.Id().empty() && p.Id().size() != 18 &&
              OneOf(p.Code(), {1, 21, 26, 36, 37, 38, 40, 41, 42, 43, 98});
     },
     61, "", CodeSuffix, 4, 43, 4},
    {[](const Payment& p) {
       // For these codes, a filled id that is not 14 characters long gives 62.
       return !p.Id().empty() && p.Id().size() != 14 &&
              OneOf(p.Code(), {9, 10, 11, 12, 13, 14, 30, 31, 33, 34, 50, 66, 76, 80, 81, 94});
     },
     62, "", CodeSuffix, 4, 43, 4},
    {[](const Payment& p) { return p.Code() == 0; }, 31, "", nullptr, 4, 43, 2},
    {[](const Payment& p) { return Num(p.p, "I6_4").IsZero() && Num(p.p, "I6_5").IsZero(); }, 27,
     "", CodeSuffix, 4, 43, 5},
    {[](const Payment& p) { return Alimony(p.Code()) && p.Person() == 0; }, 35, "", nullptr, 4, 43,
     3},
    {[](const Payment& p) { return Alimony(p.Code()) && p.Person() > p.people; }, 48, "", nullptr,
     4, 43, 3},
    {[](const Payment& p) { return !Alimony(p.Code()) && p.Person() > p.people; }, 47, "", nullptr,
     4, 43, 3},
    {[](const Payment& p) { return p.Code() > 38 && p.Person() != 0; }, 77, "", nullptr, 4, 43, 3},
    {[](const Payment& p) { return p.Code() == 80 || p.Code() == 81; }, 80, "", nullptr, 4, 43, 5,
     true},
    {[](const Payment& p) { return p.Code() == 80 && Num(p.p, "I6_4") >= Money(30000); }, 86, "",
     nullptr, 4, 43, 5, true},
};

// The note of a removed payment of code 50 (the payee and the amount, within
// the 75 characters of a warning line with its code's text).
std::string RemovedPaymentNote(const core::VariableMap& p) {
  // The payee is cut to 20 characters.
  return "Excluido o pagamento codigo 50 de " + field::Head(Text(p, "I6_1"), 20) + " R$ " +
         field::Amount(Num(p, "I6_4"));
}

}  // namespace

// Order of findings: the asset pass first, then debts, the whole-declaration rows, each payment,
// and finally the two totals.
CheckOutcome CheckPaymentsStage(const CheckInput& in) {
  CheckOutcome out;
  // Runs in check mode; its findings start `out` and its marks pass through unchanged.
  const AssetPass assets =
      RunAssetPass({in.assets, in.people, field::Is(in.declaration, "DECFINAL", "S")},
                   AssetPassMode::kCheck);
  out.findings = assets.findings;
  out.asset_marks = assets.marks;

  for (const InputRow& d : in.debts) {
    if (Int(d.fields, "I8_1") == 0) continue;  // goes on with the debt above
    rows::Run<core::VariableMap>(kDebtRows, d.fields, static_cast<int>(d.recno), out.findings);
  }
  // Run after the debts, with record number 1, reading the asset pass's totals.
  rows::Run<Whole>(kWholeRows, Whole{in, assets}, 1, out.findings);

  const int people = static_cast<int>(in.people.size());
  Decimal medical, health_plans;
  for (const InputRow& row : in.payments) {
    const Payment p{row.fields, people};
    // A code-50 payment is listed for removal and noted; it is neither checked nor summed.
    if (p.Code() == 50) {
      out.removed_payments.push_back(row.recno);
      out.findings.push_back(rows::NoteAt(99, RemovedPaymentNote(row.fields), 4, 43));
      continue;
    }
    rows::Run<Payment>(kPaymentRows, p, static_cast<int>(row.recno), out.findings);
    // Net of I6_5, so a refunded payment can lower the totals.
    const Decimal net = Num(row.fields, "I6_4") - Num(row.fields, "I6_5");
    // Codes 9 to 25 count as medical and code 26 as health plans; no other code is summed.
    if (p.Code() >= 9 && p.Code() <= 25) medical += net;
    if (p.Code() == 26) health_plans += net;
  }
  if (medical > Money(18000)) out.findings.push_back(rows::NoteAt(49, "", 4, 43, 5));
  // Both totals must exceed 10,000: medical 12,000 with plans 11,000 gives 52, while plans 11,000
  // with medical 9,000 does not.
  if (health_plans > Money(10000) && medical > Money(10000))
    out.findings.push_back(rows::NoteAt(52, "", 4, 43, 5));
  return out;
}

}  // namespace dodu::housekeeping
