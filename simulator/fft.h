// The discrete Fourier transform of real blocks, as the module's signal
// processor computes it: a complex transform of half the size on the even
// and odd samples, then one pass that separates the two halves. Bit
// reversal and twiddle factors are computed once per size and kept; the
// same code runs on every platform, so every build gives the same lines.
#ifndef QDA_SIM_FFT_H
#define QDA_SIM_FFT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class RealFft {
 public:
  // n: a power of two, at least 4.
  explicit RealFft(size_t n);
  size_t size() const { return n_; }
  // X[k] = sum_j x[j] exp(-2 pi i j k / n) for k = 0 .. n/2: writes n/2 + 1
  // values to re and im. x is not changed; re and im hold n/2 + 1 values
  // each and may not overlap x.
  void transform(const double *x, double *re, double *im) const;

 private:
  size_t n_, half_;
  std::vector<uint32_t> reverse_;            // bit reversal of the half-size transform
  std::vector<double> cos_, sin_;            // exp(-2 pi i k / half), k < half / 2
  std::vector<double> post_cos_, post_sin_;  // exp(-2 pi i k / n), k <= half / 2
};

// The transform of size n (a power of two, 4 .. 2^24), made on first use and
// kept. Called under the driver lock, like everything in the model.
const RealFft &real_fft(size_t n);

}  // namespace sim

#endif
