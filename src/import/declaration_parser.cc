/*
 * Turns the text files the import reads into parsed records: a declaration, a Leão file, a rural
 * book and a receipt, each read through the layouts FindLayout gives for its kind. All four cut
 * their bytes with CutLines, and most records go through Read, which reports a layout error as a
 * DamagedFile status naming the file, line and type. A declaration is checked hardest: no NUL, at
 * most one end mark, a valid header and identification, records in type order with one CPF up to
 * T9, then the T9 counts, the header hash and the receipt lines after T9. The other three skip
 * lines of types they do not know.
 */
#include <algorithm>
#include <cctype>

#include "core/codepage.h"
#include "core/ids.h"
#include "import/control_numbers.h"
#include "import/declaration_file.h"
#include "import/internal/header_form.h"
#include "import/internal/source_text.h"

namespace dodu::import {
namespace {

using internal::DamagedFile;

// One line of the file, for example "AB\r\nCD" gives {"AB", 4} and {"CD", 2}: the dropped '\r' and
// the terminator still count in full_length.
struct Line {
  std::string_view text;   // without terminator
  size_t full_length = 0;  // with its terminator
};

// A NUL ends a line just as '\n' does; a last line without a terminator counts only its own bytes,
// and a terminator at the very end adds no empty line after it.
std::vector<Line> CutLines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0') ++end;
    size_t next = end < bytes.size() ? end + 1 : end;
    std::string_view text = bytes.substr(pos, end - pos);
    // Only one '\r', the one right before the terminator, is dropped.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, next - pos});
    pos = next;
  }
  return lines;
}

// The record type is the first two bytes; a shorter line gives what it has.
std::string TypeOf(std::string_view line) { return std::string(line.substr(0, 2)); }

// The order of the record types of a declaration: 16 .. 92, then T9.
int TypeOrder(std::string_view type) {
  // T9 sorts after every numeric type, and any other non-numeric type gets -1, below every order
  // the parser accepts.
  if (type == "T9") return 99;
  if (type.size() == 2 && std::isdigit(static_cast<unsigned char>(type[0])) &&
      std::isdigit(static_cast<unsigned char>(type[1]))) {
    return (type[0] - '0') * 10 + (type[1] - '0');
  }
  return -1;
}

// Parse errors keep their message but take the DamagedFile form, with the layout's type.
Result<ParsedRecord> Read(std::string_view file, const RecordLayout& layout, const Line& line,
                          int line_no, Exercise exercise) {
  Result<ParsedRecord> r = ParseRecord(layout, line.text, line_no, exercise);
  if (!r.ok()) return DamagedFile(file, line_no, layout.type, r.status().message());
  return r;
}

// A control character where the fields read have none (the official program
// writes none anywhere in a record).
Status CheckControlCharacters(std::string_view file, const Line& line, int line_no) {
  // A result of 0 means none was found; any other value is the position put in the message.
  if (size_t at = internal::FirstControlCharacter(line.text); at != 0) {
    return DamagedFile(file, line_no, TypeOf(line.text),
                       "caractere de controle na posição " + std::to_string(at));
  }
  return Status::Ok();
}

// A NUL byte anywhere: the line reader would cut a line there and read what
// follows as a record of its own.
Status CheckNoNul(std::string_view file, std::string_view bytes) {
  const size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return Status::Ok();
  const std::string_view before = bytes.substr(0, nul);
  const size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  int line_no = 1;
  for (char c : before) line_no += c == '\n' ? 1 : 0;
  return DamagedFile(file, line_no, TypeOf(bytes.substr(line_start, nul - line_start)),
                     "byte NUL na posição " + std::to_string(nul - line_start + 1));
}

// The file without what may follow its last record: line ends and one
// end-of-file mark (Ctrl Z). A second mark is damage.
Result<std::string_view> WithoutTrailer(std::string_view file, std::string_view bytes) {
  size_t end = bytes.size();
  int marks = 0;
  // Any mix of '\r', '\n' and 0x1A is stripped from the end while the marks are counted, so a
  // second 0x1A anywhere in that tail fails.
  while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\n' || bytes[end - 1] == 0x1A)) {
    marks += bytes[end - 1] == 0x1A ? 1 : 0;
    --end;
  }
  if (marks > 1) {
    // The damage is placed at the last line that keeps content.
    int line_no = 1;
    for (char c : bytes.substr(0, end)) line_no += c == '\n' ? 1 : 0;
    return DamagedFile(file, line_no, "", "mais de uma marca de fim de arquivo");
  }
  return bytes.substr(0, end);
}

