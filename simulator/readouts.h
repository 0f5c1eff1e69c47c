// Computed readouts of the inputs (readouts.cpp).
#ifndef QDA_SIM_READOUTS_H
#define QDA_SIM_READOUTS_H

#include <cstdint>

#include "session.h"

namespace sim {

// getCurrentValue: peak, RMS or FIFO fill of the first input of id.
qda_status_t meas_current_value(Session &s, int32_t id, int32_t selector, double *value);

}  // namespace sim

#endif
