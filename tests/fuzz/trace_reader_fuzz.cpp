// The trace reader of qdatrace on any bytes: the reader, the summary and the
// rebuilding of every call for a replay (without calling a driver). A
// trace is a file users send, so any bytes must give either calls or one
// message naming a line, never a crash. Required after every input:
//
// - read_trace succeeds, or fails with a message "line N: ..." (or "read
//   error after line N") where N is a line of the input;
// - the summary of what was read is printed (into a string) without fault;
// - every call either rebuilds or counts as a divergence with a reason, and
//   nothing is called.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "reader.h"
#include "replay.h"
#include "summary.h"

namespace {

[[noreturn]] void finding(const std::string &what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

size_t line_count(const uint8_t *data, size_t size) {
  size_t lines = size > 0 && data[size - 1] != '\n' ? 1 : 0;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
  std::vector<qtrace::Call> calls;
  std::string error;
  if (!qtrace::read_trace(in, &calls, &error)) {
    unsigned long line = 0;
    if (std::sscanf(error.c_str(), "line %lu: ", &line) != 1 || line == 0 || line > line_count(data, size))
      finding("a refused trace's message names no line of the input: " + error);
    return 0;
  }
  for (const qtrace::Call &c : calls)
    if (c.line == 0 || c.line > line_count(data, size)) finding("a call with line " + std::to_string(c.line));
  std::ostringstream summary;
  qtrace::print_summary(summary, calls);
  if (summary.str().find("Calls per command:") == std::string::npos) finding("a summary without its table");
  std::ostringstream divergences;
  qtrace::ReplayOptions options;
  options.shown = static_cast<size_t>(-1);
  const qtrace::ReplayResult r = qtrace::replay(calls, qtrace::Driver{nullptr}, options, divergences);
  if (r.replayed != 0) finding("a call was made without a driver");
  // Each call that did not rebuild printed its line and a reason.
  size_t reasons = 0;
  for (size_t p = 0; (p = divergences.str().find("cannot be replayed: ", p)) != std::string::npos; ++p)
    ++reasons;
  if (reasons != r.divergences) finding("a divergence without its reason");
  return 0;
}
