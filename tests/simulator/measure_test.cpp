// The measurement loop: blocks of the configured size and class, the tone
// at the source frequency, overloads, triggering and arming, tachs,
// trailers and determinism.
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "sim_test_support.h"

using namespace simtest;

namespace {

constexpr double kSpan = 5000.0, kFs = 12800.0, kTone = 1250.0;  // 1250 Hz is line 200 of 2048
// One block spans 2048 / 12800 = 0.16 s, which is the time base for the tach edge counts expected
// below.
constexpr int kBlock = 2048;

// Input 1 sees source 1 (0.5 V peak sine); input 2 sees source 2 (off).
class Measure : public ::testing::Test {
 protected:
  // rack is declared before s, so it is constructed first and destroyed last, and it outlives the
  // session built on top of it.
  RackConfig rack{""};
  Session s;
  int32_t g = 0;
  // Every test starts from this state: group g of inputs 1 and 2 at 1 V full scale, and the source
  // playing a kTone sine at amplitude scale 0.5. Tests override single settings from here. A
  // failed ASSERT here stops SetUp, and gtest then skips the test body.
  void SetUp() override {
    ASSERT_EQ(0, s.status);
    g = make_group(s.h, {1, 2});
    ASSERT_EQ(0, qda7720_setSpan(s.h, g, kSpan));
    ASSERT_EQ(0, qda7720_setBlocksize(s.h, g, kBlock));
    ASSERT_EQ(0, qda7720_setRange(s.h, g, 0.0));  // 1 V full scale
    ASSERT_EQ(0, qda7720_setActive(s.h, 4097, 420));
    ASSERT_EQ(0, qda7720_setSourceMode(s.h, 4097, 500));
    ASSERT_EQ(0, qda7720_setSineFreq(s.h, 4097, kTone));
    ASSERT_EQ(0, qda7720_setAmpScale(s.h, 4097, 0.5));
  }
  // Reads up to count values and returns exactly the number the driver reports. Per
  // ManualTriggerWaitsForASoftwareTrigger, the final argument 1 selects the mode that reports
  // kTimeout, rather than kNoData, when no block is ready.
  std::vector<double> read(int32_t id, int32_t count, qda_status_t want = 0) {
    // The extra slot holds a -99 sentinel past the requested count, so any write beyond count is
    // caught on the next line.
    std::vector<double> d(static_cast<size_t>(count) + 1, -99.0);
    int32_t n = -1;
    EXPECT_EQ(want, qda7720_readFloat64Data(s.h, id, 0, d.data(), count, &n, 1)) << details(s.h);
    EXPECT_EQ(-99.0, d.back()) << "nothing written past the count";
    // n starts at -1, so a call that never sets it yields an empty vector instead of a negative
    // size.
    d.resize(static_cast<size_t>(std::max(n, 0)));
    return d;
  }
};

// Root mean square of x[from, from+n). The caller must pass n > 0, since n = 0 gives 0/0, which is
// NaN.
double rms(const std::vector<double> &x, size_t from, size_t n) {
  double sq = 0;
  for (size_t i = from; i < from + n; ++i) sq += x[i] * x[i];
  return std::sqrt(sq / static_cast<double>(n));
}

// Naive DFT over n samples starting at from. Returns the line k in 1..n/2-1 with the largest
// magnitude, so DC and Nyquist are never chosen, and 0 comes back only if every magnitude is zero.
size_t peak_line(const std::vector<double> &x, size_t from, size_t n) {
  size_t best = 0;
  double best_mag = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    std::complex<double> acc = 0;
    for (size_t i = 0; i < n; ++i)
      acc += x[from + i] *
             std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * i % n) / static_cast<double>(n));
    if (std::abs(acc) > best_mag) {
      best_mag = std::abs(acc);
      best = k;
    }
  }
  return best;
}

}  // namespace

