/*
 * Carries out the import menu's own codes: carry-overs from last year's installation and from the
 * cash-book program, the asset, monthly income and access-code files, the copy of auxiliary tables
 * and the payroll statements of table 63. RunOwnImport picks the routine by code and sub-choice.
 * Most routines open a full-screen dialog, get origin and destination folders from PEGAOSDIR,
 * create the base tables, then list the origin's taxpayers and let MarkAndConvert have them marked
 * before converting the marked ones. Errors read from the origin are shown in boxes and the
 * routine still returns Ok, while failures of the dialog, the base tables or the marking are
 * returned.
 */
#include "shell/internal/import_actions.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/id_format.h"
#include "entry/edita.h"
#include "entry/payroll_form.h"
#include "entry/profile.h"
#include "entry/profile_import.h"
#include "import/aux_tables.h"
#include "import/carry_over.h"
#include "import/folder_settings.h"
#include "import/import_file.h"
#include "import/payroll.h"
#include "import/payroll_transfer.h"
#include "import/small_files.h"
#include "import/talvo.h"
#include "platform/paths.h"
#include "screen/dialog.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "shell/internal/box_wrap.h"
#include "shell/internal/import_marking.h"
#include "shell/internal/screen_helpers.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/upgrade.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::ScopedDialog;

// The exercise's two-digit year as a four-digit year less one: "21" gives "2020", and an empty
// year is taken as "20" and gives "2019".
std::string PreviousYear(const store::OpenerContext& ctx) {
  return std::to_string(2000 + std::stoi(ctx.year.empty() ? "20" : ctx.year) - 1);
}

// The same year without the subtraction: "21" gives "2021", and an empty year gives "2020".
std::string CurrentYear(const store::OpenerContext& ctx) {
  return std::to_string(2000 + std::stoi(ctx.year.empty() ? "20" : ctx.year));
}

using screen_helpers::Utf8YesNo;

// The message is passed through WrapForBox before the level-8 box, so a long message is not cut at
// the box's edge.
void WrappedErrorBox(screen::Toolkit& tk, const std::string& cp850) {
  (void)screen::AVISOSN(tk, WrapForBox({cp850}), 8);
}

// The run's observer of a carry-over: the status line of the counters
// window reads "ESC - Interrompe a conversão" while the taxpayers are
// converted (Esc between two of them offers to stop), blank once they are.
class ConvertingObserver : public import::RunObserver {
 public:
  // Wraps the run's own observer: every callback is forwarded to it, and the first counters
  // display also sets and flushes the status line.
  ConvertingObserver(screen::Toolkit& tk, import::RunObserver& inner) : tk_(tk), inner_(inner) {}
  // The status line is cleared only when it was set, so a run that never showed counters leaves it
  // as the caller had it; the observer is built inside the conversion callback, so this happens
  // when that callback returns.
  ~ConvertingObserver() override {
    if (shown_) tk_.SetStatusLine("");
  }
  ConvertingObserver(const ConvertingObserver&) = delete;
  ConvertingObserver& operator=(const ConvertingObserver&) = delete;

  bool Confirm(const std::vector<std::string>& lines) override { return inner_.Confirm(lines); }
  void ShowCounters(const import::Counters& c, bool first) override {
    inner_.ShowCounters(c, first);
    if (first) {
      tk_.SetStatusLine(Cp850("ESC - Interrompe a conversão"));
      tk_.Flush();
      shown_ = true;
    }
  }
  bool EscPending() override { return inner_.EscPending(); }
  void Converting(const import::ListingEntry& e, const import::Row& identification) override {
    inner_.Converting(e, identification);
  }
  void Refused(const import::ListingEntry& e, const Status& why) override {
    inner_.Refused(e, why);
  }
  void Converted(const import::ListingEntry& e, const import::ImportOutcome& out) override {
    inner_.Converted(e, out);
  }
  void Declined(const import::ListingEntry& e, const std::string& kind) override {
    inner_.Declined(e, kind);
  }

 private:
  screen::Toolkit& tk_;
  import::RunObserver& inner_;
  // Set by the first counters display; tells the destructor to clear the status line.
  bool shown_ = false;
};

