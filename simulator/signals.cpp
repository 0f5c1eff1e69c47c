// Signal model: what each source channel generates and what each input sees
// through the loopback. Settings are resolved once per read (SourceSignal,
// InputSignal); the per-sample work is a table rotation for tones and one
// hashed counter per noise sample.
#include "signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "constants.h"
#include "filters.h"
#include "params.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kToneStretch = 256;  // samples between exact phase evaluations

uint64_t mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t stream_key(uint64_t a, uint64_t b, uint64_t c) { return mix(mix(mix(a) ^ b) ^ c); }

// Inverse of the standard normal distribution for a probability p in
// (0, 0.5]: a rational first guess refined by Newton steps on erfc.
double lower_normal_quantile(double p) {
  double t = std::sqrt(-2.0 * std::log(p));
  double x = -(t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                       (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t));
  for (int i = 0; i < 3; ++i) {
    double cdf = 0.5 * std::erfc(-x / std::sqrt(2.0));
    double pdf = std::exp(-0.5 * x * x) / std::sqrt(2.0 * kPi);
    if (!(pdf > 0)) break;
    x -= (cdf - p) / pdf;
  }
  return x;
}

constexpr int kNormalBins = 4096;

struct NormalTable {
  double q[kNormalBins + 1];  // q[i]: the quantile of i / kNormalBins
  NormalTable() {
    q[0] = q[kNormalBins] = 0;  // never read: the outer bins are computed
    for (int i = 1; i <= kNormalBins / 2; ++i) {
      q[i] = lower_normal_quantile(static_cast<double>(i) / kNormalBins);
      q[kNormalBins - i] = -q[i];
    }
  }
};

// Built when the library loads, so that the per-sample path needs no
// first-use check.
const NormalTable g_normal_table;

// The outermost bins: the exact quantile, from 53 fresh random bits.
[[gnu::noinline]] double normal_tail(unsigned bin, uint64_t fresh) {
  double frac = (static_cast<double>(fresh >> 11) + 0.5) * 0x1p-53;  // never 0 or 1
  if (bin == 0) return lower_normal_quantile(frac / kNormalBins);
  return -lower_normal_quantile((1.0 - frac) / kNormalBins);
}

inline uint64_t counter_bits(uint64_t key, int64_t n) {
  return mix(key + static_cast<uint64_t>(n) * 0xD1B54A32D192ED03ull);
}

// A standard normal value from one 32-bit half of 64 random bits: the top
// 12 bits choose a bin of the table, the other 20 place the value in it.
inline double normal_from_half(uint64_t bits, unsigned half) {
  uint32_t word = static_cast<uint32_t>(bits >> (32 * half));
  unsigned bin = word >> 20;
  double frac = (static_cast<double>(static_cast<int32_t>(word & 0xFFFFFu)) + 0.5) * 0x1p-20;
  if (bin - 1u < static_cast<unsigned>(kNormalBins - 2)) {
    const double *q = g_normal_table.q + bin;
    return q[0] + (q[1] - q[0]) * frac;
  }
  return normal_tail(bin, mix(bits ^ (0xA5A5A5A5ull + half)));
}

// Noise sample n of the stream `key`: samples 2m and 2m + 1 share one
// hashed counter value, a half each.
inline double noise_at(uint64_t key, int64_t n) {
  return normal_from_half(counter_bits(key, n >> 1), static_cast<unsigned>(n & 1));
}

bool is_burst(int mode) {
  switch (mode) {
    case int_of(qda7720::SOURCE_MODE_BSINE):
    case int_of(qda7720::SOURCE_MODE_BRAND):
    case int_of(qda7720::SOURCE_MODE_BRANDZ):
    case int_of(qda7720::SOURCE_MODE_BPRAND):
    case int_of(qda7720::SOURCE_MODE_BPRANDZ):
    case int_of(qda7720::SOURCE_MODE_BARB):
    case int_of(qda7720::SOURCE_MODE_BARB_ROFF):
    case int_of(qda7720::SOURCE_MODE_BUSR):
    case int_of(qda7720::SOURCE_MODE_BDNLD): return true;
    default: return false;
  }
}

