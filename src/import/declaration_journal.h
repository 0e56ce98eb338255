// The intent log of a declaration being replaced whole: one file in the data
// folder, `D<CPF>.JNL`, that holds every record the replacement will leave in
// every table it touches. The format is written down in
// doc/formats/declaration_journal.md.
//
// Protocol (apply.h). With every table of the taxpayer had (the multi-record
// tables exclusively, the register and declaration records locked), the writer
// writes the whole log and syncs it: from then on the new declaration is
// decided. Then it writes the tables, each under the store's own rollback
// journal, and removes the log when the last one is written. A log that is
// complete (its checksum holds) is rolled forward by whoever finds it next:
// every table is given the taxpayer's records of the log again, which is
// harmless where they are already there. A log cut short means the writer died
// before touching a table: it is removed.
#ifndef DODU_IMPORT_DECLARATION_JOURNAL_H_
#define DODU_IMPORT_DECLARATION_JOURNAL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::import {

// "<data_folder>/D<cpf>.JNL".
std::string DeclarationJournalPath(const std::string& data_folder, const std::string& cpf);

// The CPF of a declaration journal's file name, or "" when `name` is not one.
std::string CpfOfDeclarationJournal(const std::string& name);

struct JournalTable {
  JournalTable() = default;
  JournalTable(int number_, bool single_, std::vector<std::string> records_,
               std::vector<uint32_t> at_ = {})
      : number(number_), single(single_), records(std::move(records_)), at(std::move(at_)) {}

  int number = 0;
  // true: the table holds one record per taxpayer (register, declaration),
  // found by its CPF order and overwritten or appended; false: the taxpayer's
  // records are replaced by `records` in their order.
  bool single = false;
  std::vector<std::string> records;  // raw record bytes in the table's layout
  // When not empty (as many as `records`): each record is written at its
  // record number as it stands, its deletion flag included (a deletion or a
  // recall); `single` is then ignored. The record there must be the taxpayer's
  // with the same bytes but the flag (kCorrupt otherwise: the table was packed).
  std::vector<uint32_t> at;
};

struct DeclarationImage {
  std::string cpf;
  std::vector<JournalTable> tables;  // in the order they are written
};

// "<data_folder>/D<first CPF>.JNL" for one taxpayer, "<data_folder>/DVARIOS.JNL"
// for several (the tables are then held by the writer for all of them).
std::string IntentLogPath(const std::string& data_folder, const std::vector<DeclarationImage>& images);

std::string SeveralDeclarationsJournalPath(const std::string& data_folder);

// "<data_folder>/DLOTE.JNL": the log a run of imports appends each of its
// declarations to (held_tables.h), synced once per group of them.
std::string RunJournalPath(const std::string& data_folder);

// Whether `name` is the name of a declaration journal (one taxpayer or several).
bool IsDeclarationJournalName(const std::string& name);
// Whether `name` is the temporary name a log is written under before its
// rename (left behind by a writer that died before it).
bool IsLeftTemporaryJournal(const std::string& name);

// A log held by its writer (or by whoever completes it): the lock on it tells
// every other process that it is not to be completed. Released on destruction,
// the log left on disk.
class JournalHold {
 public:
  JournalHold() = default;
  JournalHold(platform::Env& env, std::string path, std::unique_ptr<platform::File> file)
      : env_(&env), path_(std::move(path)), file_(std::move(file)) {}
  JournalHold(JournalHold&&) = default;
  JournalHold& operator=(JournalHold&&) = default;

  bool held() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Removes the log (its folder synced): the commit, or the end of a change
  // rolled back. The lock goes with it.
  Status Remove();
  // Lets the log go, left on disk for the next run to complete.
  void Release() { file_.reset(); }

  // A log made by CreateAppendedJournal: `image` added at its end in one
  // write, not synced. A kill leaves it whole or cut short (dropped when
  // read); on kIoError the log is cut back to the images before it, and when
  // even that fails the caller must not append again.
  Status Append(const DeclarationImage& image);
  // Whether an append failed and its part written could not be cut back.
  bool broken() const { return broken_; }
  // Cuts the last image appended off (its change failed and was undone).
  Status DropLastImage();
  // Syncs the log, and its folder the first time: every image appended so far
  // is durable.
  Status Sync();
  // The caller synced the log's folder (or its whole file system) after the
  // log was renamed in: Sync needs not sync it again.
  void FolderSynced() { folder_synced_ = true; }

 private:
  platform::Env* env_ = nullptr;
  std::string path_;
  std::unique_ptr<platform::File> file_;
  // Appended logs: where the next image goes, where the last one began.
  uint64_t end_ = 0;
  uint64_t last_start_ = 0;
  bool folder_synced_ = false;
  bool broken_ = false;
  friend Result<JournalHold> CreateAppendedJournal(platform::Env& env, const std::string& path);
};

// Writes the log of `images` at `path` through a temporary name it holds
// locked, syncs it, renames it in and syncs the folder: the log is there whole
// or not at all, and held from before anybody can see it. kIoError from the
// file system (nothing is left then); kLocked when a live writer holds a log
// there already. With `synced` false the log is renamed in without a sync:
// the caller makes it durable (JournalHold::Sync, or one sync of the file
// system with the rollback journals of its tables) before the first table is
// written; a log cut short by a power cut before then is incomplete, and
// removed by the next start with nothing written under it.
Result<JournalHold> WriteHeldJournal(platform::Env& env, const std::string& path,
                                     const std::vector<DeclarationImage>& images,
                                     bool synced = true);

// An empty log at `path` that images are appended to one by one
// (JournalHold::Append), held, renamed in whole but not synced. The images
// whole at its end are the ones decided. kLocked when a live writer holds a
// log there; kInvalid when a dead writer's is to be completed first; kIoError.
Result<JournalHold> CreateAppendedJournal(platform::Env& env, const std::string& path);

// The log at `path` taken for its completion: a hold that is not held() when
// the log is gone or its writer is alive (it holds the lock). kIoError.
Result<JournalHold> ClaimJournal(platform::Env& env, const std::string& path);

// Writes the log of one taxpayer and syncs it (without a hold). kIoError from
// the file system; a log left incomplete by a failure is recognised as such
// when read.
Status WriteDeclarationJournal(platform::Env& env, const std::string& path,
                               const DeclarationImage& image);

// The log at `path`: nullopt when there is none or it is incomplete. A log of
// several taxpayers answers the first; ReadJournalImages answers them all.
Result<std::optional<DeclarationImage>> ReadDeclarationJournal(platform::Env& env,
                                                               const std::string& path);
Result<std::optional<std::vector<DeclarationImage>>> ReadJournalImages(platform::Env& env,
                                                                      const std::string& path);

}  // namespace dodu::import

#endif  // DODU_IMPORT_DECLARATION_JOURNAL_H_