// The receipt the official program appends after "T9" once the declaration
// is delivered: "HR", "DR" and "R9" in this order, each of the taxpayer, each
// with its control number. Anything else after "T9" is damage.
Status CheckReceiptRecords(std::string_view file, const std::vector<Line>& lines, size_t after,
                           const std::string& cpf) {
  static constexpr std::string_view kOrder[] = {"HR", "DR", "R9"};
  size_t next = 0;
  for (size_t i = after + 1; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string_view text = lines[i].text;
    const std::string type = TypeOf(text);
    // Each type is searched for from the slot after the last one matched, so HR, DR and R9 may
    // each appear once, in this order, and any may be missing; a repeat, or an earlier type after
    // a later one, fails.
    size_t k = next;
    while (k < std::size(kOrder) && kOrder[k] != type) ++k;
    if (k == std::size(kOrder)) {
      return DamagedFile(file, line_no, type, "dados após o último registro da declaração");
    }
    next = k + 1;
    // The CPF is the 11 bytes after the type, so a line shorter than 13 bytes fails here too.
    if (text.size() < 13 || text.substr(2, 11) != cpf) {
      return DamagedFile(file, line_no, type, "CPF diferente do registro 16");
    }
    if (std::string bad = CheckControlNumber(text); !bad.empty()) {
      return DamagedFile(file, line_no, type, bad);
    }
    DODU_RETURN_IF_ERROR(CheckControlCharacters(file, lines[i], line_no));
  }
  return Status::Ok();
}

// The record counts of "T9" (line `end`) and the header's hash over the
// records from the identification (line `first`) to "T9".
Status CheckTotals(std::string_view file, const std::vector<Line>& lines, size_t first, size_t end) {
  std::vector<std::string_view> body;
  for (size_t i = 1; i < end; ++i) body.push_back(lines[i].text);
  const std::string counts = EndRecordCounts(body);
  const std::string_view t9 = lines[end].text;
  // The counts must stand byte for byte at kEndCountsStart in T9; a T9 too short to hold them
  // fails the same way.
  if (t9.size() < kEndCountsStart + counts.size() ||
      t9.substr(kEndCountsStart, counts.size()) != counts) {
    return DamagedFile(file, static_cast<int>(end) + 1, "T9",
                       "contagem de registros não confere com o arquivo (" +
                           std::to_string(body.size() + 1) + " registros)");
  }
  std::vector<std::string_view> hashed;
  // Unlike the counts, the hash includes T9 and starts at the identification line `first`.
  for (size_t i = first; i <= end; ++i) hashed.push_back(lines[i].text);
  const std::string hash = HeaderHashFor(hashed);
  const std::string_view header = lines[0].text;
  if (header.size() < kHeaderHashStart + hash.size() ||
      header.substr(kHeaderHashStart, hash.size()) != hash) {
    return DamagedFile(file, 1, TypeOf(header), "hash dos registros não confere");
  }
  return Status::Ok();
}

}  // namespace

// The views point into `bytes`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> out;
  for (const Line& l : CutLines(bytes)) out.push_back(l.text);
  return out;
}

// A blank or all-zero receipt gives ""; otherwise trailing spaces are dropped and two Modulo11
// digits are appended, the second computed over the digits with the first, so ten digits become
// twelve.
std::string ReceiptWithDigits(std::string_view ten_digits) {
  std::string digits(ten_digits);
  while (!digits.empty() && digits.back() == ' ') digits.pop_back();
  if (digits.empty() ||
      std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; })) {
    return "";
  }
  digits += core::Modulo11(digits, '0');
  digits += core::Modulo11(digits, '0');
  return digits;
}

// The pointers point into `records` and stay valid only while that vector is unchanged.
std::vector<const ParsedRecord*> DeclarationFile::OfType(std::string_view type) const {
  std::vector<const ParsedRecord*> out;
  for (const ParsedRecord& r : records) {
    if (r.type() == type) out.push_back(&r);
  }
  return out;
}

