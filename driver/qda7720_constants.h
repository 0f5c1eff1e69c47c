// The driver constants as C++ constants, expanded from constants.def once
// for every program that compares with them (the simulator, romprog, the
// plug-in): qda7720::DATA_SIZE_16 and so on. Values are doubles, as some
// are fractional or beyond 32 bits.
#ifndef QDA7720_CONSTANTS_H
#define QDA7720_CONSTANTS_H

namespace qda7720 {
#define QDA_CONSTANT(name, value) constexpr double name = value;
#include "constants.def"
}  // namespace qda7720

#endif
