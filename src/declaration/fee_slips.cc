/*
 * Implements the fee slips. AreaInScope opens a catalogue table (43, 67 or 9) for the length of
 * one call and closes only what it opened itself. NumberReservation builds on two of these to hold
 * the defaults record's lock while nosso números are chosen, appended to table 67 and written back
 * to BOL_NOSNRO. AppendSlip and AppendSlipsForMarked both run one reservation in the same order:
 * construct it, check status(), Take, Append each slip, then WriteBack, all before the
 * reservation's destructor lets the lock go. WriteRemittance instead holds table 67 exclusively,
 * reads every slip, claims a file name and empties the table only after the file is written.
 */
#include "declaration/fee_slips.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "declaration/internal/values.h"
#include "declaration/record_fields.h"
#include "platform/paths.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using internal::kLockSeconds;
using internal::TrimBlanks;

constexpr int kSlipTable = 67;

// A catalogue table in its own area for the length of a scope: opened (as
// asked) when it was not open, and then closed again.
class AreaInScope {
 public:
  AreaInScope(store::OpenerContext& ctx, store::WorkAreas& areas, int number,
              bool exclusive = false)
      : areas_(areas), id_(store::WorkAreaId::OfTable(number)) {
    // A table found open is used as it stands when a shared open is asked, and it is not closed at
    // the end. Only an exclusive request closes it and opens it again, which makes this object the
    // one that closes it.
    if (areas.Get(id_) != nullptr) {
      // An exclusive hold is asked afresh: a shared open of this station would
      // let the others in.
      if (!exclusive) return;
      areas.Close(id_);
    }
    status_ = store::ABERTURA(ctx, areas, number, exclusive);
    // An open reported as ok that still left no area becomes kNotFound, so area() is only
    // dereferenced after status() is ok.
    if (status_.ok() && areas.Get(id_) == nullptr) {
      status_ = Status::NotFound("table " + std::to_string(number) + " not opened");
    }
    opened_ = status_.ok();
  }
  // opened_ is true only when this object's own open succeeded, so an area that belongs to the
  // caller is left open.
  ~AreaInScope() {
    if (opened_) areas_.Close(id_);
  }
  AreaInScope(const AreaInScope&) = delete;
  AreaInScope& operator=(const AreaInScope&) = delete;

  const Status& status() const { return status_; }
  store::WorkArea& area() { return *areas_.Get(id_); }

 private:
  store::WorkAreas& areas_;
  store::WorkAreaId id_;
  Status status_;
  bool opened_ = false;
};

// The nosso números table 67 holds.
Result<std::set<int64_t>> UsedNumbers(store::WorkArea& slips) {
  std::set<int64_t> used;
  store::Table& t = slips.table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(store::RecNo{i}));
    if (!r.deleted()) used.insert(store::WholeOr(r, "NOSSONRO"));
  }
  return used;
}

// The defaults record held under its lock while nosso números are handed out.
class NumberReservation {
 public:
  NumberReservation(store::OpenerContext& ctx, store::WorkAreas& areas)
      : define_(ctx, areas, 43), slips_(ctx, areas, kSlipTable) {
    // Each step runs only when the one before succeeded, and the first failure stays in status_; a
    // failed open of table 43 is reported ahead of one of table 67.
    status_ = define_.status().ok() ? slips_.status() : define_.status();
    if (!status_.ok()) return;
    store::WorkArea& d = define_.area();
    status_ = d.Top();
    if (status_.ok() && d.eof()) status_ = Status::NotFound("DEFINE is empty");
    // The used numbers are read only after the lock is held, so slips that another station
    // appended under the same lock are already in used_.
    if (status_.ok()) status_ = store::REC_LOCK(ctx, d, kLockSeconds);
    if (!status_.ok()) return;
    // locked_ stays 0 until the lock is held, which tells the destructor whether there is a lock
    // to let go.
    locked_ = d.recno();
    Result<store::Record> r = d.Current();
    if (!r.ok()) {
      status_ = r.status();
      return;
    }
    stored_next_ = store::WholeOr(*r, "BOL_NOSNRO");
    Result<std::set<int64_t>> used = UsedNumbers(slips_.area());
    if (!used.ok()) {
      status_ = used.status();
      return;
    }
    used_ = std::move(*used);
  }
  // The destructor body runs before the members are destroyed, so define_'s area is still open
  // when the record lock is released; slips_ then closes before define_, in reverse declaration
  // order.
  ~NumberReservation() {
    if (locked_.value != 0) define_.area().table().UnlockRecord(locked_);
  }
  NumberReservation(const NumberReservation&) = delete;
  NumberReservation& operator=(const NumberReservation&) = delete;

