// Order spectra as the module computes them: the shaft angle from the tach
// edges, each block resampled to constant angle through an interpolating
// filter, then windowed and transformed like the frequency data.
#include "order_tracking.h"

#include <algorithm>
#include <cmath>

#include "constants.h"
#include "frequency_data.h"
#include "params.h"
#include "shaft.h"
#include "signals.h"
#include "tachs.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The interpolating filter: a Kaiser-windowed sinc of 2 x kHalf taps,
// cutoff at 0.45 of the sample rate (flat through the span, 0.39 of it),
// tabulated at kPhases + 1 positions between two samples.
constexpr int kHalf = 32;
constexpr int kTaps = 2 * kHalf;
constexpr int kPhases = 256;
constexpr double kCutoff = 0.9;  // of half the sample rate
constexpr double kBeta = 8.0;

double bessel_i0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 60; ++k) {
    double h = x / (2.0 * k);
    term *= h * h;
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

struct Kernel {
  std::vector<double> taps;  // row p: the taps for a position p / kPhases past a sample
  Kernel() : taps(static_cast<size_t>((kPhases + 1) * kTaps)) {
    const double norm = bessel_i0(kBeta);
    for (int p = 0; p <= kPhases; ++p) {
      double *row = taps.data() + static_cast<size_t>(p * kTaps);
      const double frac = static_cast<double>(p) / kPhases;
      double sum = 0;
      for (int m = 0; m < kTaps; ++m) {
        double d = static_cast<double>(m - (kHalf - 1)) - frac;  // distance from the position, samples
        double x = d / kHalf;
        double w = std::fabs(x) <= 1.0 ? bessel_i0(kBeta * std::sqrt(1.0 - x * x)) / norm : 0.0;
        double s = d == 0 ? 1.0 : std::sin(kPi * kCutoff * d) / (kPi * kCutoff * d);
        row[m] = kCutoff * s * w;
        sum += row[m];
      }
      for (int m = 0; m < kTaps; ++m) row[m] /= sum;  // exact at 0 Hz
    }
  }
};

const Kernel &kernel() {
  static const Kernel k;
  return k;
}

// The value of x at the fractional position u (kHalf samples of x on each
// side of it must exist).
double interpolate(const std::vector<double> &x, double u) {
  const double base = std::floor(u);
  const double p = (u - base) * kPhases;
  const int p0 = std::min(kPhases - 1, static_cast<int>(p));
  const double g = p - p0;
  const double *a = kernel().taps.data() + static_cast<size_t>(p0 * kTaps);
  const double *b = a + kTaps;
  const double *v = x.data() + static_cast<int64_t>(base) - (kHalf - 1);
  double sum = 0;
  for (int m = 0; m < kTaps; ++m) sum += v[m] * (a[m] + g * (b[m] - a[m]));
  return sum;
}

// The first tach of the module that is on, or -1.
int first_tach_on(const Module &m) {
  for (int t = 0; t < m.cfg.tachs; ++t)
    if (tach_on(m, t)) return t;
  return -1;
}

}  // namespace

int64_t order_lines(const Module &m) {
  double k = std::floor(module_param(m, Param::MaxOrder) / module_param(m, Param::DeltaOrder) + 1e-9);
  return static_cast<int64_t>(k) + 1;
}

int64_t order_record(const Module &m) {
  double want = std::ceil(2.56 * static_cast<double>(order_lines(m) - 1) - 1e-9);
  int64_t n = 16;
  while (static_cast<double>(n) < want) n *= 2;
  return n;
}

int order_spectrum(const Module &m, int input, int64_t start, int64_t n, double fs, double span,
                   std::vector<double> *lines, double *peak, SourceBank *bank) {
  const int64_t count = order_lines(m), record = order_record(m);
  lines->assign(static_cast<size_t>(count), 0.0);
  // The block with the filter's reach on each side: the module's resampler
  // works on the continuous stream.
  const int64_t margin = kHalf + 1;
  std::vector<double> x(static_cast<size_t>(n + 2 * margin));
  InputSignal(m, input, fs, bank).clipped(start - margin, n + 2 * margin, x.data());
  *peak = 0;
  for (int64_t i = margin; i < margin + n; ++i) *peak = std::max(*peak, std::fabs(x[static_cast<size_t>(i)]));

  const int tach = first_tach_on(m);
  if (tach < 0) return int_of(qda7720::LOST_NOT_ENOUGH_TACHS);
  const Shaft shaft(m.cfg);
  const double ppr = param_value(m, Param::TachPpr, ChanType::Tach, tach);
  const double delta = module_param(m, Param::DeltaOrder), max_order = module_param(m, Param::MaxOrder);
  const double need = 1.0 / delta;  // revolutions in a record
  const double t0 = static_cast<double>(start) / fs, t1 = static_cast<double>(start + n - 1) / fs;
  const double r0 = shaft.revs(t0), r1 = shaft.revs(t1);
  if (!(r1 - r0 >= need)) return int_of(qda7720::LOST_RPM_TOO_LOW);
  // The tach edges in the block: edge k at angle k / ppr.
  const double kf = std::ceil(r0 * ppr), kl = std::floor(r1 * ppr);
  if (!(std::fabs(kf) < 0x1p52 && std::fabs(kl) < 0x1p52)) return int_of(qda7720::LOST_NOT_ENOUGH_TACHS);
  if (kl - kf < 3 || (kl - kf) / ppr < need) return int_of(qda7720::LOST_NOT_ENOUGH_TACHS);
  const int64_t first = static_cast<int64_t>(kf), last = static_cast<int64_t>(kl);
  const double a0 = kf / ppr;  // the record begins at the block's first edge
  const double fastest = std::max(shaft.speed(shaft.time_of(a0)), shaft.speed(shaft.time_of(a0 + need)));
  if (max_order * fastest > span) return int_of(qda7720::LOST_RPM_TOO_HIGH);

  // Resample: the time of each angle step from the four edges around it
  // (a cubic through their times), the signal there through the filter.
  std::vector<double> rec(static_cast<size_t>(record));
  const double step = need / static_cast<double>(record);
  int64_t base = -1;
  double et[4] = {0, 0, 0, 0}, ea[4] = {0, 0, 0, 0};
  const double origin = static_cast<double>(start - margin);
  for (int64_t j = 0; j < record; ++j) {
    const double a = a0 + static_cast<double>(j) * step;
    int64_t e = static_cast<int64_t>(std::floor(a * ppr)) - 1;
    e = std::max(first, std::min(last - 3, e));
    if (e != base) {
      base = e;
      for (int i = 0; i < 4; ++i) {
        ea[i] = static_cast<double>(e + i) / ppr;
        et[i] = tach_edge_time(shaft, ppr, e + i);
      }
    }
    double t = 0;
    for (int i = 0; i < 4; ++i) {
      double w = 1;
      for (int k = 0; k < 4; ++k)
        if (k != i) w *= (a - ea[k]) / (ea[i] - ea[k]);
      t += w * et[i];
    }
    double u =
        std::max(static_cast<double>(kHalf), std::min(t * fs - origin, static_cast<double>(n + margin)));
    rec[static_cast<size_t>(j)] = interpolate(x, u);
  }
  const InputState &in = m.inputs[static_cast<size_t>(input)];
  std::vector<double> magnitudes = spectrum(in, param_value(m, Param::Window, ChanType::Input, input), rec);
  std::copy(magnitudes.begin(),
            magnitudes.begin() + std::min<int64_t>(count, static_cast<int64_t>(magnitudes.size())),
            lines->begin());
  return 0;
}

}  // namespace sim
