// The tables of a taxpayer's declaration, as the copies and the staged checks
// walk them: 1 to 21, the register (9) among them.
#ifndef DODU_SERVICES_INTERNAL_DECLARATION_TABLES_H_
#define DODU_SERVICES_INTERNAL_DECLARATION_TABLES_H_

namespace dodu::services::internal {

inline constexpr int kFirstTable = 1;
inline constexpr int kLastTable = 21;
inline constexpr int kRegisterTable = 9;

}  // namespace dodu::services::internal

#endif  // DODU_SERVICES_INTERNAL_DECLARATION_TABLES_H_