  const Status& status() const { return status_; }
  store::WorkArea& slips() { return slips_.area(); }
  bool Used(int64_t n) const { return used_.count(n) > 0; }

  // The number a slip takes: `wanted` when typed (kInvalid when used), else
  // the first free one from the higher of `wanted` and BOL_NOSNRO.
  Result<int64_t> Take(int64_t wanted, bool typed) const {
    if (typed) {
      if (Used(wanted)) return Status::Invalid(core::Cp850(kNossoNumeroUsed1));
      return wanted;
    }
    // Example: wanted 5, BOL_NOSNRO 8, used {8, 9}: n starts at 8 and ends at 10. Wanted 0 with
    // BOL_NOSNRO 0 starts at 1.
    int64_t n = std::max<int64_t>({wanted, stored_next_, 1});
    while (Used(n)) ++n;
    return n;
  }

  // Appends the slip with number `n` and records it as used.
  Status Append(store::OpenerContext& ctx, const NewSlip& slip, int64_t n) {
    DODU_RETURN_IF_ERROR(
        AppendFields(ctx, slips_.area(),
                     {NumericField("NRODOCUM", slip.document), NumericField("NOSSONRO", n),
                      DateField("DATADOC", slip.due), NumericField("VALORDOC", slip.amount),
                      CharField("NOMESAC", slip.payer_name), CharField("CPFSAC", slip.payer_cpf)},
                     kLockSeconds));
    // Marking n used at once makes a later Take or Used in the same reservation pass over it, and
    // highest_ feeds WriteBack.
    used_.insert(n);
    highest_ = std::max(highest_, n);
    return Status::Ok();
  }

  // BOL_NOSNRO written back as the number after the highest used, when that
  // is above what is stored; the lock is held, so nobody came in between.
  Status WriteBack() {
    // Example: stored 8, slips given 8 and 10: highest_ is 10, not below 8, so BOL_NOSNRO becomes
    // 11. Only a typed 3 leaves it at 8.
    if (highest_ < stored_next_) return Status::Ok();
    store::WorkArea& d = define_.area();
    DODU_ASSIGN_OR_RETURN(store::Record r, d.Current());
    DODU_RETURN_IF_ERROR(PutFields(r, {NumericField("BOL_NOSNRO", highest_ + 1)}));
    DODU_RETURN_IF_ERROR(d.WriteCurrent(r));
    stored_next_ = highest_ + 1;
    return Status::Ok();
  }

 private:
  AreaInScope define_;
  AreaInScope slips_;
  Status status_;
  store::RecNo locked_{0};
  int64_t stored_next_ = 0;
  int64_t highest_ = 0;
  std::set<int64_t> used_;
};

}  // namespace

// Reads the first record of table 43 without taking its lock; an empty table is kNotFound.
Result<services::SlipPayee> ReadSlipPayee(store::OpenerContext& ctx, store::WorkAreas& areas) {
  AreaInScope define(ctx, areas, 43);
  DODU_RETURN_IF_ERROR(define.status());
  store::WorkArea& d = define.area();
  DODU_RETURN_IF_ERROR(d.Top());
  if (d.eof()) return Status::NotFound("DEFINE is empty");
  DODU_ASSIGN_OR_RETURN(store::Record r, d.Current());
  const FieldValues f = RecordFields(r);
  services::SlipPayee p;
  p.agency = TrimBlanks(CharOf(f, "BOL_AGENCI"));
  p.account = TrimBlanks(CharOf(f, "BOL_CONTA"));
  p.name = TrimBlanks(CharOf(f, "BOL_NOME"));
  p.cnpj = TrimBlanks(CharOf(f, "BOL_CNPJ"));
  p.cpf = TrimBlanks(CharOf(f, "BOL_CPF"));
  p.portfolio = TrimBlanks(CharOf(f, "BOL_CARTEI"));
  return p;
}

