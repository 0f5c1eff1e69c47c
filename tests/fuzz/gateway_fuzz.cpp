// libFuzzer harness of the plug-in: drives mexFunction on the MEX test host
// with sequences of calls built from the fuzzer's bytes, against whichever
// driver the program is linked with (the simulated module, or the
// adversarial driver of adversary_driver.cpp).
//
// Each input is a short sequence of calls. A call's command name is one of
// the driver's commands, a gateway option, a near miss of either, or any
// text or array; its output and input counts are mostly the family's own;
// each input follows the family's declared kind most of the time (a live
// session, a channel id, a constant name, a count, a vector of any numeric
// class) and is otherwise any array: empty, 3-D, complex, sparse, NaN and
// infinities, huge values, int64 extremes, char matrices, cells, structs.
//
// After every call:
//   - an error is one of the gateway's fixed texts (or the host's own
//     out-of-memory error when a call asked for more than the host hands
//     out), raised through the host's error function;
//   - every block the gateway took from mxCalloc has been freed, exactly once
//     (a block freed twice or not at all ends the run), and after a call that
//     returned, the temporary list is empty;
//   - the outputs are no more than asked for, and the first is the int32
//     1x1 status when a command was served.
// Any other exception, a sanitizer report or a crash is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// The temporary list lives in call.h where the gateway's faults carry
// identifiers (faults.def), in gateway.h before.
#if __has_include("faults.def")
#define QDA_FUZZ_FAULT_IDS 1
#include "call.h"
#else
#define QDA_FUZZ_FAULT_IDS 0
#include "gateway.h"
#endif
#include "host.h"
#include "qda7720.h"

