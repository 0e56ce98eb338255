// Fixtures of the gains report's tests: a gain of the gains library (computed
// by its chain, as the gain screen leaves it) written as the table-07 row the
// print run loads, its cost rows as table-08 rows, and a declaration holding
// them, printed into a memory work file.
#ifndef DODU_TESTS_PRINT_GAIN_STATEMENT_TESTUTIL_H_
#define DODU_TESTS_PRINT_GAIN_STATEMENT_TESTUTIL_H_

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/variables.h"
#include "gains/gain.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/declaration_data.h"
#include "print/gain_statement.h"

namespace dodu::print::gain_testing {

using core::Decimal;

// Two-digit month suffix of the per-month field names: 3 gives "03", so REC_MES03; the buffer also
// holds a wider number if one is passed.
inline std::string Mm(int m) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", m);
  return buf;
}

// The table-07 row of `g` (every field the gain keeps), with `texts` for the
// fields it does not (ESPC_BEM, the address, the buyers ...).
inline core::VariableMap GainRow(const gains::Gain& g,
                                 const std::vector<std::pair<std::string, std::string>>& texts = {}) {
  core::VariableMap r;
  // Every decimal amount goes through this; whole, text, flag and date below are thin wrappers, so
  // each field is declared exactly once with a value of its own type.
  auto num = [&](const std::string& f, const Decimal& v) { r.Declare(f, core::Value(v)); };
  auto whole = [&](const std::string& f, int v) { num(f, Decimal::FromInt(v)); };
  auto text = [&](const std::string& f, const std::string& v) { r.Declare(f, core::Value(v)); };
  // A flag char becomes one-character text, so a blank flag ' ' is stored as " " rather than as an
  // empty string.
  auto flag = [&](const std::string& f, char c) { text(f, std::string(1, c)); };
  auto date = [&](const std::string& f, const core::Date& d) { r.Declare(f, core::Value(d)); };
  // The same taxpayer number GainsDeclaration declares, so the row belongs to that declaration's
  // taxpayer.
  text("CPF", "11144477735");
  // An empty CPFALIEN on the gain falls back to the taxpayer's own number.
  text("CPFALIEN", g.cpfalien.empty() ? "11144477735" : g.cpfalien);
  whole("BEM_NRO", g.bem_nro);
  whole("RVAR_NRO", g.rvar_nro);
  text("DAY_TRADE", g.day_trade);
  whole("TIPO_BEM", g.tipo_bem);
  flag("BEMBRASIL", g.bembrasil);
  whole("CODNATUR", g.codnatur);
  text("NATUOPER", g.natuoper);
  whole("COD_OPER", g.cod_oper);
  whole("TIPOPART", g.tipopart);
  text("CODEXTE", g.codexte);
  date("DATA_ADQ", g.data_adq);
  date("DATA_ALI", g.data_ali);
  date("DATA_PAR", g.data_par);
  // Each stored amount of the gain, declared under its table-07 field name in the order listed.
  for (const auto& [f, v] :
       std::vector<std::pair<const char*, Decimal>>{
           {"VAL_ALI", g.val_ali},       {"VAL_CORR", g.val_corr},     {"CUS_ATUAL", g.cus_atual},
           {"PER_TRI", g.per_tri},       {"GAN_TRIV", g.gan_triv},     {"GAN_TRIP", g.gan_trip},
           {"PERIMP", g.perimp},         {"VAL_IMPOSV", g.val_imposv}, {"VAL_IMPOSP", g.val_imposp},
           {"IMPPAGO", g.imppago},       {"VAL_NAOTRI", g.val_naotri}, {"VAL_TRIBU", g.val_tribu},
           {"VAL_RECOL", g.val_recol},   {"REDUCAO", g.reducao},       {"FR1", g.fr1},
           {"FR2", g.fr2},               {"FATOR1", g.fator1},         {"FATOR2", g.fator2},
           {"VAL_PARTE", g.val_parte},   {"PERART31", g.perart31},     {"VAL_ANTE", g.val_ante},
           {"VAL_DIFE", g.val_dife},     {"IMP_DIFE", g.imp_dife},     {"GANHOAN", g.ganhoan},
           {"VALALIUS", g.valalius},     {"DOLARAQU", g.dolaraqu},     {"DOLARVEN", g.dolarven},
           {"AQUI_BR", g.aqui_br},       {"AQUI_US", g.aqui_us},       {"ALIE_BR", g.alie_br},
           {"ALIE_US", g.alie_us},       {"GCAP_BR", g.gcap_br},       {"GCAP_US", g.gcap_us},
           {"IMP_PAGEX", g.imp_pagex},   {"LEI_11083", g.lei_11083},   {"CM_PONDER", g.cm_ponder},
           {"MOV_ACAO", g.mov_acao}}) {
    num(f, v);
  }
  flag("PARCOMPRA", g.parcompra);
  flag("VEN_PRAZO", g.ven_prazo);
  flag("PEQ_VALOR", g.peq_valor);
  flag("OUTRAVEN", g.outraven);
  flag("UNIC_IMOV", g.unic_imov);
  flag("USU_440", g.usu_440);
  flag("USA_ART31", g.usa_art31);
  flag("VENDAANT", g.vendaant);
  flag("FOIDIFE", g.foidife);
  // Months are kept 0-based on the gain but named 1-based in the row: months[4] becomes REC_MES05,
  // VAL_TRI05 and so on.
  for (int m = 1; m <= 12; ++m) {
    const gains::GainMonth& month = g.months[m - 1];
    num("REC_MES" + Mm(m), month.rec_mes);
    whole("DIA_REC" + Mm(m), month.dia_rec);
    num("VAL_TRI" + Mm(m), month.val_tri);
    num("IMP_DEV" + Mm(m), month.imp_dev);
    num("IMP_PAG" + Mm(m), month.imp_pag);
    num("IMP_LEI" + Mm(m), month.imp_lei);
    num("REC_USA" + Mm(m), month.rec_usa);
    num("VAL_USA" + Mm(m), month.val_usa);
    num("VAL_COR" + Mm(m), month.val_cor);
  }
  // The caller's texts are declared after every gain field, which is how the buyers (CPFADQ,
  // NOME_ADQ, MAISDE1, CPFNOME) and other free text reach the row.
  for (const auto& [f, v] : texts) text(f, v);
  return r;
}

