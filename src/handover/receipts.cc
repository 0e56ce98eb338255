/*
 * Reads a taxpayer's transmitted declaration (.DEC) and its receipt file (.REC) and copies the
 * results into variables. The results are receipt numbers, the delivery date, the rectification
 * count and notes for the operator. FindReceipts takes the first entry in the folder whose name
 * starts with the CPF and ends in ".DEC" in any case. It reads fixed positions of that file's
 * first line, then reads the .REC lines by their two-letter type until "TC". ApplyReceipts then
 * writes only into variables that already exist.
 */
#include "handover/receipts.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/ids.h"
#include "handover/value_formats.h"

namespace dodu::handover {
namespace {

// Positions are 1-based and inclusive, as the file layout gives them; a line
// too short gives what it has.
std::string Cut(std::string_view line, size_t from, size_t to) {
  // `from` must be at least 1. substr clamps the end, so on a 110-character line Cut(102, 111)
  // gives positions 102..110.
  if (from > line.size()) return "";
  return std::string(line.substr(from - 1, to - from + 1));
}

int Int(std::string_view s) {
  auto d = core::Decimal::Parse(s);
  // Text that does not parse gives 0.
  return d ? static_cast<int>(d->ToScaled(0)) : 0;
}

std::string Dmy(std::string_view d, std::string_view m, std::string_view y) {
  return std::string(d) + "/" + std::string(m) + "/" + std::string(y);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without '\n' runs to the end of the text, and every line keeps its own end.
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end - start + 1));  // the line end kept
    start = end + 1;
  }
  return lines;
}

std::string StripEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

std::string ReceiptWithDigits(std::string_view ten) {
  std::string digits(ten);
  // The second check digit is computed over the ten digits plus the first, so ten digits become
  // twelve.
  digits += core::Modulo11(digits, '0');
  digits += core::Modulo11(digits, '0');
  return digits;
}

