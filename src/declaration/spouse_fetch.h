// The spouse's figures fetched from the spouse's own declaration (INFO_CONJU
// and TRAZVALCONJ): the spouse's register record is sought by CPF in this
// data folder, then in the folder the declaration remembers (`DIRCONJU`),
// then in the other folders of the terminal's folder list (area 50); the
// current data folder is never changed.
//
// The only writes are to the spouse's register record: clearing its fetch
// mark and figures (when the operator agrees) and remembering the folder where
// it was found. They are made under the record lock and only while the
// spouse's declaration is not open on another terminal (`NUSUAT`): an open
// declaration saves its own register record from its variables and would
// silently undo the write, so the operator is told and nothing is written.
//
// The spouse's register is opened in store::kSpouseRegisterArea (store/work_areas.h)
// and closed again. What the operator is told goes to the sink as boxes of style
// 8, the one question through Prompts::YesNo; texts given to both are code page
// 850. The identification screen runs it with the toolkit's seams
// (entry/ident_spouse.h), loading with the station's.
#ifndef DODU_DECLARATION_SPOUSE_FETCH_H_
#define DODU_DECLARATION_SPOUSE_FETCH_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/variables.h"
#include "platform/message_sink.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::declaration {

class Prompts;

// Where the fetch reads and writes, and how it reaches the operator. Every
// reference must outlive the call.
struct SpouseFetchContext {
  store::OpenerContext& store;
  store::WorkAreas& areas;
  platform::MessageSink& sink;  // what the operator is told
  Prompts& prompts;             // whether to take the mark off the spouse's declaration
};

struct SpouseLocation {
  std::string folder;  // the native data folder of the register that holds it
  bool this_folder = false;
  store::Record record;
};

// Seeks `cpf` in the registers as said above. nullopt when no register
// holds it. Errors of the tables pass through.
Result<std::optional<SpouseLocation>> FindSpouseRegister(SpouseFetchContext& fc,
                                                         const std::string& cpf,
                                                         const std::string& dirconju);

// Every spouse figure (`I13_1C` .. `I13_5C`, `I9_2`, `I9_3`, `I13_43`) to 0.
void ClearSpouseFigures(core::Variables& vars);
// `I9_2` (and `I13_43`, which mirrors it) from the five figures: base +
// exempt + exclusive + suspended - paid.
void SumSpouse(core::Variables& vars);

enum class SpouseFetch {
  kCleared,   // nothing to fetch: the figures are 0
  kManual,    // manual entry: nothing changed
  kNotFound,  // the spouse was not found in any folder (told)
  kFetched,   // the figures came from the spouse's declaration
  kNoModel,   // the spouse's model is not set: figures 0 (told)
  kDeclined,  // the spouse's declaration fetches from this one; left to it
};

struct SpouseFetchOptions {
  // false (the batch command line): the spouse's register is never written.
  // The question whether to take the fetch mark off the spouse's declaration
  // is not asked and counts as "N" (this declaration then takes nothing from
  // it), and the folder where the spouse was found is not remembered there.
  bool write_spouse_register = true;
};

// INFO_CONJU over the declaration variables (`CPFCONJU`, `I9_4`, `I9_5`,
// `I9_6`, `DIRCONJU`, `CONJPAD`, the figures). Asks and tells through
// `fc`; a Prompts answer of Esc counts as "N". Errors: the spouse's register could not be read; a
// write that the lock or the open declaration refused is told, not returned.
Result<SpouseFetch> InfoConju(SpouseFetchContext& fc, core::Variables& vars,
                              const SpouseFetchOptions& options = {});

// Writes `fields` into the spouse's register record of `where` (sought again
// by CPF) under its record lock. kLocked when the lock was refused (the
// lock's box has said so) or the spouse's declaration is open on another
// terminal (the operator has been told); nothing is written then.
Status WriteSpouseRegister(SpouseFetchContext& fc, const SpouseLocation& where,
                           const std::vector<std::pair<std::string, core::Value>>& fields);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_SPOUSE_FETCH_H_
