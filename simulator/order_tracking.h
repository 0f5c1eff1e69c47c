// Order spectra as the module computes them (order_tracking.cpp): each block
// resampled to constant shaft angle with the angle the tach edges give,
// windowed and transformed.
#ifndef QDA_SIM_ORDER_TRACKING_H
#define QDA_SIM_ORDER_TRACKING_H

#include <cstdint>
#include <vector>

#include "rack.h"
#include "signals.h"

namespace sim {

// Lines of an order spectrum with the module's settings: orders 0,
// DeltaOrder, ... up to MaxOrder.
int64_t order_lines(const Module &m);
// Samples of the resampled record: the power of two at or above 2.56 x
// MaxOrder / DeltaOrder (at least 16), covering 1 / DeltaOrder revolutions.
int64_t order_record(const Module &m);

// The order spectrum of input `input` for the block of n samples at
// `start` (sample rate fs, span `span`): peak volts of each order line,
// corrected for the input's window. Returns 0, or the LOST_* warning that
// kept the block from being tracked (the lines are then 0):
//   LOST_RPM_TOO_LOW        the block holds fewer than 1 / DeltaOrder revolutions;
//   LOST_NOT_ENOUGH_TACHS   no tach of the module is on, or its edges in the
//                           block are fewer than 4 or span fewer revolutions;
//   LOST_RPM_TOO_HIGH       MaxOrder at the highest speed of the record lies above the span.
// *peak receives the largest magnitude of the block's clipped volts. bank:
// the read's sources, shared with its other inputs (may be null).
int order_spectrum(const Module &m, int input, int64_t start, int64_t n, double fs, double span,
                   std::vector<double> *lines, double *peak, SourceBank *bank = nullptr);

}  // namespace sim

#endif
