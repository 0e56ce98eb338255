// CRIA, NETUSE, ABREARQ and the closing routines.
#include "store/opener.h"

#include <memory>

#include "core/codepage.h"
#include "core/date.h"
#include "core/decimal.h"
#include "platform/paths.h"
#include "store/internal/layout_builder.h"
#include "store/internal/routine_helpers.h"
#include "store/opener_messages.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"

namespace dodu::store {
namespace {

using internal::kErrorBox;
using internal::kInfoBox;
using internal::Upper;
using internal::WithoutExtension;

// Appends ".DBF" only when the base name has no dot, so a dot in a folder name does not count:
// "DATA.1/IMP" becomes "DATA.1/IMP.DBF", while "X.TXT" is kept as given.
std::string WithDbf(const std::string& file) {
  return platform::BaseName(file).find('.') == std::string::npos ? file + ".DBF" : file;
}

// Fills one blank record of table 43 with its starting values and appends it. The record lock that
// the append leaves on the new row is dropped at once. A failed Put returns before the append, so
// no partial row is ever added.
Status AppendDefineDefaults(Table& table) {
  Record r = table.BlankRecord();
  const int due[8][3] = {{2020, 6, 30},  {2020, 7, 31},  {2020, 8, 31},  {2020, 9, 30},
                         {2020, 10, 30}, {2020, 11, 30}, {2020, 12, 30}, {2021, 1, 29}};
  // Writes the eight due dates of the table into fields VCTO1 to VCTO8, in that order.
  for (int k = 0; k < 8; ++k) {
    DODU_RETURN_IF_ERROR(r.PutDate("VCTO" + std::to_string(k + 1),
                                   *core::Date::FromYmd(due[k][0], due[k][1], due[k][2])));
  }
  DODU_RETURN_IF_ERROR(r.PutNumber("VAL_SEG", core::Decimal::FromScaled(400, 2)));
  DODU_RETURN_IF_ERROR(r.PutNumber("VAL_BYTE", core::Decimal::FromScaled(300, 2)));
  DODU_RETURN_IF_ERROR(r.PutNumber("VAL_MIN", core::Decimal::FromInt(120)));
  DODU_RETURN_IF_ERROR(r.PutNumber("COMO_SAL", core::Decimal::FromInt(2)));
  DODU_RETURN_IF_ERROR(r.PutNumber("TEMP_SAL", core::Decimal::FromInt(15)));
  DODU_RETURN_IF_ERROR(r.PutNumber("TEMP_DES", core::Decimal::FromInt(4)));
  DODU_RETURN_IF_ERROR(r.PutNumber("VAL_CPMF", core::Decimal::FromInt(0)));
  DODU_RETURN_IF_ERROR(r.PutNumber("VAL_DOLAR", core::Decimal::FromScaled(40301, 4)));
  DODU_RETURN_IF_ERROR(r.PutText("PROCESSA", "N"));
  DODU_RETURN_IF_ERROR(r.PutText("PROGCOMP", "S"));
  DODU_ASSIGN_OR_RETURN(RecNo n, table.Append(r));
  table.UnlockRecord(n);
  return Status::Ok();
}

// kGood means the index was opened and kept. kMissing means no file is there. kStale means a file
// exists but could not be opened or does not fit the table; it is rebuilt.
enum class IndexState { kGood, kMissing, kStale };

// One index asked for by ABREARQ. `index` holds an opened index only while the state is kGood, or
// after a rebuild.
struct IndexSlot {
  std::string path;  // with ".CDX", the name on disk when it exists
  std::string expression;
  IndexState state = IndexState::kMissing;
  std::optional<CdxIndex> index;
};

// Opens the index at slot.path and decides whether it belongs to the table.
void CheckIndex(platform::Env& env, Table& table, const TableStamp& stamp, IndexSlot& slot) {
  // The old index is dropped first, so a slot checked a second time never keeps the index from the
  // first check.
  const Layout& layout = table.layout().fields();
  slot.index.reset();
  if (!env.Exists(slot.path)) {
    slot.state = IndexState::kMissing;
    return;
  }
  // A file that will not open counts as stale, not as an error, so a damaged index is rebuilt
  // instead of failing the whole open.
  Result<CdxIndex> idx = CdxIndex::Open(env, slot.path, layout, true, &table.index_lock());
  if (!idx.ok()) {
    slot.state = IndexState::kStale;
    return;
  }
  const CdxStamp& s = idx->stamp();
  // An index without a stamp passes this test. One with a stamp must match the table's generation
  // and record count.
  const bool agrees = !s.present || IndexAgreesWithTable(stamp, {s.generation, s.record_count});
  // Character keys in byte order (an index from before the national order of
  // names, or another tool's) would be misread: rebuilt.
  const bool order_ok = s.national_order || idx->expr().type() != KeyType::kCharacter;
  // Any single reason makes the index stale: a build left interrupted, a stamp mismatch,
  // byte-ordered character keys, or a key expression other than the one asked for (compared
  // ignoring case).
  if (s.interrupted || !agrees || !order_ok ||
      !platform::EqualsIgnoreCase(idx->expr().text(), slot.expression)) {
    slot.state = IndexState::kStale;
    return;
  }
  slot.state = IndexState::kGood;
  slot.index.emplace(std::move(idx).value());
}

Result<std::unique_ptr<Table>> OpenTable(OpenerContext& ctx, const std::string& path,
                                         bool exclusive) {
  // Maps the flag to the open mode; a refusal comes back as the Status of Table::Open.
  return Table::Open(ctx.env, path, exclusive ? Sharing::kExclusive : Sharing::kShared);
}

// The declaration tables of a data folder; 9 is the register.
constexpr int kFirstDeclarationTable = 1;
// Tables numbered 1 to 21 are the declaration tables; table 9 among them is the register.
constexpr int kLastDeclarationTable = 21;
constexpr int kRegisterTableNumber = 9;

// The record count in a table file's header, read without opening the table
// (nullopt when the file is not there or not readable).
std::optional<uint32_t> HeaderRecordCount(platform::Env& env, const std::string& native) {
  // The name is resolved to its spelling on disk before opening, so a difference in case still
  // finds the file.
  Result<std::string> path = platform::ResolveExisting(env, native);
  if (!path.ok()) return std::nullopt;
  Result<std::unique_ptr<platform::File>> f = env.Open(*path, platform::OpenMode::kRead);
  if (!f.ok()) return std::nullopt;
  std::byte head[8] = {};
  Result<size_t> got = (*f)->ReadAt(0, head);
  // A header shorter than 8 bytes gives nullopt, the same as a missing file.
  if (!got.ok() || *got < 8) return std::nullopt;
  uint32_t n = 0;
  // Bytes 4 to 7 are read little-endian. For example, bytes 10 27 00 00 (hex) give 0x2710 = 10000
  // records.
  for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<uint8_t>(head[4 + i])} << (8 * i);
  return n;
}

// A declaration table is created empty only where it never was: missing while
// its index files are there (they are made only for a table that existed) in
// a folder whose register (or, for the register itself, another declaration
// table) holds records, it was lost, and an empty one would be taken for
// "none" and saved over every taxpayer.
Status RefuseRecreatingOverDeclarations(OpenerContext& ctx, const TableDef& def,
                                        const std::string& target) {
  // Work copies and tables outside 1 to 21 are always allowed to be created.
  if (def.rule == NameRule::kWorkCopy || def.number < kFirstDeclarationTable ||
      def.number > kLastDeclarationTable)
    return Status::Ok();
  const std::string folder = platform::ParentPath(target);
  bool existed = false;
  // The table counts as having existed if any one of its index files resolves on disk.
  for (const std::string& index : IndexFileNames(def, ctx.names())) {
    existed = existed || platform::ResolveExisting(ctx.env, platform::JoinPath(folder, index + ".CDX")).ok();
  }
  if (!existed) return Status::Ok();
  // The table itself and unknown numbers never count. A missing or unreadable header counts as
  // holding no records.
  auto holds_records = [&](int number) {
    const TableDef* other = FindTable(number);
    if (other == nullptr || number == def.number) return false;
    const std::string path = platform::JoinPath(folder, TableFileName(*other, ctx.names()) + ".DBF");
    std::optional<uint32_t> count = HeaderRecordCount(ctx.env, path);
    return count && *count > 0;
  };
  // A declaration table other than the register is refused only when the register holds records.
  // For the register, every other declaration table is tried until one holds records.
  bool declarations = holds_records(kRegisterTableNumber);
  for (int n = kFirstDeclarationTable;
       n <= kLastDeclarationTable && !declarations && def.number == kRegisterTableNumber; ++n) {
    declarations = holds_records(n);
  }
  if (!declarations) return Status::Ok();
  const std::string name = Upper(platform::BaseName(target));
  const std::string text =
      core::Cp850("Falta o arquivo " + name + " na pasta de dados, que já tem declarações.");
  const std::string text2 = core::Cp850("Ele não foi recriado vazio: restaure-o de uma cópia.");
  // The operator sees the box, and the NotFound status stops CRIA before anything is created.
  ctx.sink.Box(kErrorBox, {text, text2}, "");
  return Status::NotFound(text + " " + text2 + " (" + target + ")");
}

}  // namespace

