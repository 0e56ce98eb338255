#include "gains/gain_values.h"

#include <cstdio>

namespace dodu::gains {
namespace {

int Whole(const core::Variables& row, std::string_view field) {
  return static_cast<int>(ValueNumber(row, field).ToScaled(0, core::Rounding::kTruncate));
}

std::string Two(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

std::string ValueText(const core::Variables& row, std::string_view field) {
  if (!row.Has(field) || row.Type(field) != core::ValueType::kText) return "";
  std::string v = row.Text(field);
  const size_t end = v.find_last_not_of(' ');
  v.erase(end == std::string::npos ? 0 : end + 1);
  return v;
}

Decimal ValueNumber(const core::Variables& row, std::string_view field) {
  if (!row.Has(field) || row.Type(field) != core::ValueType::kNumber) return Decimal();
  return row.Number(field);
}

Date ValueDate(const core::Variables& row, std::string_view field) {
  if (!row.Has(field) || row.Type(field) != core::ValueType::kDate) return Date();
  return row.DateOf(field);
}

char ValueFlag(const core::Variables& row, std::string_view field) {
  const std::string v = ValueText(row, field);
  const size_t first = v.find_first_not_of(' ');
  return first == std::string::npos ? ' ' : v[first];
}

Gain GainOfValues(const core::Variables& r) {
  Gain g;
  g.bem_nro = Whole(r, "BEM_NRO");
  g.rvar_nro = Whole(r, "RVAR_NRO");
  g.day_trade = ValueText(r, "DAY_TRADE");
  g.tipo_bem = Whole(r, "TIPO_BEM");
  g.bembrasil = ValueFlag(r, "BEMBRASIL");
  g.cpfalien = ValueText(r, "CPFALIEN");
  g.codnatur = Whole(r, "CODNATUR");
  g.natuoper = ValueText(r, "NATUOPER");
  g.cod_oper = Whole(r, "COD_OPER");
  g.tipopart = Whole(r, "TIPOPART");
  g.codexte = ValueText(r, "CODEXTE");
  g.nro_item = Whole(r, "NRO_ITEM");
  g.data_adq = ValueDate(r, "DATA_ADQ");
  g.data_ali = ValueDate(r, "DATA_ALI");
  g.data_par = ValueDate(r, "DATA_PAR");
  g.val_ali = ValueNumber(r, "VAL_ALI");
  g.val_corr = ValueNumber(r, "VAL_CORR");
  g.cus_atual = ValueNumber(r, "CUS_ATUAL");
  g.parcompra = ValueFlag(r, "PARCOMPRA");
  g.ven_prazo = ValueFlag(r, "VEN_PRAZO");
  g.per_tri = ValueNumber(r, "PER_TRI");
  g.gan_triv = ValueNumber(r, "GAN_TRIV");
  g.gan_trip = ValueNumber(r, "GAN_TRIP");
  g.perimp = ValueNumber(r, "PERIMP");
  g.val_imposv = ValueNumber(r, "VAL_IMPOSV");
  g.val_imposp = ValueNumber(r, "VAL_IMPOSP");
  g.imppago = ValueNumber(r, "IMPPAGO");
  g.val_naotri = ValueNumber(r, "VAL_NAOTRI");
  g.val_tribu = ValueNumber(r, "VAL_TRIBU");
  g.val_recol = ValueNumber(r, "VAL_RECOL");
  g.reducao = ValueNumber(r, "REDUCAO");
  g.fr1 = ValueNumber(r, "FR1");
  g.fr2 = ValueNumber(r, "FR2");
  g.fator1 = ValueNumber(r, "FATOR1");
  g.fator2 = ValueNumber(r, "FATOR2");
  g.peq_valor = ValueFlag(r, "PEQ_VALOR");
  g.outraven = ValueFlag(r, "OUTRAVEN");
  g.unic_imov = ValueFlag(r, "UNIC_IMOV");
  g.usu_440 = ValueFlag(r, "USU_440");
  g.usa_art31 = ValueFlag(r, "USA_ART31");
  g.val_parte = ValueNumber(r, "VAL_PARTE");
  g.perart31 = ValueNumber(r, "PERART31");
  g.vendaant = ValueFlag(r, "VENDAANT");
  g.foidife = ValueFlag(r, "FOIDIFE");
  g.val_ante = ValueNumber(r, "VAL_ANTE");
  g.val_dife = ValueNumber(r, "VAL_DIFE");
  g.imp_dife = ValueNumber(r, "IMP_DIFE");
  g.ganhoan = ValueNumber(r, "GANHOAN");
  g.corr_ante = ValueNumber(r, "CORR_ANTE");
  g.apli_ante = ValueNumber(r, "APLI_ANTE");
  g.valalius = ValueNumber(r, "VALALIUS");
  g.dolaraqu = ValueNumber(r, "DOLARAQU");
  g.dolarven = ValueNumber(r, "DOLARVEN");
  g.aqui_br = ValueNumber(r, "AQUI_BR");
  g.aqui_us = ValueNumber(r, "AQUI_US");
  g.alie_br = ValueNumber(r, "ALIE_BR");
  g.alie_us = ValueNumber(r, "ALIE_US");
  g.gcap_br = ValueNumber(r, "GCAP_BR");
  g.gcap_us = ValueNumber(r, "GCAP_US");
  g.imp_pagex = ValueNumber(r, "IMP_PAGEX");
  g.lei_11083 = ValueNumber(r, "LEI_11083");
  g.cm_ponder = ValueNumber(r, "CM_PONDER");
  g.mov_acao = ValueNumber(r, "MOV_ACAO");
  for (int m = 1; m <= 12; ++m) {
    const std::string mm = Two(m);
    GainMonth& month = g.months[m - 1];
    month.rec_mes = ValueNumber(r, "REC_MES" + mm);
    month.dia_rec = Whole(r, "DIA_REC" + mm);
    month.val_tri = ValueNumber(r, "VAL_TRI" + mm);
    month.imp_dev = ValueNumber(r, "IMP_DEV" + mm);
    month.imp_pag = ValueNumber(r, "IMP_PAG" + mm);
    month.imp_lei = ValueNumber(r, "IMP_LEI" + mm);
    month.rec_usa = ValueNumber(r, "REC_USA" + mm);
    month.val_usa = ValueNumber(r, "VAL_USA" + mm);
    month.val_cor = ValueNumber(r, "VAL_COR" + mm);
    month.val_a31 = ValueNumber(r, "VAL_A31" + mm);
  }
  return g;
}

CostRow CostRowOfValues(const core::Variables& r) {
  CostRow c;
  c.bem_nro = Whole(r, "BEM_NRO");
  c.valor_cust = ValueNumber(r, "VALOR_CUST");
  c.data_cust = ValueDate(r, "DATA_CUST");
  c.per_red = Whole(r, "PER_RED");
  c.per_red1 = ValueNumber(r, "PER_RED1");
  c.per_red2 = ValueNumber(r, "PER_RED2");
  c.per_cust = ValueNumber(r, "PER_CUST");
  c.valor_redu = ValueNumber(r, "VALOR_REDU");
  c.cust_uni = ValueNumber(r, "CUST_UNI");
  c.resul_2 = ValueNumber(r, "RESUL_2");
  c.resul_3 = ValueNumber(r, "RESUL_3");
  c.tipo_oper = Whole(r, "TIPO_OPER");
  c.mov_acao = ValueNumber(r, "MOV_ACAO");
  c.saldo_acao = ValueNumber(r, "SALDO_ACAO");
  c.cmed_coef = ValueNumber(r, "CMED_COEF");
  c.cm_ponder = ValueNumber(r, "CM_PONDER");
  return c;
}

}  // namespace dodu::gains
