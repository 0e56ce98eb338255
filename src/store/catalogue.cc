// Lookup over the catalogue groups and the file-name rules.
#include "store/catalogue.h"

#include <algorithm>
#include <map>

#include "store/internal/layout_builder.h"
#include "store/internal/routine_helpers.h"

namespace dodu::store {
namespace {

using internal::Upper;

// Holds the tables from all three groups, sorted by number, and the work copies made from them,
// keyed by the source table's number so that FindWorkCopy can look one up directly.
struct Catalogue {
  std::vector<TableDef> tables;          // 1..21, 42..94 in number order
  std::map<int, TableDef> work_copies;  // by the number of the table copied
};

// Built once, on the first call, as a function-local static whose initialisation C++ makes
// thread-safe. Each group function returns a fresh vector whose tables are moved in. The tables
// are then sorted by number, and each table numbered up to 21 that has a work-copy key gets a copy
// numbered 20 higher, so table 4 gives 24. The copy shares its source's layout and has one key
// whose file part is empty, so IndexFileName names that index after the table file.
const Catalogue& TheCatalogue() {
  static const Catalogue catalogue = [] {
    Catalogue built;
    Catalogue* c = &built;
    for (auto group : {internal::DeclarationTablesFirst, internal::DeclarationTablesSecond,
                       internal::InstallationTables}) {
      for (TableDef& t : group()) c->tables.push_back(std::move(t));
    }
    std::sort(c->tables.begin(), c->tables.end(),
              [](const TableDef& a, const TableDef& b) { return a.number < b.number; });
    for (const TableDef& t : c->tables) {
      // A table declared with an empty work-copy key gets no copy; table 13 is declared that way.
      if (t.number > 21 || t.work_copy_key.empty()) continue;
      TableDef w;
      w.number = t.number + 20;
      w.rule = NameRule::kWorkCopy;
      w.folder = Folder::kWork;
      w.mode = ShareMode::kCaller;
      w.layout = t.layout;
      w.keys = {{"", t.work_copy_key}};
      c->work_copies.emplace(t.number, std::move(w));
    }
    return built;
  }();
  return catalogue;
}

}  // namespace

// The reference points into the static catalogue, so it stays valid for the rest of the program.
const std::vector<TableDef>& AllTables() { return TheCatalogue().tables; }

const TableDef* FindWorkCopy(int table_number) {
  const Catalogue& c = TheCatalogue();
  auto it = c.work_copies.find(table_number);
  // Null when the source table has no copy, for example FindWorkCopy(13), or when the number is
  // unknown.
  return it == c.work_copies.end() ? nullptr : &it->second;
}

const TableDef* FindTable(int number) {
  // Numbers 22 to 41 are answered from the work copies, so FindTable(24) is FindWorkCopy(4). Any
  // other number is found by a linear scan, and a number that is not there gives null.
  if (number >= 22 && number <= 41) return FindWorkCopy(number - 20);
  const Catalogue& c = TheCatalogue();
  for (const TableDef& t : c.tables) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

std::string TableFileName(const TableDef& table, const NameContext& ctx) {
  switch (table.rule) {
    case NameRule::kYearly:
      return table.name + ctx.year;
    case NameRule::kPerTerminal:
      return table.name + ctx.terminal;
    case NameRule::kWorkCopy:
      return "TMP_" + internal::Mm(table.number - 20) + ctx.terminal;  // number = table + 20
    case NameRule::kFixed:
      break;
  }
  // Under declaration option 44, table 75 takes this fixed name in place of its own.
  if (table.number == 75 && ctx.declaration_option == 44) return "ECACIDAD";
  return table.name;
}

// The search ignores case, any directory part written with either kind of slash, and a ".DBF"
// ending. For example, "c:\dir\abc.dbf" is matched as "ABC". The work copy of table 1 is tried
// first. Then numbers 1 to 94 are tried through FindTable, so the copies 22 to 41 are tried as
// well.
const TableDef* FindTableByFileName(std::string_view file_name, const NameContext& ctx) {
  std::string wanted = Upper(file_name);
  if (auto slash = wanted.find_last_of("/\\"); slash != std::string::npos) {
    wanted.erase(0, slash + 1);
  }
  // The length must be more than 4, so a bare ".DBF" is compared as it stands.
  if (wanted.size() > 4 && wanted.compare(wanted.size() - 4, 4, ".DBF") == 0) {
    wanted.resize(wanted.size() - 4);
  }
  if (const TableDef* w = FindWorkCopy(1); Upper(TableFileName(*w, ctx)) == wanted) return w;
  for (int number = 1; number <= 94; ++number) {
    const TableDef* t = FindTable(number);
    if (t == nullptr) continue;
    if (Upper(TableFileName(*t, ctx)) == wanted) return t;
    if (number == 75) {
      NameContext other = ctx;
      // Flips the option between 44 and 0, so a file is found under either name table 75 can take.
      other.declaration_option = ctx.declaration_option == 44 ? 0 : 44;
      if (Upper(TableFileName(*t, other)) == wanted) return t;
    }
  }
  return nullptr;
}

// An empty file part gives the table's own file name. A leading '+' appends the rest, so "+B" on
// "ABC" gives "ABCB". Any other file part is used as it is.
std::string IndexFileName(const IndexDef& key, const std::string& table_file_name) {
  if (key.file.empty()) return table_file_name;
  if (key.file[0] == '+') return table_file_name + key.file.substr(1);
  return key.file;
}

std::vector<std::string> IndexFileNames(const TableDef& table, const NameContext& ctx) {
  const std::string base = TableFileName(table, ctx);
  std::vector<std::string> names;
  // One name per key, in the table's key order.
  for (const IndexDef& k : table.keys) names.push_back(IndexFileName(k, base));
  return names;
}

// The wanted name is upper-cased but the stored names are compared as they are, so only fields
// whose names are stored in upper case can be found.
const FieldSpec* FindField(const Layout& layout, std::string_view name) {
  const std::string wanted = Upper(name);
  for (const FieldSpec& f : layout) {
    if (f.name == wanted) return &f;
  }
  return nullptr;
}

int RecordLength(const Layout& layout) {
  // Starts at 1 for the flag byte that begins each DBF record. For example, fields of 11 and 1
  // bytes give a record length of 13.
  int n = 1;
  for (const FieldSpec& f : layout) n += f.length;
  return n;
}

}  // namespace dodu::store
