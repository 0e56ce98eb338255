#include "import/declaration_journal.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "import/control_numbers.h"
#include "platform/paths.h"

namespace dodu::import {
namespace {

constexpr std::string_view kMagicOne = "DODUDJN1";  // one taxpayer, no records at numbers
constexpr std::string_view kMagic = "DODUDJN2";
constexpr std::string_view kMagicAppended = "DODUDJN3";  // images appended one by one
constexpr std::string_view kEndMark = "END!";
constexpr size_t kCpfLength = 11;
constexpr uint32_t kKindRecords = 0, kKindSingle = 1, kKindAt = 2;
constexpr char kSeveralName[] = "DVARIOS.JNL";
constexpr char kRunName[] = "DLOTE.JNL";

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

void EncodeImage(std::string& b, const DeclarationImage& image) {
  std::string cpf = image.cpf;
  cpf.resize(kCpfLength, ' ');
  b += cpf;
  PutLe32(b, static_cast<uint32_t>(image.tables.size()));
  for (const JournalTable& t : image.tables) {
    const bool at = !t.at.empty();
    PutLe32(b, static_cast<uint32_t>(t.number));
    PutLe32(b, at ? kKindAt : t.single ? kKindSingle : kKindRecords);
    PutLe32(b, static_cast<uint32_t>(t.records.size()));
    for (size_t i = 0; i < t.records.size(); ++i) {
      if (at) PutLe32(b, i < t.at.size() ? t.at[i] : 0);
      PutLe32(b, static_cast<uint32_t>(t.records[i].size()));
      b += t.records[i];
    }
  }
}

std::string Encode(const std::vector<DeclarationImage>& images) {
  std::string b(kMagic);
  PutLe32(b, static_cast<uint32_t>(images.size()));
  for (const DeclarationImage& image : images) EncodeImage(b, image);
  PutLe32(b, Checksum(b));
  b += kEndMark;
  return b;
}

bool DecodeImage(Reader& r, bool records_at, DeclarationImage& image) {
  uint32_t tables = 0;
  if (!r.Bytes(kCpfLength, image.cpf) || !r.Le32(tables)) return false;
  while (!image.cpf.empty() && image.cpf.back() == ' ') image.cpf.pop_back();
  for (uint32_t i = 0; i < tables; ++i) {
    JournalTable t;
    uint32_t number = 0, kind = 0, count = 0;
    if (!r.Le32(number) || !r.Le32(kind) || !r.Le32(count)) return false;
    if (kind > (records_at ? kKindAt : kKindSingle)) return false;
    t.number = static_cast<int>(number);
    t.single = kind == kKindSingle;
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t recno = 0, len = 0;
      std::string rec;
      if (kind == kKindAt && (!r.Le32(recno) || recno == 0)) return false;
      if (!r.Le32(len) || !r.Bytes(len, rec)) return false;
      if (kind == kKindAt) t.at.push_back(recno);
      t.records.push_back(std::move(rec));
    }
    image.tables.push_back(std::move(t));
  }
  return true;
}

// One image of an appended log: its length, its bytes and their CRC-32.
std::string EncodeFrame(const DeclarationImage& image) {
  std::string body;
  EncodeImage(body, image);
  std::string b;
  PutLe32(b, static_cast<uint32_t>(body.size()));
  b += body;
  PutLe32(b, Checksum(body));
  return b;
}

// The images of an appended log up to the first one cut short; nullopt when
// there is none whole.
std::optional<std::vector<DeclarationImage>> DecodeAppended(std::string_view b) {
  std::vector<DeclarationImage> images;
  Reader r(b.substr(kMagicAppended.size()));
  for (;;) {
    uint32_t length = 0, sum = 0;
    std::string body;
    if (!r.Le32(length) || !r.Bytes(length, body) || !r.Le32(sum) || sum != Checksum(body)) break;
    Reader image_reader(body);
    DeclarationImage image;
    if (!DecodeImage(image_reader, true, image) || !image_reader.done()) break;
    images.push_back(std::move(image));
  }
  if (images.empty()) return std::nullopt;
  return images;
}

std::optional<std::vector<DeclarationImage>> Decode(std::string_view b) {
  if (b.substr(0, kMagicAppended.size()) == kMagicAppended) return DecodeAppended(b);
  if (b.size() < kMagic.size() + 12) return std::nullopt;
  const std::string_view magic = b.substr(0, kMagic.size());
  const bool several = magic == kMagic;
  if ((!several && magic != kMagicOne) || b.substr(b.size() - kEndMark.size()) != kEndMark)
    return std::nullopt;
  std::string_view body = b.substr(0, b.size() - kEndMark.size() - 4);
  Reader sum_reader(b.substr(body.size(), 4));
  uint32_t sum = 0;
  if (!sum_reader.Le32(sum) || sum != Checksum(body)) return std::nullopt;
  Reader r(body.substr(kMagic.size()));
  uint32_t count = 1;
  if (several && !r.Le32(count)) return std::nullopt;
  std::vector<DeclarationImage> images(count);
  for (DeclarationImage& image : images) {
    if (!DecodeImage(r, several, image)) return std::nullopt;
  }
  if (!r.done()) return std::nullopt;
  return images;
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

std::string IntentLogPath(const std::string& data_folder,
                          const std::vector<DeclarationImage>& images) {
  if (images.size() == 1) return DeclarationJournalPath(data_folder, images[0].cpf);
  return SeveralDeclarationsJournalPath(data_folder);
}

std::string SeveralDeclarationsJournalPath(const std::string& data_folder) {
  return platform::JoinPath(data_folder, kSeveralName);
}

std::string RunJournalPath(const std::string& data_folder) {
  return platform::JoinPath(data_folder, kRunName);
}

bool IsDeclarationJournalName(const std::string& name) {
  return !CpfOfDeclarationJournal(name).empty() || platform::EqualsIgnoreCase(name, kSeveralName) ||
         platform::EqualsIgnoreCase(name, kRunName);
}

bool IsLeftTemporaryJournal(const std::string& name) {
  const size_t jnl = name.find(".JNL.");
  if (jnl == std::string::npos || name.size() < 5 || name.substr(name.size() - 5) != ".tmp~")
    return false;
  return IsDeclarationJournalName(name.substr(0, jnl + 4));
}

Status JournalHold::Remove() {
  if (env_ == nullptr || path_.empty()) return Status::Ok();
  Status st = env_->Remove(path_);
  if (st.ok()) st = platform::SyncParentFolder(*env_, path_);
  file_.reset();
  return st;
}

Status JournalHold::Append(const DeclarationImage& image) {
  if (file_ == nullptr) return Status::Invalid(path_ + ": not held");
  const std::string bytes = EncodeFrame(image);
  Status st = file_->WriteAt(end_, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()});
  if (!st.ok()) {
    // A part written would hide every image appended after it.
    if (Status cut = file_->Truncate(end_); !cut.ok()) {
      broken_ = true;
      return Status(st.code(), st.message() + " (" + cut.message() + ")");
    }
    return st;
  }
  last_start_ = end_;
  end_ += bytes.size();
  return Status::Ok();
}

Status JournalHold::DropLastImage() {
  if (file_ == nullptr || last_start_ == end_) return Status::Ok();
  DODU_RETURN_IF_ERROR(file_->Truncate(last_start_));
  end_ = last_start_;
  return Status::Ok();
}

Status JournalHold::Sync() {
  if (file_ == nullptr) return Status::Invalid(path_ + ": not held");
  DODU_RETURN_IF_ERROR(file_->Sync());
  if (!folder_synced_) {
    DODU_RETURN_IF_ERROR(platform::SyncParentFolder(*env_, path_));
    folder_synced_ = true;
  }
  return Status::Ok();
}

namespace {

// Puts `bytes` at `path` through a temporary name it holds locked, renamed in
// (synced first with `sync`, the folder too): the log is there whole or not
// at all, and held from before anybody can see it.
Result<JournalHold> PlaceHeldJournal(platform::Env& env, const std::string& path,
                                     const std::string& bytes, bool sync) {
  // A log of a writer that lives is not to be overwritten; one of a dead
  // writer must have been completed before (its tables had first).
  if (env.Exists(path)) {
    DODU_ASSIGN_OR_RETURN(JournalHold other, ClaimJournal(env, path));
    if (other.held())
      return Status::Invalid(path + ": an interrupted change is to be completed first");
    if (env.Exists(path)) return Status::Locked(path + ": being written by another station");
  }
  // Between its creation and its lock the temporary looks like one a dead
  // writer left, and another station's start-up may take it to remove it:
  // the log then starts over under a new name.
  std::string temp;
  std::unique_ptr<platform::File> f;
  Status st;
  for (int attempt = 0; attempt < 5; ++attempt) {
    temp = platform::TemporaryNameFor(env, path);
    DODU_ASSIGN_OR_RETURN(f, env.Open(temp, platform::OpenMode::kCreateNew));
    st = f->TryLock(0, 0, platform::LockType::kExclusive);
    // Taken, removed and let go before this lock: the lock then holds a file
    // no name leads to any more, and the log starts over under another.
    if (st.ok() && !env.Exists(temp)) st = Status::Locked(temp + ": taken by another station");
    if (!st.IsLocked()) break;
    f.reset();
    (void)env.Remove(temp);  // its name is this writer's alone
  }
  if (f == nullptr) return st;
  if (st.ok()) st = f->WriteAt(0, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()});
  if (st.ok() && sync) st = f->Sync();
  if (st.ok()) st = env.Rename(temp, path);
  if (!st.ok()) {
    f.reset();
    (void)env.Remove(temp);
    return st;
  }
  JournalHold hold(env, path, std::move(f));
  if (!sync) return hold;
  if (Status synced = platform::SyncParentFolder(env, path); !synced.ok()) {
    // Nothing was written under it yet: it goes, and so does the change.
    (void)hold.Remove();
    return synced;
  }
  return hold;
}

}  // namespace