FieldValues SlipPayeeFields(const services::SlipPayee& p) {
  return {CharField("BOL_BANCO", services::kRemittanceBank),
          CharField("BOL_AGENCI", p.agency),
          CharField("BOL_CONTA", p.account),
          CharField("BOL_NOME", p.name),
          CharField("BOL_CNPJ", p.cnpj),
          CharField("BOL_CPF", TrimBlanks(p.cnpj).empty() ? p.cpf : ""),
          CharField("BOL_CARTEI", p.portfolio)};
}

Result<int64_t> NextNossoNumero(store::OpenerContext& ctx, store::WorkAreas& areas) {
  AreaInScope define(ctx, areas, 43);
  DODU_RETURN_IF_ERROR(define.status());
  store::WorkArea& d = define.area();
  DODU_RETURN_IF_ERROR(d.Top());
  if (d.eof()) return Status::NotFound("DEFINE is empty");
  DODU_ASSIGN_OR_RETURN(store::Record r, d.Current());
  // A stored value of 0 or below is offered as 1.
  return std::max<int64_t>(store::WholeOr(r, "BOL_NOSNRO"), 1);
}

Result<bool> NossoNumeroUsed(store::OpenerContext& ctx, store::WorkAreas& areas,
                             int64_t nosso_numero) {
  // No lock is taken here, so the answer can be out of date by the time a slip is appended;
  // AppendSlip checks the number again under the lock.
  AreaInScope slips(ctx, areas, kSlipTable);
  DODU_RETURN_IF_ERROR(slips.status());
  DODU_ASSIGN_OR_RETURN(std::set<int64_t> used, UsedNumbers(slips.area()));
  return used.count(nosso_numero) > 0;
}

Result<int64_t> AppendSlip(store::OpenerContext& ctx, store::WorkAreas& areas, const NewSlip& slip,
                           bool typed) {
  // The reservation is a local, so the defaults lock is held from here to the return, early error
  // returns included.
  NumberReservation numbers(ctx, areas);
  DODU_RETURN_IF_ERROR(numbers.status());
  DODU_ASSIGN_OR_RETURN(int64_t n, numbers.Take(slip.nosso_numero, typed));
  DODU_RETURN_IF_ERROR(numbers.Append(ctx, slip, n));
  DODU_RETURN_IF_ERROR(numbers.WriteBack());
  return n;
}

Result<MarkedRun> AppendSlipsForMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                                       int64_t first_document, int64_t first_nosso, bool typed,
                                       core::Date due) {
  // The marked taxpayers are gathered first: the register is not held while
  // the slips are written.
  std::vector<NewSlip> slips;
  {
    AreaInScope reg(ctx, areas, 9);
    DODU_RETURN_IF_ERROR(reg.status());
    store::WorkArea& r = reg.area();
    // The active order is saved and set back after the walk, also when the walk failed, so the
    // caller's area keeps its order.
    const int order = r.active_order();
    DODU_RETURN_IF_ERROR(r.SetOrder(1));
    Status walk = r.Top();
    for (; walk.ok() && !r.eof(); walk = r.Skip()) {
      Result<store::Record> rec = r.Current();
      if (!rec.ok()) {
        walk = rec.status();
        break;
      }
      // Only taxpayers marked "S" with a fee above 0 get a slip, and the name keeps only its first
      // 30 bytes.
      if (store::StrippedOr(*rec, "IMPRE") != "S") continue;
      const core::Decimal fee = store::NumberOr(*rec, "VALOREC");
      if (fee.Sign() <= 0) continue;
      NewSlip s;
      s.due = due;
      s.amount = fee;
      s.payer_cpf = store::StrippedOr(*rec, "CPF");
      s.payer_name = store::StrippedOr(*rec, "NOMECONTR").substr(0, 30);
      slips.push_back(std::move(s));
    }
    (void)r.SetOrder(order);
    DODU_RETURN_IF_ERROR(walk);
  }
  // The reservation starts only after the register's scope above has ended.
  NumberReservation numbers(ctx, areas);
  DODU_RETURN_IF_ERROR(numbers.status());
  MarkedRun run;
  run.next_document = first_document;
  // A typed first number already used fails here before anything is appended; numbers after it
  // that are in use are passed over instead of refused.
  DODU_ASSIGN_OR_RETURN(int64_t n, numbers.Take(first_nosso, typed));
  Status st = Status::Ok();
  for (NewSlip& s : slips) {
    while (numbers.Used(n)) ++n;
    s.document = run.next_document;
    st = numbers.Append(ctx, s, n);
    if (!st.ok()) break;
    ++run.slips;
    ++run.next_document;
    ++n;
  }
  // What was appended keeps its numbers, also when a later append failed.
  const Status back = numbers.WriteBack();
  DODU_RETURN_IF_ERROR(st);
  DODU_RETURN_IF_ERROR(back);
  run.next_nosso_numero = n;
  return run;
}

