// EXCLUI and DES_DELETA: deleting declarations and bringing them back.
#include "declaration/removal.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "declaration/internal/values.h"
#include "import/apply.h"
#include "import/logged_change.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/lock_file.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using core::Cp850;
using internal::kRegisterTable;

// The first n characters, without the blanks that pad them.
std::string FirstChars(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Punctuated(const std::string& cpf) {
  return core::Transform(cpf, core::kCpfPicture);
}

// The register in area 9, opened shared when it is not.
Result<store::WorkArea*> RegisterArea(store::OpenerContext& ctx, store::WorkAreas& areas) {
  if (areas.Get(store::kRegisterArea) == nullptr)
    DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kRegisterTable));
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("register of " + ctx.data_folder);
  return reg;
}

// The live register record of `cpf` (the first in CPF order).
Result<std::optional<store::Record>> LiveRegisterRecord(store::WorkArea& reg,
                                                        const std::string& cpf) {
  const int order = reg.active_order();
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  Result<bool> found = reg.Seek(cpf);
  std::optional<store::Record> out;
  if (found.ok() && *found) {
    Result<store::Record> r = reg.Current();
    if (!r.ok()) {
      found = r.status();
    } else if (!r->deleted() && store::StrippedOr(*r, "CPF") == cpf) {
      out = std::move(*r);
    }
  }
  (void)reg.SetOrder(order);
  if (!found.ok()) return found.status();
  return out;
}

// The records a deletion or a recall changes, per taxpayer: each written at
// its number with its deletion flag set or cleared, under one intent log.
class Images {
 public:
  void Put(const std::string& cpf, int table, uint32_t recno, const store::Record& now,
           bool deleted) {
    store::Record changed = now;
    changed.set_deleted(deleted);
    Add(after_[cpf], table, recno, changed.bytes());
    Add(before_[cpf], table, recno, now.bytes());
  }
  // One record of a one-record table (the register's rural marks).
  void PutSingle(const std::string& cpf, int table, const store::Record& now,
                 const store::Record& changed) {
    after_[cpf].push_back({table, true, {changed.bytes()}, {}});
    before_[cpf].push_back({table, true, {now.bytes()}, {}});
  }
  bool empty() const { return after_.empty(); }

  // The change, the register last in each taxpayer's part.
  import::LoggedChange Change(std::function<store::WorkArea*(int)> area_of) const {
    import::LoggedChange c;
    for (const auto& [cpf, tables] : after_) c.after.push_back(Image(cpf, tables));
    for (const auto& [cpf, tables] : before_) c.before.push_back(Image(cpf, tables));
    c.area_of = std::move(area_of);
    return c;
  }

 private:
  static void Add(std::vector<import::JournalTable>& tables, int table, uint32_t recno,
                  std::string bytes) {
    if (tables.empty() || tables.back().number != table) tables.push_back({table, false, {}, {}});
    tables.back().records.push_back(std::move(bytes));
    tables.back().at.push_back(recno);
  }
  static import::DeclarationImage Image(const std::string& cpf,
                                        const std::vector<import::JournalTable>& tables) {
    import::DeclarationImage image{cpf, {}};
    for (const import::JournalTable& t : tables) {
      if (t.number != kRegisterTable) image.tables.push_back(t);
    }
    for (const import::JournalTable& t : tables) {
      if (t.number == kRegisterTable) image.tables.push_back(t);
    }
    return image;
  }
  std::map<std::string, std::vector<import::JournalTable>> after_, before_;
};

// The tables of a run held alone, closed when it ends.
class HeldTables {
 public:
  HeldTables(store::OpenerContext& ctx, store::WorkAreas& areas) : ctx_(ctx), areas_(areas) {}
  ~HeldTables() {
    for (int n : opened_) areas_.Close(store::WorkAreaId::HeldAlone(n));
  }
  HeldTables(const HeldTables&) = delete;
  HeldTables& operator=(const HeldTables&) = delete;

