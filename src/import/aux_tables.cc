/*
 * Copies every non-directory file matching "aux*.dbf" in the listed folder from the origin folder
 * to the destination folder, and sorts each name into copied, held or missing. A destination table
 * that already exists is first opened exclusively through store::Table. Its index files, found by
 * IndexFiles from the catalogue plus the .CDX default, are then removed, and the copy is made
 * while that exclusive handle is still open. A lock held by another station only records the name.
 * Any other open, removal or copy failure ends the whole call with an error, and the files already
 * copied stay in place.
 */
#include "import/aux_tables.h"

#include <memory>

#include "core/codepage.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::import {
namespace {

// The folder without its final separator, for comparing.
std::string Bare(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// The index files beside the table `name` in `folder`: those the catalogue
// names for it, or its own name with ".CDX".
std::vector<std::string> IndexFiles(platform::Env& env, const std::string& folder,
                                    const std::string& name) {
  std::vector<std::string> candidates;
  // Drops the last four characters, the extension: "AUX01.DBF" gives "AUX01", so the default index
  // is "AUX01.CDX".
  const std::string base = name.substr(0, name.size() - 4);
  if (const store::TableDef* def = store::FindTableByFileName(name, store::NameContext{})) {
    for (const store::IndexDef& k : def->keys) candidates.push_back(store::IndexFileName(k, base));
  }
  candidates.push_back(base + ".CDX");
  std::vector<std::string> out;
  for (const std::string& c : candidates) {
    // Only candidates that exist are returned, each with its name resolved as found on disk.
    Result<std::string> p = platform::ResolveExisting(env, platform::JoinPath(folder, c));
    if (p.ok()) out.push_back(*p);
  }
  return out;
}

}  // namespace

Result<AuxCopy> CopyAuxiliaryTables(platform::Env& env, const std::string& listed_folder,
                                    const std::string& origin, const std::string& destination) {
  // Trailing separators and case are ignored, so "C:\Dados\" and "c:\DADOS" count as one folder.
  if (platform::EqualsIgnoreCase(Bare(origin), Bare(destination))) {
    return Status::Invalid(core::Cp850("A pasta de origem é a mesma do destino. Nada foi copiado."));
  }
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> listed,
                        platform::Glob(env, listed_folder, "aux*.dbf"));
  AuxCopy out;
  bool any = false;
  for (const platform::DirEntry& e : listed) {
    // Directories matching the pattern are neither counted as listed nor copied; a folder holding
    // only such entries gets kNotFound.
    if (e.is_dir) continue;
    any = true;
    Result<std::string> from = platform::ResolveExisting(env, platform::JoinPath(origin, e.name));
    if (!from.ok()) {
      out.missing.push_back(e.name);
      continue;
    }
    Result<std::string> existing =
        platform::ResolveExisting(env, platform::JoinPath(destination, e.name));
    // Writing over the resolved name keeps the spelling the destination already has; a new file
    // takes the listed spelling.
    const std::string to = existing.ok() ? *existing : platform::JoinPath(destination, e.name);
    // Held alone while it is replaced.
    std::unique_ptr<store::Table> hold;
    if (existing.ok()) {
      Result<std::unique_ptr<store::Table>> t =
          store::Table::Open(env, to, store::Sharing::kExclusive);
      if (!t.ok()) {
        // A lock held elsewhere is not an error: the table is skipped and its name reported in
        // held.
        if (t.status().IsLocked()) {
          out.held.push_back(e.name);
          continue;
        }
        return Status::IoError(e.name + ": " + t.status().message());
      }
      hold = std::move(*t);
      // Removal happens while the exclusive handle is open, and the first failure ends the run.
      for (const std::string& index : IndexFiles(env, destination, e.name)) {
        DODU_RETURN_IF_ERROR(env.Remove(index));
      }
    }
    // hold goes out of scope only at the end of this iteration, so the exclusive open lasts
    // through the copy.
    Status st = platform::CopyFile(env, *from, to);
    if (!st.ok()) return Status::IoError(e.name + ": " + st.message());
    out.copied.push_back(e.name);
  }
  if (!any) {
    return Status::NotFound(core::Cp850("Não há arquivos auxiliares (aux*.DBF) em ") +
                            listed_folder);
  }
  return out;
}

}  // namespace dodu::import
