/*
 * Drives the station's batch command line. ParseBatchArgs checks the verb and its options.
 * RunBatch makes the folders absolute and runs init at once; for any other verb it first requires
 * both folders to exist and to hold the settings file and the register, then builds a BatchStation
 * for RunVerb. RunVerb starts the station, completes interrupted imports, dispatches to the verb
 * and fails the run when the policy's Stuck status is not ok. Turn::Run handles one taxpayer: it
 * checks the register and the terminal holding the declaration, loads it, runs the verb's work and
 * discards any session left open. Bad arguments return 2 and failed checks 1.
 */
#include "batch/batch.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "batch/internal/batch_run.h"
#include "declaration/session.h"
#include "core/codepage.h"
#include "core/text_helpers.h"
#include "services/reference_tables.h"
#include "declaration/settings_defaults.h"
#include "declaration/startup_args.h"
#include "declaration/station.h"
#include "import/import_file.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/reindex.h"
#include "store/work_areas.h"

namespace dodu::batch {

// `policy` is built from the error stream and the --yes flag, and is handed both to `wait_` and to
// `st`, to the latter twice.
BatchStation::BatchStation(platform::Env& env, std::ostream& err, bool import_yes)
    : policy(err, import_yes), env_(env), wait_(policy), st(env_, policy, wait_, policy) {}

// Closes every work area the station opened before the members go away.
BatchStation::~BatchStation() { st.areas.CloseAll(); }

// Copies the run's folders into StartOptions; the installation folder also serves as the current
// and the home folder.
Status BatchStation::Start(const BatchOptions& o) {
  declaration::StartOptions so;
  so.installation_folder = o.installation;
  so.terminal_arg = o.terminal;
  so.current_folder = o.installation;
  so.home_folder = o.installation;
  so.data_folder = o.data;
  so.complete_interrupted_changes = false;  // RunVerb's first step, told on the error stream
  declaration::StartFrontEnd none;
  DODU_RETURN_IF_ERROR(declaration::StartStation(st, so, none));
  // The work copies of the declarations calculated (an import calculates the
  // ones it replaced) are scratch no one reads after the run.
  if (o.verb == "calc" || o.verb == "import") KeepWorkFolderInMemory("");
  // handover passes its official folder, so a work folder that holds it stays on disk; every other
  // verb, init included, leaves the work folder where it is.
  if (o.verb == "handover") KeepWorkFolderInMemory(o.irpf);
  return Status::Ok();
}

void BatchStation::KeepWorkFolderInMemory(const std::string& official_folder) {
  const std::string& work = st.ctx.work_folder;
  // `folder` is `work` or lies under it.
  auto holds = [&work](const std::string& folder) {
    return platform::SameFolder(work, folder) ||
           (folder.size() > work.size() &&
            (work.back() == '/' || folder[work.size()] == '/') &&
            platform::SameFolder(work, folder.substr(0, work.size())));
  };
  // The work folder stays on disk when it is empty, relative, or holds the installation, data or
  // official folder. With work "/w", both "/w" and "/w/x" count as held but "/wx" does not, since
  // the character after the prefix must be '/' unless work itself ends in '/'.
  if (work.empty() || work.front() != '/' || holds(st.ctx.installation_folder) ||
      holds(st.ctx.data_folder) || (!official_folder.empty() && holds(official_folder))) {
    return;
  }
  // A folder that cannot be kept in memory (the root) stays on disk, as any
  // other verb's does.
  (void)env_.KeepInMemory(work);
}

namespace internal {
namespace {

// The seven verbs ParseBatchArgs accepts; anything else is rejected before any option is read.
bool Known(const std::string& verb) {
  for (const char* v : {"init", "import", "calc", "handover", "print", "list", "reindex"}) {
    if (verb == v) return true;
  }
  return false;
}

}  // namespace

Result<BatchOptions> ParseBatchArgs(const std::vector<std::string>& args) {
  BatchOptions o;
  if (args.empty()) return Status::Invalid("falta o verbo");
  o.verb = args[0];
  if (!Known(o.verb)) return Status::Invalid("verbo desconhecido: " + o.verb);
  // Options may come in any order after the verb. A value option consumes the next argument
  // whatever it is, so "--data --all" sets the data folder to "--all".
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) -> Status {
      if (i + 1 >= args.size()) return Status::Invalid(a + " precisa de um valor");
      into = args[++i];
      return Status::Ok();
    };
    if (a == "--installation") {
      DODU_RETURN_IF_ERROR(value(o.installation));
    } else if (a == "--data") {
      DODU_RETURN_IF_ERROR(value(o.data));
    } else if (a == "--irpf") {
      DODU_RETURN_IF_ERROR(value(o.irpf));
    } else if (a == "--refdata") {
      DODU_RETURN_IF_ERROR(value(o.refdata));
    } else if (a == "--pdf") {
      DODU_RETURN_IF_ERROR(value(o.pdf));
    } else if (a == "--carta") {
      DODU_RETURN_IF_ERROR(value(o.letter));
    } else if (a == "--terminal") {
      DODU_RETURN_IF_ERROR(value(o.terminal));
      if (o.terminal.size() != 2 || !std::isdigit(static_cast<unsigned char>(o.terminal[0])) ||
          !std::isdigit(static_cast<unsigned char>(o.terminal[1]))) {
        return Status::Invalid("--terminal leva dois dígitos");
      }
    } else if (a == "--report") {
      std::string n;
      DODU_RETURN_IF_ERROR(value(n));
      char* end = nullptr;
      // The whole text must be a base-10 number from 1 to 99: "7" and "07" give 7, while "", "7x"
      // and "100" are rejected.
      const long v = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || v < 1 || v > 99) {
        return Status::Invalid("--report inválido: " + n);
      }
      o.report = static_cast<int>(v);
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--all") {
      o.all = true;
    } else if (a == "--yes") {
      o.yes = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Status::Invalid("opção desconhecida: " + a);
    } else {
      o.operands.push_back(a);
    }
  }
  if (o.installation.empty()) return Status::Invalid("falta --installation");
  if (o.data.empty()) return Status::Invalid("falta --data");
  const bool per_taxpayer = o.verb == "calc" || o.verb == "handover" || o.verb == "print";
  // Exactly one of --all and CPF operands is allowed: the test is true when both are given or when
  // neither is.
  if (per_taxpayer && o.all == !o.operands.empty()) {
    return Status::Invalid(o.verb + " leva CPFs ou --all");
  }
  if (o.verb == "import" && o.operands.empty()) return Status::Invalid("import leva arquivos");
  if ((o.verb == "init" || o.verb == "list" || o.verb == "reindex") && !o.operands.empty()) {
    return Status::Invalid(o.verb + " não leva operandos");
  }
  if (o.verb == "handover" && o.irpf.empty()) return Status::Invalid("falta --irpf");
  if (o.verb == "print" && (o.report == 0 || o.pdf.empty())) {
    return Status::Invalid("print precisa de --report e --pdf");
  }
  // Report 8 and --carta go together: report 8 without a letter, or a letter with any other
  // report, is rejected.
  if (o.verb == "print" && (o.report == 8) != !o.letter.empty()) {
    return Status::Invalid(o.report == 8 ? "print --report 8 precisa de --carta"
                                         : "--carta só serve ao relatório 8");
  }
  return o;
}

