// Measurement flow and signal model.
#ifndef QDA_SIM_MEASURE_H
#define QDA_SIM_MEASURE_H

#include <cstdint>
#include <map>
#include <vector>

#include "session.h"

namespace sim {

struct BlockInfo {
  int64_t start = 0;       // first sample, counted from initMeasure
  double trig_corr = 0.0;  // trigger position within the first sample
  bool triggered = false;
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
  int64_t step = 1024;          // samples from one block start to the next
  std::vector<BlockInfo> blocks;      // acquired blocks
  std::vector<int64_t> next_block;    // per measured input: next block to read
  int64_t pending_triggers = 0;       // software triggers not yet used
  int64_t arms = 0;                   // arms given (manual arm)
  int64_t triggers_this_arm = 0;
  int64_t last_block_read = -1;
  std::map<int32_t, int64_t> tach_pos; // per tach: getRawTachs consumed edges before this sample
  std::vector<int> warnings;          // pending measurement warnings
  // Trailer of the latest block read.
  double trailer_rpm[2] = {0, 0};
  int32_t trailer_info = 0;
};

qda_status_t meas_action(Session &s, Cmd cmd, int32_t id, int32_t value);
qda_status_t meas_get_int(Session &s, Cmd cmd, int32_t id, int32_t *value);
qda_status_t meas_get_real(Session &s, Cmd cmd, int32_t id, double *value);
qda_status_t meas_auto_range(Session &s, int32_t id, double seconds);
qda_status_t meas_current_value(Session &s, int32_t id, int32_t selector, double *value);

double source_amplitude(const Module &m, int source);  // peak volts
bool source_is_sine(const Module &m, int source);
bool source_is_arb(const Module &m, int source);

// Measurement internals shared by the data families.
enum class Avail { Yes, Later, Never };
// Whether block b can be delivered, acquiring it (and the ones before it)
// when the trigger and arm settings allow.
Avail acquire(Session &s, int64_t b);
bool measuring(const Session &s);
// Index in s.meas->inputs of the measured input, or -1.
int measured_index(const Session &s, const ChanRef &r);
// Time data of a measured input for the block starting at `start`, volts
// at the input (clipped at full scale) before AmpScale.
void block_samples(const Module &m, int input, int64_t start, int64_t n, double fs, double *out);
double tach_clock();
double tach_rpm(const Module &m, int tach);

// The signal an input channel sees at sample n of a measurement at rate fs
// (volts at the connector, before range clipping).
double input_signal(const Module &m, int input, int64_t n, double fs);
// The output of a source channel at time t = n / fs (volts).
double source_signal(const Module &m, int source, int64_t n, double fs);

}  // namespace sim

#endif
