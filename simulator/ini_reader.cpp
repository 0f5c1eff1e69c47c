// The simulator's INI reader; see ini_reader.h for the format.
#include "ini_reader.h"

#include <cctype>
#include <cstring>

namespace sim {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads one line without its end. false at the end of the file or on a read
// error. Only the first kIniMaxLine + 1 characters are kept; *length tells
// the whole text length (a CR before the LF excluded).
bool next_line(std::FILE *f, std::string *line, size_t *length, bool *read_error) {
  line->clear();
  size_t n = 0;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    ++n;
    if (line->size() <= static_cast<size_t>(kIniMaxLine) + 1) line->push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(f)) {
    *read_error = true;
    return false;
  }
  if (!any) return false;
  if (n && line->size() == n && (*line)[n - 1] == '\r') {
    line->pop_back();
    --n;
  }
  *length = n;
  return true;
}

// Position of the first character of chars, or of a ';' after white space
// (an inline comment), or the end.
size_t find_or_comment(const std::string &s, size_t from, const char *chars) {
  bool was_space = false;
  for (size_t i = from; i < s.size(); ++i) {
    if (chars && std::strchr(chars, s[i])) return i;
    if (was_space && s[i] == ';') return i;
    was_space = is_space(s[i]);
  }
  return s.size();
}

std::string trim(const std::string &s, size_t from, size_t to) {
  while (from < to && is_space(s[from])) ++from;
  while (to > from && is_space(s[to - 1])) --to;
  return s.substr(from, to - from);
}

}  // namespace

IniResult read_ini(std::FILE *f, IniHandler &handler) {
  IniResult r;
  std::string line, section, prev_name;
  size_t length = 0;
  bool read_error = false;
  int number = 0;
  auto refuse = [&](IniResult::Kind kind, std::string message) {
    r.kind = kind;
    r.line = number;
    r.message = std::move(message);
    return r;
  };
  while (next_line(f, &line, &length, &read_error)) {
    ++number;
    if (length > static_cast<size_t>(kIniMaxLine)) return refuse(IniResult::kTooLong, "");
    // Text ends at a NUL, as it would in any C reader of the same file.
    size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    size_t start = 0;
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    const size_t indent = start;
    while (start < line.size() && is_space(line[start])) ++start;
    if (start == line.size() || line[start] == ';' || line[start] == '#') continue;
    std::string why;
    if (!prev_name.empty() && start > indent) {
      size_t end = find_or_comment(line, start, nullptr);
      why = handler.entry(section, prev_name, trim(line, start, end));
    } else if (line[start] == '[') {
      size_t end = find_or_comment(line, start + 1, "]");
      if (end == line.size() || line[end] != ']') return refuse(IniResult::kBadHeader, "");
      section = line.substr(start + 1, end - start - 1);
      prev_name.clear();
      why = handler.section(section);
    } else {
      size_t eq = find_or_comment(line, start, "=:");
      if (eq == line.size() || (line[eq] != '=' && line[eq] != ':')) return refuse(IniResult::kSyntax, "");
      std::string name = trim(line, start, eq);
      size_t end = find_or_comment(line, eq + 1, nullptr);
      prev_name = name;
      why = handler.entry(section, name, trim(line, eq + 1, end));
    }
    if (!why.empty()) return refuse(IniResult::kRefused, why);
  }
  if (read_error) return refuse(IniResult::kReadError, "");
  return r;
}

}  // namespace sim
