/*
 * Tests of the postcode lookup. ParsePostcodeReply turns the service's XML reply into a
 * PostcodeReply, with every text brought to code page 850. StreetWithoutRange and CoversWholeCity
 * are derived from that reply. BuscaCep reads the CEP from an AddressFields target, asks a
 * LoopbackServer over HTTP, and writes into the fields that the PostcodeTarget's layout names. It
 * reports through the ScriptedOperator's boxes and yes/no questions. MapFields keeps each field as
 * padded text of its catalogue width, so a value of the wrong size fails the test. CheckFor links
 * the server's port, a municipality-code lookup that logs each query in asked_, and a state check.
 */
#include "services/postcode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "core/codepage.h"
#include "services/testutil.h"

namespace dodu::services {
namespace {

using testing::LoopbackServer;
using testing::ScriptedOperator;

// A reply of the service with the seven elements in its usual order; `city`
// and the others are bytes as they go on the wire.
std::string Xml(const std::string& code, const std::string& text, const std::string& uf,
                const std::string& city, const std::string& district,
                const std::string& type, const std::string& street) {
  // The element texts are pasted in without escaping and in one fixed order, with the result code
  // near the end. This lets a case put markup, character references or raw bytes on the wire as
  // they stand, for example "<b>Santos</b>" inside <cidade>.
  return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<webservicecep>\n"
         "<uf>" + uf + "</uf>\n<cidade>" + city + "</cidade>\n<bairro>" + district +
         "</bairro>\n<tipo_logradouro>" + type + "</tipo_logradouro>\n<logradouro>" + street +
         "</logradouro>\n<resultado>" + code + "</resultado>\n<resultado_txt>" + text +
         "</resultado_txt>\n</webservicecep>\n";
}

// "São Paulo", "Bela Vista" and the range of numbers, in code page 1252.
std::string Paulista() {
  // Code "1" is a complete address. The street carries its number range after " - ", and that
  // range is what StreetWithoutRange removes.
  return Xml("1", "sucesso - cep completo", "SP", "S\xE3o Paulo", "Bela Vista", "Avenida",
             "Paulista - de 612 a 1510 - lado par");
}
// Code page 1252: "sucesso - cep único".
std::string WholeCity() {
  // The literal is split after \xE7 because a hex escape takes every hex digit that follows it.
  // Written as one literal, "\xE7atuba" would read the 'a' into the escape. Code "2" with empty
  // district, type and street is the whole-city reply.
  return Xml("2", "sucesso - cep \xFAnico", "SP", "Ara\xE7""atuba", "", "", "");
}
std::string NotFound() {
  // Code "0" with every address element empty. The parser accepts this reply even though it has no
  // state or city.
  return Xml("0", "sucesso - cep n\xE3o encontrado", "", "", "", "", "");
}

// Content-Length is taken from body.size(), so the client reads exactly the body. An empty body
// gives "Content-Length: 0".
std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(PostcodeReplyTest, ReadsEachElementByItsOwnTags) {
  std::optional<PostcodeReply> r = ParsePostcodeReply(Paulista());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->code, "1");
  EXPECT_EQ(r->state, "SP");
  // The city loses its accents: "São Paulo" comes back as "Sao Paulo".
  EXPECT_EQ(r->city, "Sao Paulo");  // CONVCAR
  EXPECT_EQ(r->district, "Bela Vista");
  EXPECT_EQ(r->street_type, "Avenida");
  // Only the range is cut. The blank before its dash stays, so "Paulista - de 612 a 1510 - lado
  // par" becomes "Paulista ".
  EXPECT_EQ(r->street, "Paulista ");
  // <tipo_logradouro> before <logradouro>, <resultado_txt> before <resultado>:
  // neither is taken for the other.
  std::optional<PostcodeReply> swapped = ParsePostcodeReply(
      "<resultado_txt>sucesso - cep completo</resultado_txt><tipo_logradouro>Rua"
      "</tipo_logradouro><logradouro>Augusta</logradouro><resultado>1</resultado>"
      "<uf>sp</uf><cidade>Campinas</cidade><bairro>Centro</bairro>");
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(swapped->street_type, "Rua");
  EXPECT_EQ(swapped->street, "Augusta");
  EXPECT_EQ(swapped->code, "1");
  EXPECT_EQ(swapped->text, "sucesso - cep completo");
  // The state is sent as lower-case "sp" and read back upper-cased. This reply also has no XML
  // declaration and its elements are out of order, and it is still accepted.
  EXPECT_EQ(swapped->state, "SP");
}

// The city goes through CONVCAR and loses its accents. The street type keeps them in code page
// 850, so it is turned back to UTF-8 for the comparison. Each case sends the same words in another
// form: code page 1252 bytes, UTF-8 sequences, decimal and hex character references with &amp;,
// and control characters.
TEST(PostcodeReplyTest, TextsComeToCodePage850FromEitherCharacterSet) {
  struct Case {
    const char* name;
    std::string city;  // as sent
    std::string type;  // as sent; not through CONVCAR
    std::string want_city, want_type_utf8;
  };
  // The "Pra\xE7""a" split keeps the 'a' out of the hex escape. In the last case, \x01 in the city
  // and the tab in the type each become one blank.
  const Case cases[] = {
      {"windows 1252", "Bras\xEDlia", "Pra\xE7""a", "Brasilia", "Praça"},
      {"utf-8", "Bras\xC3\xAD""lia", "Pra\xC3\xA7""a", "Brasilia", "Praça"},
      {"character references", "Bras&#237;lia", "Pra&#xE7;a &amp; Cia", "Brasilia",
       "Praça & Cia"},
      {"control characters become blanks", "Bras\x01lia", "Rua\tNova", "Bras lia", "Rua Nova"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<PostcodeReply> r = ParsePostcodeReply(
        Xml("1", "sucesso - cep completo", "DF", c.city, "Asa Sul", c.type, "Central"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->city, c.want_city);
    EXPECT_EQ(core::Cp850ToUtf8(r->street_type), c.want_type_utf8);
  }
}

// Any of these bodies makes the parser return no reply at all rather than a partly filled one.
TEST(PostcodeReplyTest, RefusesAReplyItCannotTrust) {
  const std::string full = Paulista();
  struct Case {
    const char* name;
    std::string body;
  };
  // "- 3" stops three bytes short of "</logradouro>", so that element never closes. "+ 5" keeps
  // only "</res" of "</resultado_txt>".
  const Case cases[] = {
      {"cut in the middle of an element", full.substr(0, full.find("</logradouro>") - 3)},
      {"cut inside a closing tag", full.substr(0, full.find("</resultado_txt>") + 5)},
      {"an element missing", [&] {
         std::string s = full;
         // The whole "<uf>SP</uf>" element goes, leaving six of the seven elements.
         return s.erase(s.find("<uf>"), std::string("<uf>SP</uf>").size());
       }()},
      {"an element repeated", full + "<cidade>Campinas</cidade>"},
      {"an element inside another", Xml("1", "ok", "SP", "<b>Santos</b>", "x", "Rua", "y")},
      {"no result code", Xml("", "ok", "SP", "Santos", "x", "Rua", "y")},
      {"a full address without its city", Xml("1", "ok", "SP", "", "x", "Rua", "y")},
      {"a full address without its state", Xml("1", "ok", "", "Santos", "x", "Rua", "y")},
      {"random bytes", std::string("\x8f\x01<\xff\xfe>\x00uf>zz</", 16)},
      {"utf-16", [] {
         std::string s;
         // Each character is followed by a zero byte, which is how ASCII text looks in UTF-16
         // little-endian.
         for (char c : std::string("<resultado>1</resultado><uf>SP</uf>")) s += {c, '\0'};
         return s;
       }()},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParsePostcodeReply(c.body).has_value());
  }
  // Not found is a reply of its own: no state or city needed.
  ASSERT_TRUE(ParsePostcodeReply(NotFound()).has_value());
}

// A street with no range comes back whole. "unico" on its own is not enough for CoversWholeCity,
// which is true for the cep único text either with its accent in code page 850 or without it.
TEST(PostcodeReplyTest, StreetAndWholeCity) {
  EXPECT_EQ(StreetWithoutRange("Avenida Paulista - de 612 a 1510 - lado par"),
            "Avenida Paulista ");
  EXPECT_EQ(StreetWithoutRange("Rua Augusta"), "Rua Augusta");
  EXPECT_TRUE(CoversWholeCity(core::Cp850("sucesso - cep único")));
  EXPECT_TRUE(CoversWholeCity("sucesso - cep unico"));
  EXPECT_FALSE(CoversWholeCity("sucesso - cep completo"));
  EXPECT_FALSE(CoversWholeCity("unico"));
}

// The fields of a target: name -> text of the field's width.
class MapFields : public AddressFields {
 public:
  // The map is copied in whole. Fields not named in it read as empty text of width 0.
  explicit MapFields(std::map<std::string, std::string> fields) : f_(std::move(fields)) {}
  std::string Text(std::string_view name) const override {
    auto it = f_.find(std::string(name));
    if (it == f_.end()) return "";
    // Text drops leading and trailing blanks. A field made only of blanks reads as "".
    const size_t a = it->second.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return it->second.substr(a, it->second.find_last_not_of(' ') - a + 1);
  }
  size_t Width(std::string_view name) const override {
    auto it = f_.find(std::string(name));
    return it == f_.end() ? 0 : it->second.size();
  }
  void Put(std::string_view name, const std::string& text) override {
    // Every write must already be padded or cut to the field's width. A BuscaCep that wrote "SP "
    // into UF, or an overlong street, would fail here.
    ASSERT_EQ(text.size(), Width(name)) << name;
    f_[std::string(name)] = text;
  }
  std::map<std::string, std::string> f_;
};

std::string Pad(std::string s, size_t width) {
  // resize pads with blanks or cuts to `width`. For example, "01310-200" fits width 9 exactly.
  s.resize(width, ' ');
  return s;
}

// Widths of the catalogue: the register's address and tables 04 and 07.
MapFields Taxpayer(const std::string& cep, const std::string& district = "") {
  // CEP is 9 wide, so the hyphenated form is accepted. TIPOEND and ENDERECO keep street type and
  // street apart.
  return MapFields({{"CEP", Pad(cep, 9)}, {"TIPOEND", Pad("", 11)}, {"ENDERECO", Pad("", 37)},
                    {"BAIRRO", Pad(district, 20)}, {"UF", Pad("", 2)},
                    {"MUNICIPIO", Pad("", 30)}, {"CODMUNI", Pad("", 4)}});
}
MapFields AssetLine(const std::string& cep) {
  // An asset line has no type field, so type and street go together into ENDEIMO. CEPIMO is 8
  // wide, digits only.
  return MapFields({{"CEPIMO", Pad(cep, 8)}, {"ENDEIMO", Pad("", 40)}, {"BAIRIMO", Pad("", 40)},
                    {"UFIMO", Pad("", 2)}, {"MUNICIMO", Pad("", 40)}});
}
MapFields PropertySold(const std::string& cep) {
  // A property sold has RUAIMO for the street type beside ENDEIMO.
  return MapFields({{"CEPIMO", Pad(cep, 8)}, {"RUAIMO", Pad("", 11)}, {"ENDEIMO", Pad("", 40)},
                    {"BAIRIMO", Pad("", 40)}, {"UFIMO", Pad("", 2)}, {"MUNICIMO", Pad("", 40)}});
}

class BuscaCepTest : public ::testing::Test {
 protected:
  PostcodeCheck CheckFor(const LoopbackServer& server) {
    PostcodeCheck c;
    // The service is reached on the loopback address at the port the test server chose.
    c.settings.server = UpdateServer{"127.0.0.1", server.port()};
    // The municipality tables hold the towns' names with their accents.
    c.municipality_code = [this](std::string_view city, std::string_view uf) {
      // Each query is logged as UTF-8 "city/uf ". Only the two towns below get a code, and every
      // other town gets "".
      asked_ += core::Cp850ToUtf8(city) + "/" + std::string(uf) + " ";
      const std::string utf8 = core::Cp850ToUtf8(city);
      if (utf8 == "São Paulo" && uf == "SP") return std::string("7107");
      if (utf8 == "Araçatuba" && uf == "SP") return std::string("6207");
      return std::string();
    };
    // "EX" and "ZZ" count as unknown states. A reply with either is treated as a failure.
    c.known_state = [](std::string_view uf) { return uf != "EX" && uf != "ZZ"; };
    return c;
  }
  ScriptedOperator op_;
  std::string asked_;
};

TEST_F(BuscaCepTest, ACompleteReplyFillsEveryTarget) {
  LoopbackServer server([](const std::string&) { return HttpOk(Paulista()); });
  const PostcodeCheck check = CheckFor(server);

  MapFields t = Taxpayer("01310-200");
  // The CEP is typed with a hyphen. The request at index 0 below still sends only its eight
  // digits.
  EXPECT_TRUE(BuscaCep(op_, check, PostcodeTarget::kTaxpayer, t));
  EXPECT_EQ(t.f_["UF"], "SP");
  EXPECT_EQ(t.Text("MUNICIPIO"), "Sao Paulo");
  // Fault: the code was sought with the name CONVCAR had taken the accents
  // from, which no table holds, and the taxpayer's CODMUNI came out blank.
  EXPECT_EQ(t.f_["CODMUNI"], "7107");
  // One query was made, with the accented name, even though the MUNICIPIO field gets "Sao Paulo".
  EXPECT_EQ(asked_, "São Paulo/SP ");
  // The taxpayer keeps type and street apart, and the street has its range cut and blanks trimmed.
  EXPECT_EQ(t.Text("TIPOEND"), "Avenida");
  EXPECT_EQ(t.Text("ENDERECO"), "Paulista");
  EXPECT_EQ(t.Text("BAIRRO"), "Bela Vista");

  MapFields a = AssetLine("01310200");
  EXPECT_TRUE(BuscaCep(op_, check, PostcodeTarget::kAssetLine, a));
  // The asset line joins type and street with one blank.
  EXPECT_EQ(a.Text("ENDEIMO"), "Avenida Paulista");
  EXPECT_EQ(a.Text("BAIRIMO"), "Bela Vista");
  EXPECT_EQ(a.f_["UFIMO"], "SP");
  EXPECT_EQ(a.Text("MUNICIMO"), "Sao Paulo");
  // The CEP field is left as typed.
  EXPECT_EQ(a.f_["CEPIMO"], "01310200");

  MapFields p = PropertySold("01310200");
  EXPECT_TRUE(BuscaCep(op_, check, PostcodeTarget::kPropertySold, p));
  EXPECT_EQ(p.Text("RUAIMO"), "Avenida");
  EXPECT_EQ(p.Text("ENDEIMO"), "Paulista");
  EXPECT_EQ(p.Text("BAIRIMO"), "Bela Vista");
  EXPECT_EQ(p.f_["UFIMO"], "SP");
  EXPECT_EQ(p.Text("MUNICIMO"), "Sao Paulo");

  // Each of the three calls makes exactly one request.
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[0].rfind("GET /web_cep.php?cep=01310200&formato=xml HTTP/1.1\r\n", 0),
            0u)
      << server.requests()[0];
  // A complete reply shows no message box.
  EXPECT_TRUE(op_.boxes.empty()) << op_.AllBoxes();
}

TEST_F(BuscaCepTest, AWholeCityTakesOnlyStateAndCity) {
  LoopbackServer server([](const std::string&) { return HttpOk(WholeCity()); });
  // ENDERECO already holds a street. A whole-city reply must keep it and leave TIPOEND blank.
  MapFields t = Taxpayer("16000000");
  t.f_["ENDERECO"] = Pad("Rua Velha", 37);
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, t));
  EXPECT_EQ(t.f_["UF"], "SP");
  EXPECT_EQ(t.Text("MUNICIPIO"), "Aracatuba");
  EXPECT_EQ(t.f_["CODMUNI"], "6207");
  EXPECT_EQ(t.Text("ENDERECO"), "Rua Velha");
  EXPECT_EQ(t.Text("TIPOEND"), "");
  // An information box, not an error box, explains that only city and state were taken.
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].style, kInfoBox);
  EXPECT_EQ(op_.boxes[0].lines,
            (std::vector<std::string>{"       Cep único !!         ",
                                      "Somente localizada a cidade e UF.",
                                      "Mantido o endereço anterior"}));
}

