// Letter templates: the file a letter is kept in, its page layout, and the
// printing of a template with that layout (IMPR_EDT).
//
// A template file is the letter's text in code page 850, lines separated by
// CR LF, optionally preceded by a 19-byte layout header:
//
//   offset 0  2  0xB2 0xB3
//          2  3  left margin in columns, right-aligned digits, blank-padded
//          5  3  right margin
//          8  3  text width (the length of a printed line)
//         11  2  page length in lines
//         13  2  top margin in lines
//         15  2  bottom margin in lines
//         17  2  0xB3 0xB2
//
// Without the header the layout is the default one (margins 0, width 136, page
// 66 lines), and the header is written only for another layout. The file
// format is described in doc/formats/letter_template.md.
#ifndef DODU_PRINT_LETTER_TEMPLATE_H_
#define DODU_PRINT_LETTER_TEMPLATE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "print/print_output.h"

namespace dodu::print {

inline constexpr size_t kTemplateHeaderSize = 19;

struct LetterLayout {
  int left = 0;          // columns
  int right = 0;         // columns
  int width = 136;       // text width, columns
  int page_length = 66;  // lines
  int top = 0;           // lines
  int bottom = 0;        // lines
  bool operator==(const LetterLayout&) const = default;
  bool IsDefault() const { return *this == LetterLayout{}; }
  // Lines of text on a page: page length - top - bottom.
  int BodyLines() const { return page_length - top - bottom; }
};

// Why `l` cannot be a template's layout (the format dialog's checks), UTF-8;
// nullopt when it can. Margins are 0 or more, the width 1 or more, the page
// at least top + bottom + 1 lines; and each value fits its field of the
// header: margins and width at most 999, page length, top and bottom at most
// 99 (a larger value would push the header's digits out of place).
std::optional<std::string> LayoutError(const LetterLayout& l);

struct LetterTemplate {
  LetterLayout layout;
  std::string text;  // code page 850, lines separated by CR LF
};

// The template of a file's bytes. The header is taken only when all 19 bytes
// are well formed (the marks at both ends, each field blanks then at least
// one digit) and its layout passes LayoutError; otherwise the layout is the
// default and every byte is text.
LetterTemplate ParseTemplate(std::string_view bytes);

// FORMATA: the file's bytes: the header when the layout is not the default,
// then the text.
std::string FormatTemplate(const LetterTemplate& t);

// The lines of `text` as printed at `width` columns: each line of the text
// (CR LF or LF ends one) is cut at the last blank that lets its start fit,
// the blank dropped; a word longer than the width is cut at the width. A tab
// counts as blanks up to the next multiple of 4. Trailing blanks are dropped;
// empty lines stay. `width` below 1 counts as 1.
std::vector<std::string> WrapText(std::string_view text, int width);

// IMPR_EDT: prints `t` into `out`. An empty text prints nothing. The letter
// starts on a fresh sheet (a page break first when the output is not at the
// top of one, so each taxpayer of a run gets his own sheet); each line goes
// to column `left`, from row `top` down; when the body of a page is full the
// next line starts after a page break, at row `top` again.
void PrintTemplate(PrintOutput& out, const LetterTemplate& t);

// The text of `t` as it prints, without margins: the wrapped lines, each
// ended by CR LF (an e-mail body). Empty for an empty text.
std::string TemplateAsText(const LetterTemplate& t);

// ---- files ----------------------------------------------------------------

// The file name of a template the operator typed (code page 850): trimmed,
// ".txt" added when it has no extension, in lower case (ASCII letters).
// nullopt when nothing is left or the name holds "/", "\", ".." or a control
// character: a template is always a plain name in its folder.
std::optional<std::string> TemplateFileName(std::string_view typed);

// Reads the template at `path` (resolved case-insensitively). kNotFound when
// it is missing; the read's error otherwise.
Result<LetterTemplate> LoadTemplate(platform::Env& env, const std::string& path);

// Writes `t` over `path` through a temporary name in the same folder and a
// rename: the old file stays whole until the new one is complete, and no
// temporary file is left after a failure (whose status is returned).
Status SaveTemplate(platform::Env& env, const std::string& path, const LetterTemplate& t);

// ESCOL_CART / ESCOL_CART2: the names of the files of `folder` ending in
// `extension` (".txt", ".grp"; any case), in the folder's listing order;
// with `strip` the extension is taken off. Empty when the folder cannot be read.
std::vector<std::string> FilesWithExtension(platform::Env& env, const std::string& folder,
                                            std::string_view extension, bool strip);

}  // namespace dodu::print

#endif  // DODU_PRINT_LETTER_TEMPLATE_H_