// After a run that took taxpayers up, the destination becomes the selected
// folder of the terminal's list.
void AdjustFolders(ImportScreenContext& s, const import::Counters& c) {
  // Nothing was converted or already present, so the folders stay as they are; converted 3 and
  // existing 0, for example, goes on.
  if (c.converted + c.existing == 0) return;
  // The folder list is opened here only when no area holds it, and is then closed again, so an
  // area the caller holds stays open; if it cannot be opened, the folders are left alone.
  const bool opened = s.areas.Get(store::kFolderListArea) == nullptr;
  if (opened && !store::ABERTURA(s.ctx, s.areas, store::kFolderListArea.number()).ok()) return;
  (void)import::AJUST_DIR(s.ctx, s.areas, s.ctx.data_folder);
  if (opened) s.areas.Close(store::kFolderListArea);
}

// F1 of the carry-over's dialog (EDITOR): the previous installation's folder
// list (profile 57), the folder under the cursor when it is left becomes the
// origin. The previous installation is the folder the settings name
// (DIRINST) when it has a list, or this one; this terminal's own list is the
// one it holds.
std::optional<std::string> PickPreviousFolder(ImportScreenContext& s) {
  // The previous installation is the folder of the kept import settings when that names something
  // other than spaces and slashes and converts to a native path; otherwise this installation's
  // folder is used.
  Result<import::ImportFolders> kept = import::ReadImportFolders(s.ctx, s.areas, 1);
  std::string folder = s.ctx.installation_folder;
  if (kept.ok() && !kept->installation.empty() &&
      kept->installation.find_first_not_of(" \\/") != std::string::npos) {
    if (Result<std::string> native = s.ctx.paths.ToNative(kept->installation); native.ok()) {
      folder = *native;
    }
  }
  const store::TableDef* def = store::FindTable(store::kFolderListArea.number());
  if (def == nullptr) return std::nullopt;
  // The list's file name comes from the table definition and the context's names, with ".DBF"
  // added.
  const std::string file = store::TableFileName(*def, s.ctx.names()) + ".DBF";
  Result<std::string> path = platform::ResolveExisting(s.ctx.env, platform::JoinPath(folder, file));
  // When the chosen folder has no list, this installation's list is tried; when neither exists,
  // the box names the path in the chosen folder.
  if (!path.ok()) {
    path =
        platform::ResolveExisting(s.ctx.env, platform::JoinPath(s.ctx.installation_folder, file));
  }
  if (!path.ok()) {
    WrappedErrorBox(s.tk,
                    Cp850("Não encontrada a lista de pastas ") + platform::JoinPath(folder, file));
    return std::nullopt;
  }
  Result<std::string> own =
      platform::ResolveExisting(s.ctx.env, platform::JoinPath(s.ctx.installation_folder, file));
  store::WorkAreaId area = store::kFolderListArea;
  // The held area is reused only when the list found is this installation's own file and the
  // folder-list area is open; any other case opens the file in a spare area and closes it
  // afterwards.
  const bool opened = !(own.ok() && *own == *path && s.areas.Get(area) != nullptr);
  if (opened) {
    // An area no catalogue table has.
    area = store::WorkAreaId::OfTable(97);
    store::OpenRequest req;
    req.area = area;
    req.table = def;
    req.file = *path;
    // A failed open, or one that leaves the area empty, gives no folder and shows no box here.
    if (!store::ABREARQ(s.ctx, s.areas, req).ok() || s.areas.Get(area) == nullptr) {
      return std::nullopt;
    }
  }
  // EDITA runs with the list's area selected, and the caller's selection is restored afterwards.
  const store::WorkAreaId before = s.areas.current();
  s.areas.Select(area);
  std::optional<std::string> picked;
  entry::ProfileRegistry folder_profiles;
  entry::RegisterEngineProfiles(folder_profiles);
  // The profiles live in a registry local to this browse. After a successful browse the record
  // under the cursor gives the origin, trimmed; at end of file or with an empty DIRETOR nothing is
  // picked.
  if (entry::EDITA(s.ec, folder_profiles, 57).ok()) {
    store::WorkArea* list = s.areas.Get(area);
    if (list != nullptr && !list->eof()) {
      if (Result<store::Record> r = list->Current(); r.ok()) {
        std::string d = r->GetTrimmed("DIRETOR").value_or("");
        if (!d.empty()) picked = d;
      }
    }
  }
  s.areas.Select(before);
  if (opened) s.areas.Close(area);
  return picked;
}

