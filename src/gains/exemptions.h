// The exemption dialogue of the gain screen as decisions over data: each
// function takes the gain (its flags as answered so far), the declaration's
// facts and the answer to the question it asked last time, and answers either
// the next Yes/No question (its exact lines; the flags unchanged) or the new
// flags in the gain, with the messages to show in order. The screen asks, and
// calls again with the answer.
#ifndef DODU_GAINS_EXEMPTIONS_H_
#define DODU_GAINS_EXEMPTIONS_H_

#include <optional>

#include "gains/gain.h"

namespace dodu::gains {

struct Decision {
  // A Yes/No question still to be answered; nothing was changed.
  std::optional<Message> question;
  Messages messages;     // shown in order
  bool refused = false;  // the field keeps the cursor
};

// Who sold: the holder or one of the dependants (the five-year question then
// names the dependant's CPF).
enum class Seller { kHolder, kDependant };

// CHECK_VAL, after the sale value. `above_limit` answers "O valor do conjunto
// dos bens ou direitos da mesma natureza, alienados em MM/2019, é superior a R$
// <limit>?" (Yes: no small-value exemption, `OUTRAVEN` "S"; No: small value).
// A property not asked that question goes on to the single-property checks:
// the record of another single-property sale (`ULTIMOV`) less than five years
// back removes the exemption with a warning, otherwise AVISO_440 follows with
// `other_sale` as its answer.
Decision CHECK_VAL(Gain& g, const DeclarationFacts& f, Seller seller,
                   std::optional<bool> above_limit, std::optional<bool> other_sale);

// AVISO_440: for a property marked single with `OUTRAVEN` "S", "Nos últimos 5
// anos foi efetuada outra alienação" / "de imóvel a qualquer título, tributada
// ou não?" (a third line for a dependant). Yes: no exemption; No: the exemption
// in use. Small value is cleared either way.
Decision AVISO_440(Gain& g, Seller seller, std::optional<bool> other_sale);

// VER_UNIC, after the single-property field `UNIC_IMOV`: "S" with a sale above
// 35,000.00 up to 440,000.00 uses the exemption (warning when the assets table
// shows `properties` > 1); "N" or a sale outside those limits removes it.
Decision VER_UNIC(Gain& g, int properties);

// PODE_31: whether the reinvested amount may be typed: a property of a taxpayer
// not resident abroad, neither exemption in use, not a small sale, and the
// reinvestment answer not "N".
bool PODE_31(const Gain& g, const DeclarationFacts& f);

// AVISO_ART31, before the reinvested amount (R1 the gain's Result 1): an earlier
// use `ULTRESI` less than 60 months back (and not within the 180 days of the
// same reinvestment) refuses it and clears the amount; otherwise, unanswered,
// the question of the reinvestment law (Yes: `USA_ART31` "S"; No: "N", amount
// and percentage cleared). A sale of an earlier year is not checked.
Decision AVISO_ART31(Gain& g, const DeclarationFacts& f, const Decimal& r1,
                     std::optional<bool> will_reinvest);

// CHECK_PARTE: the reinvested amount at most the sale less the brokerage.
Decision CHECK_PARTE(const Gain& g);

// VEIND_VEN, the sale-date checks. In a final estate declaration the date is
// the estate's (replaced, with the reason). A sale of 2019 is of this year; an
// earlier one asks whether instalments are received now (`instalments_now`;
// No refuses the date, Yes makes it an instalment sale of an earlier year); a
// later one is refused. Also: a sale before the acquisition, and a purchase and
// sale in the same year.
Decision VEIND_VEN(Gain& g, const DeclarationFacts& f, std::optional<bool> instalments_now);

}  // namespace dodu::gains

#endif  // DODU_GAINS_EXEMPTIONS_H_
