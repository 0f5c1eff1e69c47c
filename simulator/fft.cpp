// Real-input transform: the n real samples are taken as n/2 complex values
// (even samples real, odd samples imaginary), transformed by an iterative
// radix-2 transform on split real and imaginary arrays, and separated into
// the spectrum of the real block by one pass over pairs of lines k, n/2 - k.
#include "fft.h"

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

RealFft::RealFft(size_t n) : n_(n), half_(n / 2) {
  if (n < 4 || (n & (n - 1)) != 0) throw std::invalid_argument("RealFft: size is not a power of two");
  int bits = 0;
  while ((size_t{1} << bits) < half_) ++bits;
  reverse_.resize(half_);
  for (size_t i = 0; i < half_; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (size_t{1} << b)) r |= 1u << (bits - 1 - b);
    reverse_[i] = r;
  }
  cos_.resize(half_ / 2);
  sin_.resize(half_ / 2);
  for (size_t k = 0; k < half_ / 2; ++k) {
    double a = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(half_);
    cos_[k] = std::cos(a);
    sin_[k] = -std::sin(a);
  }
  post_cos_.resize(half_ / 2 + 1);
  post_sin_.resize(half_ / 2 + 1);
  for (size_t k = 0; k <= half_ / 2; ++k) {
    double a = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(n_);
    post_cos_[k] = std::cos(a);
    post_sin_[k] = -std::sin(a);
  }
}

void RealFft::transform(const double *x, double *re, double *im) const {
  const size_t h = half_;
  // Even samples real, odd imaginary, in bit-reversed order.
  for (size_t i = 0; i < h; ++i) {
    size_t r = reverse_[i];
    re[r] = x[2 * i];
    im[r] = x[2 * i + 1];
  }
  // The first stage needs no twiddle.
  for (size_t i = 0; i + 1 < h; i += 2) {
    double ur = re[i], ui = im[i], vr = re[i + 1], vi = im[i + 1];
    re[i] = ur + vr;
    im[i] = ui + vi;
    re[i + 1] = ur - vr;
    im[i + 1] = ui - vi;
  }
  // The second stage: twiddles 1 and -i.
  for (size_t i = 0; i + 3 < h; i += 4) {
    double ur = re[i], ui = im[i], vr = re[i + 2], vi = im[i + 2];
    re[i] = ur + vr;
    im[i] = ui + vi;
    re[i + 2] = ur - vr;
    im[i + 2] = ui - vi;
    ur = re[i + 1], ui = im[i + 1], vr = im[i + 3], vi = -re[i + 3];
    re[i + 1] = ur + vr;
    im[i + 1] = ui + vi;
    re[i + 3] = ur - vr;
    im[i + 3] = ui - vi;
  }
  for (size_t len = 8; len <= h; len <<= 1) {
    const size_t half = len / 2, step = h / len;
    for (size_t i = 0; i < h; i += len) {
      double *ar = re + i, *ai = im + i, *br = re + i + half, *bi = im + i + half;
      for (size_t j = 0; j < half; ++j) {
        const double wr = cos_[j * step], wi = sin_[j * step];
        const double vr = br[j] * wr - bi[j] * wi, vi = br[j] * wi + bi[j] * wr;
        const double ur = ar[j], ui = ai[j];
        ar[j] = ur + vr;
        ai[j] = ui + vi;
        br[j] = ur - vr;
        bi[j] = ui - vi;
      }
    }
  }
  // Lines k and h - k of the real block from the half-size transform Z:
  // E = (Z[k] + conj Z[h-k]) / 2, O = -i (Z[k] - conj Z[h-k]) / 2,
  // X[k] = E + W^k O, X[h-k] = conj(E - W^k O), W = exp(-2 pi i / n).
  const double z0r = re[0], z0i = im[0];
  re[0] = z0r + z0i;
  im[0] = 0;
  re[h] = z0r - z0i;
  im[h] = 0;
  for (size_t k = 1; k <= h / 2; ++k) {
    const double ar = re[k], ai = im[k], br = re[h - k], bi = -im[h - k];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const double orr = 0.5 * (ai - bi), oi = -0.5 * (ar - br);
    const double wr = post_cos_[k], wi = post_sin_[k];
    const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
    re[k] = er + tr;
    im[k] = ei + ti;
    re[h - k] = er - tr;
    im[h - k] = -(ei - ti);
  }
}

const RealFft &real_fft(size_t n) {
  static std::map<size_t, std::unique_ptr<RealFft>> plans;
  std::unique_ptr<RealFft> &plan = plans[n];
  if (!plan) plan = std::make_unique<RealFft>(n);
  return *plan;
}

}  // namespace sim
