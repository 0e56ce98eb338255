// TRANOME's data step: whole declarations copied or moved between folders.
#include "declaration/transfer.h"

#include <set>
#include <utility>

#include "core/codepage.h"
#include "declaration/internal/values.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/conversion.h"
#include "import/held_tables.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/reindex.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using internal::kRegisterTable;

// The register's fields of the rural activity, all a rural-only transfer
// copies onto a taxpayer the destination has.
const char* const kRuralRegisterFields[] = {"TEMRURAL", "ATV_BRASIL", "AAR_EXTER"};

}  // namespace

// One side of a transfer: a copy of the station's context pointing at that side's data folder,
// plus its own work areas. Origin and destination can therefore have the same table open in the
// same area at once.
struct DeclarationTransfer::Folder {
  explicit Folder(const store::OpenerContext& station, std::string folder) : ctx(station) {
    ctx.data_folder = std::move(folder);
  }
  store::OpenerContext ctx;
  store::WorkAreas areas;
  std::unique_ptr<import::HeldTables> held;
  // Filled by OriginRecords, so a table found without a file is not looked for again and is not
  // emptied when the taxpayers are removed.
  std::set<int> absent;  // origin tables without a file: nothing to copy
};

namespace {

// The taxpayer's live records in `area`, by its CPF order.
Result<std::vector<store::Record>> LiveRecordsOf(store::WorkArea& area, const std::string& cpf) {
  // Sets order 1, seeks the CPF and stops at the first record with another trimmed CPF.
  // hide_deleted stays on for the area afterwards.
  std::vector<store::Record> out;
  area.hide_deleted = true;
  DODU_RETURN_IF_ERROR(area.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(cpf));
  if (!hit) return out;
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    if (store::TrimmedOr(r, "CPF") != cpf) break;
    out.push_back(std::move(r));
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return out;
}

// True only for the three register fields of rural activity in kRuralRegisterFields.
bool IsRuralField(const std::string& name) {
  for (const char* f : kRuralRegisterFields) {
    if (name == f) return true;
  }
  return false;
}

// Is the declaration of register record `r` open at a station other than
// `terminal`? `running_only` believes NUSUAT only while that station runs (a
// station that died leaves its number behind).
bool OpenElsewhere(store::OpenerContext& ctx, const store::Record& r, bool running_only) {
  // An empty NUSUAT, or one holding this terminal's number, means the declaration is not open
  // anywhere else.
  const std::string at = store::TrimmedOr(r, "NUSUAT");
  if (at.empty() || at == ctx.terminal) return false;
  return !running_only || store::IsTerminalRunning(ctx, at);
}

}  // namespace

// Table numbers run 1 to 21, leaving out the register. Income tax takes 1 to 14 and 20, and rural
// takes 15 to 21, so table 20 belongs to both.
std::vector<int> TransferTables(TransferParts parts) {
  std::vector<int> out;
  for (int n = 1; n <= 21; ++n) {
    if (n == kRegisterTable) continue;
    // kRegisterTable is skipped before this test, so whichever number it is never appears in the
    // result.
    const bool income_tax = n <= 14 || n == 20;
    const bool rural = n >= 15;
    if (parts == TransferParts::kAll || (parts == TransferParts::kIncomeTax && income_tax) ||
        (parts == TransferParts::kRural && rural)) {
      out.push_back(n);
    }
  }
  return out;
}

// The tables whose records replace the destination's when adding to a taxpayer the destination
// already has: 1, 3, 12 and 15 to 21. Records of the other tables are appended.
bool ReplacedWhenAdding(int n) { return n == 1 || n == 3 || n == 12 || (n >= 15 && n <= 21); }

DeclarationTransfer::DeclarationTransfer(const store::OpenerContext& station, std::string origin,
                                         std::string destination, TransferChoice choice)
    : choice_(choice),
      origin_(std::make_unique<Folder>(station, std::move(origin))),
      destination_(std::make_unique<Folder>(station, std::move(destination))) {}

// The hold is released before the areas it was built over are closed.
DeclarationTransfer::~DeclarationTransfer() {
  // Without Finish the copies made are committed by the hold's own end.
  destination_->held.reset();
  destination_->areas.CloseAll();
  origin_->areas.CloseAll();
}