void BatchDisplay::ErrorBox(const std::vector<std::string>& lines) {
  err_ << "dodu2020: " << OneLine("", lines) << '\n';
}

// Opens the register shared on first need, then seeks the CPF under order 1. A miss returns an
// empty optional rather than an error; a hit returns the current record.
Result<std::optional<store::Record>> RegisterRecord(declaration::StationContext& st,
                                                    const std::string& cpf) {
  if (st.areas.Get(store::kRegisterArea) == nullptr) {
    DODU_RETURN_IF_ERROR(declaration::OpenRegisterShared(st.ctx, st.areas));
  }
  store::WorkArea& reg = *st.areas.Get(store::kRegisterArea);
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool found, reg.Seek(cpf));
  if (!found) return std::optional<store::Record>();
  DODU_ASSIGN_OR_RETURN(store::Record r, reg.Current());
  return std::optional<store::Record>(std::move(r));
}

Result<std::vector<std::string>> TaxpayersOf(declaration::StationContext& st,
                                             const BatchOptions& o) {
  std::vector<std::string> cpfs;
  if (!o.all) {
    for (const std::string& operand : o.operands) {
      std::string digits;
      // Operands keep their digits and skip '.' and '-'; any other character clears what was
      // gathered. So "123.456.789-09" gives "12345678909", while "123 456.789-09" is rejected as
      // not a CPF.
      for (char c : operand) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
          digits += c;
        } else if (c != '.' && c != '-') {
          digits.clear();
          break;
        }
      }
      // Exactly eleven digits are required; no check digit is verified here.
      if (digits.size() != 11) return Status::Invalid(operand + " não é um CPF");
      cpfs.push_back(digits);
    }
    return cpfs;
  }
  // With --all the register is walked from Top to eof under order 1, skipping records whose
  // trimmed CPF is blank.
  if (st.areas.Get(store::kRegisterArea) == nullptr) {
    DODU_RETURN_IF_ERROR(declaration::OpenRegisterShared(st.ctx, st.areas));
  }
  store::WorkArea& reg = *st.areas.Get(store::kRegisterArea);
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  DODU_RETURN_IF_ERROR(reg.Top());
  while (!reg.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, reg.Current());
    DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetTrimmed("CPF"));
    if (!cpf.empty()) cpfs.push_back(cpf);
    DODU_RETURN_IF_ERROR(reg.Skip(1));
  }
  return cpfs;
}

