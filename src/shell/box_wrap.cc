/*
 * Rewraps message lines wider than kBoxLineWidth at spaces, filling each output line greedily;
 * lines that already fit pass through unchanged.
 */
#include "shell/internal/box_wrap.h"

namespace dodu::shell {

std::vector<std::string> WrapForBox(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.size() <= kBoxLineWidth) {
      out.push_back(line);
      continue;
    }
    std::string current;
    size_t start = 0;
    // The test uses <= so the last word, which ends at line.size(), is handled; start then moves
    // one past the end and the loop stops.
    while (start <= line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      std::string word = line.substr(start, end - start);
      start = end + 1;
      if (!current.empty() && current.size() + 1 + word.size() <= kBoxLineWidth) {
        current += " " + word;
        continue;
      }
      if (!current.empty()) out.push_back(current);
      // A word wider than the box is cut into full-width pieces, and its remainder starts the next
      // line.
      while (word.size() > kBoxLineWidth) {
        out.push_back(word.substr(0, kBoxLineWidth));
        word.erase(0, kBoxLineWidth);
      }
      current = word;
    }
    if (!current.empty()) out.push_back(current);
  }
  return out;
}

}  // namespace dodu::shell
