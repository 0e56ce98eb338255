// The pieces the batch verbs share: the parsed command line, the register
// helpers and one taxpayer's turn.
#ifndef DODU_BATCH_INTERNAL_BATCH_RUN_H_
#define DODU_BATCH_INTERNAL_BATCH_RUN_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/internal/batch_station.h"
#include "core/decimal.h"
#include "declaration/session.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/dbf_record.h"

namespace dodu::batch::internal {

// kInvalid with the reason for a command line that is not understood.
Result<BatchOptions> ParseBatchArgs(const std::vector<std::string>& args);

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
Result<std::vector<std::string>> TaxpayersOf(declaration::StationContext& st,
                                             const BatchOptions& o);

// The register record of `cpf` in the data folder (area 9 opened when
// closed), or nullopt.
Result<std::optional<store::Record>> RegisterRecord(declaration::StationContext& st,
                                                    const std::string& cpf);

// Why a taxpayer's declaration cannot be opened here: open on another
// terminal (the selection's own text). nullopt when it can.
std::optional<std::string> OpenElsewhere(const declaration::StationContext& st,
                                         const store::Record& reg);

// A decimal as the output writes it: '.' as the decimal point, no thousands
// separators, the number of decimals of its field.
std::string Plain(const core::Decimal& d, int decimals = 2);

// One taxpayer's turn: the register checked, the declaration loaded for
// `option`, `work` run on it, the declaration closed. The reason of a failure
// goes to `err` (a taxpayer asked past the policy's limit fails with the last
// message); answers whether the taxpayer went through.
class Turn {
 public:
  Turn(BatchStation& b, declaration::DeclarationSession& session, std::ostream& err)
      : b_(b), session_(session), err_(err) {}

  bool Run(const std::string& cpf, int option, const std::function<bool()>& work);
  void Fail(const std::string& cpf, const std::string& why);

 private:
  bool Load(const std::string& cpf, int option);

  BatchStation& b_;
  declaration::DeclarationSession& session_;
  std::ostream& err_;
};

// Why a taxpayer could not go on, as a line of the run: a table another
// station holds is named in Portuguese only, as the screens name it. With
// `cp850` the status's own message is in code page 850 and is turned to UTF-8.
std::string OperatorReason(const Status& s, bool cp850 = false);

// `given` (as typed, perhaps relative) made whole from the current folder, in
// the case the folder has on disk when it exists.
std::string WholeFolder(platform::Env& env, const std::string& given);

// Why the folders of `o` are not an installation (its settings table) and a
// data folder (its register), in the operator's words; "" when they are.
std::string NotStationFolders(platform::Env& env, const BatchOptions& o);

// Each taxpayer loaded, recalculated and saved for good, as `calc` does;
// `saved` (may be null) is told each one saved. Answers how many failed (the
// reason of each went to `err`).
int CalculateEach(BatchStation& b, const std::vector<std::string>& cpfs, std::ostream& err,
                  const std::function<void(const std::string&, const core::Variables&)>& saved);

int BatchInit(platform::Env& env, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchImport(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchList(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchCalc(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchHandover(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);
int BatchPrint(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);

// Rebuilds the indexes of the data folder as the exit after an import does
// (packing each table); refused while a declaration of the folder is open at a
// running station, and incomplete (exit 1) when a table is held elsewhere.
inline constexpr int kReindexMode = 3;
int BatchReindex(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err);

// Completes every import of the data folder that a crash cut short, telling
// each on `err`. Fails (the run stops) unless the folder is sound or the
// tables are held by a station that may be importing right now.
Status CompleteInterruptedImports(declaration::StationContext& st, std::ostream& err);

}  // namespace dodu::batch::internal

#endif  // DODU_BATCH_INTERNAL_BATCH_RUN_H_
