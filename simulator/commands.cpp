// Command names, expanded from driver/commands.def.
#include <cstring>

#include "families.h"

namespace sim {

namespace {
// Each QDA_COMMAND row of commands.def becomes its command's name as a string, in the file's
// order, indexed by the Cmd value.
const char *const kNames[] = {
#define QDA_COMMAND(family, command, ...) #command,
#include "commands.def"
};
}  // namespace

const char *cmd_name(Cmd cmd) {
  int i = static_cast<int>(cmd);
  // A value outside 0..kCommandCount-1 gets "?" instead of a read past the table.
  return i >= 0 && i < kCommandCount ? kNames[i] : "?";
}

Cmd cmd_by_name(const char *text) {
  if (!text) return Cmd::count_;
  for (int i = 0; i < kCommandCount; ++i)
    if (std::strcmp(kNames[i], text) == 0) return static_cast<Cmd>(i);
  // Cmd::count_ means no match, as for null text; the config parser refuses a fault command that
  // gets it.
  return Cmd::count_;
}

}  // namespace sim