// The tenth character is index 9. "sucesso -" is nine characters, so the box shows " cep não
// encontrado" with its leading blank.
TEST_F(BuscaCepTest, NotFoundShowsTheTextFromItsTenthCharacter) {
  LoopbackServer server([](const std::string&) { return HttpOk(NotFound()); });
  MapFields t = Taxpayer("99999999");
  const auto before = t.f_;
  EXPECT_FALSE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, t));
  // The whole field map is compared, so not even padding may change.
  EXPECT_EQ(t.f_, before);
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].style, kInfoBox);
  EXPECT_EQ(op_.boxes[0].lines, std::vector<std::string>{" cep não encontrado"});
}

TEST_F(BuscaCepTest, NoRequestWhenIncompleteInactiveOrUnconfigured) {
  LoopbackServer server([](const std::string&) { return HttpOk(Paulista()); });
  PostcodeCheck check = CheckFor(server);
  // Seven digits give "CEP incompleto!" and no request.
  MapFields seven = Taxpayer("0131020");
  EXPECT_FALSE(BuscaCep(op_, check, PostcodeTarget::kTaxpayer, seven));
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].lines, std::vector<std::string>{"CEP incompleto!"});
  // A letter among eight characters is refused the same way, with a second box.
  MapFields letters = AssetLine("0131020X");
  EXPECT_FALSE(BuscaCep(op_, check, PostcodeTarget::kAssetLine, letters));
  EXPECT_EQ(op_.boxes.size(), 2u);

  op_.boxes.clear();
  // An inactive lookup, a missing server and an empty CEP each return false silently: no box and
  // no request.
  check.settings.active = false;  // VER_ATUAL "N" or switched off by option 40 (1)
  MapFields t = Taxpayer("01310200");
  EXPECT_FALSE(BuscaCep(op_, check, PostcodeTarget::kTaxpayer, t));
  check.settings.active = true;
  check.settings.server.reset();
  EXPECT_FALSE(BuscaCep(op_, check, PostcodeTarget::kTaxpayer, t));
  MapFields empty = PropertySold("");
  EXPECT_FALSE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kPropertySold, empty));
  EXPECT_TRUE(op_.boxes.empty()) << op_.AllBoxes();
  EXPECT_TRUE(server.requests().empty());
  // `t` went through two refused calls and its UF is still blank.
  EXPECT_EQ(t.Text("UF"), "");
}

