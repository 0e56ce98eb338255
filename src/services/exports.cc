/*
 * Writes exported data in two ways. ExportTable dumps every live record of one of seven tables,
 * chosen by a kind number, as comma-separated lines into the work folder. AssetExport writes one
 * file per taxpayer from the records of table 4, grouped by CPF. Start reads and groups the
 * requested CPFs' rows once, sorted by I7_0. Each Write call then turns one CPF's rows into XML
 * items, or, for the text forms, fills table 78 in place and reads it back as tab-separated lines.
 * Table 78 is opened by Start and closed by the destructor.
 */
#include "services/exports.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "handover/value_formats.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "print/dispatch.h"
#include "services/internal/texts.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using internal::Trimmed;

using core::Cp850;
using handover::NumberFormat;
using handover::TextMode;
using store::Record;

// Table 78 serves as scratch space for the text forms only; the XML form never opens it.
constexpr int kExportTable = 78;
constexpr store::WorkAreaId kExportArea = store::WorkAreaId::OfTable(kExportTable);
// Every exported line ends in CR LF, whatever the platform.
constexpr char kLineEnd[] = "\r\n";

// Each entry is an export kind, a table number and an output file name. FindTableExport searches
// by kind, so kinds 1 to 7 are the only ones found.
const std::vector<TableExport>& TableExports() {
  static const std::vector<TableExport> kTables = {
      {1, 4, "Bens.txt"},     {2, 5, "Divida.txt"},  {3, 6, "Pagos.txt"},
      {4, 9, "Cadastro.txt"}, {5, 17, "Bensru.txt"}, {6, 18, "Dividaru.txt"},
      {7, 16, "Imoveis.txt"},
  };
  return kTables;
}

