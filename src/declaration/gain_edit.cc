/*
 * Edits a declaration's capital gains: the gain records of table 07, their cost rows of table 08,
 * asset lines of table 04 and the instalment rows of the area passed as heirs20, each given as an
 * open work area. Every write goes through the local helpers, which hold a record lock for one
 * write only: AddNew appends a zeroed record for a filler to complete, Change rewrites a record
 * read again under its lock, and DeleteRecord marks a record deleted. Cost rows are tied to their
 * gain by BEM_NRO: AppendNewGain picks that number, WriteCostRows and CarryInstalments file rows
 * under it, and DeleteGain removes the gain and its rows before the totals are worked again.
 */
#include "declaration/gain_edit.h"

#include "core/variables.h"
#include "declaration/gain_records.h"
#include "declaration/internal/values.h"
#include "declaration/session.h"
#include "gains/instalments.h"
#include "gains/totals.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using internal::kLockSeconds;



// Every number 0 and every logical false, as the program writes a new record.
Status Zeroed(store::Record& r) {
  // Text and date fields are left as the append made them; only numeric and logical fields are
  // set.
  for (const store::FieldSlot& f : r.layout().slots()) {
    if (f.spec.type == store::FieldType::kNumeric) {
      DODU_RETURN_IF_ERROR(r.PutNumber(f.spec.name, Decimal()));
    }
    if (f.spec.type == store::FieldType::kLogical) {
      DODU_RETURN_IF_ERROR(r.PutLogical(f.spec.name, false));
    }
  }
  return Status::Ok();
}

// Appends a record that `fill` completes (numbers 0 first), under ADD_REC.
Result<store::RecNo> AddNew(store::OpenerContext& ctx, store::WorkArea& area,
                            const std::function<Status(store::Record&)>& fill) {
  // Filling runs after zeroing, so a filler that sets only some fields leaves the rest 0 or false.
  // The new record is unlocked after the write, whether or not it succeeded.
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, area, kLockSeconds));
  const store::RecNo n = area.recno();
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_RETURN_IF_ERROR(Zeroed(r));
    DODU_RETURN_IF_ERROR(fill(r));
    return area.WriteCurrent(r);
  }();
  area.table().UnlockRecord(n);
  if (!st.ok()) return st;
  return n;
}

// Changes record `n` under its lock (read again under it).
Status Change(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
              const std::function<Status(store::Record&)>& change) {
  return store::ChangeRecord(ctx, area, n, change, kLockSeconds);
}

Status DeleteRecord(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n) {
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  // A lock the caller already holds is used and kept; only a lock taken here is let go.
  const bool held = area.table().HoldsRecordLock(n);
  if (!held) DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, kLockSeconds));
  Status st = area.table().SetDeleted(n, true);
  if (!held) area.table().UnlockRecord(n);
  return st;
}

}  // namespace

// The text also goes to NATUOPER, and for a currency to ESPC_BEM as well, in AppendNewGain.
Nature DefaultNature(int tipo_bem) {
  switch (tipo_bem) {
    case gains::kParticipation:
      return {1, "Acoes"};
    case gains::kCurrency:
      return {10, "Dolar (Estados Unidos)"};
    default:
      return {1, "Venda"};
  }
}

