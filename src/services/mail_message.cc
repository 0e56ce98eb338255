// The message as it goes on the wire: headers, the text part and the
// attachment (services/mail.h).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/codepage.h"
#include "core/date.h"
#include "services/mail.h"

namespace dodu::services {
namespace {

// The standard base64 alphabet: the value of each six-bit group, 0 to 63, indexes one character.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each full group of three bytes becomes four characters; one or two bytes left over give two or
// three characters, padded with '=' to four, so the length is always (n + 2) / 3 * 4. Example:
// "Man" gives "TWFu" and "Ma" gives "TWE=".
std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The cast through uint8_t keeps a byte of 0x80 or above from sign-extending into the higher
    // bits of v.
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += kBase64[v >> 6 & 63];
    out += kBase64[v & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    // With a single byte left over, the last two characters are both '='.
    const bool two = i + 1 < bytes.size();
    if (two) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += two ? kBase64[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// Every line ended by CR LF, whether it came with LF alone or CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is added only before an LF that lacks one, so an existing CR LF is not doubled; a lone
    // CR is kept as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// A parameter holding the file name: quoted when it is ASCII (the quote and
// the backslash escaped), otherwise its UTF-8 percent-encoded (RFC 2231).
std::string FileNameParameter(const char* parameter, std::string_view cp850) {
  if (IsAscii(cp850)) {
    std::string out = std::string(parameter) + "=\"";
    for (char c : cp850) {
      if (c == '"' || c == '\\') out += '\\';
      // The name is ASCII here, so c is never negative; control characters become '_' and the
      // quoted parameter cannot break a header line.
      out += c < ' ' ? '_' : c;
    }
    return out + "\"";
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = std::string(parameter) + "*=UTF-8''";
  for (char c : core::Cp850ToUtf8(cp850)) {
    const auto b = static_cast<uint8_t>(c);
    // Letters, digits, '.', '-' and '_' pass unchanged; every other UTF-8 byte, each byte of a
    // multi-byte character included, becomes %XX in upper-case hex, so "é" (C3 A9) gives "%C3%A9".
    if (std::isalnum(b) || b == '.' || b == '-' || b == '_') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::string Base64Lines(std::string_view bytes) {
  const std::string all = Base64(bytes);
  std::string out;
  // Each slice of 76 characters gets its own CR LF: a 100-character encoding gives a line of 76
  // and one of 24, and an empty input never enters the loop.
  for (size_t i = 0; i < all.size(); i += 76) out += all.substr(i, 76) + "\r\n";
  return out;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

std::string EncodedHeaderText(std::string_view cp850) {
  if (IsAscii(cp850)) return std::string(cp850);
  const std::string utf8 = core::Cp850ToUtf8(cp850);
  // 45 bytes give 60 characters of base64: each word stays within the 75 an
  // encoded word may take.
  constexpr size_t kChunk = 45;
  std::string out;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = std::min(utf8.size(), start + kChunk);
    // Never between the bytes of one character.
    while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
    // Every word after the first starts a continuation line, which folds the Subject header.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(std::string_view(utf8).substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

std::string MailDate(const platform::CivilTime& t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::optional<core::Date> d = core::Date::FromYmd(t.year, t.month, t.day);
  // A day that does not form a valid date is given weekday index 0, "Sun".
  const int weekday = d ? d->Weekday() : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d -0000", kDays[weekday], t.day,
                kMonths[(t.month - 1) % 12], t.year, t.hour, t.minute, t.second);
  return buf;
}

std::string ComposeMessage(const OutgoingMail& mail, const std::string& date,
                           const std::string& message_id) {
  std::string m;
  m += "Date: " + date + "\r\n";
  m += "From: " + mail.from + "\r\n";
  m += "To: " + mail.to + "\r\n";
  m += "Subject: " + EncodedHeaderText(mail.subject) + "\r\n";
  m += "Message-ID: " + message_id + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  const std::string text_headers =
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n";
  const std::string text = Base64Lines(WithCrLf(core::Cp850ToUtf8(mail.body)));
  if (mail.attachment_name.empty()) {
    // With no attachment name, the text part's headers are the message's own and attachment_bytes
    // are ignored.
    return m + text_headers + "\r\n" + text;
  }
  // The boundary is made of the message's own identifier: base64 never
  // holds "=_", so no line of a part can be taken for it.
  std::string boundary = "=_part_";
  // Only the identifier's letters and digits are kept, so "<abc.1@host>" gives the boundary
  // "=_part_abc1host".
  for (char c : message_id) {
    if (std::isalnum(static_cast<unsigned char>(c))) boundary += c;
  }
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  // Base64Lines ends the text with CR LF, so the next delimiter starts on a line of its own.
  m += "--" + boundary + "\r\n" + text_headers + "\r\n" + text;
  m += "--" + boundary + "\r\n";
  m += "Content-Type: application/octet-stream; " +
       FileNameParameter("name", mail.attachment_name) + "\r\n";
  m += "Content-Disposition: attachment; " + FileNameParameter("filename", mail.attachment_name) +
       "\r\n";
  m += "Content-Transfer-Encoding: base64\r\n\r\n";
  m += Base64Lines(mail.attachment_bytes);
  m += "--" + boundary + "--\r\n";
  return m;
}

}  // namespace dodu::services
