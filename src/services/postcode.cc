/*
 * Looks up a typed postcode on the configured service and writes the answer into a target's
 * address fields. ConsultarCep reduces the typed text to eight digits, refuses an unusual host,
 * fetches the reply with connection and total time limits and a size cap, parses it, and lets the
 * operator keep the current district when the found one differs. BuscaCep picks the field names
 * for the target, calls ConsultarCep, checks the state, and stores each text through PutField,
 * which cuts or pads it to the field's width. Every failure shows a box and leaves the fields as
 * they were.
 */
#include "services/postcode.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "services/internal/http_get.h"
#include "services/internal/texts.h"

namespace dodu::services {
namespace {

using core::Cp850;

// A reply of the service is a few hundred bytes; anything past this is not one.
constexpr size_t kMaxReplyBytes = 16 * 1024;

// The digits of a postcode typed with or without its mask; "" when anything
// else is in it.
std::string PostcodeDigits(std::string_view typed) {
  // Only the digits are kept and the length is not checked here: "01310-100" and "01.310-100" both
  // give "01310100", "0131a100" gives "", and "" gives "".
  std::string digits;
  for (char c : typed) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c != '-' && c != '.' && c != ' ') {
      return "";
    }
  }
  return digits;
}

// A host name fit to stand in the address as it is.
bool PlainHost(std::string_view host) {
  // Only letters, digits, '.', '-' and '_' pass, so a host cannot bring a '/', ':', '@' or '?'
  // into the address it is pasted into.
  if (host.empty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Case is folded only for ASCII letters ('a' minus 32 is 'A'); accented code page 850 letters are
// compared byte for byte.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

void Problems(Operator& op) { internal::Error(op, {Cp850("Problemas na busca do CEP!")}); }

// Puts `text` into `name`, cut or padded to the field's width.
bool PutField(AddressFields& fields, std::string_view name, std::string_view text) {
  // A width of 0 means no such field, so nothing is put and false is returned. With width 5,
  // "Centro" becomes "Centr" and "Bela" becomes "Bela ".
  const size_t width = fields.Width(name);
  if (width == 0) return false;
  std::string v(text.substr(0, width));
  v.resize(width, ' ');
  fields.Put(name, v);
  return true;
}

}  // namespace

std::string PostcodeUrl(const UpdateServer& server, std::string_view cep) {
  return "http://" + server.host + ":" + std::to_string(server.port) +
         "/web_cep.php?cep=" + std::string(cep) + "&formato=xml";
}

std::optional<PostcodeReply> ConsultarCep(Operator& op, const PostcodeSettings& settings,
                                          std::string_view cep,
                                          std::string_view current_district) {
  // Without a server it returns before any box is shown.
  if (!settings.server) return std::nullopt;
  // 1.
  const std::string digits = PostcodeDigits(internal::Trimmed(cep));
  // The text is trimmed, then masked: "1310-100" leaves 7 digits and stops here, before any
  // request is made.
  if (digits.size() != 8) {
    internal::Error(op, {Cp850("CEP incompleto!")});
    return std::nullopt;
  }
  if (!PlainHost(settings.server->host)) {
    internal::Error(op, {Cp850("Erro endereço do serviço inválido na conexão ao buscar o CEP")});
    return std::nullopt;
  }
  // 2.
  const internal::HttpText got =
      internal::HttpGetText(PostcodeUrl(*settings.server, digits),
                            {settings.connect_ms, settings.total_ms}, kMaxReplyBytes);
  if (!got.ok) {
    // The client's error text is UTF-8 and is converted so the box can show it in code page 850.
    internal::Error(op, {Cp850("Erro ") + core::Utf8ToCp850(got.error) +
                         Cp850(" na conexão ao buscar o CEP")});
    return std::nullopt;
  }
  if (internal::Trimmed(got.body).empty()) {
    internal::Error(op, {Cp850("Ocorreu um erro inesperado ao buscar esse CEP...")});
    return std::nullopt;
  }
  // 3.
  std::optional<PostcodeReply> reply = ParsePostcodeReply(got.body);
  if (!reply) {
    Problems(op);
    return std::nullopt;
  }
  // 4.
  const std::string current = internal::Trimmed(current_district);
  // The question is asked only when both districts are non-empty and differ beyond ASCII case;
  // answering "No" puts the current district back into the reply.
  if (!reply->district.empty() && !current.empty() && !SameText(reply->district, current)) {
    if (!op.YesNo({Cp850("O bairro achado ") + reply->district + Cp850(" está diferente do"),
                   Cp850("do atual ") + current + Cp850(". Atualiza?")},
                  "")) {
      reply->district = current;
    }
  }
  // 5. (the street was cut when the reply was read)
  return reply;
}

bool BuscaCep(Operator& op, const PostcodeCheck& check, PostcodeTarget target,
              AddressFields& fields) {
  const PostcodeSettings& s = check.settings;
  // An inactive check or a missing server returns before any field is read.
  if (!s.active || !s.server) return false;
  const bool taxpayer = target == PostcodeTarget::kTaxpayer;
  // Both asset targets use the same postcode and district fields; only the taxpayer uses CEP and
  // BAIRRO.
  const char* postcode_field = taxpayer ? "CEP" : "CEPIMO";
  const char* district_field = taxpayer ? "BAIRRO" : "BAIRIMO";
  const std::string cep = fields.Text(postcode_field);
  if (cep.empty()) return false;
  std::optional<PostcodeReply> r = ConsultarCep(op, s, cep, fields.Text(district_field));
  if (!r) return false;
  if (r->code == "0") {
    // The text is shown from its tenth character (index 9); a text of nine characters or fewer
    // shows an empty line.
    op.Box(kInfoBox, {r->text.size() > 9 ? r->text.substr(9) : std::string()}, "");
    return false;
  }
  if (r->state.size() != 2 || (check.known_state && !check.known_state(r->state))) {
    Problems(op);
    return false;
  }
  const bool whole_city = CoversWholeCity(r->text);
  if (whole_city) {
    op.Box(kInfoBox,
           {Cp850("       Cep único !!         "), Cp850("Somente localizada a cidade e UF."),
            Cp850("Mantido o endereço anterior")},
           "");
  }
  bool put = false;
  auto set = [&](std::string_view name, std::string_view text) {
    // PutField is written first so that it still runs once `put` is true; `put || PutField(...)`
    // would skip every field after the first one stored.
    put = PutField(fields, name, text) || put;
  };
  switch (target) {
    case PostcodeTarget::kTaxpayer:
      set("UF", r->state);
      set("MUNICIPIO", r->city);
      // The city name with its accents is tried first. The CONVCAR form is asked only when it
      // differs, and an empty code still gets stored, which blanks CODMUNI.
      if (check.municipality_code) {
        // The tables name a town with its accents, which CONVCAR took away.
        std::string code = check.municipality_code(r->city_named, r->state);
        if (code.empty() && r->city_named != r->city) {
          code = check.municipality_code(r->city, r->state);
        }
        set("CODMUNI", code);
      }
      if (!whole_city) {
        set("TIPOEND", r->street_type);
        set("ENDERECO", r->street);
        set("BAIRRO", r->district);
      }
      break;
    case PostcodeTarget::kAssetLine:
      set("MUNICIMO", r->city);
      set("UFIMO", r->state);
      set("CEPIMO", PostcodeDigits(cep));
      if (!whole_city) {
        set("ENDEIMO", r->street_type.empty() ? r->street : r->street_type + " " + r->street);
        set("BAIRIMO", r->district);
      }
      break;
    case PostcodeTarget::kPropertySold:
      set("UFIMO", r->state);
      set("MUNICIMO", r->city);
      if (!whole_city) {
        set("RUAIMO", r->street_type);
        set("ENDEIMO", r->street);
        set("BAIRIMO", r->district);
      }
      break;
  }
  return put;
}

}  // namespace dodu::services
