// Keeping an index order in step with its table.
#include "store/workarea_index.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/paths.h"

namespace dodu::store {
namespace {

// "…/IMP0920B.CDX" -> "IMP0920B".
std::string TagFor(const std::string& path) {
  std::string base = platform::BaseName(path);
  if (size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base.size() > 10) base.resize(10);
  return base;
}

}  // namespace

Result<CdxIndex> BuildIndexFile(platform::Env& env, DbfFile& table, const std::string& path,
                                const std::string& expression, const TableStamp& stamp,
                                bool sync) {
  DODU_ASSIGN_OR_RETURN(std::vector<CdxIndex> built,
                        BuildIndexFiles(env, table, {{path, expression}}, stamp, sync));
  return std::move(built[0]);
}

Result<std::vector<CdxIndex>> BuildIndexFiles(platform::Env& env, DbfFile& table,
                                              const std::vector<IndexBuild>& files,
                                              const TableStamp& stamp, bool sync) {
  // Records are read in runs of about this many bytes.
  constexpr size_t kRunBytes = 1 << 20;
  std::vector<KeyExpr> exprs;
  std::vector<std::string> keys(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    DODU_ASSIGN_OR_RETURN(KeyExpr expr, KeyExpr::Compile(files[i].expression, table.layout().fields()));
    keys[i].reserve(static_cast<size_t>(expr.length()) * table.record_count());
    exprs.push_back(std::move(expr));
  }
  const size_t len = table.header().record_length;
  const uint32_t per_run = static_cast<uint32_t>(std::max<size_t>(1, kRunBytes / std::max<size_t>(1, len)));
  for (uint32_t n = 1; n <= table.record_count(); n += per_run) {
    const uint32_t count = std::min(per_run, table.record_count() - n + 1);
    DODU_ASSIGN_OR_RETURN(std::string run, table.ReadRecords(RecNo{n}, count));
    for (uint32_t r = 0; r < count; ++r) {
      const std::string_view image(run.data() + static_cast<size_t>(r) * len, len);
      for (size_t i = 0; i < exprs.size(); ++i) exprs[i].AppendImageKey(image, keys[i]);
    }
  }
  std::vector<CdxIndex> built;
  for (size_t i = 0; i < files.size(); ++i) {
    DODU_ASSIGN_OR_RETURN(CdxIndex index,
                          CdxIndex::CreateFromRecordKeys(env, files[i].path, exprs[i], keys[i], stamp.generation,
                                                         stamp.record_count, TagFor(files[i].path)));
    std::string().swap(keys[i]);
    if (sync) DODU_RETURN_IF_ERROR(index.Sync());
    built.push_back(std::move(index));
  }
  return built;
}

Status OrderIndex::OnAppend(RecNo recno, std::string_view record) {
  DODU_RETURN_IF_ERROR(index_.Append(index_.expr().EvaluateImage(record), recno.value));
  ++own_changes_;
  return Status::Ok();
}

void OrderIndex::OnAppendAbandoned(RecNo recno, std::string_view record) {
  // Left in, the entry would stand beside the one of the next record appended
  // under the same number, and the stamps would agree: nothing would rebuild it.
  if (index_.TakeBackAppend(index_.expr().EvaluateImage(record), recno.value).ok()) {
    ++own_changes_;
    return;
  }
  // Not there (its own insert failed first) or not removable: the mark the
  // change leaves has the next open rebuild the index from the table.
  (void)index_.BeginKeyChange();
}

Status OrderIndex::BeforeChange(RecNo, std::string_view before, std::string_view after) {
  pending_.reset();
  if (index_.expr().EvaluateImage(before) == index_.expr().EvaluateImage(after)) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(CdxIndex::KeyChange change, index_.BeginKeyChange());
  pending_.emplace(std::move(change));
  return Status::Ok();
}

void OrderIndex::ChangeAbandoned(RecNo, bool unchanged) {
  if (!pending_) return;
  CdxIndex::KeyChange change = std::move(*pending_);
  pending_.reset();
  // A record that may be half written keeps the mark: the index is rebuilt.
  if (unchanged) (void)change.Cancel();
}

Status OrderIndex::OnChange(RecNo recno, std::string_view before, std::string_view after) {
  const std::string old_key = index_.expr().EvaluateImage(before);
  const std::string new_key = index_.expr().EvaluateImage(after);
  Status st = Status::Ok();
  if (!pending_) {
    st = index_.Update(old_key, new_key, recno.value);
  } else {
    CdxIndex::KeyChange change = std::move(*pending_);
    pending_.reset();
    st = change.Commit(old_key, new_key, recno.value);
  }
  if (st.ok() && old_key != new_key) ++own_changes_;
  return st;
}

Result<ReplacementFile> OrderIndex::BuildForRewrite(DbfFile& table, const TableStamp& stamp) {
  ReplacementFile f{Table::TempPathFor(path_), path_};
  // The tag is named from the stem, which the temporary suffix does not change.
  Result<CdxIndex> built = BuildIndexFile(env_, table, f.temp_path, index_.expr().text(), stamp);
  if (!built.ok()) return built.status();
  return f;
}

std::optional<IndexHook::KeyBuild> OrderIndex::RewriteKeyBuild() {
  return KeyBuild{{Table::TempPathFor(path_), path_}, index_.expr().text()};
}

Status OrderIndex::OnReplaced(DbfFile& table) {
  DODU_ASSIGN_OR_RETURN(CdxIndex reopened,
                        CdxIndex::Open(env_, path_, table.layout().fields(), true, table_lock_));
  index_ = std::move(reopened);
  return Status::Ok();
}

void OrderIndex::UseTableLock(IndexChangeLock* lock) {
  table_lock_ = lock;
  index_.UseTableLock(lock);
}

}  // namespace dodu::store
