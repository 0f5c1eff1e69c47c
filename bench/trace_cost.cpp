// What the tracing driver library costs, in one run: the same calls made
// directly to the simulated module, through the tracer with QDA7720_TRACE
// unset, and through the tracer writing a trace. Two copies of the tracer
// are loaded (each reads its settings at its first call), both forwarding to
// the simulated module this process loaded itself.
//   build/bench/trace_cost [repeats]
// Goals: tracer in place, tracing off <= 1.05x a direct getSpan; tracing on
// a few microseconds more per call; a data read traced within 1.2x.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qda7720.h"

namespace {

struct Driver {
  const char *what;
  qda_init_fn init;
  qda_createChannelGroup_fn createChannelGroup;
  qda_getSpan_fn getSpan;
  qda_setBlocksize_fn setBlocksize;
  qda_initMeasure_fn initMeasure;
  qda_readFloat64Data_fn readFloat64Data;
  qda_close_fn close;
  qda_session_t session = 0;
  qda_int32_t group = 0;
};

template <typename F>
F entry(void *lib, const char *name) {
  void *p = dlsym(lib, name);
  if (!p) {
    std::fprintf(stderr, "%s missing\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F>(p);
}

Driver load(const char *what, const std::string &path) {
  void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), dlerror());
    std::exit(1);
  }
  Driver d{what,
           entry<qda_init_fn>(lib, "qda7720_init"),
           entry<qda_createChannelGroup_fn>(lib, "qda7720_createChannelGroup"),
           entry<qda_getSpan_fn>(lib, "qda7720_getSpan"),
           entry<qda_setBlocksize_fn>(lib, "qda7720_setBlocksize"),
           entry<qda_initMeasure_fn>(lib, "qda7720_initMeasure"),
           entry<qda_readFloat64Data_fn>(lib, "qda7720_readFloat64Data"),
           entry<qda_close_fn>(lib, "qda7720_close")};
  const qda_int32_t inputs[] = {1, 2};
  if (d.init("VXI0::8::INSTR", 1, 1, &d.session) || d.createChannelGroup(d.session, 2, inputs, &d.group) ||
      d.setBlocksize(d.session, d.group, 4096) || d.initMeasure(d.session, d.group)) {
    std::fprintf(stderr, "%s: the session could not be set up\n", what);
    std::exit(1);
  }
  return d;
}

// A copy of the tracer in a folder of its own.
std::string copy_tracer(const std::string &dir, const char *name) {
  const std::string folder = dir + "/" + name;
  const std::string to = folder + "/libqda7720_32.so";
  const std::string cmd = "mkdir -p '" + folder + "' && cp '" QDA_TRACE_LIB "' '" + to + "'";
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  return to;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Microseconds per getSpan call over n calls.
double span_calls(const Driver &d, int n) {
  double value = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) d.getSpan(d.session, d.group, &value);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
}

// Microseconds a read of both inputs' block (2 x 4096 doubles), over a
// loop of kReads reads as an acquisition loop makes them: a single read
// timed alone after thousands of other calls mostly measures cold caches.
constexpr int kReads = 16;
double data_read(const Driver &d, std::vector<double> &column) {
  qda_int32_t n = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kReads; ++i)
    if (d.readFloat64Data(d.session, d.group, 0, column.data(), static_cast<qda_int32_t>(column.size()), &n,
                          1) != 0)
      std::exit(1);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kReads;
}

}  // namespace

int main(int argc, char **argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  char dir[] = "/tmp/qda7720_trace_cost.XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string trace = std::string(dir) + "/cost.jsonl";
  setenv("QDA7720_TRACE_DRIVER", QDA_SIM_LIB, 1);
  unsetenv("QDA7720_TRACE");
  Driver direct = load("direct", QDA_SIM_LIB);
  Driver off = load("tracer, QDA7720_TRACE unset", copy_tracer(dir, "off"));
  setenv("QDA7720_TRACE", trace.c_str(), 1);
  Driver on = load("tracer, tracing", copy_tracer(dir, "on"));

  const int kCalls = 20000;
  std::vector<double> d_call, off_call, on_call, d_read, on_read;
  std::vector<double> column(2 * 4096);
  span_calls(direct, kCalls);
  span_calls(off, kCalls);
  span_calls(on, kCalls);
  for (int r = 0; r < repeats; ++r) {
    // Interleaved, so that a slower moment of the machine touches all three.
    d_call.push_back(span_calls(direct, kCalls));
    off_call.push_back(span_calls(off, kCalls));
    on_call.push_back(span_calls(on, kCalls));
    // The reads in turns: whichever reads a block first may pay for
    // computing it (the sessions share the simulated module).
    if (r % 2) {
      d_read.push_back(data_read(direct, column));
      on_read.push_back(data_read(on, column));
    } else {
      on_read.push_back(data_read(on, column));
      d_read.push_back(data_read(direct, column));
    }
  }
  const double dc = median(d_call), oc = median(off_call), nc = median(on_call);
  const double dr = median(d_read), nr = median(on_read);
  std::printf("getSpan, %d calls x %d, medians:\n", kCalls, repeats);
  std::printf("  direct                        %8.3f us/call\n", dc);
  std::printf("  tracer, QDA7720_TRACE unset   %8.3f us/call  ratio %.3f (goal <= 1.05)\n", oc, oc / dc);
  std::printf("  tracer, tracing               %8.3f us/call  +%.3f us/call (goal: a few us)\n", nc, nc - dc);
  std::printf("readFloat64Data of 2 x 4096 doubles, %d loops of %d reads, medians:\n", repeats, kReads);
  std::printf("  direct                        %8.1f us\n", dr);
  std::printf("  tracer, tracing               %8.1f us     ratio %.3f (goal <= 1.2)\n", nr, nr / dr);
  for (Driver *d : {&direct, &off, &on}) d->close(d->session);
  std::system((std::string("rm -rf '") + dir + "'").c_str());
  return 0;
}