Result<std::optional<store::RecNo>> AppendNewGain(store::OpenerContext& ctx,
                                                  store::WorkArea& gains07,
                                                  const NewGainRequest& rq) {
  std::vector<gains::Gain> rows;
  DODU_RETURN_IF_ERROR(store::ForEachLive(gains07, [&](store::RecNo, const store::Record& r) -> Status {
    DODU_ASSIGN_OR_RETURN(gains::Gain g, GainOf(r));
    rows.push_back(std::move(g));
    return Status::Ok();
  }));
  // Every live record of the area takes part in choosing the number. When FirstFreeNumber finds
  // none, an empty optional is answered and nothing is appended.
  const std::optional<int> number = gains::FirstFreeNumber(rows);
  if (!number) return std::optional<store::RecNo>();
  const Nature nature = DefaultNature(rq.tipo_bem);
  const bool movements = rq.tipo_bem == gains::kParticipation || rq.tipo_bem == gains::kCurrency;
  DODU_ASSIGN_OR_RETURN(
      store::RecNo n, AddNew(ctx, gains07, [&](store::Record& r) -> Status {
        DODU_RETURN_IF_ERROR(r.PutText("CPF", rq.cpf));
        DODU_RETURN_IF_ERROR(r.PutText("CPFALIEN", rq.seller));
        DODU_RETURN_IF_ERROR(r.PutNumber("BEM_NRO", Decimal::FromInt(*number)));
        DODU_RETURN_IF_ERROR(r.PutNumber("TIPO_BEM", Decimal::FromInt(rq.tipo_bem)));
        // BEMBRASIL keeps the requested letter only for a movable asset; every other kind is
        // written "S".
        DODU_RETURN_IF_ERROR(r.PutText(
            "BEMBRASIL", std::string(1, rq.tipo_bem == gains::kMovable ? rq.bembrasil : 'S')));
        // PARCOMPRA is "S" only for participations and currencies.
        DODU_RETURN_IF_ERROR(r.PutText("PARCOMPRA", movements ? "S" : "N"));
        DODU_RETURN_IF_ERROR(r.PutText("MAISDE1", "N"));
        DODU_RETURN_IF_ERROR(r.PutText("VEN_PRAZO", "N"));
        DODU_RETURN_IF_ERROR(r.PutText("VENDAANT", "N"));
        DODU_RETURN_IF_ERROR(r.PutNumber("CODNATUR", Decimal::FromInt(nature.code)));
        DODU_RETURN_IF_ERROR(r.PutText("NATUOPER", nature.text));
        if (rq.tipo_bem == gains::kParticipation) {
          DODU_RETURN_IF_ERROR(r.PutNumber("COD_OPER", Decimal::FromInt(1)));
          DODU_RETURN_IF_ERROR(r.PutNumber("TIPOPART", Decimal::FromInt(1)));
        }
        if (rq.tipo_bem == gains::kCurrency) {
          DODU_RETURN_IF_ERROR(r.PutText("ESPC_BEM", nature.text));
        }
        return Status::Ok();
      }));
  return std::optional<store::RecNo>(n);
}

Result<GainCostRows> ReadCostRows(store::WorkArea& costs08, int bem_nro) {
  GainCostRows out;
  DODU_RETURN_IF_ERROR(store::ForEachLive(costs08, [&](store::RecNo n, const store::Record& r) -> Status {
    // Rows of the variable-income items share the table (RVAR_NRO above 0).
    if (store::IntOr(r, "BEM_NRO") != bem_nro || store::IntOr(r, "RVAR_NRO") != 0)
      return Status::Ok();
    DODU_ASSIGN_OR_RETURN(gains::CostRow c, CostRowOf(r));
    out.rows.push_back(std::move(c));
    // recnos runs parallel to rows in the order ForEachLive visits them, which WriteCostRows
    // relies on to pair stored and new rows by position.
    out.recnos.push_back(n);
    return Status::Ok();
  }));
  return out;
}

Status WriteCostRows(store::OpenerContext& ctx, store::WorkArea& costs08, const std::string& cpf,
                     int bem_nro, const std::vector<gains::CostRow>& rows) {
  DODU_ASSIGN_OR_RETURN(GainCostRows had, ReadCostRows(costs08, bem_nro));
  // Rows are matched by position. Example: 3 stored and 2 given changes the first two and deletes
  // the third; 1 stored and 3 given changes one and appends two carrying the CPF.
  for (size_t i = 0; i < rows.size(); ++i) {
    gains::CostRow row = rows[i];
    // bem_nro is forced onto every row, so a row copied from another gain is filed under this one.
    row.bem_nro = bem_nro;
    if (i < had.recnos.size()) {
      DODU_RETURN_IF_ERROR(Change(ctx, costs08, had.recnos[i],
                                  [&](store::Record& r) { return PutCostRow(r, row); }));
    } else {
      DODU_ASSIGN_OR_RETURN(store::RecNo added,
                            AddNew(ctx, costs08, [&](store::Record& r) -> Status {
                              DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
                              return PutCostRow(r, row);
                            }));
      (void)added;
    }
  }
  for (size_t i = rows.size(); i < had.recnos.size(); ++i) {
    DODU_RETURN_IF_ERROR(DeleteRecord(ctx, costs08, had.recnos[i]));
  }
  return Status::Ok();
}

