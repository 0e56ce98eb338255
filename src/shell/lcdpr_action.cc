#include "shell/lcdpr_action.h"

#include "declaration/lcdpr.h"
#include "shell/declaration_screen.h"
#include "shell/station.h"

namespace dodu::shell {

void RegisterLcdprAction(ScreenRegistry& screens) {
  screens.RegisterAction(109, [](ScreenContext& c) {
    declaration::Prompts& prompts = c.station.prompts;
    Result<declaration::LcdprWriteReport> report =
        declaration::WriteLcdprOfSession(c.station, c.session);
    if (!report.ok()) {
      prompts.Tell(declaration::MessageKind::kError, {report.status().ToString()}, "");
    } else if (!report->written) {
      prompts.Tell(declaration::MessageKind::kError, report->box, "");
    } else {
      prompts.Tell(declaration::MessageKind::kInfo,
                   {"Arquivo " + report->path + " gerado com sucesso."}, "");
      return;
    }
    prompts.Tell(declaration::MessageKind::kError,
                 {"Arquivo não foi criado devido a pendências."}, "");
  });
}

}  // namespace dodu::shell