bool is_random(int mode) {
  switch (mode) {
    case int_of(qda7720::SOURCE_MODE_RAND):
    case int_of(qda7720::SOURCE_MODE_BRAND):
    case int_of(qda7720::SOURCE_MODE_RANDZ):
    case int_of(qda7720::SOURCE_MODE_BRANDZ):
    case int_of(qda7720::SOURCE_MODE_PRAND):
    case int_of(qda7720::SOURCE_MODE_BPRAND):
    case int_of(qda7720::SOURCE_MODE_PRANDZ):
    case int_of(qda7720::SOURCE_MODE_BPRANDZ): return true;
    default: return false;
  }
}

bool is_periodic_random(int mode) {
  return mode == int_of(qda7720::SOURCE_MODE_PRAND) || mode == int_of(qda7720::SOURCE_MODE_BPRAND) ||
         mode == int_of(qda7720::SOURCE_MODE_PRANDZ) || mode == int_of(qda7720::SOURCE_MODE_BPRANDZ);
}

int64_t floor_mod(int64_t n, int64_t m) { return ((n % m) + m) % m; }

}  // namespace

double noise_sample(uint64_t key, int64_t n) { return noise_at(key, n); }

Param input_range_param(const Module &m, int input) {
  double mode = param_value(m, Param::InputMode, ChanType::Input, input);
  if (mode == qda7720::INPUT_MODE_CHARGE) return Param::RangeCharge;
  if (mode == qda7720::INPUT_MODE_MIC || mode == qda7720::INPUT_MODE_MIC_200V) return Param::RangeMike;
  return Param::Range;
}

double input_full_scale(const Module &m, int input) {
  return range_volts(param_value(m, input_range_param(m, input), ChanType::Input, input));
}

double source_amplitude(const Module &m, int source) {
  return range_volts(param_value(m, Param::Range, ChanType::Source, source)) *
         param_value(m, Param::AmpScale, ChanType::Source, source);
}

bool source_shut_down(const Module &m, int source) {
  return param_value(m, Param::Active, ChanType::Source, source) == qda7720::CHANNEL_ON &&
         source_amplitude(m, source) > 10.0;
}

bool source_is_sine(const Module &m, int source) {
  int mode = static_cast<int>(param_value(m, Param::SourceMode, ChanType::Source, source));
  return mode == int_of(qda7720::SOURCE_MODE_SINE) || mode == int_of(qda7720::SOURCE_MODE_BSINE) ||
         mode == int_of(qda7720::SOURCE_MODE_MSINE);
}

bool source_is_arb(const Module &m, int source) {
  int mode = static_cast<int>(param_value(m, Param::SourceMode, ChanType::Source, source));
  return mode == int_of(qda7720::SOURCE_MODE_ARB) || mode == int_of(qda7720::SOURCE_MODE_BARB) ||
         mode == int_of(qda7720::SOURCE_MODE_ARB_ROFF) || mode == int_of(qda7720::SOURCE_MODE_BARB_ROFF) ||
         mode == int_of(qda7720::SOURCE_MODE_USR) || mode == int_of(qda7720::SOURCE_MODE_BUSR);
}

// ---- tones ------------------------------------------------------------------------------

Tone::Tone(double amplitude_, double cycles_per_sample_, double phase_)
    : amplitude(amplitude_),
      cycles_per_sample(cycles_per_sample_),
      phase(phase_),
      cos_step(kToneStretch),
      sin_step(kToneStretch) {
  for (int k = 0; k < kToneStretch; ++k) {
    double c = cycles_per_sample * k;
    c -= std::floor(c);
    cos_step[static_cast<size_t>(k)] = std::cos(2.0 * kPi * c);
    sin_step[static_cast<size_t>(k)] = std::sin(2.0 * kPi * c);
  }
}

