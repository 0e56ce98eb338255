// Screen 10 on the station: its ports over the open declaration's work copies,
// the wealth-sign expenses (profile 15 over work area 30) and the detail rows
// (profile 32 over table 68).
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/codepage.h"
#include "declaration/calc_hooks.h"
#include "declaration/session.h"
#include "entry/edita.h"
#include "entry/record_browser.h"
#include "screen/message_box.h"
#include "shell/internal/balance_screen.h"
#include "shell/internal/calculation_screen_ports.h"
#include "shell/station.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;
// Table number that ExpenseDescriptions hands to ABERTURA when the asset-code area is not already
// open.
constexpr int kAssetCodeTable = 46;
// VariableIncomeRows keeps only records whose TIPO_BEM equals this kind and whose RVAR_NRO equals
// kVariableIncomeLine; a record that differs in either field is skipped.
constexpr int kVariableIncomeKind = 4;
constexpr int kVariableIncomeLine = 14;

// RunUpkeep writes these five texts on rows 3 to 7 inside the frame it draws on rows 2 to 8,
// converting each to code page 850 as it writes, so the line count must stay at five to match its
// loop.
constexpr const char* kUpkeepHeader[] = {
    "Anote o valor MENSAL das despesas que existem normalmente nos ",
    "bens declarados, mas não são obrigatórias serem relacionadas. ",
    "O programa irá anualizar e verificar se a receita declarada é ",
    "suficiente para manter esses bens. Use ALT B.O programa busca ",
    "as depesas usando 10% do valor do bem. Ajuste-o se errado.",
};

// A write of a record under its lock (an exclusive table needs none).
template <typename F>
Status UnderLock(store::Table& t, store::RecNo n, F f) {
  // If the lock fails, the function returns before f runs and nothing is unlocked; once the lock
  // is held, the unlock runs whatever f answers, and f's status is the result.
  DODU_RETURN_IF_ERROR(t.LockRecord(n));
  Status s = f();
  t.UnlockRecord(n);
  return s;
}

// A missing area becomes a NotFound status that names the area number, so callers propagate an
// error instead of dereferencing a null pointer.
Result<store::WorkArea*> AreaOf(entry::EntryContext& ec, store::WorkAreaId id) {
  store::WorkArea* a = ec.areas.Get(id);
  if (!a) return Status::NotFound("work area " + std::to_string(id.number()) + " is not open");
  return a;
}

// CODBEM -> DESPBEM of the asset-code table.
Result<std::map<int, std::string>> ExpenseDescriptions(entry::EntryContext& ec) {
  // Only an area opened here is closed afterwards, so an asset-code area the caller already had
  // open stays open.
  const bool was_open = ec.areas.Get(store::kAssetCodesArea) != nullptr;
  const store::WorkAreaId current = ec.areas.current();
  if (!was_open) DODU_RETURN_IF_ERROR(store::ABERTURA(ec.store, ec.areas, kAssetCodeTable));
  // Reselects the area that was current on entry, so the caller's selection is in force afterwards
  // whatever the open selected.
  ec.areas.Select(current);
  std::map<int, std::string> out;
  Status s =
      store::ForEachLive(*ec.areas.Get(store::kAssetCodesArea), [&](store::RecNo, const store::Record& r) {
        DODU_ASSIGN_OR_RETURN(Decimal code, store::NumberIfPresent(r, "CODBEM"));
        DODU_ASSIGN_OR_RETURN(std::string text, store::TextIfPresent(r, "DESPBEM"));
        // CODBEM is scaled to zero decimals for the key; emplace keeps the first description of a
        // duplicated code and ignores later ones.
        out.emplace(static_cast<int>(code.ToScaled(0)), text);
        return Status::Ok();
      });
  // The area is closed before the scan's status is checked, so a failed scan still closes what
  // this function opened.
  if (!was_open) ec.areas.Close(store::kAssetCodesArea);
  DODU_RETURN_IF_ERROR(s);
  return out;
}

