// The lists the assets and debts lists open: 13 (losses), 21 (heirs' shares
// of an asset), 27 (instalments of a property), 31 (the auxiliary
// descriptions list), and the keys that open them.
#include <algorithm>

#include "core/codepage.h"
#include "entry/assets_cascade.h"
#include "entry/edita.h"
#include "entry/internal/adic_reg.h"
#include "entry/internal/assets_details.h"
#include "entry/internal/assets_runtime.h"
#include "entry/internal/shared.h"
#include "entry/monthly_values.h"
#include "entry/record_write.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using internal::kMoney;
using internal::MakeColumn;
using screen::EditValue;
using screen::Key;
using screen::KeyType;

// Table that OpenFor opens around the descriptions list for Ctrl Enter and Alt F5.
constexpr int kDescriptionsTable = 52;

// The fields of the asset the heirs' shares carry a copy of.
constexpr const char* kShareCopies[] = {
    "ENDEIMO", "NUMIMO",   "COMPIMO",  "BAIRIMO",  "CEPIMO",   "MUNICIMO", "UFIMO",
    "CODMIMO", "MATRICU",  "LIVRORG",  "CARTORIO", "AREAIMO",  "UNIDADE",  "REGISTRO",
    "CPF_CNPJ", "RENAVAM", "REG_NIRF", "REG_IPTU", "REG_AVI",  "REG_BAR",  "I7_7",
    "I7_8"};

// True only when the answer box returns "S"; each line is converted to Cp850 first.
bool Ask(EntryContext& ec, std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* l : utf8) lines.push_back(core::Cp850(l));
  return screen::AVISOSN(ec.tk, lines, 2) == "S";
}

// A heirs' share of table 20 carries a copy of its asset (code, description)
// or names its heir; an instalment row carries neither.
bool IsShare(const store::Record& r) {
  // A share is recognised by any one of the four fields; a row of table 20 with all four empty or
  // zero counts as an instalment, whatever else it holds.
  return AssetInt(r, "CODIGBEM") != 0 || !AssetText(r, "DESCRBEM").empty() ||
         !AssetText(r, "CPFHERDE").empty() || AssetInt(r, "PERCENT") != 0;
}

bool IsInstalment(const store::Record& r) { return !IsShare(r); }

// The copy of `asset` a share carries, with the partition date as its
// acquisition date.
Status CopyAssetIntoShare(const store::Record& asset, int64_t property,
                          const core::Date& partition_date, store::Record& r) {
  // REFEREN ties the share to the asset's property number, the key the share and instalment
  // filters compare with.
  DODU_RETURN_IF_ERROR(r.PutNumber("REFEREN", core::Decimal::FromInt(property)));
  DODU_RETURN_IF_ERROR(r.PutText("DESCRBEM", AssetText(asset, "I7_2")));
  DODU_ASSIGN_OR_RETURN(core::Decimal value, asset.GetNumber("I7_4"));
  DODU_RETURN_IF_ERROR(r.PutNumber("VALORBEM", value));
  DODU_ASSIGN_OR_RETURN(core::Decimal code, asset.GetNumber("I7_5"));
  DODU_RETURN_IF_ERROR(r.PutNumber("CODIGBEM", code));
  for (const char* f : kShareCopies) {
    DODU_ASSIGN_OR_RETURN(EditValue v, FieldValue(asset, f));
    DODU_RETURN_IF_ERROR(store::PutValue(r, f, v));
  }
  return r.PutDate("DATA_IMO", partition_date);
}

// The asset of property number `property` in the assets work copy.
std::optional<store::Record> AssetOfProperty(EntryContext& ec, int64_t property) {
  // Property 0 means none, and no area yields nothing; unreadable records are skipped, and the
  // first non-deleted asset with that I7_6 wins.
  store::WorkArea* assets = ec.areas.Get(store::kAssetsArea);
  if (assets == nullptr || property == 0) return std::nullopt;
  Result<uint32_t> count = assets->table().RefreshCount();
  for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
    Result<store::Record> r = assets->table().Read(store::RecNo{i});
    if (r.ok() && !r->deleted() && AssetInt(*r, "I7_6") == property) return *r;
  }
  return std::nullopt;
}