void Tone::add(int64_t start, int64_t n, double *out) const {
  int64_t i = 0;
  while (i < n) {
    int64_t pos = start + i;
    int64_t offset = floor_mod(pos, kToneStretch);
    int64_t stretch = pos - offset;
    int64_t len = std::min<int64_t>(kToneStretch - offset, n - i);
    // sin(phase(stretch) + step(k)) by the angle-sum rule.
    double cycles = cycles_per_sample * static_cast<double>(stretch);
    cycles -= std::floor(cycles);
    double angle = 2.0 * kPi * cycles + phase;
    double s = amplitude * std::sin(angle), c = amplitude * std::cos(angle);
    const double *cw = cos_step.data() + offset, *sw = sin_step.data() + offset;
    double *o = out + i;
    for (int64_t j = 0; j < len; ++j) o[j] += s * cw[j] + c * sw[j];
    i += len;
  }
}

// ---- sources ----------------------------------------------------------------------------

SourceSignal::SourceSignal(const Module &m, int source, double fs, bool filtered) {
  const ChanType type = ChanType::Source;
  if (param_value(m, Param::Active, type, source) != qda7720::CHANNEL_ON) return;
  double output = param_value(m, Param::SourceOutput, type, source);
  if (output == qda7720::SOURCE_OUTPUT_GROUNDED || output == qda7720::SOURCE_OUTPUT_OPEN) return;
  if (source_shut_down(m, source)) return;
  int mode = static_cast<int>(param_value(m, Param::SourceMode, type, source));
  amplitude_ = source_amplitude(m, source);
  if (is_burst(mode)) {
    // Bursts repeat every source block (SourceBlocksize samples at 2.56 x
    // SourceSpan) and are on for DutyCycle of it.
    double period_s = param_value(m, Param::SourceBlocksize, type, source) /
                      (2.56 * param_value(m, Param::SourceSpan, type, source));
    burst_ = true;
    burst_period_ = period_s * fs;
    burst_on_ = param_value(m, Param::DutyCycle, type, source) * burst_period_;
  }
  double freq = param_value(m, Param::SineFreq, type, source);
  double phase = param_value(m, Param::SinePhase, type, source) * kPi / 180.0;
  // A steady tone passes the anti-alias filter at the filter's gain at its
  // frequency; bursts, noise and arbitrary waves go through the filter.
  fir_ =
      filtered &&
      (burst_ || (mode != int_of(qda7720::SOURCE_MODE_SINE) && mode != int_of(qda7720::SOURCE_MODE_MSINE)));
  auto gain = [&](double f) { return filtered && !fir_ ? anti_alias_gain(f, fs) : 1.0; };
  if (mode == int_of(qda7720::SOURCE_MODE_SINE) || mode == int_of(qda7720::SOURCE_MODE_BSINE)) {
    wave_ = Wave::Tones;
    tones_.emplace_back(amplitude_ * gain(freq), freq / fs, phase);
  } else if (mode == int_of(qda7720::SOURCE_MODE_MSINE)) {
    // Three tones at f, 2f and 3f, a third of the amplitude each.
    wave_ = Wave::Tones;
    for (int h = 1; h <= 3; ++h)
      tones_.emplace_back(amplitude_ / 3.0 * gain(h * freq), h * freq / fs, h * phase);
  } else if (is_random(mode)) {
    // Gaussian noise, RMS a quarter of the amplitude, clipped at the
    // amplitude. Periodic random repeats every source block.
    wave_ = Wave::Noise;
    noise_key_ = stream_key(static_cast<uint64_t>(param_value(m, Param::SourceSeed, type, source)),
                            static_cast<uint64_t>(m.cfg.la), 0x5000u + static_cast<uint64_t>(source));
    if (is_periodic_random(mode))
      noise_period_ = static_cast<int64_t>(param_value(m, Param::SourceBlocksize, type, source));
  } else if (source_is_arb(m, source)) {
    const std::vector<int32_t> &buffer = m.sources[static_cast<size_t>(source)].buffer;
    if (!buffer.empty()) {
      wave_ = Wave::Arbitrary;
      buffer_ = &buffer;
    }
  }
  // Download and clear modes produce no output.
}

