/*
 * Implements the tolerant field reads and text helpers, and the Writer's sheet mechanics. Pages
 * call PulaPag, Room or RoomUnder before writing. When rows do not fit, Header(section) prints the
 * running list's partial totals from the public company, assets and debts sums. It then ends the
 * page, reprints the page header and repeats the list heading. Each list heading resets listed_
 * and Room counts items, so a list with nothing yet on the sheet gets no partial totals.
 */
#include "print/folha_writer.h"

#include "core/id_format.h"
#include "core/picture.h"

namespace dodu::print::folha {

// std::get_if returns null when the variant holds another type, which gives the blank result
// without throwing.
std::string TextOf(const VariableMap& m, std::string_view name) {
  if (!m.Has(name)) return {};
  const core::Value& v = m.Get(name);
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

Decimal NumOf(const VariableMap& m, std::string_view name) {
  if (!m.Has(name)) return {};
  const core::Value& v = m.Get(name);
  if (const Decimal* n = std::get_if<Decimal>(&v)) return *n;
  return {};
}

core::Date DateOf(const VariableMap& m, std::string_view name) {
  if (!m.Has(name)) return {};
  const core::Value& v = m.Get(name);
  if (const core::Date* d = std::get_if<core::Date>(&v)) return *d;
  return {};
}

// Only spaces are trimmed; a text made of spaces alone yields an empty string, since b reaches e.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The lowercase form comes from letter − 'A' + 'a', so 'S' also accepts 's'; this holds for an
// uppercase letter. A missing or blank field is false.
bool FlagOf(const VariableMap& m, std::string_view name, char letter) {
  const std::string t = Trim(TextOf(m, name));
  return !t.empty() && (t[0] == letter || t[0] == letter - 'A' + 'a');
}

int IntOf(const VariableMap& m, std::string_view name) {
  // The fraction is truncated, e.g. 12.75 gives 12.
  return static_cast<int>(NumOf(m, name).ToScaled(0, core::Rounding::kTruncate));
}

std::string Money(const Decimal& v) { return core::Transform(v, kMoney); }

// Cuts to width or pads with spaces: "abc" at width 5 becomes "abc  ".
std::string Fit(std::string_view s, size_t width) {
  std::string r(s.substr(0, width));
  r.resize(width, ' ');
  return r;
}

// The length limits let a stored value count as a CPF or CNPJ only when it is the bare digits or
// those digits with a few punctuation marks (at most 3 extra characters for 11 digits, 4 for 14).
// Any other value is returned trimmed.
std::string Document(std::string_view value) {
  const std::string digits = core::TiraPonto(value);
  if (digits.size() == 11 && Trim(value).size() <= 14) {
    return core::Transform(digits, core::kCpfPicture);
  }
  if (digits.size() == 14 && Trim(value).size() <= 18) {
    return core::Transform(digits, core::kCnpjPicture);
  }
  return Trim(value);
}

// Right-aligns a value under a title word: with the word found at 50 and ten characters long, end
// is 60, so a 14-wide value starts at 46. A missing word, or an end before width, gives column 0.
int ColumnUnder(std::string_view titles, std::string_view word, int width) {
  const size_t at = titles.find(word);
  if (at == std::string_view::npos) return 0;
  const int end = static_cast<int>(at + word.size());
  return end > width ? end - width : 0;
}

// Dividers are 80 and 135 dashes under nao_dos, otherwise 79 and 132.
Writer::Writer(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o)
    : out_(out), d_(d), o_(o) {
  // The run's separator lines of dots or underscores become dashes on these pages.
  div1_.assign(o.nao_dos ? 80 : 79, '-');
  div2_.assign(o.nao_dos ? 135 : 132, '-');
}

void Writer::Item(std::string_view label, const Decimal& value, int col) {
  Next(0, label);
  At(col, Money(value));
}

// Moves first so the pitch byte is the first thing on the new row.
void Writer::NextPitch(bool condensed) {
  out_.MoveTo(out_.row() + 1, 0);
  out_.Pitch(condensed);
}

void Writer::EndPage() {
  Blank();
  out_.Eject();
}

// For a list section, partial totals are printed and the page is ended; with kNoSection the caller
// has already ended it. The header then starts at row 0, in normal pitch, with the divider.
void Writer::Header(int section) {
  if (section != kNoSection) {
    // A list whose first item does not fit below its heading has no totals yet.
    switch (listed_ == 0 ? kNoSection : section) {
      // The company list is printed in condensed pitch, so normal pitch is restored before the
      // page ends.
      case kCompanyIncome:
        CompanyTotals("VALORES PARCIAIS ");
        out_.Pitch(false);
        break;
      case kAssets:
        Next(0, "SUBTOTAL");
        At(kValueCol2, Money(assets[0]));
        At(kValueCol, Money(assets[1]));
        break;
      case kDebts:
        Next(0, "SUBTOTAL");
        At(34, Money(debts[0]));
        At(kValueCol2, Money(debts[1]));
        At(kValueCol, Money(debts[2]));
        break;
      default:
        break;
    }
    EndPage();
  }
  out_.MoveTo(0, 0);
  out_.Pitch(false);
  out_.Write(div1_);
  Next(0, "Nome: " + Trim(Text("NOMECONTR")));
  Next(0, "CPF: " + core::Transform(Trim(Text("CPF")), core::kCpfPicture));
  At(44, "IMPOSTO DE RENDA - PESSOA FISICA");
  if (FinalEstate()) {
    Next(0, "DECLARACAO DE FINAL DE ESPOLIO");
  } else if (Exit()) {
    Next(0, "DECLARACAO DE SAIDA DEFINITIVA");
  } else {
    Next(0, "DECLARACAO DE AJUSTE ANUAL");
  }
  At(44, "EXERCICIO 2020 Ano-Calendario 2019");
  Next(0, div1_);
  // The list's heading is repeated under the header, and each heading resets listed_.
  switch (section) {
    case kCompanyIncome: CompanyHeading(company.dependants); break;
    case kDependants: DependantsHeading(); break;
    case kAssets: AssetsHeading(); break;
    case kDebts: DebtsHeading(); break;
    case kPayments: PaymentsHeading(); break;
    case kAlimony: AlimonyHeading(); break;
    default: break;
  }
}

// With 66 lines per page, LastRow is 64: at row 62, two rows fit (64), but at row 63 they do not
// (65) and the page breaks.
bool Writer::PulaPag(int n) {
  if (out_.row() + n <= LastRow()) return false;
  EndPage();
  Header(kNoSection);
  return true;
}

// Lists that carry totals keep two extra rows for the closing rule and totals. The count is
// incremented after any new heading has reset it, so the first item on a continued sheet counts as
// 1.
void Writer::Room(int section, int rows) {
  const bool totals = section == kCompanyIncome || section == kAssets || section == kDebts;
  // Room is kept for the list's closing rule and totals as well.
  if (out_.row() + rows + (totals ? 2 : 0) > LastRow()) Header(section);
  ++listed_;
}

// Unlike Room, the heading is printed here rather than by Header, and no list counter is touched.
void Writer::RoomUnder(std::string_view heading, int rows, bool condensed) {
  if (out_.row() + rows <= LastRow()) return;
  EndPage();
  Header(kNoSection);
  if (condensed) {
    NextPitch(true);
    out_.Write(heading);
  } else {
    Next(0, heading);
  }
}

// The first piece of each row moves down with Next and the rest are written with At on that row,
// so the item comes out exactly as gathered.
void Block::WriteTo(Writer& w) const {
  for (const auto& row : rows_) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i == 0) {
        w.Next(row[i].col, row[i].text);
      } else {
        w.At(row[i].col, row[i].text);
      }
    }
  }
}

