// Replaying a trace: every call again, in the order of the trace's lines,
// against a driver given as its table of entry points (qdatrace gives the
// simulated module), and the replayed status and outputs compared with the
// traced ones. Sessions and group ids that the driver hands out are mapped
// from the trace's to the replay's.
#ifndef QDA_TRACE_REPLAY_H
#define QDA_TRACE_REPLAY_H

#include <ostream>
#include <string>
#include <vector>

#include "reader.h"

namespace qtrace {

struct ReplayOptions {
  // Measured values (ARG_MEASURED, ARG_DATA_OUT, ARG_RAW_OUT) match when
  // |replayed - traced| <= tolerance * max(1, |traced|); everything else
  // must match exactly.
  double tolerance = 1e-6;
  size_t shown = 10;  // divergences printed
};

// Every entry point of the driver a replay calls, by command (commands.def
// order); NULL entries leave calls rebuilt but not made.
struct Driver {
  void *const *entries;
};

// The simulated module this program is linked with.
Driver simulated_module();

struct ReplayResult {
  size_t replayed = 0;
  size_t divergences = 0;
};

// Replays `calls` and prints the first divergences to `out`. A call that
// cannot be rebuilt from its line (an input missing, of the wrong type or
// out of range) counts as a divergence.
ReplayResult replay(const std::vector<Call> &calls, const Driver &driver, const ReplayOptions &options,
                    std::ostream &out);

}  // namespace qtrace

#endif
