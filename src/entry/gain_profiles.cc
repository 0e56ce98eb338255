/*
 * Builds and registers profile 10, the cost rows of the capital gain being edited, kept in the
 * cost items area. RegisterGainProfiles gives the registry a builder that passes the option
 * straight to BuildCostRows as the gain's TIPO_BEM. Options 3 and 5 produce movement columns, with
 * a validate hook that checks the movement kind and, for shares, the share kind. Any other option
 * produces the parcel columns. Both shapes filter on the preset asset_number and total VALOR_CUST
 * in a footing.
 */
#include "entry/gain_profiles.h"

#include "core/codepage.h"
#include "entry/internal/shared.h"
#include "entry/record_browser.h"
#include "gains/average_cost.h"
#include "screen/message_box.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using internal::HeadedColumn;
using internal::kMoneyMask;

// Zero-based position of TIPO_ACAO among the movement columns (TIPO_OPER 0, DATA_CUST 1, MOV_ACAO
// 2, VALOR_CUST 3). Only shares have this column; for currency, index 4 is SALDO_ACAO, which is
// why validate also tests `!currency`.
constexpr int kShareKindColumn = 4;  // TIPO_ACAO among the movements of shares

Profile BuildCostRows(EntryContext& ec, int tipo_bem) {
  // Taken by value into the filter, so the rows shown stay those of the gain preset when the
  // profile was built.
  const int gain = ec.state.presets.asset_number;
  const bool movements = tipo_bem == 3 || tipo_bem == 5;
  Profile p;
  p.number = kGainCostProfile;
  p.option = tipo_bem;
  p.area = store::kCostItemsArea;
  p.rect = {6, 1, 20, 78};
  p.redraw_all_after_edit = true;
  // A row shows only if it belongs to this gain and has RVAR_NRO 0. Rows of other gains or with a
  // variable item number stay hidden.
  p.filter = [gain](const store::Record& r) {
    return store::IntOr(r, "BEM_NRO") == gain && store::IntOr(r, "RVAR_NRO") == 0;
  };
  if (movements) {
    const bool currency = tipo_bem == 5;
    p.title = core::Cp850(currency ? "MOVIMENTAÇÃO DA MOEDA ESTRANGEIRA"
                                   : "MOVIMENTAÇÃO DAS AÇÕES E QUOTAS");
    p.columns = {HeadedColumn("Tipo", "TIPO_OPER", "TIPO_OPER", "9"),
                 HeadedColumn("Data", "DATA_CUST", "DATA_CUST", "@D"),
                 HeadedColumn("Quantidade", "MOV_ACAO", "MOV_ACAO", "@Ez 999,999,999"),
                 HeadedColumn("Valor", "VALOR_CUST", "VALOR_CUST", kMoneyMask)};
    // The kind of the shares moved, which the sale's statement carries.
    if (!currency) p.columns.push_back(HeadedColumn("Espécie", "TIPO_ACAO", "TIPO_ACAO", "9"));
    // Saldo, Custo Médio and Custo Total have no third name, like the computed parcel columns
    // below. LOTE is typed after them.
    p.columns.insert(p.columns.end(),
                     {HeadedColumn("Saldo", "SALDO_ACAO", "", "@Ez 999,999,999"),
                      HeadedColumn("Custo Médio", "CM_PONDER", "", "@Ez 99,999.999999"),
                      HeadedColumn("Custo Total", "CMED_COEF", "", kMoneyMask),
                      HeadedColumn("Lote", "LOTE", "LOTE", "")});
    // Equals the count of typed columns before the computed ones: 4 for currency, 5 for shares
    // because of Espécie. Likewise 2 (Data, Valor) for parcels below.
    p.ult_pos = currency ? 4 : 5;
    // Copied at build time for the validate hook, like `currency`.
    const int share_kind = ec.state.presets.share_kind;
    p.hooks.validate = [currency, share_kind](RecordBrowser& b, int column,
                                              screen::EditValue& v) {
      const core::Decimal* d = std::get_if<core::Decimal>(&v);
      // Anything that is not a number reads as 0, which fails both checks below. For example, a
      // typed 2 gives `typed` 2.
      const int typed = d ? static_cast<int>(d->ToScaled(0)) : 0;
      if (column == 0) {
        // Only 1, 2 and 3 pass. A 4 shows the three help lines and refuses the value.
        if (typed >= 1 && typed <= 3) return true;
        screen::AVISOSN(b.ec().tk, MovementKindHelp(currency), 1);
        return false;
      }
      if (column == kShareKindColumn && !currency) {
        // ShareKindFits decides from the gain's share kind. On a refusal, its help lines are
        // converted to code page 850 before they are shown.
        if (gains::ShareKindFits(share_kind, typed)) return true;
        std::vector<std::string> help;
        for (const std::string& l : gains::ShareKindHelp(share_kind)) {
          help.push_back(core::Cp850(l));
        }
        screen::AVISOSN(b.ec().tk, help, 1);
        return false;
      }
      // Date, quantity, value and lot are accepted without a profile check.
      return true;
    };
  } else {
    p.title = core::Cp850("AQUISIÇÃO PARCELADA");
    p.columns = {HeadedColumn("Data", "DATA_CUST", "DATA_CUST", "@D"),
                 HeadedColumn("Valor da Parcela", "VALOR_CUST", "VALOR_CUST", kMoneyMask),
                 HeadedColumn("%Red", "PER_RED", "", "@Z 999"),
                 HeadedColumn("% do Custo", "PER_CUST", "", "@EZ 999.999999"),
                 HeadedColumn("Redução", "VALOR_REDU", "", kMoneyMask),
                 HeadedColumn("Ganho Parcela", "CUST_UNI", "", kMoneyMask),
                 HeadedColumn("Fator FR1", "PER_RED1", "", "@EZ 9.99999999"),
                 HeadedColumn("Red. FR1", "RESUL_2", "", kMoneyMask),
                 HeadedColumn("Fator FR2", "PER_RED2", "", "@EZ 9.99999999"),
                 HeadedColumn("Red. FR2", "RESUL_3", "", kMoneyMask)};
    p.ult_pos = 2;
  }
  // Both shapes total the typed value column under the rows.
  Footing f;
  f.total_label = core::Cp850("Total.....");
  f.total_field = "VALOR_CUST";
  f.total_mask = kMoneyMask;
  p.footing = f;
  return p;
}

}  // namespace

std::vector<std::string> MovementKindHelp(bool currency) {
  if (currency) {
    return {core::Cp850("Digite 1 para Saldo anterior  "), core::Cp850("Digite 2 para Compra       "),
            core::Cp850("Digite 3 para Venda           ")};
  }
  return {core::Cp850("Digite 1 para Saldo anterior       "),
          core::Cp850("Digite 2 para Aquisição/Bonificação"),
          core::Cp850("Digite 3 para Venda                ")};
}

void RegisterGainProfiles(ProfileRegistry& registry) {
  // The option goes through unchanged as TIPO_BEM, and the builder always answers a profile.
  registry.Register(kGainCostProfile, [](EntryContext& ec, int option) -> Result<Profile> {
    return BuildCostRows(ec, option);
  });
}

}  // namespace dodu::entry