// Numbers 10, 21 and 50 have fixed names. The other numbers from 1 to 21 are built from Mm(number)
// and the year. Any other number gives an empty text, so CRIA shows no status line.
std::string CreatingMessage(int number, const std::string& year) {
  if (number == 10) return msg::Creating("IMP10.DBF");
  if (number == 21) return msg::Creating("IMP21.DBF");
  if (number == 50) return msg::Creating("DIRETOR.DBF");
  if (number >= 1 && number < 22) return msg::Creating("IMP" + internal::Mm(number) + year + ".DBF");
  return "";
}

// An unknown table number is NotFound, and nothing is created.
Status CRIA(OpenerContext& ctx, int number, const std::string& path) {
  const TableDef* def = FindTable(number);
  if (def == nullptr) return Status::NotFound("no table " + std::to_string(number));
  return CRIA(ctx, *def, path);
}

Status CRIA(OpenerContext& ctx, const TableDef& table, const std::string& path) {
  const TableDef* def = &table;
  const int number = def->number;
  if (!def->created) {
    return Status::NotFound("table " + std::to_string(number) + " has no layout to create");
  }
  // The refusal check runs before the status text is shown, so a refused create leaves no text
  // behind.
  DODU_RETURN_IF_ERROR(RefuseRecreatingOverDeclarations(ctx, *def, path));
  const std::string text =
      def->rule == NameRule::kWorkCopy ? std::string() : CreatingMessage(number, ctx.year);
  if (!text.empty()) ctx.sink.StatusText(text);
  // The create runs inside a lambda so that the status text is cleared at the end on every path,
  // including failures.
  Status st = [&]() -> Status {
    // The table is created under an exclusive open. The open ends when the lambda returns, because
    // `t` goes out of scope.
    Result<std::unique_ptr<Table>> t = Table::Create(ctx.env, path, def->layout, Sharing::kExclusive);
    if (!t.ok()) {
      // Another station made it between our look and our create.
      if (ctx.env.Exists(path)) return Status::Ok();
      return t.status();
    }
    if (number == 43) return AppendDefineDefaults(**t);
    return Status::Ok();
  }();
  if (!text.empty()) ctx.sink.StatusText("");
  return st;
}