// Opens table `n` for a while when it is not open; closes it again at the end.
class OpenFor {
 public:
  // The caller's selection is restored after opening and again in the destructor, so the current
  // area never changes across the object's life.
  OpenFor(EntryContext& ec, int n)
      : ec_(ec), n_(store::WorkAreaId::OfTable(n)), before_(ec.areas.current()) {
    if (ec.areas.Get(n_) == nullptr) {
      Status st = store::ABERTURA(ec.store, ec.areas, n);
      opened_ = st.ok() && ec.areas.Get(n_) != nullptr;
    }
    ec.areas.Select(before_);
  }
  ~OpenFor() {
    // Only a table this object opened is closed; one found already open stays open.
    if (opened_) ec_.areas.Close(n_);
    ec_.areas.Select(before_);
  }
  // Null when the table could not be opened.
  store::WorkArea* area() { return ec_.areas.Get(n_); }

 private:
  EntryContext& ec_;
  store::WorkAreaId n_, before_;
  bool opened_ = false;
};

// Ctrl Enter: (description, code) into the descriptions list when that
// description is not there yet.
Status SendToDescriptions(EntryContext& ec, RecordBrowser& b, bool assets) {
  // With no current row, or an empty description, nothing is added.
  if (!b.current_recno()) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(store::Record row, b.CurrentRecord());
  const std::string desc = AssetText(row, assets ? "I7_2" : "I8_2");
  if (desc.empty()) return Status::Ok();
  const int64_t code = AssetInt(row, assets ? "I7_5" : "I8_5");
  OpenFor list(ec, kDescriptionsTable);
  store::WorkArea* a = list.area();
  // Unlike a missing table for Alt F5, this failure is returned, so Guard shows it.
  if (a == nullptr) return Status::NotFound("the descriptions list cannot be opened");
  DODU_ASSIGN_OR_RETURN(uint32_t count, a->table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, a->table().Read(store::RecNo{i}));
    // Duplicates are matched on the exact text; the code is not compared, so a description already
    // listed under another code is not added again.
    if (!r.deleted() && AssetText(r, "DESCRICAO") == desc) return Status::Ok();
  }
  DODU_RETURN_IF_ERROR(store::ADD_REC(ec.store, *a, 5));
  const store::RecNo n = a->recno();
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, a->Current());
    DODU_RETURN_IF_ERROR(r.PutText("DESCRICAO", desc));
    DODU_RETURN_IF_ERROR(r.PutNumber("CODIGO", core::Decimal::FromInt(code)));
    return a->WriteCurrent(r);
  }();
  // The added record is unlocked whether or not its write succeeded.
  a->table().UnlockRecord(n);
  return st;
}

// Alt F5: the descriptions list; a row chosen with Ctrl Enter becomes a new
// row after the current line.
Status TakeFromDescriptions(AssetsRuntime& rt, RecordBrowser& b, bool assets) {
  EntryContext& ec = b.ec();
  // Cleared first, so a choice left from an earlier browse is never taken as this one's.
  rt.chosen_description.reset();
  {
    OpenFor list(ec, kDescriptionsTable);
    if (list.area() == nullptr) return Status::Ok();
    // The table stays open only while the nested list runs; the block closes it before the new row
    // is added.
    DODU_RETURN_IF_ERROR(RunNested(rt, b, 31, 0).status());
  }
  if (!rt.chosen_description) return Status::Ok();
  const auto [desc, code] = *rt.chosen_description;
  rt.chosen_description.reset();
  const char* line_field = assets ? "I7_0" : "I8_0";
  int64_t line = -1;
  if (b.current_recno()) {
    DODU_ASSIGN_OR_RETURN(store::Record cur, b.CurrentRecord());
    line = AssetInt(cur, line_field) + 1;
  }
  DODU_ASSIGN_OR_RETURN(store::RecNo added, b.NewRecord());
  Status st = ChangeRecord(ec, b.area(), added, [&](store::Record& r) -> Status {
    DODU_RETURN_IF_ERROR(r.PutText(assets ? "I7_2" : "I8_2", desc));
    DODU_RETURN_IF_ERROR(r.PutNumber(assets ? "I7_5" : "I8_5", core::Decimal::FromInt(code)));
    if (line >= 0) DODU_RETURN_IF_ERROR(r.PutNumber(line_field, core::Decimal::FromInt(line)));
    return Status::Ok();
  });
  // The new record is unlocked before the status is checked, so a failed write does not leave it
  // locked.
  b.area().table().UnlockRecord(added);
  DODU_RETURN_IF_ERROR(st);
  return b.FRESHORDER(added);
}