namespace {

// ---- what the command list declares ------------------------------------------

enum InputKind { kSession, kInt, kReal, kCount, kLength, kIntVec, kRealVec, kResource, kText };

struct CommandShape {
  const char *name;
  int outputs;  // counting the status
  std::vector<InputKind> inputs;
};

#define OUT_INT32(name) +1
#define OUT_INT16(name) +1
#define OUT_UINT32(name) +1
#define OUT_DOUBLE(name) +1
#define OUT_TEXT(name) +1
#define OUT_COLUMN(cls, name, rows) +1
#define NO_OUTPUTS
#define IN_SESSION(name) kSession,
#define IN_INT(name) kInt,
#define IN_REAL(name) kReal,
#define IN_COUNT(name) kCount,
#define IN_LENGTH(name) kLength,
#define IN_INTVEC(name) kIntVec,
#define IN_REALVEC(name) kRealVec,
#define IN_RESOURCE(name) kResource,
#define IN_TEXT(name) kText,
#define LENGTH_OF(name, vector)
// commands.def undefines every one of these macros at its end.
#define QDA_FAMILY(family, params, args, outputs, inputs, ...) \
  const int kOutputs_##family = 1 outputs;                     \
  const std::vector<InputKind> kInputs_##family = {inputs};
#include "commands.def"
#define QDA_COMMAND(family, command, ...) {#command, kOutputs_##family, kInputs_##family},
const std::vector<CommandShape> kCommands = {
#include "commands.def"
};

// The gateway options with their forms: value given (no output) or read.
const std::vector<CommandShape> kOptions = {
    {"-reset", 0, {}},
    {"-charBufLen", 0, {kCount}},
    {"-intBufLen", 0, {kCount}},
    {"-realBufLen", 0, {kCount}},
    {"-charBufLen", 1, {}},
    {"-intBufLen", 1, {}},
    {"-realBufLen", 1, {}},
    {"-constant", 1, {kText}},
    {"-lock", 0, {}},
    {"-unlock", 0, {}},
};

const char *const kConstantNames[] = {
#define QDA_CONSTANT(name, value) #name,
#include "constants.def"
};

// The faults the gateway ends a call with: identifier and fixed text. A
// fault that no call can reach (all 20 temporary slots in use: no call
// registers more than 8 blocks) is a finding too.
struct FixedFault {
  const char *id;
  const char *text;
};
#if QDA_FUZZ_FAULT_IDS
const FixedFault kFixedFaults[] = {
#define QDA_FAULT(name, text) {"qda7720:" #name, text},
#include "faults.def"
};
#else
const FixedFault kFixedFaults[] = {
    {"", "All calls require at least one input.\n"},
    {"", "First argument must be a string.\n"},
    {"", "Could not convert string data.\n"},
    {"", "Incorrect number of parameters.\n"},
    {"", "Name not a valid call.\n"},
    {"", "Invalid matrix class.\n"},
    {"", "Complex data not allowed.\n"},
    {"", "Multi-dimensional data not allowed.\n"},
    {"", "Scalar data expected.\n"},
    {"", "Vector data expected.\n"},
    {"", "Failed to convert resource string.\n"},
    {"", "Constant lookup failure.\n"},
    {"", "String data expected.\n"},
    {"", "Data must be a single string.\n"},
    {"", "Failed to convert string.\n"},
    {"", "Wrong number of arguments.\n"},
    {"", "String argument expected.\n"},
    {"", "Length must be greater than 0.\n"},
    {"", "Negative size not allowed.\n"},
    {"", "Vector shorter than its count.\n"},
};
#endif
const char *const kUnreachableText = "Too many temporary blocks.\n";

// Whether an error is one of the fixed faults; where faults carry
// identifiers, with the identifier that belongs to its text.
bool isFixedFault(const host::MexError &e) {
  if (std::string(e.what()) == kUnreachableText) return false;
  for (const FixedFault &f : kFixedFaults) {
    if (e.what() != std::string(f.text)) continue;
#if QDA_FUZZ_FAULT_IDS
    return e.id == f.id;
#else
    return true;
#endif
  }
  return false;
}

// The largest block or array the host hands out: a call asking for more ends
// with the host's out-of-memory error, as in a real host.
constexpr size_t kHostMemory = size_t{64} << 20;

// The harness's own messages go to the standard error the run started with,
// also when libFuzzer silences the driver's (-close_fd_mask=2: the simulated
// module prints what displayState and the trace level ask for).
FILE *g_report = stderr;

[[noreturn]] void finding(const std::string &what) {
  std::fprintf(g_report, "FINDING: %s\n", what.c_str());
  std::fflush(g_report);
  std::abort();
}

// ---- building inputs -----------------------------------------------------------

using host::Array;

const mxClassID kNumericClasses[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,
                                     mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS,
                                     mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS};
const mxClassID kOtherClasses[] = {mxCELL_CLASS, mxSTRUCT_CLASS, mxFUNCTION_CLASS, mxOBJECT_CLASS,
                                   mxUNKNOWN_CLASS};

// The extreme values each class can hold, as doubles that convert exactly.
std::vector<double> extremesOf(mxClassID c) {
  switch (c) {
    case mxINT8_CLASS: return {-128, 127};
    case mxUINT8_CLASS: return {0, 255};
    case mxINT16_CLASS: return {-32768, 32767};
    case mxUINT16_CLASS: return {0, 65535};
    case mxINT32_CLASS: return {-2147483648.0, 2147483647.0};
    case mxUINT32_CLASS: return {0, 4294967295.0};
    // The largest doubles below 2^63 and 2^64.
    case mxINT64_CLASS: return {-9223372036854775808.0, 9223372036854774784.0};
    case mxUINT64_CLASS: return {0, 18446744073709549568.0};
    case mxLOGICAL_CLASS: return {0, 1};
    default: return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  }
}

class Generator {
 public:
  explicit Generator(FuzzedDataProvider &in) : in_(in) {}

