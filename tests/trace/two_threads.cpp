// Two threads calling the driver at once, each setting and reading back its
// own input range: under the tracer every call must come out as one whole
// line of the trace. Each thread reads its range once more as it ends, and
// the session is closed at the program's exit: calls made after a thread's
// own storage is gone are traced too. Prints nothing; exits 1 when a call
// fails.
#include <cstdio>
#include <thread>

#include "qda7720.h"

namespace {

constexpr int kCalls = 400;

// Reads the group's range when its thread ends.
struct ReadAtThreadEnd {
  qda_session_t session = 0;
  qda_int32_t group = 0;
  ~ReadAtThreadEnd() {
    double value = 0;
    if (session) qda7720_getRange(session, group, &value);
  }
};

// Closes the session at the program's exit.
struct CloseAtExit {
  qda_session_t session = 0;
  ~CloseAtExit() {
    if (session) qda7720_close(session);
  }
} closer;

bool work(qda_session_t session, qda_int32_t channel, double range, bool *ok) {
  // Made before the thread's first call, so ended after everything that
  // call made for the thread.
  thread_local ReadAtThreadEnd at_end;
  qda_int32_t group = 0;
  const qda_int32_t channels[] = {channel};
  if (qda7720_createChannelGroup(session, 1, channels, &group) != 0) return *ok = false;
  at_end.session = session;
  at_end.group = group;
  for (int i = 0; i < kCalls; ++i) {
    double value = 0;
    if (qda7720_setRange(session, group, range) != 0 || qda7720_getRange(session, group, &value) != 0 ||
        value != range)
      return *ok = false;
  }
  return *ok = true;
}

}  // namespace

int main() {
  qda_session_t session = 0;
  if (qda7720_init("VXI0::8::INSTR", 1, 1, &session) != 0) return 1;
  bool ok1 = false, ok2 = false;
  std::thread t1(work, session, 1, 0.0, &ok1);
  std::thread t2(work, session, 2, 10.0, &ok2);
  t1.join();
  t2.join();
  closer.session = session;
  if (!ok1 || !ok2) std::fprintf(stderr, "a call failed\n");
  return ok1 && ok2 ? 0 : 1;
}
