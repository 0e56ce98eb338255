/*
 * Loads a stored declaration into a session of its own and saves it with SaveMode::kFinal,
 * discarding it instead when it is protected or when a failed save leaves it open.
 */
#include "declaration/recalculate_stored.h"

namespace dodu::declaration {

Status RecalculateStored(StationContext& station, DeclarationHooks& hooks, SessionDisplay& display,
                         const std::string& cpf, const std::string& name) {
  SessionSettings settings = SessionSettingsOf(station);
  // opttran 0 and no usage log: the save hands nothing over and records no working time.
  settings.opttran = 0;
  settings.usage_log = false;
  DeclarationSession session(station.ctx, station.areas, settings, hooks, display);
  LoadRequest req;
  req.kind = LoadKind::kExisting;
  req.cpf = cpf;
  req.name = name;
  req.menu_option = 11;
  DODU_RETURN_IF_ERROR(session.Load(req));
  if (session.IsProtected()) {
    (void)session.Discard();
    return Status::Invalid("status protegido " + std::to_string(settings.statrava));
  }
  SaveReport saved = session.SaveAll(SaveMode::kFinal);
  if (!saved.ok() && session.is_open()) (void)session.Discard();
  return saved.status;
}

}  // namespace dodu::declaration