  // Opens tables `numbers` of the data folder alone. A table that does not
  // exist holds nothing to change and is passed over. Answers the file name
  // of the first table another station holds (nothing is then left open): it
  // is found by a probe before any open, so that the operator is told once.
  Result<std::optional<std::string>> Open(const std::vector<int>& numbers) {
    for (int n = 1; n <= 21; ++n) {
      if (n != kRegisterTable) areas_.Close(store::WorkAreaId::OfTable(n));
    }
    struct Found {
      int number;
      std::string file;  // without extension
    };
    std::vector<Found> found;
    for (int n : numbers) {
      const store::TableDef* def = store::FindTable(n);
      const std::string base = store::TableFileName(*def, ctx_.names());
      const std::string file = platform::JoinPath(ctx_.data_folder, base);
      std::optional<std::string> path = store::FindExisting(ctx_, file + ".DBF");
      if (!path) continue;
      Result<store::TableUse> use = store::ProbeTableUse(ctx_.env, *path);
      if (!use.ok()) return use.status();
      if (*use != store::TableUse::kFree) return std::optional<std::string>(base + ".DBF");
      found.push_back({n, file});
    }
    for (const Found& f : found) {
      const store::TableDef* def = store::FindTable(f.number);
      const std::string base = store::TableFileName(*def, ctx_.names());
      store::OpenRequest req;
      req.area = store::WorkAreaId::HeldAlone(f.number);
      req.number = f.number;
      req.file = f.file;
      req.exclusive = true;
      for (const store::IndexDef& k : def->keys) {
        req.keys.push_back({k.file.empty() ? "" : store::IndexFileName(k, base), k.expression});
      }
      ctx_.alias = base + "X";
      Status st = store::ABREARQ(ctx_, areas_, req);
      ctx_.alias.clear();
      if (!st.ok()) {
        CloseAll();
        // Taken by another station between the probe and the open.
        if (st.IsLocked()) return std::optional<std::string>(base + ".DBF");
        return st;
      }
      opened_.push_back(f.number);
    }
    return std::optional<std::string>();
  }

  // The open area of table `number`, nullptr when it is not held.
  store::WorkArea* Area(int number) {
    for (int n : opened_) {
      if (n == number) return areas_.Get(store::WorkAreaId::HeldAlone(n));
    }
    return nullptr;
  }

  // Every record of the CPFs in `cpfs` not yet marked as `deleted`, in each
  // table held, put into `change` marked so (`after`) and as it is (`before`);
  // answers how many.
  Result<int> Collect(const std::set<std::string>& cpfs, bool deleted, Images& change) {
    int changed = 0;
    for (int number : opened_) {
      store::Table& t = areas_.Get(store::WorkAreaId::HeldAlone(number))->table();
      DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
      for (uint32_t n = 1; n <= count; ++n) {
        DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(store::RecNo{n}));
        if (r.deleted() == deleted || cpfs.count(store::StrippedOr(r, "CPF")) == 0) continue;
        change.Put(store::StrippedOr(r, "CPF"), number, n, r, deleted);
        ++changed;
      }
    }
    return changed;
  }

 private:
  void CloseAll() {
    for (int n : opened_) areas_.Close(store::WorkAreaId::HeldAlone(n));
    opened_.clear();
  }

  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  std::vector<int> opened_;  // the numbers of the tables held
};

// The register's file lock for the time its records are written.
class RegisterLock {
 public:
  explicit RegisterLock(store::WorkArea& reg) : reg_(reg) {}
  ~RegisterLock() {
    if (held_) reg_.table().UnlockTable();
  }
  RegisterLock(const RegisterLock&) = delete;
  RegisterLock& operator=(const RegisterLock&) = delete;
  Status Take(store::OpenerContext& ctx) {
    Status st = store::FIL_LOCK(ctx, reg_, 5);
    held_ = st.ok();
    return st;
  }

 private:
  store::WorkArea& reg_;
  bool held_ = false;
};

// Every record of the register in record order, deleted ones too.
Result<std::vector<std::pair<store::RecNo, store::Record>>> RegisterRecords(store::WorkArea& reg) {
  std::vector<std::pair<store::RecNo, store::Record>> out;
  store::Table& t = reg.table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(store::RecNo{n}));
    out.emplace_back(store::RecNo{n}, std::move(r));
  }
  return out;
}

// The register is reopened with its three orders and left on its first
// record in CPF order.
Status ReopenRegister(store::OpenerContext& ctx, store::WorkAreas& areas) {
  areas.Close(store::kRegisterArea);
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kRegisterTable));
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::Ok();
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  return reg->Top();
}

void Tell(Prompts& prompts, MessageKind kind, const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8_lines) lines.push_back(Cp850(l));
  prompts.Tell(kind, lines, "");
}

// The box of a refused run.
void TellRefusal(Prompts& prompts, const RemovalReport& report) {
  if (report.end == RemovalEnd::kBusy) {
    Tell(prompts, MessageKind::kError, {kRemovalBusy});
  } else if (report.end == RemovalEnd::kOpenElsewhere) {
    Tell(prompts, MessageKind::kError, {std::string(kRemovalOpenElsewhere) + report.terminal});
  }
}

