// Every driver entry point, expanded from the command list, records its call.
#include "recording_driver.h"

#include "qda7720_params.h"

namespace recording {

// One action per command name; calling onCall again with the same name replaces the earlier
// action.
static std::map<std::string, Action> g_actions;

std::vector<Call> &calls() {
  static std::vector<Call> all;
  return all;
}

void reset() {
  calls().clear();
  g_actions.clear();
}

void onCall(const std::string &command, Action action) { g_actions[command] = std::move(action); }

// The call is recorded before its action runs, so the action sees the arguments through the stored
// Call. Without a scripted action the status is 0.
qda_status_t record(const char *command, std::vector<Arg> args) {
  calls().push_back({command, std::move(args)});
  auto found = g_actions.find(command);
  return found == g_actions.end() ? 0 : found->second(calls().back());
}

}  // namespace recording

template <typename... A>
static std::vector<recording::Arg> recordArgs(A... a) {
  return {recording::arg(a)...};
}

// Each QDA_COMMAND line of commands.def defines qda7720_<command> with its family's parameter
// list, and records the family's arguments in order.
#define QDA_COMMAND(family, command, ...)                                          \
  extern "C" QDA_API qda_status_t QDA_CALL qda7720_##command QDA_PARAMS_##family { \
    return recording::record(#command, recordArgs QDA_ARGS_##family);              \
  }
#include "commands.def"
