// Tach channels (tachs.cpp).
#ifndef QDA_SIM_TACHS_H
#define QDA_SIM_TACHS_H

#include "rack.h"

namespace sim {

// The tach time-stamp counter's frequency (Hz).
double tach_clock();
// The shaft speed tach `tach` of the module sees (rev/min; 0 when inactive).
double tach_rpm(const Module &m, int tach);

}  // namespace sim

#endif