TEST_F(Measure, BlocksHaveTheBlocksizeAndTheToneSitsAtTheSourceFrequency) {
  int32_t state = 0, avail = -1;
  ASSERT_EQ(0, qda7720_getMeasState(s.h, g, &state));
  // States are compared as raw numbers: 4 before initMeasure and 14 once it has run.
  EXPECT_EQ(4, state) << "booted before initMeasure";
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  ASSERT_EQ(0, qda7720_getMeasState(s.h, g, &state));
  EXPECT_EQ(14, state);
  ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &avail));
  EXPECT_EQ(1, avail);
  for (int b = 1; b <= 3; ++b) {
    // A group block holds input 1's kBlock samples followed by input 2's, which is why the two rms
    // calls use offsets 0 and kBlock.
    std::vector<double> d = read(g, 2 * kBlock);
    ASSERT_EQ(static_cast<size_t>(2 * kBlock), d.size());
    // A 0.5 V peak sine has rms 0.5 / √2 ≈ 0.3536 V.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), rms(d, 0, kBlock), 2e-3) << "input 1 sees source 1";
    EXPECT_LT(rms(d, kBlock, kBlock), 1e-3) << "input 2 sees the idle source 2";
    EXPECT_EQ(200u, peak_line(d, 0, kBlock));
    double peak_hz = static_cast<double>(peak_line(d, 0, kBlock)) * kFs / kBlock;
    EXPECT_DOUBLE_EQ(kTone, peak_hz);
  }
  double t[6];
  int32_t info, number;
  ASSERT_EQ(0, qda7720_readTrailerData(s.h, &t[0], &t[1], &t[2], &t[3], &info, &number, &t[4], &t[5]));
  // number counts the three blocks read. t[0] must equal 2 × 2048 / 12800 = 0.32, and t[4], t[5]
  // echo the span and sample rate.
  EXPECT_EQ(3, number);
  EXPECT_DOUBLE_EQ(2.0 * kBlock / kFs, t[0]);
  EXPECT_EQ(kSpan, t[4]);
  EXPECT_EQ(kFs, t[5]);
  EXPECT_EQ(0, info & 1) << "no overload";
  double v;
  // Selector 599 returns the rms level, the same ≈0.3536 V as computed from the samples.
  ASSERT_EQ(0, qda7720_getCurrentValue(s.h, 1, 599, &v));
  EXPECT_NEAR(0.3536, v, 2e-3);
  ASSERT_EQ(0, qda7720_finishMeasure(s.h, g));
  // Once finishMeasure has run, a read fails with kMeasState and reports no samples, so the helper
  // returns an empty vector.
  std::vector<double> none = read(g, 16, kMeasState);
  EXPECT_TRUE(none.empty());
}

TEST_F(Measure, TheDriversSpectrumShowsTheToneAtItsAmplitude) {
  // The spectrum is read with data type 1 and is available only on inputs enabled here. Input 2
  // stays disabled and therefore gets err(22).
  ASSERT_EQ(0, qda7720_setEnable(s.h, 1, 1, 1));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  std::vector<double> spectrum(kBlock / 2 + 1, -99.0);
  int32_t n = 0;
  // Reads kBlock/2 = 1024 lines into a buffer of 1025, whose last slot is a sentinel.
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 1, spectrum.data(), kBlock / 2, &n, 1)) << details(s.h);
  EXPECT_EQ(kBlock / 2, n);
  EXPECT_EQ(-99.0, spectrum.back());
  size_t best = 0;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k)
    if (spectrum[k] > spectrum[best]) best = k;
  EXPECT_EQ(200u, best);
  // The line value equals the tone's 0.5 V peak amplitude, not its rms.
  EXPECT_NEAR(0.5, spectrum[best], 0.01);
  EXPECT_EQ(err(22), qda7720_readFloat64Data(s.h, 2, 1, spectrum.data(), 8, &n, 1))
      << "not enabled on input 2";
}

