// Acquisition at the module's own pace ([rack] pace = realtime): a block
// exists once the time of its last sample has passed since initMeasure (at
// 2.56 x span samples a second), and each module's FIFO holds FifoSize
// samples across its measured inputs, the oldest blocks shifted out when a
// reader falls behind. With pace = immediate (the default) every block is
// there at once and nothing is ever shifted out.
#ifndef QDA_SIM_PACE_H
#define QDA_SIM_PACE_H

#include <cstdint>

#include "measure.h"

namespace sim {

// How long a read with WAIT_FLAG waits for its block before ERR_TIMEOUT.
constexpr int kWaitTimeoutMs = 10000;

// Seconds on a steady clock; initMeasure notes it as the measurement's start.
double pace_clock();
// Puts a stand-in clock (seconds) in the steady clock's place, so that tests
// can move the measurement's time on at will; nullptr: the steady clock.
void set_pace_clock(double (*clock)());

// Whether block b can be delivered now: acquire(), and at the module's pace
// Later until its last sample's time has passed.
Avail block_due(Session &s, int64_t b);

// As block_due; with wait, at the module's pace, sleeps until the block is
// due, at most kWaitTimeoutMs (then Later).
Avail wait_for_block(Session &s, int64_t b, bool wait);

// Blocks of each measured input that the FIFO of module m holds.
int64_t fifo_blocks(const Measurement &meas, const Module &m);

// At the module's pace: moves measured input i on to the oldest block its
// module's FIFO still holds. When blocks were lost it adds
// LOST_DATA_SHIFTED_OUT_FIFO unless *warned, and sets *warned: a call gives
// one warning, however many of its inputs lost blocks.
void shift_out_lost(Session &s, size_t i, bool *warned);

// Forgets the records of blocks that nothing can read any more: those before
// every measured input's next block (at the module's pace, before the oldest
// block its FIFO still holds), its current block and the latest trailer's
// block. It looks again only once the records kept have doubled since, so
// that its work stays in proportion to the blocks acquired.
void forget_unreadable_blocks(Session &s);

// Samples waiting in the FIFO for measured input i.
int64_t samples_waiting(Session &s, size_t i);

}  // namespace sim

#endif