Result<RemittanceOutcome> WriteRemittance(store::OpenerContext& ctx, store::WorkAreas& areas,
                                          const services::SlipPayee& payee, core::Date today,
                                          const PayerAddressLookup& address_of) {
  // Held alone from the first read to the emptying: a slip another station
  // would add meanwhile can neither be lost nor sent twice.
  AreaInScope held(ctx, areas, kSlipTable, true);
  DODU_RETURN_IF_ERROR(held.status());
  store::WorkArea& slips = held.area();
  // Order 1 gives the nosso número order the remittance is laid out in.
  DODU_RETURN_IF_ERROR(slips.SetOrder(1));

  RemittanceOutcome out;
  std::vector<services::RemittanceSlip> records;
  for (Status st = slips.Top(); !slips.eof(); st = slips.Skip()) {
    DODU_RETURN_IF_ERROR(st);
    DODU_ASSIGN_OR_RETURN(store::Record r, slips.Current());
    services::RemittanceSlip s;
    s.document = store::WholeOr(r, "NRODOCUM");
    s.nosso_numero = store::WholeOr(r, "NOSSONRO");
    s.due = store::DateOr(r, "DATADOC");
    s.amount = store::NumberOr(r, "VALORDOC");
    s.payer_name = store::StrippedOr(r, "NOMESAC");
    s.payer_cpf = store::StrippedOr(r, "CPFSAC");
    // A single payer without an address ends the run before anything is written, and table 67
    // keeps all its slips.
    std::optional<services::PayerAddress> address = address_of(s.payer_cpf);
    if (!address) {
      out.kind = RemittanceOutcome::Kind::kPayerMissing;
      out.missing_cpf = s.payer_cpf;
      return out;
    }
    s.address = std::move(*address);
    records.push_back(std::move(s));
  }
  // No slips leaves kind at its default kNoSlips.
  if (records.empty()) return out;
  DODU_ASSIGN_OR_RETURN(std::vector<std::string> lines,
                        services::RemittanceRecords(payee, records, today));
  const std::string text = services::RemittanceText(lines);

  // The day's first free letter, claimed by creating the file.
  platform::Env& env = ctx.env;
  std::string path;
  // Example: A and B exist for today and C is free: C is created and the loop stops because path
  // is set. A create that fails while the file now exists counts as another station's claim, and
  // the next letter is tried. A create that fails with no file is returned as an error.
  for (char letter = 'A'; letter <= 'Z' && path.empty(); ++letter) {
    const std::string candidate =
        platform::JoinPath(ctx.installation_folder, services::RemittanceFileName(today, letter));
    if (env.Exists(candidate)) continue;
    Result<std::unique_ptr<platform::File>> claimed =
        env.Open(candidate, platform::OpenMode::kCreateNew);
    if (claimed.ok()) {
      path = candidate;
    } else if (!env.Exists(candidate)) {
      return claimed.status();
    }
  }
  if (path.empty()) {
    out.kind = RemittanceOutcome::Kind::kNoLetter;
    return out;
  }
  // The claimed file is removed when the write fails, so the letter is free again on the next run.
  if (Status w = platform::WriteFileAtomic(env, path, text); !w.ok()) {
    (void)env.Remove(path);
    return w;
  }
  if (Status z = slips.table().Zap(); !z.ok()) {
    (void)env.Remove(path);
    return z;
  }
  out.kind = RemittanceOutcome::Kind::kWritten;
  out.path = path;
  out.slips = static_cast<int>(records.size());
  return out;
}

}  // namespace dodu::declaration
