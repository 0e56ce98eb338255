// The conversion of the variable-income, rural and capital-gain records into
// the rows of tables 07, 08 and 15 to 18.
#include <map>

#include "core/codepage.h"
#include "import/conversion.h"
#include "import/gain_records.h"
#include "import/testutil.h"
#include "tax/variable_income.h"

namespace dodu::import::gain_import_test {
namespace {

using core::Decimal;
using namespace testing;

Result<TaxpayerPlan> TryConvert(int exercise, const std::vector<Rec>& body,
                                ImportMode mode = ImportMode::kWhole, Existing existing = {},
                                ConversionInputs in = {}) {
  std::vector<Rec> recs = {Header(exercise), Identification()};
  recs.insert(recs.end(), body.begin(), body.end());
  recs.push_back(End());
  // A parse refusal returns here with its status, so a bad record fails the call before any
  // conversion runs.
  DODU_ASSIGN_OR_RETURN(DeclarationFile f, ParseDeclarationFile("X.DEC", File(recs)));
  if (mode == ImportMode::kGains) return ConvertGainsOnly(f, existing, in);
  if (mode == ImportMode::kRural) return ConvertRuralOnly(f, existing, in);
  return ConvertDeclaration(f, mode, existing, in);
}

// Runs a whole-mode conversion, records any failure, and hands back an empty plan in that case.
// The caller's later lookups then find nothing and fail their own checks.
TaxpayerPlan Convert(int exercise, const std::vector<Rec>& body, ConversionInputs in = {}) {
  Result<TaxpayerPlan> p = TryConvert(exercise, body, ImportMode::kWhole, {}, in);
  EXPECT_TRUE(p.ok()) << p.status().ToString();
  return p.ok() ? std::move(p).value() : TaxpayerPlan();
}

// The statement rows of a plan as the computation reads them.
std::vector<tax::VariableIncomeRow> StatementRows(const TaxpayerPlan& p) {
  std::vector<tax::VariableIncomeRow> out;
  auto it = p.replace.find(kGainTable);
  if (it == p.replace.end()) return out;
  for (const Row& r : it->second) {
    if (r.NumberOf("TIPO_BEM") != Decimal::FromInt(4)) continue;
    tax::VariableIncomeRow v;
    v.line = static_cast<int>(r.NumberOf("RVAR_NRO").ToScaled(0));
    v.column = r.TextOf("DAY_TRADE");
    v.person = r.TextOf("CPF_DEPE");
    for (int m = 1; m <= 12; ++m) {
      // Month field names have two digits: REC_MES03 for March, REC_MES10 for October.
      v.months[m - 1] = r.NumberOf((m < 10 ? "REC_MES0" : "REC_MES") + std::to_string(m));
    }
    out.push_back(v);
  }
  return out;
}

// Finds a row by column ('1' common operations, '2' day trade, '3' funds, as the tests use them),
// by line and by person. An empty `person` picks the holder's row, and nullptr comes back when
// nothing matches.
const tax::VariableIncomeRow* Line(const std::vector<tax::VariableIncomeRow>& rows, char column,
                                   int line, std::string_view person = "") {
  for (const auto& r : rows) {
    if (r.column[0] == column && r.line == line && r.person == person) return &r;
  }
  return nullptr;
}

TEST(VariableIncomeImport, PreviousDecemberLossIsCarriedNegativeIntoJanuary) {
  // The loss was stored positive, as read: the statement keeps line 15
  // negative, so the calculation read no loss to recoup until the statement
  // was opened and saved again.
  Rec dec = Stock(12, 0);
  // The 2019 header makes this a previous-exercise file, so December's carried common loss of
  // 1,500.00 must reach January of the new statement.
  StockCarried(dec, 150000, 0);
  Rec nov = Stock(11, 0);
  StockCarried(nov, 990000, 990000);  // only December's count
  const auto rows = StatementRows(Convert(2019, {nov, dec}));
  const tax::VariableIncomeRow* l15 = Line(rows, '1', 15);
  ASSERT_NE(l15, nullptr);
  EXPECT_EQ(l15->months[0], Cents(-150000));
  EXPECT_EQ(Line(rows, '2', 15), nullptr);  // no day-trade loss
}

TEST(VariableIncomeImport, ImportedStatementComputesAsTypedOne) {
  // January: 10,000.00 of common operations, 1,500.00 of loss carried in, tax
  // paid 1,275.00 (15 % of 8,500.00): the base is 8,500.00, the loss recouped
  // 1,500.00, and nothing is left in the exclusive income past the tax.
  Rec jan = Stock(1, 1000000);
  StockCarried(jan, 150000, 0);
  // Position 367 carries the 1,275.00 of tax paid in January.
  jan.Cents(367, 127500);
  const auto rows = StatementRows(Convert(2020, {jan}));
  const tax::VariableIncomeFigures f = tax::CalcGrv(rows);
  EXPECT_EQ(f.i3_20, Cents(150000));
  EXPECT_EQ(f.i13_47, Cents(127500));
  EXPECT_EQ(f.i4_03, Cents(850000 - 127500));
  ASSERT_NE(Line(rows, '1', 18), nullptr);
  EXPECT_EQ(Line(rows, '1', 18)->months[0], Cents(127500));  // the tax computed
}

TEST(VariableIncomeImport, DayTradeWithholdingOfTheMonthIsLine21) {
  // The month's day-trade withholding and the earlier months' were both
  // stored as line 22: the later row overwrote the earlier when loaded.
  Rec jan = Stock(1, 0);
  jan.Cents(185, 100000).Cents(354, 1000);
  StockCarried(jan, 0, 0, 2500);
  const auto rows = StatementRows(Convert(2020, {jan}));
  ASSERT_NE(Line(rows, '2', 21), nullptr);
  EXPECT_EQ(Line(rows, '2', 21)->months[0], Cents(1000));
  ASSERT_NE(Line(rows, '2', 22), nullptr);
  EXPECT_EQ(Line(rows, '2', 22)->months[0], Cents(2500));
}

TEST(VariableIncomeImport, HolderThenDependantGiveTwoStatements) {
  std::vector<Rec> body;
  // The holder's months are 100.00 times the month number, then come twelve dependant months of
  // 200.00 each. December reads 1,200.00 for the holder and 200.00 for the dependant, in
  // statements told apart by CPF_DEPE.
  for (int m = 1; m <= 12; ++m) body.push_back(Stock(m, 10000 * m));
  for (int m = 1; m <= 12; ++m) body.push_back(Stock(m, 20000, kDependantCpf));
  const auto rows = StatementRows(Convert(2020, body));
  const tax::VariableIncomeRow* holder = Line(rows, '1', 1);
  const tax::VariableIncomeRow* dependant = Line(rows, '1', 1, kDependantCpf);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(dependant, nullptr);
  EXPECT_EQ(holder->months[11], Cents(120000));
  EXPECT_EQ(dependant->months[11], Cents(20000));
}

TEST(VariableIncomeImport, PreviousLossOfADependantStaysWithTheDependant) {
  // The previous exercise's carried losses went to the holder whoever's
  // December record gave them.
  Rec dec = Stock(12, 0, kDependantCpf);
  StockCarried(dec, 30000, 0);
  const auto rows = StatementRows(Convert(2019, {dec}));
  EXPECT_EQ(Line(rows, '1', 15), nullptr);
  ASSERT_NE(Line(rows, '1', 15, kDependantCpf), nullptr);
  EXPECT_EQ(Line(rows, '1', 15, kDependantCpf)->months[0], Cents(-30000));
}

TEST(VariableIncomeImport, AllZeroFundStatementKeepsLinesOneAndSix) {
  std::vector<Rec> body;
  for (int m = 1; m <= 12; ++m) body.push_back(Fund(m, 0));
  const auto rows = StatementRows(Convert(2020, body));
  ASSERT_NE(Line(rows, '3', 1), nullptr);
  ASSERT_NE(Line(rows, '3', 6), nullptr);
  EXPECT_EQ(rows.size(), 2u);
}

TEST(VariableIncomeImport, FundLossOfJanuaryIsNegativeLineTwo) {
  const auto rows = StatementRows(Convert(2020, {Fund(1, 50000, 20000)}));
  ASSERT_NE(Line(rows, '3', 2), nullptr);
  EXPECT_EQ(Line(rows, '3', 2)->months[0], Cents(-20000));
}

// ---- rural activity ---------------------------------------------------------

const Row* ResultOf(const TaxpayerPlan& p, const std::string& activity) {
  auto it = p.replace.find(kRuralResultTable);
  if (it == p.replace.end()) return nullptr;
  for (const Row& r : it->second)
    if (r.TextOf("ATV_BRASIL") == activity) return &r;
  return nullptr;
}

TEST(RuralImport, PropertiesMonthsHerdAssetsAndDebts) {
  // Flag '0' properties are in Brazil ("S") and flag '1' properties abroad ("N"), kept in file
  // order. The area 1234 written in ten digits reads as 123.40.
  TaxpayerPlan p =
      Convert(2020, {Property('0', "SITIO"), Property('1', "ESTANCIA"), RuralMonth(1, 10000, 50000),
                     RuralMonth(3, 0, 70000), Herd('0', 1, 1000, 200, 300, 100, 400),
                     Herd('0', 5, 100, 0, 0, 0, 0), RuralAsset('0', 11, 500000),
                     RuralAsset('0', 12, 600000), RuralAsset('1', 13, 700000),
                     RuralDebt('0', 100, 200), RuralDebt('0', 300, 0)});
  EXPECT_EQ(p.register_fields.TextOf("TEMRURAL"), "S");
  ASSERT_EQ(p.replace[kRuralPropertyTable].size(), 2u);
  EXPECT_EQ(p.replace[kRuralPropertyTable][0].TextOf("ATV_BRASIL"), "S");
  EXPECT_EQ(p.replace[kRuralPropertyTable][1].TextOf("ATV_BRASIL"), "N");
  EXPECT_EQ(p.replace[kRuralPropertyTable][0].NumberOf("I2R_02"), Cents(12340));  // 123.4 ha
  const Row* brazil = ResultOf(p, "S");
  ASSERT_NE(brazil, nullptr);
  // January's record 51 gives revenue 500.00 and expense 100.00 to I3_01OR and I3_01OD. March's
  // 700.00 goes to I3_03OR, with the month in the field name.
  EXPECT_EQ(brazil->NumberOf("I3_01OR"), Cents(50000));
  EXPECT_EQ(brazil->NumberOf("I3_01OD"), Cents(10000));
  EXPECT_EQ(brazil->NumberOf("I3_03OR"), Cents(70000));
  // The kind-1 herd's initial count of 1000 and sold count of 400 are hundredths: 10.00 and 4.00.
  EXPECT_EQ(brazil->NumberOf("I7_1B"), Cents(1000));
  EXPECT_EQ(brazil->NumberOf("I7_5B"), Cents(400));
  EXPECT_EQ(brazil->TextOf("I7_V1"), "OUTROS");
  const auto& assets = p.replace[kRuralAssetTable];
  ASSERT_EQ(assets.size(), 3u);
  // The three assets, two in Brazil and one abroad, take ITEM 1 to 3 in file order and I8R_0
  // values of 1, 11 and 21.
  for (size_t i = 0; i < assets.size(); ++i) {
    EXPECT_EQ(assets[i].NumberOf("I8R_0"), Decimal::FromInt(10 * static_cast<int>(i) + 1));
    EXPECT_EQ(assets[i].NumberOf("ITEM"), Decimal::FromInt(static_cast<int>(i) + 1));
  }
  ASSERT_EQ(p.replace[kRuralDebtTable].size(), 2u);
  // The second debt's value before the year, 3.00, is its I9R_2.
  EXPECT_EQ(p.replace[kRuralDebtTable][1].NumberOf("I9R_2"), Cents(300));
}

TEST(RuralImport, PreviousYearHerdBecomesTheInitialStock) {
  // In a previous-exercise file the herd is not a replaced result; it becomes an update of the
  // result row.
  TaxpayerPlan p = Convert(2019, {Property('0', "SITIO"), Herd('0', 2, 1000, 200, 300, 100, 400),
                                  RuralDebt('0', 100, 0), RuralDebt('0', 100, 900)});
  ASSERT_EQ(p.update[kRuralResultTable].size(), 1u);
  const Row& r = p.update[kRuralResultTable][0].fields;
  // The closing count, 1000 + 200 + 300 - 100 - 400 = 1000 hundredths (10.00), becomes the new
  // year's initial stock.
  EXPECT_EQ(r.NumberOf("I7_1S"), Cents(1000 + 200 + 300 - 100 - 400));
  EXPECT_EQ(r.Get("I7_2S"), nullptr);
  // The debt settled during that year does not continue.
  ASSERT_EQ(p.replace[kRuralDebtTable].size(), 1u);
  // Only the debt still owed at the year's end (9.00) stays, renumbered as item 1.
  EXPECT_EQ(p.replace[kRuralDebtTable][0].NumberOf("I9R_2"), Cents(900));
  EXPECT_EQ(p.replace[kRuralDebtTable][0].NumberOf("I9R_0"), Decimal::FromInt(1));
}

TEST(RuralImport, ResultAbroadFillsThePropertyAbroad) {
  // The 20 % option in reais was worked at a fixed 2.0429 and from the dollar
  // result: it is the property screen's, at the settings' rate.
  struct Case {
    const char* what;
    int64_t receipts, expenses, result, result_us;
    int64_t valuse, twenty_us, twenty_rs;  // cents
  } cases[] = {
      {"dollar result 0", 100000, 50000, 50000, 0, 0, 0, 0},
      // 2.00 per dollar: receipts 500.00 US$, 20 % 100.00 US$, 400.00 R$ at 4.0
      {"two per dollar", 100000, 40000, 60000, 30000, 200, 10000, 40000},
  };
  ConversionInputs in;
  // The dollar rate of 4 converts the 20 % option into reais.
  in.dollar_rate = Decimal::FromInt(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaxpayerPlan p = Convert(2020,
                             {Property('0', "SITIO"), Property('1', "ESTANCIA"),
                              RuralAbroad("063", c.receipts, c.expenses, c.result, c.result_us)},
                             in);
    // Index 1 is the property abroad, second in file order.
    const Row& abroad = p.replace[kRuralPropertyTable][1];
    EXPECT_EQ(abroad.TextOf("CODPAIS"), "063");
    // In case two, VALUSE is 600.00 of result over 300.00 US$, which gives 2.00. In case one there
    // is no dollar result, and every figure stays zero.
    EXPECT_EQ(abroad.NumberOf("VALUSE"), Cents(c.valuse));
    EXPECT_EQ(abroad.NumberOf("RESUS"), Cents(c.result_us));
    EXPECT_EQ(abroad.NumberOf("OPC20US"), Cents(c.twenty_us));
    EXPECT_EQ(abroad.NumberOf("OPC20RS"), Cents(c.twenty_rs));
    // The property in Brazil gets no country code.
    EXPECT_EQ(p.replace[kRuralPropertyTable][0].Get("CODPAIS"), nullptr);
  }
}

TEST(RuralImport, ModeFourWithoutPropertiesIsRefused) {
  // Monthly figures alone are no rural activity for mode four: without a record 50 the plan is
  // refused as not found.
  Result<TaxpayerPlan> p = TryConvert(2020, {RuralMonth(1, 1, 2)}, ImportMode::kRural);
  EXPECT_EQ(p.status().code(), StatusCode::kNotFound);
  EXPECT_EQ(p.status().message(), core::Cp850("Esse contribuinte não tem Atividade Rural"));
}

// ---- capital gains ----------------------------------------------------------

std::vector<Row> Gains(const TaxpayerPlan& p) {
  std::vector<Row> out;
  auto it = p.replace.find(kGainTable);
  if (it == p.replace.end()) return out;
  for (const Row& r : it->second)
    if (r.NumberOf("TIPO_BEM") != Decimal::FromInt(4)) out.push_back(r);
  return out;
}

TEST(GainImport, NatureOfTheOperation) {
  struct Case {
    const char* what;
    Rec rec;
    int nature;
    const char* text;
    bool taxpayer_buys;
  } cases[] = {
      {"property sale", PropertySale("001", 1, 100000, 0), 1, "Venda", false},
      {"property by inheritance", PropertySale("001", 12, 100000, 0), 12, "Transmisao Causa Mortis",
       false},
      {"interest by the description", MovableSale("001", 0, "juros de aplicacao"), 13,
       "Credito de Juros de Aplicacao", true},
      {"exchange by the description", MovableSale("001", 0, "ACOES NA BOLSA"), 14,
       "Alienacao de Acoes em Bolsa", true},
      {"redemption", MovableSale("001", 9, "CDB"), 12, "Resgate Aplicacao Financeira", true},
      {"other", MovableSale("001", 0, "CARRO"), 9, "Dissolucao Sociedade Conjugal", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Row> g = Gains(Convert(2020, {c.rec}));
    ASSERT_EQ(g.size(), 1u);
    // Property code 12 and movable code 9 both give nature 12, but with different texts.
    EXPECT_EQ(g[0].NumberOf("CODNATUR"), Decimal::FromInt(c.nature));
    std::string text = c.text;
    // NATUOPER is 29 characters wide, so the expected text is padded with blanks.
    text.resize(29, ' ');
    EXPECT_EQ(g[0].TextOf("NATUOPER"), text);
    // The taxpayer is the buyer exactly when CPFADQ holds the taxpayer's CPF.
    EXPECT_EQ(g[0].TextOf("CPFADQ") == kCpf, c.taxpayer_buys);
  }
}

TEST(GainImport, UnknownOperationCodeIsNamedInTheSummary) {
  // Operation code 77 has no nature. The conversion still succeeds, and a note names the gain by
  // its two-digit number.
  TaxpayerPlan p = Convert(2020, {PropertySale("001", 77, 100000, 0)});
  bool named = false;
  for (const std::string& n : p.notes)
    named |= n == core::Cp850("Ganho 01: natureza da operação 77 não encontrada");
  EXPECT_TRUE(named);
}

TEST(GainImport, NumbersReferencesBuyersAndCosts) {
  TaxpayerPlan p =
      Convert(2020, {PropertySale("A01", 1, 200000, 33333), ShareSale("B02", 'Q', 90000, 30000),
                     Buyer("A01", "11122233344", "COMPRADOR UM"), Buyer("A01", "", ""),
                     CostItem("A01", "01022015", 1000), CostItem("ZZZ", "01022015", 1000)});
  const std::vector<Row> g = Gains(p);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].NumberOf("BEM_NRO"), Decimal::FromInt(1));
  EXPECT_EQ(g[1].NumberOf("BEM_NRO"), Decimal::FromInt(2));
  // A share sale of kind 'Q' is a quota: participation type 3, a nature text starting "Quotas",
  // and the taxpayer as the seller in CPFALIEN.
  EXPECT_EQ(g[1].NumberOf("TIPOPART"), Decimal::FromInt(3));
  EXPECT_EQ(g[1].TextOf("NATUOPER").substr(0, 6), "Quotas");
  EXPECT_EQ(g[1].TextOf("CPFALIEN"), kCpf);
  // Each entry is a formatted CPF, a name and a trailing comma. With more than one entry, MAISDE1
  // is "S".
  EXPECT_EQ(g[0].TextOf("CPFNOME"), "111.222.333-44,COMPRADOR UM,222.222.223-03,FULANO DE TAL,");
  EXPECT_EQ(g[0].TextOf("MAISDE1"), "S");
  // 333.33 of 2,000.00: 16.6665 %, cut to six decimals.
  EXPECT_EQ(g[0].NumberOf("PER_TRI"), Decimal::FromScaled(16666500, 6));
  const auto& costs = p.replace[kGainCostTable];
  // Both cost items are kept: A01's is attached to gain 1, and ZZZ's carries a zero gain number.
  ASSERT_EQ(costs.size(), 2u);
  EXPECT_EQ(costs[0].NumberOf("BEM_NRO"), Decimal::FromInt(1));
  EXPECT_EQ(costs[1].NumberOf("BEM_NRO"), Decimal());  // no such reference
}

TEST(GainImport, ShareMovementsKeepARunningBalanceAndClose) {
  // Two purchases of 100 and 50 shares make the balance run 100, then 150. A third, closing row of
  // operation 3 moves all 150 out and leaves zero.
  TaxpayerPlan p = Convert(2020, {ShareSale("S01", 'A', 90000, 30000),
                                  ShareMove("S01", 1, 100, 1000), ShareMove("S01", 1, 50, 500)});
  const auto& costs = p.replace[kGainCostTable];
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_EQ(costs[0].NumberOf("SALDO_ACAO"), Decimal::FromInt(100));
  EXPECT_EQ(costs[1].NumberOf("SALDO_ACAO"), Decimal::FromInt(150));
  EXPECT_EQ(costs[2].NumberOf("TIPO_OPER"), Decimal::FromInt(3));
  EXPECT_EQ(costs[2].NumberOf("MOV_ACAO"), Decimal::FromInt(150));
  EXPECT_EQ(costs[2].NumberOf("SALDO_ACAO"), Decimal());
  // Movements of kind 1 get this lot text, and the gain itself records the 150 shares moved.
  EXPECT_EQ(costs[0].TextOf("LOTE"), "Acao P.Nominativa");
  EXPECT_EQ(Gains(p)[0].NumberOf("MOV_ACAO"), Decimal::FromInt(150));
}

TEST(GainImport, EachCurrencyTakesAGainNumberOfItsOwn) {
  // A new currency took the list's size + 1: with one gain before, the second
  // currency got the number the first one had.
  TaxpayerPlan p = Convert(
      2020, {PropertySale("001", 1, 100000, 0), CurrencyMove("DOLAR", 1, 100000, 100000),
             CurrencyMove("DOLAR", 3, 50000, 50000), CurrencyMove("EURO", 1, 100000, 100000),
             CurrencyMove("EURO", 3, 60000, 40000)});
  std::map<std::string, int> numbers;
  for (const Row& g : Gains(p)) {
    // The first five characters of ESPC_BEM start the property's or the currency's description and
    // serve as the key.
    numbers[g.TextOf("ESPC_BEM").substr(0, 5)] =
        static_cast<int>(g.NumberOf("BEM_NRO").ToScaled(0));
  }
  // The property sale is gain 1. Each currency's purchase and sale share one gain: DOLAR is 2 and
  // EURO is 3, in order of first appearance.
  EXPECT_EQ(numbers["APART"], 1);
  EXPECT_EQ(numbers["DOLAR"], 2);
  EXPECT_EQ(numbers["EURO"], 3);
}

TEST(GainImport, ForeignDataAndInstalmentsCompleteTheirGain) {
  TaxpayerPlan p = Convert(
      2020, {PropertySale("A01", 1, 200000, 0), MovableSale("B02", 1, "CARRO"),
             ForeignData("A01", '2', 50000), ForeignData("B02", '1', 90000),
             InstalmentAbroad("A01", 5, 3, 40000), InstalmentBrazil("A01", 9, 4, 30000),
             InstalmentBrazil("ZZZ", 1, 1, 1), InstalmentMovable("B02", 3, 7, 6, 20000),
             InstalmentMovable("B02", 5, 8, 7, 10000), InstalmentMovable("B02", 1, 2, 8, 15000)});
  const std::vector<Row> g = Gains(p);
  // There are only two gains, because the ZZZ instalment matches no gain and adds none.
  ASSERT_EQ(g.size(), 2u);
  const Row& a = g[0];
  // Gain A01 takes its record 64 of status "2": a sale of 500.00 US$, rates with four decimals
  // (5.2000 and 3.8000), country code 249 and 12.34 of tax paid abroad.
  EXPECT_EQ(a.NumberOf("VALALIUS"), Cents(50000));
  EXPECT_EQ(a.NumberOf("DOLARVEN"), Decimal::FromScaled(52000, 4));
  EXPECT_EQ(a.NumberOf("DOLARAQU"), Decimal::FromScaled(38000, 4));
  EXPECT_EQ(a.TextOf("CODEXTE"), "249");
  EXPECT_EQ(a.NumberOf("IMP_PAGEX"), Cents(1234));
  // The March instalment abroad, received on day 5, fills the fields ending in 03: 400.00 US$,
  // 25.00 of tax due and 20.00 paid. April's instalment in Brazil fills REC_MES04 and IMP_DEV04.
  EXPECT_EQ(a.NumberOf("DIA_REC03"), Decimal::FromInt(5));
  EXPECT_EQ(a.NumberOf("REC_USA03"), Cents(40000));
  EXPECT_EQ(a.NumberOf("IMP_DEV03"), Cents(2500));
  EXPECT_EQ(a.NumberOf("IMP_PAG03"), Cents(2000));
  EXPECT_EQ(a.NumberOf("REC_MES04"), Cents(30000));
  EXPECT_EQ(a.NumberOf("IMP_DEV04"), Cents(1500));
  const Row& b = g[1];
  EXPECT_EQ(b.Get("VALALIUS"), nullptr);  // its record 64 is not "2"
  // Kind 3 in dollars, kind 5 not stored, others in reais.
  EXPECT_EQ(b.NumberOf("REC_USA06"), Cents(20000));
  EXPECT_EQ(b.NumberOf("VAL_USA06"), Decimal::FromScaled(52000, 4));
  EXPECT_EQ(b.NumberOf("REC_MES06"), Decimal());
  EXPECT_EQ(b.Get("DIA_REC07"), nullptr);
  EXPECT_EQ(b.NumberOf("REC_MES08"), Cents(15000));
  EXPECT_EQ(b.NumberOf("IMP_PAG08"), Cents(700));
}

TEST(GainImport, PreviousExerciseCarriesOnlyInstalmentSalesStillOpen) {
  // A previous-exercise file starts the new year with the instalment sales
  // not yet settled: a cash sale of movable goods or shares, and any sale
  // whose last instalment is dated, stays behind.
  Rec open_movable = MovableSale("B01", 1, "CARRO");
  // Position 318 set to "1" makes B01 a sale in instalments, so it carries over. B02 keeps "0" and
  // stays behind.
  open_movable.Put(318, "1");
  Rec settled_property = PropertySale("A02", 1, 100000, 0);
  // A date at position 873 is the last instalment, so A02 counts as settled.
  settled_property.Put(873, "10102018");
  TaxpayerPlan p = Convert(2019, {PropertySale("A01", 1, 100000, 0), settled_property,
                                  open_movable, MovableSale("B02", 1, "MOTO"),
                                  InstalmentBrazil("A01", 1, 1, 1)});
  const std::vector<Row> g = Gains(p);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].TextOf("REFIRPF"), "A01");
  EXPECT_EQ(g[1].TextOf("REFIRPF"), "B01");
  // Carried gains are numbered afresh, so B01 becomes gain 2.
  EXPECT_EQ(g[1].NumberOf("BEM_NRO"), Decimal::FromInt(2));
  EXPECT_EQ(g[1].NumberOf("IMPPAGO"), Decimal());  // current only
  EXPECT_EQ(g[0].Get("REC_MES01"), nullptr);      // instalments are the current year's
}

