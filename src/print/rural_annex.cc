/*
 * Prints the rural-activity annex for Brazil or for abroad. The first part holds the properties,
 * the monthly receipts and expenses (or the per-country results abroad) and the computation of the
 * result; the condensed second part holds herd movement, assets and debts. Annex takes the
 * activity record from table 15 and the properties, assets and debts from tables 16, 17 and 18,
 * keeping only rows whose ATV_BRASIL matches the chosen place. Sections write relative to the
 * output's current row, and Room opens a new sheet with the header and the section's heading when
 * the next rows would pass lines_per_page. RuralAnnex chooses the parts; RuralMonthsSummary prints
 * just the Brazil monthly table.
 */
#include "print/rural_annex.h"

#include <cstdio>
#include <vector>

#include "core/codepage.h"
#include "core/picture.h"
#include "print/folha_writer.h"
#include "print/letter_template.h"
#include "tax/rural.h"

namespace dodu::print {
namespace {

using folha::Document;
using folha::Fit;
using folha::IntOf;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

constexpr char kHerdPicture[] = "@EZ 999,999.99";
constexpr char kAreaPicture[] = "@E 999,999.99";
constexpr char kSharePicture[] = "@E 999.99";
// Widths at which asset and debt descriptions wrap onto further lines; debts wrap narrower because
// two value columns follow.
constexpr int kAssetWrap = 107;
constexpr int kDebtWrap = 96;
constexpr int kAssetValueCol = 116;
constexpr int kDebtPreviousCol = 101;
constexpr int kDebtCurrentCol = 116;
// Columns of the herd figures; kHerdCols[5] receives the final stock.
constexpr int kHerdCols[] = {28, 47, 66, 85, 104, 123};

constexpr const char* kMonthNames[] = {"JANEIRO", "FEVEREIRO", "MARCO",    "ABRIL",
                                   "MAIO",    "JUNHO",     "JULHO",    "AGOSTO",
                                   "SETEMBRO", "OUTUBRO",  "NOVEMBRO", "DEZEMBRO"};

constexpr const char* kConditions[] = {
    "1 = Proprietario Unico/Posseiro  ", "2 = Condomino                    ",
    "3 = Parceiro                     ", "4 = Arrendatario                 ",
    "5 = Propriedade em Comum do Casal", "6 = Outros                       "};

struct Activity {
  int code;
  const char* text;
};
// Looked up by code rather than by position, because the codes are not contiguous (17 is followed
// by 99).
constexpr Activity kActivities[] = {
    {10, "10 = Agricultura - Cultivo do solo         "},
    {11, "11 = Pecu\xa0ria    - Cria\x87\xc6o/Engorda animais "},
    {12, "12 = Ext./explora\x87\xc6o vegetal e animal      "},
    {13, "13 = Explora\x87\xc6o (api,avi,cuni,pisci)cultura"},
    {14, "14 = Cultura de pequenos animais           "},
    {15, "15 = Captura e venda in natura do pescado  "},
    {16, "16 = Transf.produtos agricolas ou pecuarios"},
    {17, "17 = Cultivo de florestas.                 "},
    {99, "99 = Outras                                "}};

constexpr const char* kThirdConditions[] = {"1=Condomino ", "2=Arrendador", "3=Parceiro  ",
                                            "4=Comodante ", "5=Outros    "};

constexpr const char* kHerdNames[] = {"BOVINOS/BUFALINOS", "SUINOS           ",
                                      "CAPRINOS E OVINOS", "ASININOS E MUARES",
                                      "OUTROS           "};

constexpr char kPropertyTitles[] =
    "Nro.         Nome do Imovel Rural                                % Partipacao";
constexpr char kCondensedTitles[] =
    "CODIGO  PARTICIPACAO(%) COND. EXPLORACAO         NOME E LOCALIZACAO DO IMOVEL";
constexpr char kAbroadTitles[] =
    "CODIGO  NOME DO PAIS                         RECEITA BRUTA     DESPESAS CUSTEIO        "
    "RESULTADO   MOEDA ORIGINAL      RESULTADO US$";
constexpr char kHerdTitles[] =
    "     ESPECIE          ESTOQUE INICIAL     COMPRAS NO ANO    NASCIDOS NO ANO   CONSUMO E "
    "PERDAS      VENDAS NO ANO      ESTOQUE FINAL";
constexpr char kNoInformation[] = "Sem informacoes";

const char* ConditionText(int code) {
  // Codes 1..6 map to kConditions[code - 1]; any other code prints nothing.
  return code >= 1 && code <= 6 ? kConditions[code - 1] : "";
}

const char* ActivityText(int code) {
  for (const Activity& a : kActivities) {
    if (a.code == code) return a.text;
  }
  // An unknown activity code prints nothing.
  return "";
}

// A postcode as "99999-999".
std::string Postcode(int cep) {
  char t[16];
  // Restores leading zeros: 12345678 gives "12345-678" and 1000 gives "00001-000".
  std::snprintf(t, sizeof t, "%05d-%03d", cep / 1000, cep % 1000);
  return t;
}

std::string Picture(const core::Decimal& v, const char* picture) {
  return core::Transform(v, picture);
}

bool OfPlace(const core::VariableMap& row, bool brazil) {
  // A row whose trimmed ATV_BRASIL is neither "S" nor "N" belongs to neither place.
  return Trim(TextOf(row, "ATV_BRASIL")) == (brazil ? "S" : "N");
}

// The pointers refer to d's rows and stay valid only while d lives unchanged.
std::vector<const core::VariableMap*> RowsOf(const DeclarationData& d, int table, bool brazil) {
  std::vector<const core::VariableMap*> rows;
  for (const core::VariableMap& r : d.Rows(table)) {
    if (OfPlace(r, brazil)) rows.push_back(&r);
  }
  return rows;
}

class Annex {
 public:
  Annex(PrintOutput& out, const DeclarationData& d, bool brazil, const RuralAnnexOptions& o)
      : out_(out), d_(d), brazil_(brazil), o_(o) {
    // Only the first record of the place is used; with none, the first part and the summary print
    // nothing, and the second part prints herd rows of zero.
    std::vector<const core::VariableMap*> records = RowsOf(d, 15, brazil);
    record_ = records.empty() ? nullptr : records.front();
  }

