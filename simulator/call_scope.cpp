// The wrapper around every entry point: lock, faults, error bookkeeping,
// trace, refused addresses.
#include "call_scope.h"

#include <cstdio>
#include <new>
#include <string>

#include "config.h"
#include "session.h"
#include "status.h"

namespace sim {

namespace {

// Wraps each driver entry point. The constructor reloads the rack when a module is opened while no
// session is open. It then applies each matching fault rule: delays add up, and the first rule
// with a status or group id intercepts the call. finish records the status of a call that ran.
// record prints a trace line when the session's trace level is above zero, and keeps each failure
// as the session's last error and in a history of at most 32. abandoned_call turns the exception
// being handled into a status and records it under the driver lock.
bool is_open_command(Cmd c) {
  switch (c) {
    case Cmd::initA:
    case Cmd::initB:
    case Cmd::initB2:
    case Cmd::initB3:
    case Cmd::initC:
    case Cmd::init:
    case Cmd::find: return true;
    default: return false;
  }
}

// A negative argument is a group id. The rule's channel matches when it is the argument itself or
// a member of that group in the session; without a session only a direct match counts.
bool names_channel(const Session *s, int32_t arg, int32_t channel) {
  if (arg == channel) return true;
  if (!s || arg >= 0) return false;
  auto it = s->groups.find(arg);
  if (it == s->groups.end()) return false;
  for (int32_t c : it->second)
    if (c == channel) return true;
  return false;
}

void record(uint32_t session, Cmd cmd, qda_status_t status) {
  Session *s = find_session(session);
  if (!s) return;
  if (s->trace_level > 0)
    std::fprintf(stderr, "qda7720 trace: %s -> %d%s%s\n", cmd_name(cmd), status,
                 current_detail().empty() ? "" : ": ", current_detail().c_str());
  if (status >= 0) return;
  s->last = {status, current_detail()};
  s->errors.push_back(s->last);
  if (s->errors.size() > 32) s->errors.pop_front();
}

}  // namespace

CallScope::CallScope(Cmd cmd, uint32_t session, int32_t channel) : cmd_(cmd), session_(session) {
  clear_detail();
  // The rack is read afresh whenever a module is opened or looked for while
  // no session is open: configuration, state file and fault counters.
  if (is_open_command(cmd) && open_session_count() == 0) {
    qda_status_t st = load_rack(rack());
    if (st != kOk) {
      intercepted_ = true;
      status_ = st;
      return;
    }
  }
  if (!rack().loaded()) return;
  const Session *s = find_session(session);
  int delay = 0;
  for (FaultRule &f : rack().faults()) {
    if (f.cmd != cmd) continue;
    if (f.has_channel && (channel == kNoChannel || !names_channel(s, channel, f.channel))) continue;
    ++f.matches;
    // With a nonzero call number a rule acts only on that match: call 3 fires on the third
    // matching call. Later calls push matches past 3, so it never fires again.
    if (f.call != 0 && f.matches != f.call) continue;
    delay += f.delay_ms;
    if (!intercepted_ && (f.has_status || f.has_group_id)) {
      intercepted_ = true;
      status_ = f.has_status ? f.status : kOk;
      writes_group_id_ = f.has_group_id;
      group_id_ = f.group_id;
      set_detail("%s: failure injected by [fault %s]", cmd_name(cmd), f.name.c_str());
    }
  }
  if (delay > 0) sleep_ms(delay);
  if (intercepted_) record(session_, cmd_, status_);
}

qda_status_t CallScope::finish(qda_status_t status) {
  if (status < 0 && current_detail().empty()) set_detail("%s", cmd_name(cmd_));
  record(session_, cmd_, status);
  return status;
}

qda_status_t refuse_null(Cmd cmd, const char *argument) {
  return fail(kErrNullPointer, "%s: %s address is NULL", cmd_name(cmd), argument);
}

qda_status_t abandoned_call(Cmd cmd, uint32_t session) noexcept {
  qda_status_t status = kErrInternal;
  const char *what = "an internal error";
  try {
    // Rethrows the exception being handled, so this must run inside a catch handler.
    throw;
  } catch (const std::bad_alloc &) {
    status = kErrOutOfMemory;
    what = "out of memory";
  } catch (...) {
  }
  try {
    DriverLockHold lock;
    set_detail("%s: %s; the call was abandoned", cmd_name(cmd), what);
    record(session, cmd, status);
  } catch (...) {
    // Even the bookkeeping failed: the status alone tells the caller.
  }
  return status;
}

}  // namespace sim