// Menu code 1: last year's installation of this system.
Status CarryOverLastYear(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  // The labels name last year's program: with exercise "21" the title reads KEVA2020.
  const std::string previous = PreviousYear(s.ctx);
  const std::string current = CurrentYear(s.ctx);
  ScopedDialog window(tk, 1, 0, 23, 79, Cp850("Importação buscando dados KEVA" + previous));
  tk.SetStatusLine("Use a Tecla F1 para selecionar as pastas usadas no KEVA" + previous);
  // F1 in the folder dialog runs PickPreviousFolder; no folders means the dialog was left, and the
  // routine ends without error.
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders,
                        PEGAOSDIR(s, 1, [&] { return PickPreviousFolder(s); }));
  if (!folders) return Status::Ok();
  tk.SetStatusLine("Processando...");
  // The origin's year is the last two digits of the previous year, so "2020" gives "20"; an empty
  // exercise gives "19", the same value PreviousYear would yield.
  Result<import::PreviousYear> origin = import::ReadPreviousYear(
      s.ctx.env, folders->origin, s.ctx.year.empty() ? "19" : previous.substr(2));
  // An unreadable origin is reported in a box and the routine ends as Ok before any base table is
  // created.
  if (!origin.ok()) {
    WrappedErrorBox(tk, origin.status().message());
    return Status::Ok();
  }
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  const std::vector<import::ListingEntry> listed =
      import::ListPreviousYear(*origin, "KEVA" + previous);
  import::Counters counters;
  // The two questions are asked inside the callback, after the taxpayers have been marked.
  // Counters is assigned by reference there, so if the callback does not run it stays zero and
  // AdjustFolders does nothing.
  DODU_RETURN_IF_ERROR(MarkAndConvert(
      s, listed, [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
        import::CarryOverAnswers answers;
        const std::string header = "Ao buscar dados de " + previous + " para " + current;
        answers.carry_sold = Utf8YesNo(
            tk, {header, "caso encontre um bem vendido qual", "     a providência a tomar ?     ",
                 " Não transporte esse bem p/DODU" + current, " Sim transporte o bem vendido.   "});
        answers.carry_individuals =
            Utf8YesNo(tk, {header, "caso encontre lançamentos na P. Física qual",
                           "     a providência a tomar ?     ",
                           " Não transfira esses lançamento p/DODU" + current,
                           " Sim transfira todos lançando com R$ 0,01.   "});
        import::ConversionInputs in = import::ReferenceLookups(s.ctx, s.areas);
        // Built inside the callback and destroyed at its end, so the status line is cleared right
        // after the conversions.
        ConvertingObserver converting(tk, o);
        counters =
            import::CarryOverMarked(s.ctx, s.areas, *origin, entries, answers, in, converting);
      }));
  AdjustFolders(s, counters);
  return Status::Ok();
}

