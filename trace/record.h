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

// Where put_input and put_output write an argument: into a Json object
// (JsonFields, which the replay compares) or straight into a trace line's
// text (LineFields in line.h, which the tracer writes). Both give the same
// JSON; the functions below decide what is written, the fields how.
class JsonFields {
 public:
  explicit JsonFields(Json &object) : object_(object) {}
  void null(const char *name) { object_[name] = nullptr; }
  template <typename T>
  void value(const char *name, T v) {
    object_[name] = v;
  }
  void text(const char *name, const char *text, size_t n) { object_[name] = text_json(text, n); }
  // {"length": length, key: the first n values, or null for no array}
  template <typename E>
  void array(const char *name, const char *key, long long length, const E *values, long long n) {
    Json a = Json::object();
    a["length"] = length;
    if (!values) {
      a[key] = nullptr;
    } else {
      Json v = Json::array();
      for (long long i = 0; i < n; ++i) v.push_back(values[i]);
      a[key] = std::move(v);
    }
    object_[name] = std::move(a);
  }

 private:
  Json &object_;
};

template <typename Fields, typename E>
void put_array(Fields &f, const char *name, const E *values, long long length, long long max,
               const char *key = "values") {
  f.array(name, key, length < 0 ? 0 : length, values, values ? kept(length, max) : 0);
}

// What a numeric pointer argument points at: its array, its one value, or
// null for a NULL address.
template <typename Fields, typename E>
void put_pointed(Fields &f, const Argument &a, const E *v, long long length, long long max) {
  if (is_array(a.kind))
    put_array(f, a.name, v, length, max);
  else if (v)
    f.value(a.name, *v);
  else
    f.null(a.name);
}

// Argument `a` (of C type T, its length from lengths_<family>) as an input;
// nothing for an argument the driver only writes.
template <typename Fields, typename T>
void put_input(Fields &f, const Argument &a, T v, long long length, long long max) {
  if (!is_input(a.kind)) return;
  if constexpr (std::is_pointer_v<T>) {
    using E = std::remove_const_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<E, char>) {
      if (v)
        f.text(a.name, v, std::strlen(v));
      else
        f.null(a.name);
    } else if constexpr (!std::is_void_v<E>) {
      put_pointed(f, a, v, length, max);
    }
  } else {
    f.value(a.name, v);
  }
}

// Argument `a` as an output, read after the call.
template <typename Fields, typename T>
void put_output(Fields &f, const Argument &a, T v, long long length, long long max) {
  if (!is_output(a.kind)) return;
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) {
    using E = std::remove_pointer_t<T>;
    if constexpr (std::is_same_v<E, char>) {
      if (!v) {
        f.null(a.name);
      } else {
        const size_t room = length > 0 ? static_cast<size_t>(length) : 0;
        const void *end = std::memchr(v, '\0', room);
        f.text(a.name, v, end ? static_cast<const char *>(end) - v : room);
      }
    } else if constexpr (std::is_void_v<E>) {
      put_array(f, a.name, static_cast<const qda_int16_t *>(v), length, max, "words16");
    } else {
      put_pointed(f, a, v, length, max);
    }
  }
}

template <typename Fields, size_t N, typename Tuple, size_t... I>
void put_inputs(Fields &inputs, const Argument (&args)[N], const Tuple &t,
                const std::array<long long, N> &len, long long max, std::index_sequence<I...>) {
  (put_input(inputs, args[I], std::get<I>(t), len[I], max), ...);
}

template <typename Fields, size_t N, typename Tuple, size_t... I>
void put_outputs(Fields &outputs, const Argument (&args)[N], const Tuple &t,
                 const std::array<long long, N> &len, long long max, std::index_sequence<I...>) {
  (put_output(outputs, args[I], std::get<I>(t), len[I], max), ...);
}

}  // namespace qtrace

#endif
