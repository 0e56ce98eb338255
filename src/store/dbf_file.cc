#include "store/dbf_file.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "store/internal/dbf_bytes.h"
#include "store/internal/dbf_format.h"
#include "store/internal/routine_helpers.h"

namespace dodu::store {

using internal::AsBytes;

namespace {

Result<std::string> ReadExactly(platform::File& f, uint64_t offset, size_t n) {
  std::string buf(n, '\0');
  DODU_ASSIGN_OR_RETURN(size_t got, f.ReadAt(offset, AsBytes(buf)));
  buf.resize(got);
  return buf;
}

// The record layouts of the process by the field descriptors they were made
// from (the header's bytes after its first 32): every station opens the same
// few dozen tables again and again, and a layout of hundreds of fields costs
// more to check and index than the rest of the open. A layout depends on those
// bytes alone, so one made once serves every table whose header carries them.
class LayoutsByDescriptors {
 public:
  // The layout made before from the descriptors of `header`, or null.
  std::shared_ptr<const RecordLayout> Find(std::string_view header) {
    const std::string_view key = header.substr(std::min(header.size(), dbf::kHeaderSize));
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = made_.find(std::string(key));
    return it == made_.end() ? nullptr : it->second;
  }

  Result<std::shared_ptr<const RecordLayout>> Get(std::string_view header, const Layout& fields) {
    const std::string key(header.substr(std::min(header.size(), dbf::kHeaderSize)));
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (auto it = made_.find(key); it != made_.end()) return it->second;
    }
    // Named as a header read back names them, so that a layout found by its
    // descriptors has the fields their decoding gives.
    Layout named = fields;
    for (FieldSpec& f : named) f.name = internal::Upper(f.name);
    DODU_ASSIGN_OR_RETURN(RecordLayout made, RecordLayout::Make(named));
    auto layout = std::make_shared<const RecordLayout>(std::move(made));
    std::lock_guard<std::mutex> hold(mutex_);
    // Bounded: a process that meets ever new layouts (a conversion of many
    // foreign tables) starts over rather than grow.
    if (made_.size() >= kMostLayouts) made_.clear();
    made_.emplace(key, layout);
    return layout;
  }

 private:
  static constexpr size_t kMostLayouts = 256;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const RecordLayout>> made_;
};

LayoutsByDescriptors& Layouts() {
  static LayoutsByDescriptors* layouts = new LayoutsByDescriptors();
  return *layouts;
}

// The first read of an open takes this much, so that the header of a table
// of up to some hundred fields comes in one read.
constexpr size_t kFirstHeaderRead = 8192;

}  // namespace

Result<std::unique_ptr<DbfFile>> DbfFile::Open(platform::Env& env, const std::string& path,
                                               bool writable) {
  DODU_ASSIGN_OR_RETURN(
      std::unique_ptr<platform::File> file,
      env.Open(path, writable ? platform::OpenMode::kReadWrite : platform::OpenMode::kRead));
  DODU_ASSIGN_OR_RETURN(std::string whole, ReadExactly(*file, 0, kFirstHeaderRead));
  DODU_ASSIGN_OR_RETURN(uint16_t header_length, PeekDbfHeaderLength(whole, path));
  if (whole.size() < header_length) {
    DODU_ASSIGN_OR_RETURN(whole, ReadExactly(*file, 0, header_length));
  }
  whole.resize(std::min<size_t>(whole.size(), header_length));
  // Descriptors met before were checked then: only the first bytes are new.
  if (std::shared_ptr<const RecordLayout> known = Layouts().Find(whole)) {
    DODU_ASSIGN_OR_RETURN(DbfHeader header, DecodeDbfHeaderOfKnownFields(whole, path, known->fields()));
    std::unique_ptr<DbfFile> dbf(new DbfFile(path, std::move(file), std::move(header), std::move(known)));
    dbf->raw_head_ = whole.substr(0, dbf::kHeaderSize);
    DODU_RETURN_IF_ERROR(dbf->Refresh());
    return dbf;
  }
  DODU_ASSIGN_OR_RETURN(DbfHeader header, DecodeDbfHeader(whole, path));
  auto layout = Layouts().Get(whole, header.fields);
  if (!layout.ok()) return Status::Corrupt(path + ": " + layout.status().message());
  std::unique_ptr<DbfFile> dbf(
      new DbfFile(path, std::move(file), std::move(header), std::move(layout).value()));
  dbf->raw_head_ = whole.substr(0, dbf::kHeaderSize);
  DODU_RETURN_IF_ERROR(dbf->Refresh());
  return dbf;
}