// Removes trailing blanks only; leading blanks of a character field stay in the delimited output.
std::string RightTrimmed(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// Right-aligns to at least width characters; a wider number is kept whole, so 1234 with width 3
// stays "1234".
std::string Padded(int value, int width) {
  std::string s = std::to_string(value);
  if (s.size() < static_cast<size_t>(width)) s.insert(0, width - s.size(), ' ');
  return s;
}

// "@Ez 99,999,999.99": blank when zero. A value wider than the picture is
// written in full rather than as asterisks, so the import reads it back.
std::string DisplayAmount(const core::Decimal& v) {
  std::string s = core::Transform(v, "@Ez 99,999,999.99");
  if (s.find('*') != std::string::npos) s = handover::FormatNumber(v, NumberFormat::kAmount);
  return s;
}

// str(AREAIMO, 9, 1), in full when wider.
std::string DisplayArea(const core::Decimal& v) {
  // One decimal, right-aligned to nine characters: 12.5 becomes "     12.5". Wider values are not
  // cut.
  std::string s = v.ToFixed(1);
  if (s.size() < 9) s.insert(0, 9 - s.size(), ' ');
  return s;
}

// Only the stripped value "S" in I7_7 counts as abroad.
bool Abroad(const Record& r) { return store::StrippedOr(r, "I7_7") == "S"; }

// The country column: the code abroad; at home "105" or nothing, as stored,
// since any other code would read back as an asset abroad.
std::string CountryColumn(const Record& r) {
  const std::string code = store::StrippedOr(r, "I7_8");
  if (Abroad(r) || code == "105") return code;
  return "";
}

// A value of the tab-separated text: its tabs and line ends would split the
// row, so they become blanks.
std::string Cell(std::string value) {
  std::replace_if(
      value.begin(), value.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return value;
}

// The columns of table 78 in the order the text forms write them.
constexpr const char* kTextColumns[] = {
    "CPF",      "I7_1",    "I7_2",     "I7_3",     "I7_4",    "I7_5",    "ENDEIMO",  "NUMIMO",
    "COMPIMO",  "BAIRIMO", "CEPIMO",   "MUNICIMO", "UFIMO",   "I7_8",    "REG_IPTU", "REG_NIRF",
    "DATA_IMO", "AREAIMO", "UNIDADE",  "REGISTRO", "MATRICU", "LIVRORG", "CARTORIO", "RENAVAM",
    "REG_BAR",  "REG_AVI", "AGENCBAN", "CONTABAN", "DVBAN",   "CPF_CNPJ"};
// The properties text form takes only the first 23 columns of kTextColumns, up to CARTORIO; any
// other form takes all 30.
constexpr size_t kPropertyColumns = 23;

size_t ColumnCount(AssetForm form) {
  return form == AssetForm::kPropertiesText ? kPropertyColumns : std::size(kTextColumns);
}

// A record with an empty I7_2 is never exported; the properties form also keeps only records whose
// I7_5 is at most 20.
bool Exported(const Record& r, AssetForm form) {
  if (store::StrippedOr(r, "I7_2").empty()) return false;
  return form != AssetForm::kPropertiesText || store::IntOr(r, "I7_5") <= 20;
}

std::string Attr(std::string_view name, const std::string& quoted_value) {
  return " " + std::string(name) + "=" + quoted_value;
}

std::string Converted(const Record& r, std::string_view field) {
  return handover::PoeAspas(store::TextOr(r, field), handover::Closing::kNone,
                            TextMode::kConverted, true);
}

std::string PlainValue(std::string_view value) {
  return handover::PoeAspas(value, handover::Closing::kNone, TextMode::kText, true);
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

}  // namespace

const TableExport* FindTableExport(int kind) {
  for (const TableExport& t : TableExports()) {
    if (t.kind == kind) return &t;
  }
  return nullptr;
}

std::string DelimitedLine(const Record& record) {
  std::string out;
  bool first = true;
  for (const store::FieldSpec& f : record.layout().fields()) {
    // Memo fields get no column at all, so a line has one value per non-memo field of the layout.
    if (f.type == store::FieldType::kMemo) continue;
    if (!first) out += ',';
    first = false;
    const std::string_view raw = record.Raw(f.name).value_or("");
    switch (f.type) {
      case store::FieldType::kChar:
        // Character values are right-trimmed and wrapped in double quotes; numbers use the field's
        // own decimals, and dates their raw text trimmed.
        out += '"' + RightTrimmed(raw) + '"';
        break;
      case store::FieldType::kNumeric:
        out += store::NumberOr(record, f.name).ToFixed(f.decimals);
        break;
      case store::FieldType::kDate:
        out += Trimmed(raw);
        break;
      case store::FieldType::kLogical:
        out += store::LogicalOr(record, f.name) ? 'T' : 'F';
        break;
      // Not reached, because memo fields were skipped above; the case keeps every field type
      // listed in the switch.
      case store::FieldType::kMemo:
        break;
    }
  }
  return out;
}

Result<std::string> ExportTable(store::OpenerContext& ctx, int kind) {
  const TableExport* t = FindTableExport(kind);
  if (t == nullptr) return Status::Invalid("no export of kind " + std::to_string(kind));
  const std::string target = platform::JoinPath(ctx.work_folder, t->file);
  std::string text;
  const std::string path = platform::JoinPath(
      ctx.data_folder, store::TableFileName(*store::FindTable(t->table), ctx.names()) + ".DBF");
  // A table file that is not there is not an error: the export file is still written, empty.
  Result<std::string> resolved = platform::ResolveExisting(ctx.env, path);
  if (resolved.ok()) {
    store::TableOptions options;
    options.read_only = true;
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                          store::Table::Open(ctx.env, *resolved, store::Sharing::kShared, options));
    DODU_RETURN_IF_ERROR(store::ForEachLive(*table, [&](store::RecNo, const Record& r) {
      text += DelimitedLine(r);
      text += kLineEnd;
      return Status::Ok();
    }));
  }
  // The target file is replaced whole, even when no record was found.
  DODU_RETURN_IF_ERROR(platform::WriteFileReplacing(ctx.env, target, text));
  return target;
}

std::vector<std::string> TableExportedLines(const store::OpenerContext& ctx, int kind) {
  const TableExport* t = FindTableExport(kind);
  // An unknown kind still gives both lines, with the file name left empty.
  return {Cp850("Criado arquivo ") + (t != nullptr ? t->file : "") + Cp850(" na pasta"),
          Cp850(platform::JoinPath(ctx.work_folder, ""))};
}

// The name is "Bens" followed by the CPF and ShortName of the taxpayer's name, passed through
// SafeFileName; it ends in .xml for the XML form and .txt for the text forms.
std::string AssetFileName(const std::string& cpf, const std::string& name, AssetForm form) {
  return print::SafeFileName("Bens" + cpf + print::ShortName(name) +
                             (form == AssetForm::kXml ? ".xml" : ".txt"));
}

std::vector<std::string> AssetCaptions(AssetForm form) {
  static const std::vector<std::string> kCaptions = {"CPF",
                                                     "Ite",
                                                     "Descricao",
                                                     "Ano ANTERIOR",
                                                     "Ano BASE",
                                                     "Cod",
                                                     "Endereco",
                                                     "Numero",
                                                     "Complemento",
                                                     "Bairro",
                                                     "Cep",
                                                     "Municipio",
                                                     "UF",
                                                     "Cex",
                                                     "IPTU",
                                                     "NIRF",
                                                     "Data aquis",
                                                     "Area imov.",
                                                     "M",
                                                     "R",
                                                     "Matricula",
                                                     "Registro",
                                                     "Cartorio",
                                                     "Renavam",
                                                     "Registro Barcos",
                                                     "Reg. Aviao ou Nome Banco",
                                                     "Agen",
                                                     "Conta",
                                                     "DG",
                                                     "CNPJ ou CPF"};
  // The caption row is cut to the form's column count, 23 or 30, so it lines up with
  // AssetTextFields.
  return {kCaptions.begin(), kCaptions.begin() + static_cast<long>(ColumnCount(form))};
}

std::vector<std::string> AssetTextFields(const Record& a, AssetForm form) {
  std::vector<std::string> out = {
      store::StrippedOr(a, "CPF"),
      Padded(store::IntOr(a, "I7_1"), 3),
      store::StrippedOr(a, "I7_2"),
      DisplayAmount(store::NumberOr(a, "I7_3")),
      DisplayAmount(store::NumberOr(a, "I7_4")),
      Padded(store::IntOr(a, "I7_5"), 3),
      store::StrippedOr(a, "ENDEIMO"),
      store::StrippedOr(a, "NUMIMO"),
      store::StrippedOr(a, "COMPIMO"),
      store::StrippedOr(a, "BAIRIMO"),
      store::StrippedOr(a, "CEPIMO"),
      store::StrippedOr(a, "MUNICIMO"),
      store::StrippedOr(a, "UFIMO"),
      CountryColumn(a),
      store::StrippedOr(a, "REG_IPTU"),
      store::StrippedOr(a, "REG_NIRF"),
      store::DateOr(a, "DATA_IMO").ToDmy(),
      DisplayArea(store::NumberOr(a, "AREAIMO")),
      store::StrippedOr(a, "UNIDADE"),
      store::StrippedOr(a, "REGISTRO"),
      store::StrippedOr(a, "MATRICU"),
      store::StrippedOr(a, "LIVRORG"),
      store::StrippedOr(a, "CARTORIO"),
      store::StrippedOr(a, "RENAVAM"),
      store::StrippedOr(a, "REG_BAR"),
      store::StrippedOr(a, "REG_AVI"),
      store::StrippedOr(a, "AGENCBAN"),
      store::StrippedOr(a, "CONTABAN"),
      store::StrippedOr(a, "DVBAN"),
      store::StrippedOr(a, "CPF_CNPJ"),
  };
  // Values are built for all 30 columns and then truncated, so the properties form keeps the first
  // 23; Cell then turns tabs and line ends into blanks in each value.
  out.resize(ColumnCount(form));
  for (std::string& v : out) v = Cell(std::move(v));
  return out;
}

std::string AssetXmlItem(const Record& a, const std::string& cpf) {
  // Being abroad changes three attributes: uf becomes "...", Codpais takes I7_8 instead of the
  // fixed 105, and Renavam takes REG_AVI instead of RENAVAM.
  const bool abroad = Abroad(a);
  const int code = store::IntOr(a, "I7_5");
  char two[16];
  // The code is written in two digits, so 1 becomes "01".
  std::snprintf(two, sizeof two, "%02d", code);
  const std::string avi = store::TextOr(a, "REG_AVI");
  std::string s = "<item";
  s += Attr("CPF", PlainValue(cpf));
  s += Attr("nItem", Quoted(std::to_string(store::IntOr(a, "I7_1"))));
  s += Attr("Discriminacao", Converted(a, "I7_2"));
  s += Attr("ExercicioAnter",
            Quoted(handover::FormatNumber(store::NumberOr(a, "I7_3"), NumberFormat::kAmountOrEmpty)));
  s += Attr("ExercicioAtual",
            Quoted(handover::FormatNumber(store::NumberOr(a, "I7_4"), NumberFormat::kAmountOrEmpty)));
  s += Attr("codigo", Quoted(two));
  s += Attr("logradouro", Converted(a, "ENDEIMO"));
  s += Attr("numero", Converted(a, "NUMIMO"));
  s += Attr("complemento", Converted(a, "COMPIMO"));
  s += Attr("bairro", Converted(a, "BAIRIMO"));
  s += Attr("cep", PlainValue(store::TextOr(a, "CEPIMO")));
  s += Attr("nomeMunicipio", Converted(a, "MUNICIMO"));
  s += Attr("uf", abroad ? Quoted("...") : PlainValue(store::TextOr(a, "UFIMO")));
  s += Attr("Codpais", abroad ? PlainValue(store::TextOr(a, "I7_8")) : Quoted("105"));
  s += Attr("NroIptu", Converted(a, "REG_IPTU"));
  s += Attr("NIRF", Converted(a, "REG_NIRF"));
  s += Attr("dataAquisicao", Quoted(store::DateOr(a, "DATA_IMO").ToDmy()));
  s += Attr("areaTotal",
            Quoted(handover::FormatNumber(store::NumberOr(a, "AREAIMO"), NumberFormat::kAmount)));
  s += Attr("Metros2", PlainValue(store::TextOr(a, "UNIDADE")));
  s += Attr("Registrado", Converted(a, "REGISTRO"));
  s += Attr("Matricula", Converted(a, "MATRICU"));
  s += Attr("Registro", Converted(a, "LIVRORG"));
  s += Attr("nomeCartorio", Converted(a, "CARTORIO"));
  s += Attr("Renavam", abroad ? Converted(a, "REG_AVI") : Converted(a, "RENAVAM"));
  s += Attr("RegBarco", Converted(a, "REG_BAR"));
  // For code 22, REG_AVI goes into RegAviao and Banco gets "..."; for any other code it goes into
  // Banco, converted, and RegAviao gets "...".
  s += Attr("RegAviao", code == 22 ? PlainValue(avi) : Quoted("..."));
  s += Attr("Banco", code == 22 ? Quoted("...")
                                : handover::PoeAspas(avi, handover::Closing::kNone,
                                                     TextMode::kConverted, true));
  s += Attr("agencia", PlainValue(store::TextOr(a, "AGENCBAN")));
  s += Attr("conta", PlainValue(store::TextOr(a, "CONTABAN")));
  s += Attr("dvConta", PlainValue(store::TextOr(a, "DVBAN")));
  s += Attr("CnpjCPF", handover::PoeAspas(core::ContaPonto(store::StrippedOr(a, "CPF_CNPJ")),
                                          handover::Closing::kNone, TextMode::kConverted, true));
  s += "></item>";
  return s;
}

AssetExport::AssetExport(store::OpenerContext& ctx, store::WorkAreas& areas,
                         std::string destination, AssetForm form)
    : ctx_(ctx), areas_(areas), destination_(std::move(destination)), form_(form) {}

// Only the text forms opened the export area in Start, so only they close it here.
AssetExport::~AssetExport() {
  if (form_ != AssetForm::kXml) areas_.Close(kExportArea);
}

Result<std::unique_ptr<AssetExport>> AssetExport::Start(
    store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& origin,
    const std::string& destination, AssetForm form, const std::set<std::string>& cpfs) {
  if (form != AssetForm::kXml) {
    // For the text forms, Start fails with NotFound if the export area is still empty after
    // ABERTURA.
    DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, kExportTable, true));
    if (areas.Get(kExportArea) == nullptr) return Status::NotFound("DECBENS");
  }
  std::unique_ptr<AssetExport> run(new AssetExport(ctx, areas, destination, form));
  const std::string path =
      platform::JoinPath(origin, store::TableFileName(*store::FindTable(4), ctx.names()) + ".DBF");
  Result<std::string> resolved = platform::ResolveExisting(ctx.env, path);
  // With no table-4 file in origin the run starts with no lines, and every later Write returns an
  // empty path.
  if (!resolved.ok()) return run;
  store::TableOptions options;
  options.read_only = true;
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                        store::Table::Open(ctx.env, *resolved, store::Sharing::kShared, options));
  DODU_RETURN_IF_ERROR(store::ForEachLive(*table, [&](store::RecNo, const Record& r) {
    const std::string cpf = store::StrippedOr(r, "CPF");
    // Only the CPFs in the given set are kept. lines_ holds copies of the records, so the run can
    // use them after the table opened here goes out of scope at the end of Start.
    if (cpfs.count(cpf) != 0) run->lines_[cpf].push_back(r);
    return Status::Ok();
  }));
  for (auto& [cpf, lines] : run->lines_) {
    // stable_sort keeps file order among records with equal I7_0.
    std::stable_sort(lines.begin(), lines.end(), [](const Record& a, const Record& b) {
      return store::NumberOr(a, "I7_0") < store::NumberOr(b, "I7_0");
    });
  }
  return run;
}

