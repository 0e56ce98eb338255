/*
 * Cleans the free-text asset description and checks the comma-separated list of several buyers.
 * Both work on raw code page 850 bytes and trim only spaces. The fixed message texts for those
 * fields are kept alongside them. CheckBuyersList splits the list on commas, checks that the
 * pieces alternate ID and name, and rebuilds the stored form only after every check has passed.
 */
#include "gains/buyers.h"

#include <cctype>

namespace dodu::gains {
namespace {

// In the default C locale, std::isalpha accepts only A-Z and a-z; bytes of the upper half are kept
// separately by IsUpperHalf.
bool IsAsciiLetter(unsigned char c) { return std::isalpha(c) != 0; }
// The accented letters of code page 850 (and the rest of its upper half):
// kept, since only punctuation is dropped.
bool IsUpperHalf(unsigned char c) { return c >= 0x80; }

// Only spaces count as blanks; an empty or all-space input gives an empty string.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return "";
  const size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// A piece that is a number: digits with the punctuation of a CPF or CNPJ.
bool LooksLikeId(std::string_view piece) {
  // "111.111.111-11" passes; "Fulano" fails, and so does an empty piece, because it has no digit.
  int digits = 0;
  for (unsigned char c : piece) {
    if (std::isdigit(c)) {
      ++digits;
    } else if (c != '.' && c != '-' && c != '/' && c != ' ') {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

CleanedDescription CleanDescription(std::string_view typed) {
  const std::string before = Trim(typed);
  std::string kept;
  for (unsigned char c : before) {
    if (IsAsciiLetter(c) || std::isdigit(c) || c == ' ' || IsUpperHalf(c)) kept.push_back(static_cast<char>(c));
  }
  // Leading digits and blanks are skipped, so "12 Casa, rua X." becomes "Casa rua X" after the
  // punctuation pass.
  size_t first = 0;
  while (first < kept.size()) {
    const unsigned char c = static_cast<unsigned char>(kept[first]);
    if (IsAsciiLetter(c) || IsUpperHalf(c)) break;
    ++first;
  }
  std::string text;
  int blanks = 0;
  for (size_t i = first; i < kept.size(); ++i) {
    text.push_back(kept[i]);
    // Every blank counts, doubled ones too; the 15th blank is copied, then trimmed off below,
    // which leaves at most 15 words.
    if (kept[i] == ' ' && ++blanks == 15) break;
  }
  CleanedDescription out;
  // The comparison is made against the trimmed input, so blanks around the text alone never count
  // as a change.
  out.changed = Trim(text) != before;
  text = Trim(text);
  if (text.size() > kDescriptionWidth) text.resize(kDescriptionWidth);
  text.resize(kDescriptionWidth, ' ');
  out.text = std::move(text);
  return out;
}

Message DescriptionEditedMessage() {
  return {"Texto editado para tirar os caracteres especiais",
          "e/ou ajustado o tamanho para até 15 palavras"};
}

BuyersCheck CheckBuyersList(std::string_view typed) {
  BuyersCheck out;
  const std::string list = Trim(typed);
  // A single ID or name with no comma is refused here, before any splitting.
  if (list.empty() || list.find(',') == std::string::npos) {
    out.message = {"Escolhendo vários adquirentes é necessário preencher",
                   "ao menos um CPF e um nome separado por uma virgula! "};
    return out;
  }
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    if (comma == std::string::npos) {
      if (start < list.size()) pieces.push_back(Trim(list.substr(start)));
      break;
    }
    pieces.push_back(Trim(list.substr(start, comma - start)));
    start = comma + 1;
  }
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool id = LooksLikeId(pieces[i]);
    // Even positions must be IDs and odd positions non-empty names; an empty piece in the middle
    // fails one of the two checks.
    if (i % 2 == 0 && !id) {
      out.message = {"Atenção! Sempre digitar primeiro o CPF e depois o Nome"};
      return out;
    }
    if (i % 2 == 1 && (id || pieces[i].empty())) {
      out.message = {"Atenção! Após o CPF deve ser o Nome do adquirente!",
                     "Não pode ser invertido nome e depois CPF "};
      return out;
    }
    if (i % 2 == 0) out.ids.push_back(pieces[i]);
  }
  // An odd count means the last ID has no name after it.
  if (pieces.size() % 2 == 1) {
    out.message = {"Esta faltando um nome após o último CPF/CNPJ"};
    return out;
  }
  std::string stored;
  // The stored form is rebuilt from the trimmed pieces, each followed by a comma: "111.111.111-11
  // , Fulano" becomes "111.111.111-11,Fulano,".
  for (const std::string& p : pieces) stored += p + ",";
  // CPFNOME holds 250 characters: a longer list would lose its last pair, or
  // keep half of it, in the report and the declaration document.
  if (stored.size() > kBuyersListWidth) {
    out.message = {"Atenção! A lista dos adquirentes não cabe em 250 caracteres.",
                   "Abrevie os nomes ou retire algum adquirente."};
    // The ids are cleared here, so a list refused for its length hands back no IDs to check.
    out.ids.clear();
    return out;
  }
  out.accepted = true;
  out.stored = std::move(stored);
  return out;
}

Message SeveralBuyersHint() {
  return {"Para vários adquirentes digite o CPF ou CNPJ com os pontos ",
          "separando-o do nome com uma virgula (,) sem espaco.",
          "Ex: 111.111.111-11,Fulano,222.222.222-22,Ciclano,"};
}

Message SeveralBuyersAnswerMessage() {
  return {"Informe com S (Sim) ou N(Não)  ", "se serão mais que um adquirente"};
}

}  // namespace dodu::gains