TEST_F(Measure, RawDataComeInTheClassOfTheDataSize) {
  struct Case {
    int32_t size;
    size_t width;
    // Each data size maps to a sample width and a full-scale count. Size 334 decodes as float
    // (full scale 1.0), sizes 332 and 333 as int32, and size 331 as int16.
    double full;  // counts at full scale
  } cases[] = {{331, 2, 32767.0}, {334, 4, 1.0}, {332, 4, 2147483647.0}, {333, 4, 2147483647.0}};
  for (const Case &c : cases) {
    ASSERT_EQ(0, qda7720_setDataSize(s.h, 1, c.size));
    int32_t got = 0;
    ASSERT_EQ(0, qda7720_getDataSize(s.h, 1, &got));
    EXPECT_EQ(c.size, got);
    // Measurement restarts for each case, so the block is captured in the newly selected data
    // size.
    ASSERT_EQ(0, qda7720_initMeasure(s.h, 1));
    // The 16 trailing bytes hold 0xAB to show the driver writes exactly width × kBlock bytes.
    std::vector<unsigned char> bytes(c.width * kBlock + 16, 0xAB);
    int32_t n = 0;
    ASSERT_EQ(0, qda7720_readRawData(s.h, 1, 0, bytes.data(), kBlock, &n, 1));
    EXPECT_EQ(kBlock, n);
    for (size_t i = c.width * kBlock; i < bytes.size(); ++i) ASSERT_EQ(0xAB, bytes[i]) << c.size;
    double peak = 0;
    for (int i = 0; i < kBlock; ++i) {
      double v;
      if (c.width == 2) {
        int16_t x;
        std::memcpy(&x, &bytes[2 * static_cast<size_t>(i)], 2);
        v = x;
      } else if (c.size == 334) {
        float x;
        std::memcpy(&x, &bytes[4 * static_cast<size_t>(i)], 4);
        v = x;
      } else {
        int32_t x;
        std::memcpy(&x, &bytes[4 * static_cast<size_t>(i)], 4);
        v = x;
      }
      peak = std::max(peak, std::fabs(v));
    }
    // The 0.5 V tone into the 1 V range peaks at half of full scale in every representation.
    EXPECT_NEAR(0.5, peak / c.full, 0.01) << c.size;
  }
}

TEST_F(Measure, AShortReadWritesOnlyItsCountAndWarns) {
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  // Taking only 100 of a 2048-sample block discards the rest, which raises warning 1 exactly once.
  std::vector<double> d = read(g, 100);
  EXPECT_EQ(100u, d.size());
  int16_t w[4] = {-1, -1, -1, -1};
  int32_t nw = 0;
  ASSERT_EQ(0, qda7720_getMeasWarning(s.h, g, w, 4, &nw));
  EXPECT_EQ(1, nw);
  EXPECT_EQ(1, w[0]);  // LOST_DATA_SHIFTED_OUT_FIFO
  // Only nw entries are written, so the second slot keeps its -1.
  EXPECT_EQ(-1, w[1]);
  char text[64];
  ASSERT_EQ(0, qda7720_getMeasWarningString(s.h, text, sizeof text, w[0]));
  EXPECT_STREQ("Data lost: block data shifted out of the FIFO", text);
  // A negative count is rejected with its own status before anything is read.
  EXPECT_EQ(kNegativeCount, qda7720_readFloat64Data(s.h, g, 0, d.data(), -1, &nw, 1));
}

TEST_F(Measure, ASourceAboveTheInputRangeOverloadsTheInput) {
  int16_t any = -1, over[4], under[4], latched[4];
  // Source range 10 dB gives 3.16 V × 0.5 = 1.58 V peak, which exceeds the 1 V input.
  ASSERT_EQ(0, qda7720_setRange(s.h, 4097, 10.0));  // 3.16 V x 0.5 into a 1 V input
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  std::vector<double> d = read(g, 2 * kBlock);
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, g, &any, over, under, latched));
  EXPECT_EQ(1, any);
  EXPECT_EQ(1, over[0]);
  EXPECT_EQ(0, over[1]);
  EXPECT_EQ(2, under[0]) << "input 2 sees only noise";
  // over reports the current state, while latched keeps the overload until clearLatchedOverloads
  // is called.
  EXPECT_EQ(1, latched[0]);
  double peak = 0;
  for (int i = 0; i < kBlock; ++i) peak = std::max(peak, std::fabs(d[static_cast<size_t>(i)]));
  // Clipped samples stop at exactly 1.0 V, the input's full scale.
  EXPECT_DOUBLE_EQ(1.0, peak) << "clipped at full scale";
  double t[6];
  int32_t info, number;
  ASSERT_EQ(0, qda7720_readTrailerData(s.h, &t[0], &t[1], &t[2], &t[3], &info, &number, &t[4], &t[5]));
  // Bit 0 of info is the trailer's overload flag, set here because the block clipped.
  EXPECT_EQ(1, info & 1);
  // Back in range: the overload clears, the latch stays until cleared.
  ASSERT_EQ(0, qda7720_setRange(s.h, 4097, 0.0));
  // The next block is read at 0 dB source range and no longer overloads.
  read(g, 2 * kBlock);
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, g, &any, over, under, latched));
  EXPECT_EQ(0, any);
  EXPECT_EQ(0, over[0]);
  EXPECT_EQ(1, latched[0]);
  ASSERT_EQ(0, qda7720_clearLatchedOverloads(s.h, g));
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, g, &any, over, under, latched));
  EXPECT_EQ(0, latched[0]);
}

