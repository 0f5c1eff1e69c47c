// The handler chain: the 399 commands, family after family in the order in
// which a name is offered to the families and each family's members in
// table order, then the dash options (handleGatewayOption, options.h). An
// index built at compile time finds a command's entry without walking the
// chain.
#ifndef QDA7720_CHAIN_H
#define QDA7720_CHAIN_H

#include <cstddef>

#include "mex.h"

struct CommandEntry {
  const char *name;
  const char *family;
  // Serves row of the family table (its count checks, conversion, outputs,
  // driver call); returns 1.
  int (*run)(int row, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
  int row;
};
// Every command in chain order, generated from the command list.
extern const CommandEntry kCommands[];
extern const size_t kCommandCount;

// The position in kCommands of the command named name, or -1.
int findCommand(const char *name);

#endif
