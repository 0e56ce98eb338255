// Deleting declarations of the current data folder (all of a declaration, or
// only its rural-activity data) and bringing recently deleted ones back.
//
// Deleting only marks records deleted: they stay in the tables, hidden while
// the deleted-records filter is on, and a recovery recalls them until a pack
// purges them for good.
//
// Each run is one change under one intent log (import/logged_change.h), every
// taxpayer of it together: a run killed or failing anywhere leaves every
// taxpayer of it as it was, or every one deleted (recalled), and the next
// start of any station completes a run whose log was written.
//
// Locking. A run first closes the station's areas 1..21 but the register and
// opens every table it will touch alone (exclusive, with its catalogue
// indexes, in area WorkAreaId::HeldAlone(n)). When any of them is held by another
// station nothing at all is marked: a run cut short halfway would leave a
// taxpayer's tables partly deleted beside a live register record, which no
// recovery (it starts from deleted register records) could ever mend. The
// register stays shared in area 9, as every station at the main menu keeps it
// open, and is file-locked only while its records are written; a taxpayer's
// register record is written after its tables.
//
// The operator's questions and messages go through declaration::Prompts; the
// progress texts ("Excluindo os dados...") through the sink's status line.
// Texts given to Prompts and to the sink are code page 850; `title` (code page
// 850) is the title of the run's confirmation box.
#ifndef DODU_DECLARATION_REMOVAL_H_
#define DODU_DECLARATION_REMOVAL_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "declaration/prompts.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {

enum class RemovalScope {
  kDeclaration,  // tables 01..21: the register records marked deleted
  kRuralData,    // tables 15..19: the register's TEMRURAL "N", ATV_BRASIL blank
};

// ---- texts (UTF-8; code page 850 where shown) ----
inline constexpr char kRemovalBusy[] = "Arquivos para exclusão em uso no Momento";
inline constexpr char kRecoveryBusy[] = "Arquivos para recuperação em uso no Momento";
inline constexpr char kNothingToMark[] = "Não há registro para ser selecionado";
inline constexpr char kNothingToRecover[] = "Não há contribuinte para ser recuperado.";
inline constexpr char kRemovingDeclarations[] = "Excluindo os dados...";
inline constexpr char kRemovingRuralData[] = "Excluindo os dados da Atividade Rural...";
inline constexpr char kRecoveringDeclarations[] = "Recuperando os dados...";
inline constexpr char kRemovedLine[] = "Excluida a declaração de ";
inline constexpr char kRemovalOpenElsewhere[] = "Declaração aberta no terminal ";

// The tables of `scope` besides the register, ascending.
std::vector<int> RemovalTables(RemovalScope scope);

enum class RemovalEnd {
  kDone,           // every record of the taxpayers marked (or their rural marks cleared)
  kBusy,           // a table held by another station: nothing marked
  kOpenElsewhere,  // a taxpayer's declaration is open on a running station: nothing marked
};

struct RemovalReport {
  RemovalEnd end = RemovalEnd::kDone;
  std::string busy_table;  // kBusy: the table's file name
  std::string terminal;    // kOpenElsewhere: the station's number
  int records = 0;         // records marked deleted, the register's included
};

// The data step of both choosers: the taxpayers `cpfs` (11 digits each) of
// the data folder deleted as `scope` says. Opens the register in area 9 when
// it is not open. A declaration open on a running station (the register's
// NUSUAT names another terminal whose folder list is held) is refused, since
// that station's save would bring its records back. Tells the operator nothing;
// errors of the disk pass through, their message saying whether the run was
// undone or will be completed at the next start.
Result<RemovalReport> RemoveTaxpayers(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::vector<std::string>& cpfs, RemovalScope scope);

// EXCLUI with chooser 2: the taxpayer `cpf`, chosen in the selection. Asks
// "Confirma exclusao do CPF " + CPF ("999.999.999-99") / "Nome:" + the first 20
// characters of the name / "Na pasta " + folder; no ends with false. Then the
// run, and "Excluida a declaração de " + name (whole declarations; the rural
// data are deleted without a box), or the busy / open-elsewhere box. A CPF
// without a live register record: false, nothing asked. true when deleted.
Result<bool> RemoveOneTaxpayer(store::OpenerContext& ctx, store::WorkAreas& areas,
                               Prompts& prompts, const std::string& cpf, RemovalScope scope,
                               const std::string& title);

// EXCLUI with chooser 1, before the marking list: the register of the data
// folder (area 9, opened when it is not), file-locked while every record's
// IMPRE becomes "N". An empty register: "Não há registro para ser selecionado"
// and false. `rural_only` answers whether the list shows only the taxpayers
// with rural activity (TEMRURAL "S"): with kRuralData when there is any.
struct MarkingStart {
  bool go = false;
  bool rural_only = false;
  // The IMPRE of each register record (its number) before the marking: the
  // marks of the print run, which the deletion borrows and gives back.
  std::vector<std::pair<uint32_t, std::string>> impre_before;
};
Result<MarkingStart> StartRemovalMarking(store::OpenerContext& ctx, store::WorkAreas& areas,
                                         Prompts& prompts, RemovalScope scope);

// EXCLUI with chooser 1, after the marking list: the register records marked
// (IMPRE "S"; with `rural_only` only those with TEMRURAL "S") in CPF order.
// None: false. Asks "Confirma a Exclusão de " + n + " contribuinte(s)?" /
// "da pasta " + folder; no ends with false. Then the run (the busy or
// open-elsewhere box when refused). true when deleted. The register's IMPRE
// marks are given back as `impre_before` says, whatever the answer (those of
// the taxpayers deleted too, for a recall to bring back).
Result<bool> RemoveMarkedTaxpayers(
    store::OpenerContext& ctx, store::WorkAreas& areas, Prompts& prompts, RemovalScope scope,
    bool rural_only, const std::string& title,
    const std::vector<std::pair<uint32_t, std::string>>& impre_before = {});

struct RecoveryReport {
  int recovered = 0;                 // taxpayers whose records were recalled
  int duplicates = 0;                // register records marked deleted as a second of a CPF
  bool packed = false;               // the register could be packed
  std::vector<std::string> skipped;  // CPFs passed over: a live register record exists
};

// DES_DELETA: the deleted register records of the data folder, counted with
// the deleted-records filter off. None: "Não há contribuinte para ser
// recuperado." Otherwise "Confirme! " + n + " contribuinte(s) pode(m) ser
// recuperado(s)"; no ends. Yes: tables 01..21 but 09 opened alone first (one
// busy: "Arquivos para recuperação em uso no Momento", nothing recalled); for
// each CPF of a deleted register record, in CPF order, its deleted records of
// those tables are recalled, then its register record. A CPF that has a live
// register record again (deleted, then created anew) is passed over: its old
// records would join the live declaration. The final box says
// "n declarações recuperadas" ("1 declaração recuperada") and names each CPF
// passed over ("CPF " + "999.999.999-99" + " não recuperado: já existe uma
// declaração ativa com esse CPF"). A second register record of a CPF is then marked
// deleted and, when there was one, the register packed if it can be had alone within 5 seconds
// (reopened shared either way, in area 9 with its three orders).
Result<RecoveryReport> RecoverDeclarations(store::OpenerContext& ctx, store::WorkAreas& areas,
                                           Prompts& prompts, const std::string& title);

// The final box's line for a CPF passed over by the recovery (UTF-8).
std::string NotRecoveredLine(const std::string& cpf);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_REMOVAL_H_
