// The register's marking lists of the print run: profile 53 (taxpayers to
// print, groups) and 54 (DARFs).
#include "core/codepage.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "shell/print_run.h"

namespace dodu::shell {
namespace {

constexpr int kRegisterArea = 9;

int64_t Whole(const store::Record& r, const char* field) {
  return r.GetNumber(field).value_or(core::Decimal()).ToScaled(0, core::Rounding::kTruncate);
}

// For the DARF list, Alt + marks only the taxpayers with more than one slip of
// some kind: quotas, carnê-leão, capital gains or variable income.
bool SeveralSlips(const store::Record& r) {
  return Whole(r, "NRQUOTA") > 1 || Whole(r, "NRCLEAO") > 1 || Whole(r, "NRGCAPIT") > 1 ||
         Whole(r, "NRRVARIV") > 1;
}

Status MarkAll(entry::EntryContext& ec, entry::RecordBrowser& b, bool mark, bool darf) {
  for (store::RecNo n : b.rows()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, b.area().table().Read(n));
    const std::string want = mark && (!darf || SeveralSlips(r)) ? "S" : "N";
    if (r.GetText("IMPRE").value_or("") == want) continue;
    DODU_RETURN_IF_ERROR(entry::ChangeRecord(ec, b.area(), n, [&](store::Record& locked) {
      return locked.PutText("IMPRE", want);
    }));
  }
  return b.Reload();
}

Result<entry::Profile> BuildMarking(entry::EntryContext& ec, bool darf) {
  entry::Profile p;
  p.number = darf ? kDarfMarkProfile : kPrintMarkProfile;
  p.area = kRegisterArea;
  p.title = core::Cp850(darf ? "Seleção para os Darfs -  Alt + Marca todos / Alt - Desmarca"
                             : "Seleção para impressão -  Alt + Marca todos / Alt - Desmarca");
  p.rect = {3, 2, 21, 77};
  p.frame = 1;
  if (darf) {
    p.columns = {
        {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
        {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
        {"IMPRE", "IMPRE", "@!", "Imp", ""},
        {"NRQUOTA", "", "9", "Quota", ""},
        {"NRCLEAO", "", "99", "Leao", ""},
        {"NRGCAPIT", "", "99", "G.Cap", ""},
        {"NRRVARIV", "", "99", "R.Var", ""},
    };
    p.frozen = 2;
  } else {
    p.columns = {
        {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
        {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
        {"ESTATUS", "", "99", "Stat", ""},
        {"IMPRE", "IMPRE", "@!", "Imp", ""},
    };
    p.frozen = 3;
  }
  const int mark_column = darf ? 2 : 3;
  p.first_column = mark_column;
  p.footing.count_label = core::Cp850("Nro. de Contribuintes.");
  p.hooks.pre_edit = [mark_column](entry::RecordBrowser&, int column) {
    return column == mark_column;
  };
  p.hooks.validate = [](entry::RecordBrowser&, int, screen::EditValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
      for (char& c : *s) c = (c == 's') ? 'S' : (c == 'n' ? 'N' : c);
    }
    return true;
  };
  p.hooks.key = [&ec, darf](entry::RecordBrowser& b, screen::Key key) {
    if (key.type == screen::KeyType::kF && (key.code == 1 || key.code == 2)) {
      (void)b.area().SetOrder(key.code == 1 ? 2 : 1);
      (void)b.Reload();
      return entry::KeyOutcome::kHandled;
    }
    if (key.type != screen::KeyType::kAlt) return entry::KeyOutcome::kNotMine;
    if (key.code != '+' && key.code != '-' && key.code != '=') return entry::KeyOutcome::kNotMine;
    (void)MarkAll(ec, b, key.code != '-', darf);
    return entry::KeyOutcome::kHandled;
  };
  return p;
}

}  // namespace

void RegisterPrintRunProfiles(entry::ProfileRegistry& registry) {
  registry.Register(kPrintMarkProfile,
                    [](entry::EntryContext& ec, int) { return BuildMarking(ec, false); });
  registry.Register(kDarfMarkProfile,
                    [](entry::EntryContext& ec, int) { return BuildMarking(ec, true); });
}

}  // namespace dodu::shell