// Alt P: the instalments of a property, in date order.
Status Instalments(AssetsRuntime& rt, RecordBrowser& b) {
  EntryContext& ec = b.ec();
  if (!b.current_recno()) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(store::Record asset, b.CurrentRecord());
  // Only assets with a property code, and only when the shares area is open, can take instalments.
  if (!IsPropertyCode(static_cast<int>(AssetInt(asset, "I7_5")))) return Status::Ok();
  if (ec.areas.Get(store::kHeirSharesArea) == nullptr) return Status::Ok();
  if (!Ask(ec, {"Deseja lançar parcelas nesse imóvel?"})) return Status::Ok();
  // Properties are numbered before the asset is read again, so I7_6 is the fresh number the
  // instalments filter uses.
  DODU_RETURN_IF_ERROR(NumberProperties(ec, b.area()));
  DODU_ASSIGN_OR_RETURN(asset, b.CurrentRecord());
  // BuildInstalments reads this preset while the profile is built, so it must be set before
  // RunNested.
  ec.state.presets.asset_line = static_cast<int>(AssetInt(asset, "I7_6"));
  return RunNested(rt, b, 27, 0).status();
}

// Alt Q: a property's address and registry details until a key.
void ShowAddress(RecordBrowser& b) {
  if (!b.current_recno()) return;
  Result<store::Record> r = b.CurrentRecord();
  if (!r.ok() || !IsPropertyCode(static_cast<int>(AssetInt(*r, "I7_5")))) return;
  auto t = [&](const char* f) { return AssetText(*r, f); };
  std::vector<std::string> lines = {
      t("ENDEIMO") + ", " + t("NUMIMO") + " " + t("COMPIMO"),
      t("BAIRIMO") + " - " + t("MUNICIMO") + " - " + t("UFIMO") + "  CEP " + t("CEPIMO"),
      core::Cp850("Cartório: ") + t("CARTORIO") + core::Cp850("  Matrícula: ") + t("MATRICU"),
      "IPTU: " + t("REG_IPTU") + "  NIRF: " + t("REG_NIRF")};
  // The box shows the lines until a key is pressed; empty fields leave their separators in place.
  screen::AVISOSN(b.ec().tk, lines, 0, {}, core::Cp850("Dados sobre o imóvel"));
}

// Alt U on a value column: the monthly window, empty; its total goes into the cell.
Status MonthlyOfCell(AssetsRuntime& rt, RecordBrowser& b) {
  const std::string& f = b.compiled(b.column()).column().field;
  static const char* const kValues[] = {"I7_3", "I7_4", "I8_3", "I8_4"};
  // Only the four value columns of the assets and debts lists qualify; any other column, or no
  // row, gets a beep.
  if (std::find(std::begin(kValues), std::end(kValues), f) == std::end(kValues) ||
      !b.current_recno()) {
    b.ec().tk.Beep();
    return Status::Ok();
  }
  MonthlyValuesInput in;
  if (rt.hooks && rt.hooks->dollar_rates) in.rates = rt.hooks->dollar_rates();
  MonthlyWindowOptions opts;
  opts.clip = &b.ec().state.CLIPTEX;
  opts.commands = b.ec().state.commands;
  DODU_ASSIGN_OR_RETURN(MonthlyValuesResult r, RunMonthlyValues(b.ec().tk, in, opts));
  // A zero total leaves the cell as it was.
  if (r.total.IsZero()) return Status::Ok();
  // The total replaces the cell's value, the totals are refreshed, and the list is read again.
  DODU_RETURN_IF_ERROR(b.F_TROCA(EditValue(r.total)));
  rt.TotalsChanged();
  return b.Reload();
}

Status Guard(RecordBrowser& b, Status st) {
  // A refused lock has shown its box; other failures are told here.
  if (!st.ok() && !st.IsLocked() && !st.IsCancelled()) {
    // The status goes back unchanged, and the key handlers discard it after the box.
    screen::AVISOSN(b.ec().tk, st.ToString(), 8);
  }
  return st;
}

// ---- the profiles ----

