// Option 62's marking list: the register in browse profile 51, where the
// operator types "S" in "Imp" for each declaration to hand over (Alt + marks
// every row, Alt - unmarks them; F1, F2, F3 order by name, CPF, status).
#include "core/codepage.h"
#include "entry/edita.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "shell/handover_station.h"

namespace dodu::shell {
namespace {

constexpr int kMarkProfile = 51;
constexpr int kRegisterArea = 9;

Status MarkAll(entry::EntryContext& ec, entry::RecordBrowser& b, const std::string& mark) {
  for (store::RecNo n : b.rows()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, b.area().table().Read(n));
    if (r.GetText("IMPRE").value_or("") == mark) continue;
    DODU_RETURN_IF_ERROR(entry::ChangeRecord(ec, b.area(), n, [&](store::Record& locked) {
      return locked.PutText("IMPRE", mark);
    }));
  }
  return b.Reload();
}

Result<entry::Profile> BuildMarking(entry::EntryContext& ec, int) {
  entry::Profile p;
  p.number = kMarkProfile;
  p.area = kRegisterArea;
  p.order = 2;
  p.title = core::Cp850(kMarkForHandOver);
  p.rect = {3, 2, 21, 77};
  p.frame = 1;
  p.columns = {
      {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
      {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
      {"ESTATUS", "", "99", "Stat", ""},
      {"IMPRE", "IMPRE", "@!", "Imp", ""},
  };
  p.frozen = 3;
  p.first_column = 3;
  p.footing.count_label = core::Cp850("Nro. de Contribuintes.");
  p.hooks.pre_edit = [](entry::RecordBrowser&, int column) { return column == 3; };
  p.hooks.validate = [](entry::RecordBrowser&, int, screen::EditValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
      for (char& c : *s) c = (c == 's') ? 'S' : (c == 'n' ? 'N' : c);
    }
    return true;
  };
  p.hooks.key = [&ec](entry::RecordBrowser& b, screen::Key key) {
    if (key.type != screen::KeyType::kAlt) return entry::KeyOutcome::kNotMine;
    if (key.code != '+' && key.code != '-' && key.code != '=') return entry::KeyOutcome::kNotMine;
    (void)MarkAll(ec, b, key.code == '-' ? "N" : "S");
    return entry::KeyOutcome::kHandled;
  };
  return p;
}

}  // namespace

void UseHandOverMarking(SelectionContext& s, entry::EntryContext& ec,
                        entry::ProfileRegistry& profiles) {
  profiles.Register(kMarkProfile, BuildMarking);
  s.hooks.mark_for_handover = [&ec, &profiles]() {
    return entry::EDITA(ec, profiles, kMarkProfile).ok();
  };
}

}  // namespace dodu::shell
