/*
 * Turns table-07 and table-08 records into the gains library's Gain and CostRow values and back,
 * and writes the computed gain totals into the declaration variables. Reading goes through
 * StrictRecordSource, which the library's field reader calls once per field; the first getter that
 * fails is kept and the whole record is refused. Writing goes through FieldWriter, which the
 * library's field list drives with typed puts. ReadGainTables collects the live rows of both work
 * copies, FactsOf pulls the declaration's flags and dates, and SOMA_NTRIB over both yields totals
 * that ApplyGainTotals puts only into variables that exist.
 */
#include "declaration/gain_records.h"

#include <functional>
#include <optional>
#include <string>

#include "core/variables.h"
#include "declaration/internal/values.h"
#include "declaration/session.h"
#include "gains/gain_fields.h"
#include "gains/gain_values.h"
#include "store/dbf_record.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/workarea.h"
#include "tax/income_exempt.h"

namespace dodu::declaration {
namespace {

using core::Date;
using core::Decimal;
using internal::SetNumberIfPresent;

// A record's fields for the gains library's reader, through the record's typed
// getters: the first field missing, of another type or unreadable is kept
// (kNotFound, kInvalid, kCorrupt) and the record is then refused whole.
class StrictRecordSource {
 public:
  explicit StrictRecordSource(const store::Record& r) : r_(r) {}
  // Called once per field with the type the layout expects; kText leaves the switch and shares the
  // GetText call below with any value the switch does not list.
  std::optional<core::Value> operator()(std::string_view f, core::ValueType type) {
    switch (type) {
      case core::ValueType::kNumber:
        return Keep(r_.GetNumber(f));
      case core::ValueType::kDate:
        return Keep(r_.GetDate(f));
      case core::ValueType::kLogical:
        return Keep(r_.GetLogical(f));
      case core::ValueType::kText:
        break;
    }
    return Keep(r_.GetText(f));
  }
  const Status& status() const { return status_; }

 private:
  // A failed read gives the reader nullopt and is kept only when nothing failed before, so
  // status() names the first bad field: a missing field followed by a bad date reports kNotFound.
  template <typename T>
  std::optional<core::Value> Keep(Result<T> v) {
    if (v.ok()) return core::Value(std::move(*v));
    if (status_.ok()) status_ = v.status();
    return std::nullopt;
  }
  const store::Record& r_;
  Status status_;
};

// Typed writes that keep the first failure, one per field of the lists.
class FieldWriter {
 public:
  explicit FieldWriter(store::Record& r) : r_(r) {}
  void Num(const std::string& f, const Decimal& v) { Keep(r_.PutNumber(f, v)); }
  void Int(const std::string& f, int v) { Keep(r_.PutNumber(f, Decimal::FromInt(v))); }
  void Text(const std::string& f, const std::string& v) { Keep(r_.PutText(f, v)); }
  // A flag is written as a one-character text, so 'S' becomes "S".
  void Flag(const std::string& f, char v) { Keep(r_.PutText(f, std::string(1, v))); }
  void DateOf(const std::string& f, const Date& v) { Keep(r_.PutDate(f, v)); }
  const Status& status() const { return status_; }

 private:
  // Later failures are dropped, but every put still runs, so the record may be partly written when
  // status() is not OK.
  void Keep(Status s) {
    if (status_.ok() && !s.ok()) status_ = std::move(s);
  }
  store::Record& r_;
  Status status_;
};

// Only a variable that exists and already holds a date is set; an absent one is never created.
void SetDateIfPresent(core::Variables& vars, const char* name, const Date& v) {
  if (vars.Has(name) && vars.Type(name) == core::ValueType::kDate) vars.SetDate(name, v);
}

// An absent variable, or one that is not a date, reads as the default Date.
Date DateVar(const core::Variables& vars, const char* name) {
  if (!vars.Has(name) || vars.Type(name) != core::ValueType::kDate) return Date();
  return vars.DateOf(name);
}

// True only for text whose first character is 'S'; "N", an empty text or a non-text variable all
// read as false.
bool FlagVar(const core::Variables& vars, const char* name) {
  if (!vars.Has(name) || vars.Type(name) != core::ValueType::kText) return false;
  const std::string& t = vars.Text(name);
  return !t.empty() && t[0] == 'S';
}

}  // namespace

Result<gains::Gain> GainOf(const store::Record& record) {
  StrictRecordSource source(record);
  // std::ref hands the source over by reference, so the status checked on the next line is the one
  // the reader's calls filled in; a copy would keep its own.
  gains::Gain g = gains::GainOfFields(std::ref(source));
  if (!source.status().ok()) return source.status();
  return g;
}

Status PutGain(store::Record& record, const gains::Gain& gain) {
  FieldWriter w(record);
  gains::GainFieldList(w, gain);
  return w.status();
}

Result<gains::CostRow> CostRowOf(const store::Record& record) {
  StrictRecordSource source(record);
  gains::CostRow c = gains::CostRowOfFields(std::ref(source));
  if (!source.status().ok()) return source.status();
  return c;
}

Status PutCostRow(store::Record& record, const gains::CostRow& row) {
  FieldWriter w(record);
  gains::CostFieldList(w, row);
  return w.status();
}

Result<GainTables> ReadGainTables(store::WorkArea* gains07, store::WorkArea* costs08) {
  GainTables out;
  // A null area adds no rows instead of failing.
  if (gains07) {
    store::Table& t = gains07->table();
    // The first record that does not convert ends the walk with its status, and the rows gathered
    // so far are dropped with `out`.
    DODU_RETURN_IF_ERROR(store::ForEachLive(t, [&](store::RecNo, const store::Record& record) -> Status {
      DODU_ASSIGN_OR_RETURN(gains::Gain g, GainOf(record));
      out.gains.push_back(std::move(g));
      return Status::Ok();
    }));
  }
  if (costs08) {
    store::Table& t = costs08->table();
    DODU_RETURN_IF_ERROR(store::ForEachLive(t, [&](store::RecNo, const store::Record& record) -> Status {
      DODU_ASSIGN_OR_RETURN(gains::CostRow c, CostRowOf(record));
      out.costs.push_back(std::move(c));
      return Status::Ok();
    }));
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
    // Over-sharing counts only when both INDSOBRE and INDSFIM start with 'S'; with INDSOBRE "S"
    // and INDSFIM "N" the sharing's DECJUDI, DATADECIS and DATALAVRA are read instead.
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

// The raw totals are all set first because GainsExemptSums and ExemptAndExclusiveTotals work from
// the variables and must see the new values.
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

// The same read and SOMA_NTRIB as GainTotalsOfSession, but with no edited gain (0) and nothing
// written; the caller gets the totals.
Result<gains::GainTotals> SessionGainTotals(DeclarationSession& session) {
  DODU_ASSIGN_OR_RETURN(GainTables tables,
                        ReadGainTables(session.WorkCopy(7), session.WorkCopy(8)));
  return gains::SOMA_NTRIB(tables.gains, tables.costs, FactsOf(session.vars()), 0);
}

Status GainTotalsOfSession(DeclarationSession& session, int edited) {
  DODU_ASSIGN_OR_RETURN(GainTables tables,
                        ReadGainTables(session.WorkCopy(7), session.WorkCopy(8)));
  // The totals are computed in full before the first variable is written, so a failed read above
  // leaves every variable as it was.
  const gains::GainTotals t =
      gains::SOMA_NTRIB(tables.gains, tables.costs, FactsOf(session.vars()), edited);
  ApplyGainTotals(session.vars(), t);
  return Status::Ok();
}

}  // namespace dodu::declaration
