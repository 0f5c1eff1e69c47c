// The exported entry points, one per row of driver/commands.def. Each hands
// its arguments to enter_driver (call_scope.h), which runs the family's
// implementation inside a CallScope: lock, fault injection, the session
// looked up, NULL addresses refused, error bookkeeping, and any exception
// turned into a status. A command added to the list gets its entry point
// here, or the family implementation it names is missing and the build fails.
#include "call_scope.h"
#include "families.h"
#include "qda7720_params.h"

namespace {

// What each argument of a family is to the entry, by its kind in the row:
// arguments_<family>(the call's arguments). An address is refused when NULL
// unless the length its row gives it is 0 or less (a text or an array with
// nothing to read or write); a single value always has a length of 1.
#define ARG_SESSION(name) a.session = name;
#define ARG_ID(name) a.id(static_cast<int32_t>(name));
#define ARG_VALUE(name) (void)name;
#define ARG_TEXT(name) a.address(name, #name);
#define ARG_TEXT_OUT(name, size) a.address(name, #name, 1LL * size);
#define ARG_SESSION_OUT(name) a.session_out = name, a.address(name, #name);
#define ARG_ID_OUT(name) a.group_id_out = name, a.address(name, #name);
#define ARG_OUT(name) a.address(name, #name);
#define ARG_MEASURED(name) a.address(name, #name);
#define ARG_INOUT(name) a.address(name, #name);
#define ARG_ARRAY(name, length) a.address(name, #name, 1LL * length);
#define ARG_ARRAY_OUT(name, length) a.address(name, #name, 1LL * length);
#define ARG_ARRAY_INOUT(name, length) a.address(name, #name, 1LL * length);
#define ARG_DATA_OUT(name, length) a.address(name, #name, 1LL * length);
#define ARG_RAW_OUT(name, length) a.address(name, #name, 1LL * length);
#define QDA_FAMILY(family, params, args, outputs, inputs, arguments, ...) \
  sim::CallArguments arguments_##family params {                          \
    sim::CallArguments a;                                                 \
    arguments return a;                                                   \
  }
#include "commands.def"

}  // namespace

extern "C" {

#define QDA_COMMAND(family, command, ...)                                                                  \
  QDA_API qda_status_t QDA_CALL qda7720_##command QDA_PARAMS_##family {                                    \
    return sim::enter_driver(sim::Cmd::command, arguments_##family QDA_ARGS_##family, sim::serve_##family, \
                             QDA_SIM_UNWRAP_ARGS(QDA_ARGS_##family));                                      \
  }
#define QDA_SIM_APPLY(macro, args) macro args
#define QDA_SIM_UNWRAP_ARGS(args) QDA_SIM_APPLY(QDA_SIM_UNWRAP, args)
#include "commands.def"

}  // extern "C"
