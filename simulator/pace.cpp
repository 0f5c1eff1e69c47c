// The module's pace: which blocks exist at a moment of the measurement, how
// a read waits for one, and what a FIFO that a reader leaves behind loses.
#include "pace.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "constants.h"
#include "params.h"
#include "platform.h"

namespace sim {

namespace {

bool realtime() { return rack().realtime(); }

double (*g_stand_in_clock)() = nullptr;

double elapsed(const Measurement &meas) { return pace_clock() - meas.started_at; }

// Seconds from the start of the measurement to the end of block b's last
// sample.
double block_end(const Measurement &meas, int64_t b) {
  return static_cast<double>(meas.blocks[static_cast<size_t>(b)].start + meas.blocksize) / meas.fs;
}

// The number of blocks whose last sample has been taken: acquires them in
// order as far as the trigger and arm settings let blocks be taken.
int64_t due_blocks(Session &s) {
  Measurement &meas = *s.meas;
  const double now = elapsed(meas);
  while (acquire(s, meas.due) == Avail::Yes && block_end(meas, meas.due) <= now) {
    ++meas.due;
    forget_unreadable_blocks(s);
  }
  return meas.due;
}

}  // namespace

double pace_clock() {
  if (g_stand_in_clock) return g_stand_in_clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void set_pace_clock(double (*clock)()) { g_stand_in_clock = clock; }

Avail block_due(Session &s, int64_t b) {
  Avail a = acquire(s, b);
  if (a != Avail::Yes || !realtime()) return a;
  return b < due_blocks(s) ? Avail::Yes : Avail::Later;
}

Avail wait_for_block(Session &s, int64_t b, bool wait) {
  Avail a = block_due(s, b);
  if (a != Avail::Later || !wait || !realtime()) return a;
  const double deadline = pace_clock() + kWaitTimeoutMs / 1000.0;
  for (;;) {
    const double now = pace_clock();
    if (now >= deadline) return Avail::Later;
    // Until the block's last sample is due, or in steps while no trigger
    // or arm has given it yet.
    double until = deadline;
    if (acquire(s, b) == Avail::Yes)
      until = std::min(deadline, s.meas->started_at + block_end(*s.meas, b));
    else
      until = std::min(deadline, now + 0.1);
    sleep_ms(std::max(1, static_cast<int>(std::ceil((until - now) * 1000.0))));
    a = block_due(s, b);
    if (a != Avail::Later) return a;
  }
}

int64_t fifo_blocks(const Measurement &meas, const Module &m) {
  int64_t inputs = 0;
  for (const ChanRef &r : meas.inputs) inputs += r.mod == &m ? 1 : 0;
  const int64_t fifo = static_cast<int64_t>(module_param(m, Param::FifoSize));
  return std::max<int64_t>(1, fifo / (std::max<int64_t>(1, inputs) * meas.blocksize));
}

void shift_out_lost(Session &s, size_t i, bool *warned) {
  if (!realtime()) return;
  Measurement &meas = *s.meas;
  // A FIFO made larger during the measurement holds nothing that was shifted
  // out before: no block older than the oldest record kept.
  const int64_t oldest = std::max(due_blocks(s) - fifo_blocks(meas, *meas.inputs[i].mod),
                                  static_cast<int64_t>(meas.blocks.first()));
  if (meas.next_block[i] >= oldest) return;
  meas.next_block[i] = oldest;
  if (*warned) return;
  add_warning(meas, int_of(qda7720::LOST_DATA_SHIFTED_OUT_FIFO));
  *warned = true;
}

void forget_unreadable_blocks(Session &s) {
  constexpr size_t kLookAtLeast = 1024;  // records
  Measurement &meas = *s.meas;
  if (meas.blocks.kept() < meas.forget_at) return;
  const bool paced = realtime();
  int64_t keep = static_cast<int64_t>(meas.blocks.size());
  if (paced) keep = std::min(keep, meas.due);
  std::vector<int64_t> pins{meas.last_block_read};
  const Module *mod = nullptr;
  int64_t held = 0;
  for (size_t i = 0; i < meas.inputs.size(); ++i) {
    int64_t from = meas.next_block[i];
    if (paced) {
      // Computed again only where the module changes along the inputs.
      if (meas.inputs[i].mod != mod) {
        mod = meas.inputs[i].mod;
        held = fifo_blocks(meas, *mod);
      }
      from = std::max(from, meas.due - held);
    }
    keep = std::min(keep, from);
    pins.push_back(meas.reading[i].block);
  }
  meas.blocks.forget_before(static_cast<size_t>(std::max<int64_t>(0, keep)), pins);
  meas.forget_at = std::max(kLookAtLeast, 2 * meas.blocks.kept());
}

int64_t samples_waiting(Session &s, size_t i) {
  Measurement &meas = *s.meas;
  if (!realtime())
    return std::max<int64_t>(0, static_cast<int64_t>(meas.blocks.size()) - meas.next_block[i]) *
           meas.blocksize;
  const int64_t waiting =
      std::min(due_blocks(s) - meas.next_block[i], fifo_blocks(meas, *meas.inputs[i].mod));
  return std::max<int64_t>(0, waiting) * meas.blocksize;
}

}  // namespace sim