std::optional<std::string> OpenElsewhere(const declaration::StationContext& st,
                                         const store::Record& reg) {
  // Only a non-blank NUSUAT that differs from this station's terminal yields the message. With
  // terminal "01", a NUSUAT of "03" is reported, while "01" or a blank one is not.
  const std::string nusuat = store::StrippedOr(reg, "NUSUAT");
  if (nusuat.empty() || nusuat == st.ctx.terminal) return std::nullopt;
  return std::string(declaration::kElsewhereLine1) + nusuat;
}

std::string Plain(const core::Decimal& d, int decimals) { return d.ToFixed(decimals); }

void Turn::Fail(const std::string& cpf, const std::string& why) {
  err_ << "dodu2020: " << cpf << ": " << why << '\n';
}

bool Turn::Run(const std::string& cpf, int option, const std::function<bool()>& work) {
  b_.policy.NextTaxpayer();
  // work runs only when Load succeeded. Stuck is checked whatever the outcome and turns a success
  // into a failure. Any session still open is then discarded, so none is carried into the next
  // taxpayer's turn.
  bool ok = Load(cpf, option) && work();
  if (Status stuck = b_.policy.Stuck(); !stuck.ok()) {
    Fail(cpf, stuck.message());
    ok = false;
  }
  if (session_.is_open()) (void)session_.Discard();
  return ok;
}

bool Turn::Load(const std::string& cpf, int option) {
  Result<std::optional<store::Record>> reg = RegisterRecord(b_.st, cpf);
  if (!reg.ok()) {
    Fail(cpf, reg.status().ToString());
    return false;
  }
  if (!*reg) {
    Fail(cpf, "não está cadastrado nesta pasta");
    return false;
  }
  if (std::optional<std::string> elsewhere = OpenElsewhere(b_.st, **reg)) {
    Fail(cpf, *elsewhere);
    return false;
  }
  // The register's NOMECONTR becomes the load's name, or an empty one when it cannot be read; the
  // menu option is passed through as given.
  declaration::LoadRequest req;
  req.kind = declaration::LoadKind::kExisting;
  req.cpf = cpf;
  req.name = (*reg)->GetText("NOMECONTR").value_or("");
  req.menu_option = option;
  if (Status s = session_.Load(req); !s.ok()) {
    // The load's own messages are the screens' texts, in code page 850.
    Fail(cpf, "a declaração não foi aberta: " + OperatorReason(s, /*cp850=*/true));
    return false;
  }
  return true;
}