// Columns are read from the upkeep area; Alt B rebuilds the rows from the assets and reloads the
// browser, and every other key is left to the browser.
Result<entry::Profile> BuildUpkeep(entry::EntryContext&, int) {
  entry::Profile p;
  p.number = kUpkeepProfile;
  p.area = store::kUpkeepArea;
  p.rect = {9, 2, 22, 77};
  p.frame = 1;
  p.columns = {
      {"DESCRITEM", "DESCRITEM", "", "Descricao bem", ""},
      {"DESCDESP", "DESCDESP", "", "Tipo", ""},
      {"VALODESP", "VALODESP", "@E 999,999,999.99", "V.Mensal ", ""},
  };
  p.first_column = 2;
  p.hooks.key = [](entry::RecordBrowser& b, screen::Key key) {
    if (key != screen::Key::Alt('B')) return entry::KeyOutcome::kNotMine;
    // An error from the rebuild skips the reload; either error is shown as a message, and the key
    // still counts as handled.
    Status s = RebuildUpkeep(b.ec());
    if (s.ok()) s = b.Reload();
    if (!s.ok()) screen::AVISOSN(b.ec().tk, std::vector<std::string>{Cp850(s.message())}, 8);
    return entry::KeyOutcome::kHandled;
  };
  return p;
}

// Option 0 is the expense window and adds the PERCDESP column; any other option shows only the
// receipt share. ShowDetail passes 0 or 1 from DetailWindow::expense_window.
Result<entry::Profile> BuildDetail(entry::EntryContext&, int option) {
  entry::Profile p;
  p.number = kDetailProfile;
  p.option = option;
  p.area = store::kUpkeepDetailArea;
  // Wide enough for the description, the value and both shares side by side.
  p.rect = {3, 4, 21, 76};
  p.frame = 1;
  p.columns = {{"DESCRICAO", "", "", Cp850("Discriminação"), ""},
               {"VALORDOC", "", "@E 999,999,999.99", "VALOR", ""}};
  if (option == 0) p.columns.push_back({"PERCDESP", "", "@E 9999.99", "% DESP", ""});
  p.columns.push_back({"PERCRECE", "", "@E 9999.99", "% REC.", ""});
  // Read-only: nothing is typed, inserted or deleted.
  p.hooks.pre_edit = [](entry::RecordBrowser&, int) { return false; };
  // Refusing the delete confirmation, together with the key hook below that swallows Del and Ins,
  // keeps the table unchanged from what FillDetailTable wrote.
  p.hooks.confirm_delete = [](entry::RecordBrowser&, const store::Record&) { return false; };
  p.hooks.key = [](entry::RecordBrowser&, screen::Key key) {
    const bool changes = key.type == screen::KeyType::kDel ||
                         key.type == screen::KeyType::kIns;
    return changes ? entry::KeyOutcome::kHandled : entry::KeyOutcome::kNotMine;
  };
  return p;
}

// The upkeep list of Ctrl Enter: rebuilt when empty, shown under its header,
// its yearly total answered when it closes.
Result<std::optional<Decimal>> RunUpkeep(entry::EntryContext& ec,
                                         const entry::ProfileRegistry& profiles) {
  // The scan visits every live record only to learn whether there is at least one; an empty list
  // is rebuilt from the assets before it is shown.
  DODU_ASSIGN_OR_RETURN(store::WorkArea * area, AreaOf(ec, store::kUpkeepArea));
  bool empty = true;
  DODU_RETURN_IF_ERROR(store::ForEachLive(*area, [&](store::RecNo, const store::Record&) {
    empty = false;
    return Status::Ok();
  }));
  if (empty) DODU_RETURN_IF_ERROR(RebuildUpkeep(ec));
  screen::Toolkit& tk = ec.tk;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL2);
  // The region under the header box is saved first and restored after EDITA returns, so the screen
  // is put back even when the edit fails.
  screen::SavedRegion under = tk.Save(2, 2, 8, 77);
  tk.Fill(2, 2, 8, 77, ' ', attr);
  tk.Frame(2, 2, 8, 77, attr);
  for (int i = 0; i < 5; ++i) tk.Write(3 + i, 4, Cp850(kUpkeepHeader[i]), attr);
  const store::WorkAreaId current = ec.areas.current();
  Result<screen::Key> key = entry::EDITA(ec, profiles, kUpkeepProfile);
  ec.areas.Select(current);
  tk.Restore(under);
  // An edit error is returned only after the selection and the screen are restored. Any key that
  // ends the edit, Esc included, yields the total read back from the area.
  if (!key.ok()) return key.status();
  DODU_ASSIGN_OR_RETURN(Decimal total, UpkeepTotal(*area));
  return std::optional<Decimal>(total);
}

// The detail area is closed and the selection restored on every path, so each call fills a freshly
// opened detail table.
Status ShowDetail(entry::EntryContext& ec, const entry::ProfileRegistry& profiles,
                  const tax::DetailWindow& w) {
  const store::WorkAreaId current = ec.areas.current();
  Status s = FillDetailTable(ec, w);
  if (s.ok()) {
    Result<screen::Key> key = entry::EDITA(ec, profiles, kDetailProfile, w.expense_window ? 0 : 1);
    if (!key.ok()) s = key.status();
  }
  ec.areas.Close(store::kUpkeepDetailArea);
  ec.areas.Select(current);
  return s;
}

