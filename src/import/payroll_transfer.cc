#include "import/payroll_transfer.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/codepage.h"
#include "core/ids.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/conversion.h"
#include "import/held_tables.h"
#include "import/internal/taxpayer_rows.h"
#include "import/payroll.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/workarea.h"
#include "store/upgrade.h"

namespace dodu::import {
namespace {

constexpr int kStatementsTable = 63;

struct Taxpayer {
  std::string cpf, name;
  std::vector<store::RecNo> records;
  std::vector<Row> statements;
};

// Table 63's live statements by taxpayer, in the order their first statement
// comes.
Result<std::vector<Taxpayer>> ByTaxpayer(store::Table& table) {
  std::vector<Taxpayer> out;
  std::map<std::string, size_t> at;
  DODU_RETURN_IF_ERROR(store::ForEachLive(table, [&](store::RecNo n, const store::Record& r) -> Status {
    Row row = RowFromRecord(r);
    const std::string cpf = row.TextOf("CPF");
    auto [it, fresh] = at.emplace(cpf, out.size());
    if (fresh) out.push_back({cpf, row.TextOf("NOMECONTR"), {}, {}});
    out[it->second].records.push_back(n);
    out[it->second].statements.push_back(std::move(row));
    return Status::Ok();
  }));
  return out;
}

// The taxpayer's statements posted into its rows of the destination and
// written in one step (in the run `held`, when given).
Status Post(store::OpenerContext& ctx, store::WorkAreas& areas, const Taxpayer& t,
            bool add_register, HeldTables* held) {
  DODU_ASSIGN_OR_RETURN(std::vector<Row> income,
                        internal::CurrentRows(ctx, areas, held, kIncomeTable, t.cpf));
  DODU_ASSIGN_OR_RETURN(std::vector<Row> payments,
                        internal::CurrentRows(ctx, areas, held, kPaymentTable, t.cpf));
  PayrollRun run;
  for (const Row& s : t.statements) PostPayrollStatement(s, t.cpf, income, payments, run);
  TaxpayerPlan plan;
  plan.cpf = t.cpf;
  plan.name = t.name;
  plan.register_must_exist = !add_register;
  if (add_register) {
    plan.register_new_fields.Set("NOMECONTR", t.name).Set("ESTATUS", core::Decimal::FromInt(1));
  }
  plan.replace[kIncomeTable] = std::move(income);
  plan.replace[kPaymentTable] = std::move(payments);
  return ApplyPlan(ctx, areas, plan, held).status();
}

}  // namespace

Result<PayrollCounts> TransferPayroll(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const PayrollTransferHooks& hooks) {
  DODU_RETURN_IF_ERROR(store::CORRIGE(ctx, kStatementsTable).status());
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kStatementsTable, true));
  const store::WorkAreaId payroll_id = store::WorkAreaId::OfTable(kStatementsTable);
  store::WorkArea* payroll = areas.Get(payroll_id);
  if (payroll == nullptr) return Status::NotFound("table 63 is not open");
  Result<std::vector<Taxpayer>> taxpayers = ByTaxpayer(payroll->table());
  if (!taxpayers.ok()) {
    areas.Close(payroll_id);
    return taxpayers.status();
  }

  // The taxpayers of the destination are written in one run and decided in
  // groups, as the batch import decides them (held_tables.h): a taxpayer's
  // statements count as posted, and leave table 63, once its group is
  // durable. A taxpayer found in another folder is written there on its own,
  // the run committed first.
  HeldTables run(ctx, areas, GroupedLimits());
  PayrollCounts c;
  std::set<uint32_t> handled;
  struct Written {
    const Taxpayer* taxpayer;
    bool is_new;
  };
  std::map<std::string, Written> written;
  DurableOutcomes outcomes([&](const std::string& cpf) {
    auto it = written.find(cpf);
    if (it == written.end()) return;
    const int n = static_cast<int>(it->second.taxpayer->statements.size());
    c.read += n;
    c.posted += n;
    if (it->second.is_new) c.added += n;
    for (store::RecNo r : it->second.taxpayer->records) handled.insert(r.value);
    written.erase(it);
  });
  run.OnDurable([&outcomes](const std::vector<std::string>& cpfs) { outcomes.Durable(cpfs); });
  const std::string home = ctx.data_folder;
  Status left;  // the run's commit before another folder, when it failed
  auto go_to = [&](const std::string& folder) {
    if (ctx.data_folder == folder) return;
    if (ctx.data_folder == home) {
      if (Status st = run.Commit(); !st.ok() && left.ok()) left = st;
    }
    for (int n = 1; n <= 21; ++n) areas.Close(store::WorkAreaId::OfTable(n));
    ctx.data_folder = folder;
  };
  std::optional<UnregisteredChoice> kept;  // "inclui Todos" / "Pula todos"
  for (const Taxpayer& t : *taxpayers) {
    if (hooks.stop && hooks.stop()) break;
    const int n = static_cast<int>(t.statements.size());
    auto done = [&](int& counter) {
      c.read += n;
      counter += n;
      for (store::RecNo r : t.records) handled.insert(r.value);
    };
    if (t.cpf.size() != 11 || !core::IsValidCpf(t.cpf)) {
      done(c.invalid);
      continue;
    }
    go_to(home);
    Result<Existing> here = ReadExisting(ctx, areas, t.cpf, &run);
    if (!here.ok()) {
      if (hooks.refused) hooks.refused(t.cpf, here.status());
      c.read += n;
      c.skipped += n;
      continue;
    }
    bool add_register = false, is_new = false;
    if (here->registered) {
      if (hooks.skip_registered) {
        done(c.skipped);
        continue;
      }
    } else if (std::optional<std::string> other = hooks.locate ? hooks.locate(t.cpf) : std::nullopt) {
      go_to(*other);
      is_new = true;
    } else {
      UnregisteredChoice answer = kept ? *kept
                                  : hooks.unregistered ? hooks.unregistered(t.cpf, t.name)
                                                       : UnregisteredChoice::kSkipAll;
      if (answer == UnregisteredChoice::kIncludeAll || answer == UnregisteredChoice::kSkipAll) {
        kept = answer;
      }
      if (answer == UnregisteredChoice::kAbandon) break;
      if (answer == UnregisteredChoice::kSkip || answer == UnregisteredChoice::kSkipAll) {
        done(c.skipped);
        continue;
      }
      add_register = is_new = true;
    }
    if (hooks.writing) hooks.writing(t.cpf, t.name);
    const bool in_run = ctx.data_folder == home;
    Status st = Post(ctx, areas, t, add_register, in_run ? &run : nullptr);
    if (!st.ok()) {
      // Kept in table 63: nothing collected is lost to a refusal.
      if (hooks.refused) hooks.refused(t.cpf, st);
      c.read += n;
      c.skipped += n;
      continue;
    }
    written[t.cpf] = {&t, is_new};
    outcomes.Written(t.cpf);
    if (!in_run) outcomes.Durable({t.cpf});
  }
  go_to(home);
  // The last group made durable (after a stop too). A taxpayer whose group
  // never became durable keeps its statements in table 63: posted again, they
  // overwrite what they wrote.
  Status committed = run.Commit();
  if (committed.ok()) committed = left;
  for (const std::string& cpf : outcomes.NeverDurable()) {
    const Taxpayer& t = *written[cpf].taxpayer;
    if (hooks.refused) {
      hooks.refused(cpf, Status::IoError(core::Cp850(
                             "não gravado em disco (completado na próxima execução, se possível)")));
    }
    c.read += static_cast<int>(t.statements.size());
    c.skipped += static_cast<int>(t.statements.size());
  }
  if (!committed.ok() && hooks.refused) hooks.refused("", committed);
  Status st = Status::Ok();
  if (!handled.empty()) {
    st = payroll->table().Rewrite([&](store::RecNo r, const store::Record& rec) -> Result<bool> {
      return !rec.deleted() && handled.count(r.value) == 0;
    });
  }
  areas.Close(payroll_id);
  if (!st.ok()) return st;
  return c;
}

}  // namespace dodu::import
