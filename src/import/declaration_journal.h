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

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::import {

// "<data_folder>/D<cpf>.JNL".
std::string DeclarationJournalPath(const std::string& data_folder, const std::string& cpf);

// The CPF of a declaration journal's file name, or "" when `name` is not one.
std::string CpfOfDeclarationJournal(const std::string& name);

struct JournalTable {
  int number = 0;
  // true: the table holds one record per taxpayer (register, declaration),
  // found by its CPF order and overwritten or appended; false: the taxpayer's
  // records are replaced by `records` in their order.
  bool single = false;
  std::vector<std::string> records;  // raw record bytes in the table's layout
};

struct DeclarationImage {
  std::string cpf;
  std::vector<JournalTable> tables;  // in the order they are written
};

// Writes the log and syncs it (without `sync` the caller makes it durable,
// as a batch run does for a group of logs at once). kIoError from the file
// system; a log left incomplete by a failure is recognised as such when read.
Status WriteDeclarationJournal(platform::Env& env, const std::string& path,
                               const DeclarationImage& image, bool sync = true);

// The log at `path`: nullopt when there is none or it is incomplete.
Result<std::optional<DeclarationImage>> ReadDeclarationJournal(platform::Env& env,
                                                               const std::string& path);

}  // namespace dodu::import

#endif  // DODU_IMPORT_DECLARATION_JOURNAL_H_
