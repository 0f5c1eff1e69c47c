// The tracing driver library: every entry point of driver/commands.def,
// forwarding each call to the real driver and, when QDA7720_TRACE names a
// file, writing one JSON line per call when it returns:
//
//   {"time": s since the first call, "thread": n, "command": "setSpan",
//    "inputs": {...}, "outputs": {...}, "status": 0, "duration_us": 1.5}
//
// Inputs are taken before the call, outputs after it (record.h says how
// each kind of argument is written). A line is built in a buffer of the
// calling thread, then written whole under a lock and flushed at once, so
// that a crash loses no completed call and threads never interleave. Tracing
// never changes a call: the arguments go to the driver untouched and its
// status comes back unchanged, whatever becomes of the trace.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "arguments.h"
#include "line.h"
#include "platform.h"
#include "qda7720_params.h"
#include "record.h"

namespace qtrace {
namespace {

// Every command's index in the entry table.
enum Command : size_t {
#define QDA_COMMAND(family, command, ...) k_##command,
#include "commands.def"
  kCommandCount
};

const char *const kEntryNames[] = {
#define QDA_COMMAND(family, command, ...) "qda7720_" #command,
#include "commands.def"
};

// The status of a call whose driver entry point could not be found: the
// standard status for a library that could not be loaded.
constexpr qda_status_t kNoDriver = static_cast<qda_status_t>(0xBFFF009EU);

using Clock = std::chrono::steady_clock;

struct State {
  void *entries[kCommandCount] = {};
  std::FILE *trace = nullptr;  // NULL: calls go untraced
  long long array_max = 16;
  Clock::time_point first_call;
};

State state;
std::atomic<bool> started{false};
std::atomic<int> next_thread{1};
std::atomic<bool> missing_reported{false};

void warn(const std::string &what) { std::fprintf(stderr, "qda7720 trace: %s\n", what.c_str()); }

long long array_max_setting() {
  const char *v = std::getenv("QDA7720_TRACE_ARRAY_MAX");
  if (!v || !*v) return 16;
  if (!std::strcmp(v, "all")) return kAllValues;
  char *end = nullptr;
  errno = 0;
  long long n = std::strtoll(v, &end, 10);
  if (*end || errno || n < 0) {
    warn(std::string("QDA7720_TRACE_ARRAY_MAX=") + v + " is neither a count nor 'all': 16 values are kept");
    return 16;
  }
  return n;
}

void start() {
  state.first_call = Clock::now();
  std::string error;
  if (!load_driver(kEntryNames, state.entries, kCommandCount, &error))
    warn(error + "; every call returns " + std::to_string(kNoDriver));
  const char *path = std::getenv("QDA7720_TRACE");
  if (path && *path) {
    state.array_max = array_max_setting();
    state.trace = open_trace_file(path, &error);
    if (!state.trace)
      warn("cannot open the trace file " + std::string(path) + ": " + error + "; calls go on untraced");
  }
  started.store(true, std::memory_order_release);
}

inline const State &ready() {
  if (!started.load(std::memory_order_acquire)) run_once(start);
  return state;
}

qda_status_t missing(const char *command) {
  if (!missing_reported.exchange(true))
    warn(std::string("the driver has no entry point qda7720_") + command + "; such calls return " +
         std::to_string(kNoDriver));
  return kNoDriver;
}

int thread_number() {
  thread_local int number = 0;
  if (number == 0) number = next_thread.fetch_add(1);
  return number;
}

// A thread's line and the inputs of its call in progress, kept from call
// to call so that a line costs no allocation. A buffer that a very long
// line (every value of a large array) grew is given back afterwards.
struct Buffers {
  std::string inputs;
  std::string line;
};
constexpr size_t kKeptCapacity = size_t{1} << 20;

// Set when the thread's buffers are destroyed at its end: a call made later
// still (from another destructor or an exit handler) uses buffers of its own.
thread_local bool buffers_gone = false;
struct ThreadBuffers {
  Buffers buffers;
  ~ThreadBuffers() { buffers_gone = true; }
};

Buffers *thread_buffers() {
  if (buffers_gone) return nullptr;
  thread_local ThreadBuffers b;
  return &b.buffers;
}

void release_large(std::string &s) {
  if (s.capacity() > kKeptCapacity) std::string().swap(s);
}

// The whole line in one write, flushed at once.
void write_line(const std::string &line) {
  LineLock hold;
  if (std::fwrite(line.data(), 1, line.size(), state.trace) == line.size()) std::fflush(state.trace);
}

// One traced call: called with the entry point's arguments. The inputs
// are written into the thread's buffer before the call, the line around
// them after it.
template <typename Fn, size_t N, typename Lengths>
struct Traced {
  const char *command;
  Fn fn;
  const Argument (&args)[N];
  Lengths lengths;

  template <typename... A>
  qda_status_t operator()(A... a) const {
    const auto t = std::make_tuple(a...);
    const std::array<long long, N> len = lengths(a...);
    const long long max = state.array_max;
    Buffers own;
    Buffers *mine = thread_buffers();
    Buffers &b = mine ? *mine : own;
    bool recording = true;
    try {
      b.inputs.clear();
      LineFields inputs(b.inputs);
      put_inputs(inputs, args, t, len, max, std::make_index_sequence<N>());
    } catch (...) {
      recording = false;  // out of memory: this call goes untraced
    }
    const Clock::time_point begin = Clock::now();
    const qda_status_t status = fn ? fn(a...) : missing(command);
    const Clock::time_point end = Clock::now();
    if (!recording) return status;
    try {
      std::string &line = b.line;
      line.clear();
      line += "{\"time\":";
      append_real(line, std::chrono::duration<double>(begin - state.first_call).count());
      line += ",\"thread\":";
      append_number(line, thread_number());
      line += ",\"command\":\"";
      line += command;
      line += "\",\"inputs\":{";
      line += b.inputs;
      line += "},\"outputs\":{";
      LineFields outputs(line);
      put_outputs(outputs, args, t, len, max, std::make_index_sequence<N>());
      line += "},\"status\":";
      append_number(line, status);
      line += ",\"duration_us\":";
      append_real(line, std::chrono::duration<double, std::micro>(end - begin).count());
      line += "}\n";
      write_line(line);
    } catch (...) {
      // Out of memory while writing: this line is lost, the call is not.
    }
    release_large(b.inputs);
    release_large(b.line);
    return status;
  }
};

template <typename Fn, size_t N, typename Lengths>
Traced<Fn, N, Lengths> traced(const char *command, Fn fn, const Argument (&args)[N], Lengths lengths) {
  return {command, fn, args, lengths};
}

}  // namespace
}  // namespace qtrace

extern "C" {

#define QDA_COMMAND(family, command, ...)                                                       \
  QDA_API qda_status_t QDA_CALL qda7720_##command QDA_PARAMS_##family {                         \
    const qtrace::State &s = qtrace::ready();                                                   \
    const auto fn = reinterpret_cast<qda_##family##_fn>(s.entries[qtrace::k_##command]);        \
    if (!s.trace) return fn ? fn QDA_ARGS_##family : qtrace::missing(#command);                 \
    return qtrace::traced(#command, fn, qtrace::kArguments_##family, &qtrace::lengths_##family) \
        QDA_ARGS_##family;                                                                      \
  }
#include "commands.def"

}  // extern "C"