std::string OperatorReason(const Status& s, bool cp850) {
  const std::string& m = s.message();
  // A message about a file held by another station becomes one line naming the file:
  // "/d/IMP0920.DBF: in use by another station" gives "…arquivo IMP0920.DBF", and without ": " the
  // whole message goes to BaseName. Any other status is shown whole, converted from code page 850
  // when cp850 is set.
  const bool held = m.find("in use by another station") != std::string::npos ||
                    m.find("held exclusively by another station") != std::string::npos;
  if (!held) return cp850 ? core::Cp850ToUtf8(s.ToString()) : s.ToString();
  return "outro terminal está usando o arquivo " + platform::BaseName(m.substr(0, m.find(": ")));
}

std::string WholeFolder(platform::Env& env, const std::string& given) {
  // Lexically: "." and ".." taken away, separators not doubled.
  std::vector<std::string> parts;
  // A relative or empty path is joined onto the current folder first.
  const std::string joined = given.empty() || given[0] != '/' ? env.CurrentFolder() + "/" + given : given;
  // Splits on '/', dropping empty parts and ".", and lets ".." remove the last kept part:
  // "/a/./b//../c" gives "/a/c", and ".." at the root stays at the root. Because ".." is applied
  // before links are resolved, "link/.." returns to the folder that holds the link.
  for (size_t i = 0; i < joined.size();) {
    const size_t j = std::min(joined.find('/', i), joined.size());
    const std::string part = joined.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string whole;
  for (const std::string& p : parts) whole += "/" + p;
  if (whole.empty()) whole = "/";
  // The spelling ResolveExisting finds on disk is preferred; when it fails, the lexical form is
  // returned.
  Result<std::string> on_disk = platform::ResolveExisting(env, whole);
  return on_disk.ok() ? *on_disk : whole;
}

// An installation folder must hold the settings file of catalogue table 42, and a data folder the
// register of table 9, each as a file rather than a folder. The installation is checked first, and
// an empty result means both are present.
std::string NotStationFolders(platform::Env& env, const BatchOptions& o) {
  const store::NameContext names{declaration::kCanoAtual, o.terminal, 0};
  const auto file_of = [&](int number) {
    return store::TableFileName(*store::FindTable(number), names) + ".DBF";
  };
  const auto holds = [&](const std::string& folder, const std::string& file) {
    Result<std::string> found = platform::ResolveExisting(env, platform::JoinPath(folder, file));
    return found.ok() && !env.IsDirectory(*found);
  };
  const std::string settings = file_of(42), reg = file_of(9);
  if (!holds(o.installation, settings)) {
    return o.installation + ": não é uma pasta de instalação do DODU2020 (falta " + settings +
           "; batch init a prepara); nada foi gravado";
  }
  if (!holds(o.data, reg)) {
    return o.data + ": não é uma pasta de dados do DODU2020 (falta " + reg +
           "; batch init a prepara); nada foi gravado";
  }
  return "";
}

int BatchInit(platform::Env& env, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  for (const std::string& folder : {o.installation, o.data}) {
    if (Status s = env.CreateDir(folder); !s.ok()) {
      err << "dodu2020: " << folder << ": " << s.ToString() << '\n';
      return 1;
    }
  }
  // The reference tables come first: an installation without them cannot
  // check a code, so a list that is missing stops the init with status 1.
  Result<std::string> lists = services::ReferenceDataFolder(env, o.refdata);
  if (!lists.ok()) {
    err << "dodu2020: " << lists.status().message() << '\n';
    return 1;
  }
  services::ReferenceReport report = services::BuildReferenceTables(env, o.installation, *lists);
  for (const std::string& line : services::ReferenceReportLines(report)) {
    err << "dodu2020: " << core::Cp850ToUtf8(line) << '\n';
  }
  if (!report.complete()) {
    err << "dodu2020: listas de referência em " << *lists
        << " incompletas; instalação não concluída\n";
    return 1;
  }
  BatchStation b(env, err, o.yes);
  if (Status s = b.Start(o); !s.ok()) {
    err << "dodu2020: " << s.ToString() << '\n';
    return 1;
  }
  // The declaration tables of the data folder, created empty with their indexes.
  b.st.areas.CloseAll();
  if (Status s = import::CRIA_BASE(b.st.ctx, b.st.areas); !s.ok()) {
    err << "dodu2020: " << s.ToString() << '\n';
    return 1;
  }
  // On success the two folders are written to the output as tab-separated lines.
  out << "installation\t" << o.installation << '\n' << "data\t" << o.data << '\n';
  return 0;
}

Status CompleteInterruptedImports(declaration::StationContext& st, std::ostream& err) {
  // Recovery uses its own work areas, closed right after, so the station's areas are left as they
  // were.
  store::WorkAreas own;
  Result<std::vector<std::string>> done = import::RecoverInterruptedImports(st.ctx, own);
  own.CloseAll();
  if (done.ok()) {
    for (const std::string& cpf : *done)
      err << "dodu2020: " << cpf << ": interrupted import completed\n";
    return Status::Ok();
  }
  err << "dodu2020: " << core::Cp850ToUtf8(done.status().message()) << '\n';
  // Held elsewhere: an import may be running there; this run goes on.
  return done.status().IsLocked() ? Status::Ok() : done.status();
}

int BatchList(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  declaration::StationContext& st = b.st;
  // The register alone would list a folder that has lost a declaration table
  // as if it were whole.
  int missing = 0;
  // Catalogue tables 1 to 21 are checked in the data folder. Each missing one is reported, but the
  // listing still runs, and the exit status is 1 if any was missing.
  for (int n = 1; n <= 21; ++n) {
    const std::string file = store::TableFileName(*store::FindTable(n), st.ctx.names()) + ".DBF";
    if (!platform::ResolveExisting(st.env, platform::JoinPath(st.ctx.data_folder, file)).ok()) {
      err << "dodu2020: Falta o arquivo " << file << " na pasta de dados " << st.ctx.data_folder
          << '\n';
      ++missing;
    }
  }
  // A copy of the options with --all set makes TaxpayersOf walk the whole register.
  BatchOptions every = o;
  every.all = true;
  every.operands.clear();
  Result<std::vector<std::string>> cpfs = TaxpayersOf(st, every);
  if (!cpfs.ok()) {
    err << "dodu2020: " << cpfs.status().ToString() << '\n';
    return 1;
  }
  for (const std::string& cpf : *cpfs) {
    // Each CPF is looked up again by seek. One that cannot be found stops the listing with status
    // 1, after the lines already written.
    Result<std::optional<store::Record>> r = RegisterRecord(st, cpf);
    if (!r.ok() || !*r) {
      err << "dodu2020: " << cpf << ": " << (r.ok() ? "não encontrado" : r.status().ToString())
          << '\n';
      return 1;
    }
    const store::Record& rec = **r;
    // One tab-separated line per taxpayer: CPF, name converted from code page 850, ESTATUS with no
    // decimals, and IMPPGRE.
    out << cpf << '\t' << core::Cp850ToUtf8(store::TrimmedOr(rec, "NOMECONTR")) << '\t'
        << Plain(store::NumberOr(rec, "ESTATUS"), 0) << '\t'
        << Plain(store::NumberOr(rec, "IMPPGRE")) << '\n';
  }
  return missing == 0 ? 0 : 1;
}

int BatchReindex(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  declaration::StationContext& st = b.st;
  st.areas.Close(store::kRegisterArea);  // the folder's own tables; the folder list stays held
  Result<store::ReorgReport> r = store::REORG(st.ctx, st.areas, st.ctx.data_folder, kReindexMode);
  if (!r.ok()) {
    err << "dodu2020: " << core::Cp850ToUtf8(r.status().ToString()) << '\n';
    return 1;
  }
  // A declaration open at another terminal stops the whole reindex before anything is rebuilt.
  if (r->blocked_by) {
    err << "dodu2020: " << o.data << ": uma declaração está aberta no terminal " << *r->blocked_by
        << "; nada foi reconstruído\n";
    return 1;
  }
  // Busy tables are named and skipped, and a failed table is named with its reason; either one
  // makes the exit status 1.
  for (const std::string& table : r->busy)
    err << "dodu2020: " << table << ": em uso por outra estação, não reconstruída (rode de novo)\n";
  if (r->failed) {
    err << "dodu2020: " << *r->failed
        << ": não pôde ser reconstruída: " << core::Cp850ToUtf8(r->why.message()) << '\n';
  }
  if (!r->busy.empty() || r->failed) return 1;
  out << "reindexed\t" << o.data << '\n';
  return 0;
}

}  // namespace internal

