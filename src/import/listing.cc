/*
 * Builds the list of declaration files to choose from and keeps it in the selection-list table.
 * ListSourceFolder runs two passes over the .DBK, .DEC and .BAK files of a folder. FirstPass uses
 * the file name and the first 80 bytes to set ORIGEM and TIPO for the mode's exercises 2019 and
 * 2020. SecondPass keeps only the files whose first line matches that TIPO and reads their CPF and
 * name. A declaration whose rectification is also in the folder is then dropped.
 * WriteSelectionList replaces the table's contents with the listed entries, and ReadSelectionList
 * reads them back in index order together with their marks.
 */
#include "import/listing.h"

#include <algorithm>

#include "core/codepage.h"
#include "import/declaration_file.h"
#include "import/internal/source_text.h"
#include "platform/paths.h"
#include "store/opener.h"
#include "store/rec_lock.h"

namespace dodu::import {
namespace {

using internal::HasExtension;

// Characters `start`..`start + length - 1` (1-based) of `s`, shorter at its end.
std::string_view At(std::string_view s, size_t start, size_t length) {
  // When start is past the end the result is empty, and substr shortens a field that runs off the
  // end, e.g. At("ABC", 2, 5) gives "BC".
  if (start - 1 >= s.size()) return {};
  return s.substr(start - 1, length);
}

// Cuts or blank-pads to exactly n characters, e.g. Padded("AB", 4) gives "AB  ".
std::string Padded(std::string_view s, size_t n) {
  std::string out(s.substr(0, std::min(n, s.size())));
  out.resize(n, ' ');
  return out;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The second pass: the entry's CPF and name from the file, or false to drop it.
bool SecondPass(ImportMode mode, ListingEntry& e, const std::vector<std::string_view>& lines) {
  // An empty TIPO means FirstPass found no 2019 or 2020 exercise, so the entry is dropped here.
  if (lines.empty() || e.tipo.empty()) return false;
  const std::string_view first = lines[0];
  std::string key;
  // The key is taken from the first line in the mode's layout: 11 characters when prefilled, the
  // first 8 plus four blanks for Leão, and 12 otherwise.
  if (mode == ImportMode::kPrefilled) {
    key = Padded(first, 11);
  } else if (mode == ImportMode::kLeao) {
    key = Padded(first, 8) + "    ";
  } else {
    key = Padded(first, 12);
  }
  // TIPO is padded to the same width so that a shorter stored TIPO still compares equal.
  const size_t width = mode == ImportMode::kPrefilled ? 11 : 12;
  if (key != Padded(e.tipo, width)) return false;
  size_t at = 0;
  // When the first line is itself an "01" record, the CPF is read from it; otherwise it comes from
  // line index 2 when prefilled or index 1 for any other mode.
  if (At(first, 1, 2) != "01") at = mode == ImportMode::kPrefilled ? 2 : 1;
  if (at >= lines.size()) return false;
  const std::string_view line = lines[at];
  const std::string_view type = At(line, 1, 2);
  // A type "16" record holds the CPF in columns 3–13 and the name in columns 14–66, in every mode.
  if (type == "16") {
    e.cpf = TrimRight(std::string(At(line, 3, 11)));
    e.name = core::AjusCar(At(line, 14, 53));
    return true;
  }
  // A Leão "01" record holds the CPF further right, at columns 21–31, with the name from column
  // 32.
  if (type == "01" && mode == ImportMode::kLeao) {
    e.cpf = TrimRight(std::string(At(line, 21, 11)));
    e.name = core::AjusCar(At(line, 32, 53));
    return true;
  }
  if (type == "01" && mode == ImportMode::kRuralBook) {
    e.cpf = TrimRight(std::string(At(line, 3, 11)));
    e.name = core::AjusCar(At(line, 14, 53));
    return true;
  }
  return false;
}

bool IsRectification(ImportMode mode, const std::vector<std::string_view>& lines) {
  // Rectification is read from the same record SecondPass uses: a "16" record with "S" in column
  // 389.
  const size_t at = mode == ImportMode::kPrefilled ? 2 : 1;
  return at < lines.size() && At(lines[at], 1, 2) == "16" && At(lines[at], 389, 1) == "S";
}

}  // namespace

bool PassesFilter(ImportMode mode, std::string_view name) {
  switch (mode) {
    case ImportMode::kPrefilled:
      // Each mode filters on fixed columns of the file name; any other mode lets every name
      // through.
      return At(name, 13, 12) == "IRPF-PP-2019";
    case ImportMode::kLeao:
      return At(name, 28, 16) == "EXPORTA-IRPF2020";
    case ImportMode::kRuralBook:
      return At(name, 30, 9) == "COPIA-SEG" || At(name, 30, 16) == "EXPORTA-IRPF2020";
    default:
      return true;
  }
}

ListingEntry FirstPass(ImportMode mode, std::string_view name, std::string_view line) {
  ListingEntry e;
  e.file_name = std::string(name);
  std::string version, exercise, tipo, kind;
  switch (mode) {
    case ImportMode::kPrefilled:
      version = At(name, 18, 2);
      exercise = At(line, 20, 4);
      tipo = At(line, 1, 11);
      kind = "Pre";
      break;
    case ImportMode::kLeao:
      version = At(name, 13, 9);
      exercise = At(line, 11, 4);
      // For Leão the exercise is appended to TIPO only when it is "2019".
      tipo = std::string(At(line, 1, 8)) + (exercise == "2019" ? exercise : "");
      break;
    case ImportMode::kRuralBook: {
      const bool copy = At(name, 30, 9) == "COPIA-SEG";
      version = At(name, 13, 11);
      exercise = copy ? At(line, 74, 4) : At(line, 11, 4);
      tipo = At(line, 1, 12);
      // A backup copy is recognised by its name and keeps its exercise at column 74 of the first
      // line instead of column 11.
      kind = copy ? "RURAL-BK" : "RURAL-EX";
      break;
    }
    default: {
      version = At(name, 30, 5);
      exercise = At(line, 9, 4);
      tipo = std::string(At(line, 1, 8)) + exercise;
      const std::string_view code = At(line, 17, 4);
      // Code "2421" gives "Final", "2420" gives "Saida", and any other code gives the line's first
      // five characters.
      kind = code == "2421" ? "Final" : (code == "2420" ? "Saida" : std::string(At(line, 1, 5)));
    }
  }
  // Only exercises 2019 and 2020 get an ORIGEM and TIPO; the other entries keep them empty and are
  // dropped by the second pass.
  if (exercise == "2019" || exercise == "2020") {
    e.origem =
        mode == ImportMode::kRuralBook ? kind + exercise : kind + version + exercise.substr(2);
    // ORIGEM is cut to 12 characters.
    e.origem = e.origem.substr(0, std::min<size_t>(12, e.origem.size()));
    e.tipo = tipo;
  }
  return e;
}

Result<std::vector<ListingEntry>> ListSourceFolder(
    platform::Env& env, const std::string& folder, ImportMode mode,
    const std::function<void(const std::string&)>& progress) {
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> dir, env.ListDir(folder));
  std::vector<std::string> names;
  // Names are grouped by extension in the order .DBK, .DEC, .BAK and are not sorted.
  for (std::string_view ext : {".DBK", ".DEC", ".BAK"}) {
    for (const platform::DirEntry& d : dir) {
      if (!d.is_dir && HasExtension(d.name, ext)) names.push_back(d.name);
    }
  }
  if (names.empty()) {
    return Status::NotFound(
        core::Cp850("O local escolhido não contém a informação pedida da Receita"));
  }
  struct Read {
    ListingEntry entry;
    std::string bytes;
  };
  std::vector<Read> listed;
  int with_exercise = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!PassesFilter(mode, names[i])) continue;
    Result<std::string> bytes = platform::ReadWholeFile(env, platform::JoinPath(folder, names[i]));
    // A FIFO or device in the folder is no declaration: passed over.
    if (!bytes.ok() && bytes.status().code() == StatusCode::kInvalid) continue;
    // Any other read failure stops the whole listing.
    if (!bytes.ok()) return Status::IoError(core::Cp850("Erro de leitura: ") + names[i]);
    std::vector<std::string_view> lines = SplitLines(*bytes);
    // The first pass sees the first 80 bytes of the file, which can run past the first line's end.
    Read r{FirstPass(mode, names[i], lines.empty() ? "" : std::string_view(*bytes).substr(0, 80)),
           std::move(bytes).value()};
    // An empty file is listed with every field blank, so the second pass drops it.
    if (lines.empty()) r.entry = ListingEntry{names[i], "", "", "", "", false};
    if (!r.entry.tipo.empty()) ++with_exercise;
    listed.push_back(std::move(r));
    if (progress) {
      progress(core::Cp850("Verificando " + std::to_string(i + 1) + " de " +
                           std::to_string(names.size()) + " declarações!"));
    }
  }
  // The error counts every file with a matching extension, including those the name filter passed
  // over.
  if (with_exercise == 0) {
    return Status::NotFound(core::Cp850("Na pasta existem " + std::to_string(names.size()) +
                                        " declarações, mas não da seleção pedida"));
  }
  std::vector<ListingEntry> out;
  std::vector<std::string> rectified;  // CPFs whose rectification is in the folder
  for (Read& r : listed) {
    std::vector<std::string_view> lines = SplitLines(r.bytes);
    // The first line is compared as the first pass saw it: its first 80 characters.
    if (!lines.empty()) lines[0] = lines[0].substr(0, 80);
    if (!SecondPass(mode, r.entry, lines)) continue;
    if (mode != ImportMode::kLeao && mode != ImportMode::kRuralBook &&
        IsRectification(mode, lines)) {
      rectified.push_back(r.entry.cpf);
    }
    out.push_back(std::move(r.entry));
  }
  // The rectified declaration gives way to its rectification, wherever either
  // was listed.
  std::erase_if(out, [&](const ListingEntry& e) {
    // Characters 6–10 of ORIGEM are "ORIGI" only when the kind and version taken from the record
    // and file name spell it.
    return std::find(rectified.begin(), rectified.end(), e.cpf) != rectified.end() &&
           At(e.origem, 6, 5) == "ORIGI";
  });
  return out;
}