// Menu code 2: the cash-book program's tables.
Status CarryOverTalvo(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  const std::string previous = PreviousYear(s.ctx);
  // Declining the reminder to import last year's program first ends the routine before any dialog
  // opens.
  if (!Utf8YesNo(tk,
                 {"Para ter a Declaração de Bens completa",
                  "importe antes os dados do KEVA" + previous, "Continua a importação do TLV2?"})) {
    return Status::Ok();
  }
  ScopedDialog window(tk, 1, 0, 23, 79, Cp850("Importação buscando dados do Talvo 2"));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders, PEGAOSDIR(s, 2));
  if (!folders) return Status::Ok();
  tk.SetStatusLine("Processando...");
  Result<import::TalvoOrigin> origin = import::ReadTalvo(s.ctx.env, folders->origin);
  // The status line is cleared before an error box can appear under it.
  tk.SetStatusLine("");
  if (!origin.ok()) {
    WrappedErrorBox(tk, origin.status().message());
    return Status::Ok();
  }
  // Missing tables are listed at level 0, and the import goes on with the tables found.
  if (!origin->missing.empty()) (void)screen::AVISOSN(tk, origin->missing, 0);
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  const std::vector<import::ListingEntry> listed = import::ListPreviousYear(origin->tables, "TLV2");
  import::Counters counters;
  DODU_RETURN_IF_ERROR(MarkAndConvert(
      s, listed, [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
        import::TalvoAnswers answers;
        // Both answers hold for every marked taxpayer: whether cash books and rural properties
        // already converted are replaced or kept.
        answers.replace_books = Utf8YesNo(
            tk, {"Encontrando Livro Caixa já convertido anteriormente?",
                 "Sim = Substitua os dados dos Livros Caixa", "Não = Salte o contribuinte"});
        answers.replace_properties =
            Utf8YesNo(tk, {"Encontrando Imóveis Rurais já convertido anteriormente?",
                           "Sim = Substitua os imóveis pelos do TLV2 com dados do LCDPR",
                           "Não = Mantenha os imóveis convertidos."});
        import::ConversionInputs in = import::ReferenceLookups(s.ctx, s.areas);
        ConvertingObserver converting(tk, o);
        counters = import::TalvoMarked(s.ctx, s.areas, *origin, entries, answers, in, converting);
      }));
  AdjustFolders(s, counters);
  return Status::Ok();
}

using screen_helpers::InfoBox;

// The error box of a status whose message may hold several lines.
void LinesBox(screen::Toolkit& tk, const std::string& cp850) {
  // Splits on newlines, one box line per segment: "a\nb" gives two lines, and a trailing newline
  // adds an empty last line. When no newline is left, npos as the length keeps the whole rest.
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t nl = cp850.find('\n', start);
    lines.push_back(cp850.substr(start, nl == std::string::npos ? nl : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  (void)screen::AVISOSN(tk, lines, 8);
}

// BUSCAARQ for the asset and monthly income files: the dialog, the files of
// the kind whose CPF is registered listed and marked, each marked one read.
Status ImportFiles(ImportScreenContext& s, int code, import::SmallFileKind kind, int sub,
                   const std::string& title) {
  screen::Toolkit& tk = s.tk;
  ScopedDialog window(tk, 1, 0, 23, 79, Cp850(title));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders, PEGAOSDIR(s, code));
  if (!folders) return Status::Ok();
  DODU_RETURN_IF_ERROR(import::CRIA_BASE(s.ctx, s.areas));
  Result<std::vector<import::ListingEntry>> listed =
      import::ListSmallFiles(s.ctx, s.areas, folders->origin, kind);
  // A listing failure may hold several lines, so it goes to LinesBox rather than the wrapped box.
  if (!listed.ok()) {
    LinesBox(tk, listed.status().message());
    return Status::Ok();
  }
  int rows = 0;
  // The small-file import's own status is ignored; rows counts the entries written and is reported
  // afterwards only for the Leão kind. The two extra lines are the box shown when nothing is
  // marked.
  DODU_RETURN_IF_ERROR(
      MarkAndConvert(s, *listed,
                     [&](const std::vector<import::ListingEntry>& entries, import::RunObserver& o) {
                       (void)import::ImportMarkedSmallFiles(s.ctx, s.areas, folders->origin, kind,
                                                            sub, entries, o, &rows);
                     },
                     {Cp850("Nenhum contribuinte foi marcado para a importação."),
                      "Marque com S (sim) nos que deseja importar.    "}));
  if (kind == import::SmallFileKind::kLeao && rows > 0) {
    char count[16];
    // "%4d" right-aligns the count in four columns: 7 rows show "Feitos    7 lançamentos".
    std::snprintf(count, sizeof count, "%4d", rows);
    (void)screen::AVISOSN(
        tk, std::vector<std::string>{Cp850(std::string("Feitos ") + count + " lançamentos")}, 0);
  }
  return Status::Ok();
}

// LE_ECAC: the access codes of "ECAC.TXT" in the origin folder.
Status ImportAccessCodes(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  ScopedDialog window(tk, 1, 0, 23, 79,
                      Cp850("Importação das Senhas e códigos do ECAC do arquivo ECAC.TXT"));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders, PEGAOSDIR(s, 25));
  if (!folders) return Status::Ok();
  const std::string path = platform::JoinPath(folders->origin, "ECAC.TXT");
  // A file that cannot be found and one that cannot be read both end in the same not-found box.
  Result<std::string> on_disk = platform::ResolveExisting(s.ctx.env, path);
  Result<std::string> bytes = on_disk.ok() ? platform::ReadWholeFile(s.ctx.env, *on_disk)
                                           : Result<std::string>(on_disk.status());
  if (!bytes.ok()) {
    (void)screen::AVISOSN(
        tk, {Cp850("Não encontrado o arquivo ") + path, Cp850("Veja em instruções o Layout.")}, 8);
    return Status::Ok();
  }
  Result<std::vector<import::AccessCode>> codes = import::ReadAccessFile(path, *bytes);
  if (!codes.ok()) {
    WrappedErrorBox(tk, codes.status().message());
    return Status::Ok();
  }
  // Each code whose CPF is found in no folder gets its own box through the callback while the
  // others are written; the number written is shown at the end.
  Result<int> written =
      import::WriteAccessCodes(s.ctx, s.areas, *codes, s.locate, [&](const std::string& cpf) {
        (void)screen::AVISOSN(tk,
                              {"O contribuinte CPF " + core::PoePonto(cpf, 0),
                               Cp850("não foi localizado em nenhum das pastas. "),
                               Cp850("Logo não será possível gravar dados do ECAC")},
                              8);
      });
  if (!written.ok()) {
    WrappedErrorBox(tk, written.status().message());
    return Status::Ok();
  }
  (void)screen::AVISOSN(
      tk,
      std::vector<std::string>{std::to_string(*written) + Cp850(" senha(s)/códigos transferidos!")},
      0);
  return Status::Ok();
}

