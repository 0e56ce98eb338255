// Stage 2: the income lines (table 02), all on screen 1 (legal entities and
// accumulated income) or screen 2 (income from individuals).
#include <string>

#include "housekeeping/checks.h"
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"

namespace dodu::housekeeping {
namespace {

using core::Decimal;
using field::Fields;

// How a line of a legal entity is shown: its list and the words after a code.
struct LineKind {
  // The option of every finding for the line: CheckIncome passes 11 for a J line, 13 for a D line,
  // and 12 or 14 for an A line depending on whether I1_8 is filled.
  int option;
  // Appended to most texts so one message tells apart the holder's, the dependant's and the
  // accumulated lines; the unnamed-field findings put it after the text instead of before it.
  const char* suffix;
  int shift;  // the dependants' list has its columns one further right
};

// A value of exactly 0.01 (a placeholder left behind): code 83.
struct CentRow {
  const char* field;
  const char* text;
  bool named;  // the payer's name follows the text
  // Column of the finding before LineKind::shift is added, so I1_4 lands on column 3 for a D line.
  int column;
};
// Each row is checked on its own, so a line with 0.01 in three of these fields gets three findings
// 83.
constexpr CentRow kCentRows[] = {
    {"I1_4", " o Rend. Tributado - ", true, 2},
    {"I1_15", " o Lucro distribuido - ", true, 11},
    {"I1_16", " o rend. do socio - ", true, 16},
    {"I1_17", " o rendimento da aposentadoria maior de 65 anos", false, 12},
    {"I1_18", " o rendimento da aposentadoria por molestia", false, 13},
    {"I1_32", " o Juros capital - ", true, 27},
    {"I1_33", " a Particao nos Lucros - ", true, 28},
    {"I1_37", " o rend. da Poupanca - ", true, 14},
    {"I1_38", " o rend. da Aplicacao - ", true, 15},
};

// A filled value without the payer's name: code 81 (column 1).
struct FieldText {
  const char* field;
  const char* text;
};
// Used only when I1_2 is empty: each filled field yields its own 81, e.g. I1_4 and I1_37 both
// filled give two findings.
constexpr FieldText kUnnamedRows[] = {
    {"I1_4", " Pagadora Pessoa Juridica "},
    {"I1_9", " Outros Isento "},
    {"I1_14", " da incorporacao de Reservas"},
    {"I1_15", " da distribuicao de lucros/Divendos"},
    {"I1_16", " do socio ou titular da empresa"},
    {"I1_17", " da aposentadoria maior 65 anos"},
    {"I1_18", " da aposentadoria por molestia"},
    {"I1_23", " ou nome do doador/Espolio"},
    {"I1_24", " bolsa medico"},
    {"I1_29", " Bolsa de Estudo"},
    {"I1_30", " Indenizacoes"},
    {"I1_31", " Imposto compensado"},
    {"I1_32", " Juros capital "},
    {"I1_33", " Participacao Lucro"},
    {"I1_34", " Outros tributado"},
    {"I1_37", " Poupanca "},
    {"I1_38", " Aplicacao "},
};

// A filled value without the payer's CNPJ/CPF: code 84 (column 7). The first
// row stands for either of its fields.
struct UnidentifiedRow {
  const char* field;
  const char* other;  // a second field the row also stands for, or nullptr
  const char* text;
};
// Used only when I1_3 is empty. A filled I1_15 matches both the first row and its own row, giving
// two findings 84.
constexpr UnidentifiedRow kUnidentifiedRows[] = {
    {"I1_4", "I1_15", "- rendimento Pessoa Juridica"},
    {"I1_14", nullptr, "- Incorporacao do capital"},
    {"I1_15", nullptr, "- Lucro Real"},
    {"I1_16", nullptr, "- Socio/titular de ME/EPP"},
    {"I1_17", nullptr, "- aposen. maior de 65 anos"},
    {"I1_18", nullptr, "- aposentadoria por molestia"},
    {"I1_23", nullptr, "- na doacao/heranca recebida"},
    {"I1_24", nullptr, "- na bolsa de medico residente"},
    {"I1_29", nullptr, "- Bolsa de Estudo"},
    {"I1_30", nullptr, "- Indenizacoes"},
    {"I1_31", nullptr, "- Imposto compensado"},
    {"I1_32", nullptr, "- Juros capital "},
    {"I1_33", nullptr, "- Participacao Lucro"},
    {"I1_34", nullptr, "- Outros Tributado"},
    {"I1_37", nullptr, "- Poupanca "},
    {"I1_38", nullptr, "- Aplicacao "},
};

// The value columns of a line: a named payer with all of them zero is code 26.
constexpr const char* kValueFields[] = {
    "I1_4",  "I1_7",  "I1_9",  "I1_10", "I1_12", "I1_13", "I1_14", "I1_15", "I1_16",
    "I1_17", "I1_18", "I1_19", "I1_20", "I1_23", "I1_24", "I1_25", "I1_26", "I1_27",
    "I1_28", "I1_29", "I1_30", "I1_31", "I1_32", "I1_33", "I1_34", "I1_37", "I1_38",
};

// The occupations (CDPRO) whose non-salaried income must name the payer's CPF.
constexpr const char* kOccupationsNamingPayers[] = {"225", "226", "229", "241", "255"};

// The scaled integer 1 at two decimals, i.e. 0.01, compared with == against each CentRow field.
const Decimal kCent = Decimal::FromScaled(1, 2);

// Any nonzero amount counts, negative ones included.
bool Filled(const Fields& r, const char* field) { return !r.Num(field).IsZero(); }

// Appends every finding of one J, D or A line to `out`; the checks do not stop at the first hit,
// so one line can give many findings, in the order below.
void LegalEntityLine(const InputRow& row, const LineKind& kind, Findings& out) {
  const Fields r = field::Row(row);
  // Cut to 40 characters for the texts; whether it is empty decides between the 81 and 26 checks
  // below.
  const std::string name = field::Head(r.Text("I1_2"), 40);
  const std::string sfx = kind.suffix;
  // Every finding goes on screen 1 with the row's record number. Column 0 stays 0, and any other
  // column moves by shift: column 24 becomes 25 on a D line.
  auto add = [&](int code, std::string suffix, int column) {
    out.push_back(rows::At(code, std::move(suffix), 1, kind.option,
                           column == 0 ? 0 : column + kind.shift, static_cast<int>(row.recno)));
  };
  // Both 82 checks can fire on one line, each at column 24.
  if (r.Blank("I1_35")) {
    if (Filled(r, "I1_9")) add(82, sfx + " Outros isento da - " + name, 24);
    if (Filled(r, "I1_34")) add(82, sfx + " Outros Tributado - " + name, 24);
  }
  for (const CentRow& c : kCentRows) {
    if (r.Num(c.field) == kCent) add(83, sfx + c.text + (c.named ? name : ""), c.column);
  }
  // This finding has no column, so its position ignores the shift.
  if (Filled(r, "I1_4") && Filled(r, "I1_18"))
    add(99, "Nao pode colocar na mesma linha rend. tributavel e aposen. Molestia", 0);
  // With no name, each filled value gets 81. With a name, the line is reported as 26 only when all
  // 27 value fields are zero. A named line therefore never gets 81, and an unnamed all-zero line
  // gets neither.
  if (name.empty()) {
    for (const FieldText& u : kUnnamedRows) {
      if (Filled(r, u.field)) add(81, u.text + sfx, 1);
    }
  } else {
    bool any = false;
    for (const char* f : kValueFields) any = any || Filled(r, f);
    if (!any) add(26, sfx + " - " + name, 1);
  }
  const std::string id = r.Text("I1_3");
  if (id.empty()) {
    for (const UnidentifiedRow& u : kUnidentifiedRows) {
      if (Filled(r, u.field) || (u.other != nullptr && Filled(r, u.other)))
        add(84, sfx + u.text, 7);
    }
  }
  // Skipped when I1_18 is filled. For example, I1_4 = 1000 and I1_5 = 1200 give 14 at column 4, or
  // 5 on a D line.
  if (!Filled(r, "I1_18") && r.Num("I1_5") > r.Num("I1_4")) add(14, sfx, 4);
  const std::string type = r.Text("I1_1");
  // This check can fire only for D lines, since only those have type D.
  if (type == "D" && r.Blank("I1_8")) add(45, "", 0);
  // An id shorter than 18 characters, such as a bare 14-digit one, gives 74 whenever I1_15 is
  // filled.
  if (Filled(r, "I1_15") && !id.empty() && id.size() < 18) add(74, "", 6);
  if (type == "A") {
    const std::string aa = r.Text("TIPOCR");
    // An A line needs TIPOCR: empty gives 83, and "N" with I1_21 zero gives 75.
    if (aa.empty()) add(83, " com S ou N o campo AA/EF no acumulado", 8);
    if (aa == "N" && r.Num("I1_21").IsZero()) add(75, "", 7);
  }
}

// Only digits: a CPF typed with its punctuation compares with a bare one.
std::string Digits(const std::string& s) {
  // Keeps only ASCII digits: "123.456.789-09" becomes "12345678909".
  std::string d;
  for (char c : s) {
    if (c >= '0' && c <= '9') d.push_back(c);
  }
  return d;
}

// Checks one F line. `n` is its 1-based count among the holder's or the dependants' F lines, shown
// as " - Linha n". Findings go on screen 2 under option 21 for the holder or 22 for a dependant.
void IndividualLine(const InputRow& row, int n, bool holder, bool occupation_names_payers,
                    const std::string& taxpayer, Findings& out) {
  const Fields r = field::Row(row);
  const int option = holder ? 21 : 22;
  const std::string line = " - Linha " + std::to_string(n);
  const std::string payer = Digits(r.Text("I1_3"));
  const std::string beneficiary = Digits(r.Text("I1_40"));
  auto add = [&](int code, std::string suffix, int column) {
    out.push_back(
        rows::At(code, std::move(suffix), 2, option, column, static_cast<int>(row.recno)));
  };
  // All four conditions are needed: a T line with an amount, no payer id, and an occupation from
  // kOccupationsNamingPayers.
  if (r.Text("I1_41") == "T" && Filled(r, "I1_4") && payer.empty() && occupation_names_payers)
    add(83, " CPF do pagador no rendimento nao Assalariado" + line, 8);
  // Empty ids are skipped so that two blank ids never count as the same person.
  if (!payer.empty() && payer == taxpayer)
    add(99, "O pagador nao pode ser do proprio contribuinte" + line, 0);
  if (!beneficiary.empty() && beneficiary == taxpayer)
    add(99, "O Beneficiario nao pode ser o proprio contribuinte" + line, 0);
  if (!payer.empty() && payer == beneficiary)
    add(99, "O Beneficiario nao pode ser o proprio pagador" + line, 0);
}

}  // namespace

// Walks the income rows in order and dispatches on I1_1. Other types, such as P, are not checked
// here.
Findings CheckIncome(const CheckInput& in) {
  const Fields d = field::Declaration(in);
  const std::string taxpayer = Digits(d.Text("CPF"));
  bool names_payers = false;
  // True when CDPRO's text equals one of the listed codes exactly.
  for (const char* code : kOccupationsNamingPayers) names_payers = names_payers || d.Text("CDPRO") == code;
  Findings out;
  int holder_lines = 0, dependant_lines = 0;
  for (const InputRow& row : in.income) {
    const Fields r = field::Row(row);
    const std::string type = r.Text("I1_1");
    const bool dependant = !r.Blank("I1_8");
    if (type == "J") {
      LegalEntityLine(row, {11, " (Tit.)", 0}, out);
    } else if (type == "D") {
      LegalEntityLine(row, {13, " (Dep.)", 1}, out);
    } else if (type == "A") {
      LegalEntityLine(row, {dependant ? 14 : 12, " Acumulado", 0}, out);
    } else if (type == "F") {
      const int n = dependant ? ++dependant_lines : ++holder_lines;
      IndividualLine(row, n, !dependant, names_payers, taxpayer, out);
    }
  }
  return out;
}

}  // namespace dodu::housekeeping
