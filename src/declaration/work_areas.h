// The work areas the declaration's computations open or read, named once. The
// work copy of declaration table n is open in area n + 20 while a declaration
// is open (DeclarationSession::WorkCopy); the other tables here are opened by
// the computation that reads them and closed again when it says so.
#ifndef DODU_DECLARATION_WORK_AREAS_H_
#define DODU_DECLARATION_WORK_AREAS_H_

namespace dodu::declaration {

// The area of the work copy of declaration table `table`.
constexpr int WorkCopyArea(int table) { return table + 20; }

inline constexpr int kDependantsArea = WorkCopyArea(3);  // work copy of table 03
inline constexpr int kCarneArea = WorkCopyArea(12);      // work copy of table 12
inline constexpr int kFolderListArea = 50;               // the terminal's folder list
inline constexpr int kSelicArea = 51;                    // table 51, the SELIC register
// A spouse's register (table 09 of another data folder), open only while the
// spouse's figures are fetched.
inline constexpr int kSpouseRegisterArea = 98;

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_WORK_AREAS_H_
