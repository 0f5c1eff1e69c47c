// Octave analysis. Each band is a sixth-order Butterworth bandpass (three
// pole pairs, the shape a class 1 fractional-octave filter has) whose edges
// are the mid frequency x G^(-1/2b) and x G^(1/2b), G = 10^(3/10), b = 1 or
// 3: a tone at the mid frequency passes at gain 1, a tone at an edge at
// -3 dB (half its power in each of the two bands that meet there), and the
// powers of adjacent bands add up to the power of broadband noise.
//
// The bands run at the lowest rate that holds them: the input stream is
// halved again and again (level k runs at fs / 2^k) through a half-band
// lowpass, and a band runs at the deepest level whose rate puts its upper
// edge at or below a quarter of it (the top octave, above a quarter of the
// module's own rate, runs at that rate). Each band's output is squared and averaged:
// linearly over periods of OctaveIntTime (back to back from the start; the
// value is the latest finished period's mean, or the mean so far before the
// first period ends), or exponentially with time constant OctaveTimeConst
// (the value is the detector's output at the latest multiple of
// OctaveTimeStep). OctaveHoldMode MAX holds the largest value so far.
// Weighting scales each band by the A, B or C curve at its mid frequency.
#include "octave_bands.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "constants.h"
#include "filters.h"
#include "frequency_data.h"
#include "params.h"
#include "signals.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A band runs where its upper edge is at most a quarter of the rate: there
// the bilinear transform keeps the band's shape. The half-band lowpass then
// passes 0 .. 0.15 of the faster rate (flat within 0.001 dB) and stops
// 0.35 .. 0.5 of it (75 dB), all that would fold onto the slower level's
// bands.
constexpr double kLevelEdge = 0.25;
constexpr int kHalfBandTaps = 23;
constexpr int64_t kChunk = 4096;

double band_step(double mode) { return mode == qda7720::OCTAVE_MODE_THIRD ? 0.1 : 0.3; }

struct Biquad {
  double b0 = 0, a1 = 0, a2 = 0;  // numerator b0 (1 - z^-2)
  double z1 = 0, z2 = 0;
};

struct Band {
  double mid = 0, weight = 1;
  int level = 0;
  Biquad sections[3];
  // Detector.
  double rate = 0;
  double alpha = 0;      // exponential: per-sample weight
  double period = 0;     // linear: samples per period; exponential: per step
  int64_t samples = 0;   // samples seen at the band's rate
  int64_t boundary = 0;  // sample at which the next period (step) begins
  double sum = 0;        // linear: sum of squares in the period
  int64_t count = 0;     // linear: samples in the period
  double mean = 0;       // exponential: the detector's output
  double value = 0;      // latest finished period's mean, or the step's output
  bool have_value = false;
  double held = 0;
};

// The Butterworth bandpass of the band (f1 .. f2 Hz) at `rate`: the analog
// prototype's poles moved to the band by s -> (s^2 + w0^2) / (s B), with
// the edges prewarped, then the bilinear transform; gain 1 at the centre.
void design_band(Band &band, double f1, double f2, double rate) {
  const double k = 2 * rate;
  const double w1 = k * std::tan(kPi * f1 / rate), w2 = k * std::tan(kPi * f2 / rate);
  const double w0sq = w1 * w2, bw = w2 - w1;
  std::complex<double> poles[3];
  // Poles of the third-order lowpass prototype in the upper half plane
  // (and -1); each gives one pole of a conjugate pair of the bandpass.
  const std::complex<double> proto[2] = {std::polar(1.0, 2 * kPi / 3), std::complex<double>(-1, 0)};
  int n = 0;
  for (const auto &p : proto) {
    std::complex<double> pb = p * bw;
    std::complex<double> root = std::sqrt(pb * pb - 4.0 * w0sq);
    std::complex<double> a = (pb + root) / 2.0, b = (pb - root) / 2.0;
    if (p.imag() != 0) {
      poles[n++] = a;
      poles[n++] = b;
    } else {
      poles[n++] = a.imag() >= 0 ? a : b;
    }
  }
  for (int i = 0; i < 3; ++i) {
    std::complex<double> z = (1.0 + poles[i] / k) / (1.0 - poles[i] / k);
    band.sections[i].a1 = -2 * z.real();
    band.sections[i].a2 = std::norm(z);
    band.sections[i].b0 = 1;
  }
  // Normalise at the digital centre frequency.
  const double centre = std::atan(std::sqrt(w0sq) / k) * rate / kPi;
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * centre / rate);
  std::complex<double> h = 1;
  for (const Biquad &s : band.sections) h *= (1.0 - z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
  const double g = std::cbrt(1.0 / std::abs(h));
  for (Biquad &s : band.sections) s.b0 = g;
}

