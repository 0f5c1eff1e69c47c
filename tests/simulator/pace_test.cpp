// The module's pace on a stand-in clock: the model is linked in, so that the
// test moves the measurement's time on at will instead of sleeping. A long
// recording keeps a bounded number of block records and still delivers the
// right samples; a reader exactly one full FIFO behind loses nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "measure.h"
#include "pace.h"
#include "session.h"
#include "sim_test_support.h"

using namespace simtest;

namespace {

constexpr double kSpan = 5000.0, kFs = 12800.0;
constexpr double kTone = 160.0;  // 80 samples a period: 16- or 64-sample blocks repeat every 5
constexpr int kRepeat = 5;
constexpr int16_t kLostShiftedOut = 1;  // LOST_DATA_SHIFTED_OUT_FIFO

double g_now = 0;
double stand_in_clock() { return g_now; }

// Inputs 1 and 2 of a module at the module's pace in 16-sample blocks, a
// FIFO of 2048 samples (64 blocks of each), input 1 seeing a 160 Hz sine.
class PaceStandInClock : public ::testing::Test {
 protected:
  RackConfig rack{"[rack]\npace = realtime\n\n[module 8]\ninputs = 2\nsources = 2\ntachs = 0\n"};
  Session s;
  int32_t g = 0;
  int block_ = 16;  // samples a block
  double block_seconds_ = block_ / kFs;
  int64_t held_ = 2048 / (2 * block_);  // blocks of each input the FIFO holds

  void SetUp() override {
    g_now = 0;
    sim::set_pace_clock(stand_in_clock);
    ASSERT_EQ(0, s.status);
    g = make_group(s.h, {1, 2});
    ASSERT_EQ(0, qda7720_setSpan(s.h, g, kSpan));
    ASSERT_EQ(0, qda7720_setFifoSize(s.h, g, 2048));
    ASSERT_EQ(0, qda7720_setBlocksize(s.h, g, block_));
    ASSERT_EQ(0, qda7720_setRange(s.h, g, 0.0));
    ASSERT_EQ(0, qda7720_setActive(s.h, 4097, 420));
    ASSERT_EQ(0, qda7720_setSourceMode(s.h, 4097, 500));
    ASSERT_EQ(0, qda7720_setSineFreq(s.h, 4097, kTone));
    ASSERT_EQ(0, qda7720_setAmpScale(s.h, 4097, 0.5));
    ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  }
  void TearDown() override { sim::set_pace_clock(nullptr); }

  void measure_in_blocks_of(int block) {
    block_ = block;
    block_seconds_ = block_ / kFs;
    held_ = 2048 / (2 * block_);
    ASSERT_EQ(0, qda7720_setBlocksize(s.h, g, block_));
    g_now = 0;
    ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  }
  // The clock in the middle of the block after the first `due` blocks, so
  // that exactly `due` blocks have ended.
  double when_due(int64_t due) const { return (static_cast<double>(due) + 0.5) * block_seconds_; }

  const sim::BlockLog &blocks() {
    sim::Session *session = nullptr;
    EXPECT_EQ(0, sim::get_session(s.h, &session));
    return session->meas->blocks;
  }
  // One block of the group (input 1's samples first); the trailer's block
  // number and start time.
  std::vector<double> read(int32_t *number, double *start, int32_t type = 0) {
    std::vector<double> d(static_cast<size_t>(2 * block_));
    int32_t n = 0;
    EXPECT_EQ(0, qda7720_readFloat64Data(s.h, g, type, d.data(), 2 * block_, &n, 0)) << details(s.h);
    if (type == 0) {
      EXPECT_EQ(2 * block_, n);
    }
    trailer(number, start);
    d.resize(static_cast<size_t>(block_));
    return d;
  }
  void trailer(int32_t *number, double *start) {
    int32_t info = 0;
    double t[6];
    EXPECT_EQ(0, qda7720_readTrailerData(s.h, &t[0], &t[1], &t[2], &t[3], &info, number, &t[4], &t[5]));
    *start = t[0];
  }
  std::vector<int16_t> warnings() {
    std::vector<int16_t> w(32);
    int32_t n = 0;
    EXPECT_EQ(0, qda7720_getMeasWarning(s.h, g, w.data(), 32, &n));
    w.resize(static_cast<size_t>(std::min(n, 32)));
    return w;
  }
  // Input 1's first kRepeat blocks, read before anything was forgotten.
  std::vector<std::vector<double>> first_blocks() {
    std::vector<std::vector<double>> ref;
    g_now = when_due(kRepeat);
    for (int b = 1; b <= kRepeat; ++b) {
      int32_t number = 0;
      double start = 0;
      ref.push_back(read(&number, &start));
      EXPECT_EQ(b, number);
    }
    return ref;
  }
  // The block's data are those of the same phase among the first blocks
  // (but for the inputs' noise, far below the 0.04 V a sample's shift
  // moves the sine), and its trailer's start belongs to its number.
  void expect_block(const std::vector<std::vector<double>> &ref, int32_t number, double start,
                    const std::vector<double> &d) {
    EXPECT_NEAR((number - 1) * block_seconds_, start, 1e-9 * start);
    const std::vector<double> &want = ref[static_cast<size_t>((number - 1) % kRepeat)];
    for (int i = 0; i < block_; ++i)
      ASSERT_NEAR(want[static_cast<size_t>(i)], d[static_cast<size_t>(i)], 2e-3) << i;
  }
};

TEST_F(PaceStandInClock, AnHourUnreadKeepsFewBlockRecordsAndTheNextReadIsTheRightBlock) {
  const auto ref = first_blocks();
  ASSERT_LT(0.1, *std::max_element(ref[0].begin(), ref[0].end())) << "input 1 sees the sine";
  // An hour at 800 blocks a second, looked at every 10 s by blockAvailable.
  size_t most = 0;
  for (int second = 10; second <= 3600; second += 10) {
    g_now = second;
    int32_t ready = 0;
    ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &ready));
    EXPECT_EQ(1, ready);
    most = std::max(most, blocks().kept());
  }
  EXPECT_LT(2'800'000u, blocks().size());
  EXPECT_GE(2 * static_cast<size_t>(held_) + 1024, most);
  // The read delivers the oldest block the FIFO holds, its samples those
  // of the first blocks of the same phase.
  int32_t number = 0;
  double start = 0;
  trailer(&number, &start);  // still the last block read
  EXPECT_EQ(kRepeat, number);
  EXPECT_EQ((kRepeat - 1) * block_seconds_, start);
  const std::vector<double> d = read(&number, &start);
  const int64_t due = static_cast<int64_t>(std::floor(3600.0 / block_seconds_));
  EXPECT_EQ(due - held_ + 1, number);
  expect_block(ref, number, start, d);
  const std::vector<int16_t> w = warnings();
  ASSERT_FALSE(w.empty());
  for (int16_t x : w) EXPECT_EQ(kLostShiftedOut, x);
}

