/*
 * Decides whether a staged copy of a folder may replace the live one, answering kCorrupt with a
 * Portuguese reason when it may not. CheckTree runs first over the whole tree. CheckStagedCopy
 * then maps the top-level .DBF files to catalogue table numbers, requires the register, and passes
 * each table through CheckTable, which checks its header, its key fields' layout, its memo file,
 * and every live record's key values and memo pointers. kIoError passes through untouched, so a
 * failing disk stays distinct from a refused copy. The remaining functions count live declarations
 * and word the question and refusal texts.
 */
#include "services/internal/staged_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/paths.h"
#include "services/internal/declaration_tables.h"
#include "store/dbf_file.h"
#include "store/dbf_record.h"
#include "store/dbt_file.h"

namespace dodu::services {
namespace {

using internal::kFirstTable;
using internal::kLastTable;
using internal::kRegisterTable;
// Records read per call in CheckTable's loop, which bounds the buffer at 256 records.
constexpr uint32_t kRecordsPerRead = 256;

Status Refuse(const std::string& reason) { return Status::Corrupt(reason); }

// Only kIoError counts as the system failing. Any other error from opening or reading a staged
// file becomes a refusal.
bool SystemFailure(const Status& s) { return s.code() == StatusCode::kIoError; }

// Only ASCII letters are folded; the bytes of accented names are compared as they are.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool EndsWithIgnoreCase(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() &&
         platform::EqualsIgnoreCase(name.substr(name.size() - ext.size()), ext);
}

// Links, second names, case twins and intent logs anywhere below `folder`
// (`shown` is its path as the refusal names it).
Status CheckTree(platform::Env& env, const std::string& folder, const std::string& shown) {
  // Refuses at the first problem found, going depth first. Case twins are sought within one folder
  // at a time, since each call keeps its own map. Directories are recursed into, and only files
  // are checked for hard links.
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, env.ListDir(folder));
  std::map<std::string, std::string> folded;
  for (const platform::DirEntry& e : entries) {
    const std::string name = shown.empty() ? e.name : shown + "/" + e.name;
    // emplace keeps the first spelling seen, so the message names both the earlier and the later
    // entry.
    auto [it, fresh] = folded.emplace(Folded(e.name), e.name);
    if (!fresh) {
      return Refuse("a cópia tem dois arquivos de nomes que só diferem em maiúsculas: " +
                    it->second + " e " + e.name);
    }
    const std::string path = platform::JoinPath(folder, e.name);
    DODU_ASSIGN_OR_RETURN(platform::PathInfo info, env.Inspect(path));
    if (info.is_link) return Refuse("a cópia tem um atalho (link): " + name);
    if (EndsWithIgnoreCase(e.name, ".JNL")) {
      return Refuse("a cópia traz um registro de alterações interrompidas: " + name);
    }
    if (info.is_dir) {
      DODU_RETURN_IF_ERROR(CheckTree(env, path, name));
    } else if (info.hard_links > 1) {
      return Refuse("a cópia tem um arquivo ligado a outro (hard link): " + name);
    }
  }
  return Status::Ok();
}

// The fields the table's orders are built on: the names of the catalogue's
// layout that appear in its key expressions.
std::vector<store::FieldSpec> KeyFields(const store::TableDef& def) {
  // Splits each key expression into runs of letters, digits and '_' and keeps the layout fields
  // whose folded names appear. "CPF+DTOS(DATA)" yields CPF, DTOS and DATA, of which only those
  // that are layout fields survive. The answer follows the layout's order.
  std::set<std::string> words;
  for (const store::IndexDef& key : def.keys) {
    std::string word;
    for (size_t i = 0; i <= key.expression.size(); ++i) {
      // The index runs one past the end and reads a blank there, so the last word is flushed.
      const char c = i < key.expression.size() ? key.expression[i] : ' ';
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
        word += c;
      } else if (!word.empty()) {
        words.insert(Folded(word));
        word.clear();
      }
    }
  }
  std::vector<store::FieldSpec> out;
  for (const store::FieldSpec& f : def.layout) {
    if (words.count(Folded(f.name)) != 0) out.push_back(f);
  }
  return out;
}

