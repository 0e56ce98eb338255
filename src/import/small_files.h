// The four small formats the office brings in from outside a declaration:
// assets in a tab-separated text file ("Bens" + CPF + ... + ".TXT") or in an
// XML file ("Bens" + CPF + ... + ".XML"), monthly income from individuals
// (CPF + "Leao.txt", fields separated by ";") and the taxpayers' portal
// access codes ("ECAC.TXT").
//
// Each file is read and checked whole before anything is written; each
// taxpayer's rows are then written through the import's apply step (apply.h),
// all or nothing, a declaration open at another station refused. Refusals of a
// file (cp850, "Nada foi gravado.") leave the data folder as it was.
#ifndef DODU_IMPORT_SMALL_FILES_H_
#define DODU_IMPORT_SMALL_FILES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "import/conversion_run.h"
#include "import/import_file.h"
#include "import/listing.h"
#include "import/row.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

// The kinds of file the window lists (BUSCAARQ).
enum class SmallFileKind { kAssetText, kAssetXml, kLeao };

// The asset rows of a text file for taxpayer `cpf` (the fields of an asset,
// without CPF and line number), in file order. A line needs 23 fields (a field
// that is only "," does not count); an empty line, a line with fewer fields or
// whose CPF reads as zeros ends the file; a first line whose CPF field is not
// a number (a caption) is passed over. Sub-code 2 also reads fields 24 to 30
// (RENAVAM, REG_BAR, REG_AVI, AGENCBAN, CONTABAN, DVBAN, CPF_CNPJ).
// kInvalid "Arquivo <name>: a linha <n> é de outro CPF. Nada foi gravado." for
// a line of another CPF; kInvalid "Texto em formato não previsto" for a file
// without a field.
Result<std::vector<Row>> ReadAssetText(std::string_view name, std::string_view bytes,
                                       const std::string& cpf, int sub);

// The same from an XML file: its `item` elements in order, each an asset.
// kInvalid as above for an item of another CPF ("a linha" counts the items);
// kCorrupt "Arquivo <name> incompleto ou danificado (item <n>). Nada foi
// gravado." for an item or a value cut short.
Result<std::vector<Row>> ReadAssetXml(std::string_view name, std::string_view bytes,
                                      const std::string& cpf);

// PEGAINFO: the value of the attribute `attribute` (matched by its whole name)
// in `text`; "0" when there is none, "" for "...".
std::string PEGAINFO(std::string_view attribute, std::string_view text);

// The income lines of a monthly income file of taxpayer `cpf`. Each line is
// month;payer's name;payer's CPF;value; (the value's digits with two implied
// decimals). kInvalid "Arquivo vazio!", "Arquivo com conteúdo fora do padrão";
// kCorrupt "Arquivo incompleto ou danificado (linha n). Nada foi gravado." for
// a line that does not split into its fields.
Result<std::vector<Row>> ReadLeaoFile(std::string_view bytes, const std::string& cpf);

struct AccessCode {
  std::string cpf;
  std::string code;      // CODACESSO
  std::string password;  // SENACESSO
  core::Date valid;      // VALIDSENA
};

// The lines of an access-code file: CPF, code, password and date separated by
// ",", ";", a blank or a tab. kInvalid "O arquivo <name> não contém dados!"
// when there is no line; kCorrupt as ReadLeaoFile for a line that does not
// split into its four fields (the password is never part of a message).
Result<std::vector<AccessCode>> ReadAccessFile(std::string_view name, std::string_view bytes);

// The files of `folder` of a kind ("Bens*.TXT", "Bens*.XML", "*LEAO.TXT",
// names in any case) whose CPF (characters 5-15 of the asset files' names,
// 1-11 of the income files') is in the destination's register, as selection
// entries in name order. kNotFound "O local escolhido não contém os arquivos
// solicitados" when there is no such file; kNotFound "Encontrados nnnn
// arquivos Leao|XML" / "mas nenhum dos CPF na pasta Indicada" (joined by "\n")
// when none of them is registered.
Result<std::vector<ListingEntry>> ListSmallFiles(store::OpenerContext& ctx,
                                                 store::WorkAreas& areas,
                                                 const std::string& folder, SmallFileKind kind);

// Imports one file for taxpayer `cpf` into the destination: the assets
// overwrite the taxpayer's records in order (sub-code 1 by item number) and
// add the others; the income lines are added. An XML file of a taxpayer
// without assets asks "Declaração de Bens do CPF ..." / "não encontrada! Cria
// uma nova?" through `confirm`: no gives kCancelled. `lines` receives the
// number of rows read.
Result<ImportOutcome> ImportSmallFile(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::string& path, SmallFileKind kind,
                                      const std::string& cpf, int sub,
                                      const std::function<bool(const std::vector<std::string>&)>&
                                          confirm,
                                      int* lines = nullptr);

// The loop over the marked entries of `folder`; a declined file counts as
// " Já existente". `rows` receives the rows written in all.
Counters ImportMarkedSmallFiles(store::OpenerContext& ctx, store::WorkAreas& areas,
                                const std::string& folder, SmallFileKind kind, int sub,
                                const std::vector<ListingEntry>& entries, RunObserver& observer,
                                int* rows = nullptr);

// Writes the access codes: each CPF's register record (of the destination, or
// of the folder `locate` names) gets CODACESSO, SENACESSO and VALIDSENA.
// `not_found` is told each CPF found in no folder. Answers how many were
// written.
Result<int> WriteAccessCodes(store::OpenerContext& ctx, store::WorkAreas& areas,
                             const std::vector<AccessCode>& codes, const LocateFn& locate,
                             const std::function<void(const std::string& cpf)>& not_found);

}  // namespace dodu::import

#endif  // DODU_IMPORT_SMALL_FILES_H_
