/*
 * Builds the station context and the settings-table access that it carries. The constructor points
 * the opener at this year and routes its questions through Prompts. The StationTables methods
 * reach tables 42, 43 and 66 through the opener. Each write opens its table only when it is not
 * already open, and closes only what it opened itself.
 */
#include "declaration/station.h"

#include "declaration/record_fields.h"
#include "store/opener.h"

namespace dodu::declaration {

core::Date DateOfCivil(const platform::CivilTime& t) {
  // A civil time that does not form a valid date gives a default-constructed Date instead of
  // failing.
  return core::Date::FromYmd(t.year, t.month, t.day).value_or(core::Date());
}

StationContext::StationContext(platform::Env& e, platform::MessageSink& sink,
                               store::WaitObserver& wait, Prompts& p)
    : env(e), ctx(e, sink, wait), prompts(p), tables(ctx, areas) {
  ctx.year = kCanoAtual;
  ctx.confirm = [this](const std::vector<std::string>& lines) {
    // A question with no answer counts as no.
    return prompts.YesNo(lines, "").value_or(false);
  };
}

namespace {

// Opens `number` when it is not open; tells whether it did.
Result<bool> EnsureOpen(store::OpenerContext& ctx, store::WorkAreas& areas, int number) {
  // Returns false when the table is already open, so the caller knows it must not close it.
  if (areas.Get(store::WorkAreaId::OfTable(number)) != nullptr) return false;
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, number));
  // If ABERTURA succeeds but leaves no work area, the result is NotFound.
  if (areas.Get(store::WorkAreaId::OfTable(number)) == nullptr)
    return Status::NotFound("table " + std::to_string(number));
  return true;
}

}  // namespace

Status StationTables::Open() {
  // Table 43 is opened before 42; both stay open until Close.
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx_, areas_, 43));
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx_, areas_, 42));
  store::WorkArea* config = areas_.Get(store::kSettingsArea);
  if (config == nullptr) return Status::NotFound("CONFIG");
  DODU_ASSIGN_OR_RETURN(bool found, SeekTerminal(*config, ctx_.terminal));
  if (!found) return Status::NotFound("CONFIG: no record of terminal " + ctx_.terminal);
  return Status::Ok();
}

void StationTables::Close() {
  areas_.Close(store::kSettingsArea);
  areas_.Close(store::kDefaultsArea);
}

Status StationTables::WriteConfig(const FieldValues& fields) {
  DODU_ASSIGN_OR_RETURN(bool opened, EnsureOpen(ctx_, areas_, 42));
  store::WorkArea& config = *areas_.Get(store::kSettingsArea);
  // The work runs inside the lambda so that the close below happens on every path once the table
  // is open.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(bool found, SeekTerminal(config, ctx_.terminal));
    if (!found) return Status::NotFound("CONFIG: no record of terminal " + ctx_.terminal);
    return WriteCurrentFields(ctx_, config, fields, 5);
  }();
  if (opened) areas_.Close(store::kSettingsArea);
  return st;
}

Status StationTables::WriteDefine(const FieldValues& fields) {
  DODU_ASSIGN_OR_RETURN(bool opened, EnsureOpen(ctx_, areas_, 43));
  store::WorkArea& define = *areas_.Get(store::kDefaultsArea);
  Status st = [&]() -> Status {
    DODU_RETURN_IF_ERROR(define.Top());
    // The defaults live in the first record; an empty table is NotFound rather than having a
    // record appended.
    if (define.eof()) return Status::NotFound("DEFINE is empty");
    return WriteCurrentFields(ctx_, define, fields, 5);
  }();
  if (opened) areas_.Close(store::kDefaultsArea);
  return st;
}

bool StationTables::StatusCodeExists(int code) {
  // Any failure to open the table makes the answer false.
  Result<bool> opened = EnsureOpen(ctx_, areas_, 66);
  if (!opened.ok()) return false;
  store::WorkArea& status = *areas_.Get(store::kStatusArea);
  bool found = false;
  if (status.Top().ok()) {
    while (!status.eof() && !found) {
      Result<store::Record> r = status.Current();
      if (!r.ok()) break;
      Result<core::Decimal> cod = r->GetNumber("COD");
      // COD is truncated before the comparison, so 12.9 matches code 12.
      found = cod.ok() && cod->ToScaled(0, core::Rounding::kTruncate) == code;
      // A failed skip ends the scan with whatever was found so far.
      if (!status.Skip(1).ok()) break;
    }
  }
  if (*opened) areas_.Close(store::kStatusArea);
  return found;
}

}  // namespace dodu::declaration
