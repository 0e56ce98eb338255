#include "shell/batch_screen_station.h"

#include <memory>

#include "screen/toolkit.h"
#include "screen/virtual_terminal.h"
#include "shell/startup.h"
#include "shell/station.h"

namespace dodu::shell {
namespace {

// The terminal nobody sits before: a message box is the policy's to tell, and
// every key a read waits for is its answer, Esc.
class PolicyTerminal : public screen::VirtualTerminal {
 public:
  PolicyTerminal(platform::Clock& clock, declaration::BatchPolicy& policy)
      : VirtualTerminal(clock), policy_(policy) {}

  std::optional<screen::Key> ReadKey(int timeout_ms) override {
    if (timeout_ms == 0) return std::nullopt;
    (void)policy_.Answer();  // past the limit the taxpayer fails; Esc ends the box
    return screen::Key::Esc();
  }
  void MessageShown(std::string_view title, const std::vector<std::string>& lines) override {
    policy_.Show(std::string(title), lines);
  }
  // Programs that take the terminal over (a pager, a viewer) have no screen here.
  Result<platform::SpawnResult> Launch(const std::vector<std::string>& argv,
                                       const platform::SpawnOptions&) override {
    return Status::Invalid((argv.empty() ? std::string("a program") : argv[0]) +
                           " needs a terminal; a batch run has none");
  }

 private:
  declaration::BatchPolicy& policy_;
};

class ScreenStation : public batch::StationHolder {
 public:
  ScreenStation(platform::Env& env, declaration::BatchPolicy& policy)
      : term_(env.clock(), policy), tk_(term_), station(env, tk_) {}
  declaration::StationContext& context() override { return station; }
  Status Start(const declaration::StartOptions& options) override {
    return StartUp(station, options);
  }

 private:
  PolicyTerminal term_;
  screen::Toolkit tk_;

 public:
  Station station;
};

}  // namespace

batch::StationVerbs ScreenBatchVerbs() {
  batch::StationVerbs v;
  v.make = [](platform::Env& env, declaration::BatchPolicy& policy) {
    return std::unique_ptr<batch::StationHolder>(new ScreenStation(env, policy));
  };
  v.calc = internal::BatchCalc;
  v.handover = internal::BatchHandover;
  v.print = internal::BatchPrint;
  return v;
}

Station& ScreenStationOf(batch::BatchStation& b) {
  return static_cast<ScreenStation&>(b.holder()).station;
}

}  // namespace dodu::shell
