// What every entry point does around its family implementation: take the
// driver lock, apply the configured faults, and keep the outcome for
// error_query and errorDetails.
#ifndef QDA_SIM_CALL_SCOPE_H
#define QDA_SIM_CALL_SCOPE_H

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "platform.h"
#include "families.h"
#include "rack.h"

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

// The roles of a family's arguments, from their names as commands.def gives
// them ("(session, id, value)"): `session` is the session (an output when it
// is a pointer), the first integer among `id`, `channelId` and `groupId` the
// channel or group id a fault rule may name, a `groupId` pointer the group
// id a fault writes.
struct ArgumentRoles {
  explicit ArgumentRoles(const char *names);
  uint64_t session = 0;   // bit i: argument i is named session
  uint64_t channel = 0;   // bit i: argument i may name a channel or group
  uint64_t group_id = 0;  // bit i: argument i is named groupId
};

template <typename T>
struct NotDeduced {
  using type = T;
};

// The shared body of every entry point: picks the session and channel out
// of the arguments, opens the CallScope, and calls the family's
// implementation unless a fault intercepts the call. No exception leaves.
template <typename... Params>
qda_status_t enter_driver(Cmd cmd, const ArgumentRoles &roles, qda_status_t (*serve)(Cmd, Params...),
                          typename NotDeduced<std::tuple<Params...>>::type args) {
  uint32_t session = 0;
  int32_t channel = kNoChannel;
  qda_session_t *session_out = nullptr;
  qda_int32_t *group_id_out = nullptr;
  size_t index = 0;
  auto pick = [&](auto value) {
    using T = decltype(value);
    const uint64_t bit = uint64_t{1} << index++;
    if constexpr (std::is_same_v<T, qda_session_t>) {
      if (roles.session & bit) session = value;
    }
    if constexpr (std::is_same_v<T, qda_session_t *>) {
      if (roles.session & bit) session_out = value;
    }
    if constexpr (std::is_integral_v<T>) {
      if ((roles.channel & bit) && channel == kNoChannel) channel = static_cast<int32_t>(value);
    }
    if constexpr (std::is_same_v<T, qda_int32_t *>) {
      if (roles.group_id & bit) group_id_out = value;
    }
  };
  std::apply([&](auto... value) { (pick(value), ...); }, args);
  try {
    CallScope scope(cmd, session, channel);
    if (scope.intercepted()) {
      if (scope.writes_group_id() && group_id_out) *group_id_out = scope.group_id();
      if (session_out) *session_out = 0;
      return scope.status();
    }
    return scope.finish(std::apply([&](auto... value) { return serve(cmd, value...); }, args));
  } catch (...) {
    // Nothing may escape into the caller (a MEX host, romprog): a failed
    // allocation or any other exception ends the call with a status.
    if (session_out) *session_out = 0;
    return abandoned_call(cmd, session);
  }
}

}  // namespace sim

#endif
