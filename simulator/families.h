// The simulator's view of the command list: one enumerator per driver
// command, its name, and one implementation function per command family
// (serve_<family>), all expanded from driver/commands.def. The entry points
// (entry_points.cpp) forward to these functions; routes.cpp defines those of
// the families that hold several different commands.
#ifndef QDA_SIM_FAMILIES_H
#define QDA_SIM_FAMILIES_H

#include <cstdint>

#include "qda7720.h"

#define QDA_SIM_UNWRAP(...) __VA_ARGS__

namespace sim {

enum class Cmd : int {
#define QDA_COMMAND(family, command, ...) command,
#include "commands.def"
  count_
};

constexpr int kCommandCount = static_cast<int>(Cmd::count_);

// The command's name as the driver spells it ("setSpan").
const char *cmd_name(Cmd cmd);
// The command whose name equals text, or Cmd::count_.
Cmd cmd_by_name(const char *text);

#define QDA_FAMILY(family, params, args, ...) qda_status_t serve_##family(Cmd cmd, QDA_SIM_UNWRAP params);
#include "commands.def"

}  // namespace sim

#endif
