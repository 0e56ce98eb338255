/*
 * Checks that letter fields are filled from a register record. MergeFieldNames and MergeFieldValue
 * give each numbered field its name and its CP850 text, and MergeFields replaces each whole field
 * mark in a text. MergedText and PrintMerged wrap the merged body to the template's layout. Every
 * test starts from the same record built by Register, with fees derived from it through FeesOf and
 * kRates, so changing TEM_USO or TAM_USO changes the fee fields. Expected texts are written in
 * UTF-8 and converted with core::Cp850 before they are compared.
 */
#include "print/letter_merge.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"

namespace dodu::print {
namespace {

using core::Decimal;

// Dereferences the parse result without checking it, so it takes only literals that are valid
// decimals, as every call in this file does.
Decimal Dec(const char* s) { return *Decimal::Parse(s); }

// A register record with every field of the letters filled.
core::VariableMap Register() {
  core::VariableMap v;
  // Text values keep trailing blanks, as fixed-width register fields would. The cases then show
  // which fields trim them: the name prints without its blanks, while the password and access code
  // keep theirs.
  auto text = [&](const char* n, const char* s) { v.Declare(n, core::Value(std::string(s))); };
  auto number = [&](const char* n, const char* s) { v.Declare(n, core::Value(Dec(s))); };
  text("CPF", "12345678909");
  text("NOMECONTR", "MARIA DA SILVA          ");
  text("TIPOEND", "RUA        ");
  text("ENDERECO", "DAS FLORES                ");
  text("NUMERO", "12    ");
  text("COMPLEM", "APTO 3    ");
  text("BAIRRO", "CENTRO    ");
  text("CEP", "01310100 ");
  text("MUNICIPIO", "SAO PAULO     ");
  text("UF", "SP");
  text("NOVOEND", "S");
  text("EMAIL", "maria@example.com   ");
  text("DDDTEL", "11  ");
  text("TELEFO", "987654321");
  text("DDDFAX", "21  ");
  text("NROFAX", "33334444 ");
  text("TELCELU", "912345678");
  text("TELSECR", "         ");
  text("TITULO", "1234567890123");
  // Dates are declared as Date values. The mask prints this one as 31/05/1970.
  v.Declare("NASCIMENTO", core::Value(*core::Date::FromYmd(1970, 5, 31)));
  // Working time in seconds: 90061 = 86400 + 3600 + 60 + 1, printed as 01D01h01m. The leftover
  // second is dropped from the display.
  number("TEM_USO", "90061");
  // 250000 prints as "250.000" and costs 250000 / 1000 x 0,10 = 25,00.
  number("TAM_USO", "250000");
  number("VALOREC", "1500");
  number("IMPPGRE", "1234.5");
  number("QTD_QUOTA", "3");
  text("RECIBOATU", "123456789012");
  text("RECIBOANT", "            ");
  text("CPFCONJU", "98765432100");
  number("ESTATUS", "7");
  text("BANCO", "341");
  text("AGENCIA", "12345X");
  text("CONTACO", "00012345-6     ");
  text("SENACESSO", "segredo        ");
  text("CODACESSO", "ABC123      ");
  text("NOMEAG", "JOAO                  ");
  text("EMPRESA", "ACME LTDA   ");
  text("REGPROF", "CRC 123  ");
  text("NIT_TIT", "12345678901");
  v.Declare("VALIDSENA", core::Value(*core::Date::FromYmd(2021, 1, 2)));
  // A default-constructed Date, which the mask prints as blanks around the slashes (case 40).
  v.Declare("DENTREGA", core::Value(core::Date()));
  text("NROBEN1", "1234567890 ");
  text("NROBEN2", "           ");
  text("DEBITAUT", "N");
  return v;
}

// From the expected values: 0.10 per 1000 of TAM_USO, 1.00 per minute of TEM_USO, and 10 as the
// minimum fee. The edge-case test shows the minimum taking over.
const FeeRates kRates{Dec("0.10"), Dec("1.00"), Dec("10")};

TEST(LetterMergeTest, EveryFieldInItsMask) {
  const struct {
    int number;
    const char* name;
    const char* value;  // UTF-8 of the printed text
  } cases[] = {
      {1, "CPF", "123.456.789-09"},
      {2, "Nome", "MARIA DA SILVA"},
      {3, "TipoEnd", "RUA"},
      {4, "Logradouro", "DAS FLORES"},
      {5, "Numero", "12"},
      {6, "Complemento", "APTO 3"},
      {7, "Bairro", "CENTRO"},
      {8, "CEP", "01310-100"},
      {9, "Municipio", "SAO PAULO"},
      {10, "Estado", "SP"},
      {11, "MudouEnd", "S"},
      {12, "Email", "maria@example.com"},
      {13, "Telefone", "1198765-4321"},
      {14, "FAX", "2133334-444 "},
      {15, "Celular", "91234-5678"},
      {16, "TelSecr", "     -    "},
      {17, "Titulo", "12345678901-23"},
      {18, "Nascimento", "31/05/1970"},
      {19, "Tempo", "01D01h01m"},
      {20, "Area", "250.000"},
      // 90061 s / 60 x 1,00 and 250000 / 1000 x 0,10.
      {21, "ValorTempo", "     1.501,02"},
      {22, "ValorArea", "        25,00"},
      {23, "CustoDecl", "     1.526,02"},
      {24, "ValorCobrar", "     1.500,00"},
      {25, "Imposto", "Imposto       1.234,50"},
      {26, "NroQuotas", "3"},
      {27, "NroRecibo", "123456789012"},
      {28, "ReciboAnt", "            "},
      {29, "CpfConjuge", "987.654.321-00"},
      {30, "Estatus", " 7"},
      {31, "Banco", "341"},
      {32, "Agen/Conta", "Ag. 12345-X CC 00012345-6"},
      {33, "Senha", "segredo        "},
      {34, "Codigo", "ABC123      "},
      {35, "Operador", "JOAO"},
      {36, "Empresa", "ACME LTDA"},
      {37, "Reg.Prof", "CRC 123"},
      {38, "NIT", "12345678901"},
      {39, "VenceSenha", "02/01/2021"},
      {40, "DataEntrega", "  /  /    "},
      {41, "Beneficio1", "1234567890 "},
      {42, "Beneficio2", "           "},
      {43, "DebAuto", "N"},
  };
  // Ties the table to kMergeFieldCount, so a field added without a case here fails the test.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(kMergeFieldCount));
  const core::VariableMap v = Register();
  // Fees are computed once from the unchanged record and shared by every case.
  const tax::OfficeFees fees = FeesOf(v, kRates);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Field numbers in the table are 1-based, while MergeFieldNames is indexed from 0.
    EXPECT_EQ(MergeFieldNames()[c.number - 1], c.name);
    EXPECT_EQ(MergeFieldValue(c.number, v, fees), core::Cp850(c.value));
    const std::string field = std::string(1, kFieldOpen) + c.name + kFieldClose;
    // The brackets around the mark check that only the mark is replaced and the text around it is
    // kept.
    EXPECT_EQ(MergeFields("[" + field + "]", v, fees), "[" + core::Cp850(c.value) + "]");
  }
}

TEST(LetterMergeTest, TaxTextAndFeesOfEdgeCases) {
  core::VariableMap v = Register();
  // Recomputes FeesOf on each call, so the SetNumber changes below reach the fee fields.
  auto merged = [&](const char* field) {
    return MergeFields(std::string(1, kFieldOpen) + field + kFieldClose, v, FeesOf(v, kRates));
  };
  // A negative tax prints as a refund with its absolute value. Zero prints only the exempt word.
  v.SetNumber("IMPPGRE", Dec("-250"));
  EXPECT_EQ(merged("Imposto"), "Devolucao         250,00");
  v.SetNumber("IMPPGRE", Dec("0"));
  EXPECT_EQ(merged("Imposto"), "Isento ");
  // Below the minimum: the minimum.
  v.SetNumber("TEM_USO", Dec("60"));
  // 60 s at 1,00 a minute plus 1000 / 1000 x 0,10 comes to 1,10. That is below the 10 minimum, so
  // CustoDecl shows 10,00.
  v.SetNumber("TAM_USO", Dec("1000"));
  EXPECT_EQ(merged("CustoDecl"), "        10,00");
  // No working time: no fee, not even the minimum.
  v.SetNumber("TEM_USO", Dec("0"));
  // With TEM_USO at 0, the 0,10 from TAM_USO is not charged either. ValorTempo turns into 13
  // blanks rather than a zero amount.
  EXPECT_EQ(merged("CustoDecl"), "         0,00");
  EXPECT_EQ(merged("ValorTempo"), "             ");
}

TEST(LetterMergeTest, UnknownNamesAndStrayMarksStay) {
  const core::VariableMap v = Register();
  const tax::OfficeFees fees = FeesOf(v, kRates);
  // One-character strings for the open and close marks, used to build the cases.
  const std::string o(1, kFieldOpen), c(1, kFieldClose);
  const struct {
    std::string text, merged;
  } cases[] = {
      {"Sr. " + o + "Nome" + c + ", " + o + "Nome" + c, "Sr. MARIA DA SILVA, MARIA DA SILVA"},
      {o + "nome" + c, o + "nome" + c},  // names are case-sensitive
      {o + "Apelido" + c + " " + o + "UF" + c, o + "Apelido" + c + " " + o + "UF" + c},
      {"sem fim " + o + "Nome", "sem fim " + o + "Nome"},
      {o + "x " + o + "Nome" + c, o + "x MARIA DA SILVA"},
      {"so " + c + " fecha", "so " + c + " fecha"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    // A mark with no closing mark, or an unknown name, is copied unchanged. An open mark followed
    // by another open mark is left as it is, and the later mark is still merged.
    EXPECT_EQ(MergeFields(k.text, v, fees), k.merged);
  }
}

TEST(LetterMergeTest, MergedTextForAnEmailBody) {
  const core::VariableMap v = Register();
  const std::string o(1, kFieldOpen), c(1, kFieldClose);
  // Layout fields are left, right, width, page length, top and bottom. The body wraps after its
  // third word, and the CRLF inside the text ends a line of its own.
  const LetterTemplate t{{5, 0, 20, 66, 3, 2}, "Prezada " + o + "Nome" + c + ",\r\nSegue o recibo."};
  // MergedText ends every line with CRLF, the last one included.
  EXPECT_EQ(MergedText(t, v, kRates), "Prezada MARIA DA\r\nSILVA,\r\nSegue o recibo.\r\n");

  platform::MemoryEnv env;
  ASSERT_OK(env.CreateDir("/w"));
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  ASSERT_OK(out.status());
  PrintMerged(**out, t, v, kRates);
  ASSERT_OK((*out)->Close());
  // The printed file starts with three empty rows for top margin 3 and indents each line by left
  // margin 5. Unlike MergedText, it ends without a CRLF after the last line.
  EXPECT_EQ(*platform::ReadWholeFile(env, "/w/NAO-DOS.TXT"),
            "\r\n\r\n\r\n     Prezada MARIA DA\r\n     SILVA,\r\n     Segue o recibo.");
}

}  // namespace
}  // namespace dodu::print
