// The exported entry points, one per row of driver/commands.def. Each hands
// its arguments to enter_driver (call_scope.h), which runs the family's
// implementation inside a CallScope: lock, fault injection, error
// bookkeeping, and any exception turned into a status. A command added to
// the list gets its entry point here, or the family implementation it names
// is missing and the build fails.
#include <tuple>

#include "call_scope.h"
#include "families.h"
#include "qda7720_params.h"

// Which argument of each family is the session, the channel or group id,
// and an output the fault injection writes: read once from the argument
// names.
#define QDA_FAMILY(family, params, args, ...) static const sim::ArgumentRoles family##_roles(#args);
#include "commands.def"

extern "C" {

#define QDA_COMMAND(family, command, ...)                                            \
  QDA_API qda_status_t QDA_CALL qda7720_##command QDA_PARAMS_##family {              \
    return sim::enter_driver(sim::Cmd::command, family##_roles, sim::serve_##family, \
                             std::make_tuple QDA_ARGS_##family);                     \
  }
#include "commands.def"

}  // extern "C"