TEST_F(Measure, ManualTriggerWaitsForASoftwareTrigger) {
  ASSERT_EQ(0, qda7720_setAutoTrigger(s.h, g, 411));
  std::vector<double> d(kBlock);
  int32_t n, state;
  // Before initMeasure, both reading and triggering fail with kMeasState.
  EXPECT_EQ(kMeasState, qda7720_readFloat64Data(s.h, g, 0, d.data(), kBlock, &n, 1)) << "no measurement yet";
  EXPECT_EQ(kMeasState, qda7720_triggerMeasure(s.h, g, 0));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  ASSERT_EQ(0, qda7720_getMeasState(s.h, g, &state));
  EXPECT_EQ(13, state);
  // While waiting for a trigger, a read with last argument 0 returns kNoData, and one with 1
  // returns kTimeout.
  EXPECT_EQ(kNoData, qda7720_readFloat64Data(s.h, 1, 0, d.data(), kBlock, &n, 0));
  EXPECT_EQ(kTimeout, qda7720_readFloat64Data(s.h, 1, 0, d.data(), kBlock, &n, 1));
  // One software trigger releases one block, which the next read then delivers in full.
  ASSERT_EQ(0, qda7720_sendTrigger(s.h, g));
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 0, d.data(), kBlock, &n, 1));
  EXPECT_EQ(kBlock, n);
}

TEST_F(Measure, ALevelTriggerStartsEveryBlockAtARisingCrossing) {
  ASSERT_EQ(0, qda7720_setTrigger(s.h, g, 412, 414, 0.0, 0.1, 0, 1));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  // One sample advances the 1250 Hz tone by 0.61 rad: the first sample of
  // a block lies within one sample after the crossing.
  const double step = 0.5 * std::sin(2.0 * M_PI * kTone / kFs);
  for (int b = 0; b < 4; ++b) {
    std::vector<double> d = read(1, kBlock);
    ASSERT_EQ(static_cast<size_t>(kBlock), d.size());
    // First sample between -0.01 and step + 0.01, and the second above it, means each block starts
    // just after a rising zero crossing.
    EXPECT_GE(d[0], -0.01);
    EXPECT_LE(d[0], step + 0.01);
    EXPECT_GT(d[1], d[0]);
    double corr;
    ASSERT_EQ(0, qda7720_getTrigCorr(s.h, 1, &corr));
    // The trigger correction read for each block must lie in [-1, 0].
    EXPECT_GE(corr, -1.0);
    EXPECT_LE(corr, 0.0);
  }
  double t[6];
  int32_t info, number;
  ASSERT_EQ(0, qda7720_readTrailerData(s.h, &t[0], &t[1], &t[2], &t[3], &info, &number, &t[4], &t[5]));
  // Bit value 4 of info marks a triggered block.
  EXPECT_EQ(4, info & 4) << "TRAILER_INFO_TRIGGER";
}

