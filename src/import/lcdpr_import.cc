/*
 * Lists a folder's LCDPR text files, imports one such file for a taxpayer and runs that import
 * over the entries marked in the selection list. ListLcdprFolder reads only each file's first line
 * to fill the listing's CPF, name and ORIGEM. ImportLcdprFile parses the whole file and checks its
 * CPF before ReadExisting, the operator's confirmation and ApplyPlan, so a refused file or a
 * declined register writes nothing. ConvertMarkedLcdpr calls ImportLcdprFile once per marked entry
 * and turns each outcome into a counter and an observer call.
 */
#include "import/lcdpr_import.h"

#include <algorithm>
#include <cstdio>

#include "core/codepage.h"
#include "core/id_format.h"
#include "import/apply.h"
#include "import/internal/lcdpr_file.h"
#include "import/internal/marked_run.h"
#include "import/internal/source_text.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::import {
namespace {

using internal::HasExtension;
using internal::TrimBlanks;
using internal::Upper;

}  // namespace

Result<std::vector<ListingEntry>> ListLcdprFolder(platform::Env& env, const std::string& folder) {
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> dir, env.ListDir(folder));
  std::vector<std::string> txt;
  for (const platform::DirEntry& d : dir) {
    // Directories are skipped even when their name ends in the extension.
    if (!d.is_dir && HasExtension(d.name, ".TXT")) txt.push_back(d.name);
  }
  if (txt.empty()) {
    return Status::NotFound(core::Cp850("O local escolhido não contém os arquivos solicitados"));
  }
  std::sort(txt.begin(), txt.end());
  std::vector<ListingEntry> out;
  for (const std::string& name : txt) {
    // The ".txt" files are counted before this name filter, so the second error can report how
    // many text files the folder holds.
    if (Upper(name).find("LCDPR") == std::string::npos) continue;
    ListingEntry e;
    e.file_name = name;
    // An unreadable file is still listed, with no CPF, name or ORIGEM.
    Result<std::string> bytes = platform::ReadWholeFile(env, platform::JoinPath(folder, name));
    if (bytes.ok()) {
      const std::string_view all = *bytes;
      // find returns npos when there is no newline, and substr then takes the whole file as the
      // first line.
      const LcdprFirstLine first = ReadLcdprFirstLine(all.substr(0, all.find('\n')));
      e.cpf = first.cpf;
      e.name = first.name;
      // ORIGEM is set only when the first line gave a CPF, e.g. "LCDPR 2020" for year "2020".
      if (!first.cpf.empty()) e.origem = "LCDPR " + first.year;
    }
    out.push_back(std::move(e));
  }
  if (out.empty()) {
    char count[8];
    // "%3d" right-aligns the count in three places, e.g. 5 gives "  5".
    std::snprintf(count, sizeof count, "%3d", static_cast<int>(txt.size()));
    return Status::NotFound(core::Cp850(std::string("Embora tenham ") + count +
                                        " aquivos .TXT nessa pasta\n" +
                                        "não tem nenhuma com a palavra LCDPR no nome!"));
  }
  return out;
}

std::string MunicipalityNameByCode(store::OpenerContext& ctx, const std::string& code) {
  const std::string wanted = TrimBlanks(code);
  if (wanted.empty()) return "";
  // Table 64 is looked up in the catalogue, and its file is opened read-only and shared from the
  // installation folder; any failure on the way gives "".
  const store::TableDef* def = store::FindTable(64);
  if (def == nullptr) return "";
  const std::string path = platform::JoinPath(
      ctx.installation_folder, store::TableFileName(*def, ctx.names()) + ".DBF");
  Result<std::string> resolved = platform::ResolveExisting(ctx.env, path);
  if (!resolved.ok()) return "";
  store::TableOptions options;
  options.read_only = true;
  auto table = store::Table::Open(ctx.env, *resolved, store::Sharing::kShared, options);
  if (!table.ok()) return "";
  // A seven-character code is matched against CODCID and any other length against NROMUNI.
  const std::string field = wanted.size() == 7 ? "CODCID" : "NROMUNI";
  std::string found;
  store::ForEachReadable(**table, [&](store::RecNo, const store::Record& r) {
    auto c = r.GetText(field);
    // Returning true moves on to the next record, and the first record whose trimmed code matches
    // stops the scan.
    if (!c.ok() || TrimBlanks(*c) != wanted) return true;
    auto name = r.GetText("NOMEMUNI");
    if (name.ok()) found = TrimBlanks(*name);
    return false;
  });
  return found;
}

Result<ImportOutcome> ImportLcdprFile(
    store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& path,
    const std::string& cpf,
    const std::function<bool(const std::vector<std::string>&)>& confirm) {
  Result<std::string> bytes = platform::ReadWholeFile(ctx.env, path);
  if (!bytes.ok()) return Status::IoError(core::Cp850("Erro de leitura: ") + path);
  const std::string name = platform::BaseName(path);
  DODU_ASSIGN_OR_RETURN(LcdprFile file, ParseLcdprFile(name, *bytes));
  if (file.cpf != cpf) {
    return internal::DamagedFile(name, 1, "0000", "CPF " + file.cpf + " diferente do listado");
  }
  DODU_ASSIGN_OR_RETURN(Existing existing, ReadExisting(ctx, areas, cpf));
  if (!existing.registered) {
    const std::vector<std::string> question = {core::Cp850(
        "Não encontrado o CPF " + TrimBlanks(core::PoePonto(cpf, 0)) + "! Crie um cadastro novo?")};
    // A missing confirm callback counts as a refusal.
    if (!confirm || !confirm(question)) {
      return Status::Cancelled(core::Cp850("Cadastro não criado. Nada foi gravado."));
    }
  }
  TaxpayerPlan plan =
      ConvertLcdpr(file, [&ctx](const std::string& code) { return MunicipalityNameByCode(ctx, code); });
  ImportOutcome out;
  out.cpf = plan.cpf;
  out.name = plan.name;
  DODU_ASSIGN_OR_RETURN(out.report, ApplyPlan(ctx, areas, plan));
  out.notes = out.report.notes;
  return out;
}

Counters ConvertMarkedLcdpr(store::OpenerContext& ctx, store::WorkAreas& areas,
                            const std::string& folder, const std::vector<ListingEntry>& entries,
                            RunObserver& observer) {
  return internal::RunMarked(
      entries, observer, core::Cp850("Abandona a importação dos dados? S/N"),
      [&](const ListingEntry& e, Counters& c) {
        // The observer's Confirm answers the question about registering a taxpayer that was not
        // found.
        Result<ImportOutcome> r =
            ImportLcdprFile(ctx, areas, platform::JoinPath(folder, e.file_name), e.cpf,
                            [&](const std::vector<std::string>& l) { return observer.Confirm(l); });
        if (r.ok()) {
          ++c.converted;
          observer.Converted(e, *r);
        } else if (r.status().IsCancelled()) {
          ++c.not_converted;
        } else {
          // Every other failure, such as a damaged file, a lock or a read error, is counted under
          // existing and passed to Refused with its status.
          ++c.existing;
          observer.Refused(e, r.status());
        }
      });
}

}  // namespace dodu::import