Result<std::string> AssetExport::TextOf(const std::vector<Record>& lines) {
  store::WorkArea* area = areas_.Get(kExportArea);
  if (area == nullptr) return Status::NotFound("DECBENS");
  store::Table& table = area->table();
  // Emptied and filled in place: the station holds the table alone, so its
  // records are overwritten and the ones left over deleted, with no rewrite
  // of the file for each taxpayer.
  DODU_ASSIGN_OR_RETURN(const uint32_t before, table.RefreshCount());
  const size_t columns = ColumnCount(form_);
  uint32_t filled = 0;
  // put overwrites record number filled while the file still had that many records, and appends
  // beyond that. With 5 records before and 3 rows written, records 1 to 3 are overwritten and 4
  // and 5 are deleted below.
  auto put = [&](const std::vector<std::string>& values) -> Status {
    Record row = table.BlankRecord();
    for (size_t i = 0; i < columns; ++i) {
      // The text is later read back from the table rather than from these values, so what PutText
      // stored is what goes into the file.
      DODU_RETURN_IF_ERROR(row.PutText(kTextColumns[i], values[i]));
    }
    ++filled;
    if (filled <= before) return table.Write(store::RecNo{filled}, row);
    return table.Append(row).status();
  };
  DODU_RETURN_IF_ERROR(put(AssetCaptions(form_)));
  for (const Record& a : lines) {
    if (Exported(a, form_)) DODU_RETURN_IF_ERROR(put(AssetTextFields(a, form_)));
  }
  // Records past the last one filled are marked deleted unless they already are, so ForEachLive
  // below sees only this taxpayer's rows.
  for (uint32_t n = filled + 1; n <= before; ++n) {
    DODU_ASSIGN_OR_RETURN(Record r, table.Read(store::RecNo{n}));
    if (!r.deleted()) DODU_RETURN_IF_ERROR(table.SetDeleted(store::RecNo{n}, true));
  }
  std::string text;
  // Each live record becomes one line of trimmed column values joined by tabs; the caption row is
  // record 1.
  DODU_RETURN_IF_ERROR(store::ForEachLive(table, [&](store::RecNo, const Record& r) {
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) text += '\t';
      text += store::TrimmedOr(r, kTextColumns[c]);
    }
    text += kLineEnd;
    return Status::Ok();
  }));
  return text;
}

Result<std::string> AssetExport::Write(const std::string& cpf, const std::string& name) {
  // An unknown CPF, or one whose records Exported all rejects, writes nothing and returns an empty
  // path.
  auto found = lines_.find(cpf);
  if (found == lines_.end()) return std::string();
  const std::vector<Record>& lines = found->second;
  if (std::none_of(lines.begin(), lines.end(),
                   [&](const Record& a) { return Exported(a, form_); })) {
    return std::string();
  }
  std::string text;
  if (form_ == AssetForm::kXml) {
    // The XML form needs no table: the items are concatenated inside one bens element, with no
    // declaration and no line breaks.
    text = "<bens>";
    for (const Record& a : lines) {
      if (Exported(a, form_)) text += AssetXmlItem(a, cpf);
    }
    text += "</bens>";
  } else {
    DODU_ASSIGN_OR_RETURN(text, TextOf(lines));
  }
  // The file goes into the destination under AssetFileName and replaces any earlier file of that
  // name.
  const std::string path = platform::JoinPath(destination_, AssetFileName(cpf, name, form_));
  DODU_RETURN_IF_ERROR(platform::WriteFileReplacing(ctx_.env, path, text));
  return path;
}

}  // namespace dodu::services
