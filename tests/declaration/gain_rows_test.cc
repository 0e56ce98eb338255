// A table-07 or table-08 row read by the three paths that turn it into the
// gains library's record: the declaration's work copies (GainOf, CostRowOf),
// the print run's variables (GainOfValues) and the hand-over's rows
// (GainOfRow). Whatever padding a record carries, the three give one record.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "declaration/gain_records.h"
#include "declaration/record_fields.h"
#include "declaration/testutil.h"
#include "gains/gain_chain.h"
#include "gains/gain_fields.h"
#include "gains/gain_values.h"
#include "handover/internal/gains.h"
#include "handover/snapshot.h"
#include "store/catalogue.h"
#include "store/dbf_record.h"

namespace dodu::declaration {
namespace gain_rows_test {

using core::Date;
using core::Decimal;

// Every field of a gain or cost row as text, by name, so that two readings
// compare in one assertion that names the fields they disagree on.
class RowDescription {
 public:
  void Int(const std::string& f, int v) { out[f] = std::to_string(v); }
  void Num(const std::string& f, const Decimal& v) { out[f] = v.ToString(); }
  void Text(const std::string& f, const std::string& v) { out[f] = "'" + v + "'"; }
  void Flag(const std::string& f, char v) { out[f] = std::string("'") + v + "'"; }
  void DateOf(const std::string& f, const Date& v) { out[f] = v.IsBlank() ? "blank" : v.Dtos(); }
  std::map<std::string, std::string> out;
};

std::map<std::string, std::string> DescribeGain(const gains::Gain& g) {
  RowDescription d;
  gains::GainFieldList(d, g);
  return d.out;
}

std::map<std::string, std::string> DescribeCost(const gains::CostRow& c) {
  RowDescription d;
  gains::CostFieldList(d, c);
  return d.out;
}

// The fields two readings disagree on: "FIELD: a | b".
std::vector<std::string> Disagreements(const std::map<std::string, std::string>& a,
                                       const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [field, value] : a) {
    auto it = b.find(field);
    const std::string other = it == b.end() ? "(none)" : it->second;
    if (other != value) out.push_back(field + ": " + value + " | " + other);
  }
  return out;
}

store::Record BlankRowOf(int table) {
  auto layout = std::make_shared<const store::RecordLayout>(
      *store::RecordLayout::Make(store::FindTable(table)->layout));
  return store::Record::Blank(std::move(layout));
}

// A field's bytes, padded with `pad` to the field's length.
std::string Padded(const store::Record& r, const std::string& field, std::string text, char pad) {
  text.resize(static_cast<size_t>(r.layout().Find(field)->spec.length), pad);
  return text;
}

struct PaddedFieldCase {
  int table;
  std::string field;
  std::string text;  // the field's start, padded with `pad` to its length
  char pad;
  std::string reading;  // as RowDescription writes the field
};

// Fault: the three readers trimmed differently. The hand-over kept NATUOPER
// blank padded and cut the leading blanks of CPFALIEN, CODEXTE and DAY_TRADE,
// which the other two keep; none of them took a NUL as padding, so a text or
// flag filled with NULs read as text (CODEXTE "\0\0\0" a country) although a
// number or date of NULs reads empty.
TEST(GainRowReadersTest, EveryPathReadsAPaddedFieldAlike) {
  const std::vector<PaddedFieldCase> cases = {
      {7, "NATUOPER", "Venda", ' ', "'Venda'"},
      {7, "NATUOPER", "Permuta", '\0', "'Permuta'"},
      {7, "NATUOPER", " Venda", ' ', "' Venda'"},
      {7, "CPFALIEN", " 1234567890", ' ', "' 1234567890'"},
      {7, "CPFALIEN", "123456789", '\0', "'123456789'"},
      {7, "CODEXTE", "", '\0', "''"},
      {7, "CODEXTE", " 24", ' ', "' 24'"},
      {7, "CODEXTE", "249", ' ', "'249'"},
      {7, "DAY_TRADE", "", '\0', "''"},
      {7, "BEMBRASIL", "", '\0', "' '"},
      {7, "VEN_PRAZO", "S", ' ', "'S'"},
      {7, "PEQ_VALOR", "", ' ', "' '"},
      {7, "DATA_PAR", "", ' ', "blank"},
      {7, "DATA_PAR", "", '\0', "blank"},
      {7, "DATA_ALI", "20190615", ' ', "20190615"},
      {7, "VAL_ALI", "", '\0', "0"},
      {7, "VAL_ALI", "  1234.50", ' ', "1234.5"},
      {7, "DIA_REC03", " 5", ' ', "5"},
      {7, "BEM_NRO", "", '\0', "0"},
      {8, "DATA_CUST", "", '\0', "blank"},
      {8, "VALOR_CUST", "   800.00", ' ', "800"},
      {8, "TIPO_OPER", "", ' ', "0"},
  };
  for (const PaddedFieldCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " " + c.field + " \"" + c.text + "\" pad " +
                 std::to_string(static_cast<int>(c.pad)));
    store::Record r = BlankRowOf(c.table);
    D_ASSERT_OK(r.PutRaw(c.field, Padded(r, c.field, c.text, c.pad)));
    Result<core::VariableMap> vars = RecordVariables(r);
    D_ASSERT_OK(vars.status());
    Result<handover::Row> row = handover::Row::FromRecord(r);
    D_ASSERT_OK(row.status());

    std::map<std::string, std::string> session, printed, handed_over;
    if (c.table == 7) {
      Result<gains::Gain> g = GainOf(r);
      D_ASSERT_OK(g.status());
      session = DescribeGain(*g);
      printed = DescribeGain(gains::GainOfValues(*vars));
      handed_over = DescribeGain(handover::internal::GainOfRow(*row));
    } else {
      Result<gains::CostRow> cost = CostRowOf(r);
      D_ASSERT_OK(cost.status());
      session = DescribeCost(*cost);
      printed = DescribeCost(gains::CostRowOfValues(*vars));
      handed_over = DescribeCost(handover::internal::CostOfRow(*row));
    }
    EXPECT_EQ(session[c.field], c.reading);
    EXPECT_EQ(Disagreements(session, printed), std::vector<std::string>{});
    EXPECT_EQ(Disagreements(session, handed_over), std::vector<std::string>{});
  }
}

