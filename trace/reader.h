// Reading a trace file: one JSON object per line, each a driver call. Every
// fault in the file (bytes that are not JSON, a truncated line, a number out
// of range, nesting deeper than a trace has, a field missing or of the
// wrong type) ends the reading with a message naming its line.
#ifndef QDA_TRACE_READER_H
#define QDA_TRACE_READER_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "record.h"

namespace qtrace {

struct Call {
  size_t line = 0;  // from 1
  double time = 0;  // s since the traced program's first call
  long long thread = 0;
  std::string command;
  Json inputs;   // object
  Json outputs;  // object
  int32_t status = 0;
  double duration_us = 0;
};

// Reads every call of `in`; false with "line N: what is wrong" in *error.
bool read_trace(std::istream &in, std::vector<Call> *calls, std::string *error);

// The family index of a command name, or -1 when the driver has none.
int family_of(const std::string &command);

}  // namespace qtrace

#endif