  // A double from a small set of interesting values, a small integer, or
  // any bit pattern.
  double anyDouble() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    static const double special[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 2.9, -2.9,                                        // small
        2147483647.0, 2147483648.0, -2147483649.0, 4294967295.0, 4294967296.0, 3e9,  // 32-bit edges
        1e18, 9.3e18, -9.3e18, 1e300, -1e300, 5e-324, inf, -inf, nan};               // beyond
    // clang-format on
    switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: return special[in_.ConsumeIntegralInRange<size_t>(0, std::size(special) - 1)];
      case 1: return in_.ConsumeIntegralInRange<int>(-20, 300);
      case 2: return static_cast<double>(in_.ConsumeIntegral<int32_t>());
      default: {
        uint64_t bits = in_.ConsumeIntegral<uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
    }
  }

  // A value the class can hold.
  double valueFor(mxClassID c) {
    if (c == mxDOUBLE_CLASS) return anyDouble();
    if (c == mxSINGLE_CLASS) {
      double d = anyDouble();
      if (std::isfinite(d) && std::fabs(d) > 3.0e38) d = std::copysign(3.0e38, d);
      return d;
    }
    std::vector<double> ends = extremesOf(c);
    switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: return ends[in_.ConsumeBool() ? 1 : 0];
      case 1: return std::clamp<double>(in_.ConsumeIntegralInRange<int>(-3, 300), ends[0], ends[1]);
      default: {
        double d = static_cast<double>(in_.ConsumeIntegral<int64_t>());
        return std::clamp(std::trunc(d), ends[0], ends[1]);
      }
    }
  }

  std::vector<size_t> anyDims() {
    switch (in_.ConsumeIntegralInRange<int>(0, 9)) {
      case 0: return {0, 0};
      case 1: return {1, 0};
      case 2: return {0, 1};
      case 3: return {1, 1};
      case 4: return {1, in_.ConsumeIntegralInRange<size_t>(2, 40)};
      case 5: return {in_.ConsumeIntegralInRange<size_t>(2, 40), 1};
      case 6: return {in_.ConsumeIntegralInRange<size_t>(2, 6), in_.ConsumeIntegralInRange<size_t>(2, 6)};
      case 7: return {1, 1, in_.ConsumeIntegralInRange<size_t>(2, 3)};
      case 8:
        return {in_.ConsumeIntegralInRange<size_t>(0, 3), in_.ConsumeIntegralInRange<size_t>(0, 3),
                in_.ConsumeIntegralInRange<size_t>(0, 3)};
      default: return {1, in_.ConsumeIntegralInRange<size_t>(41, 20000)};
    }
  }

  Array numericArray(mxClassID c, std::vector<size_t> dims, bool complex = false) {
    size_t n = 1;
    for (size_t d : dims) n *= d;
    std::vector<double> values;
    size_t given = std::min<size_t>(n, 64);
    for (size_t i = 0; i < given; ++i) values.push_back(valueFor(c));
    // The rest repeats the first values, so that long arrays cost little
    // fuzzer input.
    for (size_t i = given; i < n; ++i) values.push_back(values[i % given]);
    return host::numeric(c, std::move(dims), values, complex);
  }

  std::string anyText(size_t maxLength = 80) { return in_.ConsumeRandomLengthString(maxLength); }

  // Any array of any class and shape.
  Array anyArray() {
    switch (in_.ConsumeIntegralInRange<int>(0, 9)) {
      case 0: return host::text(anyText());
      case 1:
        return host::charMatrix(in_.ConsumeIntegralInRange<size_t>(0, 4),
                                in_.ConsumeIntegralInRange<size_t>(0, 70));
      case 2: return host::numeric(mxCHAR_CLASS, anyDims(), {});
      case 3:
        return host::ofClass(
            kOtherClasses[in_.ConsumeIntegralInRange<size_t>(0, std::size(kOtherClasses) - 1)]);
      case 4: return host::sparse(anyDouble());
      case 5: return numericArray(anyNumericClass(), anyDims(), true);
      default: return numericArray(anyNumericClass(), anyDims());
    }
  }

  mxClassID anyNumericClass() {
    return kNumericClasses[in_.ConsumeIntegralInRange<size_t>(0, std::size(kNumericClasses) - 1)];
  }

  Array scalarOf(double v, mxClassID c = mxDOUBLE_CLASS) { return host::scalar(v, c); }

  std::string constantName() {
    std::string name = kConstantNames[in_.ConsumeIntegralInRange<size_t>(0, std::size(kConstantNames) - 1)];
    if (in_.ConsumeIntegralInRange<int>(0, 7) == 0) name = nearMiss(name);
    return name;
  }

  // The name with one small change: case, a character dropped, added or
  // replaced, a blank, a dash, a NUL, or grown to the name buffer's limit.
  std::string nearMiss(std::string name) {
    size_t at = name.empty() ? 0 : in_.ConsumeIntegralInRange<size_t>(0, name.size() - 1);
    switch (in_.ConsumeIntegralInRange<int>(0, 9)) {
      case 0:
        if (!name.empty()) name[at] = static_cast<char>(name[at] ^ 0x20);
        break;
      case 1:
        if (!name.empty()) name.erase(at, 1);
        break;
      case 2: name.insert(at, 1, static_cast<char>(in_.ConsumeIntegral<uint8_t>())); break;
      case 3:
        if (!name.empty()) name[at] = static_cast<char>(in_.ConsumeIntegral<uint8_t>());
        break;
      case 4: name += ' '; break;
      case 5: name = "-" + name; break;
      case 6: name.insert(at, 1, '\0'); break;
      case 7: name.resize(63, 'x'); break;
      case 8: name.resize(64, 'x'); break;
      default: name = name.substr(0, at); break;
    }
    return name;
  }

  FuzzedDataProvider &in_;
};

