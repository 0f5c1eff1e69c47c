// A call's arguments as JSON: the inputs before the call, the outputs after
// it, each under its driver argument name. Shared by the tracer (which
// writes them) and the replay (which compares a replayed call's outputs with
// the traced ones).
//
//   integers and reals    a JSON number (a non-finite real as null)
//   texts                 a JSON string, one character per byte (bytes above
//                         127 as the characters U+0080..U+00FF), whole for
//                         inputs, up to the terminator or the buffer's end
//                         for outputs
//   arrays                {"length": n, "values": [the first values]}; raw
//                         data, whose width the tracer cannot know, as
//                         {"length": n, "words16": [16-bit words]}
//   a NULL address        null
#ifndef QDA_TRACE_RECORD_H
#define QDA_TRACE_RECORD_H

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "arguments.h"

namespace qtrace {

using Json = nlohmann::ordered_json;

// How many values of an array a record keeps: a count, or every value.
constexpr long long kAllValues = -1;

// The bytes of a text as a JSON string: byte b becomes code point b, so that
// any bytes survive the trip and text_bytes() gives them back.
std::string text_json(const char *text, size_t n);
// The bytes back from such a string; false when it holds a code point above
// U+00FF (not a text a trace wrote).
bool text_bytes(const std::string &json, std::string *bytes);

inline long long kept(long long length, long long max) {
  if (length < 0) return 0;
  return max == kAllValues || length < max ? length : max;
}

template <typename E>
Json array_json(const E *values, long long length, long long max, const char *key = "values") {
  Json a = Json::object();
  a["length"] = length < 0 ? 0 : length;
  if (!values) {
    a[key] = nullptr;
    return a;
  }
  Json v = Json::array();
  const long long n = kept(length, max);
  for (long long i = 0; i < n; ++i) v.push_back(values[i]);
  a[key] = std::move(v);
  return a;
}

template <typename T>
Json value_json(T v) {
  return Json(v);
}

// The JSON of argument `a` (of C type T, its length from lengths_<family>) as
// an input; nothing for an argument the driver only writes.
template <typename T>
void put_input(Json &inputs, const Argument &a, T v, long long length, long long max) {
  if (!is_input(a.kind)) return;
  if constexpr (std::is_pointer_v<T>) {
    using E = std::remove_const_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<E, char>) {
      inputs[a.name] = v ? Json(text_json(v, std::strlen(v))) : Json(nullptr);
    } else if constexpr (!std::is_void_v<E>) {
      if (is_array(a.kind))
        inputs[a.name] = array_json(v, length, max);
      else
        inputs[a.name] = v ? Json(*v) : Json(nullptr);
    }
  } else {
    inputs[a.name] = v;
  }
}

// The JSON of argument `a` as an output, read after the call.
template <typename T>
void put_output(Json &outputs, const Argument &a, T v, long long length, long long max) {
  if (!is_output(a.kind)) return;
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) {
    using E = std::remove_pointer_t<T>;
    if constexpr (std::is_same_v<E, char>) {
      if (!v) {
        outputs[a.name] = nullptr;
      } else {
        const size_t room = length > 0 ? static_cast<size_t>(length) : 0;
        const void *end = std::memchr(v, '\0', room);
        outputs[a.name] = text_json(v, end ? static_cast<const char *>(end) - v : room);
      }
    } else if constexpr (std::is_void_v<E>) {
      outputs[a.name] = array_json(static_cast<const qda_int16_t *>(v), length, max, "words16");
    } else {
      if (is_array(a.kind))
        outputs[a.name] = array_json(v, length, max);
      else
        outputs[a.name] = v ? Json(*v) : Json(nullptr);
    }
  }
}

template <size_t N, typename Tuple, size_t... I>
void put_inputs(Json &inputs, const Argument (&args)[N], const Tuple &t, const std::array<long long, N> &len,
                long long max, std::index_sequence<I...>) {
  (put_input(inputs, args[I], std::get<I>(t), len[I], max), ...);
}

template <size_t N, typename Tuple, size_t... I>
void put_outputs(Json &outputs, const Argument (&args)[N], const Tuple &t,
                 const std::array<long long, N> &len, long long max, std::index_sequence<I...>) {
  (put_output(outputs, args[I], std::get<I>(t), len[I], max), ...);
}

}  // namespace qtrace

#endif
