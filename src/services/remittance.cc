/*
 * Turns a payee and its slips into the fixed-width records of a collection remittance. Each record
 * kind is a table of Col entries. Build walks one table in order, takes each column's value from
 * its fixed text or from ValueOf, pads or rejects it by its Fill, and checks that the columns
 * follow one another and add up to kRemittanceWidth. RemittanceRecords shares one Values across
 * header, details and trailer, raises its sequence by one per record, and points it at a slip only
 * while a detail is built.
 */
#include "services/internal/texts.h"
#include "services/remittance.h"

#include <span>

namespace dodu::services {
namespace {

using internal::Trimmed;

// Where a column's value comes from.
enum class Src {
  // For kText, empty fixed text is padded with blanks; for kDigits, Build turns it into "0" and
  // pads with zeros.
  kFixed,  // the column's own text (blank: blanks or zeros, by its kind)
  kAgency,
  kAccount,
  kPayeeName,
  kEmission,
  kSequence,
  kPayeeKind,  // "01" CPF, "02" CNPJ
  kPayeeId,    // "000" + CPF, or the CNPJ
  kNossoNumero,
  kPortfolio,
  kDocument,
  kDue,
  kAmount,  // in centavos
  kPayerId,
  kPayerName,
  kStreetType,
  kStreet,
  kNumber,
  kDistrict,
  kPostcode,
  kTown,
  kState,
};

// How a column is filled: texts left-aligned with blanks and cut at the
// width; digits right-aligned with zeros and never cut (too wide is an error).
enum class Fill { kText, kDigits };

// A column's start must equal the number of characters already built plus one. Build refuses a
// table in which a column overlaps or leaves a gap.
struct Col {
  int start;  // 1-based
  int length;
  Fill fill;
  Src src;
  std::string_view fixed = {};
};

constexpr Col Text(int s, int l, Src src) { return {s, l, Fill::kText, src}; }
constexpr Col Digits(int s, int l, Src src) { return {s, l, Fill::kDigits, src}; }
// The width is the text's length, so a fixed text must be written at its full width, trailing
// blanks included.
constexpr Col Fixed(int s, std::string_view text) {
  return {s, static_cast<int>(text.size()), Fill::kText, Src::kFixed, text};
}
constexpr Col Blanks(int s, int l) { return {s, l, Fill::kText, Src::kFixed}; }
constexpr Col Zeros(int s, int l) { return {s, l, Fill::kDigits, Src::kFixed}; }

// The widths chain as 26+4+2+6+8+30+3+15+6+294+6 = 400, so column 395 starts right after 394 built
// characters.
constexpr Col kHeader[] = {
    Fixed(1, "01REMESSA01COBRANCA       "),
    Digits(27, 4, Src::kAgency),
    Fixed(31, "00"),
    Digits(33, 6, Src::kAccount),
    Blanks(39, 8),
    Text(47, 30, Src::kPayeeName),
    Fixed(77, "341"),
    Fixed(80, "BANCO ITAU SA  "),
    Digits(95, 6, Src::kEmission),
    Blanks(101, 294),
    Digits(395, 6, Src::kSequence),
};

// Each start is the previous start plus its length, and the last column ends at column 400.
constexpr Col kDetail[] = {
    Fixed(1, "1"),
    Digits(2, 2, Src::kPayeeKind),
    Digits(4, 14, Src::kPayeeId),
    Digits(18, 4, Src::kAgency),
    Fixed(22, "00"),
    Digits(24, 6, Src::kAccount),
    Blanks(30, 33),
    Digits(63, 8, Src::kNossoNumero),
    Zeros(71, 13),
    Digits(84, 3, Src::kPortfolio),
    Blanks(87, 21),
    Fixed(108, "I01"),
    Digits(111, 5, Src::kDocument),
    Blanks(116, 5),
    Digits(121, 6, Src::kDue),
    Digits(127, 13, Src::kAmount),
    Fixed(140, "3410000017N"),
    Digits(151, 6, Src::kEmission),
    Zeros(157, 62),
    Fixed(219, "01"),
    Digits(221, 14, Src::kPayerId),
    Text(235, 30, Src::kPayerName),
    Blanks(265, 10),
    Text(275, 5, Src::kStreetType),
    Blanks(280, 1),
    Text(281, 27, Src::kStreet),
    Blanks(308, 1),
    Text(309, 6, Src::kNumber),
    Text(315, 12, Src::kDistrict),
    Text(327, 8, Src::kPostcode),
    Text(335, 15, Src::kTown),
    Text(350, 2, Src::kState),
    Blanks(352, 34),
    Fixed(386, "00000000 "),
    Digits(395, 6, Src::kSequence),
};

constexpr Col kTrailer[] = {
    Fixed(1, "9"),
    Blanks(2, 393),
    Digits(395, 6, Src::kSequence),
};

// For example, Dtos "20200709" becomes "090720".
std::string Ddmmyy(core::Date d) {
  const std::string dtos = d.Dtos();  // yyyymmdd
  return dtos.substr(6, 2) + dtos.substr(4, 2) + dtos.substr(2, 2);
}

// What one record is built from: the payee, the record's number, the
// emission date and, for a detail, its slip.
struct Values {
  const SlipPayee& payee;
  core::Date emission;
  int64_t sequence = 0;
  const RemittanceSlip* slip = nullptr;
};

// Payee and record sources are answered first, without a slip. Every other source needs v.slip, so
// a slip column placed in the header or trailer table fails with kInvalid. Texts come back uncut,
// and Build fits them.
Result<std::string> ValueOf(const Values& v, Src src) {
  const RemittanceSlip* s = v.slip;
  auto needs_slip = [&]() -> Status {
    return s == nullptr ? Status::Invalid("remittance: a slip column outside a detail record")
                        : Status::Ok();
  };
  switch (src) {
    case Src::kFixed:
      return std::string();
    case Src::kAgency:
      return Trimmed(v.payee.agency);
    case Src::kAccount:
      return Trimmed(v.payee.account);
    case Src::kPayeeName:
      return v.payee.name;
    case Src::kEmission:
      return Ddmmyy(v.emission);
    case Src::kSequence:
      return std::to_string(v.sequence);
    case Src::kPayeeKind:
      // A blank CNPJ means the payee is identified by CPF. The kind is then "01" and the id is
      // "000" + CPF, which fills the 14 digits for an 11-digit CPF.
      return std::string(Trimmed(v.payee.cnpj).empty() ? "01" : "02");
    case Src::kPayeeId:
      return Trimmed(v.payee.cnpj).empty() ? "000" + Trimmed(v.payee.cpf) : Trimmed(v.payee.cnpj);
    case Src::kPortfolio:
      return Trimmed(v.payee.portfolio);
    default:
      break;
  }
  DODU_RETURN_IF_ERROR(needs_slip());
  const PayerAddress& a = s->address;
  switch (src) {
    case Src::kNossoNumero:
      return std::to_string(s->nosso_numero);
    case Src::kDocument:
      return std::to_string(s->document);
    case Src::kDue:
      return Ddmmyy(s->due);
    case Src::kAmount:
      // The amount is scaled to an integer with two decimals, so 123.45 becomes "12345", which is
      // then zero-padded to 13.
      return std::to_string(s->amount.ToScaled(2));
    case Src::kPayerId:
      return "000" + Trimmed(s->payer_cpf);
    case Src::kPayerName:
      return s->payer_name;
    case Src::kStreetType:
      return a.street_type;
    case Src::kStreet:
      return a.street;
    case Src::kNumber:
      return a.number;
    case Src::kDistrict:
      return a.district;
    case Src::kPostcode:
      return a.postcode;
    case Src::kTown:
      return a.town;
    case Src::kState:
      return a.state;
    default:
      return Status::Invalid("remittance: unknown column source");
  }
}

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// `what` names the record in an error ("cabeçalho", "boleto 12345678").
Result<std::string> Build(std::span<const Col> cols, const Values& v, const std::string& what) {
  std::string out;
  out.reserve(kRemittanceWidth);
  for (const Col& c : cols) {
    const size_t width = static_cast<size_t>(c.length);
    if (out.size() + 1 != static_cast<size_t>(c.start)) {
      return Status::Invalid("remittance: column " + std::to_string(c.start) + " out of place");
    }
    std::string value;
    if (c.src == Src::kFixed) {
      value = std::string(c.fixed);
    } else {
      DODU_ASSIGN_OR_RETURN(value, ValueOf(v, c.src));
    }
    if (c.fill == Fill::kDigits) {
      // A blank Zeros column becomes "0", so the digit check passes and the padding fills the
      // width with zeros.
      if (c.src == Src::kFixed && value.empty()) value = "0";
      // A negative number from to_string carries '-' and fails here. An empty source value fails
      // too, since only fixed columns are turned into "0".
      if (!AllDigits(value) || value.empty() || value.size() > width) {
        return Status::Invalid("remittance: " + what + ": \"" + value + "\" does not fit columns " +
                               std::to_string(c.start) + "-" +
                               std::to_string(c.start + c.length - 1));
      }
      out += std::string(width - value.size(), '0') + value;
    } else {
      if (value.size() > width) value.resize(width);
      out += value + std::string(width - value.size(), ' ');
    }
  }
  if (out.size() != kRemittanceWidth) {
    return Status::Invalid("remittance: a record of " + std::to_string(out.size()) + " columns");
  }
  return out;
}

// Checks what the column checks cannot: an amount above zero, a due date, and a trimmed payer CPF
// of 11 characters. Whether those characters are digits is left to Build's kPayerId column.
Status CheckSlip(const RemittanceSlip& s, const std::string& what) {
  if (s.amount.Sign() <= 0) return Status::Invalid("remittance: " + what + ": amount not positive");
  if (s.due.IsBlank()) return Status::Invalid("remittance: " + what + ": no due date");
  if (Trimmed(s.payer_cpf).size() != 11) {
    return Status::Invalid("remittance: " + what + ": payer's CPF is not 11 digits");
  }
  return Status::Ok();
}

}  // namespace

// Stops at the first failure, so the answer is either all the records or an error. Records are
// numbered header 1, slips 2..n+1 and trailer n+2, so three slips give 1 to 5.
Result<std::vector<std::string>> RemittanceRecords(const SlipPayee& payee,
                                                   const std::vector<RemittanceSlip>& slips,
                                                   core::Date emission) {
  const std::string cnpj = Trimmed(payee.cnpj), cpf = Trimmed(payee.cpf);
  // The payee is accepted with a 14-character CNPJ, or with a blank CNPJ and an 11-character CPF.
  // A CNPJ of any other length is refused even when the CPF is valid.
  if (!(cnpj.size() == 14 || (cnpj.empty() && cpf.size() == 11))) {
    return Status::Invalid("remittance: the payee has neither a CNPJ nor a CPF");
  }
  std::vector<std::string> out;
  out.reserve(slips.size() + 2);
  Values v{payee, emission};
  v.sequence = 1;
  DODU_ASSIGN_OR_RETURN(std::string header, Build(kHeader, v, "header"));
  out.push_back(std::move(header));
  for (const RemittanceSlip& s : slips) {
    const std::string what = "slip " + std::to_string(s.nosso_numero);
    DODU_RETURN_IF_ERROR(CheckSlip(s, what));
    // v.slip points into `slips`. It is cleared before the trailer, so a slip column there would
    // fail.
    v.slip = &s;
    ++v.sequence;
    DODU_ASSIGN_OR_RETURN(std::string detail, Build(kDetail, v, what));
    out.push_back(std::move(detail));
  }
  v.slip = nullptr;
  ++v.sequence;
  DODU_ASSIGN_OR_RETURN(std::string trailer, Build(kTrailer, v, "trailer"));
  out.push_back(std::move(trailer));
  return out;
}

std::string RemittanceText(const std::vector<std::string>& records) {
  std::string out;
  // Reserves room for each record plus two bytes for CR LF.
  out.reserve(records.size() * (kRemittanceWidth + 2));
  for (const std::string& r : records) {
    out += r;
    out += "\r\n";
  }
  return out;
}

std::string RemittanceFileName(core::Date day, char letter) {
  const std::string dtos = day.Dtos();
  // Characters 2..7 of yyyymmdd give yymmdd.
  return "C" + dtos.substr(2, 6) + std::string(1, letter) + ".txt";
}

}  // namespace dodu::services