TEST_F(Measure, ManualArmDeliversTriggersPerArmBlocksPerArm) {
  ASSERT_EQ(0, qda7720_setArmMode(s.h, g, 401));
  ASSERT_EQ(0, qda7720_setTriggersPerArm(s.h, g, 2));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  int32_t state;
  ASSERT_EQ(0, qda7720_getMeasState(s.h, g, &state));
  // With manual arming, the state after initMeasure is 9, and reads time out until armMeasure is
  // called.
  EXPECT_EQ(9, state);
  read(1, kBlock, kTimeout);
  ASSERT_EQ(0, qda7720_armMeasure(s.h, g, 0));
  // Each arm yields exactly triggers-per-arm = 2 blocks, after which reads time out again until
  // the next arm.
  EXPECT_EQ(static_cast<size_t>(kBlock), read(1, kBlock).size());
  EXPECT_EQ(static_cast<size_t>(kBlock), read(1, kBlock).size());
  read(1, kBlock, kTimeout);
  ASSERT_EQ(0, qda7720_armMeasure(s.h, g, 0));
  EXPECT_EQ(static_cast<size_t>(kBlock), read(1, kBlock).size());
}

TEST_F(Measure, TachTimeStampsMatchTheShaftSpeed) {
  ASSERT_EQ(0, qda7720_setActive(s.h, 8193, 420));
  ASSERT_EQ(0, qda7720_setTachPpr(s.h, 8193, 2.0));
  // The group pairs input 1 with the tach, because a tach alone does not start a measurement (see
  // AGroupOfTachsAloneIsNoMeasurement).
  int32_t tg = make_group(s.h, {1, 8193});
  ASSERT_EQ(0, qda7720_initMeasure(s.h, tg));
  double rpm, clock;
  ASSERT_EQ(0, qda7720_getCurrentRpm(s.h, 8193, &rpm));
  ASSERT_EQ(0, qda7720_getTachClockFreq(s.h, 8193, &clock));
  // At 3000 rev/min and 2 pulses per revolution, the tach gives 100 pulses/s.
  EXPECT_EQ(3000.0, rpm);
  for (int b = 0; b < 5; ++b) read(1, kBlock);
  std::vector<int32_t> ticks(200, 0);
  int32_t n = 0;
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, ticks.data(), 200, &n));
  // 5 blocks of 0.16 s = 0.8 s at 100 pulses/s.
  EXPECT_EQ(80, n);
  for (int i = 1; i < n; ++i)
    EXPECT_EQ(static_cast<int32_t>(clock * 60.0 / (rpm * 2.0)),
              ticks[static_cast<size_t>(i)] - ticks[static_cast<size_t>(i - 1)]);
  // getRawTachs consumes what it returns, so a second call right away yields no stamps.
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, ticks.data(), 200, &n));
  EXPECT_EQ(0, n) << "read stamps are consumed";
  double t[6];
  int32_t info, number;
  ASSERT_EQ(0, qda7720_readTrailerData(s.h, &t[0], &t[1], &t[2], &t[3], &info, &number, &t[4], &t[5]));
  // The trailer's t[2] carries the shaft speed, 3000 rev/min.
  EXPECT_EQ(3000.0, t[2]);
}

TEST(Determinism, TheSameConfigurationAndCallsGiveTheSameData) {
  // Each call builds its own rack and session inside the lambda, so both runs start from nothing
  // and differ in no state.
  auto run = [] {
    RackConfig rack("[module 8]\ninputs = 4\nsources = 2\n");
    Session s;
    int32_t g = make_group(s.h, {1, 2, 3});
    EXPECT_EQ(0, qda7720_setSpan(s.h, g, 2000.0));
    EXPECT_EQ(0, qda7720_setActive(s.h, 4097, 420));
    EXPECT_EQ(0, qda7720_setActive(s.h, 4098, 420));
    EXPECT_EQ(0, qda7720_setSourceMode(s.h, 4098, 503));  // random noise
    // The noise source is seeded explicitly, so both runs must produce the same noise sequence.
    EXPECT_EQ(0, qda7720_setSourceSeed(s.h, 4098, 99));
    EXPECT_EQ(0, qda7720_initMeasure(s.h, g));
    std::vector<double> all;
    for (int b = 0; b < 3; ++b) {
      std::vector<double> d(3 * 1024);
      int32_t n = 0;
      // With span 2000 and no block size set, each read expects 1024 samples for each of the three
      // inputs.
      EXPECT_EQ(0, qda7720_readFloat64Data(s.h, g, 0, d.data(), 3 * 1024, &n, 1));
      all.insert(all.end(), d.begin(), d.end());
    }
    return all;
  };
  std::vector<double> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  // memcmp compares bit for bit, so even a difference in the last bit of a sample fails.
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double)));
  // Samples 1034 and 1035 lie in the second input's part of the first block. They must differ, so
  // the comparison is not between constant data.
  EXPECT_NE(a[1024 + 10], a[1024 + 11]) << "the noise source is not silent";
}