Result<JournalHold> WriteHeldJournal(platform::Env& env, const std::string& path,
                                     const std::vector<DeclarationImage>& images, bool synced) {
  return PlaceHeldJournal(env, path, Encode(images), synced);
}

Result<JournalHold> CreateAppendedJournal(platform::Env& env, const std::string& path) {
  DODU_ASSIGN_OR_RETURN(JournalHold hold,
                        PlaceHeldJournal(env, path, std::string(kMagicAppended), false));
  hold.end_ = hold.last_start_ = kMagicAppended.size();
  return hold;
}

Result<JournalHold> ClaimJournal(platform::Env& env, const std::string& path) {
  Result<std::unique_ptr<platform::File>> f = env.Open(path, platform::OpenMode::kReadWrite);
  if (!f.ok()) {
    if (!env.Exists(path)) return JournalHold();
    return f.status();
  }
  Status st = (*f)->TryLock(0, 0, platform::LockType::kExclusive);
  if (st.IsLocked()) return JournalHold();
  DODU_RETURN_IF_ERROR(st);
  // Completed and removed by another between the open and the lock.
  if (!env.Exists(path)) return JournalHold();
  return JournalHold(env, path, std::move(f).value());
}

Status WriteDeclarationJournal(platform::Env& env, const std::string& path,
                               const DeclarationImage& image) {
  const std::string bytes = Encode({image});
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f,
                        env.Open(path, platform::OpenMode::kTruncate));
  DODU_RETURN_IF_ERROR(f->WriteAt(0, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}));
  return f->Sync();
}

Result<std::optional<std::vector<DeclarationImage>>> ReadJournalImages(platform::Env& env,
                                                                      const std::string& path) {
  if (!env.Exists(path)) return std::optional<std::vector<DeclarationImage>>();
  DODU_ASSIGN_OR_RETURN(std::string bytes, platform::ReadWholeFile(env, path));
  return Decode(bytes);
}

Result<std::optional<DeclarationImage>> ReadDeclarationJournal(platform::Env& env,
                                                               const std::string& path) {
  DODU_ASSIGN_OR_RETURN(auto images, ReadJournalImages(env, path));
  if (!images || images->empty()) return std::optional<DeclarationImage>();
  return std::optional<DeclarationImage>(std::move(images->front()));
}

}  // namespace dodu::import
