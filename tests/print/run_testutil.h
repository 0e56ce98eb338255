// Fixtures of the print-run tests: declaration rows built by hand and a print
// work file read back as the text of each printed page.
#ifndef DODU_TESTS_PRINT_RUN_TESTUTIL_H_
#define DODU_TESTS_PRINT_RUN_TESTUTIL_H_

#include <map>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "print/print_stream.h"

namespace dodu::print::testing {

inline core::Decimal Money(const char* text) { return *core::Decimal::Parse(text); }

// A row from name/value pairs: text values, and numbers given as Decimal.
struct Field {
  std::string name;
  core::Value value;
};
inline core::VariableMap Row(const std::vector<Field>& fields) {
  core::VariableMap row;
  for (const Field& f : fields) row.Declare(f.name, f.value);
  return row;
}
inline core::Value Num(int n) { return core::Value(core::Decimal::FromInt(n)); }
inline core::Value Txt(const char* s) { return core::Value(std::string(s)); }

// A variable-income row of table 07: line, column, person, one month's value.
inline core::VariableMap VariableIncomeRow(int line, const char* column, const char* person,
                                           int month, const char* value) {
  std::vector<Field> f = {{"TIPO_BEM", Num(4)},
                          {"RVAR_NRO", Num(line)},
                          {"DAY_TRADE", Txt(column)},
                          {"CPF_DEPE", Txt(person)}};
  for (int m = 1; m <= 12; ++m) {
    const std::string name = std::string("REC_MES") + (m < 10 ? "0" : "") + std::to_string(m);
    f.push_back({name, core::Value(m == month ? Money(value) : core::Decimal())});
  }
  return Row(f);
}

// The printed pages of a work file, each as the text of its first run.
inline std::vector<std::string> PageHeads(const std::string& bytes) {
  std::vector<std::string> out;
  for (const PrintedPage& p : ReadPrintStream(bytes, 66)) {
    out.push_back(p.lines.empty() || p.lines[0].runs.empty() ? "" : p.lines[0].runs[0].text);
  }
  return out;
}

// The printed pages as text lines (normal-pitch columns; line index = row),
// without trailing blanks.
inline std::vector<std::vector<std::string>> PageTexts(const std::string& bytes) {
  std::vector<std::vector<std::string>> pages;
  for (const PrintedPage& page : ReadPrintStream(bytes, 66)) {
    std::vector<std::string> lines;
    for (const PrintedLine& line : page.lines) {
      if (static_cast<int>(lines.size()) <= line.line) lines.resize(line.line + 1);
      std::string& text = lines[line.line];
      for (const PrintedRun& run : line.runs) {
        const int width = run.condensed ? kCondensedWidth : kNormalWidth;
        const size_t col = static_cast<size_t>(run.x / width);
        if (text.size() < col + run.text.size()) text.resize(col + run.text.size(), ' ');
        for (size_t i = 0; i < run.text.size(); ++i) {
          if (run.text[i] != ' ') text[col + i] = run.text[i];
        }
      }
    }
    for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    pages.push_back(std::move(lines));
  }
  return pages;
}

// A printed line laid out from (column, text) pieces, left to right.
inline std::string Laid(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string line;
  for (const auto& [col, text] : pieces) {
    line.resize(static_cast<size_t>(col), ' ');
    line += text;
  }
  return line;
}

// Whether some line of `page` contains `text`.
inline bool PageHas(const std::vector<std::string>& page, const std::string& text) {
  for (const std::string& line : page) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace dodu::print::testing

#endif  // DODU_TESTS_PRINT_RUN_TESTUTIL_H_