Status DeleteCostRows(store::OpenerContext& ctx, store::WorkArea& costs08, int bem_nro,
                      size_t keep) {
  DODU_ASSIGN_OR_RETURN(GainCostRows had, ReadCostRows(costs08, bem_nro));
  // Rows before `keep` in table order stay; keep 0 deletes every cost row of the gain.
  for (size_t i = keep; i < had.recnos.size(); ++i) {
    DODU_RETURN_IF_ERROR(DeleteRecord(ctx, costs08, had.recnos[i]));
  }
  return Status::Ok();
}

Status WriteRecord(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
                   const store::Record& record) {
  // The record is read again under the lock and then replaced whole by `record`.
  return Change(ctx, area, n, [&](store::Record& r) {
    r = record;
    return Status::Ok();
  });
}

// The record is checked before anything changes: a deleted record or a variable-income one is
// kNotFound. DEL_GP runs before the record is deleted. Its dates go only into session variables
// that already exist as dates. Cost rows are deleted only when table 08's work copy is open, and
// the totals are worked last, so they no longer include the gain.
Status DeleteGain(DeclarationSession& session, store::RecNo gain) {
  store::WorkArea* gains07 = session.WorkCopy(7);
  if (gains07 == nullptr) return Status::NotFound("work copy of table 07 not open");
  DODU_ASSIGN_OR_RETURN(store::Record record, gains07->table().Read(gain));
  DODU_ASSIGN_OR_RETURN(gains::Gain g, GainOf(record));
  if (record.deleted() || g.IsVariableIncome()) {
    return Status::NotFound("gain record " + std::to_string(gain.value) + " is no gain");
  }
  core::Variables& vars = session.vars();
  const gains::Deletion d = gains::DEL_GP({g}, g.bem_nro, FactsOf(vars));
  DODU_RETURN_IF_ERROR(DeleteRecord(session.ctx(), *gains07, gain));
  if (store::WorkArea* costs08 = session.WorkCopy(8)) {
    DODU_RETURN_IF_ERROR(DeleteCostRows(session.ctx(), *costs08, g.bem_nro));
  }
  for (const auto& [name, date] : {std::pair<const char*, core::Date>{"ULTRESI", d.ultresi},
                                   std::pair<const char*, core::Date>{"ULTIMOV", d.ultimov}}) {
    if (vars.Has(name) && vars.Type(name) == core::ValueType::kDate) vars.SetDate(name, date);
  }
  return GainTotalsOfSession(session, 0);
}

GainPass ComputeGain(gains::Gain& g, std::vector<gains::CostRow>& rows,
                     const gains::DeclarationFacts& facts) {
  GainPass pass;
  pass.chain = gains::CALC_LUCRO(g, rows, facts);
  // Messages start as the chain's own, and the instalment grid's messages are appended after them.
  pass.messages = pass.chain.messages;
  // The taxable percentage the months of an instalment sale are taxed by; a
  // sale of an earlier year keeps the one typed.
  if (!g.IsEarlierSale()) g.per_tri = gains::FPER_TRI(g.gan_triv, g.val_ali, g.val_corr);
  if (g.IsInstalment()) {
    for (int m = 1; m <= 12; ++m) {
      // A month with neither receipt gets a taxable value and tax of 0 instead of an FX_GANHO
      // pass. Example: receipts only in March and June give passes for months 3 and 6 alone.
      if (g.months[m - 1].rec_mes.IsZero() && g.months[m - 1].rec_usa.IsZero()) {
        g.months[m - 1].val_tri = Decimal();
        g.months[m - 1].imp_dev = Decimal();
        continue;
      }
      (void)gains::FX_GANHO(g, m, pass.chain.r1);
    }
    gains::Messages totals = gains::GridTotals(g);
    pass.messages.insert(pass.messages.end(), totals.begin(), totals.end());
  } else {
    gains::CashSaleColumns(g);
  }
  // The deferral is filled only for an earlier year's sale; otherwise it stays at its default.
  if (g.IsEarlierSale()) pass.deferral = gains::SOMADIFE(g);
  return pass;
}

