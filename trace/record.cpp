// Texts in a trace: one character per byte, so that a driver's text of any
// bytes (not necessarily UTF-8) is written as valid JSON and read back as
// the same bytes.
#include "record.h"

namespace qtrace {

std::string text_json(const char *text, size_t n) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      s += static_cast<char>(b);
    } else {
      s += static_cast<char>(0xC0 | (b >> 6));
      s += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return s;
}

bool text_bytes(const std::string &json, std::string *bytes) {
  bytes->clear();
  for (size_t i = 0; i < json.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(json[i]);
    if (b < 0x80) {
      *bytes += static_cast<char>(b);
      continue;
    }
    // Only the two-byte forms of U+0080..U+00FF: lead byte 0xC2 or 0xC3.
    if ((b != 0xC2 && b != 0xC3) || i + 1 >= json.size()) return false;
    const unsigned char c = static_cast<unsigned char>(json[i + 1]);
    if ((c & 0xC0) != 0x80) return false;
    *bytes += static_cast<char>(((b & 0x03) << 6) | (c & 0x3F));
    ++i;
  }
  return true;
}

}  // namespace qtrace
