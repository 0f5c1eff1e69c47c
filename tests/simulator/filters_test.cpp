// The low-pass filters the module designs: unit gain at DC, the anti-alias
// filter's passband and stop band as documented.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "filters.h"

namespace {

double db(double gain) { return 20.0 * std::log10(gain); }

TEST(Filters, LowpassesPassDcUnchanged) {
  struct Design {
    int taps;
    double cutoff;
  } designs[] = {{71, 0.4335}, {23, 0.25}, {15, 0.1}};
  for (const Design &d : designs) {
    const std::vector<double> h = sim::kaiser_lowpass(d.taps, d.cutoff, 7.4);
    ASSERT_EQ(static_cast<size_t>(d.taps), h.size());
    EXPECT_NEAR(1.0, std::accumulate(h.begin(), h.end(), 0.0), 1e-12) << d.taps << " taps";
    EXPECT_NEAR(1.0, sim::fir_gain(h, 0.0), 1e-12) << d.taps << " taps";
    for (int i = 0; i < d.taps; ++i)  // linear phase: symmetric taps
      EXPECT_DOUBLE_EQ(h[static_cast<size_t>(i)], h[static_cast<size_t>(d.taps - 1 - i)]);
  }
}

TEST(Filters, AntiAliasPassbandAndStopBand) {
  const double fs = 51200.0;  // span 20000 Hz
  // The passband of the filter itself (anti_alias_gain gives 1 up to the
  // span without asking it): within 0.002 dB up to the span.
  for (double rel = 0.0; rel <= 1 / 2.56; rel += 0.0025) {
    EXPECT_LT(std::fabs(db(sim::fir_gain(sim::anti_alias_taps(), rel))), 0.002) << rel;
    EXPECT_EQ(1.0, sim::anti_alias_gain(rel * fs, fs)) << rel;
  }
  for (double rel = 0.467; rel <= 0.5; rel += 0.001)
    EXPECT_LT(db(sim::anti_alias_gain(rel * fs, fs)), -70.0) << rel;
  EXPECT_NEAR(-80.0, db(sim::anti_alias_gain(0.6 * fs, fs)), 1e-9);  // beyond half the sample rate
}

}  // namespace
