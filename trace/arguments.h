// Every driver argument of every command as data, expanded from the ARG_
// kinds of driver/commands.def: what the tracer records and what the replay
// rebuilds. A command's arguments are handled by their index in the
// family's parameter list, with the C type that list gives them.
#ifndef QDA_TRACE_ARGUMENTS_H
#define QDA_TRACE_ARGUMENTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "qda7720.h"

namespace qtrace {

enum class Kind : unsigned char {
  Session,     // the session, by value
  Id,          // a channel or group id, by value
  Value,       // any other integer or real, by value
  Text,        // a NUL-terminated text the driver reads
  TextOut,     // a text the driver writes into a buffer of `length` bytes
  SessionOut,  // the address of the session the driver writes
  IdOut,       // the address of the group id the driver writes
  Out,         // the address of one value the driver writes
  Measured,    // likewise, a measured value
  InOut,       // the address of one value read and rewritten
  Array,       // `length` values the driver reads
  ArrayOut,    // `length` values the driver writes
  ArrayInOut,  // `length` values read and rewritten
  DataOut,     // `length` measured values the driver writes
  RawOut,      // `length` measured values of the width the data size selects
};

inline bool is_input(Kind k) {
  return k == Kind::Session || k == Kind::Id || k == Kind::Value || k == Kind::Text || k == Kind::InOut ||
         k == Kind::Array || k == Kind::ArrayInOut;
}
inline bool is_output(Kind k) { return !is_input(k) || k == Kind::InOut || k == Kind::ArrayInOut; }
inline bool is_array(Kind k) {
  return k == Kind::Array || k == Kind::ArrayOut || k == Kind::ArrayInOut || k == Kind::DataOut ||
         k == Kind::RawOut;
}
// Outputs that a replay on another module can match only within a tolerance.
inline bool is_measured(Kind k) { return k == Kind::Measured || k == Kind::DataOut || k == Kind::RawOut; }

struct Argument {
  Kind kind;
  const char *name;
};

// Each family's parameter list as a plain function type and a tuple.
namespace sig {
#define QDA_FAMILY(family, params, args, ...) using family = qda_status_t params;
#include "commands.def"
}  // namespace sig

template <typename F>
struct Params;
template <typename R, typename... A>
struct Params<R(A...)> {
  using tuple = std::tuple<A...>;
  static constexpr size_t count = sizeof...(A);
};

// The argument list of each family: kArguments_<family>.
#define ARG_SESSION(name) {Kind::Session, #name},
#define ARG_ID(name) {Kind::Id, #name},
#define ARG_VALUE(name) {Kind::Value, #name},
#define ARG_TEXT(name) {Kind::Text, #name},
#define ARG_TEXT_OUT(name, size) {Kind::TextOut, #name},
#define ARG_SESSION_OUT(name) {Kind::SessionOut, #name},
#define ARG_ID_OUT(name) {Kind::IdOut, #name},
#define ARG_OUT(name) {Kind::Out, #name},
#define ARG_MEASURED(name) {Kind::Measured, #name},
#define ARG_INOUT(name) {Kind::InOut, #name},
#define ARG_ARRAY(name, length) {Kind::Array, #name},
#define ARG_ARRAY_OUT(name, length) {Kind::ArrayOut, #name},
#define ARG_ARRAY_INOUT(name, length) {Kind::ArrayInOut, #name},
#define ARG_DATA_OUT(name, length) {Kind::DataOut, #name},
#define ARG_RAW_OUT(name, length) {Kind::RawOut, #name},
#define QDA_FAMILY(family, params, args, outputs, inputs, arguments, ...)                     \
  inline constexpr Argument kArguments_##family[] = {arguments};                              \
  static_assert(sizeof(kArguments_##family) / sizeof(Argument) == Params<sig::family>::count, \
                "every driver argument of " #family " has one ARG_ kind in commands.def");
#include "commands.def"

// The lengths of a family's arrays and text buffers, from its by-value
// arguments (a pointer argument never sizes another): lengths_<family>(the
// call's arguments) gives one length per argument, 0 for a non-array. A
// length is a product of names and limits, computed in 64 bits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QTRACE_UNWRAP(...) __VA_ARGS__
#define ARG_SESSION(name) 0,
#define ARG_ID(name) 0,
#define ARG_VALUE(name) 0,
#define ARG_TEXT(name) 0,
#define ARG_TEXT_OUT(name, size) 1LL * size,
#define ARG_SESSION_OUT(name) 0,
#define ARG_ID_OUT(name) 0,
#define ARG_OUT(name) 0,
#define ARG_MEASURED(name) 0,
#define ARG_INOUT(name) 0,
#define ARG_ARRAY(name, length) 1LL * length,
#define ARG_ARRAY_OUT(name, length) 1LL * length,
#define ARG_ARRAY_INOUT(name, length) 1LL * length,
#define ARG_DATA_OUT(name, length) 1LL * length,
#define ARG_RAW_OUT(name, length) 1LL * length,
#define QDA_FAMILY(family, params, args, outputs, inputs, arguments, ...)                           \
  inline std::array<long long, Params<sig::family>::count> lengths_##family(QTRACE_UNWRAP params) { \
    return {arguments};                                                                             \
  }
#include "commands.def"
#undef QTRACE_UNWRAP
#pragma GCC diagnostic pop

}  // namespace qtrace

#endif
