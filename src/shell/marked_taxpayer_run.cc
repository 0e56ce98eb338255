/*
 * Runs a marking list over the register in a registry of its own, then walks a list of taxpayers
 * through the selection frame, calling the caller's work for each one. The walk sets the status
 * line and opens the frame before the loop. It closes the frame and clears the status line however
 * the loop ends.
 */
#include "shell/marked_taxpayer_run.h"

#include <algorithm>
#include <utility>

#include "entry/edita.h"
#include "entry/profile.h"
#include "screen/message_box.h"
#include "shell/internal/register_marking.h"

namespace dodu::shell {

Status MarkInRegister(entry::EntryContext& ec, int number, const std::string& title,
                      std::function<bool(const store::Record&)> filter) {
  RegisterMarking m = PlainRegisterMarking(number, title);
  // One filter serves two purposes: it decides which rows may be marked, and below it also decides
  // which rows the profile lists.
  if (filter) m.markable = filter;
  entry::Profile profile = RegisterMarkingProfile(ec, std::move(m));
  if (filter) profile.filter = filter;
  // A list of its own: other lists of the register share the number.
  entry::ProfileRegistry lists;
  lists.Register(number,
                 [profile](entry::EntryContext&, int) -> Result<entry::Profile> { return profile; });
  return entry::EDITA(ec, lists, number).status();
}

MarkedRunEnd RunMarkedTaxpayers(screen::Toolkit& tk, SelectionFrame& frame,
                                const std::string& folder,
                                const std::vector<MarkedTaxpayer>& taxpayers,
                                const std::string& progress, const std::string& esc_line,
                                const std::function<bool(const MarkedTaxpayer&)>& one) {
  MarkedRunEnd end;
  // Centres the line on an 80-column screen: a 40-character line gets (80-40)/2 = 20 spaces. A
  // line of 80 characters or more gets none, because max clamps the negative result to 0.
  const int pad = std::max(0, (80 - static_cast<int>(esc_line.size())) / 2);
  tk.SetStatusLine(std::string(pad, ' ') + esc_line);
  frame.Open(folder, false);
  for (const MarkedTaxpayer& t : taxpayers) {
    // Because end.done > 0 comes first, the first taxpayer is never interrupted, and PollEsc is
    // not called before it.
    if (end.done > 0 && tk.PollEsc() &&
        screen::AVISOSN(tk, std::vector<std::string>{"Abandona a " + progress + "?"}, 2) == "S") {
      end.stopped = true;
      break;
    }
    frame.Show(t.cpf, t.name, folder);
    frame.FreeLine(6, progress);
    tk.Flush();
    // Counted before `one` runs, so a taxpayer whose `one` ends the run is still included in done.
    ++end.done;
    if (!one(t)) {
      end.stopped = true;
      break;
    }
  }
  frame.Close();
  tk.SetStatusLine("");
  return end;
}

}  // namespace dodu::shell
