// Speed of the simulated module's data path: readFloat64Data of 16 inputs x
// 65536 samples (2^20 doubles, one read fills the whole column) through the
// driver entry point, against the floor of filling the same column with
// memset in the same run.
//   build/bench/simulator_read [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qda7720.h"

namespace {

constexpr int kInputs = 16;
constexpr int kBlock = 65536;
constexpr int kSamples = kInputs * kBlock;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool check(qda_status_t st, const char *what) {
  if (st == 0) return true;
  std::fprintf(stderr, "%s failed with status %d\n", what, static_cast<int>(st));
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
  if (repeats < 1) repeats = 1;
  qda_session_t h = 0;
  if (!check(qda7720_init("VXI0::8::INSTR", 1, 1, &h), "init")) return 1;
  std::vector<qda_int32_t> ids(kInputs);
  for (int i = 0; i < kInputs; ++i) ids[static_cast<size_t>(i)] = i + 1;
  qda_int32_t group = 0;
  if (!check(qda7720_createChannelGroup(h, kInputs, ids.data(), &group), "createChannelGroup") ||
      !check(qda7720_setBlocksize(h, group, kBlock), "setBlocksize") ||
      // A sine on source 1 (odd inputs) and noise on source 2 (even inputs):
      // both signal paths and the input noise take part.
      !check(qda7720_setActive(h, 4097, 420), "setActive") ||
      !check(qda7720_setActive(h, 4098, 420), "setActive") ||
      !check(qda7720_setSourceMode(h, 4098, 503), "setSourceMode") ||
      !check(qda7720_initMeasure(h, group), "initMeasure"))
    return 1;

  std::vector<double> column(kSamples);
  qda_int32_t n = 0;
  if (!check(qda7720_readFloat64Data(h, group, 0, column.data(), kSamples, &n, 1), "readFloat64Data"))
    return 1;  // warms the path
  // The reads, then the floor in a loop of its own, so that the floor does
  // not depend on how long the read before it took (a slow read lets other
  // work push the column out of the cache).
  std::vector<double> t_read, t_floor;
  for (int r = 0; r < repeats; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    qda_status_t st = qda7720_readFloat64Data(h, group, 0, column.data(), kSamples, &n, 1);
    t_read.push_back(seconds_since(t0));
    if (!check(st, "readFloat64Data") || n != kSamples) return 1;
  }
  for (int r = 0; r < repeats; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    std::memset(column.data(), r & 0xff, sizeof(double) * column.size());
    // Keeps the fill from being optimised away.
    volatile double sink = column[static_cast<size_t>(r) % column.size()];
    (void)sink;
    t_floor.push_back(seconds_since(t0));
  }
  qda7720_close(h);

  double read = median(t_read), floor = median(t_floor);
  std::printf("readFloat64Data, %d inputs x %d samples (%d doubles), median of %d\n", kInputs, kBlock,
              kSamples, repeats);
  std::printf("  driver read:  %9.3f ms  %8.1f M samples/s\n", 1e3 * read, kSamples / read / 1e6);
  std::printf("  memset floor: %9.3f ms  %8.1f M samples/s\n", 1e3 * floor, kSamples / floor / 1e6);
  std::printf("  ratio to the floor: %.1f\n", read / floor);
  return 0;
}
