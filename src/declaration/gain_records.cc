#include "declaration/gain_records.h"

#include <cstdio>
#include <string>

#include "core/variables.h"
#include "declaration/session.h"
#include "store/dbf_record.h"
#include "store/table.h"
#include "store/workarea.h"
#include "tax/income_exempt.h"

namespace dodu::declaration {
namespace {

using core::Date;
using core::Decimal;

std::string Mm(int mm) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", mm);
  return buf;
}

// Typed reads that keep the first failure, so a record converts in one pass.
class FieldReader {
 public:
  explicit FieldReader(const store::Record& r) : r_(r) {}
  Decimal Num(const std::string& f) {
    Result<Decimal> v = r_.GetNumber(f);
    if (!v.ok()) {
      Fail(v.status());
      return Decimal();
    }
    return *v;
  }
  int Int(const std::string& f) { return static_cast<int>(Num(f).ToScaled(0)); }
  std::string Text(const std::string& f) {
    Result<std::string> v = r_.GetTrimmed(f);
    if (!v.ok()) {
      Fail(v.status());
      return std::string();
    }
    return *v;
  }
  char Flag(const std::string& f) {
    Result<std::string> v = r_.GetText(f);
    if (!v.ok()) {
      Fail(v.status());
      return ' ';
    }
    return v->empty() ? ' ' : (*v)[0];
  }
  Date DateOf(const std::string& f) {
    Result<Date> v = r_.GetDate(f);
    if (!v.ok()) {
      Fail(v.status());
      return Date();
    }
    return *v;
  }
  const Status& status() const { return status_; }

 private:
  void Fail(const Status& s) {
    if (status_.ok()) status_ = s;
  }
  const store::Record& r_;
  Status status_;
};

// Typed writes that keep the first failure.
class FieldWriter {
 public:
  explicit FieldWriter(store::Record& r) : r_(r) {}
  void Num(const std::string& f, const Decimal& v) { Keep(r_.PutNumber(f, v)); }
  void Int(const std::string& f, int v) { Keep(r_.PutNumber(f, Decimal::FromInt(v))); }
  void Text(const std::string& f, const std::string& v) { Keep(r_.PutText(f, v)); }
  void Flag(const std::string& f, char v) { Keep(r_.PutText(f, std::string(1, v))); }
  void DateOf(const std::string& f, const Date& v) { Keep(r_.PutDate(f, v)); }
  const Status& status() const { return status_; }

