// The copy of one part of a taxpayer's declaration onto another taxpayer of
// the same data folder (option 31's data step, below its screens).
//
// The destination's new records of each table of the part are made in memory
// (his own records the copy keeps, then the origin's with the destination's
// CPF) and written as one plan (import/apply.h): all or nothing across the
// tables, under the intent log, a declaration open at another station
// refused. Nothing goes through a shared temporary table.
//
// With `add` ("Sim - Acrecente") the origin's records come after the
// destination's own; the one-per-taxpayer records (table 01, 12 and the rural
// identification of 15) are replaced all the same. Without it the
// destination's records of the part give way first (only those of the part:
// the other kinds of income lines of table 02, the other kind of rows of 07).
//
// Assets, debts and the rural assets and debts copied while adding are
// numbered after the destination's lines: (count + 1) x 10, then + 10 each.
// Gains and variable-income rows copied take free gain numbers
// (gains::FirstFreeNumber), their cost rows (table 08) the same; only the cost
// rows of the gains copied go. The rural cash book (13) also gives the
// destination's rural identification in Brazil the origin's TIPO_LANCA (the
// record made when missing). Kinds 10 to 14 mark the destination's register
// with rural activity (TEMRURAL and ATV_BRASIL "S", the origin's AAR_EXTER).
#ifndef DODU_DECLARATION_PARTIAL_COPY_H_
#define DODU_DECLARATION_PARTIAL_COPY_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/opener_context.h"

namespace dodu::declaration {

// A kind of the partial copy: the menu's name, the confirmation's description
// and the message when the origin has nothing of it (UTF-8).
struct PartKind {
  int kind = 0;
  const char* name;
  const char* description;
  const char* nothing;
  bool rural;  // kinds 10 to 14: the origin must have rural activity
};

// Kinds 1 to 14; nullptr for another number, and for a kind this version
// does not copy. Kind 9 is described here and distributed by
// declaration/estate_shares.h; CopyPart refuses it (kInvalid).
const PartKind* FindPartKind(int kind);

struct PartialCopyRequest {
  int kind = 0;
  std::string origin;       // CPF, 11 digits
  std::string destination;  // CPF, 11 digits
  bool add = true;          // "Sim - Acrecente os novos dados"
  // Kind 13 without ledger lines, the origin keeping monthly totals: whether
  // to copy those (the lines of the question, code page 850). Unset: no.
  std::function<bool(const std::vector<std::string>&)> confirm;
};

enum class PartialCopyEnd {
  kCopied,
  kNothingToCopy,    // the origin has no record of the part: nothing written
  kNoFreeGainNumber  // the destination would pass 99 gains: nothing written
};

// The copy in the data folder of `ctx`. The caller's opens of tables 01..21
// but the register must be closed. kNotFound when the destination has no
// register record; kLocked (nothing written) when a table is held by another
// station or his declaration is open at another; other codes: the disk's.
Result<PartialCopyEnd> CopyPart(store::OpenerContext& ctx, const PartialCopyRequest& request);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_PARTIAL_COPY_H_