Result<Profile> BuildLosses(const std::shared_ptr<AssetsRuntime>& rt) {
  Profile p;
  p.area = store::kLossesArea;
  p.frame = 1;
  p.rect = {6, 14, 19, 66};
  p.columns = {MakeColumn("DESCRICAO", "DESCRICAO", "@S36", "Origem do Prejuizo"),
               MakeColumn("PREJUIZO", "PREJUIZO", kMoney, "Prejuizo")};
  p.footing_separator = true;
  p.footing.total_label = "Total.....";
  p.footing.total_field = "PREJUIZO";
  // The check runs only when the runtime's hooks provide one.
  if (rt->hooks && rt->hooks->losses_check) p.hooks.before_show = rt->hooks->losses_check;
  return p;
}

Result<Profile> BuildShares(EntryContext& ec, int heirs, const std::shared_ptr<AssetsRuntime>& rt) {
  Profile p;
  p.area = store::kHeirSharesArea;
  p.frame = 1;
  // Between 1 and 14 rows of shares: 3 heirs give a bottom row of 4 + 3 + 4 = 11, and 20 heirs are
  // held to 22.
  const int rows = std::clamp(heirs, 1, 14);
  p.rect = {4, 14, 4 + rows + 4, 66};
  p.title = core::Cp850("Percentual de participação dos herdeiros");
  p.columns = {MakeColumn("NOMEDEPEN", "NOMEDEPEN", "@S41", "Nome Completo"),
               MakeColumn("PERCENT", "PERCENT", "@E 999.99", "Perct.")};
  p.frozen = 1;
  // The property is fixed when the profile is built, so ANEXHER sets the preset before calling
  // RunNested.
  const int property = ec.state.presets.asset_line;
  p.filter = [property](const store::Record& r) {
    return AssetInt(r, "REFEREN") == property && IsShare(r);
  };
  // A share appended here belongs to the asset whose shares are shown and
  // carries its copy like the others: without them the new row would fall
  // out of this very list.
  p.hooks.preset = [property, rt](RecordBrowser& b, store::Record& r, store::RecNo) -> Status {
    std::optional<store::Record> asset = AssetOfProperty(b.ec(), property);
    // When no asset carries that number, the new row gets only REFEREN, and the share filter keeps
    // it only once a name, CPF, code or percentage is set.
    if (!asset) return r.PutNumber("REFEREN", core::Decimal::FromInt(property));
    return CopyAssetIntoShare(*asset, property, rt->Declaration().partition_date, r);
  };
  return p;
}

Result<Profile> BuildInstalments(EntryContext& ec) {
  Profile p;
  p.area = store::kHeirSharesArea;
  p.frame = 1;
  p.rect = {5, 8, 20, 72};
  p.title = core::Cp850("Parcelas do imóvel");
  // The date column carries the DTOS key, the ordering RunNested starts the instalments list on.
  p.columns = {MakeColumn("DATPARCE", "DATPARCE", "@D", "Data", "DTOS(DATPARCE)"),
               MakeColumn("VALPARCE", "VALPARCE", kMoney, "Valor"),
               MakeColumn("substr(NOMEDEPEN,1,30)", "NOMEDEPEN", "@S30", "Observacao"),
               MakeColumn("PARCELAN", "PARCELAN", "", "Ok")};
  const int property = ec.state.presets.asset_line;
  p.filter = [property](const store::Record& r) {
    return AssetInt(r, "REFEREN") == property && IsInstalment(r);
  };
  // Appended instalments get only REFEREN; the share fields stay empty, which is what keeps them
  // in this list.
  p.hooks.preset = [property](RecordBrowser&, store::Record& r, store::RecNo) {
    return r.PutNumber("REFEREN", core::Decimal::FromInt(property));
  };
  return p;
}

Result<Profile> BuildDescriptions(const std::shared_ptr<AssetsRuntime>& rt) {
  Profile p;
  p.area = store::kAssetTextsArea;
  p.frame = 6;
  p.rect = {5, 4, 20, 75};
  p.title = core::Cp850("Ctrl Enter escolhe a descrição");
  p.columns = {MakeColumn("substr(DESCRICAO,1,60)", "DESCRICAO", "@S60", "Descrição"),
               MakeColumn("CODIGO", "CODIGO", "999", "Cod.")};
  p.hooks.key = [rt](RecordBrowser& b, Key k) {
    // Other keys go to the browser's own handling; with no row or an unreadable one, Ctrl Enter is
    // taken and the list stays open.
    if (k.type != KeyType::kCtrlEnter) return KeyOutcome::kNotMine;
    if (!b.current_recno()) return KeyOutcome::kHandled;
    Result<store::Record> r = b.CurrentRecord();
    if (!r.ok()) return KeyOutcome::kHandled;
    // The choice is left in the runtime for TakeFromDescriptions, which reads it after the list
    // closes.
    rt->chosen_description = {AssetText(*r, "DESCRICAO"),
                              static_cast<int>(AssetInt(*r, "CODIGO"))};
    return KeyOutcome::kLeave;
  };
  return p;
}

}  // namespace

