// The routing of the parameter families (routes.cpp): which function
// serves each command and the parameter row it works on.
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

// Every route of the parameter families, table after table.
std::vector<RouteInfo> parameter_routes();

}  // namespace sim

#endif