Status WriteSelectionList(store::OpenerContext& ctx, store::WorkAreas& areas,
                          const std::vector<ListingEntry>& entries) {
  constexpr int kList = 70;
  // Table 70 is opened through ABERTURA, and the selection list must then be in its work area.
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kList, true));
  store::WorkArea* a = areas.Get(store::kSelectionListArea);
  if (a == nullptr) return Status::NotFound("LISNOME");
  // Zap empties the list first, so it holds only the entries of this listing.
  DODU_RETURN_IF_ERROR(a->table().Zap());
  for (const ListingEntry& e : entries) {
    store::Record r = a->table().BlankRecord();
    DODU_RETURN_IF_ERROR(r.PutText("NOMEARQ", e.file_name));
    DODU_RETURN_IF_ERROR(r.PutText("ORIGEM", e.origem));
    DODU_RETURN_IF_ERROR(r.PutText("TIPO", e.tipo));
    DODU_RETURN_IF_ERROR(r.PutText("CPF", e.cpf));
    DODU_RETURN_IF_ERROR(r.PutText("NOMECONTR", e.name));
    DODU_ASSIGN_OR_RETURN(store::RecNo n, a->table().Append(r));
    // Each appended record is unlocked as soon as it is written.
    a->table().UnlockRecord(n);
  }
  return Status::Ok();
}

