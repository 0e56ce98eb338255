// How the services below the screens reach the operator: message boxes,
// yes/no questions, a line of progress text and the pending keys. The shell
// implements it over the screen toolkit; tests script it.
//
// Every text is code page 850.
#ifndef DODU_SERVICES_OPERATOR_H_
#define DODU_SERVICES_OPERATOR_H_

#include <string>
#include <vector>

namespace dodu::services {

// Box styles as the message box numbers them.
inline constexpr int kInfoBox = 0;
inline constexpr int kErrorBox = 8;

class Operator {
 public:
  virtual ~Operator() = default;
  // Shows a box and waits for it to be acknowledged.
  virtual void Box(int style, const std::vector<std::string>& lines, const std::string& title) = 0;
  // A yes/no question; true for "Sim". Esc answers no.
  virtual bool YesNo(const std::vector<std::string>& lines, const std::string& title) = 0;
  // A yes/no question whose answer on Enter (and Esc) is "Não": for a step
  // that cannot be undone. True only for a deliberate "Sim".
  virtual bool YesNoDefaultNo(const std::vector<std::string>& lines, const std::string& title) {
    return YesNo(lines, title);
  }
  // Writes `text` at a screen position, over what is there; an empty text
  // erases the line written there last.
  virtual void Line(int row, int col, const std::string& text) = 0;
  // Reads and drops the keys typed meanwhile, up to an Esc; true when an Esc
  // was among them.
  virtual bool EscPending() = 0;
  // Redraws the main screen under whatever a long step left on it.
  virtual void Redraw() = 0;
  // A box with a row of `choices` (accelerator after "&"); answers the 1-based
  // number of the one pressed, 0 for Esc. Without a screen of its own an
  // operator answers through YesNo: "Sim" the first choice, "Não" the second.
  virtual int Choose(const std::vector<std::string>& lines, const std::vector<std::string>& choices,
                     const std::string& title) {
    (void)choices;
    return YesNo(lines, title) ? 1 : 2;
  }
};

}  // namespace dodu::services

#endif  // DODU_SERVICES_OPERATOR_H_
