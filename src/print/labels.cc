// Page 13: labels for the declaration media.
#include <algorithm>
#include <cctype>

#include "print/folha_writer.h"
#include "core/text_helpers.h"
#include "print/office_reports.h"

namespace dodu::print {
namespace {

using folha::Document;
using folha::TextOf;
using folha::Trim;

// Kinds 3 and 4: labels side by side.
struct Across {
  // How many labels one printed row holds.
  int per_row;
  // Columns between the left edges of neighbouring labels.
  int col_step;
  // Columns added to l_.left before the first label.
  int first_col;
  // The year line printed on the third text row of each label.
  const char* year_line;
  // Empty rows after a label's eight text rows, before the next row of labels.
  int blank_rows;
};
// Kind 3: two labels in a block of 8 + 4 = 12 rows. The second label starts at l_.left + 1 + 29 =
// l_.left + 30.
constexpr Across kTwoAcross{2, 29, 1, "          (Ano Base 2019)", 4};
// Kind 4: three labels, 27 columns apart from l_.left, in blocks of 8 + 6 = 14 rows.
constexpr Across kThreeAcross{3, 27, 0, "     (Ano Base 2019)", 6};
constexpr int kAcrossTextRows = 8;
// Kind 3 always has five label rows per sheet, whatever l_.rows_per_sheet is; kind 4 works its
// count out from the sheet.
constexpr int kTwoAcrossRowsPerSheet = 5;

}  // namespace

// Kind 2 prints three condensed lines and every other kind prints five. A label takes at least
// that many rows, even when l_.height is smaller, so labels never overlap.
void Labels::Single(PrintOutput& out, const Person& p) {
  const bool condensed = l_.kind == 2;
  const int used = condensed ? 3 : 5;
  const int height = std::max(l_.height, used);
  // A negative next_row_ means no label has been placed yet. The first label ejects any partly
  // written sheet and starts at first_row.
  if (next_row_ < 0) {
    if (out.row() > 0 || out.col() > 0) out.Eject();
    next_row_ = l_.first_row;
  } else if (next_row_ + height > l_.rows_per_sheet) {
    out.Eject();
    next_row_ = l_.first_row;
  }
  int r = next_row_;
  out.MoveTo(r, 0);
  out.Pitch(condensed);
  if (condensed) {
    out.Say(r, l_.left, "Declaracao de ajuste anual 2020 - (Ano Base 2019)");
    out.Say(r + 1, l_.left, "CPF :" + p.cpf);
    out.Say(r + 2, l_.left, "Nome:" + p.name);
  } else {
    out.Say(r, l_.left, "Declaracao de ajuste anual 2020");
    out.Say(r + 1, l_.left, "          (Ano Base 2019)");
    out.Say(r + 2, l_.left, "CPF :" + p.cpf);
    out.Say(r + 3, l_.left, "Nome:" + core::UpperAscii(p.name.substr(0, 25)));
    out.Say(r + 4, l_.left, std::string(40, '_'));
  }
  // next_row_ moves on by the height and not by the lines printed, so the gap between labels comes
  // from l_.height.
  next_row_ = r + height;
}

// Prints the gathered row_ as one row of labels, then empties it. An empty row_ prints nothing and
// does not count as a row.
void Labels::Row(PrintOutput& out) {
  if (row_.empty()) return;
  const Across& a = l_.kind == 3 ? kTwoAcross : kThreeAcross;
  const int block = kAcrossTextRows + a.blank_rows;
  const int per_sheet = l_.kind == 3 ? kTwoAcrossRowsPerSheet
                                     : std::max(1, (l_.rows_per_sheet - l_.first_row) / block);
  if (label_rows_ == per_sheet) {
    out.Eject();
    label_rows_ = 0;
  }
  // At a sheet's first label row, anything already on the sheet is ejected, so the labels line up
  // with first_row.
  if (label_rows_ == 0 && (out.row() > 0 || out.col() > 0)) out.Eject();
  const int r = l_.first_row + label_rows_ * block;
  out.MoveTo(r, 0);
  out.Pitch(false);
  // Row by row across the labels: the output only moves down a sheet.
  for (int k = 0; k < kAcrossTextRows; ++k) {
    for (size_t i = 0; i < row_.size(); ++i) {
      const Person& p = row_[i];
      std::string text;
      switch (k) {
        case 0:
        case 3:
          text = std::string(25, '=');
          break;
        case 1:
          text = "Declaracao de ajuste 2020";
          break;
        case 2:
          text = a.year_line;
          break;
        case 4:
          text = "CPF :" + p.cpf;
          break;
        case 5:
          text = (l_.kind == 3 && i == 0 ? "--_Nome" : "--Nome") + std::string(19, '-');
          break;
        case 6:
          text = p.name.substr(0, 25);
          break;
        default:
          text = std::string(25, '-');
          break;
      }
      out.Say(r + k, l_.left + a.first_col + static_cast<int>(i) * a.col_step, text);
    }
  }
  // The cursor is left on the block's last row, so End sees a written sheet and ejects it.
  out.MoveTo(r + block - 1, 0);
  ++label_rows_;
  row_.clear();
}

Status Labels::Add(PrintOutput& out, const DeclarationData& d) {
  const Person p{Document(TextOf(d.vars, "CPF")), Trim(TextOf(d.vars, "NOMECONTR"))};
  if (l_.kind == 1 || l_.kind == 2) {
    Single(out, p);
    return out.Flush();
  }
  const size_t per_row = l_.kind == 3 ? kTwoAcross.per_row : kThreeAcross.per_row;
  row_.push_back(p);
  while (l_.repeat && row_.size() < per_row) row_.push_back(p);
  if (row_.size() == per_row) Row(out);
  return out.Flush();
}

// A partly filled row of kind 3 or 4 is printed here, then the pitch goes back to normal and a
// written sheet is ejected.
Status Labels::End(PrintOutput& out) {
  if (l_.kind == 3 || l_.kind == 4) Row(out);
  out.Pitch(false);
  if (out.row() > 0 || out.col() > 0) out.Eject();
  return out.Flush();
}

}  // namespace dodu::print