// Fault: the lookup had no time limit, so a service that accepted the
// connection and never answered froze the field for good.
TEST_F(BuscaCepTest, ASilentServiceEndsWithinTheLimit) {
  // Returning nullopt means the server accepts the connection but never sends a reply.
  LoopbackServer server([](const std::string&) { return std::nullopt; });
  PostcodeCheck check = CheckFor(server);
  // total_ms bounds the whole lookup. The 5-second check below leaves room for a slow machine.
  check.settings.total_ms = 400;
  MapFields t = Taxpayer("01310200");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(BuscaCep(op_, check, PostcodeTarget::kTaxpayer, t));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(op_.boxes.size(), 1u);
  ASSERT_EQ(op_.boxes[0].lines.size(), 1u);
  const std::string& line = op_.boxes[0].lines[0];
  // Only the start "Erro " and the closing words are fixed. The text between them comes from the
  // connection error.
  EXPECT_EQ(line.rfind("Erro ", 0), 0u) << line;
  EXPECT_NE(line.find(" na conexão ao buscar o CEP"), std::string::npos) << line;
  EXPECT_EQ(t.Text("UF"), "");
}

// Every failure leaves the field map exactly as it was before the call and shows a single error
// box. Each case gets its own operator and server, so the boxes do not add up.
TEST_F(BuscaCepTest, FailuresLeaveTheAddressAsTyped) {
  struct Case {
    const char* name;
    std::string reply;
    std::string box;
  };
  // Cuts two bytes before "</cidade>", so the city element never closes.
  const std::string cut = Paulista().substr(0, Paulista().find("</cidade>") - 2);
  const Case cases[] = {
      {"empty reply", HttpOk(""), "Ocorreu um erro inesperado ao buscar esse CEP..."},
      {"reply cut in an element", HttpOk(cut), "Problemas na busca do CEP!"},
      {"random bytes", HttpOk(std::string("\x93\x11\xfe\x80garbage\x01\x02", 13)),
       "Problemas na busca do CEP!"},
      {"a state that is none", HttpOk(Xml("1", "ok", "ZZ", "Santos", "x", "Rua", "y")),
       "Problemas na busca do CEP!"},
      {"server error", "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n",
       "Erro HTTP response code said error na conexão ao buscar o CEP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOperator op;
    LoopbackServer server([&](const std::string&) { return c.reply; });
    MapFields t = Taxpayer("01310200", "Centro");
    t.f_["ENDERECO"] = Pad("Rua Digitada", 37);
    const auto before = t.f_;
    EXPECT_FALSE(BuscaCep(op, CheckFor(server), PostcodeTarget::kTaxpayer, t));
    EXPECT_EQ(t.f_, before);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].style, kErrorBox);
    EXPECT_EQ(op.boxes[0].lines, std::vector<std::string>{c.box});
  }
}