// The suffix turns "PELO" into "PELOS DEPENDENTES" or "PELO TITULAR".
void Writer::CompanyHeading(bool dependants) {
  listed_ = 0;
  NextPitch(true);
  out_.Write(std::string("RENDIMENTOS TRIBUTAVEIS RECEBIDOS DE PESSOAS JURIDICAS PELO") +
             (dependants ? "S DEPENDENTES" : " TITULAR"));
  Next(0, div2_);
  Next(0, kCompanyTitles);
  Next(0, div2_);
}

// The five sums pair by index with the five title words, and each value is placed so it ends under
// its word.
void Writer::CompanyTotals(std::string_view label) {
  static constexpr std::string_view kWords[] = {"RENDIMENTO", "CONTR.PREVID.", "IMPOSTO NA FONTE",
                                                "13ro SALARIO", "IRRF 13ro"};
  Next(0, label);
  for (size_t i = 0; i < company.sums.size(); ++i) {
    At(ColumnUnder(kCompanyTitles, kWords[i]), Money(company.sums[i]));
  }
}

void Writer::DependantsHeading() {
  listed_ = 0;
  Next(0, "DEPENDENTES ");
  Next(0, div1_);
  Next(0, "CODIGO NOME                                      NASCIMENTO CPF");
  Next(0, div1_);
}

void Writer::AlimonyHeading() {
  listed_ = 0;
  Next(0, "ALIMENTANDOS");
  Next(0, div1_);
  Next(0, "NOME                                     RESIDENTE NASCIMENTO CPF");
  Next(0, div1_);
}

// The two date titles sit four columns right of their value columns.
void Writer::AssetsHeading() {
  listed_ = 0;
  Next(0, "DECLARACAO DE BENS E DIREITOS");
  Next(0, div1_);
  Next(55, "SITUACAO EM");
  Next(0, "ITEM CODIGO");
  At(14, "DISCRIMINACAO");
  At(kValueCol2 + 4, "31/12/2018");
  At(kValueCol + 4, "31/12/2019");
  Next(0, div1_);
}

void Writer::DebtsHeading() {
  listed_ = 0;
  Next(0, "DIVIDAS E ONUS REAIS");
  Next(0, div1_);
  Next(38, "SITUACAO EM         -----------------");
  Next(0, "ITEM CODIGO");
  At(14, "DISCRIMINACAO");
  At(38, "31/12/2018");
  At(kValueCol2 + 4, "31/12/2019");
  At(kValueCol + 2, "Pagos no Ano");
  Next(0, div1_);
}

void Writer::PaymentsHeading() {
  listed_ = 0;
  NextPitch(true);
  out_.Write("PAGAMENTOS E DOACOES EFETUADOS ");
  Next(0, div2_);
  Next(0, kPaymentTitles);
  Next(0, div2_);
}

}  // namespace dodu::print::folha
