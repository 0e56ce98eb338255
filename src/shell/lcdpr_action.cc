/*
 * Registers the declaration menu's action 109, which writes the LCDPR file of the open session
 * through declaration::WriteLcdprOfSession and reports the result in a message box. Box texts are
 * kept in UTF-8, turned into code page 850 line by line and wrapped to the box width by WrapForBox
 * before Prompts::Tell shows them.
 */
#include "shell/internal/lcdpr_action.h"

#include "core/codepage.h"
#include "declaration/lcdpr.h"
#include "shell/internal/box_wrap.h"
#include "shell/internal/declaration_screen.h"
#include "shell/station.h"

namespace dodu::shell {

namespace {

// The boxes are written in UTF-8 here and drawn in code page 850.
void TellWrapped(declaration::Prompts& prompts, declaration::MessageKind kind,
                 const std::vector<std::string>& utf8) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(core::Cp850(l));
  prompts.Tell(kind, WrapForBox(lines), "");
}

}  // namespace

void RegisterLcdprAction(ScreenRegistry& screens) {
  screens.RegisterAction(109, [](ScreenContext& c) {
    declaration::Prompts& prompts = c.station.prompts;
    Result<declaration::LcdprWriteReport> report =
        declaration::WriteLcdprOfSession(c.station, c.session);
    // A failed call shows its status text as an error; a report that wrote nothing shows its own
    // box lines. Both cases then fall through to the closing "não foi criado" box.
    if (!report.ok()) {
      TellWrapped(prompts, declaration::MessageKind::kError, {report.status().ToString()});
    } else if (!report->written) {
      TellWrapped(prompts, declaration::MessageKind::kError, report->box);
    } else {
      const std::string whole = "Arquivo " + report->path + " gerado com sucesso.";
      // The success sentence is split after the path only when the whole line is wider than
      // kBoxLineWidth.
      TellWrapped(prompts, declaration::MessageKind::kInfo,
                  whole.size() <= kBoxLineWidth
                      ? std::vector<std::string>{whole}
                      : std::vector<std::string>{"Arquivo " + report->path, "gerado com sucesso."});
      // Returning here keeps a written file from reaching the closing error box.
      return;
    }
    TellWrapped(prompts, declaration::MessageKind::kError,
                {"Arquivo não foi criado devido a pendências."});
  });
}

}  // namespace dodu::shell