bool SourceSignal::burst_on(int64_t n) const {
  double pos = std::fmod(static_cast<double>(n), burst_period_);
  if (pos < 0) pos += burst_period_;
  return pos < burst_on_;
}

double SourceSignal::value_at(int64_t n) const {
  if (wave_ == Wave::Noise) {
    int64_t index = noise_period_ > 0 ? floor_mod(n, noise_period_) : n;
    double v = 0.25 * amplitude_ * noise_at(noise_key_, index);
    return std::max(-amplitude_, std::min(amplitude_, v));
  }
  const std::vector<int32_t> &buffer = *buffer_;
  int64_t i = floor_mod(n, static_cast<int64_t>(buffer.size()));
  return amplitude_ * static_cast<double>(buffer[static_cast<size_t>(i)]) / 2147483648.0;
}

void SourceSignal::generate(int64_t start, int64_t n, double *out) const {
  std::fill(out, out + n, 0.0);
  if (wave_ == Wave::Tones) {
    for (const Tone &t : tones_) t.add(start, n, out);
  } else {
    for (int64_t i = 0; i < n; ++i) out[i] = value_at(start + i);
  }
  if (burst_)
    for (int64_t i = 0; i < n; ++i)
      if (!burst_on(start + i)) out[i] = 0.0;
}

const double *SourceSignal::piece(int64_t start, int64_t n) const {
  for (int k = 0; k < kMemoPieces; ++k)
    if (memo_start_[k] == start && memo_count_[k] == n) return memo_[k].data();
  const int slot = memo_next_;
  memo_next_ = (memo_next_ + 1) % kMemoPieces;
  std::vector<double> &memo = memo_[slot];
  memo.resize(static_cast<size_t>(n));
  if (fir_) {
    // The filter is centred: output sample k is made from the samples
    // reach before and after it.
    const int64_t reach = anti_alias_reach();
    wide_.resize(static_cast<size_t>(n + 2 * reach));
    generate(start - reach, n + 2 * reach, wide_.data());
    fir_apply(anti_alias_taps(), wide_.data(), n, memo.data());
  } else {
    generate(start, n, memo.data());
  }
  memo_start_[slot] = start;
  memo_count_[slot] = n;
  return memo.data();
}

void SourceSignal::add(int64_t start, int64_t n, double gain, double *out) const {
  if (wave_ == Wave::None || gain == 0) return;
  for (int64_t off = 0; off < n; off += kPiece) {
    int64_t len = std::min(kPiece, n - off);
    const double *p = piece(start + off, len);
    double *o = out + off;
    for (int64_t i = 0; i < len; ++i) o[i] += gain * p[i];
  }
}

std::shared_ptr<const SourceSignal> SourceBank::get(const Module &m, int source, double fs, bool filtered) {
  auto &slot = sources_[std::make_tuple(&m, source, filtered)];
  if (!slot) slot = std::make_shared<const SourceSignal>(m, source, fs, filtered);
  return slot;
}

bool anti_alias_on(const Module &m, int input) {
  const ChanType type = ChanType::Input;
  return param_value(m, Param::AntiAliasAnalog, type, input) == qda7720::ANTI_ALIAS_ANALOG_ON ||
         param_value(m, Param::AntiAliasDigital, type, input) != qda7720::ANTI_ALIAS_DIGITAL_OFF;
}

// ---- inputs -----------------------------------------------------------------------------

