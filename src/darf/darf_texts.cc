/*
 * Fills the five 35-character text lines and the 16-character reference of a prepared DARF from
 * its kind and figures, and builds the name of its print job. Preenche first blanks every line and
 * the reference, then writes the labelled amounts of the DARF's kind; a donation slip goes through
 * FundLines, which picks the fund from the payment's name and builds the reference from its CNPJ
 * plus two check digits. FazONome joins the kind, the period or month range, and the first and
 * last words of the person's name.
 */
#include "darf/darf_texts.h"

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/picture.h"
#include "core/text_helpers.h"
#include "tax/exercise.h"

namespace dodu::darf {
namespace {

// Width of every DF_OUTR line; Fit pads or cuts each one to it, so the slip layout can rely on a
// fixed length.
constexpr int kLine = 35;
// Year suffix written after every month name on the slip lines.
constexpr char kYear[] = "/2019";

// resize pads with blanks or truncates: a 40-character text loses its last 5, a 10-character one
// gains 25 blanks.
std::string Fit(std::string s, size_t width = kLine) {
  s.resize(width, ' ');
  return s;
}

// When TrazMes has no name for the month, nine blanks stand in, cut to `chars` like a name, so the
// line keeps its width.
std::string MonthName(int month, size_t chars) {
  return core::TrazMes(month).value_or(std::string(9, ' ')).substr(0, chars);
}

// Keeps only the last two digits, zero-padded: 7 gives "07", 123 gives "23".
std::string TwoDigits(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

// Letters of code page 850 without their accents, for the city of a fund.
std::string WithoutAccents(std::string_view cp850) {
  // kFrom and kTo pair by position: the letter at index i of kFrom becomes the letter at index i
  // of kTo, so both must keep the same order and length.
  static const std::u32string_view kFrom = U"ÁÀÂÃÄáàâãäÉÈÊËéèêëÍÌÎÏíìîïÓÒÔÕÖóòôõöÚÙÛÜúùûüÇçÑñ";
  static const std::string_view kTo = "AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNn";
  std::string out;
  for (char ch : cp850) {
    const char32_t cp = core::Cp850ToUnicode(static_cast<uint8_t>(ch));
    const size_t at = kFrom.find(cp);
    // Accented letters lose their accent, plain ASCII is kept, and any other non-ASCII character
    // becomes a blank.
    out += at != std::u32string_view::npos ? kTo[at] : (cp < 0x80 ? ch : ' ');
  }
  return out;
}

void FundLines(Darf& darf, const PaymentRow& p) {
  const bool children = darf.kind == Kind::kChildrenFund;
  darf.lines[0] = Fit(children ? "Doacao Fundo Direito da Crianca" : "Doacao Fundos Conselho do Idoso");
  const std::string& name = p.name;
  if (name.find("Nacional") != std::string::npos) {
    darf.lines[1] = Fit("Fundo Nacional");
  } else if (name.find("Estadual") != std::string::npos) {
    // The two characters at offset 11 of the name follow the dash; a name of 11 characters or
    // fewer leaves the dash alone.
    darf.lines[1] = Fit("Fundo Estadual - " + (name.size() > 11 ? name.substr(11, 2) : ""));
  } else {
    darf.lines[1] = Fit("Fundo Municipal");
    // The city starts at offset 3 for children's funds and 6 for elderly funds; with " - " at
    // position 20 and start 3, 24 characters are taken from offset 3, and without a dash the rest
    // of the name is taken.
    const size_t start = children ? 3 : 6;
    const size_t dash = name.find(" - ");
    const size_t count = dash == std::string::npos ? std::string::npos : dash + 1 + 3;
    darf.lines[2] = Fit(start < name.size() ? WithoutAccents(name.substr(start, count)) : "");
  }
  darf.lines[4] = Fit("Declaracao Ajuste Anual");
  // The CNPJ without punctuation is padded to 14 characters, and the two check digits bring the
  // reference to the 16 of DF_REFER.
  const std::string cnpj = Fit(core::TiraPonto(p.cnpj), 14);
  darf.reference = cnpj + ReferenceDigits(cnpj);
}

}  // namespace

std::string Amount(const Decimal& value) { return core::Transform(value, kAmountPicture); }

// Punctuation is stripped and then put back in the slip's format; trailing blanks are dropped.
std::string SlipCpfCnpj(const std::string& digits) {
  std::string s = core::ContaPonto(core::TiraPonto(digits));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ReferenceDigits(std::string_view cnpj_digits) {
  // The second check digit is computed over the digits followed by the first one.
  std::string d1 = core::Modulo11(cnpj_digits, '1');
  std::string d2 = core::Modulo11(std::string(cnpj_digits) + d1, '1');
  return d1 + d2;
}

void Preenche(Darf& darf, const DarfSources& src) {
  // A free DARF keeps the lines and reference typed on the screen.
  if (darf.kind == Kind::kFree) return;
  // Blanking every field first means that fields a kind does not write print as blanks, not as the
  // text of the previous slip built from the same set.
  for (int i = 0; i < 4; ++i) darf.lines[i] = std::string(kLine, ' ');
  darf.lines[4] = std::string(kLine, ' ');
  darf.reference = std::string(16, ' ');
  const Figures& f = darf.figures;
  // With tax already paid, the principal is the difference still owed, and the lines show due,
  // paid and difference instead of the plain breakdown.
  const bool paid = !f.tax_paid.IsZero();
  const int m = darf.number;
  switch (darf.kind) {
    case Kind::kQuota:
      darf.lines[1] = Fit("Imposto devido..... R$" + Amount(darf.principal));
      // BelowMinimum looks at the total, or at the principal when no total has been computed.
      if (BelowMinimum(darf)) {
        darf.lines[2] = Fit("VALOR INFERIOR R$ 10,00 - NAO PAGAR");
        darf.lines[3] = Fit("SOME C/OUTROS DARFS DO MESMO CODIGO");
      }
      darf.lines[4] = Fit("Pagto. da quota " + std::to_string(m) + " de " +
                          std::to_string(darf.quota_count) + " do IRPF/20" + "19");
      break;
    case Kind::kCarneLeao:
      if (!paid) {
        darf.lines[0] = Fit("Rendimentos....... R$ " + Amount(f.income));
        darf.lines[1] = Fit("Livro Caixa....... R$ " + Amount(f.cash_book));
        darf.lines[2] = Fit("Deducoes.......... R$ " + Amount(f.deductions));
        darf.lines[3] = Fit("Imposto........... R$ " + Amount(darf.principal));
        darf.lines[4] = Fit("Carne Leao do mes de " + MonthName(m, 9) + kYear);
      } else {
        darf.lines[1] = Fit("Valor Devido...... R$ " + Amount(f.tax_due));
        darf.lines[2] = Fit("V. Recolhido...... R$ " + Amount(f.tax_paid));
        darf.lines[3] = Fit("Diferenca......... R$ " + Amount(darf.principal));
        darf.lines[4] = Fit("Diferenca no C.Leao de " + MonthName(m, 7) + kYear);
      }
      break;
    case Kind::kCapitalGain: {
      const GainRow* g = GainOf(src, darf.gain_number);
      const int tipo = g ? g->tipo_bem : 0;
      darf.lines[0] = Fit(tipo == 1   ? "Ganho em Imovel"
                          : tipo == 2 ? (g->bem_brasil ? "Ganho em Movel no Brasil"
                                                       : "Ganho em Movel no Exterior")
                          : tipo == 3 ? "Ganho em Participacao Societaria"
                                      : "");
      if (!paid) {
        darf.lines[1] = Fit("Base de calculo.....R$" + Amount(f.base));
        darf.lines[2] = Fit("Imposto.............R$" + Amount(darf.principal));
        darf.lines[4] = Fit("GCAP nro " + TwoDigits(darf.gain_number) + " em " + MonthName(m, 9) + kYear);
      } else {
        darf.lines[0] = Fit("Base de calculo.....R$" + Amount(f.base));
        darf.lines[1] = Fit("Imposto.............R$" + Amount(f.tax_due));
        darf.lines[2] = Fit("V. Recolhido........R$" + Amount(f.tax_paid));
        darf.lines[3] = Fit("Diferenca ..........R$" + Amount(darf.principal));
        darf.lines[4] = Fit("Pago menor G. Capital " + MonthName(m, 8) + kYear);
      }
      break;
    }
    case Kind::kVariableIncome:
    case Kind::kInvestmentFund: {
      const bool funds = darf.kind == Kind::kInvestmentFund;
      if (!paid) {
        darf.lines[1] = Fit("Base de calculo.....R$" + Amount(f.base));
        darf.lines[2] = Fit("Imposto.............R$" + Amount(darf.principal));
        darf.lines[4] = Fit(std::string(funds ? "Ganho em Fundo Inves." : "Ganho em R. variavel ") +
                            MonthName(m, 9) + kYear);
      } else {
        // The base and the amount already paid are printed with their labels,
        // as on the capital-gain slip.
        darf.lines[0] = Fit("Base de calculo.....R$" + Amount(f.base));
        darf.lines[1] = Fit("Imposto.............R$" + Amount(f.tax_due));
        darf.lines[2] = Fit("V. Recolhido........R$" + Amount(f.tax_paid));
        darf.lines[3] = Fit("Diferenca ..........R$" + Amount(darf.principal));
        darf.lines[4] = Fit(std::string(funds ? "Pago menor Fundo Inves" : "Pago menor R.Variavel ") +
                            MonthName(m, 8) + kYear);
      }
      break;
    }
    case Kind::kLateFilingFine: {
      // The cap is rounded to cents half away from zero: a product of 12,345.67 divided by 100
      // gives 123.4567, printed as 123.46.
      const Decimal cap = (f.tax_due * tax::kLateFilingCap)
                              .Div(Decimal::FromInt(100), 2, core::Rounding::kHalfAwayFromZero);
      darf.lines[0] = Fit("Multa maxima pelo atraso " + core::Transform(cap, "@EZ 999,999.99"));
      darf.lines[1] =
          Fit("Multa minima pelo atraso " + core::Transform(tax::kLateFilingMinimum, "@E 999,999.99"));
      // "mes" takes two blanks where "meses" has "es", so "01 mes   de atraso" and "02 meses de
      // atraso" line up.
      darf.lines[2] = Fit(TwoDigits(darf.late_months) + " mes" + (darf.late_months == 1 ? "  " : "es") +
                          " de atraso  = " + Amount(darf.uncapped_fine));
      darf.lines[3] = Fit("Valor da multa........" + Amount(darf.principal));
      darf.lines[4] = Fit("Multa pelo atraso na entrega       ");
      break;
    }
    case Kind::kChildrenFund:
    case Kind::kElderlyFund: {
      const std::vector<PaymentRow> list = DonationsOf(src, darf.kind);
      // The slip number is the 1-based position of the donation in table order; a number out of
      // range leaves the lines blank.
      if (m >= 1 && m <= static_cast<int>(list.size())) FundLines(darf, list[m - 1]);
      break;
    }
    case Kind::kForeignCash:
      darf.lines[0] = Fit("Ganho capital moeda especie");
      darf.lines[4] = Fit("Declaracao Ajuste Anual");
      break;
    case Kind::kFree:
    case Kind::kChangeDates:
      break;
  }
}

std::string FazONome(const Darf& darf, std::string_view person) {
  // The period reads "MM-YYYY", or is empty when the DARF has no period.
  const std::string period =
      darf.period.IsBlank() ? "" : TwoDigits(darf.period.month()) + "-" + std::to_string(darf.period.year());
  const bool range = darf.last > darf.first;
  std::string kind, when = period;
  // Sets the kind word, and for a range replaces the period with "do mes 01 ate 03".
  const auto months = [&](const char* word) {
    kind = word;
    if (range) when = "do mes " + TwoDigits(darf.first) + " ate " + TwoDigits(darf.last);
  };
  switch (darf.kind) {
    case Kind::kQuota:
      kind = range ? "Quotas " + std::to_string(darf.first) + " ate " + std::to_string(darf.last)
                   : "Quota " + std::to_string(darf.number);
      when = "do IRPF2020";
      break;
    case Kind::kCarneLeao: months("CLeao"); break;
    case Kind::kCapitalGain: months("GCap"); break;
    case Kind::kVariableIncome: months("RVar"); break;
    case Kind::kInvestmentFund: months("FInves"); break;
    case Kind::kLateFilingFine: kind = "Multa"; break;
    case Kind::kChildrenFund: kind = "ECA"; break;
    case Kind::kForeignCash: kind = "Moeda"; break;
    // A free DARF is named after its revenue code.
    case Kind::kFree: kind = darf.code; break;
    case Kind::kElderlyFund: kind = "Idoso"; break;
    // kChangeDates leaves the kind word empty.
    case Kind::kChangeDates: break;
  }
  std::string name(person);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  std::string words;
  // Only the first and last words are kept: "A B C" gives "A C", and a single word stays as it is.
  const size_t first_blank = name.find(' ');
  if (first_blank == std::string::npos) {
    words = name;
  } else {
    words = name.substr(0, first_blank + 1) + name.substr(name.rfind(' ') + 1);
  }
  // E.g. a carnê-leão range of months 1 to 3 yields "Darf CLeao - do mes 01 ate 03 - A C".
  return "Darf " + kind + " - " + when + " - " + words;
}

}  // namespace dodu::darf
