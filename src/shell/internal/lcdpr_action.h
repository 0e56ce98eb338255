// Menu code 109 of an open declaration: the LCDPR file of the activity in
// Brazil into the installation folder, with its success box, or the box of
// the missing value followed by "Arquivo não foi criado devido a pendências.".
#ifndef DODU_SHELL_INTERNAL_LCDPR_ACTION_H_
#define DODU_SHELL_INTERNAL_LCDPR_ACTION_H_

namespace dodu::shell {

class ScreenRegistry;

void RegisterLcdprAction(ScreenRegistry& screens);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_LCDPR_ACTION_H_