Status NETUSE(OpenerContext& ctx, WorkAreas& areas, const std::string& file, bool exclusive) {
  const std::string name = WithDbf(file);
  const std::string stem = Upper(platform::BaseName(WithoutExtension(name)));
  // If the current area already holds the wanted alias (ctx.alias, or the file's stem when that is
  // empty), nothing is reopened.
  if (WorkArea* a = areas.Get(areas.current())) {
    if ((ctx.alias.empty() && platform::EqualsIgnoreCase(a->alias(), stem)) ||
        (!ctx.alias.empty() && platform::EqualsIgnoreCase(a->alias(), ctx.alias))) {
      return Status::Ok();
    }
  }
  // A missing table is not created here: an info box is shown and NotFound is returned.
  std::optional<std::string> path = FindExisting(ctx, name);
  if (!path) {
    ctx.sink.Box(kInfoBox, {msg::DoesNotExist(name)}, "");
    return Status::NotFound(name);
  }
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<Table> table, OpenTable(ctx, *path, exclusive));
  std::string alias = ctx.alias.empty() ? stem : ctx.alias;
  // The alias is used for one open only. It is cleared so the next open falls back to its own
  // stem.
  ctx.alias.clear();
  areas.Place(areas.current(), std::move(alias), std::move(table), {});
  return Status::Ok();
}