// The table-08 row of one cost or movement; the integer fields PER_RED and TIPO_OPER are stored as
// decimals like the other numbers.
inline core::VariableMap CostValues(const gains::CostRow& c) {
  core::VariableMap r;
  auto num = [&](const char* f, const Decimal& v) { r.Declare(f, core::Value(v)); };
  num("BEM_NRO", Decimal::FromInt(c.bem_nro));
  num("VALOR_CUST", c.valor_cust);
  r.Declare("DATA_CUST", core::Value(c.data_cust));
  num("PER_RED", Decimal::FromInt(c.per_red));
  num("PER_RED1", c.per_red1);
  num("PER_RED2", c.per_red2);
  num("PER_CUST", c.per_cust);
  num("VALOR_REDU", c.valor_redu);
  num("CUST_UNI", c.cust_uni);
  num("RESUL_2", c.resul_2);
  num("RESUL_3", c.resul_3);
  num("TIPO_OPER", Decimal::FromInt(c.tipo_oper));
  num("MOV_ACAO", c.mov_acao);
  num("CM_PONDER", c.cm_ponder);
  return r;
}

// A declaration of "ANA MARIA SOUZA" printed for one taxpayer (QUECON 1).
inline DeclarationData GainsDeclaration() {
  // CPF matches the one GainRow writes, QUECON 1 marks a single taxpayer, and LIN_DIV1 is the
  // 79-dash separator that the buyers test expects after the last buyer row.
  DeclarationData d;
  d.vars.Declare("CPF", core::Value(std::string("11144477735")));
  d.vars.Declare("NOMECONTR", core::Value(std::string("ANA MARIA SOUZA")));
  d.vars.Declare("QUECON", core::Value(Decimal::FromInt(1)));
  d.vars.Declare("LIN_DIV1", core::Value(std::string(79, '-')));
  return d;
}

inline void AddGain(DeclarationData& d, const gains::Gain& g,
                    const std::vector<gains::CostRow>& costs = {},
                    const std::vector<std::pair<std::string, std::string>>& texts = {}) {
  // Appends the gain's table-07 row.
  d.tables[7].push_back(GainRow(g, texts));
  for (const gains::CostRow& c : costs) {
    // Only the cost rows of this gain's number are kept, so a cost list shared by several gains,
    // as in the six-gain fixture, can be passed to each call.
    if (c.bem_nro == g.bem_nro) d.tables[8].push_back(CostValues(c));
  }
}

// The work file of what `print` writes into a fresh output.
template <typename F>
std::string PrintedBytes(F print) {
  // A fresh memory environment for each call, so no output of an earlier print is read back.
  platform::MemoryEnv env;
  EXPECT_TRUE(env.CreateDir("/w").ok());
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  EXPECT_TRUE(out.ok());
  print(**out);
  // The output is closed before the file is read, so everything it wrote is in the bytes returned.
  EXPECT_TRUE((*out)->Close().ok());
  return *platform::ReadWholeFile(env, "/w/NAO-DOS.TXT");
}

// The options of the tests: the country names of two codes.
inline GainStatementOptions TestOptions() {
  GainStatementOptions o;
  // Only code "249" has a country name; any other code yields an empty name.
  o.country_name = [](const std::string& code) -> std::string {
    if (code == "249") return "ESTADOS UNIDOS";
    return "";
  };
  return o;
}

}  // namespace dodu::print::gain_testing

#endif  // DODU_TESTS_PRINT_GAIN_STATEMENT_TESTUTIL_H_
