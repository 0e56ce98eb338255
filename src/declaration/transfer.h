// The transfer of whole declarations between two data folders: the data step
// of option 22, below its screens.
//
// For each taxpayer the destination's new records of every table of the
// chosen part are made in memory (the origin's records, and the destination's
// own where the rule for a taxpayer already there keeps them) and written as
// one plan (import/apply.h): under its intent log, so that a kill or a failed
// write leaves that taxpayer in the destination wholly as it was or wholly
// copied. The run keeps the destination's tables between taxpayers
// (import/held_tables.h) and makes them durable at Finish.
//
// A move deletes from the origin only after Finish has made the copies
// durable, and only what was copied:
//   kAll       the taxpayers' whole declarations (records marked deleted,
//              recoverable: declaration/removal.h);
//   kRural     only their rural data, the register's rural marks cleared;
//   kIncomeTax the records of the income-tax tables, the register record kept
//              (the rural tables stay with it).
//
// The register record is copied whole but for `NUSUAT` (the station that has
// the declaration open there). With kRural onto a taxpayer already in the
// destination only the rural fields of his record are copied.
//
// A taxpayer whose declaration is open at a running station of the origin, or
// open at another station in the destination, is passed over (kOpenElsewhere)
// with nothing of it written.
#ifndef DODU_DECLARATION_TRANSFER_H_
#define DODU_DECLARATION_TRANSFER_H_

#include <memory>
#include <string>
#include <vector>

#include "declaration/removal.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {

enum class TransferParts {
  kAll,        // "Tudo": tables 01..21
  kIncomeTax,  // "Só Ir": tables 01..14 and 20
  kRural,      // "Só AAR": tables 15..21, taxpayers with TEMRURAL "S" only
};

// What happens to a taxpayer already in the destination's register.
enum class PresentRule {
  kAdd = 1,      // "1 - Adiciona os dados"
  kReplace = 2,  // "2 - Substitui os dados"
  kSkip = 3,     // "3 - Salta o CPF"
};

struct TransferChoice {
  TransferParts parts = TransferParts::kAll;
  PresentRule present = PresentRule::kAdd;
  bool move = false;  // "Mover"
};

// The tables of `parts` besides the register, ascending.
std::vector<int> TransferTables(TransferParts parts);

// With kAdd, whether table `n`'s records of a taxpayer already there give way
// to the origin's (true) or receive them beside their own (false). The
// one-per-taxpayer records (table 01, the holder's record of 12, one rural
// identification per activity in 15) are always replaced.
bool ReplacedWhenAdding(int n);

struct TransferTaxpayer {
  std::string cpf;   // 11 digits
  std::string name;  // code page 850, trimmed
};

enum class TransferOutcome {
  kCopied,
  kPresentSkipped,  // already in the destination, rule kSkip
  kOpenElsewhere,   // open at another station: nothing written
};

struct TransferFinish {
  // A move that could not delete from the origin (a table another station
  // holds, or a declaration opened there meanwhile): the copies stay, the
  // origin keeps everything. kDone otherwise, and when nothing was to move.
  RemovalEnd removal = RemovalEnd::kDone;
  std::string busy_table;  // the table held, or the station, for the message
};

class DeclarationTransfer {
 public:
  // `station` is the station's context (terminal, installation and work
  // folders, the operator); `origin` and `destination` are native folders.
  // The station's own opens of tables 01..21 must be closed but the register.
  DeclarationTransfer(const store::OpenerContext& station, std::string origin,
                      std::string destination, TransferChoice choice);
  ~DeclarationTransfer();
  DeclarationTransfer(const DeclarationTransfer&) = delete;
  DeclarationTransfer& operator=(const DeclarationTransfer&) = delete;

  // The origin's live register records in CPF order (with kRural only those
  // with TEMRURAL "S"); with `marked_only` those with IMPRE "S".
  Result<std::vector<TransferTaxpayer>> OriginTaxpayers(bool marked_only);

  // Taxpayer `cpf` copied into the destination, all or nothing. kNotFound when
  // the origin has no register record of `cpf`; kLocked when a table of the
  // destination is held by another station and the operator gave up waiting
  // (nothing of the taxpayer written); other codes: the disk's, the taxpayer
  // left as it was (or completed by the next start, as the message says).
  Result<TransferOutcome> Copy(const std::string& cpf);

  // The rule for a taxpayer already there, chosen after the list was seen.
  void SetPresentRule(PresentRule rule) { choice_.present = rule; }

  // The taxpayers copied so far, in the order copied.
  const std::vector<std::string>& copied() const { return copied_; }

  // Makes the copies durable, lets the destination's tables go and, for a
  // move, deletes what was copied from the origin. Then rebuilds the indexes
  // of the destination that need it (REORG mode 3). Call once.
  Result<TransferFinish> Finish();

 private:
  struct Folder;
  Result<std::vector<store::Record>> OriginRecords(int table, const std::string& cpf);
  Status RemoveCopiedFromOrigin(TransferFinish& finish);

  TransferChoice choice_;
  std::unique_ptr<Folder> origin_, destination_;
  std::vector<std::string> copied_;
  bool finished_ = false;
};

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_TRANSFER_H_