InputSignal::InputSignal(const Module &m, int input, double fs, SourceBank *bank) {
  const ChanType type = ChanType::Input;
  full_scale_ = input_full_scale(m, input);
  noise_rms_ = 20e-6 + 1e-5 * full_scale_;
  noise_key_ = stream_key(0x51A7u, static_cast<uint64_t>(m.cfg.la), static_cast<uint64_t>(input));
  double high = param_value(m, Param::InputHigh, type, input);
  double coupling = param_value(m, Param::Coupling, type, input);
  bool ac = coupling == qda7720::COUPLING_AC || coupling == qda7720::COUPLING_AC_BOB_QD;
  double dc = ac ? 0.0 : param_value(m, Param::InputOffset, type, input);
  if (high == qda7720::INPUT_HIGH_GROUNDED) {
    offset_ = dc;
    return;
  }
  if (high != qda7720::INPUT_HIGH_NORMAL) {  // a calibration input
    offset_ = ac ? 0.0 : dc + module_param(m, Param::CalVoltage);
    return;
  }
  offset_ = dc;
  auto orders = std::make_shared<const OrderSignal>(m, input, fs);
  if (!orders->empty()) orders_ = std::move(orders);
  if (m.cfg.sources <= 0) return;
  // Loopback: input i (from 0) sees source i mod S.
  int src = input % m.cfg.sources;
  // What the input sees of its source passes its anti-alias filters.
  const bool filtered = anti_alias_on(m, input);
  source_ =
      bank ? bank->get(m, src, fs, filtered) : std::make_shared<const SourceSignal>(m, src, fs, filtered);
  if (source_->silent()) {
    source_.reset();
    return;
  }
  source_gain_ = 1.0;
}

void InputSignal::samples(int64_t start, int64_t n, double *out) const {
  for (int64_t i = 0; i < n; ++i) out[i] = offset_ + noise_rms_ * noise_at(noise_key_, start + i);
  if (source_) source_->add(start, n, source_gain_, out);
  if (orders_) orders_->add(start, n, out);
}

// One pass per sample: noise, the source, clipping, the peak and the
// output scale together.
double InputSignal::clipped(int64_t start, int64_t n, double *out, double scale) const {
  const double full = full_scale_, offset = offset_, rms = noise_rms_, gain = source_gain_;
  const uint64_t key = noise_key_;
  double peak = 0;
  for (int64_t off = 0; off < n; off += SourceSignal::kPiece) {
    const int64_t len = std::min(SourceSignal::kPiece, n - off);
    const int64_t first = start + off;
    const double *src = source_ ? source_->piece(first, len) : nullptr;
    double locked[SourceSignal::kPiece];
    const double *ord = nullptr;
    if (orders_) {
      std::fill(locked, locked + len, 0.0);
      orders_->add(first, len, locked);
      ord = locked;
    }
    double *o = out + off;
    auto emit = [&](int64_t i, double noise) {
      double v = offset + rms * noise;
      if (src) v += gain * src[i];
      if (ord) v += ord[i];
      v = v > full ? full : v < -full ? -full : v;
      double mag = v < 0 ? -v : v;
      peak = mag > peak ? mag : peak;
      o[i] = v * scale;
    };
    int64_t i = 0;
    if (first & 1) {
      emit(0, noise_at(key, first));
      i = 1;
    }
    // From an even sample on, one hashed counter value gives two samples.
    for (; i + 1 < len; i += 2) {
      uint64_t bits = counter_bits(key, (first + i) >> 1);
      emit(i, normal_from_half(bits, 0));
      emit(i + 1, normal_from_half(bits, 1));
    }
    if (i < len) emit(i, noise_at(key, first + i));
  }
  return peak;
}

double InputSignal::at(int64_t n) const {
  double v;
  samples(n, 1, &v);
  return v;
}

void block_samples(const Module &m, int input, int64_t start, int64_t n, double fs, double *out) {
  InputSignal(m, input, fs).clipped(start, n, out);
}

}  // namespace sim