// Opens the origin table only when first needed. A table without a file is remembered in absent
// and is answered with no records on every later call.
Result<std::vector<store::Record>> DeclarationTransfer::OriginRecords(int table,
                                                                       const std::string& cpf) {
  Folder& o = *origin_;
  if (o.absent.count(table)) return std::vector<store::Record>();
  store::WorkArea* area = o.areas.Get(store::WorkAreaId::OfTable(table));
  if (area == nullptr) {
    // A table the origin never had holds nothing of anyone; it is not made there.
    const store::TableDef* def = store::FindTable(table);
    const std::string file =
        platform::JoinPath(o.ctx.data_folder, store::TableFileName(*def, o.ctx.names()) + ".DBF");
    if (!platform::ResolveExisting(o.ctx.env, file).ok()) {
      o.absent.insert(table);
      return std::vector<store::Record>();
    }
    DODU_RETURN_IF_ERROR(store::ABERTURA(o.ctx, o.areas, table));
    area = o.areas.Get(store::WorkAreaId::OfTable(table));
    if (area == nullptr) return Status::NotFound(file);
  }
  return LiveRecordsOf(*area, cpf);
}

// Walks the whole register in order 1. Taxpayers with a blank CPF are skipped. When marked_only is
// set, so is any taxpayer whose IMPRE is not "S". In a rural-only transfer, so is any taxpayer
// whose TEMRURAL is not "S".
Result<std::vector<TransferTaxpayer>> DeclarationTransfer::OriginTaxpayers(bool marked_only) {
  Folder& o = *origin_;
  if (o.areas.Get(store::kRegisterArea) == nullptr)
    DODU_RETURN_IF_ERROR(store::ABERTURA(o.ctx, o.areas, kRegisterTable));
  store::WorkArea& reg = *o.areas.Get(store::kRegisterArea);
  reg.hide_deleted = true;
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  std::vector<TransferTaxpayer> out;
  for (Status st = reg.Top(); !reg.eof(); st = reg.Skip(1)) {
    DODU_RETURN_IF_ERROR(st);
    DODU_ASSIGN_OR_RETURN(store::Record r, reg.Current());
    // A step that fails is caught by the check at the top of the next pass, before the record is
    // read.
    if (marked_only && store::TrimmedOr(r, "IMPRE") != "S") continue;
    if (choice_.parts == TransferParts::kRural && store::TrimmedOr(r, "TEMRURAL") != "S") continue;
    const std::string cpf = store::TrimmedOr(r, "CPF");
    if (cpf.empty()) continue;
    out.push_back({cpf, store::TrimmedOr(r, "NOMECONTR")});
  }
  return out;
}

// Checks run in this order: the origin's register record must exist; the origin's declaration must
// not be open at another running station; the present rule is applied to a taxpayer the
// destination already has. Then one plan is built with the register fields and each transfer
// table's records, and applied through the destination's hold.
Result<TransferOutcome> DeclarationTransfer::Copy(const std::string& cpf) {
  Folder& o = *origin_;
  Folder& d = *destination_;
  DODU_ASSIGN_OR_RETURN(std::vector<store::Record> origin_reg, OriginRecords(kRegisterTable, cpf));
  if (origin_reg.empty()) return Status::NotFound(core::Cp850("CPF não cadastrado: ") + cpf);
  // Here a number left behind by a dead station does not block the copy. On the destination side,
  // any other station's number does.
  if (OpenElsewhere(o.ctx, origin_reg.front(), true)) return TransferOutcome::kOpenElsewhere;

  // Created at the first copy and shared by all later ones, until Finish commits it or the
  // destructor releases it.
  if (!d.held) d.held = std::make_unique<import::HeldTables>(d.ctx, d.areas);
  DODU_ASSIGN_OR_RETURN(import::Existing there,
                        import::ReadExisting(d.ctx, d.areas, cpf, d.held.get()));
  if (there.registered) {
    if (choice_.present == PresentRule::kSkip) return TransferOutcome::kPresentSkipped;
    DODU_ASSIGN_OR_RETURN(std::vector<store::Record> dest_reg,
                          LiveRecordsOf(*d.areas.Get(store::kRegisterArea), cpf));
    // Another station's save would bring back what it loaded.
    if (!dest_reg.empty() && OpenElsewhere(d.ctx, dest_reg.front(), false))
      return TransferOutcome::kOpenElsewhere;
  }

  import::TaxpayerPlan plan;
  plan.cpf = cpf;
  plan.name = store::TrimmedOr(origin_reg.front(), "NOMECONTR");
  const import::Row origin_fields = import::RowFromRecord(origin_reg.front());
  for (const auto& [name, cell] : origin_fields.cells()) {
    // The station that has it open is the origin's business, not the copy's.
    if (name == "NUSUAT") continue;
    // In a rural-only transfer, fields other than the rural ones go into register_new_fields. Only
    // the rural ones go into register_fields.
    const bool only_when_new = choice_.parts == TransferParts::kRural && !IsRuralField(name);
    (only_when_new ? plan.register_new_fields : plan.register_fields).Set(name, cell);
  }
  // Adding happens only under kAdd for a taxpayer the destination already has. Example: with kAdd
  // and a registered taxpayer, table 2 is appended and table 3 is replaced.
  const bool adding = there.registered && choice_.present == PresentRule::kAdd;
  for (int n : TransferTables(choice_.parts)) {
    DODU_ASSIGN_OR_RETURN(std::vector<store::Record> records, OriginRecords(n, cpf));
    std::vector<import::Row>& rows =
        adding && !ReplacedWhenAdding(n) ? plan.append[n] : plan.replace[n];
    for (const store::Record& r : records) rows.push_back(import::RowFromRecord(r));
  }
  DODU_RETURN_IF_ERROR(import::ApplyPlan(d.ctx, d.areas, plan, d.held.get()).status());
  // Remembered so that a move can remove exactly these taxpayers from the origin in Finish.
  copied_.push_back(cpf);
  return TransferOutcome::kCopied;
}