// A missing work copy 7 yields an empty list, not an error. Each matching record gives twelve
// values, January first.
Result<std::vector<std::array<Decimal, 12>>> VariableIncomeRows(declaration::DeclarationSession& session) {
  std::vector<std::array<Decimal, 12>> out;
  store::WorkArea* area = session.WorkCopy(7);
  if (!area) return out;
  DODU_RETURN_IF_ERROR(store::ForEachLive(*area, [&](store::RecNo, const store::Record& r) {
    DODU_ASSIGN_OR_RETURN(Decimal kind, store::NumberIfPresent(r, "TIPO_BEM"));
    DODU_ASSIGN_OR_RETURN(Decimal line, store::NumberIfPresent(r, "RVAR_NRO"));
    if (kind != Decimal::FromInt(kVariableIncomeKind) ||
        line != Decimal::FromInt(kVariableIncomeLine)) {
      return Status::Ok();
    }
    std::array<Decimal, 12> months{};
    for (int m = 1; m <= 12; ++m) {
      // Month numbers are padded to two digits: m = 3 gives REC_MES03, and m = 12 gives REC_MES12.
      std::string name = "REC_MES" + std::string(m < 10 ? "0" : "") + std::to_string(m);
      DODU_ASSIGN_OR_RETURN(months[m - 1], store::NumberIfPresent(r, name));
    }
    out.push_back(months);
    return Status::Ok();
  }));
  return out;
}

}  // namespace

void RegisterBalanceProfiles(entry::ProfileRegistry& profiles) {
  profiles.Register(kUpkeepProfile, BuildUpkeep);
  profiles.Register(kDetailProfile, BuildDetail);
}

// Reads every live asset of the assets area, maps it to upkeep rows through BuscaDesp and the
// expense descriptions, marks each current upkeep record deleted, then appends the new rows.
// Without an open assets area, the list is emptied and nothing is appended.
Status RebuildUpkeep(entry::EntryContext& ec) {
  DODU_ASSIGN_OR_RETURN(store::WorkArea * upkeep, AreaOf(ec, store::kUpkeepArea));
  std::vector<tax::AssetLine> assets;
  if (store::WorkArea* a = ec.areas.Get(store::kAssetsArea)) {
    DODU_RETURN_IF_ERROR(store::ForEachLive(*a, [&](store::RecNo, const store::Record& r) {
      tax::AssetLine line;
      DODU_ASSIGN_OR_RETURN(Decimal item, store::NumberIfPresent(r, "I7_1"));
      DODU_ASSIGN_OR_RETURN(Decimal code, store::NumberIfPresent(r, "I7_5"));
      DODU_ASSIGN_OR_RETURN(line.description, store::TextIfPresent(r, "I7_2"));
      DODU_ASSIGN_OR_RETURN(line.current, store::NumberIfPresent(r, "I7_4"));
      // I7_1 and I7_5 are scaled to zero decimals before being narrowed to int.
      line.item = static_cast<int>(item.ToScaled(0));
      line.code = static_cast<int>(code.ToScaled(0));
      assets.push_back(std::move(line));
      return Status::Ok();
    }));
  }
  DODU_ASSIGN_OR_RETURN(auto expense_of, ExpenseDescriptions(ec));
  const std::vector<tax::UpkeepRow> rows = tax::BuscaDesp(assets, expense_of);

  store::Table& t = upkeep->table();
  // Each old record is deleted under its own lock. A failure partway returns at once and leaves
  // the deletions and appends made so far in place.
  DODU_RETURN_IF_ERROR(store::ForEachLive(*upkeep, [&](store::RecNo n, const store::Record&) {
    return UnderLock(t, n, [&] { return t.SetDeleted(n, true); });
  }));
  for (const tax::UpkeepRow& row : rows) {
    store::Record r = t.BlankRecord();
    DODU_RETURN_IF_ERROR(r.PutText("CPF", ec.state.cpf));
    DODU_RETURN_IF_ERROR(r.PutNumber("CODDESP", Decimal::FromInt(row.code)));
    DODU_RETURN_IF_ERROR(r.PutText("DESCRITEM", row.item));
    DODU_RETURN_IF_ERROR(r.PutText("DESCDESP", row.expense));
    DODU_RETURN_IF_ERROR(r.PutNumber("VALODESP", row.monthly));
    DODU_ASSIGN_OR_RETURN(store::RecNo n, t.Append(r));
    // The appended record is unlocked straight away, as FillDetailTable also does.
    t.UnlockRecord(n);
  }
  return Status::Ok();
}

