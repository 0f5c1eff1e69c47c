// The constant table and its lookup through an index built at compile time.
#include "constants.h"

#include "call.h"
#include "name_index.h"

// Holds every constant from constants.def as a name and value. It looks a name up through a hash
// index built at compile time, whose row numbers are positions in ConstantTable. The static_assert
// stops the build when a name occurs twice.
extern const ConstantEntry ConstantTable[];
constexpr ConstantEntry ConstantTable[] = {
#define QDA_CONSTANT(name, value) {#name, static_cast<double>(value)},
#include "constants.def"
};
constexpr size_t kConstantCount = sizeof ConstantTable / sizeof ConstantTable[0];
const size_t ConstantTableSize = kConstantCount;

namespace {

constexpr std::array<const char *, kConstantCount> kNames = [] {
  std::array<const char *, kConstantCount> names{};
  for (size_t i = 0; i < kConstantCount; ++i) names[i] = ConstantTable[i].name;
  return names;
}();
constexpr auto kIndex = name_index::build<2048>(kNames);
static_assert(!kIndex.duplicate, "a constant name occurs twice in constants.def");

}  // namespace

const ConstantEntry *findConstant(const char *name) {
  int row = kIndex.find(name);
  // A negative row is the index's answer for an unknown name.
  return row < 0 ? nullptr : &ConstantTable[row];
}

double lookupConstant(const char *name) {
  const ConstantEntry *row = findConstant(name);
  if (row == nullptr) fail(fault::constantLookup);
  return row->value;
}
