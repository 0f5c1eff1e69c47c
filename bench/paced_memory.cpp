// Memory of a long recording at the module's pace: 16 inputs in 16-sample
// blocks at the default span (3200 blocks a second) over a simulated time
// (the model's stand-in clock moves on, nothing sleeps), a reader taking one
// block of the group each simulated second. Against the floor in the same
// run: the same setup that then fills a buffer of the module's FIFO (FifoSize
// doubles) once. Each part runs in a child process of its own, whose peak
// resident size (max RSS) the parent prints, with the ratio.
//   build/bench/paced_memory [simulated seconds]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pace.h"
#include "qda7720.h"

namespace {

constexpr int kInputs = 16;
constexpr int kBlock = 16;
constexpr int kFifo = 1048576;  // samples, the default FifoSize

double g_now = 0;  // the stand-in clock, s
double stand_in_clock() { return g_now; }

bool check(qda_status_t st, const char *what) {
  if (st == 0) return true;
  std::fprintf(stderr, "%s failed with status %d\n", what, static_cast<int>(st));
  return false;
}

// A session on the default module at the module's pace, its 16 inputs
// measured in 16-sample blocks, a sine on source 1.
bool start(qda_session_t *h, qda_int32_t *group) {
  const std::string rack = "/tmp/paced_memory_" + std::to_string(getpid()) + ".ini";
  FILE *f = std::fopen(rack.c_str(), "w");
  if (!f) return false;
  std::fputs("[rack]\npace = realtime\n\n[module 8]\ninputs = 16\nsources = 2\n", f);
  std::fclose(f);
  setenv("QDA7720_SIM_CONFIG", rack.c_str(), 1);
  sim::set_pace_clock(stand_in_clock);
  qda_status_t st = qda7720_init("VXI0::8::INSTR", 1, 1, h);
  std::remove(rack.c_str());
  if (!check(st, "init")) return false;
  std::vector<qda_int32_t> ids(kInputs);
  for (int i = 0; i < kInputs; ++i) ids[static_cast<size_t>(i)] = i + 1;
  return check(qda7720_createChannelGroup(*h, kInputs, ids.data(), group), "createChannelGroup") &&
         check(qda7720_setBlocksize(*h, *group, kBlock), "setBlocksize") &&
         check(qda7720_setFifoSize(*h, *group, kFifo), "setFifoSize") &&
         check(qda7720_setActive(*h, 4097, 420), "setActive") &&
         check(qda7720_initMeasure(*h, *group), "initMeasure");
}

int record(double seconds) {
  qda_session_t h = 0;
  qda_int32_t group = 0;
  if (!start(&h, &group)) return 1;
  std::vector<double> data(kInputs * kBlock);
  std::vector<qda_int16_t> warnings(32);
  for (g_now = 1.0; g_now <= seconds; g_now += 1.0) {
    qda_int32_t n = 0, pending = 0;
    if (!check(qda7720_readFloat64Data(h, group, 0, data.data(), kInputs * kBlock, &n, 0),
               "readFloat64Data") ||
        !check(qda7720_getMeasWarning(h, group, warnings.data(), 32, &pending), "getMeasWarning"))
      return 1;
  }
  qda7720_close(h);
  return 0;
}

int fifo_floor() {
  qda_session_t h = 0;
  qda_int32_t group = 0;
  if (!start(&h, &group)) return 1;
  std::vector<double> fifo(kFifo);
  std::memset(fifo.data(), 1, sizeof(double) * fifo.size());
  volatile double sink = fifo[fifo.size() / 2];  // keeps the fill
  (void)sink;
  qda7720_close(h);
  return 0;
}

// Runs part in a child process; its max RSS in KiB, or -1.
long max_rss_of(int (*part)(double), double seconds) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(part(seconds));
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  const long floor = max_rss_of([](double) { return fifo_floor(); }, seconds);
  const long rec = max_rss_of(record, seconds);
  if (floor <= 0 || rec <= 0) {
    std::fprintf(stderr, "a part failed\n");
    return 1;
  }
  std::printf("paced recording, %d inputs x %d-sample blocks, %.0f s simulated (%.0f blocks)\n", kInputs,
              kBlock, seconds, seconds * 51200.0 / kBlock);
  std::printf("  recording max RSS:           %8.1f MiB\n", rec / 1024.0);
  std::printf("  floor (FIFO of %d doubles):  %8.1f MiB\n", kFifo, floor / 1024.0);
  std::printf("  ratio to the floor: %.2f\n", static_cast<double>(rec) / static_cast<double>(floor));
  return 0;
}
