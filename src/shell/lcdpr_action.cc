#include "shell/lcdpr_action.h"

#include "core/codepage.h"
#include "declaration/lcdpr.h"
#include "shell/declaration_screen.h"
#include "shell/station.h"

namespace dodu::shell {

namespace {

// The widest line a box shows whole.
constexpr size_t kBoxWidth = 70;

// `line` (code page 850) in lines of at most kBoxWidth characters, broken at
// blanks; a word longer than that (a long path) is cut into pieces.
void Wrap(const std::string& line, std::vector<std::string>& out) {
  std::string current;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    start = end + 1;
    if (!current.empty() && current.size() + 1 + word.size() <= kBoxWidth) {
      current += " " + word;
      continue;
    }
    if (!current.empty()) out.push_back(current);
    while (word.size() > kBoxWidth) {
      out.push_back(word.substr(0, kBoxWidth));
      word.erase(0, kBoxWidth);
    }
    current = word;
  }
  if (!current.empty()) out.push_back(current);
}

// The boxes are written in UTF-8 here and drawn in code page 850.
void Tell(declaration::Prompts& prompts, declaration::MessageKind kind,
          const std::vector<std::string>& utf8) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) Wrap(core::Cp850(l), lines);
  prompts.Tell(kind, lines, "");
}

}  // namespace

void RegisterLcdprAction(ScreenRegistry& screens) {
  screens.RegisterAction(109, [](ScreenContext& c) {
    declaration::Prompts& prompts = c.station.prompts;
    Result<declaration::LcdprWriteReport> report =
        declaration::WriteLcdprOfSession(c.station, c.session);
    if (!report.ok()) {
      Tell(prompts, declaration::MessageKind::kError, {report.status().ToString()});
    } else if (!report->written) {
      Tell(prompts, declaration::MessageKind::kError, report->box);
    } else {
      const std::string whole = "Arquivo " + report->path + " gerado com sucesso.";
      Tell(prompts, declaration::MessageKind::kInfo,
           whole.size() <= kBoxWidth
               ? std::vector<std::string>{whole}
               : std::vector<std::string>{"Arquivo " + report->path, "gerado com sucesso."});
      return;
    }
    Tell(prompts, declaration::MessageKind::kError,
         {"Arquivo não foi criado devido a pendências."});
  });
}

}  // namespace dodu::shell