  void FirstPart() {
    if (record_ == nullptr) return;
    Header(false);
    Say(1, 0, "DADOS E IDENTIFICACAO DA ATIVIDADE E DO IMOVEL EXPLORADO");
    const std::vector<const core::VariableMap*> properties = RowsOf(d_, 16, brazil_);
    // In Brazil, digital-ledger declarations get a full block per property and others get the
    // condensed table; abroad, the properties feed the country table instead.
    if (brazil_ && IntOf(*record_, "TIPO_LANCA") == tax::kLedgerDigital) {
      for (const core::VariableMap* p : properties) PropertyBlock(*p);
    } else if (brazil_) {
      PropertyTable(properties);
    }
    if (brazil_) {
      Months();
    } else {
      Countries(properties);
    }
    Result();
    out_.Eject();
  }

  void Summary() {
    if (record_ == nullptr) return;
    Header(false);
    Months();
    out_.Eject();
  }

  void SecondPart() {
    Header(true);
    Herd();
    Assets();
    Debts();
    out_.Pitch(false);
    out_.Eject();
  }

 private:
  // Writes at `down` rows below the current one.
  void Say(int down, int col, const std::string& text) { out_.Say(out_.row() + down, col, text); }

  void Header(bool condensed) {
    // Ejects only when something was written on the sheet, so a header never leaves a blank page.
    if (out_.row() > 0 || out_.col() > 0) out_.Eject();
    // The header is written at absolute rows 0..4, and later relative writes continue from its
    // last row.
    out_.MoveTo(0, 0);
    out_.Pitch(false);
    const core::VariableMap& v = d_.vars;
    out_.Say(0, 0, o_.lin_div1);
    out_.Say(1, 0, "Nome: " + Trim(TextOf(v, "NOMECONTR")));
    out_.Say(1, 59, "CPF: " + Document(TextOf(v, "CPF")));
    out_.Say(2, 0, "IMPOSTO DE RENDA - PESSOA FISICA");
    out_.Say(2, 45, std::string("ATIVIDADE RURAL - ") + (brazil_ ? "BRASIL" : "EXTERIOR"));
    out_.Say(3, 0, "EXERCICIO 2020 Ano-Calendario 2019");
    out_.Say(4, 0, o_.lin_div1);
    // The header itself is always in normal pitch; the requested pitch is set only after it.
    out_.Pitch(condensed);
  }

  // Room for `rows` more rows, or a new sheet with the header, the pitch
  // and `heading` again.
  void Room(int rows, bool condensed, const std::function<void()>& heading) {
    // With lines_per_page 60 and the output at row 50, 10 more rows fit (50 + 10 = 60), but 11
    // start a new sheet.
    if (out_.row() + rows <= o_.lines_per_page) return;
    Header(condensed);
    // Headings are callbacks so that a table continued on a new sheet repeats its column titles; a
    // null heading prints none.
    if (heading) heading();
  }