TEST(GainImport, HundredthGainIsRefused) {
  std::vector<Rec> body;
  // One hundred property sales, with references 000 to 099: the conversion must refuse them as
  // invalid.
  for (int i = 0; i < 100; ++i) {
    char ref[4];
    // For every i below 100, three digits and the terminator fit the four-byte buffer.
    std::snprintf(ref, sizeof ref, "%03d", i);
    body.push_back(PropertySale(ref, 1, 100000, 0));
  }
  Result<TaxpayerPlan> p = TryConvert(2020, body);
  EXPECT_EQ(p.status().code(), StatusCode::kInvalid);
}

TEST(GainImport, ModeTwo) {
  // Gains mode with rural data only is refused as not found, and the message names the missing
  // capital gain.
  Result<TaxpayerPlan> none =
      TryConvert(2020, {Property('0', "SITIO")}, ImportMode::kGains, {true, 1});
  EXPECT_EQ(none.status().code(), StatusCode::kNotFound);
  EXPECT_EQ(none.status().message(), core::Cp850("Esse contribuinte não tem ganho de capital"));
  Result<TaxpayerPlan> previous =
      TryConvert(2019, {PropertySale("001", 1, 100000, 0)}, ImportMode::kGains, {true, 1});
  // Gains mode refuses a previous-exercise file as invalid.
  EXPECT_EQ(previous.status().code(), StatusCode::kInvalid);
  // Gains only: the statements and the rural rows are not in the plan.
  Result<TaxpayerPlan> p =
      TryConvert(2020, {Stock(1, 100), Property('0', "SITIO"), PropertySale("001", 1, 100000, 0)},
                 ImportMode::kGains, {true, 1});
  ASSERT_TRUE(p.ok()) << p.status().ToString();
  EXPECT_EQ(Gains(*p).size(), 1u);
  // The replaced table 07 holds just the one gain: the record 40 gave no statement row.
  EXPECT_EQ(p->replace[kGainTable].size(), 1u);
  EXPECT_EQ(p->replace.count(kRuralPropertyTable), 0u);
}

TEST(GainImport, BadRecordsAreRefusedNamingTheirLine) {
  struct Case {
    const char* what;
    Rec rec;
    const char* field;
  } cases[] = {
      {"letters in an amount", PropertySale("001", 1, 100000, 0).Put(556, "12AB"), "VAL_ALI"},
      {"no such day", MovableSale("001", 1, "CARRO", "31022019"), "DATA_ALI"},
      {"month 13", Stock(1, 0).Put(14, "13"), "MONTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<TaxpayerPlan> p = TryConvert(2020, {c.rec});
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.status().message().find(c.field), std::string::npos) << p.status().message();
    EXPECT_NE(p.status().message().find("linha 3"), std::string::npos) << p.status().message();
  }
}

}  // namespace
}  // namespace dodu::import::gain_import_test
