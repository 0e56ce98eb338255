/*
 * Runs the import of taxpayers' declarations into the program's tables, for both the official
 * imports and the digital rural cash book. PEGAOSDIR asks the operator for the origin and
 * destination folders, checks the origin, creates the destination and stores both for the menu
 * code. LEIA_DISCO and LE_LCDPR then build the import base, list the source folder and hand the
 * listing to MarkAndConvert. MarkAndConvert lets the operator mark taxpayers, runs the conversion
 * with a ScreenObserver, recalculates the replaced declarations and shows the notes. The observer
 * draws the counters window, shows each taxpayer being converted and collects notes and replaced
 * taxpayers.
 */
#include "shell/internal/import_screen.h"

#include <algorithm>
#include <functional>
#include <string>
#include <variant>

#include "core/codepage.h"
#include "entry/edita.h"
#include "entry/ident_screen.h"
#include "entry/profile_import.h"
#include "import/lcdpr_import.h"
#include "import/listing.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/box_wrap.h"
#include "shell/internal/form_values.h"
#include "shell/internal/import_marking.h"
#include "shell/internal/import_window.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using screen::ScopedDialog;

using form_values::Padded;

// Only trailing spaces are removed, so "Ana  " becomes "Ana" and leading spaces stay.
std::string TrimEnd(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The answer of the message box is ignored, so this only informs the operator.
void Cp850Error(screen::Toolkit& tk, const std::vector<std::string>& lines) {
  (void)screen::AVISOSN(tk, lines, 8);
}

bool Cp850YesNo(screen::Toolkit& tk, const std::vector<std::string>& lines) {
  // True only when the box answers "S"; any other answer, Esc included, counts as no.
  return screen::AVISOSN(tk, lines, 2) == "S";
}

// Right-aligns `n` in four columns: 7 gives "   7". A number of five or more digits is returned
// unpadded, so 12345 stays "12345".
std::string Number4(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

// The register's and the declaration record's fields as variables at their
// empty values, those `identification` holds with its values (a value of
// another type, as an outside program's table may have, left empty).
core::VariableMap IdentificationVariables(const import::Row& identification) {
  core::VariableMap vars;
  // The register comes first, so a field name found in both tables takes its type and length from
  // the register.
  for (store::WorkAreaId table : {store::kRegisterArea, store::kDeclarationArea}) {
    const store::TableDef* def = store::FindTable(table.number());
    // A table with no definition adds no variables and the other table is still read.
    if (def == nullptr) continue;
    for (const store::FieldSpec& f : def->layout) {
      // A name already declared is skipped, so each variable is declared once.
      if (vars.Has(f.name)) continue;
      const import::Cell* cell = identification.Get(f.name);
      switch (f.type) {
        case store::FieldType::kChar: {
          // A missing cell, or a cell holding a non-text value, gives empty text.
          const std::string* t = cell != nullptr ? std::get_if<std::string>(cell) : nullptr;
          std::string text = t != nullptr ? *t : std::string();
          // Pads or truncates to the field's length: "AB" in a five-character field becomes "AB
          // ".
          text.resize(f.length, ' ');
          vars.Declare(f.name, core::Value(std::move(text)));
          break;
        }
        case store::FieldType::kNumeric: {
          const core::Decimal* d = cell != nullptr ? std::get_if<core::Decimal>(cell) : nullptr;
          vars.Declare(f.name, core::Value(d != nullptr ? *d : core::Decimal()));
          break;
        }
        case store::FieldType::kDate: {
          const core::Date* d = cell != nullptr ? std::get_if<core::Date>(cell) : nullptr;
          vars.Declare(f.name, core::Value(d != nullptr ? *d : core::Date()));
          break;
        }
        case store::FieldType::kLogical: {
          const bool* b = cell != nullptr ? std::get_if<bool>(cell) : nullptr;
          // The variable is false unless the cell holds a bool that is true.
          vars.Declare(f.name, core::Value(b != nullptr && *b));
          break;
        }
        // Memo fields get no variable at all.
        case store::FieldType::kMemo:
          break;
      }
    }
  }
  return vars;
}

// The counters window "CPF's" and the operator's answers during the loop; a
// taxpayer a carry-over goes on to convert is shown in the identification
// screen's layout, "Convertendo" beside his CPF, under the counters.
class ScreenObserver : public import::RunObserver {
 public:
  // Keeps references to the context and its toolkit, so `s` must outlive the observer.
  explicit ScreenObserver(ImportScreenContext& s) : s_(s), tk_(s.tk) {}
  bool Confirm(const std::vector<std::string>& lines) override { return Cp850YesNo(tk_, lines); }
  // The dialog is opened only on the first call; later calls rewrite the five rows inside it.
  void ShowCounters(const import::Counters& c, bool first) override {
    if (first)
      dialog_.emplace(tk_, kCountersTop, kCountersLeft, kCountersBottom, kCountersRight, "CPF's");
    // Each row is a label padded to 15 characters, a space and a four-column count, 20 characters
    // in all.
    const std::pair<const char*, int> rows[] = {{" A converter", c.to_convert},
                                                {" Convertidos", c.converted},
                                                {" Já existente", c.existing},
                                                {" Não converter", c.not_converted},
                                                {" Faltam ......", c.remaining}};
    for (int i = 0; i < 5; ++i) {
      // Rows 9 to 13 at column 30 fall inside the counters window, one row per counter.
      tk_.Write(9 + i, 30, Padded(Cp850(rows[i].first), 15) + " " + Number4(rows[i].second),
                screen::ColourOr(tk_.colours().COR_2_CLI, 0x1F));
    }
    tk_.Flush();
  }
  // Reads at most one key and reports true only when that key is Esc.
  bool EscPending() override {
    std::optional<screen::Key> k = tk_.PollKey();
    return k && k->type == screen::KeyType::kEsc;
  }
  // The counters window and its frame (one cell beyond each side) are saved first and restored
  // after the identification layout is drawn, so the layout cannot cover them.
  void Converting(const import::ListingEntry&, const import::Row& identification) override {
    // The counters stay on top: the layout goes around them.
    const screen::SavedRegion counters =
        tk_.Save(kCountersTop - 1, kCountersLeft - 1, kCountersBottom + 1, kCountersRight + 1);
    core::VariableMap vars = IdentificationVariables(identification);
    entry::IdentOptions options;
    // An empty year falls back to "20", which gives a base year of 2000 + 20 - 1 = 2019.
    options.exercise = s_.ctx.year.empty() ? "20" : s_.ctx.year;
    options.base_year = 2000 + std::stoi(options.exercise) - 1;
    const platform::CivilTime now = tk_.clock().Now();
    // If the clock's date is not a valid date, today is left as a default Date.
    options.today = core::Date::FromYmd(now.year, now.month, now.day).value_or(core::Date());
    // If the identification screen fails, "Convertendo" is not written and the method returns at
    // once.
    if (!entry::ShowIdentificationScreen(s_.ec, vars, options).ok()) return;
    tk_.Write(kConvertingRow, kConvertingCol, kConverting,
              screen::ColourOr(tk_.colours().CORATEN, 0xC4));
    // Tells Finished that the label is on screen and must be blanked.
    converting_shown_ = true;
    tk_.Restore(counters);
    tk_.Flush();
  }
  // The run is over: "Convertendo" goes; the last taxpayer stays shown.
  void Finished() {
    if (!converting_shown_) return;
    // Blanks exactly the label's width: the array's size minus its terminating null, 11
    // characters.
    tk_.Write(kConvertingRow, kConvertingCol, std::string(sizeof kConverting - 1, ' '),
              static_cast<screen::Attr>(tk_.colours().COR_TEL1));
    tk_.Flush();
  }
  void Refused(const import::ListingEntry& e, const Status& why) override {
    // The file name and the reason are wrapped to fit the box.
    Cp850Error(tk_, WrapForBox({e.file_name, why.message()}));
  }
  void Converted(const import::ListingEntry& e, const import::ImportOutcome& out) override {
    // Each note is prefixed with the taxpayer's name, without its trailing spaces.
    for (const std::string& n : out.notes) notes.push_back(TrimEnd(e.name) + ": " + n);
    // A taxpayer whose register row was not added was already registered, so their declaration was
    // replaced and is queued for recalculation.
    if (!out.report.register_added) replaced.emplace_back(e.cpf, e.name);
  }
  // Notes from every converted taxpayer, shown after the run.
  std::vector<std::string> notes;
  // CPF and name of each taxpayer registered before the import.
  std::vector<std::pair<std::string, std::string>> replaced;

 private:
  // The counters window (inside its frame).
  static constexpr int kCountersTop = 8, kCountersLeft = 28, kCountersBottom = 15,
                       kCountersRight = 52;
  // "Convertendo": on the identification's first row, after its last field.
  static constexpr int kConvertingRow = 1, kConvertingCol = 67;
  static constexpr char kConverting[] = "Convertendo";

  ImportScreenContext& s_;
  screen::Toolkit& tk_;
  std::optional<ScopedDialog> dialog_;
  bool converting_shown_ = false;
};

}  // namespace

const std::vector<OfficialImport>& OfficialImports() {
  // Built once on the first call. The menu codes are the keys SEL_ITEM looks up, the modes select
  // the conversion, and the captions fill the official-imports menu.
  static const std::vector<OfficialImport> k = {
      {3, import::ImportMode::kWhole, "Receita 2019 ou 2020"},
      {4, import::ImportMode::kGains, "G. Capital 2020"},
      {5, import::ImportMode::kReceipts, "Nro. Recibo 2019 ou 2020"},
      {6, import::ImportMode::kRural, "So a Atividade Rural 2020"},
      {7, import::ImportMode::kPrefilled, "Pré-Preenchida da Receita  2019"},
      {8, import::ImportMode::kIndividuals, "Rendimento P.Fisica 2020"},
      {10, import::ImportMode::kLeao, "Carne Leão 2019"},
      {11, import::ImportMode::kRuralBook, "Livro Caixa Rural 2019"},
  };
  return k;
}

// Returns an empty optional when the operator escapes or gives up on a missing origin, and an
// error only when reading the folders or the form fails. On success the data folder is set to the
// destination and the origin returned is a native path.
Result<std::optional<import::ImportFolders>> PEGAOSDIR(
    ImportScreenContext& s, int menu_code,
    const std::function<std::optional<std::string>()>& pick_origin) {
  screen::Toolkit& tk = s.tk;
  DODU_ASSIGN_OR_RETURN(import::ImportFolders folders,
                        import::ReadImportFolders(s.ctx, s.areas, menu_code));
  ScopedDialog dialog(tk, 6, 2, 13, 77, "Pastas");
  const screen::Attr label = screen::ColourOr(tk.colours().COR_2_CLI, 0x1F);
  tk.Write(7, 4, "Origem:", label);
  tk.Write(10, 4, "Destino:", label);
  screen::MapVariableStore vars;
  // Both values are padded to 80 characters, the fields' width.
  vars.Define("ORIGEM", Padded(folders.origin, 80));
  vars.Define("DESTINO", Padded(folders.destination, 80));
  std::vector<screen::FormField> fields(2);
  fields[0].row = 8;
  fields[0].col = 3;
  fields[0].name = "ORIGEM";
  fields[0].picture = "@S73";
  fields[0].width = 80;
  fields[1] = fields[0];
  fields[1].row = 11;
  fields[1].name = "DESTINO";
  screen::FormOptions options;
  // F1 is offered only when a picker is given; a cancelled pick leaves the form unchanged.
  if (pick_origin) {
    options.hot_keys.push_back(
        {screen::Key::F(1), [&](screen::Toolkit&, screen::VariableStore& v, screen::ActiveField& f) {
           std::optional<std::string> picked = pick_origin();
           if (!picked) return screen::HotKeyAction::kContinue;
           // When the origin field is the one being edited, the pick goes through the active
           // field; otherwise it goes straight into the store.
           if (f.name() == "ORIGEM") {
             (void)f.set_value(screen::EditValue(Padded(*picked, 80)));
           } else {
             (void)v.Set("ORIGEM", Padded(*picked, 80));
           }
           return screen::HotKeyAction::kContinue;
         }});
  }
  for (;;) {
    // A new form is built on each pass, so it shows the values the operator entered last time.
    screen::Form form(tk, vars, fields, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    if (res.end == screen::FormEnd::kEscaped) return std::optional<import::ImportFolders>();
    // Both paths get a final backslash before they are checked or stored.
    folders.origin = import::WithFinalBackslash(std::get<std::string>(*vars.Get("ORIGEM")));
    folders.destination = import::WithFinalBackslash(std::get<std::string>(*vars.Get("DESTINO")));
    Result<std::string> origin = s.ctx.paths.ToNative(folders.origin);
    // The origin must convert to a native path and name an existing directory; otherwise the
    // operator may retry or leave with an empty result.
    if (!origin.ok() || !s.ctx.env.IsDirectory(*origin)) {
      Cp850Error(tk, {"Drive e/ou Pasta de Origem inexistente !!"});
      if (!Cp850YesNo(tk, {"Continua procurando?"})) return std::optional<import::ImportFolders>();
      continue;
    }
    // A destination of two characters or fewer after trimming (such as "C:\") is not created. A
    // longer one is created, and if that fails the form is shown again.
    if (TrimEnd(folders.destination).size() > 2 &&
        !store::CRI_NDIR(s.ctx, folders.destination, store::kLabelData).ok()) {
      continue;
    }
    Result<std::string> dest = s.ctx.paths.ToNative(folders.destination);
    if (!dest.ok()) continue;
    s.ctx.data_folder = *dest;
    (void)import::StoreImportFolders(s.ctx, s.areas, menu_code, folders);
    // The folders are stored before this line, so the stored origin keeps the form's spelling
    // while the caller gets the native path.
    folders.origin = *origin;  // native, for the listing
    return std::optional<import::ImportFolders>(folders);
  }
}

// The listed entries written to the selection list and marked there by the
// operator (the list is edited when it has any), then `convert` over the
// marked ones. The counters stay up until a key is pressed: they are the only
// account of what was converted and what was refused as already there; the
// notes of the imports follow.
Status MarkAndConvert(
    ImportScreenContext& s, const std::vector<import::ListingEntry>& listed,
    const std::function<void(const std::vector<import::ListingEntry>&, import::RunObserver&)>&
        convert,
    const std::vector<std::string>& nothing_marked) {
  screen::Toolkit& tk = s.tk;
  // The list is written even when empty, so reading it back gives no entries and the
  // nothing-marked message follows.
  DODU_RETURN_IF_ERROR(import::WriteSelectionList(s.ctx, s.areas, listed));
  if (!listed.empty()) {
    DODU_ASSIGN_OR_RETURN(screen::Key left,
                          entry::EDITA(s.ec, s.profiles, entry::kImportSelectionProfile));
    (void)left;
  }
  // The entries are read back with the marks the operator set in the editor.
  DODU_ASSIGN_OR_RETURN(std::vector<import::ListingEntry> entries,
                        import::ReadSelectionList(s.ctx, s.areas));
  // With nothing marked, a default box or the caller's `nothing_marked` lines are shown, and the
  // result is still Ok.
  if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.marked; })) {
    if (nothing_marked.empty()) {
      Cp850Error(tk, {Cp850("Nenhum contribuinte foi marcado para a conversão."),
                      "Marque com S (sim) nos que deseja converter.    "});
    } else {
      Cp850Error(tk, nothing_marked);
    }
    return Status::Ok();
  }
  ScreenObserver observer(s);
  convert(entries, observer);
  // Called after the run so the "Convertendo" label is cleared.
  observer.Finished();
  // The figures of a declaration replaced by the import belong to the old one
  // until it is calculated again.
  if (s.recalculate && !observer.replaced.empty()) {
    // The work areas of tables 1 to 21 are closed before any recalculation.
    for (int n = 1; n <= 21; ++n) s.areas.Close(store::WorkAreaId::OfTable(n));
    for (const auto& [cpf, name] : observer.replaced) {
      tk.SetStatusLine(Cp850("Recalculando ") + TrimEnd(name));
      // A failed recalculation becomes a note and the remaining taxpayers are still recalculated.
      if (Status st = s.recalculate(cpf, name); !st.ok()) {
        observer.notes.push_back(TrimEnd(name) + Cp850(": não recalculado (") + st.message() + ")");
      }
    }
    tk.SetStatusLine("");
  }
  tk.Flush();
  (void)tk.WaitKey();
  if (!observer.notes.empty()) {
    std::vector<std::string> lines = {Cp850("Observações da importação:")};
    lines.insert(lines.end(), observer.notes.begin(), observer.notes.end());
    (void)screen::AVISOSN(tk, lines, 0);
  }
  return Status::Ok();
}

