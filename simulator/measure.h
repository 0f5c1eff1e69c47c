// Measurement flow and signal model.
#ifndef QDA_SIM_MEASURE_H
#define QDA_SIM_MEASURE_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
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
  std::vector<BlockInfo> blocks;      // acquired blocks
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
