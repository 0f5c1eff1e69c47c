// The driver's named constants, by name: the table expanded from
// constants.def and its lookup.
#ifndef QDA7720_CONSTANTS_H
#define QDA7720_CONSTANTS_H

#include <cstddef>

struct ConstantEntry {
  const char *name;
  double value;
};
// Every constant, in the order of constants.def.
extern const ConstantEntry ConstantTable[];
extern const size_t ConstantTableSize;

// The row whose name equals name, or nullptr.
const ConstantEntry *findConstant(const char *name);
// The value of the constant named name; the call ends with a fault when no
// constant has that name.
double lookupConstant(const char *name);

#endif
