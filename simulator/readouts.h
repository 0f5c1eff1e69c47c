// Computed readouts: values the module works out when asked (readouts.cpp).
#ifndef QDA_SIM_READOUTS_H
#define QDA_SIM_READOUTS_H

#include <cstdint>

#include "session.h"

namespace sim {

// getCurrentValue: peak, RMS or FIFO fill of the first input of id.
qda_status_t meas_current_value(Session &s, int32_t id, int32_t selector, double *value);
// The read-only values of the measurement and its channels that the
// module computes when asked (getMeasState, blockAvailable, getScale, ...).
qda_status_t meas_get_int(Session &s, Cmd cmd, int32_t id, int32_t *value);
qda_status_t meas_get_real(Session &s, Cmd cmd, int32_t id, double *value);
// autoRange: the range of each input from its peak over `seconds`.
qda_status_t meas_auto_range(Session &s, Cmd cmd, int32_t id, double seconds);

}  // namespace sim

#endif