// The changes of the folder cut short, completed before a run has the
// tables: a log completed after a deletion would bring records back.
Status CompleteInterrupted(store::OpenerContext& ctx, store::WorkAreas& areas) {
  for (int n = 1; n <= 21; ++n) {
    if (n != kRegisterTable) areas.Close(store::WorkAreaId::OfTable(n));
  }
  store::WorkAreas own;
  Status st = import::RecoverInterruptedImports(ctx, own).status();
  own.CloseAll();
  return st;
}

std::string FolderShown(store::OpenerContext& ctx) {
  return store::FolderListName(ctx, ctx.data_folder);
}

}  // namespace

std::vector<int> RemovalTables(RemovalScope scope) {
  if (scope == RemovalScope::kRuralData) return {15, 16, 17, 18, 19};
  std::vector<int> out;
  for (int n = 1; n <= 21; ++n) {
    if (n != kRegisterTable) out.push_back(n);
  }
  return out;
}

Result<RemovalReport> RemoveTaxpayers(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::vector<std::string>& cpfs, RemovalScope scope) {
  RemovalReport report;
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, RegisterArea(ctx, areas));
  const std::set<std::string> wanted(cpfs.begin(), cpfs.end());
  for (const std::string& cpf : wanted) {
    DODU_ASSIGN_OR_RETURN(std::optional<store::Record> r, LiveRegisterRecord(*reg, cpf));
    if (!r) continue;
    const std::string at = store::StrippedOr(*r, "NUSUAT");
    if (!at.empty() && at != ctx.terminal && store::IsTerminalRunning(ctx, at)) {
      report.end = RemovalEnd::kOpenElsewhere;
      report.terminal = at;
      return report;
    }
  }

  DODU_RETURN_IF_ERROR(CompleteInterrupted(ctx, areas));
  HeldTables held(ctx, areas);
  DODU_ASSIGN_OR_RETURN(std::optional<std::string> busy, held.Open(RemovalTables(scope)));
  if (busy) {
    report.end = RemovalEnd::kBusy;
    report.busy_table = *busy;
    return report;
  }
  ctx.sink.StatusText(Cp850(scope == RemovalScope::kDeclaration ? kRemovingDeclarations
                                                                 : kRemovingRuralData));
  struct ClearStatus {
    store::OpenerContext& ctx;
    ~ClearStatus() { ctx.sink.StatusText(""); }
  } clear{ctx};
  // Every record of the taxpayers and their register records (under the
  // register's file lock, so that they are read as they are written), as one
  // change under one intent log.
  Images images;
  DODU_ASSIGN_OR_RETURN(report.records, held.Collect(wanted, true, images));
  RegisterLock lock(*reg);
  DODU_RETURN_IF_ERROR(lock.Take(ctx));
  DODU_ASSIGN_OR_RETURN(auto records, RegisterRecords(*reg));
  for (auto& [n, r] : records) {
    if (r.deleted() || wanted.count(store::StrippedOr(r, "CPF")) == 0) continue;
    if (scope == RemovalScope::kDeclaration) {
      images.Put(store::StrippedOr(r, "CPF"), kRegisterTable, n.value, r, true);
      ++report.records;
    } else {
      store::Record changed = r;
      DODU_RETURN_IF_ERROR(changed.PutText("TEMRURAL", "N"));
      DODU_RETURN_IF_ERROR(changed.PutText("ATV_BRASIL", ""));
      if (changed.bytes() != r.bytes())
        images.PutSingle(store::StrippedOr(r, "CPF"), kRegisterTable, r, changed);
    }
  }
  DODU_RETURN_IF_ERROR(import::WriteLoggedChange(
      ctx, images.Change([&](int n) { return n == kRegisterTable ? reg : held.Area(n); })));
  return report;
}

