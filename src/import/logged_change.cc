#include "import/logged_change.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/codepage.h"
#include "import/apply.h"
#include "platform/env_extensions.h"
#include "platform/paths.h"
#include "store/replace.h"

namespace dodu::import {
namespace {

const JournalTable* FindTable(const std::vector<DeclarationImage>& images, const std::string& cpf,
                              int number) {
  for (const DeclarationImage& image : images) {
    if (image.cpf != cpf) continue;
    for (const JournalTable& t : image.tables) {
      if (t.number == number) return &t;
    }
  }
  return nullptr;
}

Status SyncTableAndIndexes(store::WorkArea& area) {
  DODU_RETURN_IF_ERROR(area.table().file().Sync());
  for (size_t i = 0; i < area.order_count(); ++i) DODU_RETURN_IF_ERROR(area.order(i).index().Sync());
  return Status::Ok();
}

// The records of a logged table of one taxpayer (kind 0), in its table's layout.
Result<std::vector<store::Record>> LoggedRecords(store::Table& table, const JournalTable& t) {
  const size_t length = table.BlankRecord().bytes().size();
  std::vector<store::Record> records;
  for (const std::string& bytes : t.records) {
    if (bytes.size() != length)
      return Status::Corrupt("a record of another layout for " + table.path());
    records.emplace_back(table.shared_layout(), bytes);
  }
  return records;
}

}  // namespace

std::string UndoneText() { return core::Cp850(" (desfeito: nada foi gravado)"); }

std::string CompletedLaterText() {
  return core::Cp850(" (a gravação será completada no próximo início)");
}

Status WriteLoggedChange(store::OpenerContext& ctx, const LoggedChange& change) {
  if (change.after.empty()) return Status::Ok();
  std::set<int> tables;
  // Each table once (a save, an import): its replacement is prepared with the
  // others and they are written as one step (below).
  bool together = true;
  for (const DeclarationImage& image : change.after) {
    for (const JournalTable& t : image.tables) {
      if (change.area_of(t.number) == nullptr)
        return Status::Invalid("table " + std::to_string(t.number) + " is not had");
      together &= tables.insert(t.number).second;
    }
  }
  const std::string path = IntentLogPath(ctx.data_folder, change.after);
  // Together, the log is made durable with the rollback journals (below).
  DODU_ASSIGN_OR_RETURN(JournalHold hold,
                        WriteHeldJournal(ctx.env, path, change.after, /*synced=*/!together));

  // Written so far (the failed one included: it may have changed part of it).
  std::vector<std::pair<std::string, int>> touched;
  // The replacements prepared, their journals written (together only).
  std::map<int, store::PreparedReplacement> ready;
  auto fail = [&](const Status& why) -> Status {
    bool undone = true;
    for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
      const JournalTable* old = FindTable(change.before, it->first, it->second);
      if (old == nullptr) {
        undone = false;
        continue;
      }
      // A table replaced under its prepared journal is rolled back by it first.
      undone &= WriteJournalTable(ctx, *change.area_of(it->second), it->first, *old).ok();
    }
    for (const auto& [n, prepared] : ready) {
      const bool written = std::any_of(touched.begin(), touched.end(),
                                       [n = n](const auto& t) { return t.second == n; });
      if (prepared.journaled() && !written)
        undone &= store::RemoveJournal(ctx.env, change.area_of(n)->table().path()).ok();
    }
    for (int n : tables) undone = undone && SyncTableAndIndexes(*change.area_of(n)).ok();
    if (undone && hold.Remove().ok()) return Status(why.code(), why.message() + UndoneText());
    hold.Release();
    return Status(why.code(), why.message() + CompletedLaterText());
  };

  // The multi-record tables: every replacement planned and its rollback
  // journal written, the journals and the log made durable by one sync before
  // the first table is written (instead of two syncs for the log, two for
  // each journal, one for each table and index and one for each journal's
  // removal). That sync is the commit point of the change.
  std::vector<std::string> journals;
  std::vector<store::WorkArea*> runs, also;
  if (together) {
    for (const DeclarationImage& image : change.after) {
      for (const JournalTable& t : image.tables) {
        store::WorkArea& area = *change.area_of(t.number);
        if (t.single || !t.at.empty()) {
          also.push_back(&area);
          continue;
        }
        Result<std::vector<store::Record>> records = LoggedRecords(area.table(), t);
        Result<store::PreparedReplacement> prepared =
            records.ok() ? store::PrepareReplacement(ctx.env, area, image.cpf, *records)
                         : Result<store::PreparedReplacement>(records.status());
        if (!prepared.ok()) return fail(prepared.status());
        if (prepared->journaled()) {
          journals.push_back(area.table().path());
          runs.push_back(&area);
        } else {
          also.push_back(&area);
        }
        ready.emplace(t.number, std::move(prepared).value());
      }
    }
    const std::string folder = platform::ParentPath(path);
    Status st =
        platform::SyncFileSystem(ctx.env, folder.empty() ? ctx.env.CurrentFolder() : folder);
    if (st.ok()) {
      hold.FolderSynced();
    } else if (st.IsNotFound()) {
      // No sync of the whole file system (a network share): the log and its
      // folder, then each journal and the folder once more.
      st = hold.Sync();
      if (st.ok() && !journals.empty()) st = store::SyncJournals(ctx.env, journals);
    }
    if (!st.ok()) return fail(st);
  }
  for (const DeclarationImage& image : change.after) {
    for (const JournalTable& t : image.tables) {
      touched.emplace_back(image.cpf, t.number);
      store::WorkArea& area = *change.area_of(t.number);
      auto it = ready.find(t.number);
      Status st = it != ready.end() ? store::ApplyPreparedReplacement(area, it->second).status()
                                    : WriteJournalTable(ctx, area, image.cpf, t);
      if (!st.ok()) return fail(st);
    }
  }
  // Everything is written but perhaps not on the disk: on a failure the log
  // stays for the next start to write it again (after the rollback of the
  // tables whose journals are left).
  if (together) {
    // Every table durable by one sync, then the journals removed and their
    // folder synced once, before the log goes.
    if (Status st = store::CommitDeferredReplacementsTogether(ctx.env, runs, also); !st.ok()) {
      hold.Release();
      return Status(st.code(), st.message() + CompletedLaterText());
    }
  } else {
    for (int n : tables) {
      if (Status st = SyncTableAndIndexes(*change.area_of(n)); !st.ok()) {
        hold.Release();
        return Status(st.code(), st.message() + CompletedLaterText());
      }
    }
  }
  (void)hold.Remove();  // the commit is behind; a log left is completed harmlessly
  return Status::Ok();
}

}  // namespace dodu::import
