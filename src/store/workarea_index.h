// One index order of an open table: a CdxIndex with its compiled key, attached
// to the Table as its IndexHook so every append, change, delete and recall and
// every rewrite keeps the index file right.
#ifndef DODU_STORE_WORKAREA_INDEX_H_
#define DODU_STORE_WORKAREA_INDEX_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "store/cdx_index.h"
#include "store/key_expr.h"
#include "store/table.h"
#include "store/table_hook.h"

namespace dodu::store {

// Builds the index file `path` over every record of `table` (deleted ones
// included: navigation hides them), stamped with `stamp`, synced (unless
// `sync` is false: a station's own scratch index). The tag is named after the
// file's stem. kInvalid when the expression does not compile against the
// table's layout.
Result<CdxIndex> BuildIndexFile(platform::Env& env, DbfFile& table, const std::string& path,
                                const std::string& expression, const TableStamp& stamp,
                                bool sync = true);

// Several index files of one table built in one read of it: each file of
// `files` (path, key expression) as BuildIndexFile builds it, in that order.
struct IndexBuild {
  std::string path;
  std::string expression;
};
Result<std::vector<CdxIndex>> BuildIndexFiles(platform::Env& env, DbfFile& table,
                                              const std::vector<IndexBuild>& files,
                                              const TableStamp& stamp, bool sync = true);

class OrderIndex final : public IndexHook {
 public:
  OrderIndex(platform::Env& env, std::string path, CdxIndex index)
      : env_(env), path_(std::move(path)), index_(std::move(index)) {}

  const std::string& path() const { return path_; }
  CdxIndex& index() { return index_; }
  const KeyExpr& expr() const { return index_.expr(); }
  // Changes of the index made through this hook (each bumps its change
  // counter once): a counter that moved by more was changed some other way.
  uint64_t own_changes() const { return own_changes_; }

  Status OnAppend(RecNo recno, std::string_view record) override;
  void OnAppendAbandoned(RecNo recno, std::string_view record) override;
  // A changed key is moved in one change of the index marked before the
  // record is written (CdxIndex::BeginKeyChange), held until OnChange.
  Status BeforeChange(RecNo recno, std::string_view before, std::string_view after) override;
  void ChangeAbandoned(RecNo recno, bool unchanged) override;
  Status OnChange(RecNo recno, std::string_view before, std::string_view after) override;
  Result<ReplacementFile> BuildForRewrite(DbfFile& table, const TableStamp& stamp) override;
  std::optional<KeyBuild> RewriteKeyBuild() override;
  Status OnReplaced(DbfFile& table) override;
  void UseTableLock(IndexChangeLock* lock) override;

 private:
  platform::Env& env_;
  std::string path_;
  CdxIndex index_;
  std::optional<CdxIndex::KeyChange> pending_;
  IndexChangeLock* table_lock_ = nullptr;
  uint64_t own_changes_ = 0;
};

}  // namespace dodu::store

#endif  // DODU_STORE_WORKAREA_INDEX_H_
