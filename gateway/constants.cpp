// The constant table and its lookup through an index sorted at compile time.
#include "constants.h"

#include "call.h"
#include "name_index.h"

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
constexpr std::array<uint16_t, kConstantCount> kOrder = name_index::sortedOrder(kNames);
static_assert(name_index::allDistinct(kNames, kOrder), "a constant name occurs twice in constants.def");

}  // namespace

const ConstantEntry *findConstant(const char *name) {
    int row = name_index::find(kNames, kOrder, name);
    return row < 0 ? nullptr : &ConstantTable[row];
}

double lookupConstant(const char *name) {
    const ConstantEntry *row = findConstant(name);
    if (row == nullptr) fail(fault::constantLookup);
    return row->value;
}
