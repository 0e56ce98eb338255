#include "entry/gain_profiles.h"

#include "core/codepage.h"
#include "entry/record_browser.h"
#include "screen/message_box.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

constexpr char kMoneyMask[] = "@Ez 99,999,999.99";

Column Col(const char* heading, std::string expression, std::string field, std::string mask) {
  Column c;
  c.heading = core::Cp850(heading);
  c.expression = std::move(expression);
  c.field = std::move(field);
  c.mask = std::move(mask);
  return c;
}

int Whole(const store::Record& r, const char* field) {
  Result<core::Decimal> d = r.GetNumber(field);
  return d.ok() ? static_cast<int>(d->ToScaled(0)) : 0;
}

Profile BuildCostRows(EntryContext& ec, int tipo_bem) {
  const int gain = ec.state.presets.asset_number;
  const bool movements = tipo_bem == 3 || tipo_bem == 5;
  Profile p;
  p.number = kGainCostProfile;
  p.option = tipo_bem;
  p.area = store::kCostItemsArea;
  p.rect = {6, 1, 20, 78};
  p.redraw_all_after_edit = true;
  p.filter = [gain](const store::Record& r) {
    return Whole(r, "BEM_NRO") == gain && Whole(r, "RVAR_NRO") == 0;
  };
  if (movements) {
    p.title = core::Cp850(tipo_bem == 5 ? "MOVIMENTAÇÃO DA MOEDA ESTRANGEIRA"
                                        : "MOVIMENTAÇÃO DAS AÇÕES E QUOTAS");
    p.columns = {Col("Tipo", "TIPO_OPER", "TIPO_OPER", "9"),
                 Col("Data", "DATA_CUST", "DATA_CUST", "@D"),
                 Col("Quantidade", "MOV_ACAO", "MOV_ACAO", "@Ez 999,999,999"),
                 Col("Valor", "VALOR_CUST", "VALOR_CUST", kMoneyMask),
                 Col("Saldo", "SALDO_ACAO", "", "@Ez 999,999,999"),
                 Col("Custo Médio", "CM_PONDER", "", "@Ez 99,999.999999"),
                 Col("Custo Total", "CMED_COEF", "", kMoneyMask),
                 Col("Lote", "LOTE", "LOTE", "")};
    p.ult_pos = 4;
    p.hooks.validate = [currency = tipo_bem == 5](RecordBrowser& b, int column,
                                                  screen::EditValue& v) {
      if (column != 0) return true;
      const core::Decimal* d = std::get_if<core::Decimal>(&v);
      const int kind = d ? static_cast<int>(d->ToScaled(0)) : 0;
      if (kind >= 1 && kind <= 3) return true;
      screen::AVISOSN(b.ec().tk, MovementKindHelp(currency), 1);
      return false;
    };
  } else {
    p.title = core::Cp850("AQUISIÇÃO PARCELADA");
    p.columns = {Col("Data", "DATA_CUST", "DATA_CUST", "@D"),
                 Col("Valor da Parcela", "VALOR_CUST", "VALOR_CUST", kMoneyMask),
                 Col("%Red", "PER_RED", "", "@Z 999"),
                 Col("% do Custo", "PER_CUST", "", "@EZ 999.999999"),
                 Col("Redução", "VALOR_REDU", "", kMoneyMask),
                 Col("Ganho Parcela", "CUST_UNI", "", kMoneyMask),
                 Col("Fator FR1", "PER_RED1", "", "@EZ 9.99999999"),
                 Col("Red. FR1", "RESUL_2", "", kMoneyMask),
                 Col("Fator FR2", "PER_RED2", "", "@EZ 9.99999999"),
                 Col("Red. FR2", "RESUL_3", "", kMoneyMask)};
    p.ult_pos = 2;
  }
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
  registry.Register(kGainCostProfile, [](EntryContext& ec, int option) -> Result<Profile> {
    return BuildCostRows(ec, option);
  });
}

}  // namespace dodu::entry
