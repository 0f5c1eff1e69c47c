// Every driver constant as a double named after it, expanded from
// driver/constants.def: sim::k::SPAN_MAX, sim::k::CHANNEL_ON, ...
#ifndef QDA_SIM_CONSTANTS_H
#define QDA_SIM_CONSTANTS_H

namespace sim {
namespace k {
#define QDA_CONSTANT(name, value) constexpr double name = static_cast<double>(value);
#include "constants.def"
}  // namespace k

// Integer form of a constant that is an integer.
constexpr int ki(double v) { return static_cast<int>(v); }
}  // namespace sim

#endif