Status ABREARQ(OpenerContext& ctx, WorkAreas& areas, const OpenRequest& req) {
  // The area is closed and selected first, so on any failure below it stays selected and empty.
  areas.Close(req.area);
  areas.Select(req.area);
  const std::string file = WithDbf(req.file);
  const std::string stem_path = WithoutExtension(file);
  const std::string name = platform::BaseName(stem_path);  // as the messages show it
  if (ctx.show_messages) ctx.sink.StatusText(msg::Checking(Upper(name)));
  auto done = [&](Status st) {
    if (ctx.show_messages) ctx.sink.StatusText("");
    return st;
  };

  std::optional<std::string> path = FindExisting(ctx, file);
  if (!path) {
    // The definition comes from req.table, otherwise from req.number. With neither, or with a
    // table that has no layout, a missing file means nothing is opened, and Ok is returned.
    const TableDef* def = req.table != nullptr ? req.table
                          : req.number > 0   ? FindTable(req.number)
                                             : nullptr;
    if (def == nullptr || !def->created) return done(Status::Ok());  // nothing to open
    const std::string target = PathForCreate(ctx, file);
    DODU_RETURN_IF_ERROR(done(CRIA(ctx, *def, target)));
    path = target;
  }

  const bool exclusive = req.exclusive;
  Result<std::unique_ptr<Table>> opened = OpenTable(ctx, *path, exclusive);
  if (!opened.ok()) {
    // A kLocked refusal is shown as held by another station; any other failure is shown as not
    // available.
    ctx.sink.Box(kErrorBox,
                   {opened.status().IsLocked() ? msg::HeldElsewhere(name) : msg::NotAvailable(name)},
                   "");
    return done(opened.status());
  }
  std::unique_ptr<Table> table = std::move(opened).value();

  // The index files: beside the table; a second without a name is file + "B".
  const std::string folder = platform::ParentPath(*path);
  std::vector<IndexSlot> slots;
  // At most three keys are used, and any further ones are ignored.
  for (size_t i = 0; i < req.keys.size() && i < 3; ++i) {
    std::string f = req.keys[i].file;
    // A first index with no name takes the table's base name. A later one takes the upper-cased
    // name plus "B", for example "imp01" gives "IMP01B".
    if (f.empty()) f = i == 0 ? platform::BaseName(WithoutExtension(*path)) : Upper(name) + "B";
    std::string p = HasFolder(f) ? f : platform::JoinPath(folder, f);
    p += ".CDX";
    // When a file exists, its spelling on disk replaces the built path, so later opens and renames
    // use the real name.
    if (Result<std::string> on_disk = platform::ResolveExisting(ctx.env, p); on_disk.ok()) {
      p = *on_disk;
    }
    IndexSlot slot;
    slot.path = p;
    slot.expression = req.keys[i].expression;
    slots.push_back(std::move(slot));
  }

  DODU_ASSIGN_OR_RETURN(TableStamp stamp, table->Stamp());
  bool all_good = true;
  for (IndexSlot& s : slots) {
    CheckIndex(ctx.env, *table, stamp, s);
    all_good = all_good && s.state == IndexState::kGood;
  }

  // An append running at another station updates the index just before the
  // table's count, so a shared open can catch the two a record apart. Look
  // again with appends held off before deciding the index is stale.
  if (!all_good && !exclusive && slots[0].state != IndexState::kMissing) {
    WaitRule rule{2000, true, msg::WaitingFile()};
    // If the table lock cannot be had in time, the first verdict stands.
    if (WaitWhileLocked(ctx, rule, [&] { return table->LockTable(); }).ok()) {
      Result<TableStamp> again = table->Stamp();
      if (again.ok()) {
        stamp = *again;
        all_good = true;
        for (IndexSlot& s : slots) {
          // Missing files are not looked at again; they keep the result false.
          if (s.state == IndexState::kMissing) {
            all_good = false;
            continue;
          }
          CheckIndex(ctx.env, *table, stamp, s);
          all_good = all_good && s.state == IndexState::kGood;
        }
      }
      table->UnlockTable();
    }
  }

  if (!all_good) {
    // The pack decision is taken from the first pass, before the states change.
    const bool pack = slots[0].state == IndexState::kMissing;
    for (IndexSlot& s : slots) s.index.reset();
    // A rebuild needs the table held exclusively, so a shared open is closed and reopened
    // exclusively. A refusal ends the open with the same messages as above.
    if (!exclusive) {
      table.reset();
      opened = OpenTable(ctx, *path, true);
      if (!opened.ok()) {
        ctx.sink.Box(kErrorBox,
                   {opened.status().IsLocked() ? msg::HeldElsewhere(name) : msg::NotAvailable(name)},
                   "");
        return done(opened.status());
      }
      table = std::move(opened).value();
    }
    // Without its first index the table is packed; the packed table then
    // matches none of its old index files, so all are rebuilt.
    if (pack) DODU_RETURN_IF_ERROR(done(table->Pack()));
    // The stamp is read after the pack, so the new indexes carry the table's current generation
    // and count.
    DODU_ASSIGN_OR_RETURN(stamp, table->Stamp());
    // Built under temporary names, so a crash never leaves half an index
    // under the real one; all in one read of the table.
    std::vector<IndexBuild> builds;
    std::vector<const IndexSlot*> rebuilt;
    for (IndexSlot& s : slots) {
      // Without a pack, good indexes are not rebuilt; with a pack, every slot is. builds[i] and
      // rebuilt[i] are pushed together, so they name the same slot.
      if (!pack && s.state == IndexState::kGood) continue;
      if (ctx.show_messages) {
        ctx.sink.StatusText(msg::CreatingIndex(platform::BaseName(WithoutExtension(s.path)) + ".cdx"));
      }
      builds.push_back({Table::TempPathFor(s.path), s.expression});
      rebuilt.push_back(&s);
    }
    {
      // The built indexes are dropped at the end of this block, before their files are renamed.
      Result<std::vector<CdxIndex>> built = BuildIndexFiles(ctx.env, table->file(), builds, stamp);
      if (!built.ok()) return done(built.status());
    }
    {
      // Renamed in under the lock of the table's indexes, as any change of them.
      IndexChangeLock& index_lock = table->index_lock();
      // AnnounceChange moves the index change word, so other stations that hold old nodes of these
      // files read them again. The renames stop at the first failure. The lock is always released
      // before that error is returned.
      DODU_RETURN_IF_ERROR(done(index_lock.Take(platform::LockType::kExclusive)));
      Status renamed = index_lock.AnnounceChange();
      for (size_t i = 0; i < rebuilt.size() && renamed.ok(); ++i) {
        renamed = ctx.env.Rename(builds[i].path, rebuilt[i]->path);
      }
      index_lock.Release();
      DODU_RETURN_IF_ERROR(done(renamed));
    }
    // A shared request is given back its shared open, and the stamp is read afresh for that open.
    if (!exclusive) {
      table.reset();
      opened = OpenTable(ctx, *path, false);
      if (!opened.ok()) {
        ctx.sink.Box(kErrorBox, {pack ? msg::NotAvailableAfterPack(name) : msg::NotAvailable(name)},
                     "");
        return done(opened.status());
      }
      table = std::move(opened).value();
      DODU_ASSIGN_OR_RETURN(stamp, table->Stamp());
    }
    // Every slot is reopened, kept ones too, because all their indexes were dropped above.
    for (IndexSlot& s : slots) {
      Result<CdxIndex> idx = CdxIndex::Open(ctx.env, s.path, table->layout().fields(), true, &table->index_lock());
      if (!idx.ok()) return done(idx.status());
      s.index.emplace(std::move(idx).value());
    }
  }

  std::vector<std::unique_ptr<OrderIndex>> orders;
  for (IndexSlot& s : slots) {
    // Every slot holds an index at this point, whether it was found good or reopened after the
    // rebuild.
    orders.push_back(std::make_unique<OrderIndex>(ctx.env, s.path, std::move(*s.index)));
  }
  std::string alias = ctx.alias.empty() ? Upper(name) : ctx.alias;
  ctx.alias.clear();
  areas.Place(req.area, std::move(alias), std::move(table), std::move(orders));
  return done(Status::Ok());
}

// Clears the status line and hides deleted records in the area of table `number`, if that area is
// open.
void SAI_ABRE(OpenerContext& ctx, WorkAreas& areas, int number) {
  if (ctx.show_messages) ctx.sink.StatusText("");
  if (WorkArea* a = areas.Get(WorkAreaId::OfTable(number))) a->hide_deleted = true;
}

// Clears the status line when messages are shown, and returns `result` unchanged.
Status RET_FECHAJAN(OpenerContext& ctx, Status result) {
  if (ctx.show_messages) ctx.sink.StatusText("");
  return result;
}

// Closes the areas of tables 21 to 41.
void FECHA_PROV(WorkAreas& areas) {
  for (int n = 21; n <= 41; ++n) areas.Close(WorkAreaId::OfTable(n));
}

void FECHA_TODO(WorkAreas& areas) {
  // Closes the declaration areas 1 to 21 but leaves the register (9) open, then closes 21 to 41.
  for (int n = 1; n <= 21; ++n) {
    if (n != 9) areas.Close(WorkAreaId::OfTable(n));
  }
  FECHA_PROV(areas);
}

}  // namespace dodu::store
