// SHA-256 (FIPS 180-4), for checking a downloaded file against the digest its
// publisher states. Fed in pieces; the digest in lower-case hexadecimal.
#ifndef DODU_CORE_SHA256_H_
#define DODU_CORE_SHA256_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dodu::core {

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest of everything given, 64 hexadecimal digits; the object is
  // spent afterwards.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buffer_{};
  size_t used_ = 0;
  uint64_t length_ = 0;  // bytes given
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::string_view bytes);

}  // namespace dodu::core

#endif  // DODU_CORE_SHA256_H_