// Weighting of the A, B or C curve at f (1 at 1 kHz): the gain that
// apply_weighting gives a line at f.
double weighting_at(double kind, double f) {
  if (kind == qda7720::WEIGHTING_OFF) return 1.0;
  // Two lines, 0 and f, at a spacing of f.
  std::vector<double> lines = {1.0, 1.0};
  apply_weighting(kind, 4.0 * f, lines);
  return lines[1];
}

// A half-band lowpass halving the rate of a stream, sample by sample:
// output m is made from input 2m and the taps - 1 inputs before it.
struct Halver {
  std::vector<double> taps;  // the nonzero taps only, with their offsets
  std::vector<int> offsets;
  std::vector<double> history;  // the latest taps - 1 inputs, oldest first
  int64_t fed = 0;              // inputs seen
};

// The cascades of K bands over the same n samples in one pass. Each
// band's three sections run in transposed direct form II of
// g (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2); the recursions of the sections
// and of the bands are independent of one another from sample to sample,
// so the processor overlaps them and the loop runs at the pace of one.
template <int K>
void cascade(Band *const *bands, const double *x, int64_t n, double *const *ys) {
  double g[K][3], a1[K][3], a2[K][3], z1[K][3], z2[K][3];
  for (int k = 0; k < K; ++k)
    for (int s = 0; s < 3; ++s) {
      const Biquad &q = bands[k]->sections[s];
      g[k][s] = q.b0;
      a1[k][s] = q.a1;
      a2[k][s] = q.a2;
      z1[k][s] = q.z1;
      z2[k][s] = q.z2;
    }
  for (int64_t i = 0; i < n; ++i) {
    const double u = x[i];
    // Unrolled, so that the states live in registers.
#pragma GCC unroll 3
    for (int k = 0; k < K; ++k) {
      double v = u;
#pragma GCC unroll 3
      for (int s = 0; s < 3; ++s) {
        const double o = g[k][s] * v + z1[k][s];
        z1[k][s] = z2[k][s] - a1[k][s] * o;
        z2[k][s] = -g[k][s] * v - a2[k][s] * o;
        v = o;
      }
      ys[k][i] = v;
    }
  }
  for (int k = 0; k < K; ++k)
    for (int s = 0; s < 3; ++s) {
      bands[k]->sections[s].z1 = z1[k][s];
      bands[k]->sections[s].z2 = z2[k][s];
    }
}

#if defined(__GNUC__)
// Two bands in the two lanes of one vector register: the same arithmetic as
// cascade<2>, lane by lane, in half the instructions.
typedef double Lanes __attribute__((vector_size(16)));

void cascade_pair(Band *const *bands, const double *x, int64_t n, double *const *ys) {
  Lanes g[3], a1[3], a2[3], z1[3], z2[3];
  for (int s = 0; s < 3; ++s) {
    const Biquad &p = bands[0]->sections[s], &q = bands[1]->sections[s];
    g[s] = Lanes{p.b0, q.b0};
    a1[s] = Lanes{p.a1, q.a1};
    a2[s] = Lanes{p.a2, q.a2};
    z1[s] = Lanes{p.z1, q.z1};
    z2[s] = Lanes{p.z2, q.z2};
  }
  double *y0 = ys[0], *y1 = ys[1];
  for (int64_t i = 0; i < n; ++i) {
    Lanes v = Lanes{x[i], x[i]};
#pragma GCC unroll 3
    for (int s = 0; s < 3; ++s) {
      const Lanes o = g[s] * v + z1[s];
      z1[s] = z2[s] - a1[s] * o;
      z2[s] = -g[s] * v - a2[s] * o;
      v = o;
    }
    y0[i] = v[0];
    y1[i] = v[1];
  }
  for (int s = 0; s < 3; ++s) {
    bands[0]->sections[s].z1 = z1[s][0];
    bands[0]->sections[s].z2 = z2[s][0];
    bands[1]->sections[s].z1 = z1[s][1];
    bands[1]->sections[s].z2 = z2[s][1];
  }
}
#else
void cascade_pair(Band *const *bands, const double *x, int64_t n, double *const *ys) {
  cascade<2>(bands, x, n, ys);
}
#endif

}  // namespace

class OctaveAnalysis {
 public:
  OctaveAnalysis(const Module &m, int input, double fs);
  void run(const Module &m, int input, int64_t end, SourceBank *bank);
  void values(std::vector<double> *out) const;
  size_t size() const { return bands_.size(); }

 private:
  void feed(int level, const double *x, int64_t n);
  void detect(Band &b, const double *y, int64_t n);
  double fs_;
  bool linear_ = true, hold_ = false;
  std::vector<Band> bands_;
  std::vector<std::vector<size_t>> level_bands_;  // per level: its bands
  std::vector<Halver> halvers_;                   // halvers_[k]: level k to k + 1
  int64_t done_ = 0;                              // input samples analysed
  std::vector<std::vector<double>> scratch_;      // per level
};