// A missing folder choice or a failed listing ends with Ok after telling the operator; only errors
// from the folder dialog, the base creation or the selection list are returned.
Status LEIA_DISCO(ImportScreenContext& s, const OfficialImport& which) {
  screen::Toolkit& tk = s.tk;
  ScopedDialog window(tk, 1, 0, 23, 79,
                      Cp850("Importação buscando dados dos programas da Receita"));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders,
                        PEGAOSDIR(s, which.menu_code));
  if (!folders) return Status::Ok();
  tk.SetStatusLine("Processando...");
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  Result<std::vector<import::ListingEntry>> listed = import::ListSourceFolder(
      s.ctx.env, folders->origin, which.mode, [&](const std::string& t) { tk.SetStatusLine(t); });
  if (!listed.ok()) {
    Cp850Error(tk, {listed.status().message()});
    return Status::Ok();
  }
  // The reference lookups are built inside the callback, so only after something has been marked.
  // The conversion's own result is discarded; what happened reaches the operator through the
  // observer.
  return MarkAndConvert(s, *listed,
                        [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
                          import::ConversionInputs in = import::ReferenceLookups(s.ctx, s.areas);
                          (void)import::ConvertMarked(s.ctx, s.areas, folders->origin, entries,
                                                      which.mode, in, o, s.locate);
                        });
}