TEST_F(PaceStandInClock, AReaderThatKeepsUpGetsEveryBlockRightAcrossTheForgetting) {
  const auto ref = first_blocks();
  for (int32_t b = kRepeat + 1; b <= 6000; ++b) {
    g_now = when_due(b);
    int32_t number = 0;
    double start = 0;
    const std::vector<double> d = read(&number, &start);
    ASSERT_EQ(b, number);
    expect_block(ref, number, start, d);
    ASSERT_GE(2048u, blocks().kept());
  }
  EXPECT_TRUE(warnings().empty());
}

// Both inputs at block 1 while `due` blocks have ended: the read's block
// number, whether blocks were lost, and whether blockAvailable (the call
// that then moves the inputs on) is asked before the read.
struct BehindCase {
  int64_t due;
  int32_t number;
  bool lost;
  bool ask_first;
};

TEST_F(PaceStandInClock, AReaderAFullFifoBehindLosesNothingOneMoreLosesTheOldest) {
  const BehindCase cases[] = {
      {held_ - 1, 1, false, true}, {held_, 1, false, true},  // the FIFO full, its oldest block still held
      {held_, 1, false, false},    {held_ + 1, 2, true, true}, {held_ + 3, 4, true, false},
  };
  for (const BehindCase &c : cases) {
    SCOPED_TRACE(c.due);
    g_now = 0;
    ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
    g_now = when_due(c.due);
    double waiting = -1;
    ASSERT_EQ(0, qda7720_getCurrentValue(s.h, 1, 600, &waiting));  // CURRENT_VAL_FIFO_AVAIL
    EXPECT_EQ(static_cast<double>(std::min(c.due, held_) * block_), waiting);
    int32_t ready = 0;
    if (c.ask_first) {
      ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &ready));
    }
    EXPECT_EQ(c.ask_first ? 1 : 0, ready);
    int32_t number = 0;
    double start = 0;
    read(&number, &start);
    EXPECT_EQ(c.number, number);
    // One warning for the call that lost blocks of both inputs, as a queue
    // that holds the module's warnings would have it.
    EXPECT_EQ(c.lost ? std::vector<int16_t>{kLostShiftedOut} : std::vector<int16_t>{}, warnings());
  }
}

}  // namespace

TEST_F(PaceStandInClock, AnInputsCurrentBlockStaysReadableInItsOtherDataTypeAfterAnHour) {
  // 64-sample blocks (16 held of each input) with spectra. Input 1 moves on
  // alone; input 2's current block, older than the trailer's, has given
  // its time data but not yet its spectrum.
  measure_in_blocks_of(64);
  ASSERT_EQ(0, qda7720_setEnable(s.h, g, 1, 1));  // ENABLE_TYPE_FREQ on
  first_blocks();
  g_now = when_due(kRepeat + 3);
  std::vector<double> d(static_cast<size_t>(block_));
  int32_t n = 0, number = 0;
  double start = 0;
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 0, d.data(), block_, &n, 0));
  trailer(&number, &start);
  ASSERT_EQ(kRepeat + 1, number);
  for (int second = 10; second <= 3600; second += 10) {
    g_now = second;
    int32_t ready = 0;
    ASSERT_EQ(0, qda7720_blockAvailable(s.h, g, &ready));
  }
  EXPECT_GE(2 * static_cast<size_t>(held_) + 1024, blocks().kept());
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 2, 1, d.data(), block_, &n, 0));  // FREQ_DATA
  trailer(&number, &start);
  EXPECT_EQ(kRepeat, number);
  EXPECT_EQ((kRepeat - 1) * block_seconds_, start);
}