bool ElevenDigits(std::string_view s) {
  return s.size() == 11 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One staged declaration table; answers its live records.
Result<int> CheckTable(platform::Env& env, const std::string& path, const std::string& name,
                       const store::TableDef& def, std::string* memo_name) {
  Result<std::unique_ptr<store::DbfFile>> opened = store::DbfFile::Open(env, path, false);
  if (!opened.ok()) {
    if (SystemFailure(opened.status())) return opened.status();
    return Refuse("a tabela " + name + " está danificada (" + opened.status().message() + ")");
  }
  store::DbfFile& dbf = **opened;
  // A header count that disagrees with the file is refused rather than repaired.
  if (dbf.NeedsRepair()) {
    return Refuse("a tabela " + name + " diz ter " + std::to_string(dbf.header().record_count) +
                  " registros e o arquivo tem " + std::to_string(dbf.record_count()));
  }
  const store::RecordLayout& layout = dbf.layout();
  std::vector<const store::FieldSlot*> keys;
  // Key fields must exist with the catalogue's type, length and decimals, because the record
  // checks below slice and decode them by those.
  for (const store::FieldSpec& want : KeyFields(def)) {
    const store::FieldSlot* slot = layout.Find(want.name);
    if (slot == nullptr || slot->spec.type != want.type || slot->spec.length != want.length ||
        slot->spec.decimals != want.decimals) {
      return Refuse("a tabela " + name + " não tem o campo " + want.name + " como o sistema o usa");
    }
    keys.push_back(slot);
  }
  std::vector<const store::FieldSlot*> memos;
  for (const store::FieldSlot& s : layout.slots()) {
    if (s.spec.type == store::FieldType::kMemo) memos.push_back(&s);
  }
  std::unique_ptr<store::DbtFile> dbt;
  if (!memos.empty()) {
    const std::string memo_path = store::MemoPathFor(path);
    // The memo file is resolved on disk, so its case may differ from MemoPathFor's. A missing memo
    // file is refused, and a system failure is passed on.
    Result<std::string> on_disk = platform::ResolveExisting(env, memo_path);
    Result<std::unique_ptr<store::DbtFile>> memo =
        on_disk.ok() ? store::DbtFile::Open(env, *on_disk, false)
                     : Result<std::unique_ptr<store::DbtFile>>(on_disk.status());
    if (!memo.ok()) {
      if (SystemFailure(memo.status())) return memo.status();
      return Refuse("falta o arquivo de memorandos da tabela " + name);
    }
    dbt = std::move(*memo);
    *memo_name = on_disk->substr(on_disk->find_last_of('/') + 1);
  }

  const bool is_register = def.number == kRegisterTable;
  const size_t length = dbf.header().record_length;
  int live = 0;
  // For example, 600 records are read as 1–256, 257–512 and 513–600 (count 88), and each batch is
  // sliced by record_length.
  for (uint32_t first = 1; first <= dbf.record_count(); first += kRecordsPerRead) {
    const uint32_t count = std::min(kRecordsPerRead, dbf.record_count() - first + 1);
    Result<std::string> bytes = dbf.ReadRecords({first}, count);
    if (!bytes.ok()) {
      if (SystemFailure(bytes.status())) return bytes.status();
      return Refuse("a tabela " + name + " está danificada (" + bytes.status().message() + ")");
    }
    for (uint32_t i = 0; i < count; ++i) {
      const std::string_view rec = std::string_view(*bytes).substr(i * length, length);
      if (rec[0] == '*') continue;  // deleted: never shown, packed away in time
      // Deleted records are neither counted nor checked.
      ++live;
      const std::string where = " no registro " + std::to_string(first + i);
      for (const store::FieldSlot* k : keys) {
        const std::string_view v = rec.substr(k->offset, static_cast<size_t>(k->spec.length));
        // A byte below 0x20 fails any key field before decoding. After that, numeric and date
        // fields must decode, and only the register's CPF field, when neither numeric nor date,
        // must be eleven digits.
        const bool bad_bytes = std::any_of(v.begin(), v.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20;
        });
        bool bad = bad_bytes;
        if (!bad && k->spec.type == store::FieldType::kNumeric) {
          bad = !store::DecodeNumber(v, k->spec).ok();
        } else if (!bad && k->spec.type == store::FieldType::kDate) {
          bad = !store::DecodeDate(v, k->spec).ok();
        } else if (!bad && is_register && Folded(k->spec.name) == "CPF") {
          bad = !ElevenDigits(v);
        }
        if (bad) {
          return Refuse("a tabela " + name + " tem o campo " + k->spec.name + " inválido" + where);
        }
      }
      for (const store::FieldSlot* m : memos) {
        Result<std::optional<uint32_t>> block = store::DecodeMemoBlock(
            rec.substr(m->offset, static_cast<size_t>(m->spec.length)), m->spec);
        // A memo field passes when it points at a block the memo file can read, or when it points
        // at none. A field that does not decode, or a block that cannot be read, is refused.
        if (block.ok() && *block && dbt->Read(**block).ok()) continue;
        if (block.ok() && !*block) continue;
        return Refuse("a tabela " + name + " aponta um memorando que não existe" + where);
      }
    }
  }
  return live;
}

}  // namespace

