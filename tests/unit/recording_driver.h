// A driver that records every call: the command, each argument's value or
// address, in order. Tests script the status it returns and what it writes.
#ifndef QDA_RECORDING_DRIVER_H
#define QDA_RECORDING_DRIVER_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qda7720.h"

namespace recording {

// One argument as the driver received it.
struct Arg {
  enum Kind { Integer, Real, Pointer } kind;
  int64_t integer = 0;  // 32-bit integers and the session (unsigned)
  double real = 0;
  const void *pointer = nullptr;
  std::string text;  // the text of a const char * argument, copied at the call
};

struct Call {
  std::string command;
  std::vector<Arg> args;
};

// What a command does when called, besides being recorded: write into the
// memory it was given, and return a status.
using Action = std::function<qda_status_t(const Call &)>;

std::vector<Call> &calls();
void reset();  // forget calls and actions
void onCall(const std::string &command, Action action);
qda_status_t record(const char *command, std::vector<Arg> args);

inline Arg arg(qda_session_t v) { return {Arg::Integer, static_cast<int64_t>(v), 0, nullptr, {}}; }
inline Arg arg(qda_int32_t v) { return {Arg::Integer, v, 0, nullptr, {}}; }
inline Arg arg(double v) { return {Arg::Real, 0, v, nullptr, {}}; }
inline Arg arg(const void *p) { return {Arg::Pointer, 0, 0, p, {}}; }
inline Arg arg(char *buffer) { return {Arg::Pointer, 0, 0, buffer, {}}; }
inline Arg arg(const char *text) { return {Arg::Pointer, 0, 0, text, text ? text : ""}; }

}  // namespace recording

#endif