std::string BatchUsage() {
  return "uso: dodu2020 batch init     --installation DIR --data DIR [--refdata DIR]\n"
         "     dodu2020 batch import   --installation DIR --data DIR [--terminal NN] [--yes] "
         "FILE...\n"
         "     dodu2020 batch calc     --installation DIR --data DIR [--terminal NN] [--json] "
         "(CPF... | --all)\n"
         "     dodu2020 batch handover --installation DIR --data DIR --irpf DIR [--terminal NN] "
         "(CPF... | --all)\n"
         "     dodu2020 batch print    --installation DIR --data DIR [--terminal NN] --report N "
         "--pdf FILE [--carta NAME] (CPF... | --all)\n"
         "     dodu2020 batch list     --installation DIR --data DIR [--terminal NN]\n"
         "     dodu2020 batch reindex  --installation DIR --data DIR [--terminal NN]\n";
}

namespace {

// Runs the verb of `o` on a started station: the interrupted imports first.
int RunVerb(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  using namespace internal;
  // The station starts first and interrupted imports are completed next; a recovery failure other
  // than a lock stops the run with status 1 before any verb runs.
  if (Status s = b.Start(o); !s.ok()) {
    err << "dodu2020: " << s.ToString() << '\n';
    return 1;
  }
  if (Status s = CompleteInterruptedImports(b.st, err); !s.ok()) return 1;
  // Called here, as Turn::Run calls it for each taxpayer, once recovery is over and before the
  // verb starts.
  b.policy.NextTaxpayer();
  int rc = 1;
  if (o.verb == "calc") {
    rc = BatchCalc(b, o, out, err);
  } else if (o.verb == "handover") {
    rc = BatchHandover(b, o, out, err);
  } else if (o.verb == "print") {
    rc = BatchPrint(b, o, out, err);
  } else if (o.verb == "import") {
    rc = BatchImport(b, o, out, err);
  } else if (o.verb == "reindex") {
    rc = BatchReindex(b, o, out, err);
  } else {
    rc = BatchList(b, o, out, err);
  }
  // Asked past the policy's limit outside a taxpayer's turn: the run failed.
  if (Status stuck = b.policy.Stuck(); !stuck.ok()) {
    err << "dodu2020: " << stuck.message() << '\n';
    return 1;
  }
  return rc;
}

}  // namespace

