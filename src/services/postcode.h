// CONSULTARCEP and BUSCA_CEP: the address of a postcode (CEP) asked of the
// public postcode web service, and the address fields it fills.
//
// The request is one HTTP GET of
//   "http://" host[:port] "/web_cep.php?cep=" eight digits "&formato=xml"
// with a time limit on the connection (5 seconds) and on the whole answer
// (10 seconds), so that a silent service never holds the field. The host is
// the environment variable DODU_POSTCODE_SERVER; unset or empty, nothing is
// looked up.
//
// The reply is an XML text of which seven elements are read, each located by
// its own opening and closing tags: resultado, resultado_txt, uf, cidade,
// tipo_logradouro, logradouro and bairro. Every one must be there exactly
// once and whole; otherwise the reply is refused ("Problemas na busca do
// CEP!") and no field changes. The texts come in the Windows character set
// (code page 1252), or in UTF-8 when the reply is valid UTF-8 with letters
// beyond ASCII; they are converted to code page 850, the XML character
// references are resolved and control characters become blanks. City,
// street and district then pass through CONVCAR (handover/value_formats.h).
//
// The lookup is a field check that never refuses the field: every failure is
// told in a box and leaves the address as typed.
#ifndef DODU_SERVICES_POSTCODE_H_
#define DODU_SERVICES_POSTCODE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/operator.h"
#include "services/update_check.h"

namespace dodu::services {

// The environment variable naming the postcode service: "host" or
// "host:port" (port 80 when absent), as ParseUpdateServer reads it.
inline constexpr char kPostcodeServerVariable[] = "DODU_POSTCODE_SERVER";

// The seven elements of a reply, code page 850, trimmed.
struct PostcodeReply {
  std::string code;         // resultado: "0" not found, "1" full address, "2" whole city
  std::string text;         // resultado_txt
  std::string state;        // uf, upper case
  std::string city;         // cidade, through CONVCAR
  std::string city_named;   // cidade as named, accents kept (the municipality tables')
  std::string street_type;  // tipo_logradouro
  std::string street;       // logradouro, through CONVCAR, without the numbers' range
  std::string district;     // bairro, through CONVCAR
};

// Reads a reply (the body as it came). nullopt when an element is missing,
// repeated or cut short, when the result code is empty, or when a reply other
// than "not found" (code "0") lacks the state or the city.
std::optional<PostcodeReply> ParsePostcodeReply(std::string_view body);

// The street cut before the first "- de", where the service appends a range
// of house numbers: "Avenida Paulista - de 612 a 1510 - lado par" gives
// "Avenida Paulista ".
std::string StreetWithoutRange(std::string_view street);

// Characters 15 to 19 of the result text read "unico" (accents and case
// aside): the postcode is a whole city's.
bool CoversWholeCity(std::string_view result_text);

struct PostcodeSettings {
  std::optional<UpdateServer> server;  // nullopt: no service configured
  // VER_ATUAL is not "N" and the lookup is switched on for the run (LBUSCACEP).
  bool active = true;
  long connect_ms = 5000;
  long total_ms = 10000;
};

// The request's address for the eight digits of `cep`.
std::string PostcodeUrl(const UpdateServer& server, std::string_view cep);

// CONSULTARCEP(cep, current district). nullopt, after its box, when the
// postcode is not eight digits ("CEP incompleto!", no request), the request
// fails or exceeds its limits ("Erro " + the client's text + " na conexão ao
// buscar o CEP"), the reply is empty ("Ocorreu um erro inesperado ao buscar
// esse CEP...") or malformed ("Problemas na busca do CEP!"). A district found
// that differs from a non-empty `current_district` is asked about; "Não"
// answers the current one in its place. Asks nothing and answers nullopt
// without a server. (Whether the lookup is active is BuscaCep's to decide.)
std::optional<PostcodeReply> ConsultarCep(Operator& op, const PostcodeSettings& settings,
                                          std::string_view cep,
                                          std::string_view current_district);

// ---- BUSCA_CEP --------------------------------------------------------------

enum class PostcodeTarget {
  kTaxpayer = 1,      // CEP, UF, MUNICIPIO, CODMUNI, TIPOEND, ENDERECO, BAIRRO
  kAssetLine = 2,     // CEPIMO, UFIMO, MUNICIMO, ENDEIMO, BAIRIMO
  kPropertySold = 3,  // CEPIMO, UFIMO, MUNICIMO, RUAIMO, ENDEIMO, BAIRIMO
};

// The address fields of a target as the check reaches them (texts cp850).
class AddressFields {
 public:
  virtual ~AddressFields() = default;
  // The field's text without blanks at either end; "" when there is none.
  virtual std::string Text(std::string_view name) const = 0;
  // The field's width; 0 when there is no such field (nothing is put there).
  virtual size_t Width(std::string_view name) const = 0;
  // Stores `text`, which is exactly Width(name) characters.
  virtual void Put(std::string_view name, const std::string& text) = 0;
};

struct PostcodeCheck {
  PostcodeSettings settings;
  // The municipality code (CODMUNI) of a city and state; "" when unknown.
  // Asked with the city as named, then as CONVCAR wrote it. Unset: the
  // taxpayer's CODMUNI is left alone.
  std::function<std::string(std::string_view city, std::string_view state)> municipality_code;
  // Whether a state code is one of the country's; unset: any two letters.
  std::function<bool(std::string_view state)> known_state;
};

// BUSCA_CEP(postcode, target, current district), the postcode and the
// district read from the target's fields. Inactive, without a server, with
// an empty postcode or a failed lookup: nothing changes. Result code "0": the
// result text from its tenth character in an information box, nothing
// changes. A whole city's postcode: the box "Cep único !!" and only state and
// city (and the taxpayer's CODMUNI) are taken; otherwise street type, street
// and district as well, by the target. Every text is cut or padded to its
// field. A state `known_state` refuses is a malformed reply. Answers whether
// any field was put (the caller redraws them); the field is never refused.
bool BuscaCep(Operator& op, const PostcodeCheck& check, PostcodeTarget target,
              AddressFields& fields);

}  // namespace dodu::services

#endif  // DODU_SERVICES_POSTCODE_H_