TEST_F(Measure, TachStampsReadInPiecesAreTheStampsReadAtOnce) {
  // 1024 pulses per revolution at 3000 rev/min: four edges per sample.
  ASSERT_EQ(0, qda7720_setActive(s.h, 8193, 420));
  // 50 rev/s × 1024 = 51200 edges/s, which is 51200 / 12800 = 4 edges per sample, or 8192 per 0.16
  // s block.
  ASSERT_EQ(0, qda7720_setTachPpr(s.h, 8193, 1024.0));
  int32_t tg = make_group(s.h, {1, 8193});
  ASSERT_EQ(0, qda7720_initMeasure(s.h, tg));
  read(1, kBlock);
  std::vector<int32_t> all(10000);
  int32_t n = 0;
  // sendTachs leaves the stamps in place: the piecewise getRawTachs reads below still return all
  // of them.
  ASSERT_EQ(0, qda7720_sendTachs(s.h, 8193, 0, all.data(), 10000, &n));
  EXPECT_EQ(8192, n) << "0.16 s at 51200 edges/s";
  all.resize(static_cast<size_t>(n));
  // A count of 0 with a null buffer is accepted and takes no stamps from the queue.
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, nullptr, 0, &n));
  EXPECT_EQ(0, n) << "a count of 0 takes nothing";
  std::vector<int32_t> pieces;
  // Reading 7 at a time takes 1171 calls for 8192 stamps, plus one empty call that ends the loop.
  // The 2000-call cap is never reached.
  for (int i = 0; i < 2000; ++i) {
    int32_t buf[7];
    ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, buf, 7, &n));
    if (n == 0) break;
    pieces.insert(pieces.end(), buf, buf + n);
  }
  EXPECT_EQ(all, pieces) << "no edge lost or repeated between the pieces";
  // The next block brings the next edges, none of the earlier ones.
  read(1, kBlock);
  std::vector<int32_t> next(10000);
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, next.data(), 10000, &n));
  EXPECT_EQ(8192, n);
  // The next block's first stamp is the last one plus one edge spacing, so stamps continue across
  // blocks without a gap or an overlap.
  EXPECT_EQ(all.back() + (all[1] - all[0]), next[0]);
}

TEST_F(Measure, AGroupOfTachsAloneIsNoMeasurement) {
  ASSERT_EQ(0, qda7720_setActive(s.h, 8193, 420));
  int32_t tachs = make_group(s.h, {8193});
  // initMeasure rejects a group with no active input, and details() names the group.
  EXPECT_EQ(kNoChannels, qda7720_initMeasure(s.h, tachs));
  EXPECT_EQ("initMeasure: group " + std::to_string(tachs) + " has no active input channel", details(s.h));
  int32_t state = 0;
  ASSERT_EQ(0, qda7720_getMeasState(s.h, tachs, &state));
  // The failed start leaves the group in the state it had before initMeasure (4).
  EXPECT_EQ(4, state);
  // With an input beside it the tach's stamps flow with the blocks.
  int32_t both = make_group(s.h, {1, 8193});
  ASSERT_EQ(0, qda7720_initMeasure(s.h, both));
  read(1, kBlock);
  int32_t ticks[16], n = 0;
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, ticks, 16, &n));
  // No ppr is set in this test, and the expected 8 stamps per 0.16 s block amount to 50 edges/s.
  EXPECT_EQ(8, n) << "0.16 s at 50 edges/s";
}