Result<ReceiptInfo> FindReceipts(platform::Env& env, Dialog& dialog, const std::string& folder,
                                 std::string_view cpf, ReceiptMode mode) {
  auto entries = env.ListDir(folder);
  if (!entries.ok()) return Status::NotFound(folder + ": no folder of transmitted declarations");
  std::string name;
  for (const auto& e : *entries) {
    // Names shorter than the CPF plus ".DEC" are skipped. The CPF prefix is compared
    // case-sensitively, while the extension is upper-cased first.
    if (e.is_dir || e.name.size() < cpf.size() + 4) continue;
    std::string upper_ext = e.name.substr(e.name.size() - 4);
    for (char& c : upper_ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (e.name.compare(0, cpf.size(), cpf) == 0 && upper_ext == ".DEC") {
      name = e.name;
      break;
    }
  }
  if (name.empty()) return Status::NotFound(folder + ": no declaration of " + std::string(cpf));
  const std::string path = folder + "/" + name;
  auto text = platform::ReadWholeFile(env, path);
  if (!text.ok()) {
    dialog.Box(8, {"Erro de leitura"});
    return text.status();
  }
  // A non-empty text always has at least one line, so front() is valid.
  if (text->empty()) return Status::NotFound(path + ": empty");
  const std::string header = StripEnd(LinesOf(*text).front());

  ReceiptInfo info;
  // This mode takes only the unchecked ten digits at 102..111 and never reads the .REC file.
  if (mode == ReceiptMode::kTwoYearsBefore) {
    info.reciboate = Cut(header, 102, 111);
    return info;
  }
  // The current receipt with check digits is filled only when position 21 holds "1".
  if (Cut(header, 21, 21) == "1") info.nrorecibo = ReceiptWithDigits(Cut(header, 124, 133));
  info.reciboatu = ReceiptWithDigits(Cut(header, 165, 174));
  info.reciboant = ReceiptWithDigits(Cut(header, 204, 213));

  // A name ending in a lowercase 'c' looks for ".rec"; any other name looks for ".REC".
  const std::string rec_path =
      path.substr(0, path.size() - 4) + (name.back() == 'c' ? ".rec" : ".REC");
  auto rec = platform::ReadWholeFile(env, rec_path);
  // A missing .REC is not an error; the header's results are returned alone.
  if (!rec.ok()) return info;
  for (const std::string& raw : LinesOf(*rec)) {
    const std::string line = StripEnd(raw);
    // substr of an empty line gives "", which matches no type.
    const std::string type = line.substr(0, 2);
    if (type == "TC") break;
    if (type == "RC") {
      info.delivered = core::Date::FromYmd(Int(Cut(line, 21, 24)), Int(Cut(line, 19, 20)),
                                           Int(Cut(line, 17, 18)));
    } else if (type == "NC" && Int(Cut(line, 3, 5)) > 0) {
      // The amount is stored in cents at 140..153, so "00000000012345" becomes 123.45. The date
      // takes its day from 136..137, month from 134..135 and year from 130..133.
      auto cents = core::Decimal::Parse(Cut(line, 140, 153));
      core::Decimal amount =
          cents ? cents->Div(core::Decimal::FromInt(100), 2, core::Rounding::kHalfAwayFromZero)
                : core::Decimal();
      info.notes.push_back("Existe multa de R$ " + FormatNumber(amount, NumberFormat::kAmount) +
                           " datado de " +
                           Dmy(Cut(line, 136, 137), Cut(line, 134, 135), Cut(line, 130, 133)) +
                           " com " + Cut(line, 138, 139) + " meses de atraso");
    } else if (type == "VC") {
      for (int i = 1; i <= 5; ++i) {
        if (Cut(line, 2 + i, 2 + i) == "1") {
          char year[16];
          // The flag at position 2 + i stands for the year 2020 - i, so position 3 means 2019.
          // "%10d" pads the year to width ten.
          std::snprintf(year, sizeof year, "%10d", 2020 - i);
          info.notes.push_back(std::string("Existe pendencia na declaracao de ") + year);
        }
      }
      // Both the debt and the unredeemed-refund notes use the date at 12..19.
      info.rectifications = Int(Cut(line, 8, 10));
      const std::string date = Dmy(Cut(line, 12, 13), Cut(line, 14, 15), Cut(line, 16, 19));
      if (Cut(line, 11, 11) == "1") info.notes.push_back("Existe debito Pendente em " + date);
      if (Cut(line, 20, 20) == "1") {
        info.notes.push_back("Existe Saldo de Restituicao na Receita nao resgatado em " + date);
      }
    } else if (type == "MC") {
      // The message runs from position 3 for (line length with its end - 14).
      long length = static_cast<long>(raw.size()) - 14;
      // The message is cut into notes of at most 75 characters each.
      std::string message =
          length > 0 ? core::AjusCar(Cut(line, 3, 2 + static_cast<size_t>(length))) : "";
      for (size_t at = 0; at < message.size(); at += 75)
        info.notes.push_back(message.substr(at, 75));
    }
  }
  return info;
}

void ApplyReceipts(const ReceiptInfo& info, core::Variables& vars) {
  auto text = [&](const char* name, const std::string& v) {
    // Only variables that exist and hold text are set; any other variable is left untouched.
    if (vars.Has(name) && vars.Type(name) == core::ValueType::kText) vars.SetText(name, v);
  };
  text("NRORECIBO", info.nrorecibo);
  text("RECIBOATU", info.reciboatu);
  text("RECIBOANT", info.reciboant);
  if (info.delivered && vars.Has("DENTREGA")) vars.SetDate("DENTREGA", *info.delivered);
  // The count is set only when a VC line was read. RETIFICA becomes "S" for a positive count and
  // blank for 0.
  if (info.rectifications) {
    if (vars.Has("NRETIF")) vars.SetNumber("NRETIF", core::Decimal::FromInt(*info.rectifications));
    text("RETIFICA", *info.rectifications > 0 ? "S" : "");
  }
}

}  // namespace dodu::handover
