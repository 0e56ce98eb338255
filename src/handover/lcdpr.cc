/*
 * Turns an LcdprBook into the pipe-separated LCDPR text, or into the message box of the first
 * missing required value. FormatLcdpr checks the taxpayer, each property, the usable bank accounts
 * and the entries in date order, in that order. Any failure goes through the stop lambda, which
 * returns empty text and zero lines. Only when every check passes are records built through Lines,
 * which joins fields with "|" and counts each record so the closing 9999 can carry the total. Text
 * goes through Converted (accent folding, then ConvCar), and numbers through ZeroPadded, Cents and
 * Hundredths, which all drop the sign.
 */
#include "handover/lcdpr.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string_view>

#include "core/codepage.h"
#include "handover/value_formats.h"

namespace dodu::handover {
namespace {

std::string Trimmed(std::string_view s) { return std::string(Trim(s)); }

// The base letter of an accented Latin letter of code page 850 ('O' for 'Ô',
// 'U' for 'Ú', 'c' for 'ç'); 0 for any other byte.
char BaseLetter(uint8_t byte) {
  const char32_t cp = core::Cp850ToUnicode(byte);
  // Code points outside the accented-letter block, and two non-letter code points inside it, get
  // no base letter.
  if (cp < 0xC0 || cp > 0xFF || cp == 0xD7 || cp == 0xF7) return 0;
  // Latin-1 from U+00C0: one base letter per code point (0 for Æ, Ð, Þ, ß...).
  static constexpr char kBase[] =
      "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
  const char base = kBase[cp - 0xC0];
  return base == '\0' ? 0 : base;
}

// Each accented letter as its base letter, then CONVCAR for the other signs
// the file's fields do not take, trimmed (CONVCAR turns "" into a blank).
// CONVCAR alone is the document's table, which turns some capitals of code
// page 850 into other letters ('Ô' into 'a', 'Ú' into 'e').
std::string Converted(std::string_view s) {
  // Trimming comes first, so the in-place replacement below works on single code page 850 bytes of
  // the trimmed text.
  std::string plain(Trim(s));
  for (char& c : plain) {
    if (const char base = BaseLetter(static_cast<uint8_t>(c)); base != 0) c = base;
  }
  return Trimmed(ConvCar(plain));
}

std::string DigitsOnly(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::string ZeroPadded(int64_t v, int width) {
  // The sign is dropped, and a longer number is not cut: -7 at width 3 gives "007", and 12345 at
  // width 3 stays "12345".
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

// An amount of 12.34 scales to 1234 and is written as fifteen zeros then "1234"; a negative amount
// loses its sign, so Q100 and Q200 carry it separately as P or N.
std::string Cents(const core::Decimal& v) { return ZeroPadded(v.Abs().ToScaled(2), 19); }
// A share of 100 gives "10000", and 37.5 gives "03750".
std::string Hundredths(const core::Decimal& v) { return ZeroPadded(v.Abs().ToScaled(2), 5); }

std::string Ddmmyyyy(const core::Date& d) {
  // A blank date becomes an empty field rather than zeros.
  if (d.IsBlank()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", d.day(), d.month(), d.year());
  return buf;
}

class Lines {
 public:
  // Fields are joined with '|' and no separator at either end, then CR LF; each call counts as one
  // record.
  void Add(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
      if (!first) text_ += '|';
      text_ += f;
      first = false;
    }
    text_ += "\r\n";
    ++count_;
  }
  int count() const { return count_; }
  // Non-const so FormatLcdpr can move the text out at the end; count_ is unaffected by that move.
  std::string& text() { return text_; }

 private:
  std::string text_;
  int count_ = 0;
};

bool Empty(std::string_view s) { return Trim(s).empty(); }

std::vector<std::string> PropertyBox(const std::string& what, int number) {
  return {"Falta " + what + " no imóvel " + std::to_string(number),
          "Preencha em Rural > Identificação (Enter no nome do imóvel)."};
}

std::vector<std::string> BankBox(const std::string& what, int code) {
  return {"Falta " + what + " no Banco " + ZeroPadded(code, 3)};
}

bool NeedsThirdParty(const LcdprProperty& p) {
  // A share of 50 with condition 1, or a share of 100 with any other condition, needs the 0045
  // third-party record.
  return p.share < core::Decimal::FromInt(100) || p.condition != 1;
}

std::vector<std::string> CheckProperty(const LcdprProperty& p) {
  // The fields are checked in a fixed order and only the first missing one is reported; an empty
  // vector means the property is complete.
  const int n = p.number;
  if (Empty(p.cafir)) return PropertyBox("o CAFIR", n);
  if (Empty(p.caepf)) return PropertyBox("o CAEPF", n);
  if (Empty(p.name)) return PropertyBox("o nome", n);
  if (Empty(p.address)) return PropertyBox("o endereço", n);
  if (Empty(p.district)) return PropertyBox("a cidade/distrito", n);
  if (Empty(p.uf)) return PropertyBox("o Estado (UF)", n);
  if (p.cep.IsZero()) return PropertyBox("o CEP", n);
  if (p.condition == 0) return PropertyBox("a condição de exploração", n);
  if (p.share.IsZero()) return PropertyBox("o % de participação", n);
  if (NeedsThirdParty(p)) {
    if (p.third_condition == 0) return PropertyBox("a condição de exploração do terceiro", n);
    // The third party's id counts as missing when it holds no digit at all, whatever punctuation
    // it has.
    if (DigitsOnly(p.third_id).empty()) return PropertyBox("o CPF/CNPJ do terceiro", n);
    if (Empty(p.third_name)) return PropertyBox("o nome do terceiro", n);
  }
  return {};
}

std::vector<std::string> CheckAccount(const LcdprAccount& a) {
  if (Empty(a.bank_number)) return BankBox("Nro. do Banco", a.code);
  if (Empty(a.bank_name)) return BankBox("Nome do Banco", a.code);
  if (a.branch.IsZero()) return BankBox("Nro.da Agência", a.code);
  if (a.account.IsZero()) return BankBox("Nro.da Conta", a.code);
  return {};
}

std::string EntryItem(bool expense, int item) {
  char buf[16];
  // "%4d" pads the item number, so item 7 reads "Despesa no item    7".
  std::snprintf(buf, sizeof buf, "%4d", item);
  return std::string(expense ? "Despesa " : "Receita ") + "no item " + buf;
}

std::vector<std::string> CheckEntry(const LcdprEntry& e, int item) {
  const std::string where = EntryItem(e.expense, item);
  if (e.document_kind == 0) return {"Falta o tipo documento na " + where};
  if (Empty(e.description)) return {"Falta a descrição na " + where};
  if (DigitsOnly(e.participant).empty()) return {"Falta o CPF/CNPJ na " + where};
  if (e.value.IsZero()) return {"Falta o valor na " + where};
  return {};
}

}  // namespace

core::Date LcdprDateInBaseYear(const core::Date& d) {
  if (d.IsBlank() || d.year() == kLcdprBaseYear) return d;
  // The day is clamped to the base year's month: 29 February of another year becomes 28 February.
  int day = std::min(d.day(), core::Date::DaysInMonth(kLcdprBaseYear, d.month()));
  return *core::Date::FromYmd(kLcdprBaseYear, d.month(), day);
}

std::string LcdprFileName(const std::string& cpf) { return "LCDPR20-" + cpf + ".txt"; }

LcdprText FormatLcdpr(const LcdprBook& book) {
  LcdprText out;
  // Returns a copy of out with the text cleared and the box set, so ok() is false for the caller.
  auto stop = [&out](std::vector<std::string> box) {
    out.text.clear();
    out.lines = 0;
    out.box = std::move(box);
    return out;
  };
  const LcdprTaxpayer& t = book.taxpayer;
  if (t.municipality_unknown) return stop({"Cidade não encontrada! Verifique o nome"});
  if (Empty(t.email)) {
    return stop({"O e-mail é um campo obrigatório! Preenche-o e refaça esse Arquivo"});
  }
  if (book.properties.empty()) return stop({"Nenhum imovel rural cadastrado!"});
  for (const LcdprProperty& p : book.properties) {
    if (std::vector<std::string> box = CheckProperty(p); !box.empty()) return stop(box);
  }
  std::vector<const LcdprAccount*> accounts;
  for (const LcdprAccount& a : book.accounts) {
    // Codes 0 and 999 are left out of both the checks and the 0050 records.
    if (a.code != 0 && a.code != 999) accounts.push_back(&a);
  }
  if (accounts.empty()) return stop({"Falta o cadastro dos Bancos"});
  for (const LcdprAccount* a : accounts) {
    if (std::vector<std::string> box = CheckAccount(*a); !box.empty()) return stop(box);
  }
  // Date order; entries of the same day keep their record order.
  std::vector<size_t> order(book.entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorting indices leaves book.entries untouched; stable_sort keeps entries of equal date in
  // record order.
  std::stable_sort(order.begin(), order.end(), [&book](size_t a, size_t b) {
    return book.entries[a].date < book.entries[b].date;
  });
  {
    int receipts = 0, expenses = 0;
    for (size_t i : order) {
      const LcdprEntry& e = book.entries[i];
      // Receipts and expenses are numbered separately from 1 in date order, so the box names the
      // item within its own kind.
      int item = e.expense ? ++expenses : ++receipts;
      if (std::vector<std::string> box = CheckEntry(e, item); !box.empty()) return stop(box);
    }
  }

  Lines l;
  // For an ordinary situation the situation date is empty and the period end is fixed; otherwise
  // the situation date also ends the period.
  const bool special = t.situation != LcdprSituation::kOrdinary;
  const std::string situation_date = special ? Ddmmyyyy(t.situation_date) : "";
  l.Add({"0000", "LCDPR", "0013", Trimmed(t.cpf), Converted(t.name),
         std::to_string(static_cast<int>(t.situation)), "0", situation_date, "01012019",
         special ? situation_date : "31122019"});
  l.Add({"0010", t.result_20_percent ? "2" : "1"});
  l.Add({"0030", Converted(Trimmed(t.street_type) + " " + Trimmed(t.address)), Trimmed(t.number),
         Converted(t.complement), Converted(t.district), Trimmed(t.uf),
         Trimmed(t.municipality_code), Trimmed(t.cep),
         Trimmed(Trimmed(t.area_code) + Trimmed(t.phone)), Trimmed(t.email)});
  for (const LcdprProperty& p : book.properties) {
    // The same three-digit number goes into 0040 and 0045, tying the third-party record to its
    // property.
    const std::string number = ZeroPadded(p.number, 3);
    l.Add({"0040", number, "BR", "BRL", Trimmed(p.cafir), Trimmed(p.caepf),
           DigitsOnly(p.state_registration), Converted(p.name), Converted(p.address),
           Trimmed(p.address_number), Converted(p.complement), Converted(p.district),
           Trimmed(p.uf), Trimmed(p.municipality_code), ZeroPadded(p.cep.Abs().ToScaled(0), 8),
           ZeroPadded(p.condition, 1), Hundredths(p.share)});
    if (NeedsThirdParty(p)) {
      l.Add({"0045", number, ZeroPadded(p.third_condition, 1), DigitsOnly(p.third_id),
             Converted(p.third_name), Hundredths(p.third_share)});
    }
  }
  for (const LcdprAccount* a : accounts) {
    l.Add({"0050", ZeroPadded(a->code, 3), "BR", Trimmed(a->bank_number), Converted(a->bank_name),
           ZeroPadded(a->branch.Abs().ToScaled(0), 4), ZeroPadded(a->account.Abs().ToScaled(0), 16)});
  }
  core::Decimal balance;
  for (size_t i : order) {
    const LcdprEntry& e = book.entries[i];
    const core::Decimal zero;
    if (e.expense) {
      balance -= e.value;
    } else {
      balance += e.value;
    }
    // Entry property 0 is written as "001". A receipt fills the first amount column and an expense
    // the second. A balance that is zero or negative is marked "N".
    l.Add({"Q100", Ddmmyyyy(e.date), ZeroPadded(e.property == 0 ? 1 : e.property, 3),
           ZeroPadded(e.account, 3), Trimmed(e.document_number), ZeroPadded(e.document_kind, 1),
           Converted(e.description), DigitsOnly(e.participant), e.expense ? "2" : "1",
           Cents(e.expense ? zero : e.value), Cents(e.expense ? e.value : zero), Cents(balance),
           balance.Sign() > 0 ? "P" : "N"});
  }
  for (int m = 0; m < 12; ++m) {
    char month[16];
    std::snprintf(month, sizeof month, "%02d2019", m + 1);
    // The monthly totals come from the book itself, not from the entries summed above.
    const core::Decimal net = book.month_receipts[m] - book.month_expenses[m];
    l.Add({"Q200", month, Cents(book.month_receipts[m]), Cents(book.month_expenses[m]), Cents(net),
           net.Sign() > 0 ? "P" : "N"});
  }
  const LcdprAccountant& c = book.accountant;
  l.Add({"9999", Converted(c.name), DigitsOnly(c.id), Trimmed(c.crc), Trimmed(c.email),
         DigitsOnly(c.phone), std::to_string(l.count() + 1)});
  // out.lines equals the count written in the 9999 record.
  out.lines = l.count();
  out.text = std::move(l.text());
  return out;
}

}  // namespace dodu::handover
