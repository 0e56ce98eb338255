// The change of a taxpayer's CPF across the declaration tables of the current
// data folder (MUDA_CPF, main-menu option 30, data side).
//
// All or none: tables 01 to 08 and 10 to 21 are opened exclusively first (with
// their catalogue indexes, which follow every change) and the register record
// of the old CPF is locked; the register itself stays shared, as every running
// station keeps it open. When any of them is busy, or the declaration is open
// on a running station, nothing is changed. Then every record of the old CPF
// (deleted ones too, so a recall cannot bring the old CPF back) gets the new
// one, table by table, and the register record last.
//
// A change under way leaves its intent in the data folder ("C" + old CPF +
// ".JNL", the two CPFs), written durably before the first record changes and
// removed once the register names the new CPF. A change that a crash or a disk
// error cut short is completed by CompleteInterruptedCpfChanges, which the
// start-up of every station and batch run calls: a taxpayer is never left with
// part of the declaration under each CPF.
#ifndef DODU_STORE_CPF_CHANGE_H_
#define DODU_STORE_CPF_CHANGE_H_

#include <string>

#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::store {

enum class CpfChangeOutcome {
  kChanged,       // "Pronto. CPF Trocado!" shown
  kInvalidNew,    // the new CPF fails its check digits (the check's box shown)
  kNewExists,     // "CPF novo já  existente. Não é possível a troca"
  kOldNotFound,   // "CPF original não encontrado. Confira o número digitado"
  kOpenElsewhere, // the declaration is open on a running station
  kBusy,          // a declaration table is held by another station (named)
  kIncomplete,    // a disk error after the first write (`error`); see ChangeCpf
};

struct CpfChangeResult {
  CpfChangeOutcome outcome = CpfChangeOutcome::kChanged;
  std::string busy_table;  // kBusy: the base name of the table
  int records = 0;         // records changed, the register's included
  Status error;            // kIncomplete: the disk error that stopped the change
};

// Changes `old_cpf` to `new_cpf` (11 digits each) in the data folder. The
// register is opened in area 9 (shared) when it is not; areas 1..21 but 9 are
// closed. Every outcome has told the operator in a box. Errors of the disk
// before anything was written come back as the Status. A disk error once the
// records are being changed is kIncomplete ("Erro na troca do CPF. Repita a
// troca para completá-la."): the tables changed so far keep the new CPF and the
// register record keeps the old one, so the same change run again finds the
// old CPF, passes over the records already changed and completes the rest.
// The catalogue indexes follow every change; no rebuild is needed afterwards.
Result<CpfChangeResult> ChangeCpf(OpenerContext& ctx, WorkAreas& areas, const std::string& old_cpf,
                                  const std::string& new_cpf);

// The intent file of a change of `old_cpf` in `data_folder`.
std::string CpfChangeIntentPath(const std::string& data_folder, const std::string& old_cpf);

// Completes every change of the data folder that was cut short (its intent
// left behind): ChangeCpf run again with the two CPFs, which passes over the
// records already changed; an intent whose change had completed (the register
// already names the new CPF) is removed. Answers the old CPFs completed. A
// change that cannot be completed now (a table held by another station, an
// error of the disk) keeps its intent for the next start; the first such
// status is answered after every intent was tried. kCorrupt names an intent
// file that holds no two CPFs (left in place).
Result<std::vector<std::string>> CompleteInterruptedCpfChanges(OpenerContext& ctx,
                                                              WorkAreas& areas);

}  // namespace dodu::store

#endif  // DODU_STORE_CPF_CHANGE_H_
