// The fields of a table-07 row and of a table-08 row, listed once for every
// reader and writer of them: `io` is called once per field with the field's
// name and the member that holds it, so one list serves reading (a non-const
// record) and writing (a const one). The calls are
//   io.Int(name, int&)      a whole number
//   io.Num(name, Decimal&)  a number
//   io.Text(name, string&)  a text the record keeps
//   io.Flag(name, char&)    a one-letter answer ('S', 'N', blank)
//   io.DateOf(name, Date&)  a date
#ifndef DODU_GAINS_GAIN_FIELDS_H_
#define DODU_GAINS_GAIN_FIELDS_H_

#include <cstdio>
#include <string>

#include "gains/gain.h"

namespace dodu::gains {

// "01" .. "12", the month suffix of the instalment grid's fields.
inline std::string MonthSuffix(int month) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", month);
  return buf;
}

template <typename Io, typename G>
void GainFieldList(Io& io, G& g) {
  io.Int("BEM_NRO", g.bem_nro);
  io.Int("RVAR_NRO", g.rvar_nro);
  io.Text("DAY_TRADE", g.day_trade);
  io.Int("TIPO_BEM", g.tipo_bem);
  io.Flag("BEMBRASIL", g.bembrasil);
  io.Text("CPFALIEN", g.cpfalien);
  io.Int("CODNATUR", g.codnatur);
  io.Text("NATUOPER", g.natuoper);
  io.Int("COD_OPER", g.cod_oper);
  io.Int("TIPOPART", g.tipopart);
  io.Text("CODEXTE", g.codexte);
  io.Int("NRO_ITEM", g.nro_item);
  io.DateOf("DATA_ADQ", g.data_adq);
  io.DateOf("DATA_ALI", g.data_ali);
  io.DateOf("DATA_PAR", g.data_par);
  io.Num("VAL_ALI", g.val_ali);
  io.Num("VAL_CORR", g.val_corr);
  io.Num("CUS_ATUAL", g.cus_atual);
  io.Flag("PARCOMPRA", g.parcompra);
  io.Flag("VEN_PRAZO", g.ven_prazo);
  io.Num("PER_TRI", g.per_tri);
  io.Num("GAN_TRIV", g.gan_triv);
  io.Num("GAN_TRIP", g.gan_trip);
  io.Num("PERIMP", g.perimp);
  io.Num("VAL_IMPOSV", g.val_imposv);
  io.Num("VAL_IMPOSP", g.val_imposp);
  io.Num("IMPPAGO", g.imppago);
  io.Num("VAL_NAOTRI", g.val_naotri);
  io.Num("VAL_TRIBU", g.val_tribu);
  io.Num("VAL_RECOL", g.val_recol);
  io.Num("REDUCAO", g.reducao);
  io.Num("FR1", g.fr1);
  io.Num("FR2", g.fr2);
  io.Num("FATOR1", g.fator1);
  io.Num("FATOR2", g.fator2);
  io.Flag("PEQ_VALOR", g.peq_valor);
  io.Flag("OUTRAVEN", g.outraven);
  io.Flag("UNIC_IMOV", g.unic_imov);
  io.Flag("USU_440", g.usu_440);
  io.Flag("USA_ART31", g.usa_art31);
  io.Num("VAL_PARTE", g.val_parte);
  io.Num("PERART31", g.perart31);
  io.Flag("VENDAANT", g.vendaant);
  io.Flag("FOIDIFE", g.foidife);
  io.Num("VAL_ANTE", g.val_ante);
  io.Num("VAL_DIFE", g.val_dife);
  io.Num("IMP_DIFE", g.imp_dife);
  io.Num("GANHOAN", g.ganhoan);
  io.Num("CORR_ANTE", g.corr_ante);
  io.Num("APLI_ANTE", g.apli_ante);
  io.Num("VALALIUS", g.valalius);
  io.Num("DOLARAQU", g.dolaraqu);
  io.Num("DOLARVEN", g.dolarven);
  io.Num("AQUI_BR", g.aqui_br);
  io.Num("AQUI_US", g.aqui_us);
  io.Num("ALIE_BR", g.alie_br);
  io.Num("ALIE_US", g.alie_us);
  io.Num("GCAP_BR", g.gcap_br);
  io.Num("GCAP_US", g.gcap_us);
  io.Num("IMP_PAGEX", g.imp_pagex);
  io.Num("LEI_11083", g.lei_11083);
  io.Num("CM_PONDER", g.cm_ponder);
  io.Num("MOV_ACAO", g.mov_acao);
  for (int i = 0; i < 12; ++i) {
    const std::string m = MonthSuffix(i + 1);
    auto& month = g.months[i];
    io.Num("REC_MES" + m, month.rec_mes);
    io.Int("DIA_REC" + m, month.dia_rec);
    io.Num("VAL_TRI" + m, month.val_tri);
    io.Num("IMP_DEV" + m, month.imp_dev);
    io.Num("IMP_PAG" + m, month.imp_pag);
    io.Num("IMP_LEI" + m, month.imp_lei);
    io.Num("REC_USA" + m, month.rec_usa);
    io.Num("VAL_USA" + m, month.val_usa);
    io.Num("VAL_COR" + m, month.val_cor);
    io.Num("VAL_A31" + m, month.val_a31);
  }
}

template <typename Io, typename R>
void CostFieldList(Io& io, R& r) {
  io.Int("BEM_NRO", r.bem_nro);
  io.Num("VALOR_CUST", r.valor_cust);
  io.DateOf("DATA_CUST", r.data_cust);
  io.Int("PER_RED", r.per_red);
  io.Num("PER_RED1", r.per_red1);
  io.Num("PER_RED2", r.per_red2);
  io.Num("PER_CUST", r.per_cust);
  io.Num("VALOR_REDU", r.valor_redu);
  io.Num("CUST_UNI", r.cust_uni);
  io.Num("RESUL_2", r.resul_2);
  io.Num("RESUL_3", r.resul_3);
  io.Int("TIPO_OPER", r.tipo_oper);
  io.Num("MOV_ACAO", r.mov_acao);
  io.Num("SALDO_ACAO", r.saldo_acao);
  io.Num("CMED_COEF", r.cmed_coef);
  io.Num("CM_PONDER", r.cm_ponder);
}

}  // namespace dodu::gains

#endif  // DODU_GAINS_GAIN_FIELDS_H_