Result<std::vector<ListingEntry>> ReadSelectionList(store::OpenerContext& ctx,
                                                    store::WorkAreas& areas) {
  constexpr int kList = 70;
  // The table is opened only when its work area is not already in use, so a list that is already
  // open is read where it is.
  if (areas.Get(store::kSelectionListArea) == nullptr)
    DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kList, true));
  store::WorkArea* a = areas.Get(store::kSelectionListArea);
  if (a == nullptr) return Status::NotFound("LISNOME");
  // Order 1 sets the index the entries are read in, which need not be the order they were written
  // in.
  DODU_RETURN_IF_ERROR(a->SetOrder(1));
  DODU_RETURN_IF_ERROR(a->Top());
  std::vector<ListingEntry> out;
  while (!a->eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, a->Current());
    ListingEntry e;
    DODU_ASSIGN_OR_RETURN(e.file_name, r.GetTrimmed("NOMEARQ"));
    DODU_ASSIGN_OR_RETURN(e.origem, r.GetTrimmed("ORIGEM"));
    DODU_ASSIGN_OR_RETURN(e.tipo, r.GetTrimmed("TIPO"));
    DODU_ASSIGN_OR_RETURN(e.cpf, r.GetTrimmed("CPF"));
    DODU_ASSIGN_OR_RETURN(e.name, r.GetTrimmed("NOMECONTR"));
    DODU_ASSIGN_OR_RETURN(std::string mark, r.GetTrimmed("IMPRE"));
    // An entry counts as marked when IMPRE is "S" in either case; WriteSelectionList never fills
    // IMPRE.
    e.marked = mark == "S" || mark == "s";
    out.push_back(std::move(e));
    DODU_RETURN_IF_ERROR(a->Skip(1));
  }
  return out;
}

}  // namespace dodu::import
