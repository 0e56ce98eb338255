/*
 * Lays out DARF payment slips on a PrintOutput for blank sheets, continuous forms or pre-printed
 * sheets. On a blank sheet the whole form is drawn with text borders; on the other papers only the
 * field values are placed. DarfSlipWriter::Write picks the layout from paper_, repeats the slip
 * copies_ times down the page and skips a slip with no principal. PrintDarfSet expands a set into
 * its slips through darf::SlipsOf and counts those written.
 */
#include "print/darf_slip.h"

#include <algorithm>
#include <vector>

#include "core/id_format.h"
#include "core/picture.h"
#include "darf/darf_run.h"
#include "darf/darf_texts.h"

namespace dodu::print {
namespace {

using darf::Amount;
using darf::Darf;
using darf::SlipCpfCnpj;

// Each border is 79 characters wide from column 1: kB1 and kB3 span the whole form, and kB2 spans
// the right-hand 43 columns starting at column 37.
const std::string kB1 = "+" + std::string(35, '-') + "+" + std::string(22, '-') + "+" +
                        std::string(18, '-') + "+";
const std::string kB2 = "+" + std::string(22, '-') + "+" + std::string(18, '-') + "+";
const std::string kB3 = "+" + std::string(35, '-') + "+" + std::string(41, '-') + "+";
const std::string kLeft35 = std::string(35, ' ');
const std::string kRight41 = std::string(41, ' ');

// Cut or padded to exactly 35 characters, so the border after the name stays in its column.
std::string Name35(const std::string& name) {
  std::string s = name.substr(0, 35);
  s.resize(35, ' ');
  return s;
}

// An 8-digit number is "3333-4444", a 9-digit one "98765-4321": the digits
// right-aligned in the nine places of the picture, the blank dropped.
std::string Phone(const std::string& digits) {
  const std::string d = core::TiraPonto(digits);
  // No digits left after stripping: nothing is printed.
  if (d.empty()) return std::string();
  const std::string aligned = d.size() < 9 ? std::string(9 - d.size(), ' ') + d : d;
  std::string shown = core::Transform(aligned, "@R 99999-9999");
  while (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
  return shown;
}

// The right-hand part defaults to the 41 blank columns of the authentication box.
std::string Row(const std::string& left, const std::string& right = kRight41) {
  return "|" + left + "|" + right + "|";
}

}  // namespace

// On blank and pre-printed sheets at least two copies print: nro_vias 0 gives 1 on continuous
// forms and 2 on the others, while 3 gives 3 on both.
int DarfCopiesOf(DarfPaper paper, int nro_vias) {
  // A setting of no copies still prints the slip once on continuous forms.
  return paper == DarfPaper::kContinuous ? std::max(1, nro_vias) : std::max(2, nro_vias);
}

void DarfSlipWriter::StartPage() {
  // Ejects only when the cursor has moved, so a fresh output gets no blank page.
  if (out_.row() > 0 || out_.col() > 0) out_.Eject();
}

bool DarfSlipWriter::Write(const Darf& darf) {
  // A slip with a zero principal writes nothing and answers false, which the callers leave out of
  // their counts.
  if (darf.principal.IsZero()) return false;
  switch (paper_) {
    case DarfPaper::kBlankSheet: {
      StartPage();
      int top = 4;
      for (int copy = 1; copy <= copies_; ++copy) {
        const int end = BlankSheetCopy(darf, top);  // the empty row after the border
        // The next copy begins 8 rows after the first copy and 5 rows after each later one. A
        // normal slip is 25 rows, so the first at top 4 ends at 29 and the second starts at 37.
        top = end + (copy == 1 ? 8 : 5);
      }
      break;
    }
    case DarfPaper::kContinuous:
      for (int copy = 1; copy <= copies_; ++copy) {
        // With the cursor in the middle of a line, the copy starts on the next row. Each copy
        // takes 24 rows.
        const int s = out_.col() > 0 ? out_.row() + 1 : out_.row();
        ContinuousCopy(darf, s);
        out_.MoveTo(s + 24, 0);
      }
      break;
    case DarfPaper::kPreprinted: {
      StartPage();
      // The first copy starts at offset_ + 10, each further copy 27 rows lower; offset 2 gives
      // rows 12 and 39.
      int r = offset_ + 10;
      for (int copy = 1; copy <= copies_; ++copy) {
        PreprintedCopy(darf, r);
        r += 18 + 9;
      }
      break;
    }
  }
  return true;
}

// Answers the row just after the bottom border, where the cursor is also left.
int DarfSlipWriter::BlankSheetCopy(const Darf& darf, int top) {
  // When BlankFuture() holds, the interest and total boxes are left empty.
  const bool blank_future = darf.BlankFuture();
  auto say = [&](int row, int col, const std::string& text) { out_.Say(top + row, col, text); };
  say(0, 1, kB1);
  say(1, 1, "|    MINISTERIO DA FAZENDA          |02-Periodo de apuracao|");
  say(1, 66, darf.period.ToDmy());
  say(1, 79, "|");
  say(2, 1, "|    Secretaria da Receita Federal  " + kB2);
  say(3, 1, "|Doc. Arrecada. de Receitas Federais|03-Numero do CPF/CNPJ |");
  say(3, 61, SlipCpfCnpj(darf.cpf_cnpj));
  say(3, 79, "|");
  say(4, 1, "|           D  A  R  F              " + kB2);
  say(5, 1, "|                                   |04-Codigo da receita  |");
  say(5, 66, darf.code);
  say(5, 79, "|");
  say(6, 1, kB1);
  say(7, 1, "|01-Nome / Telefone                 |05-Nro de referencia  |");
  say(7, 62, darf.reference);
  say(7, 79, "|");
  say(8, 1, "|" + Name35(darf.name));
  say(8, 37, kB2);
  say(9, 1, "|");
  say(9, 2, Phone(darf.phone));
  say(9, 37, "|06-Data de Vencimento |");
  say(9, 66, darf.due.ToDmy());
  say(9, 79, "|");
  say(10, 1, "|" + darf.lines[4]);
  say(10, 37, kB2);
  say(11, 1, "|" + darf.lines[0]);
  say(11, 37, "|07-Valor do principal |");
  say(11, 64, Amount(darf.principal));
  say(11, 79, "|");
  say(12, 1, kB1);
  say(13, 1, "|" + kLeft35 + "|08-Valor da Multa     |");
  say(13, 64, Amount(darf.fine));
  say(13, 79, "|");
  say(14, 1, "|" + darf.lines[1]);
  say(14, 37, kB2);
  say(15, 1, "|" + darf.lines[2]);
  say(15, 37, "|09-Valor dos juros    |");
  if (!blank_future) say(15, 64, Amount(darf.interest));
  say(15, 79, "|");
  say(16, 1, "|");
  say(16, 37, kB2);
  say(17, 1, "|" + darf.lines[3]);
  say(17, 37, "|10-Valor Total        |");
  if (!blank_future) say(17, 64, Amount(darf.total));
  say(17, 79, "|");
  say(18, 1, "|" + kLeft35 + kB2);
  const darf::ValidUntil valid = ValidUntilOf(darf);
  say(19, 1, "|Valido p/ pagamento ");
  say(19, 22, valid.word);
  say(19, 26, valid.date.ToDmy());
  say(19, 37, "|11-Autenticacao bancaria" + std::string(17, ' ') + "|");
  int row = 20;
  // Below the minimum, the two note rows replace the three blank or SELIC rows, so the slip is one
  // row shorter (24 rows instead of 25).
  if (BelowMinimum(darf)) {
    say(row++, 1, Row("VALOR INFERIOR R$ 10,00 - NAO PAGAR"));
    say(row++, 1, Row("SOME C/OUTROS DARFS DO MESMO CODIGO"));
  } else {
    say(row++, 1, Row(kLeft35));
    // The SELIC note appears only on a quota of the same month with no interest.
    if (darf.kind == darf::Kind::kQuota && darf.same_month && darf.interest.IsZero()) {
      say(row++, 1, Row("DESDE QUE COLOQUE NO VALOR DOS     "));
      say(row++, 1, Row("JUROS A CORRECAO DA SELIC          "));
    } else {
      say(row++, 1, Row(kLeft35));
      say(row++, 1, Row(kLeft35));
    }
  }
  say(row++, 1, Row("Modelo Aprovado pela IN/SRF 81/96  "));
  say(row++, 1, kB3);
  out_.MoveTo(top + row, 0);
  return top + row;
}

// Only the values are placed, at fixed offsets from row s. Fine, interest and total are left out
// when BlankFuture() holds.
void DarfSlipWriter::ContinuousCopy(const Darf& darf, int s) {
  const bool blank_future = darf.BlankFuture();
  out_.MoveTo(s, 0);
  out_.Pitch(false);
  out_.Say(s, 65, darf.period.ToDmy());
  out_.Say(s + 2, 61, SlipCpfCnpj(darf.cpf_cnpj));
  out_.Say(s + 4, 66, darf.code);
  out_.Say(s + 7, 1, Name35(darf.name));
  out_.Say(s + 8, 1, Phone(darf.phone));
  out_.Say(s + 8, 65, darf.due.ToDmy());
  out_.Say(s + 10, 63, Amount(darf.principal));
  out_.Say(s + 12, 1, darf.lines[4]);
  if (!blank_future) {
    out_.Say(s + 12, 63, Amount(darf.fine));
    out_.Say(s + 14, 63, Amount(darf.interest));
    out_.Say(s + 16, 63, Amount(darf.total));
  }
  if (BelowMinimum(darf)) {
    out_.Say(s + 19, 40, "VALOR INFERIOR A R$ 10,00 - NAO PAGAR");
    out_.Say(s + 20, 40, " SOME C/OUTROS DARFS DO MESMO CODIGO ");
  }
}

void DarfSlipWriter::PreprintedCopy(const Darf& darf, int r) {
  const bool blank_future = darf.BlankFuture();
  out_.MoveTo(r, 0);
  out_.Pitch(false);
  out_.Say(r, 66, darf.period.ToDmy());
  out_.Say(r + 2, 61, SlipCpfCnpj(darf.cpf_cnpj));
  out_.Say(r + 4, 66, darf.code);
  out_.Say(r + 7, 15, Phone(darf.phone));
  out_.Say(r + 7, 61, darf.reference);
  out_.Say(r + 8, 3, darf.lines[4]);
  out_.Say(r + 9, 3, Name35(darf.name));
  out_.Say(r + 9, 66, darf.due.ToDmy());
  out_.Say(r + 11, 61, Amount(darf.principal));
  if (!blank_future) {
    out_.Say(r + 13, 61, Amount(darf.fine));
    out_.Say(r + 15, 61, Amount(darf.interest));
    out_.Say(r + 17, 61, Amount(darf.total));
  }
  // Leaves the cursor just below the total, 18 rows under r.
  out_.MoveTo(r + 18, 0);
}

Result<int> PrintDarfSet(DarfSlipWriter& writer, const Darf& set, const darf::DarfSources& src,
                         std::span<const tax::SelicRow> selic, const core::Date& today,
                         bool batch) {
  // An error from SlipsOf is returned before anything is written; batch is passed through to it.
  DODU_ASSIGN_OR_RETURN(std::vector<Darf> slips, darf::SlipsOf(set, src, selic, today, batch));
  int written = 0;
  for (const Darf& darf : slips) {
    if (writer.Write(darf)) ++written;
  }
  return written;
}

}  // namespace dodu::print
