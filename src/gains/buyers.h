// The texts a gain keeps about what was sold and to whom: the description of
// the asset (`ESPC_BEM`), cleaned to at most fifteen words without
// punctuation, and the list of several buyers (`CPFNOME`), CPF or CNPJ and
// name pairs each followed by a comma ("111.111.111-11,Fulano,
// 222.222.222-22,Ciclano,"). Texts are code page 850 bytes; the messages are
// UTF-8 lines, as every message of this library.
#ifndef DODU_GAINS_BUYERS_H_
#define DODU_GAINS_BUYERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "gains/gain.h"

namespace dodu::gains {

// The width `CPFNOME` is stored in.
inline constexpr size_t kBuyersListWidth = 250;
// The width the cleaned description is padded to.
inline constexpr size_t kDescriptionWidth = 150;

struct CleanedDescription {
  std::string text;      // padded to kDescriptionWidth
  bool changed = false;  // the cleaning changed what was typed (blanks aside)
};
// Punctuation is dropped (letters, digits, blanks and the accented letters of
// the code page stay), then the blanks and digits before the first letter,
// and the text ends after its 15th blank.
CleanedDescription CleanDescription(std::string_view typed);
// "Texto editado para tirar os caracteres especiais" / "e/ou ajustado o
// tamanho para até 15 palavras".
Message DescriptionEditedMessage();

// The check of a list of several buyers (the text typed, blanks around it
// ignored). A list that is not made of CPF/CNPJ and name pairs is refused with
// the message that names what is wrong; one longer than `CPFNOME` holds is
// refused whole, so that no pair is ever cut when it is stored. The check
// digits of each number are the caller's to check (`ids`, in order).
struct BuyersCheck {
  bool accepted = false;
  Message message;               // the refusal's lines (empty when accepted)
  std::vector<std::string> ids;  // the CPF/CNPJ of each pair, as typed
  std::string stored;            // accepted: the list as `CPFNOME` keeps it
};
BuyersCheck CheckBuyersList(std::string_view typed);

// The hint shown when several buyers are chosen.
Message SeveralBuyersHint();
// The answer to "more than one buyer?" that is neither S nor N.
Message SeveralBuyersAnswerMessage();

}  // namespace dodu::gains

#endif  // DODU_GAINS_BUYERS_H_
