// The work areas of a station, named once. A shared table is opened in the area
// of its own number unless named here otherwise; the work copy of declaration
// table n is open in area n + 20 while a declaration is open
// (the declaration session's WorkCopy). No two parts of the program claim one area:
// a table opened for a while beside the open declaration (a spouse's register,
// a declaration loaded for printing, a recovery's table 01) has an area of its
// own.
//
// An area is a WorkAreaId, never a bare number: the calls of WorkAreas take one,
// and the only ways to make one are the names below and the conversions that
// say where a computed area comes from (a catalogue table's own area, the work
// copy of a declaration table, the area a deletion holds a table in).
#ifndef DODU_STORE_WORK_AREAS_H_
#define DODU_STORE_WORK_AREAS_H_

#include <compare>

namespace dodu::store {

class WorkAreaId {
 public:
  // No area: where a profile or a request may name one, "the selected area".
  constexpr WorkAreaId() = default;

  // The area catalogue table `number` is opened in: its own number (1..21 the
  // shared declaration tables, 22..41 the work copies, 42.. the installation
  // tables). For a number the code holds as a table number, not for a literal:
  // a literal area has a name below.
  static constexpr WorkAreaId OfTable(int number) { return WorkAreaId(number); }
  // The area declaration table `table` (1..21) is held alone in by a deletion
  // or a recovery of declarations or a change of CPF: 100 + table, away from
  // the register and the work copies.
  static constexpr WorkAreaId HeldAlone(int table) { return WorkAreaId(kHeldAloneFirst + table); }

  // The area's number (alias letters, messages, the catalogue's numbering).
  constexpr int number() const { return number_; }
  // False for the default "no area".
  constexpr bool named() const { return number_ != 0; }

  friend constexpr bool operator==(WorkAreaId, WorkAreaId) = default;
  friend constexpr auto operator<=>(WorkAreaId, WorkAreaId) = default;