// kAll removes whole declarations, and kRural removes only rural data, both through
// RemoveTaxpayers. kIncomeTax empties each taxpayer's income-tax tables, one plan per taxpayer. A
// busy table ends the removal with a kBusy report and an Ok status.
Status DeclarationTransfer::RemoveCopiedFromOrigin(TransferFinish& finish) {
  Folder& o = *origin_;
  if (choice_.parts != TransferParts::kIncomeTax) {
    const RemovalScope scope = choice_.parts == TransferParts::kAll ? RemovalScope::kDeclaration
                                                                    : RemovalScope::kRuralData;
    DODU_ASSIGN_OR_RETURN(RemovalReport r, RemoveTaxpayers(o.ctx, o.areas, copied_, scope));
    finish.removal = r.end;
    finish.busy_table = r.end == RemovalEnd::kBusy ? r.busy_table : r.terminal;
    return Status::Ok();
  }
  // The income-tax tables emptied of each taxpayer, his register record and
  // rural data kept: each one a plan of its own, all or nothing.
  for (int n = 1; n <= 21; ++n) {
    // The origin's table areas left open from reading are closed before the plans run, all but the
    // register's.
    if (n != kRegisterTable) o.areas.Close(store::WorkAreaId::OfTable(n));
  }
  for (const std::string& cpf : copied_) {
    import::TaxpayerPlan plan;
    plan.cpf = cpf;
    plan.register_must_exist = true;
    for (int n : TransferTables(TransferParts::kIncomeTax)) {
      // Tables the origin has no file for are left out of the plan.
      if (!o.absent.count(n)) plan.replace[n] = {};
    }
    Result<import::ApplyReport> r = import::ApplyPlan(o.ctx, o.areas, plan);
    // A lock stops at this taxpayer and passes the lock's message on as the busy table. Taxpayers
    // emptied earlier stay emptied.
    if (r.status().IsLocked()) {
      finish.removal = RemovalEnd::kBusy;
      finish.busy_table = r.status().message();
      return Status::Ok();
    }
    DODU_RETURN_IF_ERROR(r.status());
  }
  return Status::Ok();
}

// The destination's hold is committed before any removal from the origin, so a move removes only
// what has been committed. The destination is then reorganised with every area closed.
Result<TransferFinish> DeclarationTransfer::Finish() {
  TransferFinish finish;
  // Runs only once. A second call returns an empty TransferFinish and does nothing.
  if (finished_) return finish;
  finished_ = true;
  Folder& d = *destination_;
  if (d.held) DODU_RETURN_IF_ERROR(d.held->Commit());
  d.held.reset();
  d.areas.CloseAll();
  if (choice_.move && !copied_.empty()) DODU_RETURN_IF_ERROR(RemoveCopiedFromOrigin(finish));
  origin_->areas.CloseAll();
  // REORG gets the destination's folder with its areas just closed, and those areas are closed
  // again afterwards.
  DODU_RETURN_IF_ERROR(store::REORG(d.ctx, d.areas, d.ctx.data_folder, 3).status());
  d.areas.CloseAll();
  return finish;
}

}  // namespace dodu::declaration
