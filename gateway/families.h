// The family tables and handlers, expanded from the command list: one
// FamilyEntry table per family holding its members in table order, and one
// handler per family named <family>Family.
#ifndef QDA7720_FAMILIES_H
#define QDA7720_FAMILIES_H

#include "gateway.h"

// Member count of every family, e.g. kFamilySize_close.
#define QDA_FAMILY(family, params, args, ...) enum : size_t { kFamilySize_##family = 0
#define QDA_COMMAND(family, command, ...) +1
#define QDA_FAMILY_END(family) };
#include "commands.def"

#define QDA_FAMILY(family, params, args, ...) \
    extern const FamilyEntry<qda_##family##_fn> kFamily_##family[kFamilySize_##family];
#include "commands.def"

#define QDA_FAMILY(family, params, args, ...)                                                  \
    int family##Family(const char *name, int nlhs, mxArray *plhs[], int nrhs,              \
                       const mxArray *prhs[]);
#include "commands.def"

// Opens the definition of a family handler.
#define FAMILY_HANDLER(family)                                                         \
    int family##Family(const char *name, int nlhs, mxArray *plhs[], int nrhs,          \
                       const mxArray *prhs[])

// The 52 family handlers in the order in which they are offered a name.
extern const CommandHandler kFamilyHandlers[];
extern const size_t kFamilyCount;

#endif