// Menu code 22: last year's auxiliary tables.
Status CopyAuxiliary(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  InfoBox(tk,
          {"Essa opção busca para o ano atual os arquivos", "auxiliares usados no ano anterior.",
           "Os endereços de origem e destino devem ser iguais",
           "ao endereço onde foram instalados os programas."});
  ScopedDialog window(tk, 1, 0, 23, 79,
                      Cp850("Copia dos arquivos auxiliares usado no ano anterior."));
  DODU_ASSIGN_OR_RETURN(std::optional<import::ImportFolders> folders, PEGAOSDIR(s, 22));
  if (!folders) return Status::Ok();
  // The destination is converted to a native path; a failed conversion is returned to the caller
  // rather than shown in a box.
  Result<std::string> destination = s.ctx.paths.ToNative(folders->destination);
  if (!destination.ok()) return destination.status();
  Result<import::AuxCopy> copy = import::CopyAuxiliaryTables(s.ctx.env, s.ctx.installation_folder,
                                                             folders->origin, *destination);
  if (!copy.ok()) {
    WrappedErrorBox(tk, copy.status().message());
    return Status::Ok();
  }
  // The copied files are listed first, then those held by another terminal, all in one level-1
  // box.
  std::vector<std::string> lines = {"Arquivos copiados:"};
  for (const std::string& n : copy->copied) lines.push_back(n);
  for (const std::string& n : copy->held) {
    lines.push_back(Cp850("Em uso em outro terminal, não copiado: ") + n);
  }
  (void)screen::AVISOSN(tk, lines, 1);
  return Status::Ok();
}

