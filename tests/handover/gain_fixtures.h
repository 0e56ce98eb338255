// Declarations with capital gains for the gcap section's golden files: the
// rows of tables 07 and 08 as the gain screen stores them, and beside each the
// values the statement derives from them, worked by hand.
#ifndef DODU_TESTS_HANDOVER_GAIN_FIXTURES_H_
#define DODU_TESTS_HANDOVER_GAIN_FIXTURES_H_

#include "handover/declaration_fixtures.h"

namespace dodu::handover::testing {

// A house bought on 10/05/2010 for 200.000,00 and sold on 15/03/2019 for
// 500.000,00 less 10.000,00 brokerage, at once.
//   R1 = 500.000 - 200.000 - 10.000 = 290.000,00
//   FR1 0,1: FATOR1 29.000,00 (R3 261.000,00); FR2 0,2: FATOR2 52.200,00
//   R4 = R5 = 208.800,00; tax 15 % = 31.320,00
//   net sale 490.000,00; cost share 200.000/490.000 = 0,40816327
inline Row HouseSale() {
  return R().Text("CPF", "22222222303")
      .Num("BEM_NRO", "1")
      .Num("TIPO_BEM", "1")
      .Text("CPFALIEN", "22222222303")
      .Num("CODNATUR", "1")
      .Text("ESPC_BEM", "Casa na Rua das Flores")
      .Text("RUAIMO", "Rua")
      .Text("ENDEIMO", "das Flores")
      .Text("NUMIMO", "10")
      .Text("BAIRIMO", "Centro")
      .Text("CEPIMO", "01024900")
      .Text("MUNICIMO", "Sao Paulo")
      .Text("UFIMO", "SP")
      .Day("DATA_ADQ", Day(2010, 5, 10))
      .Day("DATA_ALI", Day(2019, 3, 15))
      .Num("VAL_ALI", "500000")
      .Num("CUS_ATUAL", "200000")
      .Num("VAL_CORR", "10000")
      .Text("PARCOMPRA", "N")
      .Text("VEN_PRAZO", "N")
      .Text("VENDAANT", "N")
      .Text("MAISDE1", "N")
      .Text("CPFADQ", "33333333414")
      .Text("NOME_ADQ", "Jo\x84o Comprador")
      .Num("FR1", "0.1")
      .Num("FR2", "0.2")
      .Num("FATOR1", "29000")
      .Num("FATOR2", "52200")
      .Num("PER_TRI", "42.612245")
      .Num("GAN_TRIV", "208800")
      .Num("PERIMP", "15")
      .Num("VAL_IMPOSV", "31320")
      .Num("VAL_IMPOSP", "31320")
      .Num("VAL_TRIBU", "208800")
      .Num("VAL_RECOL", "500000")
      .Num("VAL_TRI03", "208800")
      .Num("IMP_DEV03", "31320")
      .Num("VAL_COR03", "10000");
}
inline Row HouseCost() {
  return R().Text("CPF", "22222222303")
      .Num("BEM_NRO", "1")
      .Num("VALOR_CUST", "200000")
      .Day("DATA_CUST", Day(2010, 5, 10))
      .Num("PER_RED1", "0.1")
      .Num("PER_RED2", "0.2")
      .Num("PER_CUST", "100")
      .Num("CUST_UNI", "290000");
}

inline Fixture WithGains(std::vector<Row> gains, std::vector<Row> costs = {}) {
  Fixture f{BaseVars(), BaseSnapshot(), {}};
  f.in.rows[Schedule::kGains] = std::move(gains);
  f.in.rows[Schedule::kGainCosts] = std::move(costs);
  return f;
}

// Only a row of the variable-income statement: the whole frame, all zero.
inline Fixture VariableIncomeOnly() {
  return WithGains({R().Num("BEM_NRO", "0").Num("RVAR_NRO", "1").Num("TIPO_BEM", "4")});
}

inline Fixture PropertyAtOnce() { return WithGains({HouseSale()}, {HouseCost()}); }

// A boat (in Brazil, registered) bought for 50.000,00 and sold for 80.000,00
// on 20/06/2019, at once: gain 30.000,00, tax 4.500,00.
inline Row BoatSale() {
  return R().Num("BEM_NRO", "2")
      .Num("TIPO_BEM", "2")
      .Text("BEMBRASIL", "S")
      .Text("SUJREG", "S")
      .Text("CPFALIEN", "22222222303")
      .Num("CODNATUR", "1")
      .Text("ESPC_BEM", "Lancha")
      .Day("DATA_ADQ", Day(2015, 2, 1))
      .Day("DATA_ALI", Day(2019, 6, 20))
      .Num("VAL_ALI", "80000")
      .Num("CUS_ATUAL", "50000")
      .Text("VEN_PRAZO", "N")
      .Text("VENDAANT", "N")
      .Text("CPFADQ", "44444444525")
      .Text("NOME_ADQ", "Artur")
      .Num("GAN_TRIV", "30000")
      .Num("PERIMP", "15")
      .Num("VAL_IMPOSV", "4500")
      .Num("VAL_IMPOSP", "4500")
      .Num("VAL_TRIBU", "30000");
}
inline Fixture MovableAtOnce() { return WithGains({BoatSale()}); }

// The taxpayer's only property, sold for 300.000,00 (cost 100.000,00): R1
// 200.000,00, FR2 0,1 gives 20.000,00, R4 180.000,00, all exempt (R5 0).
inline Fixture SolePropertySale() {
  return WithGains({HouseSale()
                        .Num("VAL_ALI", "300000")
                        .Num("CUS_ATUAL", "100000")
                        .Num("VAL_CORR", "0")
                        .Text("USU_440", "N")
                        .Text("UNIC_IMOV", "S")
                        .Num("FR1", "0")
                        .Num("FR2", "0.1")
                        .Num("FATOR1", "0")
                        .Num("FATOR2", "20000")
                        .Num("PER_TRI", "0")
                        .Num("GAN_TRIV", "0")
                        .Num("PERIMP", "0")
                        .Num("VAL_IMPOSV", "0")
                        .Num("VAL_IMPOSP", "0")
                        .Num("VAL_TRIBU", "0")
                        .Num("VAL_NAOTRI", "180000")
                        .Num("VAL_RECOL", "300000")
                        .Num("VAL_TRI03", "0")
                        .Num("IMP_DEV03", "0")
                        .Num("VAL_COR03", "0")},
                   {HouseCost().Num("VALOR_CUST", "100000").Num("PER_RED1", "0").Num(
                       "PER_RED2", "0.1")});
}

// The house sale of a taxpayer living in the United States: no questions.
inline Fixture TaxpayerAbroad() {
  Fixture f = PropertyAtOnce();
  f.vars.T("EBRASIL", "N").T("EXTERIOR", "S").T("CODPAIS", "249");
  return f;
}

// A plot sold for 30.000,00 (cost 20.000,00): small value, R4 10.000,00 exempt.
inline Fixture SmallProperty() {
  return WithGains({HouseSale()
                        .Num("VAL_ALI", "30000")
                        .Num("CUS_ATUAL", "20000")
                        .Num("VAL_CORR", "0")
                        .Text("PEQ_VALOR", "S")
                        .Num("FR1", "0")
                        .Num("FR2", "0")
                        .Num("FATOR1", "0")
                        .Num("FATOR2", "0")
                        .Num("PER_TRI", "0")
                        .Num("GAN_TRIV", "0")
                        .Num("PERIMP", "0")
                        .Num("VAL_IMPOSV", "0")
                        .Num("VAL_IMPOSP", "0")
                        .Num("VAL_TRIBU", "0")
                        .Num("VAL_NAOTRI", "10000")
                        .Num("VAL_RECOL", "30000")
                        .Num("VAL_TRI03", "0")
                        .Num("IMP_DEV03", "0")
                        .Num("VAL_COR03", "0")},
                   {HouseCost().Num("VALOR_CUST", "20000").Num("PER_RED1", "0").Num("PER_RED2",
                                                                                    "0")});
}

// A final estate declaration, with the judicial decision of 02/09/2019 or without.
inline Fixture EstateSale(bool judicial) {
  Fixture f = PropertyAtOnce();
  f.vars.T("DECFINAL", "S").T("DECJUDI", judicial ? "S" : "N").D("DATADECIS", 2019, 9, 2);
  return f;
}

// A flat sold for 300.000,00 (cost 150.000,00; the taxpayer has other
// property) in three instalments of 100.000,00: 10/03, April without a day,
// 15/05 (the last). R1 150.000,00, no reductions, taxable 50 %.
//   each month: net 100.000,00, cost share 0,5: cost 50.000,00, R1..R5 50.000,00,
//   taxable 50.000,00, tax 7.500,00 (paid)
//   list totals: cost 150.000,00, gain 150.000,00, taxable 150.000,00,
//   tax 22.500,00, paid 22.500,00, received 300.000,00
inline Fixture PropertyInInstalments() {
  Row r = HouseSale()
              .Num("BEM_NRO", "3")
              .Text("ESPC_BEM", "Apartamento 12")
              .Num("VAL_ALI", "300000")
              .Num("CUS_ATUAL", "150000")
              .Num("VAL_CORR", "0")
              .Text("VEN_PRAZO", "S")
              .Day("DATA_PAR", Day(2019, 5, 15))
              .Num("FR1", "0")
              .Num("FR2", "0")
              .Num("FATOR1", "0")
              .Num("FATOR2", "0")
              .Num("PER_TRI", "50")
              .Num("GAN_TRIV", "150000")
              .Num("VAL_IMPOSV", "22500")
              .Num("VAL_IMPOSP", "22500")
              .Num("IMPPAGO", "22500")
              .Num("VAL_TRIBU", "150000")
              .Num("VAL_RECOL", "300000")
              .Num("VAL_TRI03", "0")
              .Num("IMP_DEV03", "0")
              .Num("VAL_COR03", "0");
  const struct {
    const char* mm;
    const char* day;
  } months[] = {{"03", "10"}, {"04", "0"}, {"05", "15"}};
  for (const auto& m : months) {
    const std::string mm = m.mm;
    r.Num("REC_MES" + mm, "100000")
        .Num("DIA_REC" + mm, m.day)
        .Num("VAL_TRI" + mm, "50000")
        .Num("IMP_DEV" + mm, "7500")
        .Num("IMP_PAG" + mm, "7500");
  }
  return WithGains({r}, {HouseCost()
                             .Num("BEM_NRO", "3")
                             .Num("VALOR_CUST", "150000")
                             .Num("PER_RED1", "0")
                             .Num("PER_RED2", "0")});
}

// A flat in Miami bought for US$ 40.000 (10.000 from Brazilian money at 2,0;
// 30.000 from money earned abroad) and sold for US$ 60.000 at 4,0, received in
// June (US$ 30.000 at 4,0) and August (US$ 30.000 at 4,2; US$ 1.000,00 of tax
// paid there).
//   share from Brazil 25 %: net sale BR 15.000, US 45.000; US gain 15.000;
//   BR part in R$ 60.000,00, its cost 20.000,00
//   each month: received share 0,5: cost US 15.000, BR 5.000 (R$ 10.000,00);
//   US gain 22.500 - 15.000 = 7.500;
//   June: BR gain 7.500 x 4,0 - 10.000 = 20.000,00, US 30.000,00, taxable 50.000,00
//   August: 7.500 x 4,2 - 10.000 = 21.500,00, US 31.500,00, taxable 53.000,00
//   tax 7.500,00 + 7.950,00 = 15.450,00; the last month's 7.950,00 is the balance
inline Fixture MovableAbroadInInstalments() {
  Row r = R().Num("BEM_NRO", "4")
              .Num("TIPO_BEM", "2")
              .Text("BEMBRASIL", "N")
              .Text("CPFALIEN", "22222222303")
              .Num("CODNATUR", "1")
              .Text("CODEXTE", "249")
              .Text("ESPC_BEM", "Flat em Miami")
              .Day("DATA_ADQ", Day(2012, 1, 20))
              .Day("DATA_ALI", Day(2019, 6, 5))
              .Day("DATA_PAR", Day(2019, 8, 20))
              .Text("VEN_PRAZO", "S")
              .Text("VENDAANT", "N")
              .Num("AQUI_BR", "10000")
              .Num("AQUI_US", "30000")
              .Num("DOLARAQU", "2")
              .Num("DOLARVEN", "4")
              .Num("VALALIUS", "60000")
              .Num("VAL_RECUS", "60000")
              .Num("GCAP_BR", "41500")
              .Num("GCAP_US", "61500")
              .Num("GAN_TRIV", "103000")
              .Num("PERIMP", "15")
              .Num("VAL_IMPOSV", "15450")
              .Num("VAL_IMPOSP", "15450")
              .Num("IMPPAGO", "14450")
              .Num("IMP_PAGEX", "1000")
              .Num("VAL_TRIBU", "103000")
              .Num("VAL_RECOL", "246000")
              .Num("REC_MES06", "120000")
              .Num("DIA_REC06", "5")
              .Num("REC_USA06", "30000")
              .Num("VAL_USA06", "4")
              .Num("VAL_TRI06", "50000")
              .Num("IMP_DEV06", "7500")
              .Num("IMP_PAG06", "7500")
              .Num("REC_MES08", "126000")
              .Num("DIA_REC08", "20")
              .Num("REC_USA08", "30000")
              .Num("VAL_USA08", "4.2")
              .Num("VAL_TRI08", "53000")
              .Num("IMP_DEV08", "7950")
              .Num("IMP_PAG08", "6950")
              .Num("IMP_LEI08", "1000");
  return WithGains({r});
}

// 150 shares of Cia Exemplo (100 held at the start for 20.000,00, 50 bought
// for 10.000,00) sold for 50.000,00: cost 30.000,00, 200,00 a share; gain
// 20.000,00, tax 3.000,00 of which 2,50 withheld; paid 2.997,50.
inline Fixture SharesWithWithheldTax() {
  Row r = R().Num("BEM_NRO", "5")
              .Num("TIPO_BEM", "3")
              .Text("CPFALIEN", "22222222303")
              .Text("NATUOPER", "Acoes - Cia Exemplo")
              .Num("CODNATUR", "1")
              .Num("COD_OPER", "1")
              .Text("CGC_SOCIE", "12345678000195")
              .Text("CID_SOCIE", "Sao Paulo")
              .Text("EST_SOCIE", "SP")
              .Text("ESPC_BEM", "Cia Exemplo SA")
              .Day("DATA_ALI", Day(2019, 7, 1))
              .Text("VEN_PRAZO", "N")
              .Text("VENDAANT", "N")
              .Text("CPFADQ", "12345678000195")
              .Text("NOME_ADQ", "Corretora")
              .Num("VAL_ALI", "50000")
              .Num("CUS_ATUAL", "30000")
              .Num("GAN_TRIV", "20000")
              .Num("PERIMP", "15")
              .Num("VAL_IMPOSV", "3000")
              .Num("VAL_IMPOSP", "3000")
              .Num("VAL_TRIBU", "20000")
              .Num("LEI_11083", "2.50")
              .Num("IMPPAGO", "2997.50");
  auto move = [](const char* type, const char* qty, const char* value) {
    return R().Num("BEM_NRO", "5").Num("TIPO_OPER", type).Num("MOV_ACAO", qty).Num("VALOR_CUST",
                                                                                   value);
  };
  return WithGains({r}, {move("1", "100", "20000").Num("TIPO_ACAO", "1"),
                         move("2", "50", "10000"), move("3", "150", "0")});
}

// US$ 1.000 held at the start (R$ 3.500,00), US$ 1.000 bought on 10/04 for
// R$ 4.500,00 (average 4,0), two sales of US$ 1.000 on 10/06 and 10/09 for
// R$ 9.000,00 in all: each sale 4.500,00 against a cost of 4.000,00, gain
// 500,00; balance 8.000,00 -> 4.000,00 -> 0,00; stock 2.000 -> 1.000 -> 0.
inline Fixture CurrencySales() {
  Row r = R().Num("BEM_NRO", "6")
              .Num("TIPO_BEM", "5")
              .Text("CPFALIEN", "22222222303")
              .Text("ESPC_BEM", "Dolar (Estados Unidos)")
              .Text("CPFADQ", "12345678000195")
              .Text("NOME_ADQ", "Casa de C\x83mbio")
              .Num("VAL_ALI", "9000")
              .Num("VAL_TRIBU", "1000")
              .Num("GAN_TRIV", "1000")
              .Num("PERIMP", "15")
              .Num("VAL_IMPOSV", "150");
  auto move = [](const char* type, int month, const char* qty, const char* value,
                 const char* held, const char* cost, const char* average) {
    return R().Num("BEM_NRO", "6")
        .Num("TIPO_OPER", type)
        .Day("DATA_CUST", Day(2019, month, 10))
        .Num("MOV_ACAO", qty)
        .Num("VALOR_CUST", value)
        .Num("SALDO_ACAO", held)
        .Num("CMED_COEF", cost)
        .Num("CM_PONDER", average);
  };
  return WithGains({r}, {move("1", 1, "1000", "3500", "1000", "3500", "3.5"),
                         move("2", 4, "1000", "4500", "2000", "8000", "4"),
                         move("3", 6, "1000", "0", "1000", "4000", "4"),
                         move("3", 9, "1000", "0", "0", "0", "4")});
}

}  // namespace dodu::handover::testing

#endif  // DODU_TESTS_HANDOVER_GAIN_FIXTURES_H_
