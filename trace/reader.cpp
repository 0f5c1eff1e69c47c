/*
 * Turns each line of a text stream into a Call. Each line is parsed as JSON, with a depth guard
 * that stops the parse early. to_call then checks the command against the table built from
 * commands.def, and checks each required field's type and range. The first bad line ends reading,
 * with its line number and reason in *error; calls read before it stay in the vector. family_of
 * searches the same table, so its family numbers follow commands.def order.
 */
#include "reader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qtrace {

namespace {

// A trace line nests four deep (line, inputs, array, values); anything much
// deeper is not a trace, and is refused before it is built.
constexpr int kMaxDepth = 16;

// Thrown from the parser callback so the parse unwinds at once, and caught apart from JSON errors
// to give its own message.
struct TooDeep {};

// Enumerators count from 0 in commands.def order, so a family value can index any table built from
// that file in the same order.
enum Family : int {
#define QDA_FAMILY(family, ...) f_##family,
#include "commands.def"
};

struct CommandRow {
  const char *name;
  int family;
};

// One row per command in commands.def order; a command's family is whatever its row names, and
// several rows may name one family.
const CommandRow kCommands[] = {
#define QDA_COMMAND(family, command, ...) {#command, f_##family},
#include "commands.def"
};

bool number_field(const Json &line, const char *key, double *value, std::string *why) {
  auto it = line.find(key);
  if (it == line.end() || !it->is_number()) {
    *why = std::string("\"") + key + "\" is missing or not a number";
    return false;
  }
  *value = it->get<double>();
  return true;
}

// Unsigned JSON integers are checked against hi alone, since get<long long> cannot hold every
// unsigned value. For example, a status of 4294967296 fails because hi is 2147483647.
bool integer_field(const Json &line, const char *key, long long lo, long long hi, long long *value,
                   std::string *why) {
  auto it = line.find(key);
  // A float such as 3.0 fails here; only integer-typed numbers pass.
  bool ok = it != line.end() && (it->is_number_integer());
  if (ok) {
    if (it->is_number_unsigned()) {
      const auto u = it->get<unsigned long long>();
      ok = u <= static_cast<unsigned long long>(hi);
      if (ok) *value = static_cast<long long>(u);
    } else {
      *value = it->get<long long>();
      ok = *value >= lo && *value <= hi;
    }
  }
  if (!ok)
    *why = std::string("\"") + key + "\" is missing or not an integer from " + std::to_string(lo) + " to " +
           std::to_string(hi);
  return ok;
}

// Checks fields in a fixed order and reports only the first that fails.
bool to_call(const Json &line, Call *call, std::string *why) {
  if (!line.is_object()) {
    *why = "not a JSON object";
    return false;
  }
  auto command = line.find("command");
  if (command == line.end() || !command->is_string()) {
    *why = "\"command\" is missing or not a text";
    return false;
  }
  call->command = command->get<std::string>();
  if (family_of(call->command) < 0) {
    *why = "\"" + call->command.substr(0, 64) + "\" is not a driver command";
    return false;
  }
  // Both keys are checked first because operator[] on a const object needs the key to exist.
  for (const char *key : {"inputs", "outputs"}) {
    auto it = line.find(key);
    if (it == line.end() || !it->is_object()) {
      *why = std::string("\"") + key + "\" is missing or not an object";
      return false;
    }
  }
  call->inputs = line["inputs"];
  call->outputs = line["outputs"];
  long long status = 0;
  if (!integer_field(line, "status", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     &status, why))
    return false;
  call->status = static_cast<int32_t>(status);
  // The thread must be non-negative and fit in 32 bits, though it is stored as long long.
  if (!integer_field(line, "thread", 0, std::numeric_limits<int32_t>::max(), &call->thread, why))
    return false;
  return number_field(line, "time", &call->time, why) &&
         number_field(line, "duration_us", &call->duration_us, why);
}

}  // namespace

// Linear search; the first matching row gives the family.
int family_of(const std::string &command) {
  for (const CommandRow &row : kCommands)
    if (command == row.name) return row.family;
  return -1;
}

bool read_trace(std::istream &in, std::vector<Call> *calls, std::string *error) {
  calls->clear();
  std::string text;
  size_t number = 0;
  // Throws once any value lies deeper than kMaxDepth, before that value is built. Returning true
  // keeps every parsed value.
  const Json::parser_callback_t depth_guard = [](int depth, Json::parse_event_t, Json &) -> bool {
    if (depth > kMaxDepth) throw TooDeep{};
    return true;
  };
  while (std::getline(in, text)) {
    ++number;
    // Drops a trailing carriage return, so files with CRLF line endings read the same.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::string why;
    Call call;
    call.line = number;
    try {
      // An empty line throws a parse error here and is reported as not a JSON object.
      Json line = Json::parse(text, depth_guard);
      if (!to_call(line, &call, &why)) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
    } catch (const TooDeep &) {
      *error = "line " + std::to_string(number) + ": nested deeper than " + std::to_string(kMaxDepth) +
               " levels; not a trace line";
      return false;
    } catch (const Json::exception &e) {
      *error = "line " + std::to_string(number) + ": not a JSON object: " + e.what();
      return false;
    }
    calls->push_back(std::move(call));
  }
  // getline stops at end of file or on failure. Only bad() counts as a read error, so a last line
  // without a newline is still accepted.
  if (in.bad()) {
    *error = "read error after line " + std::to_string(number);
    return false;
  }
  return true;
}

}  // namespace qtrace