  void PropertyBlock(const core::VariableMap& p) {
    // A third participant is shown when a condition code or a name is present, and that takes two
    // more rows.
    const bool third = IntOf(p, "TIPO_CONTR") > 0 || !Trim(TextOf(p, "NOME_CONTR")).empty();
    Room(third ? 10 : 8, false, nullptr);
    Say(2, 0, kPropertyTitles);
    // Say moves down; the out_.Say calls at out_.row() that follow complete the same line.
    Say(1, 0, Fit(std::to_string(IntOf(p, "I2R_00")), 4));
    out_.Say(out_.row(), 13, Fit(Trim(TextOf(p, "I2R_01")), 54));
    out_.Say(out_.row(), 68, Picture(NumOf(p, "I2R_04"), kSharePicture));
    Say(1, 0, "End.");
    out_.Say(out_.row(), 5, Fit(Trim(TextOf(p, "I2R_06")), 55));
    out_.Say(out_.row(), 61, "Nr " + Trim(TextOf(p, "NUM_IMR")));
    out_.Say(out_.row(), 72, "UF: " + TextOf(p, "UF_IMR"));
    Say(1, 0, "Compl. " + Fit(Trim(TextOf(p, "COMP_IMR")), 50));
    out_.Say(out_.row(), 58, "Area " + Picture(NumOf(p, "I2R_02"), kAreaPicture) + " ha");
    Say(1, 0, "Cidade " + Fit(Trim(TextOf(p, "DISTR_IMR")), 30));
    const int cep = IntOf(p, "CEP_IMR");
    // A CEP of zero or below leaves only the label.
    out_.Say(out_.row(), 38, "CEP " + (cep > 0 ? Postcode(cep) : std::string()));
    out_.Say(out_.row(), 55, "Codigo " + Trim(TextOf(p, "CODM_IMR")));
    Say(1, 0, "Cafir " + Trim(TextOf(p, "I2R_03")));
    out_.Say(out_.row(), 22, "Caepf " + Trim(TextOf(p, "CAEPF")));
    out_.Say(out_.row(), 45, "Inscr. Estadual " + Trim(TextOf(p, "INSCR_ES")));
    Say(1, 0, ConditionText(IntOf(p, "I2R_05")));
    out_.Say(out_.row(), 36, ActivityText(IntOf(p, "I2R_07")));
    if (third) {
      Say(1, 0, "Terceiro Participante  Percentual");
      out_.Say(out_.row(), 34, Picture(NumOf(p, "PERC_CONTR"), kSharePicture) + "%   Condicao");
      const int cond = IntOf(p, "TIPO_CONTR");
      // Condition codes outside 1..5 print nothing.
      out_.Say(out_.row(), 53, cond >= 1 && cond <= 5 ? kThirdConditions[cond - 1] : "");
      Say(1, 0, Fit(Trim(TextOf(p, "NOME_CONTR")), 50));
      out_.Say(out_.row(), 52, "CPF/CNPJ " + Document(Trim(TextOf(p, "CPFPJ_CONT"))));
    }
  }

  void PropertyTable(const std::vector<const core::VariableMap*>& properties) {
    out_.Pitch(true);
    const auto heading = [this] {
      Say(2, 0, kCondensedTitles);
      out_.Say(out_.row(), 98, "AREA(ha)    Nro S.R.F");
    };
    // Printed once here, then again by Room on each new sheet.
    heading();
    for (const core::VariableMap* p : properties) {
      // Each property takes two rows: the data line and the address line below it.
      Room(2, true, heading);
      Say(1, 2, Fit(std::to_string(IntOf(*p, "I2R_07")), 2));
      out_.Say(out_.row(), 10, Picture(NumOf(*p, "I2R_04"), kSharePicture));
      out_.Say(out_.row(), 24, ConditionText(IntOf(*p, "I2R_05")));
      out_.Say(out_.row(), 58, Fit(Trim(TextOf(*p, "I2R_01")), 38));
      out_.Say(out_.row(), 96, Picture(NumOf(*p, "I2R_02"), kAreaPicture));
      out_.Say(out_.row(), 110, Trim(TextOf(*p, "I2R_03")));
      Say(1, 58, Fit(Trim(TextOf(*p, "I2R_06")), 55));
    }
    out_.Pitch(false);
  }

