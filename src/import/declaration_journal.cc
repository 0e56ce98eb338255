#include "import/declaration_journal.h"

#include <cstdint>
#include <string_view>

#include "import/control_numbers.h"
#include "platform/paths.h"

namespace dodu::import {
namespace {

constexpr std::string_view kMagic = "DODUDJN1";
constexpr std::string_view kEndMark = "END!";
constexpr size_t kCpfLength = 11;

void PutLe32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The log's check sum tells a log cut short from a complete one: the CRC-32
// the declaration files' own control numbers use.
uint32_t Checksum(std::string_view bytes) { return Crc32(bytes); }

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool Le32(uint32_t& v) {
    if (b_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(b_[pos_ + i])} << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t n, std::string& out) {
    if (b_.size() - pos_ < n) return false;
    out.assign(b_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == b_.size(); }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

std::string Encode(const DeclarationImage& image) {
  std::string b(kMagic);
  std::string cpf = image.cpf;
  cpf.resize(kCpfLength, ' ');
  b += cpf;
  PutLe32(b, static_cast<uint32_t>(image.tables.size()));
  for (const JournalTable& t : image.tables) {
    PutLe32(b, static_cast<uint32_t>(t.number));
    PutLe32(b, t.single ? 1 : 0);
    PutLe32(b, static_cast<uint32_t>(t.records.size()));
    for (const std::string& r : t.records) {
      PutLe32(b, static_cast<uint32_t>(r.size()));
      b += r;
    }
  }
  PutLe32(b, Checksum(b));
  b += kEndMark;
  return b;
}

std::optional<DeclarationImage> Decode(std::string_view b) {
  if (b.size() < kMagic.size() + kCpfLength + 12 || b.substr(0, kMagic.size()) != kMagic ||
      b.substr(b.size() - kEndMark.size()) != kEndMark)
    return std::nullopt;
  std::string_view body = b.substr(0, b.size() - kEndMark.size() - 4);
  Reader sum_reader(b.substr(body.size(), 4));
  uint32_t sum = 0;
  if (!sum_reader.Le32(sum) || sum != Checksum(body)) return std::nullopt;
  Reader r(body.substr(kMagic.size()));
  DeclarationImage image;
  uint32_t tables = 0;
  if (!r.Bytes(kCpfLength, image.cpf) || !r.Le32(tables)) return std::nullopt;
  while (!image.cpf.empty() && image.cpf.back() == ' ') image.cpf.pop_back();
  for (uint32_t i = 0; i < tables; ++i) {
    JournalTable t;
    uint32_t number = 0, single = 0, count = 0;
    if (!r.Le32(number) || !r.Le32(single) || !r.Le32(count)) return std::nullopt;
    t.number = static_cast<int>(number);
    t.single = single != 0;
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t len = 0;
      std::string rec;
      if (!r.Le32(len) || !r.Bytes(len, rec)) return std::nullopt;
      t.records.push_back(std::move(rec));
    }
    image.tables.push_back(std::move(t));
  }
  if (!r.done()) return std::nullopt;
  return image;
}

}  // namespace

std::string DeclarationJournalPath(const std::string& data_folder, const std::string& cpf) {
  return platform::JoinPath(data_folder, "D" + cpf + ".JNL");
}

std::string CpfOfDeclarationJournal(const std::string& name) {
  if (name.size() != 1 + kCpfLength + 4 || (name[0] != 'D' && name[0] != 'd')) return "";
  const std::string ext = name.substr(1 + kCpfLength);
  if (!platform::EqualsIgnoreCase(ext, ".JNL")) return "";
  const std::string cpf = name.substr(1, kCpfLength);
  for (char c : cpf) {
    if (c < '0' || c > '9') return "";
  }
  return cpf;
}

Status WriteDeclarationJournal(platform::Env& env, const std::string& path,
                               const DeclarationImage& image, bool sync) {
  const std::string bytes = Encode(image);
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f,
                        env.Open(path, platform::OpenMode::kTruncate));
  DODU_RETURN_IF_ERROR(f->WriteAt(0, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}));
  return sync ? f->Sync() : Status::Ok();
}

Result<std::optional<DeclarationImage>> ReadDeclarationJournal(platform::Env& env,
                                                               const std::string& path) {
  if (!env.Exists(path)) return std::optional<DeclarationImage>();
  DODU_ASSIGN_OR_RETURN(std::string bytes, platform::ReadWholeFile(env, path));
  return Decode(bytes);
}

}  // namespace dodu::import
