// Signal model: what each source channel generates and what each input sees
// through the loopback. Every sample is a pure function of the module's
// settings and the sample's index, so the same configuration and calls give
// the same data, however a read cuts the samples into pieces.
#ifndef QDA_SIM_SIGNALS_H
#define QDA_SIM_SIGNALS_H

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "params.h"
#include "rack.h"
#include "shaft.h"

namespace sim {

// The range parameter that sets an input's full scale: RangeCharge in
// charge mode, RangeMike in the microphone modes, Range otherwise
// (InputMode).
Param input_range_param(const Module &m, int input);
// Whether an input's anti-alias filters are on (AntiAliasAnalog or
// AntiAliasDigital).
bool anti_alias_on(const Module &m, int input);
// An input's full scale, volts peak.
double input_full_scale(const Module &m, int input);

double source_amplitude(const Module &m, int source);  // peak volts
// The source output stage holds 10 V peak; above it an active source
// reports an overload and shuts its output down (it drives 0 V).
bool source_shut_down(const Module &m, int source);
bool source_is_sine(const Module &m, int source);
bool source_is_arb(const Module &m, int source);

// Standard normal noise: sample n of the stream named by key, from a hashed
// counter (two samples per 64-bit hash) through an inverse-distribution
// table, with the exact inverse in the outermost 1/2048 of the tails.
double noise_sample(uint64_t key, int64_t n);

// A sine stretch, computed from a table of one 256-sample stretch of
// rotation and the exact phase at every 256th sample.
struct Tone {
  double amplitude = 0;
  double cycles_per_sample = 0;
  double phase = 0;  // radians at sample 0
  std::vector<double> cos_step, sin_step;
  Tone(double amplitude, double cycles_per_sample, double phase);
  void add(int64_t start, int64_t n, double *out) const;
};

// The output of one source channel with its settings resolved once: build
// it for a read, then ask it for any samples while the settings hold.
class SourceSignal {
 public:
  // filtered: as an input with its anti-alias filters on sees it (tones
  // scaled by the filter's gain at their frequency, every other wave
  // through the filter itself).
  SourceSignal(const Module &m, int source, double fs, bool filtered = false);
  // Adds gain x the output (volts) of samples [start, start + n) to out.
  void add(int64_t start, int64_t n, double gain, double *out) const;
  bool silent() const { return wave_ == Wave::None; }

  static constexpr int64_t kPiece = 2048;
  // The output of [start, start + n), n at most kPiece; the latest pieces
  // are kept, as the inputs that see this source ask for the same samples
  // in turn (piece by piece, or a whole stretch each, as the octave
  // analysis does).
  const double *piece(int64_t start, int64_t n) const;

 private:
  enum class Wave { None, Tones, Noise, Arbitrary };
  double value_at(int64_t n) const;  // noise and arbitrary waves
  bool burst_on(int64_t n) const;
  void generate(int64_t start, int64_t n, double *out) const;  // before the filter
  Wave wave_ = Wave::None;
  double amplitude_ = 0;
  std::vector<Tone> tones_;
  uint64_t noise_key_ = 0;
  int64_t noise_period_ = 0;  // periodic random: samples per repeat (0: none)
  const std::vector<int32_t> *buffer_ = nullptr;
  bool burst_ = false;
  double burst_period_ = 0, burst_on_ = 0;  // samples
  bool fir_ = false;                        // passed through the anti-alias filter
  static constexpr int kMemoPieces = 8;
  mutable std::vector<double> memo_[kMemoPieces], wide_;
  mutable int64_t memo_start_[kMemoPieces] = {}, memo_count_[kMemoPieces] = {-1, -1, -1, -1, -1, -1, -1, -1};
  mutable int memo_next_ = 0;
};

// The sources of a read, each resolved once and shared by the inputs that
// see it.
class SourceBank {
 public:
  std::shared_ptr<const SourceSignal> get(const Module &m, int source, double fs, bool filtered);

 private:
  std::map<std::tuple<const Module *, int, bool>, std::shared_ptr<const SourceSignal>> sources_;
};

// What one input channel sees with its settings resolved once.
class InputSignal {
 public:
  InputSignal(const Module &m, int input, double fs, SourceBank *bank = nullptr);
  // Volts at the connector for samples [start, start + n), before clipping.
  void samples(int64_t start, int64_t n, double *out) const;
  // The same, clipped at the input's full scale and multiplied by scale;
  // returns the largest magnitude among the clipped volts.
  double clipped(int64_t start, int64_t n, double *out, double scale = 1.0) const;
  double at(int64_t n) const;  // one sample, before clipping
  double full_scale() const { return full_scale_; }

 private:
  double full_scale_ = 1.0;
  double offset_ = 0;  // DC offset and calibration voltage
  double noise_rms_ = 0;
  uint64_t noise_key_ = 0;
  double source_gain_ = 0;                      // 0: the input sees no source
  std::shared_ptr<const SourceSignal> source_;  // null: none
  std::shared_ptr<const OrderSignal> orders_;   // components locked to the shaft; null: none
};

// Samples of input `input` for the block starting at `start`, clipped at
// full scale (volts at the input, before AmpScale).
void block_samples(const Module &m, int input, int64_t start, int64_t n, double fs, double *out);

}  // namespace sim

#endif
