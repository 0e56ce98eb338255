// The pieces the batch verbs share: the parsed command line and the station
// a batch run works in.
#ifndef DODU_SHELL_INTERNAL_BATCH_RUN_H_
#define DODU_SHELL_INTERNAL_BATCH_RUN_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "screen/toolkit.h"
#include "shell/batch.h"
#include "shell/batch_terminal.h"
#include "declaration/session.h"
#include "shell/station.h"

namespace dodu::shell::internal {

struct BatchOptions {
  std::string verb;
  std::string installation, data, irpf, refdata, pdf;
  std::string terminal = kBatchDefaultTerminal;
  int report = 0;
  bool json = false, all = false, yes = false;
  std::vector<std::string> operands;  // files (import) or CPFs
};

// kInvalid with the reason for a command line that is not understood.
Result<BatchOptions> ParseBatchArgs(const std::vector<std::string>& args);

// A station on the batch terminal.
class BatchStation {
 public:
  BatchStation(platform::Env& env, std::ostream& err);
  ~BatchStation();
  BatchStation(const BatchStation&) = delete;
  BatchStation& operator=(const BatchStation&) = delete;

  // The station's start-up on the installation and data folders of `o`.
  Status Start(const BatchOptions& o);

  BatchTerminal term;
  screen::Toolkit tk;
  Station st;
};

// What loading and saving show, for a batch run: the error boxes go to the
// error stream (the other displays are progress, which nobody watches).
class BatchDisplay : public declaration::SessionDisplay {
 public:
  explicit BatchDisplay(std::ostream& err) : err_(err) {}
  void ErrorBox(const std::vector<std::string>& lines) override;

 private:
  std::ostream& err_;
};

// The register entries the run works on: each CPF named (11 digits; dots and
// dashes are dropped), or with --all every taxpayer of the data folder in CPF
// order. kInvalid for an operand that is no CPF.
Result<std::vector<std::string>> TaxpayersOf(Station& st, const BatchOptions& o);

// The register record of `cpf` in the data folder (area 9 opened when
// closed), or nullopt.
Result<std::optional<store::Record>> RegisterRecord(Station& st, const std::string& cpf);

// Why a taxpayer's declaration cannot be opened here: open on another
// terminal (the selection's own text). nullopt when it can.
std::optional<std::string> OpenElsewhere(const Station& st, const store::Record& reg);

// A decimal as the output writes it: '.' as the decimal point, no thousands
// separators, the number of decimals of its field.
std::string Plain(const core::Decimal& d, int decimals = 2);

int BatchInit(platform::Env& env, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchImport(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchCalc(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchHandover(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchPrint(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchList(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);

// Rebuilds the indexes of the data folder as the exit after an import does
// (packing each table); refused while a declaration of the folder is open at a
// running station, and incomplete (exit 1) when a table is held elsewhere.
inline constexpr int kReindexMode = 3;
int BatchReindex(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);

// Completes every import of the data folder that a crash cut short, telling
// each on `err`. Fails (the run stops) unless the folder is sound or the
// tables are held by a station that may be importing right now.
Status CompleteInterruptedImports(BatchStation& b, std::ostream& err);

}  // namespace dodu::shell::internal

#endif  // DODU_SHELL_INTERNAL_BATCH_RUN_H_
