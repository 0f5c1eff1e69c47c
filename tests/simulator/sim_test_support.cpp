/*
 * Test helpers that copy status and detail texts out of driver buffers, build temporary paths
 * private to each process, and do scoped setup. The scoped setup sets the two simulator
 * environment variables and opens a session, which is closed only when its init succeeded.
 */
#include "sim_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace simtest {

std::string message(qda_status_t st) {
  char buf[QDA_TEXT_MAX];
  qda7720_error_message(0, st, buf);
  return buf;
}

std::string details(qda_session_t s) {
  char buf[QDA_TEXT_MAX] = {0};
  qda7720_errorDetails(s, buf, sizeof buf);
  return buf;
}

// Uses TMPDIR when it is set and non-empty, else /tmp; the process id keeps concurrent test
// processes apart, e.g. rack.ini in process 42 gives /tmp/qda7720_simtest_42_rack.ini.
std::string temp_path(const std::string &name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/qda7720_simtest_" + std::to_string(getpid()) + "_" +
         name;
}

RackConfig::RackConfig(const std::string &text, const std::string &state_path) {
  if (!text.empty()) {
    path_ = temp_path("rack.ini");
    std::ofstream(path_) << text;
    setenv("QDA7720_SIM_CONFIG", path_.c_str(), 1);
  } else {
    unsetenv("QDA7720_SIM_CONFIG");
  }
  // An empty state path unsets the variable, so no earlier setting carries over into this rack.
  if (!state_path.empty())
    setenv("QDA7720_SIM_STATE", state_path.c_str(), 1);
  else
    unsetenv("QDA7720_SIM_STATE");
}

RackConfig::~RackConfig() {
  unsetenv("QDA7720_SIM_CONFIG");
  unsetenv("QDA7720_SIM_STATE");
  if (!path_.empty()) std::remove(path_.c_str());
}

Session::Session(const char *resource) { status = qda7720_init(resource, 1, 1, &h); }
Session::~Session() {
  // Only a successful init yields a handle to close.
  if (status == 0) qda7720_close(h);
}

int32_t make_group(qda_session_t h, std::vector<int32_t> ids) {
  int32_t g = 0;
  // A failed creation is recorded as a test failure, but the helper still returns, with 0.
  EXPECT_EQ(0, qda7720_createChannelGroup(h, static_cast<int32_t>(ids.size()), ids.data(), &g));
  return g;
}

}  // namespace simtest