Result<bool> RemoveOneTaxpayer(store::OpenerContext& ctx, store::WorkAreas& areas,
                               Prompts& prompts, const std::string& cpf, RemovalScope scope,
                               const std::string& title) {
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, RegisterArea(ctx, areas));
  DODU_ASSIGN_OR_RETURN(std::optional<store::Record> rec, LiveRegisterRecord(*reg, cpf));
  if (!rec) return false;
  const std::string name = FirstChars(store::TextOr(*rec, "NOMECONTR"), 20);
  std::optional<bool> yes =
      prompts.ConfirmDestructive({Cp850("Confirma exclusao do CPF ") + Punctuated(cpf), Cp850("Nome:") + name,
                     Cp850("Na pasta ") + FolderShown(ctx)},
                    title);
  if (!yes.value_or(false)) return false;
  DODU_ASSIGN_OR_RETURN(RemovalReport report, RemoveTaxpayers(ctx, areas, {cpf}, scope));
  DODU_RETURN_IF_ERROR(ReopenRegister(ctx, areas));
  if (report.end != RemovalEnd::kDone) {
    TellRefusal(prompts, report);
    return false;
  }
  if (scope == RemovalScope::kDeclaration) {
    prompts.Tell(MessageKind::kInfo, {Cp850(kRemovedLine) + name}, "");
  }
  return true;
}

Result<MarkingStart> StartRemovalMarking(store::OpenerContext& ctx, store::WorkAreas& areas,
                                         Prompts& prompts, RemovalScope scope) {
  MarkingStart start;
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, RegisterArea(ctx, areas));
  RegisterLock lock(*reg);
  DODU_RETURN_IF_ERROR(lock.Take(ctx));
  DODU_ASSIGN_OR_RETURN(auto records, RegisterRecords(*reg));
  bool any = false;
  for (auto& [n, r] : records) {
    if (r.deleted()) continue;
    any = true;
    if (store::StrippedOr(r, "TEMRURAL") == "S") start.rural_only = scope == RemovalScope::kRuralData;
    start.impre_before.emplace_back(n.value, store::TextOr(r, "IMPRE"));
    if (store::StrippedOr(r, "IMPRE") == "N") continue;
    DODU_RETURN_IF_ERROR(r.PutText("IMPRE", "N"));
    DODU_RETURN_IF_ERROR(reg->table().Write(n, r));
  }
  if (!any) {
    Tell(prompts, MessageKind::kInfo, {kNothingToMark});
    start.rural_only = false;
    return start;
  }
  start.go = true;
  return start;
}

Result<bool> RemoveMarkedTaxpayers(
    store::OpenerContext& ctx, store::WorkAreas& areas, Prompts& prompts, RemovalScope scope,
    bool rural_only, const std::string& title,
    const std::vector<std::pair<uint32_t, std::string>>& impre_before) {
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, RegisterArea(ctx, areas));
  std::set<std::string> marked;
  {
    RegisterLock lock(*reg);
    if (!impre_before.empty()) DODU_RETURN_IF_ERROR(lock.Take(ctx));
    DODU_ASSIGN_OR_RETURN(auto records, RegisterRecords(*reg));
    for (const auto& [n, r] : records) {
      if (r.deleted() || store::StrippedOr(r, "IMPRE") != "S") continue;
      if (rural_only && store::StrippedOr(r, "TEMRURAL") != "S") continue;
      marked.insert(store::StrippedOr(r, "CPF"));
    }
    // The print run's marks as they were before the list borrowed them.
    for (const auto& [n, impre] : impre_before) {
      if (n == 0 || n > records.size()) continue;
      store::Record r = records[n - 1].second;
      if (store::TextOr(r, "IMPRE") == impre) continue;
      DODU_RETURN_IF_ERROR(r.PutText("IMPRE", impre));
      DODU_RETURN_IF_ERROR(reg->table().Write(store::RecNo{n}, r));
    }
  }
  if (marked.empty()) return false;
  const size_t n = marked.size();
  std::optional<bool> yes = prompts.ConfirmDestructive(
      {Cp850("Confirma a Exclusão de ") + std::to_string(n) + " contribuinte" +
           (n > 1 ? "s" : "") + "?",
       "da pasta " + FolderShown(ctx)},
      title);
  if (!yes.value_or(false)) return false;
  DODU_ASSIGN_OR_RETURN(RemovalReport report,
                        RemoveTaxpayers(ctx, areas, {marked.begin(), marked.end()}, scope));
  DODU_RETURN_IF_ERROR(ReopenRegister(ctx, areas));
  if (report.end != RemovalEnd::kDone) {
    TellRefusal(prompts, report);
    return false;
  }
  return true;
}

std::string RecoveredLine(int n) {
  return std::to_string(n) + (n == 1 ? " declaração recuperada" : " declarações recuperadas");
}

std::string NotRecoveredLine(const std::string& cpf) {
  return "CPF " + Punctuated(cpf) + " não recuperado: já existe uma declaração ativa com esse CPF";
}

