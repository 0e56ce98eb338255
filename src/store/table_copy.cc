/*
 * Copies records of an open table into a table file built anew, or appends them into another open
 * table. CopyToNewTable holds the destination's exclusive open-mode lock from start to end, builds
 * the table and its memo file under ".NEW" names, syncs both, then renames the memo file and then
 * the table over the final names. AppendFromTable maps each destination field to a source field of
 * the same name and type, and appends every selected record through Table::Append. Both read the
 * source count once through RefreshCount and ask `select` about each record; an error from it
 * stops the copy.
 */
#include "store/table_copy.h"

#include <vector>

#include "store/dbf_file.h"
#include "store/dbt_file.h"
#include "store/lock_file.h"

namespace dodu::store {
namespace {

// Copies memo fields of `from` (read through `source`) into `to` (written through `write_memo`).
Status CopyMemos(Table& source, const Record& from, Record& to,
                 const std::function<Result<uint32_t>(std::string_view)>& write_memo) {
  // Only destination memo fields whose same-named source field is also a memo are handled. The
  // block number copied with the record points into the source's memo file, so every such field
  // must be rewritten here. Empty text gets no block at all: the field is encoded as having no
  // memo.
  for (const FieldSlot& s : to.layout().slots()) {
    if (s.spec.type != FieldType::kMemo) continue;
    const FieldSlot* src = from.layout().Find(s.spec.name);
    if (!src || src->spec.type != FieldType::kMemo) continue;
    DODU_ASSIGN_OR_RETURN(std::string text, source.ReadMemo(from, s.spec.name));
    std::optional<uint32_t> block;
    if (!text.empty()) {
      DODU_ASSIGN_OR_RETURN(uint32_t b, write_memo(text));
      block = b;
    }
    DODU_RETURN_IF_ERROR(to.PutRaw(s.spec.name, EncodeMemoBlock(block)));
  }
  return Status::Ok();
}

}  // namespace

Result<uint32_t> CopyToNewTable(platform::Env& env, Table& source, const std::string& dest_path,
                                const RecordFilter& select) {
  // The lock lives in `lock` until the function returns, so no other open of the destination can
  // exist while its files are built and renamed.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<LockFile> lock, LockFile::Open(env, dest_path));
  Status mode = lock->LockOpenMode(Sharing::kExclusive);
  // Only a lock conflict gets this message; any other failure of the lock is passed on as it is.
  if (mode.IsLocked()) return Status::Locked(dest_path + ": in use by another station");
  DODU_RETURN_IF_ERROR(mode);

  std::string temp = Table::TempPathFor(dest_path);
  std::string memo_temp = Table::TempPathFor(MemoPathFor(dest_path));
  // Removes both temporary files and ignores errors from Remove; the memo file may never have been
  // created.
  auto fail = [&](Status s) {
    (void)env.Remove(temp);
    (void)env.Remove(memo_temp);
    return s;
  };
  // The new table takes the source's header (layout and version) with a zero generation and
  // today's date as its update date.
  DbfHeader h = source.file().header();
  h.generation = 0;
  platform::CivilTime today = env.clock().Now();
  h.update_year = today.year;
  h.update_month = today.month;
  h.update_day = today.day;
  auto created = DbfFile::Create(env, temp, h);
  if (!created.ok()) return fail(created.status());
  std::unique_ptr<DbfFile> out = std::move(created).value();
  std::unique_ptr<DbtFile> memo;
  if (h.has_memo()) {
    auto m = DbtFile::Create(env, memo_temp);
    if (!m.ok()) return fail(m.status());
    memo = std::move(m).value();
  }
  // Called only through CopyMemos, which runs only when a memo file was created, so `memo` is
  // never null here.
  auto write_memo = [&](std::string_view text) { return memo->Append(text); };

  // The count is read once: records that other stations append during the copy are not copied.
  DODU_ASSIGN_OR_RETURN(uint32_t count, source.RefreshCount());
  std::string chunk;
  for (uint32_t i = 1; i <= count; ++i) {
    auto rec = source.Read(RecNo{i});
    if (!rec.ok()) return fail(rec.status());
    auto take = select(RecNo{i}, *rec);
    if (!take.ok()) return fail(take.status());
    if (!*take) continue;
    Record copy = *rec;
    if (memo) {
      Status st = CopyMemos(source, *rec, copy, write_memo);
      if (!st.ok()) return fail(st);
    }
    // Every selected record is collected in memory and written with a single AppendBulk.
    chunk += copy.bytes();
  }
  if (Status st = out->AppendBulk(chunk, today); !st.ok()) return fail(st);
  if (Status st = out->Sync(); !st.ok()) return fail(st);
  if (memo) {
    if (Status st = memo->Sync(); !st.ok()) return fail(st);
  }
  // Taken before the files are closed; both are closed so the renames below act on complete,
  // synced files.
  uint32_t written = out->record_count();
  out.reset();
  memo.reset();
  // The memo file first: until the table's rename, the old table (if any)
  // no longer matches it, but no open of it can exist while we hold it exclusively.
  if (h.has_memo()) {
    if (Status st = env.Rename(memo_temp, MemoPathFor(dest_path)); !st.ok()) return fail(st);
  }
  if (Status st = env.Rename(temp, dest_path); !st.ok()) return fail(st);
  // Makes the renames durable; a failure here is reported although both files are already in
  // place.
  DODU_RETURN_IF_ERROR(platform::SyncParentFolder(env, dest_path));
  return written;
}

Result<uint32_t> AppendFromTable(Table& dest, Table& source, const RecordFilter& select) {
  // For every destination field, the source field it takes its value from.
  const RecordLayout& dl = dest.layout();
  const RecordLayout& sl = source.layout();
  // A null entry means the destination field keeps its blank value: no source field of that name,
  // or one of a different type.
  std::vector<const FieldSlot*> from(dl.slots().size(), nullptr);
  for (size_t i = 0; i < dl.slots().size(); ++i) {
    const FieldSlot* s = sl.Find(dl.slots()[i].spec.name);
    if (s && s->spec.type == dl.slots()[i].spec.type) from[i] = s;
  }
  DODU_ASSIGN_OR_RETURN(uint32_t count, source.RefreshCount());
  uint32_t appended = 0;
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(Record src, source.Read(RecNo{n}));
    DODU_ASSIGN_OR_RETURN(bool take, select(RecNo{n}, src));
    if (!take) continue;
    Record out = dest.BlankRecord();
    // The deletion flag is carried, so deleted source records arrive deleted.
    out.set_deleted(src.deleted());
    for (size_t i = 0; i < from.size(); ++i) {
      if (!from[i]) continue;
      const FieldSpec& d = dl.slots()[i].spec;
      const FieldSpec& s = from[i]->spec;
      // The source field's bytes, sliced from the record by its offset and length.
      std::string_view raw = std::string_view(src.bytes()).substr(from[i]->offset, s.length);
      Status st;
      switch (d.type) {
        case FieldType::kChar:
          st = out.PutText(d.name, raw);
          break;
        case FieldType::kNumeric: {
          // Same width and decimals: the bytes are copied as they are. Otherwise, for example from
          // N(8,2) to N(10,2), the value is decoded and written again for the new width.
          if (s.length == d.length && s.decimals == d.decimals) {
            st = out.PutRaw(d.name, raw);
            break;
          }
          auto v = DecodeNumber(raw, s);
          st = v.ok() ? out.PutNumber(d.name, *v) : v.status();
          break;
        }
        case FieldType::kMemo: {
          // Memo text is read from the source's memo file and written as a new memo into the
          // destination's.
          auto text = source.ReadMemo(src, s.name);
          st = text.ok() ? dest.PutMemo(out, d.name, *text) : text.status();
          break;
        }
        default:
          st = out.PutRaw(d.name, raw);
          break;
      }
      // The error names the source file and the record number so the failing record can be found.
      if (!st.ok())
        return Status(st.code(), source.path() + ": record " + std::to_string(n) + ": " + st.message());
    }
    DODU_ASSIGN_OR_RETURN(RecNo at, dest.Append(out));
    // Append leaves the new record locked; it is released at once, so a long copy does not pile up
    // locks.
    dest.UnlockRecord(at);
    ++appended;
  }
  return appended;
}

}  // namespace dodu::store