// Fault: a CODEXTE filled with NULs read as a country, so the tax paid abroad
// on an asset abroad with no country named was still taken off the tax due
// (VAL_IMPOSP 14,000.00 instead of 15,000.00) when the gain was computed from
// its record.
TEST(GainRowReadersTest, NulFilledCountryTakesNoTaxPaidAbroadOff) {
  gains::Gain sale;
  sale.bem_nro = 1;
  sale.tipo_bem = gains::kMovable;
  sale.bembrasil = 'N';
  sale.data_ali = *Date::FromYmd(2019, 5, 20);
  sale.aqui_br = *Decimal::Parse("10000");
  sale.aqui_us = *Decimal::Parse("30000");
  sale.dolaraqu = *Decimal::Parse("2");
  sale.valalius = *Decimal::Parse("60000");
  sale.dolarven = *Decimal::Parse("4");
  sale.imp_pagex = *Decimal::Parse("1000");
  store::Record r = BlankRowOf(7);
  D_ASSERT_OK(PutGain(r, sale));
  D_ASSERT_OK(r.PutRaw("CODEXTE", std::string(3, '\0')));

  Result<gains::Gain> g = GainOf(r);
  D_ASSERT_OK(g.status());
  std::vector<gains::CostRow> costs;
  (void)gains::CALC_LUCRO(*g, costs, gains::DeclarationFacts{});
  EXPECT_EQ(g->imp_pagex, Decimal());
  EXPECT_EQ(g->val_imposp, *Decimal::Parse("15000"));
}

// A record the reader cannot take whole is refused with the record's own
// status, never read in part.
TEST(GainRowReadersTest, ADamagedNumberRefusesTheRecord) {
  store::Record r = BlankRowOf(7);
  D_ASSERT_OK(r.PutRaw("VAL_ALI", Padded(r, "VAL_ALI", "12a", ' ')));
  EXPECT_EQ(GainOf(r).status().code(), StatusCode::kCorrupt);
}

}  // namespace gain_rows_test
}  // namespace dodu::declaration
