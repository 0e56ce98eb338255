// The work areas of a station, named once. A shared table is opened in the area
// of its own number unless named here otherwise; the work copy of declaration
// table n is open in area n + 20 while a declaration is open
// (the declaration session's WorkCopy). No two parts of the program claim one area:
// a table opened for a while beside the open declaration (a spouse's register,
// a declaration loaded for printing, a recovery's table 01) has an area of its
// own.
#ifndef DODU_STORE_WORK_AREAS_H_
#define DODU_STORE_WORK_AREAS_H_

namespace dodu::store {

// The area of the work copy of declaration table `table`.
constexpr int WorkCopyArea(int table) { return table + 20; }

// Shared tables of the data folder and of the installation.
inline constexpr int kRegisterArea = 9;         // table 09, the register
inline constexpr int kWarningsArea = 11;        // table 11, warnings and notes
inline constexpr int kFolderListArea = 50;      // the terminal's folder list
inline constexpr int kSelicArea = 51;           // table 51, the SELIC register
inline constexpr int kStatusArea = 66;          // table 66, the status texts
inline constexpr int kSelectionListArea = 70;   // table 70, the marking list of an import

// Work copies of the open declaration.
inline constexpr int kIncomeArea = WorkCopyArea(2);         // table 02, the income lines
inline constexpr int kPeopleArea = WorkCopyArea(3);         // table 03, dependants, alimony, heirs
inline constexpr int kAssetsArea = WorkCopyArea(4);         // table 04
inline constexpr int kDebtsArea = WorkCopyArea(5);          // table 05
inline constexpr int kPaymentsArea = WorkCopyArea(6);       // table 06
inline constexpr int kGainsArea = WorkCopyArea(7);          // table 07
inline constexpr int kCostItemsArea = WorkCopyArea(8);      // table 08
inline constexpr int kRegisterCopyArea = WorkCopyArea(9);   // table 09
inline constexpr int kUpkeepArea = WorkCopyArea(10);        // table 10, wealth-sign expenses
inline constexpr int kWarningsCopyArea = WorkCopyArea(11);  // table 11
inline constexpr int kCarneArea = WorkCopyArea(12);         // table 12, the carnê-leão months
inline constexpr int kLossesArea = WorkCopyArea(14);        // table 14
inline constexpr int kRuralArea = WorkCopyArea(15);         // table 15, the rural activities
inline constexpr int kRuralPropertiesArea = WorkCopyArea(16);  // table 16
inline constexpr int kRuralAssetsArea = WorkCopyArea(17);      // table 17
inline constexpr int kRuralDebtsArea = WorkCopyArea(18);       // table 18
inline constexpr int kRuralLedgerArea = WorkCopyArea(19);      // table 19, the rural cash book
inline constexpr int kRuralBanksArea = WorkCopyArea(21);       // table 21, the cash book's accounts
inline constexpr int kHeirSharesArea = WorkCopyArea(20);    // table 20

// Tables opened for a while beside the open declaration.
inline constexpr int kRecoveryDeclarationArea = 96;  // table 01's work copy read by a recovery
inline constexpr int kPrintLoadArea = 97;            // a shared table read for printing
inline constexpr int kSpouseRegisterArea = 98;       // a spouse's register, while fetched
inline constexpr int kSaveScratchArea = 99;          // shared table 21 while a save writes it

// Declaration table n held alone by a deletion or a recovery of declarations:
// area kRemovalFirstArea + n, away from the register and the work copies.
inline constexpr int kRemovalFirstArea = 100;

}  // namespace dodu::store

#endif  // DODU_STORE_WORK_AREAS_H_