// After the tree check, only top-level files are looked at. The identity file is read when it is
// 4096 bytes or less and is otherwise left unset, as when unreadable. Files not ending in .DBF,
// unknown to the catalogue, or outside kFirstTable..kLastTable are ignored.
Result<StagedCopy> CheckStagedCopy(platform::Env& env, const std::string& staged,
                                   const store::NameContext& names) {
  DODU_RETURN_IF_ERROR(CheckTree(env, staged, ""));
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, env.ListDir(staged));
  std::map<int, std::string> tables;  // number -> staged name
  StagedCopy out;
  for (const platform::DirEntry& e : entries) {
    if (e.is_dir) continue;
    if (platform::EqualsIgnoreCase(e.name, IdentityFileName(names.year))) {
      if (Result<std::string> text = platform::ReadWholeFile(env, platform::JoinPath(staged, e.name));
          text.ok() && text->size() <= 4096) {
        out.identity = DecodeIdentity(*text);
      }
      continue;
    }
    if (!EndsWithIgnoreCase(e.name, ".DBF")) continue;
    const store::TableDef* def = store::FindTableByFileName(e.name, names);
    if (def == nullptr || def->number < kFirstTable || def->number > kLastTable) continue;
    // When two files name the same table, the one listed later is kept.
    tables[def->number] = e.name;
  }
  if (tables.count(kRegisterTable) == 0) {
    return Refuse("a cópia não traz o cadastro de contribuintes (" +
                  store::TableFileName(*store::FindTable(kRegisterTable), names) + ".DBF)");
  }
  // Tables are checked in ascending number. Each entry pairs the staged name with itself, and a
  // memo file follows its table.
  for (const auto& [number, name] : tables) {
    std::string memo;
    DODU_ASSIGN_OR_RETURN(int live, CheckTable(env, platform::JoinPath(staged, name), name,
                                               *store::FindTable(number), &memo));
    // Only the register's live records count as declarations.
    if (number == kRegisterTable) out.declarations = live;
    out.entries.push_back({name, name});
    if (!memo.empty()) out.entries.push_back({memo, memo});
  }
  return out;
}

// Runs the same tree check, then lists every top-level file as an entry without opening any table.
Result<std::vector<SwapEntry>> CheckStagedFiles(platform::Env& env, const std::string& staged) {
  DODU_RETURN_IF_ERROR(CheckTree(env, staged, ""));
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, env.ListDir(staged));
  std::vector<SwapEntry> out;
  for (const platform::DirEntry& e : entries) {
    if (!e.is_dir) out.push_back({e.name, e.name});
  }
  return out;
}

