#include "import/internal/header_form.h"

#include <optional>

#include "core/date.h"
#include "core/ids.h"

namespace dodu::import::internal {
namespace {

enum class Form {
  kSystem,         // capitals, digits and blanks, the first four not blank
  kDigits,         // digits only
  kDigitsOrBlank,  // digits only, or blanks only
  kBaseYear,       // the exercise's year before it
  kOneOf,          // one character among `allowed`
  kBlank,          // blanks only
  kLettersOrBlank,
  kDateOrBlank,    // ddmmyyyy of a real day, or blanks or zeros
  kCpf,            // eleven digits, check digits right, not one digit repeated
  kCpfOrBlank,     // a CPF as above, or blanks or zeros
};

struct HeaderField {
  const char* name;
  int start;  // 1-based
  int length;
  Form form;
  const char* allowed = "";  // kOneOf
};

// The header's fields as the official program writes them. The hash (102-111)
// is not here: it is compared with the records' own.
constexpr HeaderField kFields[] = {
    {"SISTEMA", 1, 8, Form::kSystem},
    {"EXERCICIO", 9, 4, Form::kDigits},
    {"ANO_BASE", 13, 4, Form::kBaseYear},
    {"CODIGO_RECNET", 17, 4, Form::kDigits},
    {"IN_RETIFICADORA", 21, 1, Form::kOneOf, "01"},
    {"NR_CPF", 22, 11, Form::kCpf},
    {"FILLER", 33, 3, Form::kBlank},
    {"TIPO_NI", 36, 1, Form::kDigitsOrBlank},
    {"NR_VERSAO", 37, 3, Form::kDigitsOrBlank},
    {"SG_UF", 100, 2, Form::kLettersOrBlank},
    {"IN_CERTIFICAVEL", 112, 1, Form::kDigitsOrBlank},
    {"DT_NASCIM", 113, 8, Form::kDateOrBlank},
    {"IN_COMPLETA", 121, 1, Form::kOneOf, "SN "},
    {"IN_RESULTADO_IMPOSTO", 122, 1, Form::kOneOf, "0123 "},
    {"IN_GERADA", 123, 1, Form::kOneOf, "SN "},
    {"NR_RECIBO_ULTIMA_DEC_EX_ATUAL", 124, 10, Form::kDigitsOrBlank},
    {"IN_PLATAFORMAPGD", 134, 1, Form::kDigitsOrBlank},
    {"NR_RECIBO_DECLARACAO_TRANSMITIDA", 165, 10, Form::kDigitsOrBlank},
    {"CD_MUNICIP", 175, 4, Form::kDigitsOrBlank},
    {"NR_CONJ", 179, 11, Form::kCpfOrBlank},
    {"IN_OBRIGAT_ENTREGA", 190, 1, Form::kDigitsOrBlank},
    {"VR_IMPDEVIDO", 191, 13, Form::kDigitsOrBlank},
    {"NR_RECIBO_ULTIMA_DEC_EX_ANTERIOR", 204, 10, Form::kDigitsOrBlank},
    {"IN_SEGURANCA", 214, 1, Form::kDigitsOrBlank},
    {"IN_IMPOSTO_PAGO", 215, 2, Form::kDigitsOrBlank},
    {"IN_IMPOSTO_ANTECIPADO", 217, 1, Form::kDigitsOrBlank},
    {"IN_MUDA_ENDERECO", 218, 1, Form::kDigitsOrBlank},
    {"NR_CEP", 219, 8, Form::kDigitsOrBlank},
    {"IN_DEBITO_PRIMEIRA_QUOTA", 227, 1, Form::kDigitsOrBlank},
    {"NR_BANCO", 228, 3, Form::kDigitsOrBlank},
    {"NR_AGENCIA", 231, 4, Form::kDigitsOrBlank},
    {"FILLER", 235, 1, Form::kBlank},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

bool All(std::string_view s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

bool Only(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// What is wrong with `v` in form `f`, or nullopt.
std::optional<std::string> Wrong(const HeaderField& f, std::string_view v, int exercise) {
  switch (f.form) {
    case Form::kSystem: {
      const bool chars = All(v, [](char c) { return IsCapital(c) || IsDigit(c) || c == ' '; });
      if (!chars || v.substr(0, 4).find(' ') != std::string_view::npos) return "inválido";
      return std::nullopt;
    }
    case Form::kDigits:
      if (!All(v, IsDigit)) return "não numérico";
      return std::nullopt;
    case Form::kDigitsOrBlank:
      if (!All(v, IsDigit) && !Only(v, ' ')) return "não numérico";
      return std::nullopt;
    case Form::kBaseYear:
      if (v != std::to_string(exercise - 1)) return "não é o ano anterior ao exercício";
      return std::nullopt;
    case Form::kOneOf:
      if (std::string_view(f.allowed).find(v[0]) == std::string_view::npos) return "inválido";
      return std::nullopt;
    case Form::kBlank:
      if (!Only(v, ' ')) return "não está em branco";
      return std::nullopt;
    case Form::kLettersOrBlank:
      if (!All(v, IsCapital) && !Only(v, ' ')) return "inválido";
      return std::nullopt;
    case Form::kDateOrBlank: {
      if (Only(v, ' ') || Only(v, '0')) return std::nullopt;
      if (!All(v, IsDigit)) return "não é uma data";
      const int d = std::stoi(std::string(v.substr(0, 2)));
      const int m = std::stoi(std::string(v.substr(2, 2)));
      const int y = std::stoi(std::string(v.substr(4, 4)));
      if (!core::Date::FromYmd(y, m, d)) return "não é uma data";
      return std::nullopt;
    }
    case Form::kCpfOrBlank:
      if (Only(v, ' ') || Only(v, '0')) return std::nullopt;
      [[fallthrough]];
    case Form::kCpf:
      if (!All(v, IsDigit)) return "não numérico";
      if (!core::IsValidCpf(v)) return "CPF " + std::string(v) + " inválido";
      return std::nullopt;
  }
  return "de forma desconhecida";
}

}  // namespace

std::string CheckHeaderForm(std::string_view header, int exercise) {
  if (header.size() < kHeaderFormLength) {
    return "registro curto (" + std::to_string(header.size()) + " de " +
           std::to_string(kHeaderFormLength) + " caracteres)";
  }
  for (const HeaderField& f : kFields) {
    const std::string_view v =
        header.substr(static_cast<size_t>(f.start - 1), static_cast<size_t>(f.length));
    if (std::optional<std::string> why = Wrong(f, v, exercise)) {
      return "campo " + std::string(f.name) + " (" + std::to_string(f.start) + "-" +
             std::to_string(f.start + f.length - 1) + ") " + *why;
    }
  }
  // A rectifying declaration names the receipt of the one it rectifies, an
  // original none: the flag alone could turn one into the other.
  const bool rectifying = header[20] == '1';
  const std::string_view rectified = header.substr(123, 10);
  const bool named = !Only(rectified, ' ') && !Only(rectified, '0');
  if (rectifying && !named) {
    return "campo NR_RECIBO_ULTIMA_DEC_EX_ATUAL (124-133) ausente numa declaração retificadora";
  }
  if (!rectifying && named) {
    return "campo NR_RECIBO_ULTIMA_DEC_EX_ATUAL (124-133) preenchido numa declaração original";
  }
  return "";
}

size_t FirstControlCharacter(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) return i + 1;
  }
  return 0;
}

}  // namespace dodu::import::internal
