// The simulator's view of the command list: one enumerator per driver
// command, its name, and one implementation function per command family
// (serve_<family>), all expanded from driver/commands.def. The entry points
// (entry_points.cpp) forward to these functions through enter_driver
// (call_scope.h); routes.cpp defines those of the families that hold several
// different commands.
#ifndef QDA_SIM_FAMILIES_H
#define QDA_SIM_FAMILIES_H

#include <cstdint>
#include <string_view>

#include "qda7720.h"

#define QDA_SIM_UNWRAP(...) __VA_ARGS__

namespace sim {

struct Session;  // session.h

enum class Cmd : int {
#define QDA_COMMAND(family, command, ...) command,
#include "commands.def"
  count_
};

constexpr int kCommandCount = static_cast<int>(Cmd::count_);

// The command's name as the driver spells it ("setSpan").
const char *cmd_name(Cmd cmd);
// The command whose name equals text, or Cmd::count_.
Cmd cmd_by_name(const char *text);

// Whether the entry point looks the family's session up before its
// implementation runs: every family whose first argument is the session
// (ARG_SESSION), except error_message, which explains any status with or
// without an open session.
constexpr bool looks_up_session(std::string_view family, bool session_first) {
  return session_first && family != "error_message";
}

// A family implementation's type: the command, then the driver arguments of
// the family's row; where the session is looked up, the open Session takes
// the place of its handle.
template <bool LooksUp, typename Row>
struct ServeOf;
template <typename... Args>
struct ServeOf<false, qda_status_t(Args...)> {
  using type = qda_status_t(Cmd, Args...);
};
template <typename... Rest>
struct ServeOf<true, qda_status_t(qda_session_t, Rest...)> {
  using type = qda_status_t(Cmd, Session &, Rest...);
};

// serve_<family>, declared through its type: serve_close(Cmd, Session &),
// serve_init(Cmd, const char *, qda_int32_t, qda_int32_t, qda_session_t *).
#define ARG_SESSION(name) true,
#define QDA_SIM_NOT_SESSION(...) false,
#define ARG_ID QDA_SIM_NOT_SESSION
#define ARG_VALUE QDA_SIM_NOT_SESSION
#define ARG_TEXT QDA_SIM_NOT_SESSION
#define ARG_TEXT_OUT QDA_SIM_NOT_SESSION
#define ARG_SESSION_OUT QDA_SIM_NOT_SESSION
#define ARG_ID_OUT QDA_SIM_NOT_SESSION
#define ARG_OUT QDA_SIM_NOT_SESSION
#define ARG_MEASURED QDA_SIM_NOT_SESSION
#define ARG_INOUT QDA_SIM_NOT_SESSION
#define ARG_ARRAY QDA_SIM_NOT_SESSION
#define ARG_ARRAY_OUT QDA_SIM_NOT_SESSION
#define ARG_ARRAY_INOUT QDA_SIM_NOT_SESSION
#define ARG_DATA_OUT QDA_SIM_NOT_SESSION
#define ARG_RAW_OUT QDA_SIM_NOT_SESSION
#define QDA_FAMILY(family, params, args, outputs, inputs, arguments, ...) \
  inline constexpr bool kSessionArgument_##family[] = {arguments};        \
  ServeOf<looks_up_session(#family, kSessionArgument_##family[0]), qda_status_t params>::type serve_##family;
#include "commands.def"
#undef QDA_SIM_NOT_SESSION

}  // namespace sim

#endif