OctaveAnalysis::OctaveAnalysis(const Module &m, int input, double fs) : fs_(fs) {
  const ChanType t = ChanType::Input;
  const double mode = param_value(m, Param::OctaveMode, t, input);
  const double weighting = param_value(m, Param::Weighting, t, input);
  linear_ = param_value(m, Param::OctaveAvgMode, t, input) == qda7720::OCTAVE_AVG_MODE_LIN;
  hold_ = param_value(m, Param::OctaveHoldMode, t, input) == qda7720::OCTAVE_HOLD_MODE_MAX;
  const double int_time = module_param(m, Param::OctaveIntTime);
  const double time_const = module_param(m, Param::OctaveTimeConst);
  const double time_step = module_param(m, Param::OctaveTimeStep);
  const double half_width = std::pow(10.0, band_step(mode) / 2);
  int levels = 1;
  for (double mid : octave_band_mids(m, input, fs / 2.56)) {
    Band b;
    b.mid = mid;
    const double f1 = mid / half_width, f2 = mid * half_width;
    while (f2 <= kLevelEdge * fs / std::ldexp(1.0, b.level + 1)) ++b.level;
    b.rate = fs / std::ldexp(1.0, b.level);
    design_band(b, f1, f2, b.rate);
    b.weight = weighting_at(weighting, mid);
    if (linear_) {
      b.period = int_time * b.rate;
    } else {
      b.alpha = 1.0 - std::exp(-1.0 / (b.rate * time_const));
      b.period = time_step * b.rate;
    }
    b.period = std::max(1.0, b.period);
    b.boundary = static_cast<int64_t>(std::ceil(b.period));
    levels = std::max(levels, b.level + 1);
    bands_.push_back(b);
  }
  level_bands_.resize(static_cast<size_t>(levels));
  for (size_t i = 0; i < bands_.size(); ++i) level_bands_[static_cast<size_t>(bands_[i].level)].push_back(i);
  const std::vector<double> h = kaiser_lowpass(kHalfBandTaps, 0.25, 7.4);
  for (int k = 0; k + 1 < levels; ++k) {
    Halver hv;
    for (int i = 0; i < kHalfBandTaps; ++i)
      if (std::fabs(h[static_cast<size_t>(i)]) > 1e-12) {
        hv.taps.push_back(h[static_cast<size_t>(i)]);
        hv.offsets.push_back(i);
      }
    hv.history.assign(kHalfBandTaps - 1, 0.0);
    halvers_.push_back(hv);
  }
  scratch_.resize(static_cast<size_t>(levels));
}

void OctaveAnalysis::detect(Band &b, const double *y, int64_t n) {
  int64_t i = 0;
  while (i < n) {
    // Up to the next period (step) boundary.
    const int64_t len = std::min(n - i, b.boundary - b.samples);
    const double *v = y + i;
    int64_t j = 0;
    if (linear_) {
      double s[4] = {0, 0, 0, 0};
      for (; j + 3 < len; j += 4)
        for (int t = 0; t < 4; ++t) s[t] += v[j + t] * v[j + t];
      for (; j < len; ++j) s[0] += v[j] * v[j];
      b.sum += (s[0] + s[1]) + (s[2] + s[3]);
      b.count += len;
    } else {
      // mean <- c mean + a y^2 (c = 1 - a), four samples a step:
      // mean <- c^4 mean + a (c^3 y1^2 + c^2 y2^2 + c y3^2 + y4^2).
      double mean = b.mean;
      const double a = b.alpha, c = 1 - a, c2 = c * c, c3 = c2 * c, c4 = c2 * c2;
      for (; j + 3 < len; j += 4)
        mean = c4 * mean + a * (c3 * v[j] * v[j] + c2 * v[j + 1] * v[j + 1] + c * v[j + 2] * v[j + 2] +
                                v[j + 3] * v[j + 3]);
      for (; j < len; ++j) mean = c * mean + a * v[j] * v[j];
      b.mean = mean;
    }
    i += len;
    b.samples += len;
    if (b.samples == b.boundary) {
      b.value = linear_ ? (b.count ? b.sum / static_cast<double>(b.count) : 0.0) : b.mean;
      b.held = b.have_value ? std::max(b.held, b.value) : b.value;
      b.have_value = true;
      b.sum = 0;
      b.count = 0;
      // The first multiple of the period after this sample.
      double j = std::floor(static_cast<double>(b.samples) / b.period) + 1;
      b.boundary = static_cast<int64_t>(std::ceil(j * b.period - 1e-9));
      while (b.boundary <= b.samples) b.boundary = static_cast<int64_t>(std::ceil(++j * b.period - 1e-9));
    }
  }
}

