// The LCDPR file of the open declaration: the book gathered from the session's
// variables and the work copies of tables 15 (the activity in Brazil), 16 (its
// properties), 19 (its cash book) and 21 (the accounts), written as
// "LCDPR20-" + CPF + ".txt" into the installation folder.
#ifndef DODU_DECLARATION_LCDPR_H_
#define DODU_DECLARATION_LCDPR_H_

#include <string>
#include <vector>

#include "handover/lcdpr.h"
#include "platform/status.h"

namespace dodu::declaration {

class DeclarationSession;
struct StationContext;

// The book of the open declaration. Cash-book entries dated outside the base
// year are first moved into it (LcdprDateInBaseYear) and written so into the
// work copy. The taxpayer's municipality is sought by name and state in the
// installation's municipality tables (a state "EX" has no code).
Result<handover::LcdprBook> LcdprBookOfSession(StationContext& st, DeclarationSession& s);

struct LcdprWriteReport {
  bool written = false;
  std::string path;               // the file, native
  std::vector<std::string> box;   // UTF-8: the missing value, or the file's error
};

// GERA_LCDPR: the book, checked and formatted; only a complete file is written,
// through a temporary name renamed over the file's name. A store error (kIo,
// kCorrupt) is returned as the status.
Result<LcdprWriteReport> WriteLcdprOfSession(StationContext& st, DeclarationSession& s);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_LCDPR_H_
