/*
 * Builds the register browse used to mark taxpayers with "S" or "N" in IMPRE. The browse shows
 * four columns: CPF, name, status and IMPRE. Only the IMPRE column accepts edits. Typed lowercase
 * s and n are raised to uppercase. Alt with '+' or '=' marks every listed row, and Alt with '-'
 * unmarks every row. A key handler supplied by the caller is asked first, and an optional
 * predicate limits which records may be marked.
 */
#include "shell/internal/register_marking.h"

#include "core/codepage.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

// Walks the browser's rows in order and stops at the first read or write error. After all rows, it
// reloads the browser so the list shows the new IMPRE values.
Status MarkAll(entry::EntryContext& ec, entry::RecordBrowser& b, bool mark,
               const std::function<bool(const store::Record&)>& markable) {
  for (store::RecNo n : b.rows()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, b.area().table().Read(n));
    // When marking, a record the predicate rejects still gets "N", so Alt+ also clears marks left
    // on unmarkable records.
    const std::string want = mark && (!markable || markable(r)) ? "S" : "N";
    // A row that already holds the wanted letter is skipped, so it is not written again.
    if (store::TextOr(r, "IMPRE") == want) continue;
    DODU_RETURN_IF_ERROR(entry::ChangeRecord(
        ec, b.area(), n, [&](store::Record& locked) { return locked.PutText("IMPRE", want); }));
  }
  return b.Reload();
}

}  // namespace

std::vector<entry::Column> RegisterMarkingColumns() {
  return {
      {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
      {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
      {"ESTATUS", "", "99", "Stat", ""},
      {"IMPRE", "IMPRE", "@!", "Imp", ""},
  };
}

RegisterMarking PlainRegisterMarking(int number, std::string title) {
  RegisterMarking m;
  m.number = number;
  m.order = 2;
  m.title = std::move(title);
  m.columns = RegisterMarkingColumns();
  m.frozen = 3;
  // Column 3 is the zero-based position of IMPRE in RegisterMarkingColumns. `frozen` is 3, the
  // number of columns before it.
  m.mark_column = 3;
  return m;
}

entry::Profile RegisterMarkingProfile(entry::EntryContext& ec, RegisterMarking m) {
  entry::Profile p;
  p.number = m.number;
  p.area = store::kRegisterArea;
  p.order = m.order;
  p.title = std::move(m.title);
  p.rect = {3, 2, 21, 77};
  p.frame = 1;
  p.columns = std::move(m.columns);
  p.frozen = m.frozen;
  const int mark_column = m.mark_column;
  p.first_column = mark_column;
  p.footing.count_label = core::Cp850("Nro. de Contribuintes.");
  // Edit is allowed only when the column equals the mark column, so the other columns stay
  // read-only.
  p.hooks.pre_edit = [mark_column](entry::RecordBrowser&, int column) {
    return column == mark_column;
  };
  // Only 's' and 'n' change; every other character is kept. The hook accepts every value.
  p.hooks.validate = [](entry::RecordBrowser&, int, screen::EditValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
      for (char& c : *s) c = (c == 's') ? 'S' : (c == 'n' ? 'N' : c);
    }
    return true;
  };
  // `keys` and `markable` are moved into the hook. `ec` is captured by reference and must outlive
  // the profile.
  p.hooks.key = [&ec, keys = std::move(m.keys), markable = std::move(m.markable)](
                    entry::RecordBrowser& b, screen::Key key) {
    if (keys) {
      const entry::KeyOutcome own = keys(b, key);
      // Any outcome other than kNotMine from the caller's handler ends the handling here.
      if (own != entry::KeyOutcome::kNotMine) return own;
    }
    if (key.type != screen::KeyType::kAlt) return entry::KeyOutcome::kNotMine;
    if (key.code != '+' && key.code != '-' && key.code != '=') return entry::KeyOutcome::kNotMine;
    (void)MarkAll(ec, b, key.code != '-', markable);
    return entry::KeyOutcome::kHandled;
  };
  return p;
}

}  // namespace dodu::shell