  void Months() {
    // Reserves room for the whole table, so the twelve months and the total stay on one sheet.
    Room(17, false, nullptr);
    Say(2, 0, "RECEITAS E DESPESAS");
    Say(1, 0, " MES       RECEITA BRUTA MENSAL              DESPESAS DE CUSTEIO/INVESTIMENTO");
    for (int mm = 1; mm <= 12; ++mm) {
      const std::string m = (mm < 10 ? "0" : "") + std::to_string(mm);
      Say(1, 1, kMonthNames[mm - 1]);
      // Month 1 reads I3_01OR for receipts and I3_01OD for expenses.
      out_.Say(out_.row(), 14, Money(NumOf(*record_, "I3_" + m + "OR")));
      out_.Say(out_.row(), 50, Money(NumOf(*record_, "I3_" + m + "OD")));
    }
    Say(1, 1, "TOTAL");
    // The totals are read from the record, not summed from the months above.
    out_.Say(out_.row(), 14, Money(NumOf(*record_, "I4R_01")));
    out_.Say(out_.row(), 50, Money(NumOf(*record_, "I4R_02")));
  }

  void Countries(const std::vector<const core::VariableMap*>& properties) {
    out_.Pitch(true);
    const auto heading = [this] { Say(2, 0, kAbroadTitles); };
    heading();
    for (const core::VariableMap* p : properties) {
      Room(1, true, heading);
      const std::string code = Trim(TextOf(*p, "CODPAIS"));
      const core::Decimal receipts = NumOf(*p, "RECEXT"), expenses = NumOf(*p, "DESEXT");
      Say(1, 0, Fit(code, 6));
      // Without a country_name callback the name column stays blank.
      out_.Say(out_.row(), 8, Fit(o_.country_name ? Trim(o_.country_name(code)) : "", 30));
      out_.Say(out_.row(), 45, Money(receipts));
      out_.Say(out_.row(), 63, Money(expenses));
      // The local-currency result is computed here, while the US$ result is read from RESUS.
      out_.Say(out_.row(), 87, Money(receipts - expenses));
      out_.Say(out_.row(), 115, Money(NumOf(*p, "RESUS")));
    }
    Room(1, true, heading);
    Say(1, 0, "TOTAL");
    // Abroad, the total printed in the US$ column is the record's I4R_01.
    out_.Say(out_.row(), 115, Money(NumOf(*record_, "I4R_01")));
    out_.Pitch(false);
  }

  void Line(const std::string& label, const core::Decimal& v) {
    Say(1, 2, label);
    out_.Say(out_.row(), folha::kValueCol, Money(v));
  }

  void Result() {
    const tax::RuralFigures f = tax::RuralFiguresOf(*record_, brazil_);
    Room(20, false, nullptr);
    Say(2, 0, "APURACAO DO RESULTADO");
    Say(1, 0, "INFORMACAO DO EXERCICIO ANTERIOR");
    Line("Saldo de prejuizo(s) a compensar de exercicio(s) anterior(es)", f.i4r_04);
    Say(1, 0, "APURACAO DO RESULTADO TRIBUTAVEL");
    if (brazil_) {
      Line("Receita Bruta Total", f.i4r_01);
      Line("Despesas de custeio e investimentos", f.i4r_02);
      Line("Resultado", f.i4r_03);
    } else {
      Line("Resultado total - US$", f.i4r_01);
      // The rate is shown with four decimals inside the label.
      Line("Resultado total - R$ (US$ * " + Trim(Picture(o_.dollar_rate, "@E 9,999.9999")) + ")",
           f.i4r_03);
    }
    Line("Limite de 20% sobre a receita bruta total", f.i4r_06);
    Say(1, 2, "Opcao pela forma de apuracao do resultado tributavel");
    out_.Say(out_.row(), 61, f.option20 ? "Por 20% receita" : " Pelo resultado");
    // With the 20% option no prior loss is offset, so this line shows zero; the text goes through
    // core::Cp850 because it carries accented characters.
    Line(core::Cp850("Compensação de Prejuizo(s) de exercicio(s) anterior(es)"),
         f.option20 ? core::Decimal() : f.i4r_04);
    Line("RESULTADO TRIBUTAVEL", f.i4r_07);
    Say(1, 0, "INFORMACOES PARA O EXERCICIO SEGUINTE ");
    Line("Prejuizo a compensar", f.i5_08);
    Say(1, 0, "APURACAO DO RESULTADO NAO-TRIBUTAVEL");
    Line("Adiantamento rec.em 2019 de vendas p/entrega futura", f.i5_09);
    Line("Receita de produtos entregues em 2019 de adiantamento", f.i5_10);
    Line("RESULTADO NAO-TRIBUTAVEL", f.i6_10);
  }

