// The gateway's own dash options, the last element of the handler chain.
#ifndef QDA7720_OPTIONS_H
#define QDA7720_OPTIONS_H

#include <cstddef>

#include "mex.h"

// The seven options, in the order in which a name is compared with them.
inline constexpr const char *kOptionNames[] = {"-reset",    "-charBufLen", "-intBufLen", "-realBufLen",
                                               "-constant", "-lock",       "-unlock"};
constexpr size_t kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];

// The position of the option named name, or -1.
int claimOption(const char *name);
// Runs option number option (a position in kOptionNames); returns 1.
int runOption(int option, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
// The chain element: 0 when name is no option, otherwise runs it and
// returns 1.
int handleGatewayOption(const char *name, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#endif
