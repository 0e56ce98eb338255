// What a station is below its screens: the environment, the opener context with
// its folders and terminal number, the open work areas, the terminal's settings
// and the installation's defaults as read at start, today's date, and the
// seams through which the workflow reaches the operator (Prompts, the message
// sink, the wait observer) and the settings tables (StationTables).
//
// A station with a screen (the shell's Station) and a batch run are both a
// StationContext; everything below the screens takes this and nothing more.
#ifndef DODU_DECLARATION_STATION_H_
#define DODU_DECLARATION_STATION_H_

#include <string>

#include "core/date.h"
#include "declaration/prompts.h"
#include "declaration/settings_defaults.h"
#include "declaration/settings_defaults_terminal.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {

// Tables 42 and 43 through the opener, for the settings actions and for
// leaving. Writes open the table themselves when it is not open (and close it
// again).
class StationTables : public SettingsTables {
 public:
  StationTables(store::OpenerContext& ctx, store::WorkAreas& areas) : ctx_(ctx), areas_(areas) {}
  Status Open() override;
  void Close() override;
  Status WriteConfig(const FieldValues& fields) override;
  Status WriteDefine(const FieldValues& fields) override;
  bool StatusCodeExists(int code) override;

 private:
  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
};

struct StationContext {
  // `env`, `sink`, `wait` and `prompts` must outlive the context. The opener's
  // questions (ctx.confirm) are asked through `prompts`.
  StationContext(platform::Env& env, platform::MessageSink& sink, store::WaitObserver& wait,
                 Prompts& prompts);
  StationContext(const StationContext&) = delete;
  StationContext& operator=(const StationContext&) = delete;

  platform::Env& env;
  store::OpenerContext ctx;  // NUSU, ROTADEF, ROTADOANO, DIRTRAB as native folders
  store::WorkAreas areas;
  Prompts& prompts;
  StationTables tables;

  core::Date today;                   // HOJE
  std::string dirdef;                 // the installation variable as read
  std::string dirinst;                // the program's folder at start
  TerminalSettings settings;          // table 42 as read (folders as the record keeps them)
  InstallationSettings installation;  // table 43 as read
  FieldValues colours;                // table 56 as read
  FieldValues printer;                // table 57 as read
  int ndiasem = 0;                    // days since the last full backup
};

// The date of a civil time (the clock's today).
core::Date DateOfCivil(const platform::CivilTime& t);

// The question before opening a declaration the register marks open on
// another terminal (UTF-8); the first line ends with the terminal's number.
inline constexpr char kElsewhereLine1[] =
    "A declaração desse contribuinte está ou ficou aberta no terminal ";
inline constexpr char kElsewhereLine2[] =
    "Caso tenha outra pessoa utilizando os dados daquele que salvar por último que";
inline constexpr char kElsewhereLine3[] =
    "prevalecera. Isso pode alterar o feito naquele terminal. Continua?";

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_STATION_H_