// Code 9 (1), IMPORTA: the payroll statements of a folder's "FOLHA.TXT"
// replace those of table 63, the whole file read and checked first.
Status ImportPayrollFile(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  std::string native;
  std::string folder = s.ctx.paths.ToShown(s.ctx.data_folder);
  // The question repeats until the typed folder exists as a directory; Esc or no answer leaves
  // without importing. The field starts with the current folder, padded or cut to 40 characters.
  for (;;) {
    screen::MapVariableStore vars;
    vars.Define("PASTA", core::Utf8ToCp850(folder).substr(0, 40) +
                             std::string(40 - std::min<size_t>(40, folder.size()), ' '));
    screen::MensArgs a;
    a.text = Cp850("Drive e pasta do Arquivo FOLHA.TXT");
    a.variable = "PASTA";
    a.vars = &vars;
    a.column = "C";
    DODU_ASSIGN_OR_RETURN(screen::MensResult r, screen::MENS(tk, 4, a));
    if (r.cancelled || !r.value) return Status::Ok();
    const std::string* typed = std::get_if<std::string>(&*r.value);
    // A non-text answer becomes an empty folder name.
    folder = typed != nullptr ? core::Cp850ToUtf8(*typed) : "";
    while (!folder.empty() && folder.back() == ' ') folder.pop_back();
    Result<std::string> on_disk = s.ctx.paths.ToNative(folder);
    if (on_disk.ok()) on_disk = platform::ResolveExisting(s.ctx.env, *on_disk);
    // The folder must convert to a native path, resolve to an existing entry and be a directory;
    // otherwise the box names the typed folder and the question is asked again.
    if (on_disk.ok() && s.ctx.env.IsDirectory(*on_disk)) {
      native = *on_disk;
      break;
    }
    WrappedErrorBox(tk, Cp850("Drive e/ou Pasta " + folder + " inexistente !!"));
  }
  Result<std::string> file =
      platform::ResolveExisting(s.ctx.env, platform::JoinPath(native, "folha.txt"));
  // A missing file offers the delimited layout of its fields and then ends the routine, whatever
  // the answer.
  if (!file.ok() || !s.ctx.env.Exists(*file)) {
    WrappedErrorBox(tk, Cp850("Arquivo para a importação FOLHA.TXT não localizado!"));
    if (Utf8YesNo(tk, {"Deseja saber o Leiaute dos campos para gerar o arquivo?",
                       "O formato do Folha.txt deve ser tipo 'delimited'"})) {
      InfoBox(tk, {"Conteudo            Tipo tamanho", "--------------------------------",
                   "Cpf do contribuinte  C     11   ", "Nome contribuinte    C     47   ",
                   "Nome fonte pagadora  C     40   ", "Cnpj fonte pagadora  C     18   ",
                   "Rendimentos          N     12,2 ", "Previdencia Oficial  N     12,2 ",
                   "Previdencia Privada  N     12,2 ", "Pensao paga          N     12,2 ",
                   "Imposto Retido fonte N     12,2 ", "Aposentad. 65 anos   N     12,2 ",
                   "Diarias              N     12,2 ", "Aposen. molestia     N     12,2 ",
                   "Lucro e Dividendo    N     12,2 ", "Socio                N     12,2 ",
                   "Indenizacao/PDV      N     12,2 ", "13ro salario         N     12,2 ",
                   "Complemento          C     40   ", "Desc. outros isento  C     40   ",
                   "Desc. outros t.fonte C     40   ", "Valor outros isentos N     12,2 ",
                   "Valor outros t.fonte N     12,2 ", "IR sobre o 13ro      N     12,2 ",
                   "Rendimento no RRA    N     12,2 ", "Acao p/ receber RRA  N     12,2 ",
                   "Previdencia no RRA   N     12,2 ", "Pensao paga RRA      N     12,2 ",
                   "IR retido RRA        N     12,2 ", "Molestia Grave RRA   N     12,2 ",
                   "Quant.de meses RRA   N      5,1 "});
    }
    return Status::Ok();
  }
  // A read failure of a file that was found is returned rather than boxed. Table 63 is replaced
  // only after the whole file has been parsed, so a file that fails the check leaves it untouched.
  DODU_ASSIGN_OR_RETURN(std::string bytes, platform::ReadWholeFile(s.ctx.env, *file));
  Result<std::vector<import::Row>> statements = import::ReadPayrollFile(bytes);
  if (!statements.ok()) {
    WrappedErrorBox(tk, statements.status().message());
    return Status::Ok();
  }
  Result<int> written = import::ReplacePayrollTable(s.ctx, s.areas, *statements);
  if (!written.ok()) {
    WrappedErrorBox(tk, written.status().message());
    return Status::Ok();
  }
  // The plural suffix goes on both words: 1 gives "Importado    1 contribuinte", 3 gives
  // "Importados    3 contribuintes", and 0 stays singular.
  char count[8];
  std::snprintf(count, sizeof count, "%4d", *written);
  const std::string plural = *written > 1 ? "s" : "";
  (void)screen::AVISOSN(
      tk, std::vector<std::string>{"Importado" + plural + " " + count + " contribuinte" + plural},
      0);
  return Status::Ok();
}

