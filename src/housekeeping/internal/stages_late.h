// The last three stages of the declaration check: assets, debts, expenses and
// payments; capital gains and estate; register data. Each is a pure function
// of the check's input, its findings in the order the stage records them.
#ifndef DODU_HOUSEKEEPING_INTERNAL_STAGES_LATE_H_
#define DODU_HOUSEKEEPING_INTERNAL_STAGES_LATE_H_

#include "housekeeping/findings.h"

namespace dodu::housekeeping {

// "Doações e Pagamentos": the asset pass (its marks are in the outcome, the
// changed ones only), the debts, the upkeep expenses of the property, the
// items abroad against the December dollar, the occupation's data, and the
// payments. Payments of code 50 are removed (their records in
// removed_payments), each with a note naming the payee and the amount.
CheckOutcome CheckPaymentsStage(const CheckInput& in);

// "Ganho de Capital": the exempt gains line, the previous-year totals of the
// assets and debts, the rectified receipt, and each capital-gain record.
Findings CheckGains(const CheckInput& in);

// "Dados Cadastrais": the register's address, voter registration, quotas,
// balance, receipts, residence, e-mail, the bank account for a refund or an
// automatic debit, and the rural properties.
Findings CheckRegister(const CheckInput& in);

}  // namespace dodu::housekeeping

#endif  // DODU_HOUSEKEEPING_INTERNAL_STAGES_LATE_H_
