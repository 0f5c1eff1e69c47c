// Tach channels (tachs.cpp).
#ifndef QDA_SIM_TACHS_H
#define QDA_SIM_TACHS_H

#include "rack.h"

namespace sim {

// The tach time-stamp counter's frequency (Hz).
double tach_clock();
// Whether the tach is on (Active): only then does it see edges.
bool tach_on(const Module &m, int tach);
// The shaft speed tach `tach` of the module sees at measurement time t (s
// from initMeasure; rev/min; 0 when inactive).
double tach_rpm(const Module &m, int tach, double t);

}  // namespace sim

#endif