// CONVFOLHA for the form (code 9, 2) and the grid (3): table 63 checked and
// had exclusively while `edit` runs on it.
Status WithPayrollTable(ImportScreenContext& s, const std::function<Status()>& edit) {
  // A failed CORRIGE of table 63 is returned; a failed exclusive open is only shown in a box, and
  // the edit does not run.
  DODU_RETURN_IF_ERROR(store::CORRIGE(s.ctx, 63).status());
  if (Status st = store::ABERTURA(s.ctx, s.areas, 63, true); !st.ok()) {
    WrappedErrorBox(s.tk, st.message());
    return Status::Ok();
  }
  // Table 63 is selected for the edit, and whatever the edit returns, the earlier selection is
  // restored and the table closed before that status is returned.
  const store::WorkAreaId area = store::WorkAreaId::OfTable(63);
  const store::WorkAreaId before = s.areas.current();
  s.areas.Select(area);
  Status st = edit();
  s.areas.Select(before);
  s.areas.Close(area);
  return st;
}

// Code 9 (2), PEGACOM: one statement typed as on paper.
Status EditPayrollStatement(ImportScreenContext& s) {
  return WithPayrollTable(s, [&] { return entry::PayrollStatementForm(s.ec); });
}

// Code 9 (3): the statements of table 63 as a grid (profile 47).
Status EditPayrollGrid(ImportScreenContext& s) {
  return WithPayrollTable(s, [&] {
    // The grid profile is registered into a registry local to this call.
    entry::ProfileRegistry profiles;
    entry::RegisterPayrollGridProfile(profiles);
    return entry::EDITA(s.ec, profiles, entry::kPayrollGridProfile).status();
  });
}

// Code 9 (4), TRANSFERE: the statements of table 63 into the taxpayers'
// declarations of the destination folder.
Status TransferPayrollStatements(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  import::PayrollTransferHooks hooks;
  // Asked once before the transfer; the answer holds for every CPF found already registered.
  hooks.skip_registered = Utf8YesNo(
      tk, {" Encontrando um CPF igual", " Sim - Salte o CPF       ", " Não - É novo lançamento "});
  hooks.locate = s.locate;
  hooks.unregistered = [&](const std::string& cpf, const std::string& name) {
    using C = import::UnregisteredChoice;
    const int b = screen::MSGALERT(tk,
                                   {Cp850("O CPF ") + cpf + " - " + name.substr(0, 25),
                                    Cp850("não está  cadastrado nas pastas indicadas! ")},
                                   {"Inclui", "inclui Todos", "Salta", "Pula todos", "Abandona"},
                                   static_cast<screen::Attr>(tk.colours().COR_MENS), "");
    // The button index is looked up in this table, and any result outside 0..5 counts as skipping
    // all.
    static constexpr C kByButton[] = {C::kSkipAll, C::kInclude, C::kIncludeAll,
                                      C::kSkip,    C::kSkipAll, C::kAbandon};
    return b >= 0 && b <= 5 ? kByButton[b] : C::kSkipAll;
  };
  hooks.stop = [&] {
    // Every waiting key is drained; the question is asked only when at least one of them was Esc,
    // and the other keys are discarded.
    bool esc = false;
    while (std::optional<screen::Key> k = tk.PollKey())
      esc = esc || k->type == screen::KeyType::kEsc;
    return esc && Utf8YesNo(tk, {"Sai da tranferência?"});
  };
  hooks.writing = [&](const std::string& cpf, const std::string& name) {
    tk.SetStatusLine("Transferindo o cpf " + cpf + " " + name.substr(0, 20));
  };
  // Each refused CPF gets its own box, and the transfer goes on.
  hooks.refused = [&](const std::string&, const Status& why) {
    WrappedErrorBox(tk, why.message());
  };
  Result<import::PayrollCounts> c = import::TransferPayroll(s.ctx, s.areas, hooks);
  if (!c.ok()) {
    WrappedErrorBox(tk, c.status().message());
    return Status::Ok();
  }
  // Each count is right-aligned in four columns: 12 read gives "De ...........  12 registros".
  auto four = [](int n) {
    char out[16];
    std::snprintf(out, sizeof out, "%4d", n);
    return std::string(out);
  };
  (void)screen::AVISOSN(tk,
                        std::vector<std::string>{"De ..........." + four(c->read) + " registros",
                                                 "Saltou........" + four(c->skipped),
                                                 "CPF Invalido.." + four(c->invalid),
                                                 "Lancou........" + four(c->posted),
                                                 "Novos........." + four(c->added)},
                        0, {}, Cp850("Transferência"));
  return Status::Ok();
}

}  // namespace

