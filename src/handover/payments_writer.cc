// Payments and donations (pagamentos, doacoes) with the totals the summary
// reads again.
#include <cstdio>
#include <vector>

#include "core/codepage.h"
#include "handover/internal/doc.h"
#include "tax/annual_rows.h"
#include "tax/exercise.h"

namespace dodu::handover::internal {
namespace {

// Computes the payment and donation totals, then writes the payments list (pagamentos) and the
// donations list (doacoes) into the declaration. WritePaymentsAndDonations first runs SumPayments,
// which resets `d.pay` and stores the category totals as named numbers (I13_*) and in `d.pay`. The
// list attributes then read those totals back, so the two must run in that order. Each row's code
// (I6_3) decides its category: Listed picks the payment items and Donation picks the donation
// items. TwoPlaces pads the item number of a warning to width two, so 7 becomes " 7".
std::string TwoPlaces(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

bool Named(const Row& r) { return !Trim(RowText(r, "I6_1")).empty(); }
int CodeOf(const Row& r) { return IntOf(RowNum(r, "I6_3")); }

// Education as deducted: one accumulator per person (the taxpayer, number 0,
// and each dependant or alimony recipient by number), each capped at the
// yearly limit; a payment naming a person beyond them counts for nobody.
Decimal DeductibleEducation(const Doc& d) {
  // Only dependant rows whose CODIDEPEN is below tax::kHeirCode get an accumulator. With two such
  // rows, `paid` has three slots (0 = taxpayer, 1, 2), and a payment with I6_6 = 3 is dropped.
  int people = 0;
  for (const Row& r : d.in.Of(Schedule::kDependants)) {
    if (IntOf(RowNum(r, "CODIDEPEN")) < tax::kHeirCode) ++people;
  }
  std::vector<Decimal> paid(static_cast<size_t>(people) + 1);
  for (const Row& r : d.in.Of(Schedule::kPayments)) {
    const int code = CodeOf(r);
    // Only named rows with code 1 or 2 count as education.
    if (!Named(r) || (code != 1 && code != 2)) continue;
    const int who = IntOf(RowNum(r, "I6_6"));
    if (who < 0 || who > people) continue;
    paid[static_cast<size_t>(who)] += RowNum(r, "I6_4");
  }
  Decimal total;
  // Each person is capped separately. With a limit of 3,000, payments of 5,000 and 1,000 give
  // 3,000 + 1,000 = 4,000.
  for (const Decimal& p : paid) total += p > tax::kEducationLimit ? tax::kEducationLimit : p;
  return total;
}

void SumPayments(Doc& d) {
  PaymentTotals& p = d.pay;
  // Resetting first keeps a second call from adding onto the totals of the first.
  p = PaymentTotals();
  // The donation codes (39, 40..46, 49) count only when USAPADRAO is "N".
  const bool complete = d.Is("USAPADRAO", "N");
  Decimal education, medical, alimony, pension, incentive;
  for (const Row& r : d.in.Of(Schedule::kPayments)) {
    const int code = CodeOf(r);
    const Decimal paid = RowNum(r, "I6_4");
    const Decimal back = RowNum(r, "I6_5");
    // Code 98 is added to `electoral` before the name check, so unnamed rows count there. Codes 90
    // and 98 then stay out of `counted` and out of every other total.
    if (code == 98) p.electoral += paid;
    if (!Named(r) || code == 90 || code == 98) continue;
    ++p.counted;
    if (code == 1 || code == 2) education += paid;
    // Medical expenses are net of the reimbursed part I6_5: 1,000 paid with 300 back adds 700.
    if (code >= 8 && code <= 26) medical += paid - back;
    if (code == 30 || code == 31) alimony += paid;
    if (code == 33 || code == 34) p.alimony_deed += paid;
    if (code == 36 || code == 38) pension += paid;
    // For code 37, I6_5 goes to the sponsor total and I6_4 to funpresp. Only the excess goes to
    // pension: paid 500 with back 200 adds 300, and nothing is added when back ≥ paid.
    if (code == 37) {
      p.sponsor += back;
      p.funpresp += paid;
      if (paid > back) pension += paid - back;
    }
    if (!complete) continue;
    if (code == 39) {
      p.eca_gross += paid;
      p.eca_net += paid - back;
      ++p.eca_count;
    }
    if (code == 49) {
      p.idoso_gross += paid;
      p.idoso_net += paid - back;
      ++p.idoso_count;
    }
    if (code >= 40 && code <= 46) {
      incentive += paid;
      ++p.donation_count;
    }
  }
  // The writer below reads I13_11T, I13_14, I13_15 and I13_22T back as list attributes.
  d.SetNum("I13_13T", education);
  // The deductible education is recounted from the rows, independently of the I13_13T sum.
  p.education_deductible = DeductibleEducation(d);
  d.SetNum("I13_14", medical);
  d.SetNum("I13_15", alimony);
  d.SetNum("I13_11T", pension);
  d.SetNum("I13_22T", incentive);
}

int OfficialCode(int code) {
  // Internal codes 91..97 map by position, so 93 becomes kOfficial[2] = 62. Every other code
  // passes through unchanged.
  static const int kOfficial[] = {60, 61, 62, 66, 70, 76, 99};  // internal 91..97
  return code >= 91 && code <= 97 ? kOfficial[code - 91] : code;
}

// A line the payments list writes as an item.
bool Listed(const Row& r) {
  const int code = CodeOf(r);
  // These are the cases the item loop warns about or skips: no name, code 0, code 90 or 98, or a
  // zero value.
  if (!Named(r) || code == 0 || code == 90 || code == 98 || RowNum(r, "I6_4").IsZero())
    return false;
  // Codes 39..49, 80, 81 and 89 are not payment items. Of these, 40..48, 80, 81 and 89 go to the
  // donations list, and 39 and 49 are written in neither list here.
  return !((code >= 39 && code <= 49) || code == 80 || code == 81 || code == 89);
}

// No name, value or model check applies here, so the donation count and the donation items cover
// the same rows.
bool Donation(const Row& r) {
  const int code = CodeOf(r);
  return (code >= 40 && code <= 48) || code == 80 || code == 81 || code == 89;
}

}  // namespace

void WritePaymentsAndDonations(Doc& d) {
  SumPayments(d);
  d.Raw("<pagamentos");
  d.Lit("tipoItens", "serpro.ppgd.irpf.pagamentos.Pagamento");
  d.Lit("totalContribEmpregadoDomestico", "0,00");
  d.Amt("totalContribuicaoFAPI", d.Num("I13_11T"));
  d.Amt("totalContribuicaoFunpresp", d.pay.funpresp);
  // The education the declaration deducts (each person within the limit),
  // not the sum paid.
  d.Amt("totalDeducoesInstrucao", d.pay.education_deductible);
  d.Amt("totalDespesasMedicas", d.Num("I13_14"));
  d.Amt("totalPensao", d.Num("I13_15"));
  d.Amt("totalPensaoCartoral", d.pay.alimony_deed);
  // The highest index written: the count of named lines (less one) also
  // counted the lines left out for a missing code or value.
  int listed = 0;
  // This uses the same predicate as the item loop's final check, so the count equals the number of
  // items written.
  for (const Row& r : d.in.Of(Schedule::kPayments)) listed += Listed(r) ? 1 : 0;
  d.NumF("ultimoIndiceGerado", Decimal::FromInt(listed), NumberFormat::kInt);
  d.Raw(">");
  // `number` counts every payment row, skipped ones included, so a warning names the row's
  // position in the schedule.
  int number = 0;
  for (const Row& r : d.in.Of(Schedule::kPayments)) {
    ++number;
    const int code = CodeOf(r);
    if (!Named(r)) {
      d.dialog.Box(
          8, {core::Cp850("ATENÇÃO! Falta nome do beneficiado nos Pagamentos Efetuados! Item ") +
              TwoPlaces(number)});
      continue;
    }
    // Codes 90 and 98 are skipped without a warning.
    if (code == 90 || code == 98) continue;
    if (code == 0) {
      d.dialog.Box(8, {core::Cp850("ATENÇÃO! Código em branco (0) nos Pagamentos Efetuados!Item ") +
                       TwoPlaces(number)});
      continue;
    }
    if (RowNum(r, "I6_4").IsZero()) {
      d.dialog.Box(8, {core::Cp850("ATENÇÃO! Falta valor nos Pagamentos Efetuados!Item ") +
                       TwoPlaces(number)});
      continue;
    }
    if (!Listed(r)) continue;
    const int official = OfficialCode(code);
    const int who = IntOf(RowNum(r, "I6_6"));
    const Row* entry = nullptr;
    // A person entry is looked up only for codes 1..34, by matching NRODEPEN in `d.matdep` to
    // I6_6. Otherwise `entry` stays null.
    if (code >= 1 && code <= 34) {
      for (const Row* dep : d.matdep) {
        if (IntOf(RowNum(*dep, "NRODEPEN")) == who) {
          entry = dep;
          break;
        }
      }
    }
    std::string kind = "T";
    // I6_6 = 0 gives "T". Otherwise, an entry whose CODIDEPEN is 98 or 99 gives "A", and any other
    // entry, or none found (code 0), gives "D".
    if (who != 0) {
      int entry_code = entry ? IntOf(RowNum(*entry, "CODIDEPEN")) : 0;
      kind = entry_code == 98 || entry_code == 99 ? "A" : "D";
    }
    const std::string entry_cpf = entry ? RowText(*entry, "CPFDEPEN") : "";
    d.Raw("<item");
    d.Lit("codigo", Mm(official));
    // Every code 37 item carries the sponsor total over all code 37 rows.
    d.Amt("contribuicaoEntePatrocinador", code == 37 ? d.pay.sponsor : Decimal());
    // The alimony recipient's CPF is written only outside codes 30..34.
    d.Lit("cpfAlimentando",
          FormatCpf(kind == "A" && !(code >= 30 && code <= 34) ? entry_cpf : std::string()));
    d.Lit("cpfDependente", FormatCpf(kind == "D" ? entry_cpf : std::string()));
    d.Conv("dependenteOuAlimentando", entry ? RowText(*entry, "NOMEDEPEN") : "");
    // The official program numbers the items itself when it reads them.
    d.Lit("indice", "");
    d.Txt("niBeneficiario", RowText(r, "I6_2"));
    d.Lit("nitEmpregadoDomestico", "");
    d.Conv("nomeBeneficiario", SemPonto(RowText(r, "I6_1")));
    // The non-deductible part is written only for official codes below 30.
    d.Amt("parcelaNaoDedutivel", official < 30 ? RowNum(r, "I6_5") : Decimal());
    d.Lit("tipo", kind);
    d.Amt("valorPago", RowNum(r, "I6_4"));
    d.Raw("/>");
  }
  d.Raw("</pagamentos>");

  d.Raw("<doacoes");
  d.Lit("tipoItens", "serpro.ppgd.irpf.doacoes.Doacao");
  d.Amt("totalDeducaoIncentivo", d.Num("I13_22T"));
  // The highest index written (the old count left out the codes 47, 48, 80,
  // 81 and 89 it lists, and every donation of the simplified model).
  int donations = 0;
  // Counted with the same predicate as the loop below, so ultimoIndiceGerado equals the last
  // `indice` written.
  for (const Row& r : d.in.Of(Schedule::kPayments)) donations += Donation(r) ? 1 : 0;
  d.NumF("ultimoIndiceGerado", Decimal::FromInt(donations), NumberFormat::kInt);
  d.Raw(">");
  int running = 0;
  for (const Row& r : d.in.Of(Schedule::kPayments)) {
    const int code = CodeOf(r);
    if (!Donation(r)) continue;
    ++running;
    d.Raw("<item");
    // Code 89 is written as 99.
    d.NumF("codigo", Decimal::FromInt(code == 89 ? 99 : code), NumberFormat::kInt);
    d.NumF("indice", Decimal::FromInt(running), NumberFormat::kInt);
    d.Conv("niBeneficiario", RowText(r, "I6_2"));
    d.Conv("nomeBeneficiario", SemPonto(RowText(r, "I6_1")));
    d.Lit("parcelaNaoDedutivel", "0,00");
    d.Amt("valorPago", RowNum(r, "I6_4"));
    d.Raw("/>");
  }
  d.Raw("</doacoes>");
}

}  // namespace dodu::handover::internal
