/*
 * Adapts the declaration layer's spouse fetch to the toolkit. The fetch gets the entry context's
 * store and work areas, a toolkit message sink for its notices and a toolkit yes/no box for its
 * question. Its result is returned unchanged.
 */
#include "entry/ident_spouse.h"

#include <optional>
#include <string>
#include <vector>

#include "declaration/prompts.h"
#include "screen/message_box.h"
#include "screen/toolkit_sink.h"

namespace dodu::entry {
namespace {

// The fetch's one question as a yes/no box; Esc answers "N" there.
class ToolkitQuestion : public declaration::Prompts {
 public:
  explicit ToolkitQuestion(screen::Toolkit& tk) : tk_(tk) {}
  std::optional<bool> YesNo(const std::vector<std::string>& lines,
                            const std::string& title) override {
    // Only an "S" answer gives true; every other answer gives false, so nullopt is never returned.
    return screen::AVISOSN(tk_, lines, 2, {}, title) == "S";
  }
  // The fetch asks no number.
  std::optional<int> Number(const std::string&, const std::string&, int, int) override {
    return std::nullopt;
  }

 private:
  screen::Toolkit& tk_;
};

}  // namespace

Result<declaration::SpouseFetch> InfoConju(EntryContext& ec, core::Variables& vars,
                                           const declaration::SpouseFetchOptions& options) {
  screen::ToolkitMessageSink sink(ec.tk);
  ToolkitQuestion question(ec.tk);
  // The sink and the question exist only for this call.
  declaration::SpouseFetchContext fc{ec.store, ec.areas, sink, question};
  return declaration::InfoConju(fc, vars, options);
}

}  // namespace dodu::entry