// The 500-character street is cut to each field's width. ENDERECO gets 37 'X'. ENDEIMO is 40 wide
// and holds "Rua " plus 36 'X'.
TEST_F(BuscaCepTest, ALongValueIsCutToItsField) {
  const std::string long_street(500, 'X');
  LoopbackServer server([&](const std::string&) {
    return HttpOk(Xml("1", "sucesso - cep completo", "RJ", "Niteroi", "Icarai", "Rua", long_street));
  });
  MapFields t = Taxpayer("24220000");
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, t));
  EXPECT_EQ(t.f_["ENDERECO"], std::string(37, 'X'));
  MapFields a = AssetLine("24220000");
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kAssetLine, a));
  EXPECT_EQ(a.f_["ENDEIMO"], "Rua " + std::string(36, 'X'));
}

TEST_F(BuscaCepTest, ADifferentDistrictIsAskedAbout) {
  LoopbackServer server([](const std::string&) { return HttpOk(Paulista()); });
  // The answers are used in order: the first question gets "no" and the second gets "yes".
  op_.answers = {false, true};
  MapFields kept = Taxpayer("01310200", "Jardins");
  // With "no", the typed district is kept but the rest of the address is still filled.
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, kept));
  EXPECT_EQ(kept.Text("BAIRRO"), "Jardins");
  EXPECT_EQ(kept.Text("ENDERECO"), "Paulista");
  ASSERT_EQ(op_.questions.size(), 1u);
  // The question quotes the district found first, then the one typed.
  EXPECT_EQ(op_.questions[0].lines,
            (std::vector<std::string>{"O bairro achado Bela Vista está diferente do",
                                      "do atual Jardins. Atualiza?"}));
  MapFields taken = Taxpayer("01310200", "Jardins");
  // With "yes", the found district replaces the typed one.
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, taken));
  EXPECT_EQ(taken.Text("BAIRRO"), "Bela Vista");
  // The same district in other letters is not asked about.
  MapFields same = Taxpayer("01310200", "BELA VISTA");
  EXPECT_TRUE(BuscaCep(op_, CheckFor(server), PostcodeTarget::kTaxpayer, same));
  // The district is compared without regard to letter case, so "BELA VISTA" asks nothing and the
  // count stays at 2.
  EXPECT_EQ(op_.questions.size(), 2u);
}

}  // namespace
}  // namespace dodu::services
