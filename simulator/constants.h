// The driver's named constants come from driver/qda7720_constants.h
// (qda7720::SPAN_MAX, qda7720::CHANNEL_ON, ...), expanded there once for
// every user. The simulator compares settings with them as integers too.
#ifndef QDA_SIM_CONSTANTS_H
#define QDA_SIM_CONSTANTS_H

#include "qda7720_constants.h"

namespace sim {

// The integer form of a constant that is an integer (a case label, a
// status bit).
constexpr int int_of(double constant) { return static_cast<int>(constant); }

// A constant with its name, for the messages that name the limits a value
// was checked against: QDA_SIM_NAMED(INT_MASK_MAX).
struct NamedConstant {
  double value;
  const char *name;
};
#define QDA_SIM_NAMED(name) (::sim::NamedConstant{::qda7720::name, #name})

}  // namespace sim

#endif
