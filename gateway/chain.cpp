// The family tables, the handler chain and the index of every name it
// claims, all expanded from the command list.
#include "chain.h"

#include <array>
#include <cstring>

#include "families.h"
#include "name_index.h"
#include "options.h"

// ---- family tables ---------------------------------------------------------------------

#define QDA_FAMILY(family, ...) \
  const FamilyEntry<qda_##family##_fn> kFamily_##family[kFamilySize_##family] = {
#define QDA_COMMAND(family, command, ...) {#command, &qda7720_##command},
#define QDA_FAMILY_END(family) \
  }                            \
  ;
#include "commands.def"

namespace {

template <typename Fn, size_t N>
int rowOf(const FamilyEntry<Fn> (&table)[N], const char *name) {
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(table[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

// claim<family> and run<family>: a family as an element of the chain. The
// counts come from the family's row; the handler sees a matched member only.
#define QDA_FAMILY(family, ...)                                                                      \
  int claim##family(const char *name) { return rowOf(kFamily_##family, name); }                      \
  int run##family(int row, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {             \
    requireCounts(nlhs, form::kOutputs_##family, nrhs, form::kInputs_##family);                      \
    family##Family(kFamily_##family[row].entry, form::bind##family(prhs), form::bind##family(plhs)); \
    return 1;                                                                                        \
  }
#include "commands.def"

}  // namespace

const ChainElement kChain[] = {
#define QDA_FAMILY(family, ...) {#family, &claim##family, &run##family},
#include "commands.def"
    {"options", &claimOption, &runOption},
};
const size_t kChainLength = sizeof kChain / sizeof kChain[0];

ChainMatch walkChain(const char *name) {
  for (size_t i = 0; i < kChainLength; ++i) {
    int row = kChain[i].claim(name);
    if (row >= 0) return {static_cast<int>(i), row};
  }
  return {-1, 0};
}

// ---- index -------------------------------------------------------------------------------

namespace {

constexpr size_t kFamilyCount = kChainLength - 1;
constexpr size_t kCommandCount = 0
#define QDA_COMMAND(family, command, ...) +1
#include "commands.def"
    ;
constexpr size_t kNameCount = kCommandCount + kOptionCount;

// Every name the chain claims: the commands in list order, then the options.
constexpr std::array<const char *, kNameCount> kNames = [] {
  constexpr const char *commands[] = {
#define QDA_COMMAND(family, command, ...) #command,
#include "commands.def"
  };
  std::array<const char *, kNameCount> names{};
  for (size_t i = 0; i < kCommandCount; ++i) names[i] = commands[i];
  for (size_t i = 0; i < kOptionCount; ++i) names[kCommandCount + i] = kOptionNames[i];
  return names;
}();

// The chain element and row of each name of kNames.
struct Place {
  uint8_t element;
  uint8_t row;
};
constexpr std::array<Place, kNameCount> kPlaces = [] {
  constexpr size_t sizes[] = {
#define QDA_FAMILY(family, ...) kFamilySize_##family,
#include "commands.def"
  };
  std::array<Place, kNameCount> places{};
  size_t name = 0;
  for (size_t family = 0; family < kFamilyCount; ++family)
    for (size_t row = 0; row < sizes[family]; ++row)
      places[name++] = {static_cast<uint8_t>(family), static_cast<uint8_t>(row)};
  for (size_t option = 0; option < kOptionCount; ++option)
    places[name++] = {static_cast<uint8_t>(kFamilyCount), static_cast<uint8_t>(option)};
  return places;
}();

constexpr auto kIndex = name_index::build<1024>(kNames);
static_assert(!kIndex.duplicate, "a command name occurs twice in commands.def, or is an option's name");

}  // namespace

ChainMatch lookupName(const char *name) {
  int position = kIndex.find(name);
  if (position < 0) return {-1, 0};
  return {kPlaces[position].element, kPlaces[position].row};
}