// A folder without a register answers 0. A read failure partway answers at least 1, so the
// question is still asked.
int LiveDeclarations(platform::Env& env, const std::string& folder,
                     const store::NameContext& names) {
  const std::string file = store::TableFileName(*store::FindTable(kRegisterTable), names) + ".DBF";
  Result<std::string> path = platform::ResolveExisting(env, platform::JoinPath(folder, file));
  if (!path.ok()) return 0;
  Result<std::unique_ptr<store::DbfFile>> dbf = store::DbfFile::Open(env, *path, false);
  // A register that cannot be read is counted as holding declarations: the
  // question is asked rather than skipped.
  if (!dbf.ok()) return 1;
  int live = 0;
  for (uint32_t n = 1; n <= (*dbf)->record_count(); ++n) {
    Result<std::string> rec = (*dbf)->ReadRecord({n});
    if (!rec.ok()) return std::max(live, 1);
    if ((*rec)[0] != '*') ++live;
  }
  return live;
}

std::vector<std::string> IdentityQuestion(const std::optional<FolderIdentity>& folder_identity,
                                          int folder_declarations, const StagedCopy& copy) {
  // A folder with no declarations has nothing to lose, so nothing is asked. Otherwise the cases
  // are checked in order: a copy without identity, a copy from another folder (or this folder has
  // no identity), then a copy numbered below the folder's last copy. A same-folder copy that is
  // equal or newer asks nothing.
  if (folder_declarations == 0) return {};
  const std::string swap = "Recuperá-la troca as " + std::to_string(folder_declarations) +
                           " declarações desta pasta pelas " + std::to_string(copy.declarations) +
                           " da cópia.";
  const std::string copy_of =
      copy.identity && copy.identity->copy > 0
          ? "(nº " + std::to_string(copy.identity->copy) + ", de " + copy.identity->made + ")"
          : "";
  if (!copy.identity) {
    return {"Atenção! Esta cópia não diz de que pasta é.", swap, "Recupera assim mesmo?"};
  }
  if (!folder_identity || folder_identity->id != copy.identity->id) {
    return {"Atenção! Esta cópia é de outra pasta " + copy_of + ".", swap,
            "Recupera assim mesmo?"};
  }
  // For example, if the folder's last copy is nº 5 and the copy is nº 3 of the same folder, the
  // older-copy warning is given.
  if (copy.identity->copy < folder_identity->copy) {
    return {"Atenção! Esta cópia " + copy_of + " é mais antiga",
            "que a última cópia desta pasta (nº " + std::to_string(folder_identity->copy) + ", de " +
                folder_identity->made + ").",
            swap, "Recupera assim mesmo?"};
  }
  return {};
}

std::vector<std::string> RefusalLines(const std::string& reason_utf8) {
  // The reason wrapped between words to the width a box shows.
  constexpr size_t kWidth = 66;
  std::vector<std::string> out = {"A cópia não foi recuperada:"};
  std::string line;
  size_t shown = 0;  // characters, not bytes
  size_t at = 0;
  while (at < reason_utf8.size()) {
    size_t end = reason_utf8.find(' ', at);
    if (end == std::string::npos) end = reason_utf8.size();
    const std::string word = reason_utf8.substr(at, end - at);
    size_t width = 0;
    // Counts each byte that is not a UTF-8 continuation byte, so "recuperação" counts 11
    // characters though it takes 13 bytes.
    for (unsigned char c : word) width += (c & 0xC0) != 0x80;
    // A word moves to a new line when the blank and the word would pass 66 characters. The first
    // word on a line is never moved, so a word wider than 66 stays whole on a line of its own.
    if (!line.empty() && shown + 1 + width > kWidth) {
      out.push_back(line);
      line.clear();
      shown = 0;
    }
    if (!line.empty()) {
      line += ' ';
      ++shown;
    }
    line += word;
    shown += width;
    // Skips the blank. Consecutive blanks give empty words, each of which still adds a blank to
    // the line.
    at = end + 1;
  }
  if (!line.empty()) out.push_back(line);
  out.push_back("Nada foi alterado na pasta.");
  return out;
}

}  // namespace dodu::services