// ---- the run ---------------------------------------------------------------------

struct State {
  std::vector<uint32_t> sessions;  // opened by this input, closed at its end
  uint64_t calls = 0;              // gateway calls made, over the whole run
  uint64_t errors = 0;             // of which ended with an error
};
State g_state;

const char *const kResources[] = {"VXI0::8::INSTR",   "vxi0::8::instr", "VXI0::9::INSTR",
                                  "VXI0::8,9::INSTR", "VXI0::0::INSTR", "VXI0::255::INSTR",
                                  "GPIB0::8::INSTR",  "VXI0::8",        ""};

Array inputOfKind(Generator &g, InputKind kind) {
  FuzzedDataProvider &in = g.in_;
  // One input in eight is any array at all, whatever the position.
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return g.anyArray();
  switch (kind) {
    case kSession: {
      int pick = in.ConsumeIntegralInRange<int>(0, 7);
      if (pick < 6 && !g_state.sessions.empty())
        return g.scalarOf(g_state.sessions[in.ConsumeIntegralInRange<size_t>(0, g_state.sessions.size() - 1)],
                          in.ConsumeBool() ? mxUINT32_CLASS : mxDOUBLE_CLASS);
      return g.scalarOf(in.ConsumeIntegral<uint32_t>(), mxUINT32_CLASS);
    }
    case kInt: {
      static const double ids[] = {1, 2, 16, 17, 4097, 4098, 4099, 8193, 8194, -1, -2, -3, 0};
      switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: return g.scalarOf(ids[in.ConsumeIntegralInRange<size_t>(0, std::size(ids) - 1)]);
        case 1: return host::text(g.constantName());
        case 2: {
          mxClassID c = g.anyNumericClass();
          return g.scalarOf(g.valueFor(c), c);
        }
        default: return g.scalarOf(g.anyDouble());
      }
    }
    case kReal:
      if (in.ConsumeIntegralInRange<int>(0, 3) == 0) return host::text(g.constantName());
      return g.scalarOf(g.anyDouble());
    case kCount:
    case kLength: {
      switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: return g.scalarOf(g.anyDouble());
        case 1: return g.scalarOf(-in.ConsumeIntegralInRange<int>(1, 3));
        case 2: return host::text(g.constantName());
        default: return g.scalarOf(in.ConsumeIntegralInRange<int>(0, 300));
      }
    }
    case kIntVec:
    case kRealVec: {
      mxClassID c =
          in.ConsumeBool() ? (kind == kIntVec ? mxINT32_CLASS : mxDOUBLE_CLASS) : g.anyNumericClass();
      size_t n = in.ConsumeIntegralInRange<size_t>(0, 40);
      if (in.ConsumeIntegralInRange<int>(0, 15) == 0) n = in.ConsumeIntegralInRange<size_t>(41, 10000);
      std::vector<size_t> dims = in.ConsumeBool() ? std::vector<size_t>{1, n} : std::vector<size_t>{n, 1};
      return g.numericArray(c, dims);
    }
    case kResource: {
      if (in.ConsumeIntegralInRange<int>(0, 3) != 0)
        return host::text(kResources[in.ConsumeIntegralInRange<size_t>(0, std::size(kResources) - 1)]);
      return host::text(g.anyText());
    }
    case kText:
    default:
      switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return host::text(g.constantName());
        case 1: return host::text("/nonexistent/qda7720.bin");
        default: return host::text(g.anyText());
      }
  }
}

