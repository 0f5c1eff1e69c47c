// The routing table (routes.cpp): which function serves each command of a
// family of several commands, and the parameter row it works on.
#ifndef QDA_SIM_ROUTES_H
#define QDA_SIM_ROUTES_H

#include <vector>

#include "families.h"
#include "params.h"

namespace sim {

// One command's route, for the self-check.
struct RouteInfo {
  Cmd cmd;
  Param param;         // Param::count_: no parameter row
  const char *family;  // the family whose table holds the row
};

// Every route of the table, family after family (the trigger-level
// selectors as one route per selector and command).
std::vector<RouteInfo> route_table();

}  // namespace sim

#endif
