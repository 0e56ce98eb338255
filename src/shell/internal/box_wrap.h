// Message texts broken into the lines a box shows whole: a box is at most as
// wide as the screen and cuts what does not fit, so a long path or a long
// refusal lost its end ("... Nada foi gravado.").
#ifndef DODU_SHELL_INTERNAL_BOX_WRAP_H_
#define DODU_SHELL_INTERNAL_BOX_WRAP_H_

#include <cstddef>
#include <string>
#include <vector>

namespace dodu::shell {

// The widest line a box shows whole.
inline constexpr size_t kBoxLineWidth = 70;

// Each line (code page 850) in lines of at most kBoxLineWidth characters,
// broken at blanks; a word longer than that (a path) is cut into pieces.
std::vector<std::string> WrapForBox(const std::vector<std::string>& lines);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_BOX_WRAP_H_
