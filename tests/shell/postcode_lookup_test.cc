// The station's postcode lookup: the service named by DODU_POSTCODE_SERVER
// is asked only while VER_ATUAL allows and option 40 (1) has not switched the
// lookup off; what it answers lands in a screen's variables at their widths.
#include "shell/internal/postcode_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "services/testutil.h"
#include "startup_testutil.h"

namespace dodu::shell {
namespace {

using services::testing::LoopbackServer;
using testing::StartupFixture;

std::optional<std::string> Paulista(const std::string&) {
  const std::string body =
      "<webservicecep><uf>SP</uf><cidade>Sao Paulo</cidade><bairro>Bela Vista</bairro>"
      "<tipo_logradouro>Avenida</tipo_logradouro><logradouro>Paulista</logradouro>"
      "<resultado>1</resultado><resultado_txt>sucesso - cep completo</resultado_txt>"
      "</webservicecep>";
  return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

class PostcodeLookupTest : public StartupFixture {
 protected:
  // A property sold's address fields at their widths, the postcode typed.
  screen::MapVariableStore Sold() {
    screen::MapVariableStore v;
    v.Define("CEPIMO", screen::EditValue(std::string("01310200")));
    for (auto [name, width] : {std::pair{"RUAIMO", 11}, {"ENDEIMO", 40}, {"BAIRIMO", 40},
                               {"UFIMO", 2}, {"MUNICIMO", 40}}) {
      v.Define(name, screen::EditValue(std::string(static_cast<size_t>(width), ' ')));
    }
    return v;
  }
  static std::string TextOf(const screen::MapVariableStore& v, const char* name) {
    return std::get<std::string>(*v.Get(name));
  }
};

TEST_F(PostcodeLookupTest, AskedOnlyWhileTheUpdateCheckAndTheSwitchAllow) {
  LoopbackServer service(Paulista);
  env.SetEnv(services::kPostcodeServerVariable, "127.0.0.1:" + std::to_string(service.port()));
  ASSERT_TRUE(Start().ok());
  Station& st = station().station;

  st.installation.ver_atual = "N";
  screen::MapVariableStore refused = Sold();
  EXPECT_FALSE(LookUpPostcode(st, services::PostcodeTarget::kPropertySold, refused));
  st.installation.ver_atual = "S";
  st.menu.lbuscacep = false;  // option 40 (1)
  EXPECT_FALSE(LookUpPostcode(st, services::PostcodeTarget::kPropertySold, refused));
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(TextOf(refused, "UFIMO"), "  ");

  st.menu.lbuscacep = true;
  screen::MapVariableStore v = Sold();
  EXPECT_TRUE(LookUpPostcode(st, services::PostcodeTarget::kPropertySold, v));
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(TextOf(v, "RUAIMO"), "Avenida    ");
  EXPECT_EQ(TextOf(v, "ENDEIMO"), "Paulista" + std::string(32, ' '));
  EXPECT_EQ(TextOf(v, "UFIMO"), "SP");
}

}  // namespace
}  // namespace dodu::shell
