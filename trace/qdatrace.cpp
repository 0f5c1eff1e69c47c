// qdatrace: reads a driver call trace written by the tracing driver library.
//
//   qdatrace summary FILE     calls per command, failing calls, slowest calls
//   qdatrace replay [--tolerance X] [--show N] FILE
//                             replays the calls on the simulated module and
//                             prints the first divergences; exit 0 only when
//                             there are none
//
// Exit status: 0 success (replay: no divergence), 1 divergences, 2 a usage
// fault or a trace that cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "reader.h"
#include "replay.h"
#include "summary.h"

namespace {

int usage() {
  std::cerr << "usage: qdatrace summary FILE\n"
               "       qdatrace replay [--tolerance X] [--show N] FILE\n";
  return 2;
}

bool read_file(const char *path, std::vector<qtrace::Call> *calls) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "qdatrace: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::string error;
  if (!qtrace::read_trace(in, calls, &error)) {
    std::cerr << "qdatrace: " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

bool number_option(const char *text, double *value) {
  char *end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  return *text && !*end && !errno && *value >= 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  if (mode == "summary") {
    if (argc != 3) return usage();
    std::vector<qtrace::Call> calls;
    if (!read_file(argv[2], &calls)) return 2;
    qtrace::print_summary(std::cout, calls);
    return 0;
  }
  if (mode != "replay") return usage();
  qtrace::ReplayOptions options;
  int i = 2;
  for (; i < argc - 1; i += 2) {
    double v = 0;
    if (!number_option(argv[i + 1], &v)) return usage();
    if (!std::strcmp(argv[i], "--tolerance"))
      options.tolerance = v;
    else if (!std::strcmp(argv[i], "--show"))
      options.shown = static_cast<size_t>(v);
    else
      return usage();
  }
  if (i != argc - 1) return usage();
  std::vector<qtrace::Call> calls;
  if (!read_file(argv[i], &calls)) return 2;
  const qtrace::ReplayResult r = qtrace::replay(calls, qtrace::simulated_module(), options, std::cout);
  std::cout << "replayed " << r.replayed << " of " << calls.size()
            << " calls on the simulated module (measured values within " << options.tolerance
            << " relative, absolute below 1): ";
  if (r.divergences == 0)
    std::cout << "no divergence\n";
  else
    std::cout << r.divergences << (r.divergences == 1 ? " divergence" : " divergences") << "\n";
  return r.divergences == 0 ? 0 : 1;
}
