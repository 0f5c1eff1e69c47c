// The entry points of the simulated module this program is linked with,
// for replaying a trace on it.
#include "qda7720.h"
#include "replay.h"

namespace qtrace {

namespace {

void *const kSimulatedEntries[] = {
#define QDA_COMMAND(family, command, ...) reinterpret_cast<void *>(&qda7720_##command),
#include "commands.def"
};

}  // namespace

Driver simulated_module() { return {kSimulatedEntries}; }

}  // namespace qtrace