Result<std::unique_ptr<DbfFile>> DbfFile::Create(platform::Env& env, const std::string& path,
                                                 DbfHeader header) {
  header.record_count = 0;
  if (header.version == dbf::kVersionPlain || header.version == dbf::kVersionWithMemo)
    header.version = header.has_memo() ? dbf::kVersionWithMemo : dbf::kVersionPlain;
  DODU_ASSIGN_OR_RETURN(std::string bytes, EncodeDbfHeader(header));
  DODU_ASSIGN_OR_RETURN(std::shared_ptr<const RecordLayout> layout,
                        Layouts().Get(bytes, header.fields));
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> file,
                        env.Open(path, platform::OpenMode::kTruncate));
  bytes.push_back(static_cast<char>(dbf::kEndOfFile));
  DODU_RETURN_IF_ERROR(file->WriteAt(0, AsBytes(std::string_view(bytes))));
  std::unique_ptr<DbfFile> dbf(
      new DbfFile(path, std::move(file), std::move(header), std::move(layout)));
  dbf->raw_head_ = bytes.substr(0, dbf::kHeaderSize);
  DODU_RETURN_IF_ERROR(dbf->Refresh());
  return dbf;
}

Result<uint32_t> DbfFile::ReadHeaderCount() {
  std::string count_bytes(4, '\0');
  DODU_ASSIGN_OR_RETURN(size_t got, file_->ReadAt(dbf::kOffRecordCount, AsBytes(count_bytes)));
  if (got != 4) return Status::Corrupt(path_ + ": header cut short");
  return *internal::GetLe32(count_bytes, 0);
}

Status DbfFile::Refresh() {
  DODU_ASSIGN_OR_RETURN(uint32_t on_file, ReadHeaderCount());
  return Measure(on_file);
}

Status DbfFile::RefreshForAppend() {
  if (!size_agrees_) return Refresh();
  DODU_ASSIGN_OR_RETURN(uint32_t on_file, ReadHeaderCount());
  if (on_file != count_) return Measure(on_file);
  new_record_written_ = false;
  return Status::Ok();
}

Status DbfFile::Measure(uint32_t on_file) {
  new_record_written_ = false;
  size_agrees_ = false;
  DODU_ASSIGN_OR_RETURN(uint64_t size, file_->Size());
  if (size < header_.header_length) return Status::Corrupt(path_ + ": header cut short");
  header_.record_count = on_file;
  uint64_t whole = (size - header_.header_length) / header_.record_length;
  count_ = static_cast<uint32_t>(std::min<uint64_t>(header_.record_count, whole));
  uint64_t expected = RecordOffset(count_);
  // The end-of-file mark is optional on reading; other tools leave it out.
  needs_repair_ = count_ != header_.record_count || (size != expected && size != expected + 1);
  size_agrees_ = !needs_repair_;
  return Status::Ok();
}

Status DbfFile::Repair() {
  DODU_RETURN_IF_ERROR(Refresh());
  if (!needs_repair_) return Status::Ok();
  uint64_t end = RecordOffset(count_);
  DODU_RETURN_IF_ERROR(file_->Truncate(end));
  std::string eof(1, static_cast<char>(dbf::kEndOfFile));
  DODU_RETURN_IF_ERROR(file_->WriteAt(end, AsBytes(std::string_view(eof))));
  header_.record_count = count_;
  DODU_RETURN_IF_ERROR(WriteHeaderBlock());
  return Refresh();
}

Result<std::string> DbfFile::ReadRecord(RecNo n) {
  if (n.value < 1 || n.value > count_)
    return Status::NotFound(path_ + ": no record " + std::to_string(n.value));
  DODU_ASSIGN_OR_RETURN(std::string rec,
                        ReadExactly(*file_, RecordOffset(n.value - 1), header_.record_length));
  if (rec.size() != header_.record_length)
    return Status::Corrupt(path_ + ": record " + std::to_string(n.value) + " cut short");
  if (rec[0] != dbf::kRecordActive && rec[0] != dbf::kRecordDeleted)
    return Status::Corrupt(path_ + ": record " + std::to_string(n.value) + " has no deletion flag");
  return rec;
}