Result<screen::Key> RunNested(AssetsRuntime& rt, RecordBrowser& outer, int number, int option) {
  EntryContext& ec = outer.ec();
  const store::WorkAreaId was = ec.areas.current();
  Result<screen::Key> k = Status::NotFound("no registry");
  // Profile 27 runs its own browser here so it can order the list first; every other number goes
  // through EDITA.
  if (number == 27) {
    // The instalments show in date order: the list starts ordered on its
    // date column through the temporary index.
    Result<Profile> p = rt.registry->Build(ec, 27, option);
    // A profile that fails to build returns before anything has been drawn or changed.
    if (!p.ok()) return p.status();
    store::WorkArea* wa = ec.areas.Get(p->area);
    if (wa == nullptr) return Status::NotFound("work area 40 is empty");
    // Deleted instalments are hidden in the shares area from here on.
    wa->hide_deleted = true;
    ec.state.OPC = 27;
    screen::SavedRegion saved = ec.tk.Save(p->rect.top, p->rect.left, p->rect.bottom,
                                           p->rect.right);
    ec.tk.Fill(p->rect.top, p->rect.left, p->rect.bottom, p->rect.right, ' ',
               static_cast<screen::Attr>(ec.tk.colours().COR_TEL1));
    ec.tk.Frame(p->rect.top, p->rect.left, p->rect.bottom, p->rect.right,
                static_cast<screen::Attr>(ec.tk.colours().COR_TEL2), p->title);
    {
      // The inner browser lives only inside this block, so it is gone before the screen is
      // restored and the work areas are committed.
      RecordBrowser inner(ec, *p, *wa, p->rect);
      Status st = inner.Init();
      if (st.ok()) st = inner.OrderByCurrentColumn();
      k = st.ok() ? inner.Run() : Result<screen::Key>(st);
    }
    ec.tk.Restore(saved);
    (void)CommitAll(ec.areas);
  } else {
    k = EDITA(ec, *rt.registry, number, option);
  }
  // Back in the outer list: its number, its Alt U, its area.
  ec.tk.UnbindKey(Key::Alt('U'));
  ec.state.OPC = outer.profile().number;
  ec.state.TECLAMUDA = false;
  ec.areas.Select(was);
  (void)outer.Reload();
  return k;
}