// Returns true when this file handles the code, with st set by the routine; it returns false for
// other codes and for code 9 with a sub outside 1..4, and st is then unchanged. Sub 2 of codes 23
// and 25 only shows the file's layout and also leaves st unchanged.
bool RunOwnImport(ImportScreenContext& s, int code, int sub, Status& st) {
  switch (code) {
    case 1:
      st = CarryOverLastYear(s);
      return true;
    case 2:
      st = CarryOverTalvo(s);
      return true;
    case 9:
      if (sub == 1) {
        st = ImportPayrollFile(s);
      } else if (sub == 2) {
        st = EditPayrollStatement(s);
      } else if (sub == 3) {
        st = EditPayrollGrid(s);
      } else if (sub == 4) {
        st = TransferPayrollStatements(s);
      } else {
        return false;
      }
      return true;
    case 22:
      st = CopyAuxiliary(s);
      return true;
    case 20:
      st = ImportFiles(s, 20, import::SmallFileKind::kAssetText, sub,
                       "Importação dos Bens buscando dados dos arquivos .TXT");
      return true;
    case 21:
      st = ImportFiles(s, 21, import::SmallFileKind::kAssetXml, sub,
                       "Importação dos Bens buscando dados dos arquivos .XML");
      return true;
    case 23:
      if (sub == 2) {
        InfoBox(
            s.tk,
            {"Essa opção lê um arquivo txt com nome ", "CPF do contribuinte+a palavra Leao.txt",
             "exemplo: 12345678901Leao.txt e coloca ", "nos rendimentos da Pessoa Física.     ",
             "O layout deve obdecer a seguinte ordem:", " mês;nome pagador;cpf;valor;           ",
             "A última linha deve conter o número 99 "});
      } else {
        // The Leão import always passes sub 3 to the small-file import, whatever sub was chosen.
        st = ImportFiles(s, 23, import::SmallFileKind::kLeao, 3,
                         "Importação do Livro Caixa de arquivos CPFLEAO.TXT");
      }
      return true;
    case 25:
      if (sub == 2) {
        InfoBox(s.tk, {"Essa opção lê um arquivo com o nome ECAC.TXT   ",
                       "O layout deve obdecer a seguinte ordem:        ",
                       "CPF código senha  data validade                ",
                       "Pode-se usar como separador , ; espaço ou Tab  ",
                       "Exemplo de uma linha usando como separador o ; ",
                       "12345678901;418630962814;senha;23/06/2022;     ",
                       "A última linha deve ter só o CPF 99999999999   "});
      } else {
        st = ImportAccessCodes(s);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace dodu::shell
