// What every entry point does before its command runs, for every command of
// driver/commands.def: a NULL address among its arguments is refused with
// ERR_NULL_POINTER and a detail that names the argument, and an unknown
// session with ERR_INVALID_SESSION. The cases come from the rows, so a
// command added to the list is covered without a line here.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qda7720.h"
#include "sim_test_support.h"

namespace {

using namespace simtest;

// Each driver argument of a row as " <use>:<name>": the session, a value
// (ids included) or an address the driver reads or writes.
#define ARG_SESSION(name) " session:" #name
#define ARG_ID(name) " value:" #name
#define ARG_VALUE(name) " value:" #name
#define ARG_TEXT(name) " address:" #name
#define ARG_TEXT_OUT(name, size) " address:" #name
#define ARG_SESSION_OUT(name) " address:" #name
#define ARG_ID_OUT(name) " address:" #name
#define ARG_OUT(name) " address:" #name
#define ARG_MEASURED(name) " address:" #name
#define ARG_INOUT(name) " address:" #name
#define ARG_ARRAY(name, length) " address:" #name
#define ARG_ARRAY_OUT(name, length) " address:" #name
#define ARG_ARRAY_INOUT(name, length) " address:" #name
#define ARG_DATA_OUT(name, length) " address:" #name
#define ARG_RAW_OUT(name, length) " address:" #name
#define QDA_FAMILY(family, params, args, outputs, inputs, arguments, ...) \
  const char kRow_##family[] = arguments;                                 \
  using Params_##family = qda_status_t params;
#include "commands.def"

struct Argument {
  std::string use;  // "session", "value" or "address"
  std::string name;
};

std::vector<Argument> parse_row(const std::string &row) {
  std::vector<Argument> out;
  size_t pos = 0;
  while (pos < row.size()) {
    size_t start = pos + 1, colon = row.find(':', start), end = row.find(' ', colon);
    if (end == std::string::npos) end = row.size();
    out.push_back({row.substr(start, colon - start), row.substr(colon + 1, end - colon - 1)});
    pos = end;
  }
  return out;
}

// Room for whatever any row's lengths could ask when every count is 1.
double g_room[QDA_WINDOW_READ_MAX + QDA_ARRAY_READ_MAX];

// The arguments of one call: the session where the row has it, 1 for every
// other value (so every count and length is above 0), and for every address
// the room above, except that the address at `null_index` is NULL.
template <typename Row>
struct CallOf;
template <typename... A>
struct CallOf<qda_status_t(A...)> {
  template <size_t... I>
  static std::tuple<A...> make(const std::vector<Argument> &row, qda_session_t session, size_t null_index,
                               std::index_sequence<I...>) {
    return std::tuple<A...>(one<A>(row[I], I == null_index, session)...);
  }
  template <typename T>
  static T one(const Argument &a, bool null, qda_session_t session) {
    if constexpr (std::is_pointer_v<T>) {
      return null ? nullptr : static_cast<T>(static_cast<void *>(g_room));
    } else {
      return a.use == "session" ? static_cast<T>(session) : static_cast<T>(1);
    }
  }
  // Whether the row calls exactly the pointer parameters addresses.
  template <size_t... I>
  static bool addresses_are_pointers(const std::vector<Argument> &row, std::index_sequence<I...>) {
    return row.size() == sizeof...(A) && (((row[I].use == "address") == std::is_pointer_v<A>)&&...);
  }
  static std::tuple<A...> arguments(const std::vector<Argument> &row, qda_session_t session,
                                    size_t null_index) {
    return make(row, session, null_index, std::index_sequence_for<A...>{});
  }
  static bool matches(const std::vector<Argument> &row) {
    return addresses_are_pointers(row, std::index_sequence_for<A...>{});
  }
};

constexpr size_t kNoNull = ~size_t{0};

struct Command {
  const char *name;
  const char *row;
  // Calls the entry point; false when the row's kinds and the C parameter
  // types disagree about which arguments are addresses.
  bool (*call)(const std::vector<Argument> &row, qda_session_t session, size_t null_index,
               qda_status_t *status);
};

#define QDA_COMMAND(family, command, ...)                                                                 \
  {#command, kRow_##family,                                                                               \
   [](const std::vector<Argument> &row, qda_session_t session, size_t null_index, qda_status_t *status) { \
     using Call = CallOf<Params_##family>;                                                                \
     if (!Call::matches(row)) return false;                                                               \
     *status = std::apply(qda7720_##command, Call::arguments(row, session, null_index));                  \
     return true;                                                                                         \
   }},
const Command kCommands[] = {
#include "commands.def"
};

bool has_session(const std::vector<Argument> &row) {
  for (const Argument &a : row)
    if (a.use == "session") return true;
  return false;
}

TEST(Entry, EveryNullAddressOfEveryCommandIsRefusedByName) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  for (const Command &c : kCommands) {
    const std::vector<Argument> row = parse_row(c.row);
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i].use != "address") continue;
      const std::string what = std::string(c.name) + " with " + row[i].name + " NULL";
      qda_status_t st = 0;
      ASSERT_TRUE(c.call(row, s.h, i, &st)) << c.name << ": the row's kinds and the parameter types disagree";
      EXPECT_EQ(kNullPointer, st) << what;
      // A refusal is recorded on the session the call names (init and find
      // name none).
      if (has_session(row)) {
        EXPECT_EQ(std::string(c.name) + ": " + row[i].name + " address is NULL", details(s.h)) << what;
      }
    }
  }
}

TEST(Entry, AnUnknownSessionIsRefusedByEveryCommandThatTakesOne) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  const qda_session_t unknown = s.h + 0x100;
  for (const Command &c : kCommands) {
    const std::vector<Argument> row = parse_row(c.row);
    if (!has_session(row)) continue;
    qda_status_t st = 0;
    ASSERT_TRUE(c.call(row, unknown, kNoNull, &st)) << c.name;
    // error_message explains a status with or without a session.
    if (std::string(c.name) == "error_message") {
      EXPECT_EQ(0, st) << c.name;
    } else {
      EXPECT_EQ(kInvalidSession, st) << c.name;
    }
  }
  // Nothing was recorded on the session that is open.
  char text[QDA_TEXT_MAX];
  int32_t code = -1;
  ASSERT_EQ(0, qda7720_errorDetails2(s.h, text, sizeof text, &code));
  EXPECT_EQ(0, code);
}

}  // namespace
