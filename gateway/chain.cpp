// The family tables, the command table in chain order and its index, all
// expanded from the command list.
#include "chain.h"

#include <array>
#include <cstring>

#include "families.h"
#include "name_index.h"

// ---- family tables ---------------------------------------------------------------------

#define QDA_FAMILY(family, ...) \
  const FamilyEntry<qda_##family##_fn> kFamily_##family[kFamilySize_##family] = {
#define QDA_COMMAND(family, command, ...) {#command, &qda7720_##command},
#define QDA_FAMILY_END(family) \
  }                            \
  ;
#include "commands.def"

namespace {

// run<family>: the counts come from the family's row; the handler sees a
// matched member only.
#define QDA_FAMILY(family, ...)                                                                      \
  int run##family(int row, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {             \
    requireCounts(nlhs, form::kOutputs_##family, nrhs, form::kInputs_##family);                      \
    family##Family(kFamily_##family[row].entry, form::bind##family(prhs), form::bind##family(plhs)); \
    return 1;                                                                                        \
  }
#include "commands.def"

}  // namespace

// ---- command table and index ----------------------------------------------------------------

constexpr CommandEntry kCommands[] = {
#define QDA_COMMAND_ENTRY(command, family, row) {#command, #family, &run##family, row},
#include "qda7720_command_table.h"
};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

namespace {

constexpr std::array<const char *, kCommandCount> kNames = [] {
  std::array<const char *, kCommandCount> names{};
  for (size_t i = 0; i < kCommandCount; ++i) names[i] = kCommands[i].name;
  return names;
}();

constexpr bool noDashName() {
  for (const char *name : kNames)
    if (name[0] == '-') return false;
  return true;
}
// A dash name is left to the options, the chain's last element.
static_assert(noDashName(), "a command name begins with '-'");

constexpr auto kIndex = name_index::build<1024>(kNames);
static_assert(!kIndex.duplicate, "a command name occurs twice in commands.def");

}  // namespace

int findCommand(const char *name) { return kIndex.find(name); }