// Only VALODESP is read from each live record; the total is left to TotalDesp.
Result<Decimal> UpkeepTotal(store::WorkArea& area) {
  std::vector<tax::UpkeepRow> rows;
  DODU_RETURN_IF_ERROR(store::ForEachLive(area, [&](store::RecNo, const store::Record& r) {
    tax::UpkeepRow row;
    DODU_ASSIGN_OR_RETURN(row.monthly, store::NumberIfPresent(r, "VALODESP"));
    rows.push_back(row);
    return Status::Ok();
  }));
  return tax::TotalDesp(rows);
}

Status FillDetailTable(entry::EntryContext& ec, const tax::DetailWindow& w) {
  const store::WorkAreaId current = ec.areas.current();
  if (!ec.areas.Get(store::kUpkeepDetailArea)) {
    // The detail table is opened only if its area is missing; ShowDetail closes it after each
    // window, so normally it is opened here every time.
    DODU_RETURN_IF_ERROR(store::ABERTURA(ec.store, ec.areas, kDetailTable, true));
  }
  ec.areas.Select(current);
  store::Table& t = ec.areas.Get(store::kUpkeepDetailArea)->table();
  // Zap clears every record first, so no row from an earlier window survives into this one.
  DODU_RETURN_IF_ERROR(t.Zap());
  for (const tax::DetailRow& row : w.rows) {
    store::Record r = t.BlankRecord();
    // The window's texts are UTF-8; the table holds code page 850.
    DODU_RETURN_IF_ERROR(r.PutText("DESCRICAO", Cp850(row.description)));
    DODU_RETURN_IF_ERROR(r.PutNumber("VALORDOC", row.value));
    // PERCDESP is written even for the receipt window, where BuildDetail hides that column.
    DODU_RETURN_IF_ERROR(r.PutNumber("PERCDESP", row.expense_share));
    DODU_RETURN_IF_ERROR(r.PutNumber("PERCRECE", row.receipt_share));
    DODU_ASSIGN_OR_RETURN(store::RecNo n, t.Append(r));
    t.UnlockRecord(n);
  }
  return Status::Ok();
}

void RegisterBalanceScreen(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry, std::function<void()> check_declaration) {
  // The two browse profiles are registered here, since the upkeep list and the detail window
  // depend on them.
  RegisterBalanceProfiles(profiles);
  // A single BalanceRunState is shared by every run of the screen through the lambda's copy of
  // this pointer, so it persists between visits. profiles and entry are captured by reference and
  // must outlive the registry.
  auto state = std::make_shared<BalanceRunState>();
  screens.RegisterScreen(
      kScreenBalance,
      [state, &profiles, &entry, check = std::move(check_declaration)](ScreenContext& c) {
        declaration::DeclarationSession& session = c.session;
        (void)session.VETAMHO();
        BalanceScreenPorts ports;
        // The whole calculation of entry takes the carnê-leão again, as the
        // calculation screen does.
        ports.calc = WorkCopyPorts(
            session.ctx(), [&session](int n) { return session.WorkCopy(n); },
            declaration::DeclarationCalcHooks(session));
        ports.variable_income = [&session] { return VariableIncomeRows(session); };
        ports.upkeep = [&entry, &profiles] { return RunUpkeep(entry, profiles); };
        ports.show_detail = [&entry, &profiles](const tax::DetailWindow& w) {
          return ShowDetail(entry, profiles, w);
        };
        ports.check_declaration = check;
        // Elapsed working time comes from the session each time this port is asked, not once when
        // the screen is set up.
        ports.working_seconds = [&session] { return session.VETEMPO(); };
        const declaration::InstallationSettings& inst = c.station.installation;
        ports.fees = {inst.val_byte, inst.val_seg, inst.val_min};
        Result<BalanceScreenResult> r = RunBalanceScreen(c.station.tk, session.vars(), ports,
                                                         *state, c.control.FormHotKeys());
        // A failure is shown as a message and ends the screen as if Esc had been pressed.
        if (!r.ok()) {
          screen::AVISOSN(c.station.tk, std::vector<std::string>{r.status().ToString()}, 1);
          return screen::Key::Esc();
        }
        // An escaped screen answers Esc; any other ending answers the key that closed it.
        return r->end == BalanceScreenEnd::kEscaped ? screen::Key::Esc() : r->key;
      });
}

}  // namespace dodu::shell
