// The postcode lookup of the real program in a real terminal (tmux), on the
// demonstration installation, against a postcode service on the loopback
// interface that this test runs: a postcode typed on screen 6, on an asset's
// property details (screen 5) and on a property sold (F8) fills the address
// and shows it; a district other than the one typed is asked about; a reply
// the program cannot read leaves the address as it was; after Opções › Buscar
// CEP no request reaches the service. What the screens filled is what the
// declaration's tables hold once it is saved.
// Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/codepage.h"
#include "platform/env.h"
#include "services/testutil.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

using services::testing::LoopbackServer;

// The service's reply to a request: Avenida Paulista in Bela Vista, São Paulo
// (code page 1252), for any postcode but 99999999, answered with bytes that
// are no reply at all.
std::optional<std::string> Reply(const std::string& request) {
  std::string body;
  if (request.find("cep=99999999") != std::string::npos) {
    body = std::string("\x93\x11\xfe\x80<uf>SP<\x01", 11);
  } else {
    body =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<webservicecep><uf>SP</uf>"
        "<cidade>S\xE3o Paulo</cidade><bairro>Bela Vista</bairro>"
        "<tipo_logradouro>Avenida</tipo_logradouro>"
        "<logradouro>Paulista - de 612 a 1510 - lado par</logradouro>"
        "<resultado>1</resultado><resultado_txt>sucesso - cep completo</resultado_txt>"
        "</webservicecep>";
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

class TmuxPostcodeEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxPostcodeEndToEndTest() : TmuxDemoTest("dodu_postcode_e2e") {}

  // Screen 6 of the open declaration, the cursor brought to the postcode
  // and `cep` typed (its eight digits fill the field and leave it).
  void TypePostcodeOnScreenSix(const std::string& cep) {
    Keys("F6");
    ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
    for (int i = 0; i < 16; ++i) Keys("Enter");
    Keys(cep);
  }

  // The text of `field` in the demo taxpayer's first live record of table `number`.
  std::string Stored(const std::string& demo, int number, const char* field) {
    std::vector<store::Record> rows = DemoTaxpayerRows(*env_, demo, number);
    if (rows.empty()) return "<no record>";
    return core::Cp850ToUtf8(rows[0].GetTrimmed(field).value_or("<no field>"));
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxPostcodeEndToEndTest, APostcodeFillsTheAddressOfEachScreenUntilSwitchedOff) {
  LoopbackServer service(Reply);
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(
      StartDemo(demo, "DODU_POSTCODE_SERVER=127.0.0.1:" + std::to_string(service.port())));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());

  // Screen 6: the demo taxpayer lives in Jardim Paulista; the service says
  // Bela Vista, and "Não" keeps the district typed.
  ASSERT_NO_FATAL_FAILURE(TypePostcodeOnScreenSix("01310200"));
  ASSERT_TRUE(WaitFor("O bairro achado Bela Vista está diferente do")) << Capture();
  EXPECT_NE(Capture().find("do atual JARDIM PAULISTA. Atualiza?"), std::string::npos) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("Logradouro Paulista")) << Capture();
  EXPECT_NE(Capture().find("Município Sao Paulo"), std::string::npos) << Capture();
  EXPECT_NE(Capture().find("Bairro JARDIM PAULISTA"), std::string::npos) << Capture();
  EXPECT_EQ(service.requests().size(), 1u);

  // A reply that is none: the box, and the address as it was.
  Keys("Up");
  Keys("99999999");
  ASSERT_TRUE(WaitFor("Problemas na busca do CEP!")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Problemas na busca do CEP!")) << Capture();
  EXPECT_NE(Capture().find("Logradouro Paulista"), std::string::npos) << Capture();
  EXPECT_EQ(service.requests().size(), 2u);

  // Screen 5: a house, and in its details (entering its code column) the postcode.
  Keys("F5");
  ASSERT_TRUE(WaitFor("DECLARAÇÃO DE BENS - BENS E DIREITOS")) << Capture();
  Keys("Right 'CASA NA PRAIA' Enter '100000,' Enter '100000,' Enter 12 Enter");
  ASSERT_TRUE(WaitFor("Totais A    100.000,00 B    100.000,00")) << Capture();
  Keys("Left Enter");
  ASSERT_TRUE(WaitFor("Dados sobre o imóvel")) << Capture();
  Keys("01310200");
  ASSERT_TRUE(WaitFor("Avenida Paulista")) << Capture();
  EXPECT_NE(Capture().find("Bela Vista"), std::string::npos) << Capture();
  EXPECT_EQ(service.requests().size(), 3u);
  Escape();
  ASSERT_TRUE(WaitForGone("Dados sobre o imóvel")) << Capture();
  Escape();  // the code as it is

  // F8: a house sold; past the sale's figures to the address, five fields
  // before the postcode.
  Keys("F8");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
  ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
  Keys("Enter 'Casa na praia' Enter");
  Keys("Enter N 01072018 15062019 '150000' Enter Enter N '100000' Enter N Enter Enter N N Enter"
       " Enter Enter Enter Enter Enter");
  Keys("01310200");
  ASSERT_TRUE(WaitFor("Bela Vista")) << Capture();
  EXPECT_NE(Capture().find("Tipo logradouro    Avenida"), std::string::npos) << Capture();
  EXPECT_EQ(service.requests().size(), 4u);
  Keys("PgDn");  // state and municipality as filled: the pass computes
  ASSERT_TRUE(WaitFor("Ganho - Resultado 1      50.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());

  // Opções › Buscar CEP: switched off for the run.
  Keys("C-F10");
  Keys("Right Down End Up Enter");
  ASSERT_TRUE(WaitFor("Deseja desativar nessa sessão a busca?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(TypePostcodeOnScreenSix("04538132"));
  ASSERT_TRUE(WaitFor("CEP 04538-132")) << Capture();
  // Another screen shown: the postcode's check has run.
  Keys("F5");
  ASSERT_TRUE(WaitFor("DECLARAÇÃO DE BENS - BENS E DIREITOS")) << Capture();
  EXPECT_EQ(service.requests().size(), 4u);
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());

  // What was filled is what was saved.
  EXPECT_EQ(Stored(demo, 9, "ENDERECO"), "Paulista");
  EXPECT_EQ(Stored(demo, 9, "TIPOEND"), "AVENIDA");  // the street type's field is in capitals
  EXPECT_EQ(Stored(demo, 9, "BAIRRO"), "JARDIM PAULISTA");
  EXPECT_EQ(Stored(demo, 9, "MUNICIPIO"), "Sao Paulo");
  EXPECT_EQ(Stored(demo, 9, "UF"), "SP");
  EXPECT_EQ(Stored(demo, 9, "CODMUNI"), "7107");  // found by the name as the service gave it
  EXPECT_EQ(Stored(demo, 4, "ENDEIMO"), "Avenida Paulista");
  EXPECT_EQ(Stored(demo, 4, "BAIRIMO"), "Bela Vista");
  EXPECT_EQ(Stored(demo, 4, "CEPIMO"), "01310200");
  EXPECT_EQ(Stored(demo, 7, "RUAIMO"), "Avenida");
  EXPECT_EQ(Stored(demo, 7, "ENDEIMO"), "Paulista");
  EXPECT_EQ(Stored(demo, 7, "MUNICIMO"), "Sao Paulo");
}

}  // namespace
}  // namespace dodu::shell
