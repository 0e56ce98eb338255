/*
 * Builds the integrity values of a declaration file from one CRC-32 routine: a 256-entry table,
 * made once per function on first use, drives a byte-at-a-time CRC whose result is written as a
 * zero-padded decimal. The same update step serves single records (ControlNumberFor,
 * CheckControlNumber) and the chain of records behind the header's hash, while EndRecordCounts
 * builds the "T9" counts text.
 */
#include "import/control_numbers.h"

#include <array>

namespace dodu::import {
namespace {

constexpr size_t kTotalWidth = 6;
constexpr size_t kTypeWidth = 5;
// Types below 16 are not counted; `per_type` is sized kLastType + 1, so a type indexes it
// directly.
constexpr int kFirstType = 16;
constexpr int kLastType = 99;

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// A number longer than `width` stays whole: ZeroPadded(42, 5) gives "00042", and a CRC (at most
// ten digits) always fills kControlNumberLength exactly.
std::string ZeroPadded(uint64_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = MakeTable();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string ControlNumberFor(std::string_view record) {
  if (record.size() < kControlNumberLength) return std::string();
  return ZeroPadded(Crc32(record.substr(0, record.size() - kControlNumberLength)), kControlNumberLength);
}

std::string CheckControlNumber(std::string_view record) {
  // A record of exactly ten characters has no text to check and is refused here, so
  // ControlNumberFor never sees one shorter than ten from this call.
  if (record.size() <= kControlNumberLength) return "registro curto demais";
  const std::string_view stored = record.substr(record.size() - kControlNumberLength);
  const std::string wanted = ControlNumberFor(record);
  if (stored != wanted) return "número de controle " + std::string(stored) + " não confere";
  return std::string();
}

std::string HeaderHashFor(const std::vector<std::string_view>& records) {
  static const std::array<uint32_t, 256> table = MakeTable();
  // The CRC runs on across records without being reset, which equals the CRC of their
  // concatenation without building the joined string.
  uint32_t c = 0xFFFFFFFFu;
  for (std::string_view r : records) {
    for (char ch : r) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  }
  return ZeroPadded(c ^ 0xFFFFFFFFu, kControlNumberLength);
}

std::string EndRecordCounts(const std::vector<std::string_view>& body) {
  std::array<uint32_t, kLastType + 1> per_type{};
  for (std::string_view r : body) {
    if (r.size() < 2 || r[0] < '0' || r[0] > '9' || r[1] < '0' || r[1] > '9') continue;
    const int type = (r[0] - '0') * 10 + (r[1] - '0');
    if (type >= kFirstType) ++per_type[static_cast<size_t>(type)];
  }
  // The total counts the header plus `body`: with three body records, one of type 16, the result
  // is "000004", then "00001", then 83 groups of "00000" (426 characters).
  std::string out = ZeroPadded(body.size() + 1, kTotalWidth);
  for (int t = kFirstType; t <= kLastType; ++t) out += ZeroPadded(per_type[static_cast<size_t>(t)], kTypeWidth);
  return out;
}

}  // namespace dodu::import
