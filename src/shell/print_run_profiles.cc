// The register's marking lists of the print run: profile 53 (taxpayers to
// print, groups) and 54 (DARFs).
#include "core/codepage.h"
#include "entry/record_browser.h"
#include "shell/internal/print_run.h"
#include "shell/internal/register_marking.h"
#include "store/record_values.h"

namespace dodu::shell {
namespace {

// For the DARF list, Alt + marks only the taxpayers with more than one slip of
// some kind: quotas, carnê-leão, capital gains or variable income.
bool SeveralSlips(const store::Record& r) {
  return store::WholeOr(r, "NRQUOTA") > 1 || store::WholeOr(r, "NRCLEAO") > 1 ||
         store::WholeOr(r, "NRGCAPIT") > 1 || store::WholeOr(r, "NRRVARIV") > 1;
}

Result<entry::Profile> BuildPrintMarking(entry::EntryContext& ec, bool darf) {
  RegisterMarking m;
  m.number = darf ? kDarfMarkProfile : kPrintMarkProfile;
  m.title = core::Cp850(darf ? "Seleção para os Darfs -  Alt + Marca todos / Alt - Desmarca"
                             : "Seleção para impressão -  Alt + Marca todos / Alt - Desmarca");
  if (darf) {
    m.columns = {
        {"CPF", "", "@R 999.999.999-99", " CPF ", ""},
        {"LEFT(NOMECONTR,30)", "", "", " Nome do Contribuinte ", ""},
        {"IMPRE", "IMPRE", "@!", "Imp", ""},
        {"NRQUOTA", "", "9", "Quota", ""},
        {"NRCLEAO", "", "99", "Leao", ""},
        {"NRGCAPIT", "", "99", "G.Cap", ""},
        {"NRRVARIV", "", "99", "R.Var", ""},
    };
    m.frozen = 2;
    m.mark_column = 2;
    m.markable = SeveralSlips;
  } else {
    m.columns = RegisterMarkingColumns();
    m.frozen = 3;
    m.mark_column = 3;
  }
  m.keys = [](entry::RecordBrowser& b, screen::Key key) {
    if (key.type == screen::KeyType::kF && (key.code == 1 || key.code == 2)) {
      (void)b.area().SetOrder(key.code == 1 ? 2 : 1);
      (void)b.Reload();
      return entry::KeyOutcome::kHandled;
    }
    return entry::KeyOutcome::kNotMine;
  };
  return RegisterMarkingProfile(ec, std::move(m));
}

}  // namespace

void RegisterPrintRunProfiles(entry::ProfileRegistry& registry) {
  registry.Register(kPrintMarkProfile,
                    [](entry::EntryContext& ec, int) { return BuildPrintMarking(ec, false); });
  registry.Register(kDarfMarkProfile,
                    [](entry::EntryContext& ec, int) { return BuildPrintMarking(ec, true); });
}

}  // namespace dodu::shell
