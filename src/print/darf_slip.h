// The printed DARF: one slip in the three paper modes, written through the
// print work file's positioned output, and the printing of a set (FAZ_DARF).
// What a slip says (figures, charges, texts) is computed by the darf library.
//
//   kBlankSheet   the whole slip drawn with its borders, copies one below the
//                 other on the page of the slip (each slip starts a page)
//   kContinuous   values only, on continuous DARF forms of 24 rows each
//   kPreprinted   values only, on pre-printed DARF sheets, moved down by the
//                 vertical offset asked once per run (each slip starts a page)
//
// A slip with a zero principal is not written. The copies are
// max(2, NRO_VIAS) on sheets and NRO_VIAS (at least one) on continuous forms.
#ifndef DODU_PRINT_DARF_SLIP_H_
#define DODU_PRINT_DARF_SLIP_H_

#include <span>

#include "darf/darf.h"
#include "platform/status.h"
#include "print/print_output.h"

namespace dodu::print {

// QUEMOD.
enum class DarfPaper : int { kBlankSheet = 1, kContinuous = 2, kPreprinted = 3 };

// "Informe deslocamento vertical: ", asked when pre-printed sheets are used.
inline constexpr char kDarfVerticalOffsetPrompt[] = "Informe deslocamento vertical: ";

// The number of copies of each slip.
int DarfCopiesOf(DarfPaper paper, int nro_vias);

// Writes slips one after the other into `out`. The writer starts from the
// position the output has (FAZ_DARF resets it to row 0 before the first set).
class DarfSlipWriter {
 public:
  DarfSlipWriter(PrintOutput& out, DarfPaper paper, int nro_vias, int vertical_offset = 0)
      : out_(out), paper_(paper), copies_(DarfCopiesOf(paper, nro_vias)),
        offset_(vertical_offset) {}

  // IMPRDARF for every copy of `darf` (texts filled, fine and interest computed).
  // Returns false when nothing was written (zero principal).
  bool Write(const darf::Darf& darf);

 private:
  int BlankSheetCopy(const darf::Darf& darf, int top);
  void ContinuousCopy(const darf::Darf& darf, int s);
  void PreprintedCopy(const darf::Darf& darf, int r);
  void StartPage();

  PrintOutput& out_;
  DarfPaper paper_;
  int copies_;
  int offset_;
};

// FAZ_DARF: the slips darf::SlipsOf gives for `set` (the range, each looked up
// silently and charged on `set.payment`, the quotas the automatic debit pays
// left out of a `batch` run), each written with its copies by `writer`.
// Answers the number of slips written. A SELIC month missing for a late
// payment fails with the tax library's kNotFound and nothing is written.
Result<int> PrintDarfSet(DarfSlipWriter& writer, const darf::Darf& set,
                         const darf::DarfSources& src, std::span<const tax::SelicRow> selic,
                         const core::Date& today, bool batch = false);

}  // namespace dodu::print

#endif  // DODU_PRINT_DARF_SLIP_H_
