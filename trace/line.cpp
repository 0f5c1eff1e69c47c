/*
 * Appends JSON fragments to a string without building a value first: integers in decimal, finite
 * reals in shortest round-trip form that always keeps a point or exponent, non-finite reals as
 * null, and texts quoted with JSON escapes, each byte read as one code point.
 */
#include "line.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qtrace {

namespace {

template <typename T>
void append_chars(std::string &out, T v) {
  // 32 characters hold any 64-bit integer in decimal, so to_chars always fits and r.ptr marks the
  // end.
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void append_integer(std::string &out, long long v) { append_chars(out, v); }
void append_integer(std::string &out, unsigned long long v) { append_chars(out, v); }

void append_real(std::string &out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The shortest digits that read back as exactly v.
  char buf[40];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
  // "20000" would read back as an integer: a real keeps its point.
  if (!std::memchr(buf, '.', r.ptr - buf) && !std::memchr(buf, 'e', r.ptr - buf)) out += ".0";
}

void append_text(std::string &out, const char *text, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {  // code point b in UTF-8
      // For example byte 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
      continue;
    }
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20) {
          const char esc[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
          out.append(esc, sizeof esc);
        } else {
          out += static_cast<char>(b);
        }
    }
  }
  out += '"';
}

}  // namespace qtrace