// Filters n new samples of level `level` through its bands and passes the
// halved stream on to the next level.
void OctaveAnalysis::feed(int level, const double *x, int64_t n) {
  const std::vector<size_t> &list = level_bands_[static_cast<size_t>(level)];
  std::vector<double> y(static_cast<size_t>(n) * std::min<size_t>(2, list.size()));
  for (size_t first = 0; first < list.size(); first += 2) {
    const size_t k = std::min<size_t>(2, list.size() - first);
    Band *group[2] = {};
    double *ys[2] = {};
    for (size_t j = 0; j < k; ++j) {
      group[j] = &bands_[list[first + j]];
      ys[j] = y.data() + j * static_cast<size_t>(n);
    }
    if (k == 2)
      cascade_pair(group, x, n, ys);
    else
      cascade<1>(group, x, n, ys);
    for (size_t j = 0; j < k; ++j) detect(*group[j], ys[j], n);
  }
  if (static_cast<size_t>(level) >= halvers_.size()) return;
  Halver &hv = halvers_[static_cast<size_t>(level)];
  const size_t hist = hv.history.size();
  std::vector<double> buf(hist + static_cast<size_t>(n));
  std::copy(hv.history.begin(), hv.history.end(), buf.begin());
  std::copy(x, x + n, buf.begin() + static_cast<long>(hist));
  std::vector<double> &out = scratch_[static_cast<size_t>(level + 1)];
  out.clear();
  // Output m uses input 2m: the first even input index at or after fed.
  for (int64_t at = hv.fed + (hv.fed & 1); at < hv.fed + n; at += 2) {
    const size_t newest = hist + static_cast<size_t>(at - hv.fed);
    double acc = 0;
    for (size_t t = 0; t < hv.taps.size(); ++t)
      acc += hv.taps[t] * buf[newest - static_cast<size_t>(hv.offsets[t])];
    out.push_back(acc);
  }
  std::copy(buf.end() - static_cast<long>(hist), buf.end(), hv.history.begin());
  hv.fed += n;
  // The next level writes only the scratch of the level after it.
  if (!out.empty()) feed(level + 1, out.data(), static_cast<int64_t>(out.size()));
}

void OctaveAnalysis::run(const Module &m, int input, int64_t end, SourceBank *bank) {
  if (end <= done_ || bands_.empty()) {
    done_ = std::max(done_, end);
    return;
  }
  InputSignal signal(m, input, fs_, bank);
  std::vector<double> chunk(static_cast<size_t>(kChunk));
  while (done_ < end) {
    const int64_t n = std::min(kChunk, end - done_);
    signal.clipped(done_, n, chunk.data());
    feed(0, chunk.data(), n);
    done_ += n;
  }
}

void OctaveAnalysis::values(std::vector<double> *out) const {
  out->resize(bands_.size());
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band &b = bands_[i];
    double v;
    if (b.have_value)
      v = hold_ ? b.held : b.value;
    else
      v = linear_ ? (b.count ? b.sum / static_cast<double>(b.count) : 0.0) : b.mean;
    (*out)[i] = std::sqrt(v) * b.weight;
  }
}

std::vector<double> octave_band_mids(const Module &m, int input, double span) {
  const ChanType t = ChanType::Input;
  const double step = band_step(param_value(m, Param::OctaveMode, t, input));
  const double start = module_param(m, Param::OctaveStartFreq), stop = module_param(m, Param::OctaveStopFreq);
  // Band x has its mid frequency at 1000 x 10^(step x).
  const long first = std::lround(std::log10(start / 1000.0) / step);
  const long last = std::lround(std::log10(stop / 1000.0) / step);
  std::vector<double> mids;
  for (long x = first; x <= last; ++x) {
    double mid = 1000.0 * std::pow(10.0, step * static_cast<double>(x));
    // Bands up to the span whose upper edge lies below half the sample
    // rate (2.56 x span): all third octaves, full octaves up to 0.9 x span.
    if (mid <= span * (1 + 1e-12) && mid * std::pow(10.0, step / 2) < 1.28 * span) mids.push_back(mid);
  }
  return mids;
}

OctaveBank::OctaveBank(const Module &m, int input, double fs) : analysis_(new OctaveAnalysis(m, input, fs)) {}
OctaveBank::~OctaveBank() { delete analysis_; }
size_t OctaveBank::bands() const { return analysis_->size(); }

void OctaveBank::values_at(const Module &m, int input, int64_t end, std::vector<double> *values,
                           SourceBank *bank) {
  analysis_->run(m, input, end, bank);
  analysis_->values(values);
}

}  // namespace sim
