// libFuzzer harness of the simulated module's rack file reader: each input
// is a rack file, either its raw bytes (first byte odd) or a file put
// together from the sections and keys the reader knows (every key, the
// speed profile and the shaft-locked orders included) with values that are
// mostly near what they take and otherwise any text.
//
// After every input:
//   - reading the rack either succeeds, or fails with ERR_CONFIG and a
//     reason that names the file (followed by " line N: " or ": ", or that
//     the file cannot be read), never anything else;
//   - a rack read has at least one module, and every module's shaft is
//     consistent: its angle grows with time, and the time at which the
//     angle reaches a value gives that angle back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "config.h"
#include "rack.h"
#include "shaft.h"
#include "status.h"

namespace {

std::string g_path;

[[noreturn]] void finding(const std::string &what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

const char *const kKeys[] = {"state",  "model",    "serial",   "inputs",   "sources", "tachs",   "rpm",
                             "rom_id", "rom_date", "hw_id",    "hw_date",  "orders",  "command", "channel",
                             "call",   "status",   "group_id", "delay_ms", "pace"};

const char *const kSections[] = {"rack", "module", "source", "input", "fault"};

std::string number(FuzzedDataProvider &in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::to_string(in.ConsumeIntegralInRange(-3, 300));
    case 1: return std::to_string(in.ConsumeIntegral<int64_t>());
    case 2: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%.17g", in.ConsumeFloatingPoint<double>());
      return buf;
    }
    case 3: {
      char buf[24];
      std::snprintf(buf, sizeof buf, "0x%x", in.ConsumeIntegral<uint32_t>());
      return buf;
    }
    case 4: return in.PickValueInArray({"nan", "inf", "-inf", "1e-307", "1e308", "0", "5", "200000", "4.9"});
    case 5: return std::to_string(in.ConsumeFloatingPointInRange(0.0, 10000.0));
    case 6: return in.PickValueInArray({"", " ", "-", "0x", "1.5.2", "08", "010"});
    default: return in.ConsumeRandomLengthString(12);
  }
}

std::string value_of(FuzzedDataProvider &in, const std::string &key) {
  if (key == "rpm" && in.ConsumeBool()) {
    // A ramp: FROM, TO, SECONDS, sometimes a field too many or too few.
    int fields = in.ConsumeIntegralInRange(1, 4);
    std::string v;
    for (int i = 0; i < fields; ++i)
      v += (i ? in.PickValueInArray({",", ", ", ",,", " , "}) : "") + number(in);
    return v;
  }
  if (key == "orders") {
    int pairs = in.ConsumeIntegralInRange(0, 70);
    std::string v;
    for (int i = 0; i < pairs; ++i) {
      if (i) v += in.PickValueInArray({",", ", ", ";", " "});
      v += number(in) + in.PickValueInArray({" ", "\t", "", "  "}) + number(in);
    }
    return v;
  }
  if (key == "pace" && in.ConsumeBool())
    return in.PickValueInArray({"immediate", "realtime", "Realtime", ""});
  if (key == "command" && in.ConsumeBool())
    return in.PickValueInArray({"init", "setSpan", "srcProgRomImage", "readFloat64Data", "close", "bogus"});
  return number(in);
}

std::string header(FuzzedDataProvider &in) {
  std::string kind = in.PickValueInArray(kSections);
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return kind == "rack" ? kind : kind + " 8" + (kind == "source" || kind == "input" ? ".1" : "");
    case 1: return kind + " " + number(in) + "." + number(in);
    case 2: return kind + " " + number(in);
    default: return in.ConsumeRandomLengthString(16);
  }
}

std::string structured(FuzzedDataProvider &in) {
  std::string text;
  int lines = in.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1: text += "[" + header(in) + (in.ConsumeIntegralInRange(0, 15) ? "]" : "") + "\n"; break;
      case 2: text += "; " + in.ConsumeRandomLengthString(30) + "\n"; break;
      case 3: text += in.ConsumeRandomLengthString(40) + "\n"; break;
      default: {
        std::string key = in.PickValueInArray(kKeys);
        text += (in.ConsumeIntegralInRange(0, 7) ? "" : " ") + key +
                in.PickValueInArray({" = ", "=", ": ", " "}) + value_of(in, key) +
                in.PickValueInArray({"\n", "\r\n", " ; note\n", "\n  , 3 0.1\n"});
      }
    }
  }
  return text;
}

void check_shaft(const sim::Module &m) {
  const sim::Shaft shaft(m.cfg);
  double last = -1;
  for (double t : {0.0, 0.001, 0.5, 1.0, 7.25, 100.0, 5000.0, 1e5}) {
    double r = shaft.revs(t);
    if (!std::isfinite(r) || r < last) finding("the shaft angle does not grow with time");
    last = r;
    if (shaft.speed(t) > 0) {
      double back = shaft.time_of(r);
      if (!(std::fabs(back - t) <= 1e-6 * std::max(1.0, t)))
        finding("time_of(revs(t)) is not t for t = " + std::to_string(t));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/qda_rack_fuzz_XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_path = std::string(dir) + "/rack.ini";
  setenv("QDA7720_SIM_CONFIG", g_path.c_str(), 1);
  unsetenv("QDA7720_SIM_STATE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string text;
  if (size > 0 && (data[0] & 1)) {
    text.assign(reinterpret_cast<const char *>(data) + 1, size - 1);
  } else {
    in.ConsumeIntegral<uint8_t>();
    text = structured(in);
  }
  FILE *f = std::fopen(g_path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  sim::Rack &rack = sim::rack();
  qda_status_t st = sim::load_rack(rack);
  if (st == sim::kOk) {
    if (rack.addresses().empty()) finding("a rack without modules");
    for (int la : rack.addresses()) check_shaft(*rack.module_at(la));
  } else if (st == sim::kErrConfig) {
    const std::string &why = sim::config_error_text();
    bool names_file =
        why.compare(0, g_path.size(), g_path) == 0 &&
        (why.compare(g_path.size(), 6, " line ") == 0 || why.compare(g_path.size(), 2, ": ") == 0);
    bool state_file = why.compare(0, 11, "state file ") == 0;
    if (!names_file && !state_file) finding("a configuration error that names no file and line: " + why);
  } else {
    finding("reading a rack returned " + std::to_string(st));
  }
  rack.unload();
  return 0;
}
