// A trace line written straight into a string, without building a Json
// value first: what the tracer does on every call. The text is the JSON that
// JsonFields (record.h) gives once dumped compactly: integers in decimal,
// reals in the shortest form that reads back as the same double (always
// with a point or an exponent, so that they read back as reals; non-finite
// ones as null), texts one character per byte with JSON's escapes.
#ifndef QDA_TRACE_LINE_H
#define QDA_TRACE_LINE_H

#include <cstddef>
#include <string>
#include <type_traits>

namespace qtrace {

void append_integer(std::string &out, long long v);
void append_integer(std::string &out, unsigned long long v);
void append_real(std::string &out, double v);
// The bytes of a text as a quoted JSON string: byte b is code point b, as
// text_json() writes it.
void append_text(std::string &out, const char *text, size_t n);

template <typename T>
void append_number(std::string &out, T v) {
  if constexpr (std::is_floating_point_v<T>)
    append_real(out, static_cast<double>(v));
  else if constexpr (std::is_signed_v<T>)
    append_integer(out, static_cast<long long>(v));
  else
    append_integer(out, static_cast<unsigned long long>(v));
}

// The fields of one JSON object, appended to `out` as put_input and
// put_output (record.h) hand them over; the caller writes the braces.
// Names are driver argument names, which need no escapes.
class LineFields {
 public:
  explicit LineFields(std::string &out) : out_(out) {}
  void null(const char *name) {
    key(name);
    out_ += "null";
  }
  template <typename T>
  void value(const char *name, T v) {
    key(name);
    append_number(out_, v);
  }
  void text(const char *name, const char *text, size_t n) {
    key(name);
    append_text(out_, text, n);
  }
  template <typename E>
  void array(const char *name, const char *values_key, long long length, const E *values, long long n) {
    key(name);
    out_ += "{\"length\":";
    append_integer(out_, length);
    out_ += ",\"";
    out_ += values_key;
    out_ += "\":";
    if (!values) {
      out_ += "null}";
      return;
    }
    out_ += '[';
    for (long long i = 0; i < n; ++i) {
      if (i) out_ += ',';
      append_number(out_, values[i]);
    }
    out_ += "]}";
  }

 private:
  void key(const char *name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }

  std::string &out_;
  bool first_ = true;
};

}  // namespace qtrace

#endif
