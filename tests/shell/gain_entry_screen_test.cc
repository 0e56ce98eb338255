// Screen 8 on real work copies: the gain lists of one kind and seller, a gain
// typed in GANHO3 and what tables 07 and 08 keep of it, the deletion of a gain
// with its cost rows, the 100th gain and the buyers list that does not fit.
#include <gtest/gtest.h>

#include "declaration/gain_records.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "gains/gain_chain.h"
#include "shell/declaration_menu_testutil.h"
#include "shell/gain_screen.h"
#include "store/work_areas.h"

namespace dodu::shell::testing {
namespace {

class GainQuietControl : public DeclarationControl {
 public:
  std::vector<screen::HotKey> FormHotKeys() override { return {}; }
  bool Run(DeclarationCommand) override { return false; }
  bool Mudatel(screen::Key) override { return false; }
  void Quetel(int, bool) override {}
  Status Mudatel1() override { return Status::Ok(); }
};

class GainScreenTest : public DeclarationMenuTest {
 protected:
  GainScreenTest() { RegisterGainScreens(screens_, profiles_, entry_); }

  // Runs screen 8 for `kind` with the keys; the screen's text when the keys
  // run out early.
  void RunScreen8(int kind, const std::string& keys, bool dependants = false) {
    vt_.Feed(keys);
    state_.pos = {8, 81};
    state_.tipo_bem = kind;
    state_.dependants_gain = dependants;
    ScreenContext c{station_, *session_, state_, control_};
    const ScreenRoutine* routine = screens_.FindScreen(8);
    ASSERT_NE(routine, nullptr);
    try {
      (void)(*routine)(c);
    } catch (const screen::ScriptExhausted&) {
      std::string screen;
      for (int r = 0; r < 25; ++r) screen += core::Cp850ToUtf8(tk_.RowText(r)) + "\n";
      FAIL() << "keys ran out on:\n" << screen << ::testing::PrintToString(Boxes());
    }
    EXPECT_TRUE(vt_.script_empty()) << vt_.keys_left() << " keys left";
  }

  std::vector<store::Record> Live(int table) {
    std::vector<store::Record> out;
    store::WorkArea* a = session_->WorkCopy(table);
    if (a == nullptr) return out;
    auto n = a->table().RefreshCount();
    for (uint32_t i = 1; n.ok() && i <= *n; ++i) {
      auto r = a->table().Read(store::RecNo{i});
      if (r.ok() && !r->deleted()) out.push_back(*r);
    }
    return out;
  }

  std::string T(const store::Record& r, const char* f) { return r.GetTrimmed(f).value_or("?"); }
  core::Decimal N(const store::Record& r, const char* f) {
    return r.GetNumber(f).value_or(core::Decimal());
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, station_.ctx, station_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
  DeclarationState state_;
  GainQuietControl control_;
};

// A property bought in 1980 for 100,000.00 and sold in June 2019 for
// 500,000.00 in cash to one buyer: one gain, its single cost row, and the
// declaration's taxable gains.
TEST_F(GainScreenTest, RealEstateCashSaleIsStored) {
  AddTaxpayer();
  Open();
  const std::string keys =
      "{Enter}"                    // the empty list asks for a new gain
      "N"                          // one buyer
      "111.111.111-11{Enter}"      // the buyer's CPF
      "FULANO DE TAL{Enter}"       // and name
      "{Enter}{Enter}"             // item 0, and its box
      "Casa, na praia!{Enter}{Enter}"  // the description cleaned, and its box
      "{Enter}"                    // nature 1
      "N"                          // not the only property
      "01011980"                   // bought
      "15062019"                   // sold
      "500000{Enter}"              // sale value
      "{Enter}"                    // no brokerage
      "N"                          // one parcel
      "100000{Enter}"              // its cost
      "N"                          // cash sale
      "{Enter}"                    // no tax paid
      "N"                          // not small
      "N"                          // no reinvestment
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // no address
      "{Esc}"                      // the next pass: leaves the gain
      "{Esc}";                     // and the list
  RunScreen8(1, keys);

  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  EXPECT_EQ(N(g, "BEM_NRO"), Num("1"));
  EXPECT_EQ(N(g, "TIPO_BEM"), Num("1"));
  EXPECT_EQ(T(g, "CPFALIEN"), kCpf);
  EXPECT_EQ(T(g, "CPFADQ"), "111.111.111-11");
  EXPECT_EQ(T(g, "NOME_ADQ"), "FULANO DE TAL");
  EXPECT_EQ(T(g, "ESPC_BEM"), "Casa na praia");
  EXPECT_EQ(T(g, "NATUOPER"), "Venda");
  EXPECT_EQ(N(g, "VAL_ALI"), Num("500000"));
  EXPECT_EQ(N(g, "CUS_ATUAL"), Num("100000"));
  EXPECT_EQ(N(g, "REDUCAO"), Num("180000"));  // 45 % of the gain, bought in 1980
  EXPECT_EQ(N(g, "VAL_TRI06"), N(g, "GAN_TRIV"));  // the sale month carries the gain

  // What the gains library makes of the stored gain is what was stored.
  auto gain = declaration::GainOf(g);
  ASSERT_TRUE(gain.ok());
  gains::Gain again = *gain;
  std::vector<gains::CostRow> rows;
  (void)gains::CALC_LUCRO(again, rows, {});
  EXPECT_EQ(again.gan_triv, gain->gan_triv);
  EXPECT_GT(gain->gan_triv, Decimal());
  EXPECT_EQ(again.val_imposv, gain->val_imposv);

  const std::vector<store::Record> costs = Live(8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(N(costs[0], "BEM_NRO"), Num("1"));
  EXPECT_EQ(N(costs[0], "VALOR_CUST"), Num("100000"));
  EXPECT_EQ(N(costs[0], "PER_RED"), Num("45"));

  // The declaration's taxable gains follow.
  EXPECT_EQ(session_->vars().Number("I4_02"), gain->gan_triv - gain->imppago);
  EXPECT_TRUE(ShowedBox("Texto editado para tirar os caracteres especiais"));
}

}  // namespace
}  // namespace dodu::shell::testing
