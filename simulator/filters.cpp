// FIR filter design (windowed sinc, Kaiser window) and the filters the
// module's inputs and its octave analysis use.
#include "filters.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0 (power series).
double bessel_i0(double x) {
  double sum = 1, term = 1, q = x * x / 4;
  for (int k = 1; k < 200 && term > 1e-17 * sum; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// The anti-alias filter: the transition band (0.4007 .. 0.4664 of the
// sample rate) lies between the span (0.3906) and the last 5 % below half
// the sample rate (0.475).
constexpr int kAntiAliasTaps = 71;
constexpr double kAntiAliasCutoff = 0.4335;
constexpr double kAntiAliasBeta = 7.4;  // about 75 dB of stop band

}  // namespace

std::vector<double> kaiser_lowpass(int taps, double cutoff, double beta) {
  std::vector<double> h(static_cast<size_t>(taps));
  const double mid = (taps - 1) / 2.0, norm = bessel_i0(beta);
  double sum = 0;
  for (int i = 0; i < taps; ++i) {
    double t = i - mid;
    double sinc = t == 0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * t) / (kPi * t);
    double r = t / mid;
    double w = bessel_i0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
    h[static_cast<size_t>(i)] = sinc * w;
    sum += sinc * w;
  }
  for (double &c : h) c /= sum;
  return h;
}

double fir_gain(const std::vector<double> &h, double f) {
  double re = 0, im = 0;
  for (size_t k = 0; k < h.size(); ++k) {
    double a = 2 * kPi * f * static_cast<double>(k);
    re += h[k] * std::cos(a);
    im -= h[k] * std::sin(a);
  }
  return std::sqrt(re * re + im * im);
}

const std::vector<double> &anti_alias_taps() {
  static const std::vector<double> taps = kaiser_lowpass(kAntiAliasTaps, kAntiAliasCutoff, kAntiAliasBeta);
  return taps;
}

int anti_alias_reach() { return (kAntiAliasTaps - 1) / 2; }

double anti_alias_gain(double f, double fs) {
  // The response tabulated once at 4096 steps up to half the sample rate,
  // read with linear interpolation (an order on a moving shaft asks for it
  // at every stretch of samples).
  constexpr int kSteps = 4096;
  static const std::vector<double> table = [] {
    std::vector<double> t(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i)
      t[static_cast<size_t>(i)] = fir_gain(anti_alias_taps(), 0.5 * i / kSteps);
    return t;
  }();
  const double rel = std::fabs(f) / fs;
  if (!(rel <= 0.5)) return 1e-4;
  if (rel <= 1 / 2.56) return 1.0;  // up to the span: flat (the ripple is below 0.002 dB)
  const double x = rel / 0.5 * kSteps;
  const int i = std::min(kSteps - 1, static_cast<int>(x));
  const double frac = x - i;
  return table[static_cast<size_t>(i)] * (1 - frac) + table[static_cast<size_t>(i) + 1] * frac;
}

void fir_apply(const std::vector<double> &h, const double *x, int64_t n, double *out) {
  double *__restrict o = out;
  for (int64_t i = 0; i < n; ++i) o[i] = 0;
  // Tap by tap over the whole stretch: the inner loop has no dependence
  // between iterations (and out does not overlap x), so the compiler
  // vectorises it.
  for (size_t k = 0; k < h.size(); ++k) {
    const double c = h[k];
    const double *__restrict xk = x + k;
    for (int64_t i = 0; i < n; ++i) o[i] += c * xk[i];
  }
}

}  // namespace sim
