// The family tables and the handler chain, expanded from the command list.
#include "families.h"

#define QDA_FAMILY(family, params, args, ...) \
    const FamilyEntry<qda_##family##_fn> kFamily_##family[kFamilySize_##family] = {
#define QDA_COMMAND(family, command, ...) {#command, &qda7720_##command},
#define QDA_FAMILY_END(family) };
#include "commands.def"

const CommandHandler kFamilyHandlers[] = {
#define QDA_FAMILY(family, params, args, ...) &family##Family,
#include "commands.def"
};
const size_t kFamilyCount = sizeof kFamilyHandlers / sizeof kFamilyHandlers[0];
