// The exports of option 32: declaration data taken out as text files for other
// software or for the client.
//
// Whole tables (EXPORTA kinds 1 to 7, ENV_ARQ). A declaration table of the data
// folder, every live record of every taxpayer, becomes a delimited text file in
// the work folder, in the xBase delimited form: one line per record ending in
// CR LF, the fields in the table's order separated by commas; character fields
// with their trailing blanks removed between double quotes, numbers with "."
// as decimal point and no blanks, dates "yyyymmdd" (a blank date is empty),
// logicals "T" or "F"; memo fields are left out.
//
// Assets per taxpayer (EXPORTA kind 1, variants 2 and 3). The asset lines of
// each taxpayer become "Bens" + CPF + short name + ".txt" (tab-separated, in the
// field order the asset text import reads, a caption row first) or ".xml" (the
// `item` elements the asset XML import reads) in a destination folder. A line
// with an empty description is left out; the property-only text form keeps the
// lines whose code is at most 20.
//
// Every file is written under a temporary name in its own folder and renamed
// in: an older file of the same name is replaced whole or not at all, and a
// failure leaves no part of a file behind. File names made from taxpayers'
// names are safe for the file system (print::SafeFileName).
//
// Texts (names, captions, messages) are code page 850.
#ifndef DODU_SERVICES_EXPORTS_H_
#define DODU_SERVICES_EXPORTS_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

// ---- whole tables ----

struct TableExport {
  int kind;          // EXPORTA's kind
  int table;         // the declaration table
  const char* file;  // its file in the work folder
};

// Kinds 1 ("Bens.txt", table 04) to 7 ("Imoveis.txt", table 16); nullptr for
// any other kind.
const TableExport* FindTableExport(int kind);

// One record in the delimited form, without the line end.
std::string DelimitedLine(const store::Record& record);

// ENV_ARQ: the table of `kind` of the data folder written whole to the work
// folder under its file name. Answers the file's path. A table that does not
// exist yet gives an empty file. Errors of the disk pass through (kIoError,
// kCorrupt); no file is left half written.
Result<std::string> ExportTable(store::OpenerContext& ctx, int kind);

// The information box's lines after a whole-table export: "Criado arquivo " +
// file + " na pasta" / the work folder with its final separator.
std::vector<std::string> TableExportedLines(const store::OpenerContext& ctx, int kind);

// ---- assets per taxpayer ----

enum class AssetForm {
  kPropertiesText,  // "Imóveis": the first 23 fields, codes up to 20
  kEveryText,       // "Todos": all 30 fields
  kXml,
};

// "Bens" + CPF + short name + ".txt" or ".xml", made safe.
std::string AssetFileName(const std::string& cpf, const std::string& name, AssetForm form);

// The caption row and one asset line as the text forms write them: 23 fields
// (property-only) or 30. Tabs and line ends inside a value become blanks.
std::vector<std::string> AssetCaptions(AssetForm form);
std::vector<std::string> AssetTextFields(const store::Record& asset, AssetForm form);

// GRV_BENS: one `item` element for the asset line, its attributes in the
// order of the asset XML import, every value escaped for XML.
std::string AssetXmlItem(const store::Record& asset, const std::string& cpf);

// One run of the per-taxpayer export. Start reads the asset lines of the
// taxpayers `cpfs` from table 04 of `origin` (a native folder) and, for the
// text forms, opens table 78 exclusively: held by another station, the
// opener's box is shown and kLocked answered, and nothing is written. The
// table is closed when the run ends.
class AssetExport {
 public:
  static Result<std::unique_ptr<AssetExport>> Start(store::OpenerContext& ctx,
                                                    store::WorkAreas& areas,
                                                    const std::string& origin,
                                                    const std::string& destination, AssetForm form,
                                                    const std::set<std::string>& cpfs);
  ~AssetExport();
  AssetExport(const AssetExport&) = delete;
  AssetExport& operator=(const AssetExport&) = delete;

  // The file of one taxpayer (`name` its register name) in the destination.
  // Answers its path, or "" when the taxpayer has no asset line to write (no
  // file then). The text forms empty table 78 and fill it with the taxpayer's
  // rows first. A file that cannot be created: its error passes through.
  Result<std::string> Write(const std::string& cpf, const std::string& name);

 private:
  AssetExport(store::OpenerContext& ctx, store::WorkAreas& areas, std::string destination,
              AssetForm form);
  Result<std::string> TextOf(const std::vector<store::Record>& lines);

  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  std::string destination_;
  AssetForm form_;
  std::map<std::string, std::vector<store::Record>> lines_;  // by CPF, in line order
};

}  // namespace dodu::services

#endif  // DODU_SERVICES_EXPORTS_H_