Status ANEXHER(AssetsRuntime& rt, RecordBrowser& b) {
  EntryContext& ec = b.ec();
  if (!b.current_recno() || ec.areas.Get(store::kHeirSharesArea) == nullptr) return Status::Ok();
  store::WorkArea& shares = *ec.areas.Get(store::kHeirSharesArea);
  // Properties are numbered before the asset is read, so `property` is current.
  DODU_RETURN_IF_ERROR(NumberProperties(ec, b.area()));
  DODU_ASSIGN_OR_RETURN(store::Record asset, b.CurrentRecord());
  const int64_t property = AssetInt(asset, "I7_6");
  std::vector<store::RecNo> existing;
  DODU_ASSIGN_OR_RETURN(uint32_t count, shares.table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, shares.table().Read(store::RecNo{i}));
    if (!r.deleted() && AssetInt(r, "REFEREN") == property && IsShare(r)) {
      existing.push_back(store::RecNo{i});
    }
  }
  // The question says "informado" for a first entry and "alterado" when shares already exist.
  const std::string verb = existing.empty() ? "informado" : "alterado ";
  if (!Ask(ec, {("Será " + verb + " nesse bem o percentual").c_str(),
                "de participação herdeiros?"})) {
    return Status::Ok();
  }
  DODU_ASSIGN_OR_RETURN(std::vector<PeopleRow> people, ReadPeople(ec));
  std::vector<PeopleRow> heirs;
  // People with code 100 are the heirs; without any of them, the shares cannot be started.
  for (const PeopleRow& p : people)
    if (p.code == 100) heirs.push_back(p);
  if (heirs.empty()) {
    screen::AVISOSN(ec.tk, "Cadastre antes os nomes e CPF/CNPJ dos herdeiros", 8);
    return Status::Ok();
  }
  const AssetsDeclaration d = rt.Declaration();
  // The copy of the asset each share carries, refreshed every time.
  auto copy = [&](store::Record& r) {
    return CopyAssetIntoShare(asset, property, d.partition_date, r);
  };
  if (existing.empty()) {
    // With no shares yet, each heir gets a new row of table 20 holding the heir's name, CPF and
    // number plus the asset's copy; each row is unlocked before its status is checked.
    for (const PeopleRow& h : heirs) {
      DODU_ASSIGN_OR_RETURN(store::RecNo n, ADIC_REG(ec, shares, 21));
      Status st = ChangeRecord(ec, shares, n, [&](store::Record& r) -> Status {
        DODU_RETURN_IF_ERROR(r.PutText("NOMEDEPEN", h.name));
        DODU_RETURN_IF_ERROR(r.PutText("CPFHERDE", h.heir_cpf));
        DODU_RETURN_IF_ERROR(r.PutNumber("NRODEPEN", core::Decimal::FromInt(h.number)));
        return copy(r);
      });
      shares.table().UnlockRecord(n);
      DODU_RETURN_IF_ERROR(st);
    }
  } else {
    // Existing shares only have their copy of the asset refreshed; names and percentages stay as
    // typed, and heirs added since get no row here.
    for (store::RecNo n : existing) DODU_RETURN_IF_ERROR(ChangeRecord(ec, shares, n, copy));
  }
  ec.state.presets.asset_line = static_cast<int>(property);
  // The heir count reaches BuildShares as the option and sizes the window.
  return RunNested(rt, b, 21, static_cast<int>(heirs.size())).status();
}

KeyOutcome AssetsListKey(AssetsRuntime& rt, RecordBrowser& b, Key k, bool assets) {
  EntryContext& ec = b.ec();
  // Ctrl Enter, Alt F5 and Alt U work in both lists; the remaining keys belong only to the assets
  // list.
  if (k.type == KeyType::kCtrlEnter) {
    (void)Guard(b, SendToDescriptions(ec, b, assets));
    return KeyOutcome::kHandled;
  }
  if (k.type == KeyType::kAltF && k.code == 5) {
    (void)Guard(b, TakeFromDescriptions(rt, b, assets));
    // Totals are refreshed after Alt F5 even when taking the description failed.
    rt.TotalsChanged();
    return KeyOutcome::kHandled;
  }
  if (k == Key::Alt('U')) {
    (void)Guard(b, MonthlyOfCell(rt, b));
    return KeyOutcome::kHandled;
  }
  if (!assets) return KeyOutcome::kNotMine;
  if (k.type == KeyType::kAltF && k.code == 6) {
    // Alt F6 does nothing without the losses area open; once that list has run, the losses hook is
    // called whatever its outcome.
    if (ec.areas.Get(store::kLossesArea) == nullptr) return KeyOutcome::kHandled;
    (void)Guard(b, RunNested(rt, b, 13, 0).status());
    if (rt.hooks && rt.hooks->losses_changed) rt.hooks->losses_changed();
    return KeyOutcome::kHandled;
  }
  if (k == Key::Alt('P')) {
    (void)Guard(b, Instalments(rt, b));
    return KeyOutcome::kHandled;
  }
  if (k == Key::Alt('Q')) {
    ShowAddress(b);
    return KeyOutcome::kHandled;
  }
  return KeyOutcome::kNotMine;
}

void RegisterAssetsListProfiles(ProfileRegistry& registry, std::shared_ptr<AssetsRuntime> rt) {
  // The list option is passed on only to profile 21, where it is the heir count.
  registry.Register(13, [rt](EntryContext&, int) { return BuildLosses(rt); });
  registry.Register(21, [rt](EntryContext& ec, int heirs) { return BuildShares(ec, heirs, rt); });
  registry.Register(27, [](EntryContext& ec, int) { return BuildInstalments(ec); });
  registry.Register(31, [rt](EntryContext&, int) { return BuildDescriptions(rt); });
}

}  // namespace dodu::entry