Result<int> CountProperties(store::WorkArea* assets04) {
  // A missing area counts 0. Example: an asset line with code 20, or with I7_4 at 0, is not
  // counted.
  if (assets04 == nullptr) return 0;
  int count = 0;
  DODU_RETURN_IF_ERROR(store::ForEachLive(*assets04, [&](store::RecNo, const store::Record& r) {
    const int code = store::IntOr(r, "I7_5");
    if (code >= 1 && code <= 19 && store::NumberOr(r, "I7_3") > Decimal() &&
        store::NumberOr(r, "I7_4") > Decimal()) {
      ++count;
    }
    return Status::Ok();
  }));
  return count;
}

Result<std::optional<AssetItem>> FindAssetItem(store::WorkArea& assets04, int item) {
  std::optional<AssetItem> out;
  DODU_RETURN_IF_ERROR(store::ForEachLive(assets04, [&](store::RecNo, const store::Record& r) {
    if (store::IntOr(r, "I7_1") != item) return Status::Ok();
    if (!out) {
      AssetItem a;
      a.description = store::TextOr(r, "I7_2");
      a.street = store::TrimmedOr(r, "ENDEIMO");
      a.number = store::TrimmedOr(r, "NUMIMO");
      a.complement = store::TrimmedOr(r, "COMPIMO");
      a.district = store::TrimmedOr(r, "BAIRIMO");
      a.postcode = store::TrimmedOr(r, "CEPIMO");
      a.city = store::TrimmedOr(r, "MUNICIMO");
      a.state = store::TrimmedOr(r, "UFIMO");
      Result<core::Date> d = r.GetDate("DATA_IMO");
      if (d.ok()) a.acquired = *d;
      a.line = store::IntOr(r, "I7_0");
      out = std::move(a);
    }
    // The description and address come from the first live line with the item number, and the cost
    // from the first such line whose I7_3 is not zero. Example: lines with I7_3 of 0 and then 500
    // give a cost of 500. An unreadable DATA_IMO leaves acquired at a default date, and no
    // matching line answers nullopt.
    if (out->cost.IsZero()) out->cost = store::NumberOr(r, "I7_3");
    return Status::Ok();
  }));
  return out;
}

Result<std::vector<PurchaseInstalment>> PendingInstalments(store::WorkArea& heirs20, int line) {
  std::vector<PurchaseInstalment> out;
  DODU_RETURN_IF_ERROR(store::ForEachLive(heirs20, [&](store::RecNo n, const store::Record& r) {
    if (store::IntOr(r, "REFEREN") != line) return Status::Ok();
    const Decimal value = store::NumberOr(r, "VALPARCE");
    Result<bool> carried = r.GetLogical("PARCELAN");
    // A zero value or a row already carried is left out; a PARCELAN that cannot be read counts as
    // not carried.
    if (value.IsZero() || (carried.ok() && *carried)) return Status::Ok();
    Result<core::Date> d = r.GetDate("DATPARCE");
    // A DATPARCE that cannot be read gives a default date.
    out.push_back({n, d.ok() ? *d : core::Date(), value});
    return Status::Ok();
  }));
  // stable_sort keeps table order among instalments of the same date.
  std::stable_sort(out.begin(), out.end(), [](const PurchaseInstalment& a,
                                              const PurchaseInstalment& b) {
    return a.date < b.date;
  });
  return out;
}

Status CarryInstalments(store::OpenerContext& ctx, store::WorkArea& heirs20,
                        store::WorkArea& costs08, const std::string& cpf, int bem_nro,
                        const std::vector<PurchaseInstalment>& instalments) {
  // Each instalment first becomes a cost row of the gain, and only then is its row marked
  // PARCELAN, so PendingInstalments no longer offers it. A failure stops the loop, and the
  // instalments before it stay carried.
  for (const PurchaseInstalment& p : instalments) {
    gains::CostRow row;
    row.bem_nro = bem_nro;
    row.valor_cust = p.value;
    row.data_cust = p.date;
    DODU_ASSIGN_OR_RETURN(store::RecNo added, AddNew(ctx, costs08, [&](store::Record& r) -> Status {
                            DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
                            return PutCostRow(r, row);
                          }));
    (void)added;
    DODU_RETURN_IF_ERROR(
        Change(ctx, heirs20, p.recno, [](store::Record& r) { return r.PutLogical("PARCELAN", true); }));
  }
  return Status::Ok();
}

}  // namespace dodu::declaration