Result<RecoveryReport> RecoverDeclarations(store::OpenerContext& ctx, store::WorkAreas& areas,
                                           Prompts& prompts, const std::string& title) {
  RecoveryReport report;
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, RegisterArea(ctx, areas));
  DODU_ASSIGN_OR_RETURN(auto records, RegisterRecords(*reg));
  std::set<std::string> live;
  std::map<std::string, std::vector<store::RecNo>> deleted;  // CPF order
  size_t count = 0;
  for (const auto& [n, r] : records) {
    const std::string cpf = store::StrippedOr(r, "CPF");
    if (!r.deleted()) {
      live.insert(cpf);
    } else {
      deleted[cpf].push_back(n);
      ++count;
    }
  }
  if (count == 0) {
    Tell(prompts, MessageKind::kInfo, {kNothingToRecover});
    return report;
  }
  const std::string s = count > 1 ? "s" : "";
  std::optional<bool> yes = prompts.YesNo(
      {"Confirme! " + std::to_string(count) + " contribuinte" + s + " pode" +
       (count > 1 ? "m" : "") + " ser recuperado" + s},
      title);
  if (!yes.value_or(false)) return report;

  std::set<std::string> wanted;
  for (const auto& [cpf, recnos] : deleted) {
    if (live.count(cpf) != 0) {
      report.skipped.push_back(cpf);
    } else {
      wanted.insert(cpf);
    }
  }
  {
    DODU_RETURN_IF_ERROR(CompleteInterrupted(ctx, areas));
    HeldTables held(ctx, areas);
    DODU_ASSIGN_OR_RETURN(std::optional<std::string> busy,
                          held.Open(RemovalTables(RemovalScope::kDeclaration)));
    if (busy) {
      Tell(prompts, MessageKind::kError, {kRecoveryBusy});
      return report;
    }
    ctx.sink.StatusText(Cp850(kRecoveringDeclarations));
    struct ClearStatus {
      store::OpenerContext& ctx;
      ~ClearStatus() { ctx.sink.StatusText(""); }
    } clear{ctx};
    // The taxpayers' records recalled, their register records too, and a
    // second register record of one CPF (two deletions of a taxpayer created
    // anew in between, both recalled) deleted again: the first in record
    // order stays. One change under one intent log.
    Images images;
    DODU_RETURN_IF_ERROR(held.Collect(wanted, false, images).status());
    RegisterLock lock(*reg);
    DODU_RETURN_IF_ERROR(lock.Take(ctx));
    DODU_ASSIGN_OR_RETURN(auto now, RegisterRecords(*reg));
    std::set<std::string> seen;
    for (const auto& [n, r] : now) {
      const std::string cpf = store::StrippedOr(r, "CPF");
      const bool recalled = r.deleted() && wanted.count(cpf) != 0;
      if (r.deleted() && !recalled) continue;
      const bool second = !seen.insert(cpf).second;
      if (second) ++report.duplicates;
      if (r.deleted() != second) images.Put(cpf, kRegisterTable, n.value, r, second);
    }
    report.recovered = static_cast<int>(wanted.size());
    DODU_RETURN_IF_ERROR(import::WriteLoggedChange(
        ctx, images.Change([&](int n) { return n == kRegisterTable ? reg : held.Area(n); })));
  }

  // The duplicates go for good when the register can be had alone. Without
  // any there is nothing to purge, and no reason to wait for a register that
  // every station at the main menu keeps open.
  if (report.duplicates > 0) {
    const std::string reg_path = reg->table().path();
    areas.Close(store::kRegisterArea);
    store::WaitRule rule{5000, true, ""};
    Status alone = store::WaitWhileLocked(ctx, rule, [&]() -> Status {
      Result<store::TableUse> use = store::ProbeTableUse(ctx.env, reg_path);
      if (!use.ok()) return use.status();
      return *use == store::TableUse::kFree ? Status::Ok() : Status::Locked(reg_path);
    }, reg_path);
    if (alone.ok() && store::ABERTURA(ctx, areas, kRegisterTable, true).ok() &&
        areas.Get(store::kRegisterArea) != nullptr) {
      report.packed = areas.Get(store::kRegisterArea)->table().Pack().ok();
    }
  }
  DODU_RETURN_IF_ERROR(ReopenRegister(ctx, areas));

  // What was done is said, with the taxpayers passed over.
  std::vector<std::string> lines = {RecoveredLine(report.recovered)};
  for (const std::string& cpf : report.skipped) lines.push_back(NotRecoveredLine(cpf));
  Tell(prompts, MessageKind::kInfo, lines);
  return report;
}

}  // namespace dodu::declaration
