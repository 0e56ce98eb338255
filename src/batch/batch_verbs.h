// The station a batch run works in, and the verbs that run on a station the
// program supplies.
//
// A batch station is the context below the screens (declaration::StationContext)
// with the batch policy as its operator (declaration/batch_policy.h): the
// policy answers the questions, takes the message boxes to the error stream,
// and never gives a wait up. init, import, list and reindex run on it as it is.
// calc, handover and print still run the screens' calculation, hand-over and
// print-run code, which takes a station with a screen: the program supplies
// them (StationVerbs) together with the maker of such a station.
#ifndef DODU_BATCH_BATCH_VERBS_H_
#define DODU_BATCH_BATCH_VERBS_H_

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "declaration/batch_policy.h"
#include "declaration/station_start.h"
#include "platform/env.h"
#include "platform/status.h"

namespace dodu::declaration {
struct StationContext;
}  // namespace dodu::declaration

namespace dodu::batch {

inline constexpr char kBatchDefaultTerminal[] = "99";

struct BatchOptions {
  std::string verb;
  std::string installation, data, irpf, refdata, pdf;
  std::string terminal = kBatchDefaultTerminal;
  int report = 0;
  bool json = false, all = false, yes = false;
  std::vector<std::string> operands;  // files (import) or CPFs
};

// What a batch station's context is: made over the run's policy, started as a
// station.
class StationHolder {
 public:
  virtual ~StationHolder() = default;
  virtual declaration::StationContext& context() = 0;
  virtual Status Start(const declaration::StartOptions& options) = 0;
};
using StationMaker =
    std::function<std::unique_ptr<StationHolder>(platform::Env&, declaration::BatchPolicy&)>;

// A station on the batch terminal.
class BatchStation {
 public:
  // `make`: the station's context; empty: one without a screen.
  BatchStation(platform::Env& env, std::ostream& err, bool import_yes,
               const StationMaker& make = {});
  ~BatchStation();
  BatchStation(const BatchStation&) = delete;
  BatchStation& operator=(const BatchStation&) = delete;

  // The station's start-up on the installation and data folders of `o`.
  Status Start(const BatchOptions& o);

  StationHolder& holder() { return *holder_; }

  declaration::BatchPolicy policy;

 private:
  std::unique_ptr<StationHolder> holder_;

 public:
  declaration::StationContext& st;
};

using StationVerb =
    std::function<int(BatchStation&, const BatchOptions&, std::ostream& out, std::ostream& err)>;

struct StationVerbs {
  StationMaker make;  // the station they run on
  StationVerb calc, handover, print;
};

}  // namespace dodu::batch

#endif  // DODU_BATCH_BATCH_VERBS_H_