  void Herd() {
    Say(2, 0, "MOVIMENTACAO DO REBANHO (quantidade de animais)");
    Say(1, 0, kHerdTitles);
    for (size_t s = 0; s < tax::kHerdSpecies.size(); ++s) {
      // Without an activity record, every species shows an empty row of zeros.
      const tax::HerdRow row =
          record_ != nullptr ? tax::HerdRowOf(*record_, tax::kHerdSpecies[s]) : tax::HerdRow{};
      Say(1, 0, kHerdNames[s]);
      for (size_t c = 0; c < row.size(); ++c) {
        out_.Say(out_.row(), kHerdCols[c], Picture(row[c], kHerdPicture));
      }
      // The final stock is computed from the row's figures, not read from the record.
      out_.Say(out_.row(), kHerdCols[5], Picture(tax::HerdFinalStock(row), kHerdPicture));
    }
  }

  void Assets() {
    const auto heading = [this] {
      Say(2, 0, "BENS DA ATIVIDADE RURAL");
      Say(1, 0, "(Valores em Reais)");
      Say(1, 0, "ITEM COD                           DISCRIMINACAO");
      out_.Say(out_.row(), kAssetValueCol + 9, "VALOR");
    };
    // No heading callback here, because the heading is printed just below; reserving 5 rows keeps
    // the heading and the first line together.
    Room(5, true, nullptr);
    heading();
    const std::vector<const core::VariableMap*> rows = RowsOf(d_, 17, brazil_);
    if (rows.empty()) Say(1, 0, kNoInformation);
    for (const core::VariableMap* r : rows) {
      const std::vector<std::string> lines = WrapText(Trim(TextOf(*r, "I8R_1")), kAssetWrap);
      // An asset reserves as many rows as its wrapped description has lines, at least one.
      Room(static_cast<int>(lines.empty() ? 1 : lines.size()), true, heading);
      Say(1, 0, Fit(std::to_string(IntOf(*r, "ITEM")), 4));
      out_.Say(out_.row(), 5, Fit(std::to_string(IntOf(*r, "CODIGO")), 3));
      if (!lines.empty()) out_.Say(out_.row(), 9, lines.front());
      out_.Say(out_.row(), kAssetValueCol, Money(NumOf(*r, "I8R_2")));
      // Continuation lines go under the description, at column 9.
      for (size_t i = 1; i < lines.size(); ++i) Say(1, 9, lines[i]);
    }
  }

  void Debts() {
    const auto heading = [this] {
      Say(2, 0, "DIVIDAS VINCULADAS A ATIVIDADE RURAL");
      Say(1, 0, "ITEM                       DISCRIMINACAO ");
      out_.Say(out_.row(), kDebtPreviousCol + 3, " 31/12/2018     31/12/2019");
    };
    // Reserving 4 rows keeps the debt heading with its first line.
    Room(4, true, nullptr);
    heading();
    const std::vector<const core::VariableMap*> rows = RowsOf(d_, 18, brazil_);
    if (rows.empty()) Say(1, 0, kNoInformation);
    for (const core::VariableMap* r : rows) {
      const std::vector<std::string> lines = WrapText(Trim(TextOf(*r, "I9R_1")), kDebtWrap);
      Room(static_cast<int>(lines.empty() ? 1 : lines.size()), true, heading);
      Say(1, 0, Fit(std::to_string(IntOf(*r, "ITEM")), 4));
      if (!lines.empty()) out_.Say(out_.row(), 5, lines.front());
      out_.Say(out_.row(), kDebtPreviousCol, Money(NumOf(*r, "I9R_2")));
      out_.Say(out_.row(), kDebtCurrentCol, Money(NumOf(*r, "I9R_3")));
      // Continuation lines go under the description, at column 5.
      for (size_t i = 1; i < lines.size(); ++i) Say(1, 5, lines[i]);
    }
  }

  PrintOutput& out_;
  const DeclarationData& d_;
  bool brazil_;
  const RuralAnnexOptions& o_;
  // Null when table 15 has no row for the place.
  const core::VariableMap* record_ = nullptr;
};

}  // namespace

void RuralAnnex(PrintOutput& out, const DeclarationData& d, bool brazil, RuralParts parts,
                const RuralAnnexOptions& o) {
  Annex a(out, d, brazil, o);
  // kFirst prints only the first part and kSecond only the second; any other value prints both,
  // the first part first.
  if (parts != RuralParts::kSecond) a.FirstPart();
  if (parts != RuralParts::kFirst) a.SecondPart();
}

}  // namespace dodu::print

namespace dodu::print {

void RuralMonthsSummary(PrintOutput& out, const DeclarationData& d, const RuralAnnexOptions& o) {
  // Prints nothing when there is no Brazil activity record.
  Annex(out, d, true, o).Summary();
}

}  // namespace dodu::print