Result<DeclarationFile> ParseDeclarationFile(std::string_view file_name, std::string_view bytes,
                                             bool prefilled) {
  // This runs on the raw bytes first, because CutLines would otherwise split a line at a NUL and
  // read the rest as a record.
  DODU_RETURN_IF_ERROR(CheckNoNul(file_name, bytes));
  DODU_ASSIGN_OR_RETURN(std::string_view content, WithoutTrailer(file_name, bytes));
  // Lines are cut only after the trailer is stripped, so no empty or Ctrl Z line is read as a
  // record.
  std::vector<Line> lines = CutLines(content);
  DeclarationFile out;
  out.file_name = std::string(file_name);
  out.prefilled = prefilled;
  // A file holding only line ends and end marks, or nothing, leaves no lines.
  if (lines.empty()) return DamagedFile(file_name, 1, "", "arquivo vazio");

  const RecordLayout& header_layout = *FindLayout(FileKind::kDeclaration, "IR");
  // The header is read with the current exercise's layout, before its own exercise is known.
  Result<ParsedRecord> header = ParseRecord(header_layout, lines[0].text, 1, Exercise::kCurrent);
  if (!header.ok()) {
    return DamagedFile(file_name, 1, TypeOf(lines[0].text), header.status().message());
  }
  DeclarationHeader& h = out.header;
  h.kind = header->Text("KIND");
  h.tipo = header->Text("TIPO");
  h.exercise = header->Int("EXERCICIO");
  h.recnet = header->Text("CODRECNET");
  h.rectifying = header->Text("RETIFICADORA") == "1";
  // The rectified receipt is read only for a rectifying declaration; otherwise it stays empty.
  if (h.rectifying) h.rectified_receipt = ReceiptWithDigits(header->Text("RECIBO_RETIF"));
  h.receipt = ReceiptWithDigits(header->Text("RECIBO"));
  h.previous_receipt = ReceiptWithDigits(header->Text("RECIBO_ANT"));

  // A pre-filled file is read as the current exercise whatever its header says, and its receipt
  // and rectified receipt are cleared while previous_receipt is kept.
  if (prefilled) {
    out.exercise = Exercise::kCurrent;
    h.rectified_receipt.clear();
    h.receipt.clear();
  } else if (h.exercise == 2019) {
    out.exercise = Exercise::kPrevious;
  } else if (h.exercise == 2020) {
    out.exercise = Exercise::kCurrent;
  } else {
    return DamagedFile(file_name, 1, TypeOf(lines[0].text),
                       "exercício " + std::to_string(h.exercise) + " não é 2019 nem 2020");
  }
  // A pre-filled file's header has a layout of its own, which is not read.
  if (!prefilled) {
    if (std::string bad = internal::CheckHeaderForm(lines[0].text, h.exercise); !bad.empty()) {
      return DamagedFile(file_name, 1, TypeOf(lines[0].text), bad);
    }
  }
  DODU_RETURN_IF_ERROR(CheckControlCharacters(file_name, lines[0], 1));

  // A pre-filled file has its identification on the third line, with the second line skipped;
  // otherwise it follows the header. A missing or different record there is reported as Invalid,
  // not as damage.
  size_t at = prefilled ? 2 : 1;
  if (at >= lines.size() || TypeOf(lines[at].text) != "16") {
    return Status::Invalid(core::Cp850("Leiaute diferente do esperado.Não é possível converter"));
  }
  // The control number is checked before the record is parsed.
  if (std::string bad = CheckControlNumber(lines[at].text); !bad.empty()) {
    return DamagedFile(file_name, static_cast<int>(at) + 1, "16", bad);
  }
  const RecordLayout& id_layout = *FindLayout(FileKind::kDeclaration, "16");
  DODU_ASSIGN_OR_RETURN(out.identification, Read(file_name, id_layout, lines[at],
                                                 static_cast<int>(at) + 1, out.exercise));
  const std::string cpf = out.identification.Text("CPF");
  // The CPF must be 11 ASCII digits, then its last two must equal CpfDigits of the first nine,
  // then IsValidCpf must hold; each failure has its own message.
  if (cpf.size() != 11 ||
      !std::all_of(cpf.begin(), cpf.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return DamagedFile(file_name, static_cast<int>(at) + 1, "16", "CPF inválido");
  }
  if (core::CpfDigits(cpf.substr(0, 9)) != cpf.substr(9)) {
    return DamagedFile(file_name, static_cast<int>(at) + 1, "16",
                       "dígitos verificadores do CPF " + cpf + " não conferem");
  }
  if (!core::IsValidCpf(cpf)) {
    return DamagedFile(file_name, static_cast<int>(at) + 1, "16",
                       "CPF " + cpf + " inválido (um só dígito repetido)");
  }
  DODU_RETURN_IF_ERROR(CheckControlCharacters(file_name, lines[at], static_cast<int>(at) + 1));
  if (!prefilled && header->Text("CPF") != cpf) {
    return DamagedFile(file_name, 1, TypeOf(lines[0].text),
                       "CPF do cabeçalho " + header->Text("CPF") + " diferente do registro 16 (" +
                           cpf + ")");
  }

  // Types may repeat but never decrease. Any type below 17, including a second 16, or a type with
  // no layout is rejected, and a type lower than one already seen is out of order.
  int last_order = 16;
  for (size_t i = at + 1; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string type = TypeOf(lines[i].text);
    const int order = TypeOrder(type);
    const RecordLayout* layout = FindLayout(FileKind::kDeclaration, type);
    if (layout == nullptr || order < 17) {
      return DamagedFile(file_name, line_no, type, "tipo de registro desconhecido");
    }
    if (order < last_order) return DamagedFile(file_name, line_no, type, "fora de ordem");
    last_order = order;
    // Every record must carry the identification's CPF in bytes 3 to 13.
    if (lines[i].text.substr(2, 11) != cpf) {
      return DamagedFile(file_name, line_no, type, "CPF diferente do registro 16");
    }
    if (std::string bad = CheckControlNumber(lines[i].text); !bad.empty()) {
      return DamagedFile(file_name, line_no, type, bad);
    }
    DODU_ASSIGN_OR_RETURN(ParsedRecord rec,
                          Read(file_name, *layout, lines[i], line_no, out.exercise));
    DODU_RETURN_IF_ERROR(CheckControlCharacters(file_name, lines[i], line_no));
    // T9 ends the declaration: it is not added to `records`, end_line keeps its 1-based line, and
    // only receipt records may follow it.
    if (type == "T9") {
      out.end_line = line_no;
      // Pre-filled files skip the count and hash check but still get the receipt check.
      if (!prefilled) DODU_RETURN_IF_ERROR(CheckTotals(file_name, lines, at, i));
      DODU_RETURN_IF_ERROR(CheckReceiptRecords(file_name, lines, i, cpf));
      return out;
    }
    out.records.push_back(std::move(rec));
  }
  // Reaching the end without T9 reports the line after the last one.
  return DamagedFile(file_name, static_cast<int>(lines.size()) + 1, "T9", "registro final ausente");
}

Result<LeaoFile> ParseLeaoFile(std::string_view file_name, std::string_view bytes) {
  std::vector<Line> lines = CutLines(bytes);
  LeaoFile out;
  out.file_name = std::string(file_name);
  size_t first = 0;
  // A first line that is not 01 is passed over, so 01 must be the first or the second line; types
  // other than 02 and 03 are ignored.
  if (!lines.empty() && TypeOf(lines[0].text) != "01") first = 1;
  if (first >= lines.size() || TypeOf(lines[first].text) != "01") {
    return Status::Invalid(core::Cp850("Leiaute diferente do esperado.Não é possível converter"));
  }
  DODU_ASSIGN_OR_RETURN(out.first, Read(file_name, *FindLayout(FileKind::kLeao, "01"), lines[first],
                                        static_cast<int>(first) + 1, Exercise::kCurrent));
  for (size_t i = first + 1; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string type = TypeOf(lines[i].text);
    if (type == "02") {
      // A thirteenth 02 record fails; fewer than twelve are accepted.
      if (out.months.size() == 12) return DamagedFile(file_name, line_no, type, "mais de 12 meses");
      DODU_ASSIGN_OR_RETURN(ParsedRecord r, Read(file_name, *FindLayout(FileKind::kLeao, "02"),
                                                 lines[i], line_no, Exercise::kCurrent));
      out.months.push_back(std::move(r));
    } else if (type == "03") {
      // A letter in the third byte selects the 03d layout, whose day must form a real date in 2019
      // with the record's month.
      const bool with_day =
          lines[i].text.size() > 2 && std::isalpha(static_cast<unsigned char>(lines[i].text[2]));
      const RecordLayout& l = *FindLayout(FileKind::kLeao, with_day ? "03d" : "03");
      DODU_ASSIGN_OR_RETURN(ParsedRecord r,
                            Read(file_name, l, lines[i], line_no, Exercise::kCurrent));
      if (with_day && !core::Date::FromYmd(2019, r.Int("MONTH"), r.Int("DAY"))) {
        return DamagedFile(file_name, line_no, type, "dia inválido");
      }
      out.works.push_back(std::move(r));
    }
  }
  return out;
}

Result<RuralBookFile> ParseRuralBookFile(std::string_view file_name, std::string_view bytes) {
  std::vector<Line> lines = CutLines(bytes);
  RuralBookFile out;
  out.file_name = std::string(file_name);
  // A backup's IRARURAL first line is not 01, so it is skipped as the optional first line.
  out.backup = !lines.empty() && lines[0].text.substr(0, 8) == "IRARURAL";
  size_t first = 0;
  if (!lines.empty() && TypeOf(lines[0].text) != "01") first = 1;
  if (first >= lines.size() || TypeOf(lines[first].text) != "01") {
    return Status::Invalid(core::Cp850("Leiaute diferente do esperado.Não é possível converter"));
  }
  DODU_ASSIGN_OR_RETURN(out.first, Read(file_name, *FindLayout(FileKind::kRuralBook, "01"),
                                        lines[first], static_cast<int>(first) + 1,
                                        Exercise::kCurrent));
  for (size_t i = first + 1; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string type = TypeOf(lines[i].text);
    const RecordLayout* layout = FindLayout(FileKind::kRuralBook, type);
    // Types without a layout, and any further 01, are skipped without error.
    if (layout == nullptr || type == "01") continue;
    DODU_ASSIGN_OR_RETURN(ParsedRecord r,
                          Read(file_name, *layout, lines[i], line_no, Exercise::kCurrent));
    if (type == "03") {
      if (!core::Date::FromYmd(r.Int("YEAR"), r.Int("MONTH"), r.Int("DAY"))) {
        return DamagedFile(file_name, line_no, type, "data inválida");
      }
      out.entries.push_back(std::move(r));
    } else if (type == "04") {
      const std::string& letter = r.Text("LETTER");
      // The month must be a single letter from A to L, twelve in all.
      if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'L') {
        return DamagedFile(file_name, line_no, type, "mês inválido");
      }
      out.months.push_back(std::move(r));
    } else {
      out.properties.push_back(std::move(r));
    }
  }
  return out;
}

Result<ReceiptFile> ParseReceiptFile(std::string_view file_name, std::string_view bytes) {
  ReceiptFile out;
  std::vector<Line> lines = CutLines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string type = TypeOf(lines[i].text);
    // Reading stops at the first TC line, and nothing after it is looked at.
    if (type == "TC") break;
    if (type == "MC") {
      // The message runs from position 3 for the line's length, its end
      // included, less 14.
      size_t len = lines[i].full_length >= 14 ? lines[i].full_length - 14 : 0;
      std::string_view msg = lines[i].text.size() > 2 ? lines[i].text.substr(2, len) : "";
      out.messages.push_back(core::AjusCar(msg));
      continue;
    }
    const RecordLayout* layout = FindLayout(FileKind::kReceipt, type);
    // Types without a receipt layout are skipped.
    if (layout == nullptr) continue;
    DODU_ASSIGN_OR_RETURN(ParsedRecord r,
                          Read(file_name, *layout, lines[i], line_no, Exercise::kCurrent));
    out.records.push_back(std::move(r));
  }
  return out;
}

}  // namespace dodu::import