TEST_F(Measure, AShutDownSourceDrivesNothing) {
  // 31.6 V x 0.5: above the 10 V the output stage holds.
  ASSERT_EQ(0, qda7720_setRange(s.h, 4097, 30.0));
  int32_t shut = 0;
  // The shutdown is reported as soon as the range is set, before any measurement starts.
  ASSERT_EQ(0, qda7720_checkSrcShutdown(s.h, 4097, &shut));
  EXPECT_EQ(1, shut);
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  std::vector<double> d = read(1, kBlock);
  EXPECT_LT(rms(d, 0, kBlock), 1e-3) << "input 1 sees only its noise";
  int16_t any = -1, over[4], under[4], latched[4];
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, g, &any, over, under, latched));
  EXPECT_EQ(0, any);
  // Back within 10 V the tone returns.
  ASSERT_EQ(0, qda7720_setRange(s.h, 4097, 0.0));
  ASSERT_EQ(0, qda7720_checkSrcShutdown(s.h, 4097, &shut));
  EXPECT_EQ(0, shut);
  // The tone returns in the next block of the running measurement, without calling initMeasure
  // again.
  d = read(1, kBlock);
  EXPECT_NEAR(0.5 / std::sqrt(2.0), rms(d, 0, kBlock), 2e-3);
}

TEST_F(Measure, CurrentDataInMicrovoltsStayBetweenTheMarkers) {
  ASSERT_EQ(0, qda7720_setActive(s.h, 4098, 420));
  ASSERT_EQ(0, qda7720_setSineFreq(s.h, 4098, kTone));
  struct Case {
    // Values are reported in µV. 999999 is the ceiling for a reading within range, 1000000 marks
    // an overload, and -1000000 marks an inactive input.
    double input_range, source_range;  // dB re 1 V
    int32_t selector;
    int32_t want;  // exact, or the centre of `near`
    int32_t near;  // tolerance (0: exact)
    const char *text;
  } cases[] = {
      {20.0, 0.0, 589, 500000, 2000, "peak 0.5"},  // 0.5 V into 10 V
      {20.0, 20.0, 589, 999999, 0, "peak 5"},      // 5 V into 10 V: not an overload
      {20.0, 20.0, 599, 999999, 0, "rms 3.5"},    {0.0, 20.0, 589, 1000000, 0, "(overload)"},  // 5 V into 1 V
      {0.0, -20.0, 599, 35355, 300, "rms 0.035"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(0, qda7720_setRange(s.h, 1, c.input_range));
    ASSERT_EQ(0, qda7720_setRange(s.h, 4097, c.source_range));
    char text[QDA_TEXT_MAX];
    int32_t v = 0;
    // The text returned alongside each value must contain the case's label.
    ASSERT_EQ(0, qda7720_getCurrentData(s.h, g, c.selector, 0, text, &v));
    if (c.near)
      EXPECT_NEAR(c.want, v, c.near) << text;
    else
      EXPECT_EQ(c.want, v) << text;
    EXPECT_NE(nullptr, std::strstr(text, c.text)) << text;
  }
  ASSERT_EQ(0, qda7720_setActive(s.h, 2, 421));
  char text[QDA_TEXT_MAX];
  int32_t v = 0;
  // Index 1 selects input 2, which setActive has just made inactive.
  ASSERT_EQ(0, qda7720_getCurrentData(s.h, g, 589, 1, text, &v));
  EXPECT_EQ(-1000000, v) << "an inactive input";
}

TEST_F(Measure, ALevelTriggerNotYetReachedIsFoundOnceTheLevelAllows) {
  // The 0.5 V tone never reaches 0.9 of the 1 V range.
  ASSERT_EQ(0, qda7720_setTrigger(s.h, g, 412, 414, 0.9, 0.1, 0, 1));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  for (int poll = 0; poll < 3; ++poll) {
    int32_t avail = -1;
    ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &avail));
    EXPECT_EQ(0, avail) << poll;
    read(1, kBlock, kTimeout);
  }
  // A lower level is seen by the very next poll.
  ASSERT_EQ(0, qda7720_setTriggerLevel(s.h, 1, 417, 0.3));
  int32_t avail = -1;
  ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &avail));
  EXPECT_EQ(1, avail);
  std::vector<double> d = read(1, kBlock);
  ASSERT_EQ(static_cast<size_t>(kBlock), d.size());
  // The block starts at the first sample at or just past 0.3 V, which is at most the 0.5 V peak.
  EXPECT_GE(d[0], 0.29);
  EXPECT_LE(d[0], 0.5);
}