// Follows the same path as LEIA_DISCO, with the rural cash book listing and conversion in place of
// the official ones.
Status LE_LCDPR(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  ScopedDialog window(tk, 1, 0, 23, 79, Cp850("Importação do Livro Caixa Digital Produtor Rural"));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders,
                        PEGAOSDIR(s, kLcdprImportCode));
  if (!folders) return Status::Ok();
  tk.SetStatusLine("Processando...");
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  Result<std::vector<import::ListingEntry>> listed =
      import::ListLcdprFolder(s.ctx.env, folders->origin);
  if (!listed.ok()) {
    std::vector<std::string> lines;
    const std::string& m = listed.status().message();
    // Splits the error message at each newline into box lines: "a\nb" gives "a" and "b", and a
    // trailing newline adds an empty last line.
    for (size_t start = 0;;) {
      const size_t nl = m.find('\n', start);
      // For the last piece the count is npos, so substr takes the rest of the string.
      lines.push_back(m.substr(start, nl == std::string::npos ? nl : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    Cp850Error(tk, lines);
    return Status::Ok();
  }
  return MarkAndConvert(
      s, *listed, [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
        (void)import::ConvertMarkedLcdpr(s.ctx, s.areas, folders->origin, entries, o);
      });
}

void RegisterImportOption(ActionRegistry& registry, ImportScreenContext& s) {
  // The action keeps a reference to `s`, so the context must outlive the registry. The action's
  // result is whether CONVERT returned Ok.
  registry.Register(17, [&s](ActionContext&) { return CONVERT(s).ok(); });
}

}  // namespace dodu::shell