// Checks what a call left behind. `served` is true when the call returned.
void checkAfterCall(const std::string &name, int nlhs, const host::CallResult *result) {
  // Every mxCalloc block is gone: freed once by the gateway, or released
  // by the host at an error (host::mxFree refuses a second free).
  if (host::liveBlocks() != 0) finding("blocks left after '" + name + "'");
  if (result != nullptr) {
    if (tempAllocList.count != 0) finding("temporary list not empty after '" + name + "'");
    if (result->outputs.size() > static_cast<size_t>(std::max(nlhs, 1)))
      finding("more outputs than asked for by '" + name + "'");
  }
  host::resetBlocks();
}

void callGateway(int nlhs, const std::vector<Array> &inputs, bool isCommand, const std::string &name) {
  std::vector<const mxArray *> prhs;
  for (const Array &a : inputs) prhs.push_back(a.get());
  // A long run shows its progress in calls, every 2^20 of them.
  if ((++g_state.calls & 0xFFFFF) == 0)
    std::fprintf(g_report, "gateway calls so far: %llu\n", static_cast<unsigned long long>(g_state.calls));
  try {
    host::CallResult result = host::call(nlhs, prhs);
    checkAfterCall(name, nlhs, &result);
    if (isCommand && !result.outputs.empty()) {
      const mxArray *status = result.outputs[0].get();
      if (mxGetClassID(status) != mxINT32_CLASS || mxGetM(status) != 1 || mxGetN(status) != 1)
        finding("first output of '" + name + "' is not an int32 1x1 status");
    }
    // Sessions opened by this input are closed at its end.
    if (isCommand && name.compare(0, 4, "init") == 0 && result.outputs.size() >= 2 &&
        mxGetClassID(result.outputs[0].get()) == mxINT32_CLASS &&
        mxGetClassID(result.outputs[1].get()) == mxUINT32_CLASS &&
        *static_cast<int32_t *>(mxGetData(result.outputs[0].get())) == 0)
      g_state.sessions.push_back(*static_cast<uint32_t *>(mxGetData(result.outputs[1].get())));
  } catch (const host::OutOfMemory &) {
    ++g_state.errors;
    checkAfterCall(name, nlhs, nullptr);
  } catch (const host::MexError &e) {
    ++g_state.errors;
    if (!isFixedFault(e)) {
      std::string id;
#if QDA_FUZZ_FAULT_IDS
      id = e.id + ": ";
#endif
      finding("'" + name + "' raised \"" + id + e.what() + "\", not a fixed fault");
    }
    checkAfterCall(name, nlhs, nullptr);
  } catch (const std::exception &e) {
    finding("'" + name + "' threw " + e.what());
  }
}