Result<std::string> DbfFile::ReadRecords(RecNo first, uint32_t count) {
  if (count == 0) return std::string();
  if (first.value < 1 || first.value > count_ || count > count_ - first.value + 1)
    return Status::NotFound(path_ + ": no record " + std::to_string(first.value + count - 1));
  const size_t len = header_.record_length;
  DODU_ASSIGN_OR_RETURN(std::string recs,
                        ReadExactly(*file_, RecordOffset(first.value - 1), len * count));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = first.value + i;
    if (recs.size() < (i + 1) * len)
      return Status::Corrupt(path_ + ": record " + std::to_string(n) + " cut short");
    const char flag = recs[i * len];
    if (flag != dbf::kRecordActive && flag != dbf::kRecordDeleted)
      return Status::Corrupt(path_ + ": record " + std::to_string(n) + " has no deletion flag");
  }
  return recs;
}

Status DbfFile::WriteRecord(RecNo n, std::string_view bytes) {
  if (bytes.size() != header_.record_length)
    return Status::Invalid(path_ + ": record of wrong length");
  if (n.value < 1 || n.value > count_)
    return Status::NotFound(path_ + ": no record " + std::to_string(n.value));
  return file_->WriteAt(RecordOffset(n.value - 1), AsBytes(bytes));
}

Status DbfFile::WriteNewRecord(std::string_view bytes) {
  if (bytes.size() != header_.record_length)
    return Status::Invalid(path_ + ": record of wrong length");
  // The record and the end-of-file mark in one write, through a buffer kept
  // from one append to the next.
  new_record_.assign(bytes);
  new_record_.push_back(static_cast<char>(dbf::kEndOfFile));
  size_agrees_ = false;
  DODU_RETURN_IF_ERROR(
      file_->WriteAt(RecordOffset(count_), AsBytes(std::string_view(new_record_))));
  new_record_written_ = true;
  return Status::Ok();
}

Status DbfFile::AppendBulk(std::string_view records, const platform::CivilTime& today) {
  if (records.size() % header_.record_length != 0)
    return Status::Invalid(path_ + ": records of wrong length");
  if (records.empty()) return Status::Ok();
  std::string buf(records);
  buf.push_back(static_cast<char>(dbf::kEndOfFile));
  DODU_RETURN_IF_ERROR(file_->WriteAt(RecordOffset(count_), AsBytes(std::string_view(buf))));
  return CommitCount(count_ + static_cast<uint32_t>(records.size() / header_.record_length), today);
}

Status DbfFile::CommitCount(uint32_t count, const platform::CivilTime& today) {
  header_.record_count = count;
  header_.update_year = today.year;
  header_.update_month = today.month;
  header_.update_day = today.day;
  const bool one_written = new_record_written_ && count == count_ + 1;
  new_record_written_ = false;
  DODU_RETURN_IF_ERROR(WriteHeaderBlock());
  if (!one_written) return Refresh();
  // The record and the end-of-file mark after it were just written here, under
  // the header lock: the file holds exactly the new count.
  count_ = count;
  needs_repair_ = false;
  size_agrees_ = true;
  return Status::Ok();
}

Status DbfFile::SetGeneration(uint32_t generation) {
  header_.generation = generation;
  return WriteHeaderBlock();
}

Status DbfFile::WriteHeaderBlock() {
  // Only the fields this system keeps are patched: every other byte of a header
  // written by another tool stays as it was.
  int year = std::clamp(header_.update_year - 1900, 0, 255);
  internal::PutU8(raw_head_, dbf::kOffUpdateYear, static_cast<uint8_t>(year));
  internal::PutU8(raw_head_, dbf::kOffUpdateMonth, static_cast<uint8_t>(header_.update_month));
  internal::PutU8(raw_head_, dbf::kOffUpdateDay, static_cast<uint8_t>(header_.update_day));
  internal::PutLe32(raw_head_, dbf::kOffRecordCount, header_.record_count);
  internal::PutLe32(raw_head_, dbf::kOffGeneration, header_.generation);
  return file_->WriteAt(0, AsBytes(std::string_view(raw_head_)));
}

Status DbfFile::Sync() { return file_->Sync(); }

}  // namespace dodu::store