int RunBatch(platform::Env& env, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  using namespace internal;
  // A parse error prints the message and the usage and returns 2, distinct from the 1 of a failed
  // run.
  Result<BatchOptions> parsed = ParseBatchArgs(args);
  if (!parsed.ok()) {
    err << "dodu2020 batch: " << parsed.status().message() << '\n' << BatchUsage();
    return 2;
  }
  BatchOptions o = *parsed;
  // The settings and the folder list keep these names for later runs, from
  // any folder.
  o.installation = WholeFolder(env, o.installation);
  o.data = WholeFolder(env, o.data);
  if (!o.irpf.empty()) o.irpf = WholeFolder(env, o.irpf);
  // init runs before the checks below, since it is the verb that creates the folders.
  if (o.verb == "init") return BatchInit(env, o, out, err);
  // Every other verb needs both folders to exist as directories.
  for (const std::string& folder : {o.installation, o.data}) {
    if (!env.IsDirectory(folder)) {
      err << "dodu2020: " << folder << ": pasta não encontrada\n";
      return 1;
    }
  }
  // Only init makes an installation or a data folder: any other verb run on
  // a folder that is neither would fill it with tables.
  if (std::string why = NotStationFolders(env, o); !why.empty()) {
    err << "dodu2020: " << why << '\n';
    return 1;
  }
  BatchStation b(env, err, o.yes);
  return RunVerb(b, o, out, err);
}

}  // namespace dodu::batch
