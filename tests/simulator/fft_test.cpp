// The module's real-input transform against the defining sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fft.h"

namespace {

// Checks each power-of-two size from 4 to 2048 against a direct evaluation of the DFT sum,
// computed in long double.
TEST(RealFft, MatchesTheDefiningSumForEverySize) {
  const double pi = 3.14159265358979323846;
  // A fixed seed makes every run use the same pseudo-random inputs.
  uint64_t state = 12345;
  for (size_t n = 4; n <= 2048; n *= 2) {
    std::vector<double> x(n);
    for (double &v : x) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The top 53 bits are scaled into [0, 1) and shifted to [-0.5, 0.5).
      v = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    }
    // A real input of n samples has n/2 + 1 distinct lines, from DC to n/2.
    std::vector<double> re(n / 2 + 1), im(n / 2 + 1);
    sim::real_fft(n).transform(x.data(), re.data(), im.data());
    for (size_t k = 0; k <= n / 2; ++k) {
      long double sr = 0, si = 0;
      for (size_t j = 0; j < n; ++j) {
        // Reducing j·k modulo n keeps the angle within one turn.
        long double a = -2.0L * pi * static_cast<long double>((j * k) % n) / static_cast<long double>(n);
        sr += x[j] * std::cos(a);
        si += x[j] * std::sin(a);
      }
      // The tolerance grows with n; at n = 2048 it is about 2e-8.
      ASSERT_NEAR(re[k], static_cast<double>(sr), 1e-11 * static_cast<double>(n))
          << "n " << n << " line " << k;
      ASSERT_NEAR(im[k], static_cast<double>(si), 1e-11 * static_cast<double>(n))
          << "n " << n << " line " << k;
    }
  }
}

TEST(RealFft, RefusesASizeNotAPowerOfTwo) {
  EXPECT_THROW(sim::RealFft(12), std::invalid_argument);
  // 2 is refused although it is a power of two.
  EXPECT_THROW(sim::RealFft(2), std::invalid_argument);
}

}  // namespace
