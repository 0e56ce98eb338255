// Stage 1: the figures of the calculation screens.
#include <string>

#include "housekeeping/checks.h"
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"

namespace dodu::housekeeping {
namespace {

using core::Decimal;
using field::Fields;

using field::TwoDigits;
using rows::At;
using rows::NoteAt;

struct DonationRow {
  const char* room;    // the figure of the fund's room
  const char* prefix;  // the note's text before the amount
};
constexpr DonationRow kDonations[] = {
    {kChildrenFundRoom, "Pode-se fazer doacao direta para o ECA ate R$ "},
    {kElderlyFundRoom, "Pode-se fazer doacao direta para o Idoso ate R$ "},
};

// Negative lines of the exempt and exclusive-taxation blocks: the note's code.
struct NegativeBlock {
  const char* prefix;
  int last;
  int code;
};
constexpr NegativeBlock kNegativeBlocks[] = {{"I3_", 24, 2}, {"I4_", 10, 1}};

// The estate's sharing: the fields a judicial sharing and a deed need (a date
// or number among them missing when blank or 0).
constexpr const char* kJudicialFields[] = {"DATAPARTI", "DATADECIS", "NROPROCES",
                                           "VARACIVIL", "COMARCA",   "UFPROCES"};
constexpr const char* kDeedFields[] = {"DATALAVRA", "NOMECARTO", "CNPJCARTO", "MUNICARTO",
                                       "LIVRCARTO", "FOLHCARTO", "UFPROCES"};

const InputRow* HolderMonths(const CheckInput& in) {
  for (const InputRow& r : in.monthly) {
    if (field::Row(r).Blank("CPFDEPEN")) return &r;
  }
  return nullptr;
}

void Donations(const CheckInput& in, const Fields& d, Findings& out) {
  // The last day of the declaration's delivery.
  const core::Date deadline = *core::Date::FromYmd(2020, 6, 30);
  if (d.Text("USAPADRAO") == "S" || in.today.IsBlank() || in.today > deadline) return;
  for (const DonationRow& row : kDonations) {
    const Decimal room = d.Num(row.room);
    if (room.Sign() > 0) out.push_back(NoteAt(99, row.prefix + field::Amount(room), 4, 44));
  }
}

void NegativeLines(const Fields& d, Findings& out) {
  for (const NegativeBlock& b : kNegativeBlocks) {
    for (int n = 1; n <= b.last; ++n) {
      if (d.Num(b.prefix + TwoDigits(n)).IsNegative()) out.push_back(NoteAt(b.code, "", 0, 0));
    }
  }
}

void Months(const Fields& d, const InputRow* holder, Findings& out) {
  if (holder == nullptr) return;
  const Fields m = field::Row(*holder);
  Decimal income[12], cash[12];
  int income_months = 0, cash_months = 0;
  for (int mm = 1; mm <= 12; ++mm) {
    income[mm - 1] = m.Num("I2_1" + TwoDigits(mm));
    cash[mm - 1] = m.Num("I2_3" + TwoDigits(mm));
    if (!income[mm - 1].IsZero()) ++income_months;
    if (!cash[mm - 1].IsZero()) ++cash_months;
  }
  const core::Date deed = d.DateOf("DATALAVRA");
  if (d.Text("DECFINAL") == "S" && !deed.IsBlank() && deed.year() <= 2019) {
    const int after = deed.year() < 2019 ? 0 : deed.month();
    for (int mm = after + 1; mm <= 12; ++mm) {
      if (!income[mm - 1].IsZero() || !cash[mm - 1].IsZero()) out.push_back(At(91, "", 2, 21, mm));
    }
  }
  // A month above three times the monthly mean, compared without dividing:
  // value x months > 3 x total.
  const Decimal three = Decimal::FromInt(3);
  auto spike = [&](const Decimal (&months)[12], int count, const Decimal& total) {
    if (count <= 3) return false;
    for (const Decimal& v : months) {
      if (v * Decimal::FromInt(count) > three * total) return true;
    }
    return false;
  };
  if (spike(income, income_months, d.Num("I13_03") + d.Num("I13_04")))
    out.push_back(At(10, "", 2, 21, 2));
  if (spike(cash, cash_months, d.Num("I13_18"))) out.push_back(At(11, "", 2, 21, 3));
}

void CashBook(const Fields& d, Findings& out) {
  const Decimal work =
      d.Num("TOTTRABT") + d.Num("I13_01") + d.Num("TOTTRABD") + d.Num("I13_02");
  if (d.Num("I13_18") > work) out.push_back(At(73, "", 2, 21, 2));
}

void Estate(const Fields& d, Findings& out) {
  if (!d.Blank("CPFINVENT") && (d.Blank("NOMINVENT") || d.Blank("ENDINVENT")))
    out.push_back(At(28, "", 5, 57));
  if (d.Text("DECFINAL") != "S") return;
  if (d.Text("MEEIRO") == "S" && d.Blank("CPFCONJU"))
    out.push_back(At(83, " o CPF do meeeiro na tela F6", 5, 57));
  // DECJUDI "S": a judicial sharing; "N": a deed.
  bool missing = false;
  if (d.Text("DECJUDI") == "S") {
    for (const char* f : kJudicialFields) missing = missing || d.Blank(f);
  } else if (d.Text("DECJUDI") == "N") {
    for (const char* f : kDeedFields) missing = missing || d.Blank(f);
  }
  if (missing) out.push_back(At(32, "", 5, 57));
}

}  // namespace

Findings CheckCalculation(const CheckInput& in) {
  const Fields d = field::Declaration(in);
  Findings out;
  Donations(in, d, out);
  NegativeLines(d, out);
  Months(d, HolderMonths(in), out);
  CashBook(d, out);
  Estate(d, out);
  return out;
}

}  // namespace dodu::housekeeping
