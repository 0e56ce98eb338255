// Editing the capital gains of the open declaration: a new gain with the first
// free number, one gain and its cost rows read and written back, a gain and
// its cost rows deleted (DEL_GP), the computation of one pass of the gain
// screen, and the facts the screen takes from the rest of the declaration
// (the properties of the assets table, an asset item with its purchase
// instalments). The screen asks the operator; everything it writes goes
// through here, into the work copies of tables 07 (area 27) and 08 (area 28),
// each record under its lock (REC_LOCK / ADD_REC, 5 seconds).
#ifndef DODU_DECLARATION_GAIN_EDIT_H_
#define DODU_DECLARATION_GAIN_EDIT_H_

#include <optional>
#include <string>
#include <vector>

#include "gains/gain.h"
#include "gains/gain_chain.h"
#include "platform/status.h"
#include "store/dbf_record.h"

namespace dodu::store {
struct OpenerContext;
class WorkArea;
}  // namespace dodu::store

namespace dodu::declaration {

class DeclarationSession;

// The nature a new gain of the kind starts with (step 2 of opening a gain):
// real estate and movable assets 1 "Venda", participations 1 "Acoes",
// currency 10 "Dolar (Estados Unidos)".
struct Nature {
  int code = 1;
  std::string text;  // NATUOPER
};
Nature DefaultNature(int tipo_bem);

struct NewGainRequest {
  int tipo_bem = gains::kRealEstate;
  char bembrasil = 'S';  // movable assets: 'N' abroad
  std::string cpf;       // the taxpayer
  std::string seller;    // CPFALIEN: the taxpayer, or the dependant who sold
};
// Appends a gain with the first free number (FirstFreeNumber over the live
// rows of the work copy), the kind, CPF, seller, BEMBRASIL, PARCOMPRA "S" for
// participations and currency, MAISDE1 "N" and the kind's default nature.
// nullopt when 1 to 99 are all taken (nothing appended; the caller shows
// gains::NoFreeNumberMessage). The append's status otherwise.
Result<std::optional<store::RecNo>> AppendNewGain(store::OpenerContext& ctx,
                                                  store::WorkArea& gains07,
                                                  const NewGainRequest& request);

// The cost rows of gain `bem_nro`, in entry order, and their record numbers.
struct GainCostRows {
  std::vector<gains::CostRow> rows;
  std::vector<store::RecNo> recnos;
};
Result<GainCostRows> ReadCostRows(store::WorkArea& costs08, int bem_nro);
// Writes `rows` as the cost rows of gain `bem_nro`: the rows it has are
// rewritten in order (their other fields, as the movement's `LOTE`, kept),
// missing ones appended with `cpf`, rows beyond `rows` deleted.
Status WriteCostRows(store::OpenerContext& ctx, store::WorkArea& costs08, const std::string& cpf,
                     int bem_nro, const std::vector<gains::CostRow>& rows);
// Deletes every cost row of gain `bem_nro` but the first `keep`.
Status DeleteCostRows(store::OpenerContext& ctx, store::WorkArea& costs08, int bem_nro,
                      size_t keep = 0);

// Rewrites record `n` of the area with `record` under its lock.
Status WriteRecord(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
                   const store::Record& record);

// DEL_GP once the operator said Yes: gain record `gain` and its cost rows are
// deleted, ULTRESI / ULTIMOV cleared when they hold its sale date, and the
// declaration's gain totals rebuilt (GainTotalsOfSession). kNotFound when the
// record is no gain (deleted, or a variable-income row).
Status DeleteGain(DeclarationSession& session, store::RecNo gain);

// One pass of the gain screen's computation on the gain and its cost rows
// (read from the screen's memory copy): CALC_LUCRO; the taxable percentage
// `PER_TRI` (FPER_TRI; typed for a sale of an earlier year); for an instalment sale
// each month of the grid (FX_GANHO, its warnings left to the grid's editor)
// and the year's totals (GridTotals), for a cash sale the sale month's
// columns (CashSaleColumns); and for a sale of an earlier year the deferral
// summary. The warnings of the chain and the totals, in order.
struct GainPass {
  gains::ChainResult chain;
  gains::Messages messages;
  std::vector<gains::DeferralRow> deferral;
};
GainPass ComputeGain(gains::Gain& g, std::vector<gains::CostRow>& rows,
                     const gains::DeclarationFacts& facts);

// Step 4 of opening a gain: the properties of the assets table (code `I7_5` 1
// to 19 with both value columns positive). 0 when the area is null.
Result<int> CountProperties(store::WorkArea* assets04);

// An item of the assets table (`I7_1`) as a gain takes it.
struct AssetItem {
  std::string description;  // I7_2, cp850, untrimmed
  std::string street, number, complement, district, postcode, city, state;  // ENDEIMO ...
  core::Date acquired;  // DATA_IMO
  core::Decimal cost;   // the first non-zero I7_3 of the item's rows (0: none)
  int line = 0;         // I7_0 of the first row: its purchase instalments' REFEREN
};
// nullopt when no live row carries the item.
Result<std::optional<AssetItem>> FindAssetItem(store::WorkArea& assets04, int item);
// The purchase instalments of asset line `line` not yet carried (table 20
// rows of the line with a value and PARCELAN false), oldest first.
struct PurchaseInstalment {
  store::RecNo recno;
  core::Date date;
  core::Decimal value;
};
Result<std::vector<PurchaseInstalment>> PendingInstalments(store::WorkArea& heirs20, int line);
// Each instalment becomes a cost row of the gain (appended after its rows)
// and is marked carried (PARCELAN true).
Status CarryInstalments(store::OpenerContext& ctx, store::WorkArea& heirs20,
                        store::WorkArea& costs08, const std::string& cpf, int bem_nro,
                        const std::vector<PurchaseInstalment>& instalments);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_GAIN_EDIT_H_
