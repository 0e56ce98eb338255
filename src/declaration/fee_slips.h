// The office's fee slips (table 67, BOLETO, key NOSSONRO, in the installation
// folder) and the payee's settings in the installation's defaults (table 43):
// reading the payee, appending slips with their bank reference numbers (nosso
// números), the slips of the marked taxpayers, and the remittance file for the
// bank, after which the slip table is emptied.
//
// Nosso números are handed out under the record lock of the defaults record:
// BOL_NOSNRO is read, the slips are appended and BOL_NOSNRO is written back
// before the lock is let go, so two stations never hand out the same number,
// and a number already in table 67 is never used twice.
//
// Tables are opened through the opener in their own areas (43, 67, 9) when
// they are not open, and closed again when opened here. A refused lock or open
// has been told to the operator by the opener (kLocked, kCancelled).
#ifndef DODU_DECLARATION_FEE_SLIPS_H_
#define DODU_DECLARATION_FEE_SLIPS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/date.h"
#include "core/decimal.h"
#include "declaration/settings_defaults.h"
#include "platform/status.h"
#include "services/remittance.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {

// The payee as the defaults record holds it now (blanks trimmed).
Result<services::SlipPayee> ReadSlipPayee(store::OpenerContext& ctx, store::WorkAreas& areas);
// The payee's fields of table 43, to write with SettingsTables::WriteDefine.
// The CPF is written blank when there is a CNPJ; BOL_BANCO is always "341".
FieldValues SlipPayeeFields(const services::SlipPayee& payee);

// BOL_NOSNRO as stored now: the nosso número a new slip is offered (1 when
// it was never set).
Result<int64_t> NextNossoNumero(store::OpenerContext& ctx, store::WorkAreas& areas);

struct NewSlip {
  int64_t document = 0;      // NRODOCUM
  int64_t nosso_numero = 0;  // NOSSONRO: the number offered or typed
  core::Date due;            // DATADOC
  core::Decimal amount;      // VALORDOC
  std::string payer_name;    // NOMESAC, code page 850
  std::string payer_cpf;     // CPFSAC, 11 digits
};

// The texts of the box for a nosso número already in table 67 (UTF-8).
inline constexpr char kNossoNumeroUsed1[] = "Nosso número já usado em outro boleto!";
inline constexpr char kNossoNumeroUsed2[] = "Informe outro número de referência do Banco.";

// Appends one slip under the lock of the defaults record. `typed`: the
// operator typed slip.nosso_numero, which is kept, and kInvalid (message
// kNossoNumeroUsed1) when table 67 already holds it. Otherwise the number
// offered is only a proposal: the slip takes the first number not below it nor
// below BOL_NOSNRO as stored now that table 67 does not hold (another station
// may have taken the one offered meanwhile). BOL_NOSNRO becomes the number
// after the one used when that is higher. Answers the number used.
Result<int64_t> AppendSlip(store::OpenerContext& ctx, store::WorkAreas& areas, const NewSlip& slip,
                           bool typed);

// True when table 67 holds `nosso_numero`.
Result<bool> NossoNumeroUsed(store::OpenerContext& ctx, store::WorkAreas& areas,
                             int64_t nosso_numero);

struct MarkedRun {
  int slips = 0;              // slips appended
  int64_t next_document = 0;  // the document number after the last one used
  int64_t next_nosso_numero = 0;
};

// One slip for each taxpayer of the register of the data folder marked "S"
// (IMPRE) whose fee VALOREC is positive, in CPF order: its name, CPF and fee,
// `due` as due date, the document numbers from `first_document` and the nosso
// números from `first_nosso` (typed or offered, as in AppendSlip; numbers
// table 67 holds are passed over), all under one hold of the defaults
// record's lock. A typed first number already used: kInvalid as AppendSlip.
Result<MarkedRun> AppendSlipsForMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                                       int64_t first_document, int64_t first_nosso, bool typed,
                                       core::Date due);

// The payer's address: nullopt when no listed folder's register has the CPF.
using PayerAddressLookup =
    std::function<std::optional<services::PayerAddress>(const std::string& cpf)>;

struct RemittanceOutcome {
  enum class Kind {
    kWritten,       // `path` written, table 67 emptied
    kNoSlips,       // table 67 is empty: nothing written
    kPayerMissing,  // `missing_cpf` in no register: nothing written, table kept
    kNoLetter,      // the day's files A to Z all exist: nothing written
  };
  Kind kind = Kind::kNoSlips;
  std::string path;  // native
  std::string missing_cpf;
  int slips = 0;
};

// GERA_BOLETO: opens table 67 exclusively first (another station holding it:
// the opener's box and kLocked, nothing written), reads the slips in nosso
// número order, finds each payer's address, lays the records out, writes the
// file "C" + yymmdd + the first free letter + ".txt" in the installation
// folder (the name is claimed by creating it, so no file is ever written
// over; the contents go through a temporary name, synced and renamed), then
// empties table 67 and lets it go. When the table cannot be emptied the file
// is removed again, so the slips stay to be sent once. A slip that does not
// fit the layout: kInvalid (services::RemittanceRecords), nothing written.
Result<RemittanceOutcome> WriteRemittance(store::OpenerContext& ctx, store::WorkAreas& areas,
                                          const services::SlipPayee& payee, core::Date today,
                                          const PayerAddressLookup& address_of);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_FEE_SLIPS_H_
