/*
 * Default answers of Prompts for a run without an operator: Choose reports Esc, Tell and
 * WaitStatus show nothing, and WaitGivenUp never gives a wait up.
 */
#include "declaration/prompts.h"

namespace dodu::declaration {

std::optional<int> Prompts::Choose(const std::vector<std::string>&,
                                   const std::vector<std::string>&, const std::string&) {
  return std::nullopt;
}

void Prompts::Tell(MessageKind, const std::vector<std::string>&, const std::string&) {}

void Prompts::WaitStatus(const std::string&) {}

bool Prompts::WaitGivenUp() { return false; }

}  // namespace dodu::declaration
