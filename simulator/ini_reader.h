// The reader of the simulator's INI files (rack configuration, state file).
// One small reader of our own, the same on every platform, so that a file is
// read alike and refused with the same message everywhere.
//
// Format: "[section]" headers; "name = value" or "name: value" entries (name
// and value trimmed); lines starting with ';' or '#' are comments, and ';'
// after white space starts a comment anywhere else; an indented line after an
// entry continues that entry (the handler sees the name again with the new
// value); a UTF-8 byte order mark at the start is skipped; LF or CR LF line
// ends. A line holds at most kIniMaxLine characters, comments included.
#ifndef QDA_SIM_INI_READER_H
#define QDA_SIM_INI_READER_H

#include <cstdio>
#include <string>

namespace sim {

constexpr int kIniMaxLine = 197;

class IniHandler {
 public:
  virtual ~IniHandler() = default;
  // Each returns "" to accept, or the reason the line is refused.
  virtual std::string section(const std::string &name) = 0;
  virtual std::string entry(const std::string &section, const std::string &name,
                            const std::string &value) = 0;
};

struct IniResult {
  enum Kind { kOk, kRefused, kSyntax, kBadHeader, kTooLong, kReadError };
  Kind kind = kOk;
  int line = 0;         // file line (from 1) of the first problem
  std::string message;  // the handler's reason, for kRefused
};

// Reads f to its end, or to the first problem: a line the handler refuses, a
// line that is no header, entry or comment, a header without ']', a line
// longer than kIniMaxLine, or a read error (a directory, for example). Lets
// std::bad_alloc through.
IniResult read_ini(std::FILE *f, IniHandler &handler);

}  // namespace sim

#endif
