// Measurement flow and signal model.
#ifndef QDA_SIM_MEASURE_H
#define QDA_SIM_MEASURE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "arming.h"
#include "session.h"
#include "signals.h"
#include "frequency_data.h"
#include "octave_bands.h"

namespace sim {

struct BlockInfo {
  int64_t start = 0;       // first sample, counted from initMeasure
  double trig_corr = 0.0;  // trigger position within the first sample
  bool triggered = false;
};

// The blocks acquired, by block number from 0 (as the trailer counts them
// from 1). Only the records of blocks that can still be read are kept: the
// ones before a block number are forgotten once no reader needs them, except
// a few pinned ones (each input's current block, the latest trailer's), so
// that a long recording keeps a bounded number.
class BlockLog {
 public:
  size_t size() const { return first_ + records_.size(); }  // blocks acquired
  bool empty() const { return records_.empty(); }
  // Block b, kept or pinned (never anything else: no reader asks for a
  // block forgotten, and one forgotten reads as starting at sample 0).
  const BlockInfo &operator[](size_t b) const {
    if (b >= first_) return records_[b - first_];
    auto p = std::find_if(pinned_.begin(), pinned_.end(), [b](const auto &q) { return q.first == b; });
    static const BlockInfo kForgotten;
    return p != pinned_.end() ? p->second : kForgotten;
  }
  const BlockInfo &back() const { return records_.back(); }
  void push_back(const BlockInfo &b) { records_.push_back(b); }
  size_t kept() const { return records_.size() + pinned_.size(); }
  size_t first() const { return first_; }  // the oldest block kept in order
  // Forgets the records before block b but those of the blocks in pins (-1:
  // none); the latest is always kept (the next block starts after it).
  void forget_before(size_t b, const std::vector<int64_t> &pins) {
    if (records_.empty()) return;
    b = std::min(b, size() - 1);
    if (b <= first_) return;
    std::vector<std::pair<size_t, BlockInfo>> pinned;
    for (int64_t p : pins)
      if (p >= 0 && static_cast<size_t>(p) < b &&
          std::none_of(pinned.begin(), pinned.end(),
                       [p](const auto &q) { return q.first == static_cast<size_t>(p); }))
        pinned.emplace_back(static_cast<size_t>(p), (*this)[static_cast<size_t>(p)]);
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(b - first_));
    first_ = b;
    pinned_ = std::move(pinned);
  }

 private:
  size_t first_ = 0;  // block number of records_.front()
  std::deque<BlockInfo> records_;
  std::vector<std::pair<size_t, BlockInfo>> pinned_;  // blocks before first_ still needed
};

// What a measured input offers of its current block: its time data and
// its frequency data stay readable, one read each, until a read of a type
// already delivered takes the next block.
struct InputReading {
  int64_t block = -1;            // the current block, -1 before the first
  unsigned delivered = 0;        // bit t: data type t of it was read
  std::vector<double> samples;   // its time data, kept once its spectrum is made
  std::vector<double> spectrum;  // the frequency data it offers (averaged)
  bool spectrum_made = false;
  bool average_complete = false;  // the spectrum offered is a finished average
  double peak = 0;                // of the kept time data
  SpectrumAverage average;        // module averaging of its spectra
  std::vector<double> octave;     // the octave data it offers
  bool octave_made = false;
  std::shared_ptr<OctaveBank> octave_bank;  // its octave analysis, begun at its first octave read
};

struct Measurement {
  int state = 4;  // MEAS_STATE_BOOTED
  int32_t group = 0;
  std::vector<ChanRef> inputs;  // active inputs measured
  std::vector<ChanRef> tachs;   // active tachs
  Module *timing = nullptr;     // module whose span and blocksize rule
  double fs = 51200.0;          // sample rate, 2.56 x span
  double span = 20000.0;
  int64_t blocksize = 1024;
  int64_t step = 1024;                // samples from one block start to the next
  BlockLog blocks;                    // acquired blocks
  std::vector<int64_t> next_block;    // per measured input: next block to read
  std::vector<InputReading> reading;  // per measured input: its current block
  int64_t pending_triggers = 0;       // software triggers not yet used
  int64_t arms = 0;                   // arms given (manual arm)
  int64_t triggers_this_arm = 0;
  int64_t last_block_read = -1;
  ArmState arm;  // arming by speed or time
  // A level-trigger search from this sample found nothing in its window
  // while the signals were as at this generation: polls do not search again.
  int64_t no_trigger_from = -1;
  uint64_t no_trigger_generation = 0;
  std::map<int32_t, double> tach_time;  // per tach: getRawTachs delivered the edges before this time (s)
  std::deque<int> warnings;             // pending measurement warnings, oldest first
  double started_at = 0;                // pace_clock() at initMeasure
  int64_t due = 0;                      // blocks whose last sample has been taken (pace.cpp)
  size_t forget_at = 0;                 // records kept at which forget_unreadable_blocks looks again
  // Trailer of the latest block read.
  double trailer_rpm[2] = {0, 0};
  int32_t trailer_info = 0;
};

// A count that changes whenever anything an input sees or a trigger
// depends on may have changed (parameters, source buffers, a reset).
uint64_t signal_generation();
void signal_changed();

// Pending measurement warnings kept at most; beyond it the oldest goes.
constexpr size_t kMaxWarnings = 32;
void add_warning(Measurement &meas, int warning);

// initMeasure: a measurement of the active inputs and tachs of id.
qda_status_t init_measure(Session &s, int32_t id);
// finishMeasure, resetMeasure: back to MEAS_STATE_BOOTED.
qda_status_t end_measurement(Session &s, int32_t id);
qda_status_t clear_latched_overloads(Session &s, int32_t id);
// armMeasure, triggerMeasure, preArmMeasure, initMeasureFinish,
// initMeasureToBooted, octaveCtl, updateSrcParm.
qda_status_t meas_action(Session &s, Cmd cmd, int32_t id, int32_t value);

// Measurement internals shared by the data families.
enum class Avail { Yes, Later, Never };
// Whether block b can be delivered, acquiring it (and the ones before it)
// when the trigger and arm settings allow.
Avail acquire(Session &s, int64_t b);
bool measuring(const Session &s);
// The module's time now (s from initMeasure): the end of the latest block
// acquired, 0 before the first or without a measurement.
double measurement_time(const Session &s);
// The measurement state getMeasState reports (MEAS_STATE_*).
int meas_state(Session &s);
// Index in s.meas->inputs of the measured input, or -1.
int measured_index(const Session &s, const ChanRef &r);

}  // namespace sim

#endif