 private:
  static constexpr int kHeldAloneFirst = 100;
  constexpr explicit WorkAreaId(int number) : number_(number) {}
  int number_ = 0;
};

// The area of the work copy of declaration table `table`.
constexpr WorkAreaId WorkCopyArea(int table) { return WorkAreaId::OfTable(table + 20); }

// The area declaration table `table` of the data folder is opened in beside the
// open declaration (loading it): its own number, except table 21, whose number
// is table 01's work copy by then and which opens in area 41 (as ABERTURA 41).
constexpr WorkAreaId DeclarationTableArea(int table) {
  return WorkAreaId::OfTable(table == 21 ? 41 : table);
}

// Shared tables of the data folder.
// Table 01, the declaration's figures.
inline constexpr WorkAreaId kDeclarationArea = WorkAreaId::OfTable(1);
// Table 09, the register.
inline constexpr WorkAreaId kRegisterArea = WorkAreaId::OfTable(9);
// Table 11, warnings and notes.
inline constexpr WorkAreaId kWarningsArea = WorkAreaId::OfTable(11);

// Tables of the installation and of the terminal.
// Table 42, the terminal's settings.
inline constexpr WorkAreaId kSettingsArea = WorkAreaId::OfTable(42);
// Table 43, the installation defaults.
inline constexpr WorkAreaId kDefaultsArea = WorkAreaId::OfTable(43);
// Table 44, the corrected tax list.
inline constexpr WorkAreaId kCorrectedTaxArea = WorkAreaId::OfTable(44);
// Table 46, the asset codes.
inline constexpr WorkAreaId kAssetCodesArea = WorkAreaId::OfTable(46);
// Table 50, the terminal's folder list.
inline constexpr WorkAreaId kFolderListArea = WorkAreaId::OfTable(50);
// Table 51, the SELIC register.
inline constexpr WorkAreaId kSelicArea = WorkAreaId::OfTable(51);
// Table 52, the asset descriptions.
inline constexpr WorkAreaId kAssetTextsArea = WorkAreaId::OfTable(52);
// Table 53, the payees.
inline constexpr WorkAreaId kPayeesArea = WorkAreaId::OfTable(53);
// Table 54, the check's error list.
inline constexpr WorkAreaId kErrorListArea = WorkAreaId::OfTable(54);
// Table 56, the colours.
inline constexpr WorkAreaId kColoursArea = WorkAreaId::OfTable(56);
// Table 57, the printers.
inline constexpr WorkAreaId kPrintersArea = WorkAreaId::OfTable(57);
// Table 64, the towns.
inline constexpr WorkAreaId kMunicipalitiesArea = WorkAreaId::OfTable(64);
// Table 66, the status texts.
inline constexpr WorkAreaId kStatusArea = WorkAreaId::OfTable(66);
// Table 67, the fee slips.
inline constexpr WorkAreaId kSlipsArea = WorkAreaId::OfTable(67);
// Table 68, the wealth-sign details.
inline constexpr WorkAreaId kUpkeepDetailArea = WorkAreaId::OfTable(68);
// Table 70, the marking list of an import.
inline constexpr WorkAreaId kSelectionListArea = WorkAreaId::OfTable(70);
// Table 72, the agenda.
inline constexpr WorkAreaId kAgendaArea = WorkAreaId::OfTable(72);
// Table 73, the working-time log.
inline constexpr WorkAreaId kUsageLogArea = WorkAreaId::OfTable(73);
// Table 74, the payers.
inline constexpr WorkAreaId kPayersArea = WorkAreaId::OfTable(74);
// Table 75, the funds for children or the elderly.
inline constexpr WorkAreaId kFundsArea = WorkAreaId::OfTable(75);
// Table 77, the banks.
inline constexpr WorkAreaId kBanksArea = WorkAreaId::OfTable(77);
// Table 94, another installation's towns.
inline constexpr WorkAreaId kOtherMunicipalitiesArea = WorkAreaId::OfTable(94);

// Work copies of the open declaration.
// Table 01, the declaration's figures.
inline constexpr WorkAreaId kDeclarationCopyArea = WorkCopyArea(1);
// Table 02, the income lines.
inline constexpr WorkAreaId kIncomeArea = WorkCopyArea(2);
// Table 03, dependants, alimony, heirs.
inline constexpr WorkAreaId kPeopleArea = WorkCopyArea(3);
// Table 04.
inline constexpr WorkAreaId kAssetsArea = WorkCopyArea(4);
// Table 05.
inline constexpr WorkAreaId kDebtsArea = WorkCopyArea(5);
// Table 06.
inline constexpr WorkAreaId kPaymentsArea = WorkCopyArea(6);
// Table 07.
inline constexpr WorkAreaId kGainsArea = WorkCopyArea(7);
// Table 08.
inline constexpr WorkAreaId kCostItemsArea = WorkCopyArea(8);
// Table 09.
inline constexpr WorkAreaId kRegisterCopyArea = WorkCopyArea(9);
// Table 10, wealth-sign expenses.
inline constexpr WorkAreaId kUpkeepArea = WorkCopyArea(10);
// Table 11.
inline constexpr WorkAreaId kWarningsCopyArea = WorkCopyArea(11);
// Table 12, the carnê-leão months.
inline constexpr WorkAreaId kCarneArea = WorkCopyArea(12);
// Table 14.
inline constexpr WorkAreaId kLossesArea = WorkCopyArea(14);
// Table 15, the rural activities.
inline constexpr WorkAreaId kRuralArea = WorkCopyArea(15);
// Table 16.
inline constexpr WorkAreaId kRuralPropertiesArea = WorkCopyArea(16);
// Table 17.
inline constexpr WorkAreaId kRuralAssetsArea = WorkCopyArea(17);
// Table 18.
inline constexpr WorkAreaId kRuralDebtsArea = WorkCopyArea(18);
// Table 19, the rural cash book.
inline constexpr WorkAreaId kRuralLedgerArea = WorkCopyArea(19);
// Table 20.
inline constexpr WorkAreaId kHeirSharesArea = WorkCopyArea(20);
// Table 21, the cash book's accounts.
inline constexpr WorkAreaId kRuralBanksArea = WorkCopyArea(21);

// Tables opened for a while beside the open declaration (no catalogue table has
// these numbers).
// Table 01's work copy read by a recovery.
inline constexpr WorkAreaId kRecoveryDeclarationArea = WorkAreaId::OfTable(96);
// A shared table read for printing.
inline constexpr WorkAreaId kPrintLoadArea = WorkAreaId::OfTable(97);
// A spouse's register, while fetched.
inline constexpr WorkAreaId kSpouseRegisterArea = WorkAreaId::OfTable(98);
// Shared table 21 while a save writes it.
inline constexpr WorkAreaId kSaveScratchArea = WorkAreaId::OfTable(99);
}  // namespace dodu::store

#endif  // DODU_STORE_WORK_AREAS_H_