// One call built from the input.
void oneCall(Generator &g) {
  FuzzedDataProvider &in = g.in_;
  const CommandShape *shape = nullptr;
  std::string name;
  int pick = in.ConsumeIntegralInRange<int>(0, 15);
  if (pick < 11) {
    shape = &kCommands[in.ConsumeIntegralInRange<size_t>(0, kCommands.size() - 1)];
    name = shape->name;
  } else if (pick < 13) {
    shape = &kOptions[in.ConsumeIntegralInRange<size_t>(0, kOptions.size() - 1)];
    name = shape->name;
  } else if (pick < 15) {
    const CommandShape &base = kCommands[in.ConsumeIntegralInRange<size_t>(0, kCommands.size() - 1)];
    name = g.nearMiss(base.name);
  } else {
    name = g.anyText(70);
  }

  int nlhs = shape != nullptr ? shape->outputs : 1;
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) nlhs = in.ConsumeIntegralInRange<int>(0, 8);

  std::vector<Array> inputs;
  // The name: text mostly, sometimes a char matrix or any array.
  switch (in.ConsumeIntegralInRange<int>(0, 31)) {
    case 0: inputs.push_back(g.anyArray()); break;
    case 1: inputs.push_back(host::charMatrix(2, name.size() / 2 + 1)); break;
    case 2: break;  // no input at all
    default: inputs.push_back(host::text(name)); break;
  }
  if (!inputs.empty()) {
    if (shape != nullptr && in.ConsumeIntegralInRange<int>(0, 15) != 0) {
      for (InputKind kind : shape->inputs) inputs.push_back(inputOfKind(g, kind));
    } else {
      int extra = in.ConsumeIntegralInRange<int>(0, 9);
      for (int i = 0; i < extra; ++i) inputs.push_back(g.anyArray());
    }
  }
  callGateway(nlhs, inputs, shape != nullptr && name[0] != '-', name);
}

void callByName(int nlhs, const char *name, std::vector<Array> rest) {
  std::vector<Array> inputs;
  inputs.push_back(host::text(name));
  for (Array &a : rest) inputs.push_back(std::move(a));
  callGateway(nlhs, inputs, name[0] != '-', name);
}

void reportTotals() {
  std::fprintf(g_report, "gateway calls: %llu (%llu ended with an error)\n",
               static_cast<unsigned long long>(g_state.calls),
               static_cast<unsigned long long>(g_state.errors));
}

}  // namespace

// Hooks of the adversarial driver (adversary_driver.cpp); the simulator
// build gets these empty definitions.
extern "C" __attribute__((weak)) void qda_fuzz_adversary_seed(uint64_t) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  int report = dup(2);
  if (report >= 0) g_report = fdopen(report, "w");
  if (g_report == nullptr) g_report = stderr;
  std::setvbuf(g_report, nullptr, _IOLBF, BUFSIZ);  // each line as it is written
  host::setAllocationLimit(kHostMemory);
  std::atexit(reportTotals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  Generator g(in);
  qda_fuzz_adversary_seed(in.ConsumeIntegral<uint64_t>());

  // A fresh start: default settings and one open session.
  callByName(0, "-reset", {});
  callByName(2, "init", [] {
    std::vector<Array> v;
    v.push_back(host::text("VXI0::8::INSTR"));
    v.push_back(host::scalar(1));
    v.push_back(host::scalar(1));
    return v;
  }());

  int calls = in.ConsumeIntegralInRange<int>(1, 24);
  for (int i = 0; i < calls && in.remaining_bytes() > 0; ++i) oneCall(g);

  for (uint32_t session : g_state.sessions) {
    std::vector<Array> v;
    v.push_back(host::scalar(session, mxUINT32_CLASS));
    callByName(1, "close", std::move(v));
  }
  g_state.sessions.clear();
  return 0;
}