TEST_F(Measure, PendingWarningsAreCappedOldestFirstOut) {
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  // Forty one-sample reads raise forty warnings, but the queue keeps at most 32.
  for (int b = 0; b < 40; ++b) read(g, 1);  // each short read warns once
  std::vector<int16_t> w(64, -1);
  int32_t n = 0;
  ASSERT_EQ(0, qda7720_getMeasWarning(s.h, g, w.data(), 64, &n));
  EXPECT_EQ(32, n);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(1, w[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(-1, w[32]);
  // Retrieving the warnings empties the queue.
  ASSERT_EQ(0, qda7720_getMeasWarning(s.h, g, w.data(), 64, &n));
  EXPECT_EQ(0, n);
}

TEST_F(Measure, WeightingShapesTheSpectrumAsTheAcousticCurves) {
  // A 125 Hz tone (line 20, 6.25 Hz apart) through each curve:
  // A -16.1 dB, B -4.2 dB, C -0.2 dB at 125 Hz.
  ASSERT_EQ(0, qda7720_setSineFreq(s.h, 4097, 125.0));
  ASSERT_EQ(0, qda7720_setEnable(s.h, 1, 1, 1));
  struct Case {
    int32_t weighting;
    double db;
  } cases[] = {{0, 0.0}, {1, -16.1}, {2, -4.2}, {3, -0.2}};
  for (const Case &c : cases) {
    ASSERT_EQ(0, qda7720_setWeighting(s.h, 1, c.weighting));
    ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
    std::vector<double> spectrum(kBlock / 2);
    int32_t n = 0;
    ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 1, spectrum.data(), kBlock / 2, &n, 1)) << details(s.h);
    // The expected amplitude is 0.5 × 10^(dB/20), with a tolerance of 3% of that value. For C
    // weighting that is ≈0.489 ± 0.015.
    EXPECT_NEAR(0.5 * std::pow(10.0, c.db / 20.0), spectrum[20], 0.03 * 0.5 * std::pow(10.0, c.db / 20.0))
        << "weighting " << c.weighting;
  }
}

TEST_F(Measure, TheInputModeChoosesWhichRangeSetsTheFullScale) {
  // The 0.5 V tone: within Range (1 V) but above RangeCharge (0.1 V).
  ASSERT_EQ(0, qda7720_setRangeCharge(s.h, 1, -20.0));
  struct Case {
    int32_t mode;
    bool overload;
  } cases[] = {{460, false}, {462, true}, {463, false}};  // volts, charge, microphone
  for (const Case &c : cases) {
    ASSERT_EQ(0, qda7720_setInputMode(s.h, 1, c.mode));
    ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
    std::vector<double> d = read(1, kBlock);
    double peak = 0;
    for (double v : d) peak = std::max(peak, std::fabs(v));
    // In charge mode the samples clip at the 0.1 V charge full scale. The other two modes pass the
    // full 0.5 V peak within Range.
    EXPECT_NEAR(c.overload ? 0.1 : 0.5, peak, 0.01) << "mode " << c.mode;
    int16_t any = -1, over[4], under[4], latched[4];
    ASSERT_EQ(0, qda7720_checkOverloads(s.h, 1, &any, over, under, latched));
    EXPECT_EQ(c.overload ? 1 : 0, any) << "mode " << c.mode;
  }
  // autoRange in charge mode moves RangeCharge, not Range.
  ASSERT_EQ(0, qda7720_setInputMode(s.h, 1, 462));
  // autoRange leaves Range at 0 dB and moves only RangeCharge. The tone's -6.02 dB plus 1 dB gives
  // -5.02 dB, which rounds up to the next 2 dB step, -4 dB.
  ASSERT_EQ(0, qda7720_autoRange(s.h, 1, 0.1));
  double range = 0, charge = 0;
  ASSERT_EQ(0, qda7720_getRange(s.h, 1, &range));
  ASSERT_EQ(0, qda7720_getRangeCharge(s.h, 1, &charge));
  EXPECT_EQ(0.0, range);
  EXPECT_EQ(-4.0, charge) << "0.5 V with 1 dB to spare: -5 dB, up to the next 2 dB step";
}