 private:
  void Keep(Status s) {
    if (status_.ok() && !s.ok()) status_ = std::move(s);
  }
  store::Record& r_;
  Status status_;
};

// One list of the gain's fields for both directions.
template <typename Io, typename G>
void GainFields(Io& io, G& g) {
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
    const std::string m = Mm(i + 1);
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
void CostFields(Io& io, R& r) {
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

// Reading through the same field lists: each call assigns what it reads.
class ReadInto {
 public:
  explicit ReadInto(FieldReader& r) : r_(r) {}
  void Int(const std::string& f, int& v) { v = r_.Int(f); }
  void Num(const std::string& f, Decimal& v) { v = r_.Num(f); }
  void Text(const std::string& f, std::string& v) { v = r_.Text(f); }
  void Flag(const std::string& f, char& v) { v = r_.Flag(f); }
  void DateOf(const std::string& f, Date& v) { v = r_.DateOf(f); }

 private:
  FieldReader& r_;
};

class WriteFrom {
 public:
  explicit WriteFrom(FieldWriter& w) : w_(w) {}
  void Int(const std::string& f, int v) { w_.Int(f, v); }
  void Num(const std::string& f, const Decimal& v) { w_.Num(f, v); }
  void Text(const std::string& f, const std::string& v) { w_.Text(f, v); }
  void Flag(const std::string& f, char v) { w_.Flag(f, v); }
  void DateOf(const std::string& f, const Date& v) { w_.DateOf(f, v); }

 private:
  FieldWriter& w_;
};

void SetNumberIfPresent(core::Variables& vars, const char* name, const Decimal& v) {
  if (vars.Has(name) && vars.Type(name) == core::ValueType::kNumber) vars.SetNumber(name, v);
}

void SetDateIfPresent(core::Variables& vars, const char* name, const Date& v) {
  if (vars.Has(name) && vars.Type(name) == core::ValueType::kDate) vars.SetDate(name, v);
}

Date DateVar(const core::Variables& vars, const char* name) {
  if (!vars.Has(name) || vars.Type(name) != core::ValueType::kDate) return Date();
  return vars.DateOf(name);
}

bool FlagVar(const core::Variables& vars, const char* name) {
  if (!vars.Has(name) || vars.Type(name) != core::ValueType::kText) return false;
  const std::string& t = vars.Text(name);
  return !t.empty() && t[0] == 'S';
}

}  // namespace

Result<gains::Gain> GainOf(const store::Record& record) {
  gains::Gain g;
  FieldReader r(record);
  ReadInto io(r);
  GainFields(io, g);
  if (!r.status().ok()) return r.status();
  return g;
}

Status PutGain(store::Record& record, const gains::Gain& gain) {
  FieldWriter w(record);
  WriteFrom io(w);
  GainFields(io, gain);
  return w.status();
}

Result<gains::CostRow> CostRowOf(const store::Record& record) {
  gains::CostRow c;
  FieldReader r(record);
  ReadInto io(r);
  CostFields(io, c);
  if (!r.status().ok()) return r.status();
  return c;
}

Status PutCostRow(store::Record& record, const gains::CostRow& row) {
  FieldWriter w(record);
  WriteFrom io(w);
  CostFields(io, row);
  return w.status();
}

Result<GainTables> ReadGainTables(store::WorkArea* gains07, store::WorkArea* costs08) {
  GainTables out;
  if (gains07) {
    store::Table& t = gains07->table();
    DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
    for (uint32_t n = 1; n <= count; ++n) {
      DODU_ASSIGN_OR_RETURN(store::Record record, t.Read(store::RecNo{n}));
      if (record.deleted()) continue;
      DODU_ASSIGN_OR_RETURN(gains::Gain g, GainOf(record));
      out.gains.push_back(std::move(g));
    }
  }
  if (costs08) {
    store::Table& t = costs08->table();
    DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
    for (uint32_t n = 1; n <= count; ++n) {
      DODU_ASSIGN_OR_RETURN(store::Record record, t.Read(store::RecNo{n}));
      if (record.deleted()) continue;
      DODU_ASSIGN_OR_RETURN(gains::CostRow c, CostRowOf(record));
      out.costs.push_back(std::move(c));
    }
  }
  return out;
}

gains::DeclarationFacts FactsOf(const core::Variables& vars) {
  gains::DeclarationFacts f;
  f.exterior = FlagVar(vars, "EXTERIOR");
  f.final_estate = FlagVar(vars, "DECFINAL");
  f.ultresi = DateVar(vars, "ULTRESI");
  f.ultimov = DateVar(vars, "ULTIMOV");
  // The date a sale of a final estate declaration carries: the over-sharing's
  // when there is one, else the sharing's; the judicial decision's when the
  // sharing was judicial, else the deed's.
  if (f.final_estate) {
    const bool over = FlagVar(vars, "INDSOBRE") && FlagVar(vars, "INDSFIM");
    const bool judicial = FlagVar(vars, over ? "DECJUDI2" : "DECJUDI");
    if (over) {
      f.data_espo = DateVar(vars, judicial ? "DATADECIS2" : "DATALAVRA2");
      f.estate_reason = judicial ? "Data trânsito em julgado da Sobrepartilha"
                                 : "Data da Lavratura da Sobrepartilha no Cartório";
    } else {
      f.data_espo = DateVar(vars, judicial ? "DATADECIS" : "DATALAVRA");
      f.estate_reason = judicial ? "Data trânsito em julgado da partilha"
                                 : "Data da Lavratura da partilha no Cartório";
    }
  }
  return f;
}

void ApplyGainExemptParts(core::Variables& vars, const gains::GainTotals& t) {
  SetNumberIfPresent(vars, "I3_04GCPVC", t.i3_04gcpvc);
  SetNumberIfPresent(vars, "I3_04UNICC", t.i3_04unicc);
  SetNumberIfPresent(vars, "I3_04REDUC", t.i3_04reduc);
  SetNumberIfPresent(vars, "I3_04EXTRC", t.i3_04extrc);
}

void ApplyGainTotals(core::Variables& vars, const gains::GainTotals& t) {
  ApplyGainExemptParts(vars, t);
  SetNumberIfPresent(vars, "I4_02", t.i4_02);
  SetNumberIfPresent(vars, "I4_11", t.i4_11);
  SetNumberIfPresent(vars, "I4_12", t.i4_12);
  SetNumberIfPresent(vars, "I13_46", t.i13_46);
  SetNumberIfPresent(vars, "I13_48", t.i13_48);
  SetNumberIfPresent(vars, "VALFUTUR", t.valfutur);
  SetNumberIfPresent(vars, "CUSTOANO", t.custoano);
  SetNumberIfPresent(vars, "CUSTOANT", t.custoant);
  SetNumberIfPresent(vars, "ENTRADGP", t.entradgp);
  SetNumberIfPresent(vars, "ISENTNAO", t.isentnao);
  SetNumberIfPresent(vars, "TOTCORRET", t.totcorret);
  SetDateIfPresent(vars, "ULTRESI", t.ultresi);
  SetDateIfPresent(vars, "ULTIMOV", t.ultimov);
  tax::GainsExemptSums(vars);
  tax::ExemptAndExclusiveTotals(vars);
}

Result<gains::GainTotals> SessionGainTotals(DeclarationSession& session) {
  DODU_ASSIGN_OR_RETURN(GainTables tables,
                        ReadGainTables(session.WorkCopy(7), session.WorkCopy(8)));
  return gains::SOMA_NTRIB(tables.gains, tables.costs, FactsOf(session.vars()), 0);
}

Status GainTotalsOfSession(DeclarationSession& session, int edited) {
  DODU_ASSIGN_OR_RETURN(GainTables tables,
                        ReadGainTables(session.WorkCopy(7), session.WorkCopy(8)));
  const gains::GainTotals t =
      gains::SOMA_NTRIB(tables.gains, tables.costs, FactsOf(session.vars()), edited);
  ApplyGainTotals(session.vars(), t);
  return Status::Ok();
}

}  // namespace dodu::declaration
