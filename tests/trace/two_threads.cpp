// Two threads calling the driver at once, each setting and reading back its
// own input range: under the tracer every call must come out as one whole
// line of the trace. Prints nothing; exits 1 when a call fails.
#include <cstdio>
#include <thread>

#include "qda7720.h"

namespace {

constexpr int kCalls = 400;

bool work(qda_session_t session, qda_int32_t channel, double range, bool *ok) {
  qda_int32_t group = 0;
  const qda_int32_t channels[] = {channel};
  if (qda7720_createChannelGroup(session, 1, channels, &group) != 0) return *ok = false;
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
  qda7720_close(session);
  if (!ok1 || !ok2) std::fprintf(stderr, "a call failed\n");
  return ok1 && ok2 ? 0 : 1;
}
