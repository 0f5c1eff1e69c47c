/*
 * Builds a plain-text report of a parsed trace. print_summary first makes one pass over the calls
 * to tally each command, the distinct threads and the latest end time, then prints four sections.
 * driver_texts separately collects the driver's message for each status, so each failing call can
 * show that text.
 */
#include "summary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace qtrace {

namespace {

// Output longer than 511 characters is cut short, because vsnprintf never writes past the buffer.
std::string format(const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

struct PerCommand {
  size_t calls = 0;
  size_t failed = 0;
  double total_us = 0;
  double max_us = 0;
};

// The driver's text for each status, from the error_message calls the
// traced program made.
std::map<int32_t, std::string> driver_texts(const std::vector<Call> &calls) {
  std::map<int32_t, std::string> texts;
  for (const Call &c : calls) {
    // Only successful error_message calls supply text; a later call for the same status replaces
    // an earlier one.
    if (c.command != "error_message" || c.status != 0) continue;
    auto status = c.inputs.find("errorStatus");
    auto message = c.outputs.find("message");
    if (status == c.inputs.end() || message == c.outputs.end() || !status->is_number_integer() ||
        !message->is_string())
      continue;
    const long long s = status->get<long long>();
    // Checked before narrowing, so an out-of-range status is skipped rather than wrapped onto
    // another status.
    if (s < INT32_MIN || s > INT32_MAX) continue;
    std::string bytes;
    if (text_bytes(message->get<std::string>(), &bytes)) texts[static_cast<int32_t>(s)] = bytes;
  }
  return texts;
}

}  // namespace

void print_summary(std::ostream &out, const std::vector<Call> &calls) {
  std::map<std::string, PerCommand> per;
  std::set<long long> threads;
  double last = 0;
  for (const Call &c : calls) {
    PerCommand &p = per[c.command];
    ++p.calls;
    // Only negative statuses count as failures; positive ones count as successes.
    if (c.status < 0) ++p.failed;
    p.total_us += c.duration_us;
    p.max_us = std::max(p.max_us, c.duration_us);
    threads.insert(c.thread);
    // time is in seconds and duration_us in microseconds, hence the 1e6: time 2.0 with 500 us ends
    // at 2.0005.
    last = std::max(last, c.time + c.duration_us / 1e6);
  }
  // Adds "s" unless n is 1: "1 call", "0 calls", "3 threads".
  auto counted = [](size_t n, const char *what) { return format("%zu %s%s", n, what, n == 1 ? "" : "s"); };
  out << counted(calls.size(), "call") << ", " << counted(per.size(), "command") << ", "
      << counted(threads.size(), "thread") << format(", %.6f s\n", last);

  out << "\nCalls per command:\n";
  out << format("  %-28s %8s %8s %14s %12s\n", "command", "calls", "failed", "total us", "max us");
  for (const auto &[name, p] : per)
    out << format("  %-28s %8zu %8zu %14.1f %12.1f\n", name.c_str(), p.calls, p.failed, p.total_us, p.max_us);

  out << "\nFailing calls:\n";
  const std::map<int32_t, std::string> texts = driver_texts(calls);
  size_t failing = 0;
  for (const Call &c : calls) {
    if (c.status >= 0) continue;
    ++failing;
    auto text = texts.find(c.status);
    // The status is shown signed and as its unsigned bits, so -1 prints as 0xFFFFFFFF.
    out << format("  line %zu: %s returned %" PRId32 " (0x%08" PRIX32 "): %s\n", c.line, c.command.c_str(),
                  c.status, static_cast<uint32_t>(c.status),
                  text == texts.end() ? "(no error_message text in the trace)" : text->second.c_str());
  }
  if (failing == 0) out << "  none\n";

  out << "\nSlowest calls:\n";
  std::vector<const Call *> slow;
  for (const Call &c : calls) slow.push_back(&c);
  // Stable, so calls of equal duration stay in trace order.
  std::stable_sort(slow.begin(), slow.end(),
                   [](const Call *a, const Call *b) { return a->duration_us > b->duration_us; });
  if (slow.size() > kSlowestShown) slow.resize(kSlowestShown);
  for (const Call *c : slow)
    out << format("  line %zu: %s %.1f us\n", c->line, c->command.c_str(), c->duration_us);
  if (slow.empty()) out << "  none\n";
}

}  // namespace qtrace
