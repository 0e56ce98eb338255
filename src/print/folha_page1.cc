// Page 1 of the declaration printout: identification, people, company income
// and the monthly table of income from individuals and from abroad.
#include <array>

#include "core/id_format.h"
#include "core/picture.h"
#include "print/folha_writer.h"

namespace dodu::print::folha {
namespace {

// Pair2 puts its second pair here unless the first pair already reaches this column; in that case
// it goes one column past the end of the first pair.
constexpr int kSecondCol = 40;

// A blank date prints as empty text, not as a formatted blank date.
std::string DateText(const core::Date& d) { return d.IsBlank() ? "" : d.ToDmy(); }

std::string YesNo(bool yes) { return yes ? "SIM" : "NAO"; }

// "Label value" on the row below; a second pair at column 40 of the same row.
// A label and its value on one row; a value too long for the 79 columns of
// the page goes on in the next rows under its start, broken between words.
void Pair(Writer& w, const std::string& label, const std::string& value) {
  constexpr size_t kWidth = 79;
  // Continuation rows start with indent blanks, so the wrapped text lines up under the first
  // character of the value.
  const size_t indent = label.size() + 1;
  std::string line = label + " " + value;
  // Example: with the label "Endereco:" the indent is 10. A 100-character line is cut at its last
  // blank at or before index 79, and the rest is written again behind 10 blanks until it fits.
  while (line.size() > kWidth) {
    size_t cut = line.rfind(' ', kWidth);
    // With no blank, or only a blank inside the label, the line is cut hard at 79 columns so that
    // each pass makes progress.
    if (cut == std::string::npos || cut <= indent) cut = kWidth;
    w.Next(0, line.substr(0, cut));
    size_t next = cut;
    while (next < line.size() && line[next] == ' ') ++next;
    line = std::string(indent, ' ') + line.substr(next);
  }
  w.Next(0, line);
}
void Pair2(Writer& w, const std::string& l1, const std::string& v1, const std::string& l2,
           const std::string& v2) {
  w.Next(0, l1 + " " + v1);
  // col() is read after the first pair is written, so a first pair longer than 39 columns pushes
  // the second pair right instead of being overwritten.
  w.At(std::max(kSecondCol, w.out().col() + 1), l2 + " " + v2);
}

// Right-aligned in `width` characters, as the numeric-looking text fields are typed.
std::string RightIn(const std::string& s, size_t width) {
  const std::string t = Trim(s);
  // Text at least `width` long comes back trimmed but is never shortened.
  return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

std::string PhoneWithArea(const std::string& ddd, const std::string& number) {
  // An empty number prints nothing, even when an area code is present. Otherwise the area code is
  // right-aligned in 4 columns and the number in 9 before the pictures are applied.
  if (Trim(number).empty()) return {};
  return core::Transform(RightIn(ddd, 4), "@r (##99)") + " " +
         core::Transform(RightIn(number, 9), "@R #9999-9999");
}

void EstateIdentification(Writer& w) {
  w.Next(0, w.Div1());
  w.Next(0, "ESPOLIO");
  w.Next(0, "INDENTIFICACAO DO INTERESSADO COMO PODERES DE INVENTARIANTE");
  // The administrator's CPF, name and address use the same variables as the exit section below;
  // only the headings differ.
  Pair(w, "CPF:", Document(w.Text("CPFINVENT")));
  Pair(w, "Nome:", Trim(w.Text("NOMINVENT")));
  Pair(w, "Endereco:", Trim(w.Text("ENDINVENT")));
  // DECJUDI chooses between the court-decision data and the public-deed data.
  if (w.Flag("DECJUDI")) {
    w.Next(0, "INFORMACOES SOBRE A DECISAO JUDICIAL");
    Pair(w, "Numero do processo:", Trim(w.Text("NROPROCES")));
    Pair2(w, "Comarca:", Trim(w.Text("COMARCA")), "Vara civil:", Trim(w.Text("VARACIVIL")));
    Pair2(w, "UF:", Trim(w.Text("UFPROCES")), "Data da decisao:",
          DateText(w.DateVar("DATAPARTI")));
    Pair(w, "Data do transito em Julgado:", DateText(w.DateVar("DATADECIS")));
  } else {
    w.Next(0, "INFORMACOES SOBRE A ESCRITURA PUBLICA");
    Pair2(w, "CNPJ do Cartorio:", Document(w.Text("CNPJCARTO")), "Data da lavratura:",
          DateText(w.DateVar("DATALAVRA")));
    Pair(w, "Nome do Cartorio:", Trim(w.Text("NOMECARTO")));
    Pair2(w, "Livro:", core::Transform(w.Num("LIVRCARTO"), "@Z 9999999"), "Folha:",
          core::Transform(w.Num("FOLHCARTO"), "@Z 9999999"));
    // The deed's UF reads UFPROCES, the same variable as the UF of the court case.
    Pair2(w, "Municipio:", Trim(w.Text("MUNICARTO")), "UF:", Trim(w.Text("UFPROCES")));
  }
}

void ExitIdentification(Writer& w) {
  w.Next(0, w.Div1());
  w.Next(0, "SAIDA");
  w.Next(0, "INDENTIFICACAO DO PROCURADOR");
  Pair(w, "CPF:", Document(w.Text("CPFINVENT")));
  Pair(w, "Nome:", Trim(w.Text("NOMINVENT")));
  Pair(w, "Endereco:", Trim(w.Text("ENDINVENT")));
  Pair(w, "Data da caracterizacao da condicao de nao residente",
       DateText(w.DateVar("DATASAIDA")));
  Pair(w, "Data da caracterizacao da condicao de residente no pais",
       DateText(w.DateVar("DATADECIS")));
}

// The monthly table of one person (table 12 row): months 1..12 and the totals.
void MonthlyTable(Writer& w, const VariableMap& row, bool dependant) {
  static constexpr const char* kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                            "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
  // Kinds 1 to 5 of the row: individuals, abroad, cash book, deductions, tax paid.
  static constexpr int kCols[] = {6, 18, 30, 42, 54};
  // 19 is the number of rows the table fills for a dependant: five heading rows, twelve months, a
  // rule and the totals.
  w.PulaPag(19);
  w.Next(0, "RENDIMENTOS TRIBUTAVEIS RECEBIDO DE P. FISICAS E EXTERIOR PELO" +
                std::string(dependant ? "S DEPENDENTES" : " TITULAR"));
  if (dependant) w.Next(0, "Rendimentos do dependente CPF " + Document(TextOf(row, "CPFDEPEN")));
  w.Next(0, w.Div1());
  w.Next(0, dependant ? "  MES  PES. FISICA  EXTERIOR   LIVRO CAIXA DEP+PRE+PEN   LEAO PAGO"
                      : "  MES  PES. FISICA  EXTERIOR   LIVRO CAIXA PREVIDENCIA   LEAO PAGO");
  w.Next(0, w.Div1());
  // One running total for each of the five kinds, summed over the twelve months and printed on the
  // TOTAIS row.
  std::array<Decimal, 5> totals{};
  for (int m = 1; m <= 12; ++m) {
    w.Next(2, kMonths[m - 1]);
    for (int k = 1; k <= 5; ++k) {
      // The variable name is I2_ followed by the kind and a two-digit month: kind 3 in month 7
      // reads I2_307, and in month 11 it reads I2_311.
      const std::string name = "I2_" + std::to_string(k) + (m < 10 ? "0" : "") + std::to_string(m);
      const Decimal v = NumOf(row, name);
      totals[k - 1] += v;
      w.At(kCols[k - 1], core::Transform(v, "@Ez 9999,999.99"));
    }
  }
  w.Next(0, w.Div1());
  w.Next(0, "TOTAIS");
  for (int k = 0; k < 5; ++k) w.At(kCols[k], core::Transform(totals[k], "@Ez 9999,999.99"));
}

// Returns true at the first nonzero of the 60 monthly values. Quadro2 uses it to leave out rows
// with nothing to print.
bool HasMonthlyValues(const VariableMap& row) {
  for (int m = 1; m <= 12; ++m) {
    for (int k = 1; k <= 5; ++k) {
      const std::string name = "I2_" + std::to_string(k) + (m < 10 ? "0" : "") + std::to_string(m);
      if (!NumOf(row, name).IsZero()) return true;
    }
  }
  return false;
}

// One block of company income (kind "J" holder, "D" dependants).
void CompanyBlock(Writer& w, bool dependants) {
  static constexpr std::string_view kWords[] = {"RENDIMENTO", "CONTR.PREVID.", "IMPOSTO NA FONTE",
                                                "13ro SALARIO", "IRRF 13ro"};
  static constexpr const char* kFields[] = {"I1_4", "I1_6", "I1_5", "I1_7", "I1_39"};
  // Only rows of table 2 whose trimmed I1_1 equals this kind feed the block.
  const std::string kind = dependants ? "D" : "J";
  const bool official = w.Official();
  std::vector<const VariableMap*> sources;
  for (const VariableMap& r : w.data().Rows(2)) {
    if (Trim(TextOf(r, "I1_1")) != kind) continue;
    bool any = false;
    // A source has values when any of its five printed fields is nonzero.
    for (const char* f : kFields) any = any || !NumOf(r, f).IsZero();
    // The office layout leaves out sources without values unless asked.
    if (!official && !any && !w.options().print_empty_sources) continue;
    sources.push_back(&r);
  }
  // The office layout prints nothing for a block without sources.
  if (sources.empty() && !official) return;
  // The heading, a first source and the closing rule and totals.
  w.PulaPag(8);
  // The sums live in the writer's company state, which outlasts one block, so they are reset
  // before each block.
  w.company = {};
  w.company.dependants = dependants;
  w.CompanyHeading(dependants);
  // Only the official layout can reach this point with no sources. It still gets the heading and
  // "Sem informacoes", and the pitch is restored as on the normal path.
  if (sources.empty()) {
    w.Next(0, "Sem informacoes");
    w.out().Pitch(false);
    return;
  }
  for (const VariableMap* r : sources) {
    // Asks room for the source's two rows, the name with its values and the CNPJ row.
    w.Room(kCompanyIncome, 2);
    w.Next(0, Fit(TextOf(*r, "I1_2"), 40));
    // kFields and kWords pair by index, so I1_5 (tax at source) goes under "IMPOSTO NA FONTE", the
    // third title, even though it is named before I1_6.
    for (size_t i = 0; i < 5; ++i) {
      const Decimal v = NumOf(*r, kFields[i]);
      w.company.sums[i] += v;
      w.At(ColumnUnder(Writer::kCompanyTitles, kWords[i]), Money(v));
    }
    w.Next(7, "CNPJ/CPF: " + Document(TextOf(*r, "I1_3")));
    if (dependants) w.At(50, "CPF do dependente: " + Document(TextOf(*r, "I1_8")));
  }
  w.Next(0, w.Div2());
  w.CompanyTotals("TOTAIS");
  w.out().Pitch(false);
}

}  // namespace

void Identifica(Writer& w) {
  w.Next(0, "IDENTIFICACAO DO CONTRIBUINTE");
  w.Next(0, w.Div1());
  Pair(w, "CPF:", core::Transform(Trim(w.Text("CPF")), core::kCpfPicture));
  Pair(w, "Nome:", Trim(w.Text("NOMECONTR")));
  Pair2(w, "Status:",
        core::Transform(w.Num("ESTATUS"), "99") + " " + Trim(w.options().status_text),
        "Data de nascimento:", DateText(w.DateVar("NASCIMENTO")));
  Pair2(w, "Titulo Eleitoral:", core::Transform(Trim(w.Text("TITULO")), "@R !!!!!!!!!!!-!!"),
        "Houve mudanca de endereco?", YesNo(w.Flag("NOVOEND")));
  // The outer Trim drops the leading blank left when the street type is empty.
  std::string street = Trim(Trim(w.Text("TIPOEND")) + " " + Trim(w.Text("ENDERECO")));
  // The house number is added after a comma only when it is present.
  if (!Trim(w.Text("NUMERO")).empty()) street += "," + Trim(w.Text("NUMERO"));
  Pair(w, "Endereco:", street);
  Pair2(w, "Complemento:", Trim(w.Text("COMPLEM")), "Bairro/Distrito:", Trim(w.Text("BAIRRO")));
  if (w.Flag("EXTERIOR")) {
    Pair2(w, "Pais:", Trim(w.Text("CODPAIS")), "Cod. Ext:", Trim(w.Text("CODEMB")));
  } else {
    Pair2(w, "Municipio:", Trim(w.Text("MUNICIPIO")), "UF:", Trim(w.Text("UF")));
  }
  // TiraPonto is applied to the CEP before the picture is used.
  Pair2(w, "CEP:", core::Transform(core::TiraPonto(w.Text("CEP")), "@r 99999-999"), "Telefone:",
        PhoneWithArea(w.Text("DDDTEL"), w.Text("TELEFO")));
  // The mobile number uses the same DDDTEL area code as the landline.
  Pair(w, "DDD/Celular:", PhoneWithArea(w.Text("DDDTEL"), w.Text("TELCELU")));
  Pair(w, "Correio Eletronico(e-mail):", Trim(w.Text("EMAIL")));
  Pair(w, "Natureza da ocupacao:", Trim(w.Text("CODAT")) + " " + Trim(w.Text("DESCRAT")));
  Pair(w, "Ocupacao principal:", Trim(w.Text("CDPRO")) + " " + Trim(w.Text("OCUPACAO")));
  Pair2(w, "Registro Profissional:", Trim(w.Text("REGPROF")), "Nit/Pis/Pasep:",
        Trim(w.Text("NIT_TIT")));
  // A final estate shows the co-owner's CPF in place of the spouse's.
  if (w.FinalEstate()) {
    Pair(w, "CPF do Meeiro:", Document(w.Text("CPFCOMPA")));
  } else {
    Pair(w, "  CPF conjuge:", Document(w.Text("CPFCONJU")));
  }
  if (w.Flag("RETIFICA")) {
    Pair2(w, "Retificadora?", "SIM", "Numero do recibo da declaracao anterior:",
          core::Transform(Trim(w.Text("NRORECIBO")), "@R 99.99.99.99.99-99"));
  } else {
    Pair(w, "Retificadora?", "NAO");
  }
  Pair(w, "Numero do ultimo recibo de 2019:", Trim(w.Text("RECIBOANT")));
  Pair(w, "Numero do recibo de 2020:", Trim(w.Text("RECIBOATU")));
  // Bank data and the automatic-debit choice print only outside the simplified model.
  if (!w.Simplified()) {
    Pair2(w, "Banco:", core::Transform(Trim(w.Text("BANCO")), "@R ###"), "Agencia:",
          core::Transform(Trim(w.Text("AGENCIA")), "@R #####-#"));
    Pair2(w, "Conta:", core::Transform(Trim(w.Text("CONTACO")), "@R !!!!!!!!!!!!!-!!"),
          "Deb. Automatico", YesNo(w.Flag("DEBITAUT")));
  }
  // The two tests are independent, so a declaration for which both hold gets both sections.
  if (w.FinalEstate()) EstateIdentification(w);
  if (w.Exit()) ExitIdentification(w);
}

void ListaDepen(Writer& w) {
  // Table 3 is read in three passes: dependants (codes below 98), alimony recipients (98 and 99)
  // and heirs (100 and above).
  const auto& people = w.data().Rows(3);
  w.PulaPag(6);
  w.DependantsHeading();
  bool any = false;
  for (const VariableMap& p : people) {
    const int code = IntOf(p, "CODIDEPEN");
    if (code >= 98) continue;
    any = true;
    w.Room(kDependants, 1);
    w.Next(0, core::Transform(NumOf(p, "CODIDEPEN"), "999"));
    w.At(7, Fit(TextOf(p, "NOMEDEPEN"), 41));
    w.At(50, DateText(DateOf(p, "DATADEPEN")));
    w.At(61, Document(TextOf(p, "CPFDEPEN")));
  }
  if (!any) w.Next(0, "Sem informacoes");

  w.PulaPag(6);
  w.AlimonyHeading();
  any = false;
  for (const VariableMap& p : people) {
    const int code = IntOf(p, "CODIDEPEN");
    if (code != 98 && code != 99) continue;
    any = true;
    w.Room(kAlimony, 1);
    w.Next(0, Fit(TextOf(p, "NOMEDEPEN"), 41));
    // 99 lives in Brazil, 98 abroad.
    w.At(44, YesNo(code == 99));
    w.At(51, DateText(DateOf(p, "DATADEPEN")));
    w.At(62, Document(TextOf(p, "CPFDEPEN")));
  }
  if (!any) w.Next(0, "Sem informacoes");

  // The heirs list exists only for a final estate.
  if (!w.FinalEstate()) return;
  w.PulaPag(6);
  w.Next(0, "HERDEIROS");
  w.Next(0, w.Div1());
  w.Next(0, "CPF/CNPJ            NOME");
  w.Next(0, w.Div1());
  any = false;
  for (const VariableMap& p : people) {
    if (IntOf(p, "CODIDEPEN") < 100) continue;
    any = true;
    w.RoomUnder("HERDEIROS", 1);
    w.Next(0, Document(TextOf(p, "CPFHERDE")));
    w.At(20, Trim(TextOf(p, "NOMEDEPEN")));
  }
  if (!any) w.Next(0, "Sem informacoes");
}

void TribuPj0(Writer& w) {
  // The holder's block comes first, then the dependants' block, each with its own reset totals.
  CompanyBlock(w, false);
  CompanyBlock(w, true);
}

void Quadro2(Writer& w) {
  const VariableMap* holder = nullptr;
  std::vector<const VariableMap*> dependants;
  // Only the first row without CPFDEPEN counts as the holder; later rows like it are ignored. Rows
  // with a CPFDEPEN are kept only when they have monthly values.
  for (const VariableMap& r : w.data().Rows(12)) {
    if (Trim(TextOf(r, "CPFDEPEN")).empty()) {
      if (holder == nullptr) holder = &r;
    } else if (HasMonthlyValues(r)) {
      dependants.push_back(&r);
    }
  }
  const bool holder_values = holder != nullptr && HasMonthlyValues(*holder);
  // With holder values only the holder's table prints, even when dependants also have values. The
  // dependants' tables print only when the holder has none.
  if (holder_values) {
    MonthlyTable(w, *holder, false);
  } else if (!dependants.empty()) {
    for (const VariableMap* d : dependants) MonthlyTable(w, *d, true);
  } else if (w.Official()) {
    w.PulaPag(5);
    w.Next(0, "RENDIMENTOS TRIBUTAVEIS RECEBIDO DE P. FISICAS E EXTERIOR PELO TITULAR");
    w.Next(0, "Sem Informacoes");
  }
}

void Page1(Writer& w) {
  w.FreshPage();
  w.Header(kNoSection);
  Identifica(w);
  ListaDepen(w);
  TribuPj0(w);
  Quadro2(w);
  // In whole-declaration mode the page is left open, so Page2 may continue on the same sheet.
  if (!w.options().Whole()) w.EndPage();
}

}  // namespace dodu::print::folha
