// What every entry point does around its family implementation: take the
// driver lock, apply the configured faults, look the session up, refuse
// NULL addresses, and keep the outcome for error_query and errorDetails.
#ifndef QDA_SIM_CALL_SCOPE_H
#define QDA_SIM_CALL_SCOPE_H

#include <cstddef>
#include <cstdint>

#include "platform.h"
#include "families.h"
#include "rack.h"
#include "session.h"

namespace sim {

class CallScope {
 public:
  CallScope(Cmd cmd, uint32_t session, int32_t channel);
  CallScope(const CallScope &) = delete;
  CallScope &operator=(const CallScope &) = delete;

  bool intercepted() const { return intercepted_; }
  qda_status_t status() const { return status_; }
  bool writes_group_id() const { return writes_group_id_; }
  int32_t group_id() const { return group_id_; }
  qda_status_t finish(qda_status_t status);

 private:
  DriverLockHold lock_;
  Cmd cmd_;
  uint32_t session_;
  bool intercepted_ = false;
  qda_status_t status_ = 0;
  bool writes_group_id_ = false;
  int32_t group_id_ = 0;
};

// Called from an entry point's catch handler: the status of a call that an
// exception ended (ERR_OUT_OF_MEMORY for a failed allocation, ERR_INTERNAL
// for anything else), recorded like any other failure. Never throws.
qda_status_t abandoned_call(Cmd cmd, uint32_t session) noexcept;

// Fails with kErrNullPointer: "<command>: <argument> address is NULL".
qda_status_t refuse_null(Cmd cmd, const char *argument);

// What one call's arguments are to the entry, by their kinds in the
// family's row (entry_points.cpp fills it): the session (ARG_SESSION), the
// channel or group id a fault rule may name (the first ARG_ID), the session
// and group id it writes (ARG_SESSION_OUT, ARG_ID_OUT), and the first
// address the driver would read or write that is NULL.
struct CallArguments {
  uint32_t session = 0;
  int32_t channel = kNoChannel;
  bool has_channel = false;
  qda_session_t *session_out = nullptr;
  qda_int32_t *group_id_out = nullptr;
  const char *null_argument = nullptr;

  void id(int32_t value) {
    if (has_channel) return;
    has_channel = true;
    channel = value;
  }
  // An address the driver reads or writes `length` values at: NULL is
  // refused unless there is nothing to read or write.
  void address(const void *p, const char *name, long long length = 1) {
    if (!p && length > 0 && !null_argument) null_argument = name;
  }
};

template <typename T>
struct NotDeduced {
  using type = T;
};

// A family whose session is looked up: its implementation gets the open
// Session in place of the handle.
template <typename... Rest>
qda_status_t serve_call(Cmd cmd, const CallArguments &a, qda_status_t (*serve)(Cmd, Session &, Rest...),
                        qda_session_t, typename NotDeduced<Rest>::type... rest) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(a.session, &s)) return status;
  if (a.null_argument) return refuse_null(cmd, a.null_argument);
  return serve(cmd, *s, rest...);
}

// Any other family: its arguments as the caller gave them.
template <typename... Params>
qda_status_t serve_call(Cmd cmd, const CallArguments &a, qda_status_t (*serve)(Cmd, Params...),
                        typename NotDeduced<Params>::type... args) {
  if (a.null_argument) return refuse_null(cmd, a.null_argument);
  return serve(cmd, args...);
}

// The shared body of every entry point: opens the CallScope and calls the
// family's implementation unless a fault intercepts the call. A session the
// call writes is 0 unless the call opens one. No exception leaves.
template <typename Serve, typename... Args>
qda_status_t enter_driver(Cmd cmd, const CallArguments &a, Serve *serve, Args... args) {
  if (a.session_out) *a.session_out = 0;
  try {
    CallScope scope(cmd, a.session, a.channel);
    if (scope.intercepted()) {
      if (scope.writes_group_id() && a.group_id_out) *a.group_id_out = scope.group_id();
      return scope.status();
    }
    return scope.finish(serve_call(cmd, a, serve, args...));
  } catch (...) {
    // Nothing may escape into the caller (a MEX host, romprog): a failed
    // allocation or any other exception ends the call with a status.
    if (a.session_out) *a.session_out = 0;
    return abandoned_call(cmd, a.session);
  }
}

}  // namespace sim

#endif
