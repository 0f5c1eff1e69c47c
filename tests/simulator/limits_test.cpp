// What the driver keeps to whatever it is handed: negative counts, register
// offsets far out of range, numbers that are not numbers, blocks far larger
// than the read, and calls that run out of memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sim_test_support.h"

using namespace simtest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr int32_t kCanary = 0x5A5A5A5A;

constexpr int kEscaped = 3;  // the child's status when an exception left the driver

// Runs `body` in a child process and returns its exit status (-1 when it
// died of a signal). The child reports what went wrong on standard error.
int in_child(const std::function<int()> &body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int code = kEscaped;
    try {
      code = body();
    } catch (...) {
      std::fprintf(stderr, "child: an exception left the driver\n");
    }
    _exit(code);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets the address space grow by at most `headroom` bytes from here on.
bool limit_growth(size_t headroom) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  if (!(statm >> pages)) return false;
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0) return false;
  lim.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  return setrlimit(RLIMIT_AS, &lim) == 0;
}

bool lift_limit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0) return false;
  lim.rlim_cur = lim.rlim_max;
  return setrlimit(RLIMIT_AS, &lim) == 0;
}

int report(const char *what) {
  std::fprintf(stderr, "child: %s\n", what);
  return 1;
}

}  // namespace

TEST(Limits, NegativeCountsAreRefusedAndWriteOrConsumeNothing) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  ASSERT_EQ(0, qda7720_setActive(s.h, 8193, 420));
  ASSERT_EQ(0, qda7720_setTachPpr(s.h, 8193, 1024.0));  // about a thousand edges per block
  int32_t g = make_group(s.h, {1, 8193});
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  double first[4];
  int32_t got = 0;
  // A short read: a warning and the block's tach stamps are now pending.
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 0, first, 4, &got, 1));

  int32_t words[8], count;
  int16_t shorts[8];
  char text[8];
  double reals[8];
  auto fill = [&] {
    std::fill(std::begin(words), std::end(words), kCanary);
    std::fill(std::begin(shorts), std::end(shorts), static_cast<int16_t>(0x5A5A));
    std::fill(std::begin(reals), std::end(reals), -99.0);
    std::memset(text, '#', sizeof text);
    count = kCanary;
  };
  int32_t install_data[2] = {-1, 0};
  double channels[2] = {1, 2};
  struct Case {
    const char *what;
    std::function<qda_status_t()> call;
    qda_status_t want;
  } cases[] = {
      {"readFloat64Data", [&] { return qda7720_readFloat64Data(s.h, 1, 0, reals, -1, &count, 1); },
       kNegativeCount},
      {"readRawData", [&] { return qda7720_readRawData(s.h, 1, 0, words, -1, &count, 1); }, kNegativeCount},
      {"getRawTachs", [&] { return qda7720_getRawTachs(s.h, 8193, words, -1, &count); }, kNegativeCount},
      {"sendTachs", [&] { return qda7720_sendTachs(s.h, 8193, 0, words, -1, &count); }, kNegativeCount},
      {"getMeasWarning", [&] { return qda7720_getMeasWarning(s.h, g, shorts, -1, &count); }, kNegativeCount},
      {"getMeasWarningString", [&] { return qda7720_getMeasWarningString(s.h, text, -1, 1); },
       kNegativeCount},
      {"srcRxfr", [&] { return qda7720_srcRxfr(s.h, 4097, -1, words, 13); }, kNegativeCount},
      {"writeSrcBufferData", [&] { return qda7720_writeSrcBufferData(s.h, 4097, words, -1, 1); },
       kNegativeCount},
      {"errorDetails", [&] { return qda7720_errorDetails(s.h, text, -1); }, kNegativeCount},
      {"errorDetails2", [&] { return qda7720_errorDetails2(s.h, text, -1, &count); }, kNegativeCount},
      {"find count", [&] { return qda7720_find(0, words, -1, &count, text, 8); }, kNegativeCount},
      {"find length", [&] { return qda7720_find(0, words, 8, &count, text, -1); }, kNegativeCount},
      {"getGroupInfo", [&] { return qda7720_getGroupInfo(s.h, g, 10, words, -1); }, kNegativeCount},
      {"getHWConfig", [&] { return qda7720_getHWConfig(s.h, -1, words, words); }, kNegativeCount},
      {"srcGetFwrev", [&] { return qda7720_srcGetFwrev(s.h, words, &count, &count, -1); }, kNegativeCount},
      {"srcProgRomImage", [&] { return qda7720_srcProgRomImage(s.h, 4097, words, -1); }, kNegativeCount},
      // Counts with a documented range of their own.
      {"createChannelGroup", [&] { return qda7720_createChannelGroup(s.h, -1, words, &count); },
       kBadChannelList},
      {"arrayControl", [&] { return qda7720_arrayControl(s.h, -1, channels); }, kOutOfRange},
      {"install", [&] { return qda7720_install(s.h, 0, install_data, text); }, kOutOfRange},
  };
  for (const Case &c : cases) {
    fill();
    if (std::string(c.what) == "install") std::strcpy(text, "img");
    std::string text_before(text, sizeof text);
    EXPECT_EQ(c.want, c.call()) << c.what;
    for (int32_t w : words) EXPECT_EQ(kCanary, w) << c.what;
    for (int16_t w : shorts) EXPECT_EQ(0x5A5A, w) << c.what;
    for (double r : reals) EXPECT_EQ(-99.0, r) << c.what;
    EXPECT_EQ(text_before, std::string(text, sizeof text)) << c.what;
    EXPECT_EQ(kCanary, count) << c.what;
  }
  // Nothing pending was taken by the refused calls.
  int32_t n = 0;
  ASSERT_EQ(0, qda7720_getMeasWarning(s.h, g, shorts, 8, &n));
  EXPECT_EQ(1, n);
  ASSERT_EQ(0, qda7720_getRawTachs(s.h, 8193, words, 8, &n));
  EXPECT_EQ(8, n);
  int32_t st1, loaded, st3, st4;
  ASSERT_EQ(0, qda7720_getSrcArbStates(s.h, 4097, &st1, &loaded, &st3, &st4));
  EXPECT_EQ(0, loaded);
}

TEST(Limits, RegisterOffsetsOutsideTheRegisterFileAreRefusedWhateverTheirSize) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  struct Case {
    int32_t offset;
    qda_status_t want16, want32;  // read status of a 16-bit and a 32-bit access
  } cases[] = {
      {40, 0, 0},
      {62, 0, 0},
      {64, 0, kBadRegister},  // the 32-bit access would reach offset 66
      {66, kBadRegister, kBadRegister},
      {41, kBadRegister, kBadRegister},
      {-2, kBadRegister, kBadRegister},
      {INT_MAX - 1, kBadRegister, kBadRegister},
      {INT_MAX, kBadRegister, kBadRegister},
      {INT_MIN, kBadRegister, kBadRegister},
  };
  for (const Case &c : cases) {
    int16_t v16 = 0x5A5A;
    int32_t v32 = kCanary;
    EXPECT_EQ(c.want16, qda7720_readRegister16(s.h, 1, c.offset, &v16)) << c.offset;
    EXPECT_EQ(c.want32, qda7720_readRegister32(s.h, 1, c.offset, &v32)) << c.offset;
    EXPECT_EQ(c.want16, qda7720_writeRegister16(s.h, 1, c.offset, 7)) << c.offset;
    EXPECT_EQ(c.want32, qda7720_writeRegister32(s.h, 1, c.offset, 7)) << c.offset;
    if (c.want16) {
      EXPECT_EQ(0x5A5A, v16) << c.offset;
    }
    if (c.want32) {
      EXPECT_EQ(kCanary, v32) << c.offset;
    }
  }
  EXPECT_EQ("Invalid register offset", message(kBadRegister));
}

TEST(Limits, NumbersThatAreNotNumbersAreRefusedAndChangeNothing) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char *what;
    qda_status_t st;
  } cases[] = {
      {"setTrigger level NaN", qda7720_setTrigger(s.h, 1, 412, 414, nan, 0.1, 0, 2)},
      {"setTrigger hysteresis NaN", qda7720_setTrigger(s.h, 1, 412, 414, 0.3, nan, 0, 2)},
      {"setTrigger level infinite", qda7720_setTrigger(s.h, 1, 412, 414, inf, 0.1, 0, 2)},
      {"setTriggerLevel NaN", qda7720_setTriggerLevel(s.h, 2, 417, nan)},
  };
  for (const Case &c : cases) EXPECT_EQ(kOutOfRange, c.st) << c.what;
  const TriggerReadback trigger = read_trigger(s.h, 1, 2);
  EXPECT_EQ(0.0, trigger.upper);
  EXPECT_EQ(0.0, trigger.lower);
  EXPECT_EQ(421, trigger.channel) << "channel 2 did not become a trigger channel";
  EXPECT_EQ(410, trigger.auto_trigger) << "the input still runs free";

  // setUserWindow: a NaN scale or value leaves the window as it was.
  ASSERT_EQ(0, qda7720_setBlocksize(s.h, 1, 64));
  std::vector<double> window(64, 0.5);
  ASSERT_EQ(0, qda7720_setUserWindow(s.h, 1, window.data(), 2.0));
  std::vector<double> bad = window;
  bad[63] = nan;
  EXPECT_EQ(kOutOfRange, qda7720_setUserWindow(s.h, 1, window.data(), nan));
  EXPECT_EQ(kOutOfRange, qda7720_setUserWindow(s.h, 1, bad.data(), 1.0));
  EXPECT_EQ(kOutOfRange, qda7720_setUserWindow(s.h, 1, window.data(), -inf));
  // The window in use is still 0.5 x 2: a DC input reads as if unwindowed.
  ASSERT_EQ(0, qda7720_setWindow(s.h, 1, 3));
  ASSERT_EQ(0, qda7720_setInputOffset(s.h, 1, 0.25));
  ASSERT_EQ(0, qda7720_setEnable(s.h, 1, 1, 1));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, 1));
  double lines[32];
  int32_t n = 0;
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 1, lines, 32, &n, 1));
  EXPECT_NEAR(0.25, lines[0], 1e-3);
}

TEST(Limits, AReadKeepsOnlyItsCountButSeesTheWholeBlock) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  // Source 1 (inputs 1, 3, ...) plays a 3 V sine into 1 V inputs; it
  // starts at 0 V, so the first sample alone is no overload.
  int32_t g = make_group(s.h, {1, 2});
  ASSERT_EQ(0, qda7720_setRange(s.h, g, 0.0));
  ASSERT_EQ(0, qda7720_setActive(s.h, 4097, 420));
  ASSERT_EQ(0, qda7720_setAmpScale(s.h, 4097, 3.0));
  ASSERT_EQ(0, qda7720_setBlocksize(s.h, g, 65536));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, g));
  double d[2] = {-99.0, -99.0};
  int32_t n = 0;
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, g, 0, d, 1, &n, 1));
  EXPECT_EQ(1, n);
  EXPECT_LT(std::fabs(d[0]), 0.1);
  EXPECT_EQ(-99.0, d[1]);
  int16_t any = 0, over[4], under[4], latched[4];
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, g, &any, over, under, latched));
  EXPECT_EQ(1, any);
  EXPECT_EQ(1, over[0]) << "the peak lies in the part of the block not kept";
  EXPECT_EQ(0, over[1]);
  EXPECT_EQ(2, under[0]) << "input 2's block was scanned though none of it was kept";
  int16_t w[4];
  ASSERT_EQ(0, qda7720_getMeasWarning(s.h, g, w, 4, &n));
  EXPECT_EQ(1, n);
  EXPECT_EQ(1, w[0]);  // LOST_DATA_SHIFTED_OUT_FIFO
}

TEST(Limits, AModulesFifoMustHoldABlockOfEachMeasuredInput) {
  RackConfig rack("[module 8]\ninputs = 16\n[module 9]\ninputs = 16\n");
  Session s("VXI0::8,9::INSTR");
  ASSERT_EQ(0, s.status);
  // Default FIFO: 1048576 samples per module.
  std::vector<int32_t> sixteen, eight_and_eight;
  for (int32_t i = 1; i <= 16; ++i) sixteen.push_back(i);
  for (int32_t i = 1; i <= 8; ++i) {
    eight_and_eight.push_back(i);
    eight_and_eight.push_back(16 + i);
  }
  int32_t all = make_group(s.h, sixteen), split = make_group(s.h, eight_and_eight);
  struct Case {
    int32_t group, blocksize;
    qda_status_t want;
  } cases[] = {
      {all, 65536, 0},            // 16 x 65536 fills the FIFO exactly
      {all, 65552, kOutOfRange},  // one step more does not fit
      {split, 131072, 0},         // 8 inputs in each module's FIFO
      {split, 131088, kOutOfRange},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(0, qda7720_setBlocksize(s.h, c.group, c.blocksize));
    EXPECT_EQ(c.want, qda7720_initMeasure(s.h, c.group)) << c.blocksize << ": " << details(s.h);
    int32_t state = 0;
    ASSERT_EQ(0, qda7720_getMeasState(s.h, c.group, &state));
    EXPECT_EQ(c.want ? 4 : 14, state) << c.blocksize;
    ASSERT_EQ(0, qda7720_finishMeasure(s.h, c.group));
  }
  ASSERT_EQ(0, qda7720_setBlocksize(s.h, all, 65552));
  EXPECT_EQ(kOutOfRange, qda7720_initMeasure(s.h, all));
  EXPECT_EQ("initMeasure: 16 inputs of 65552 samples do not fit the 1048576-sample FIFO of LA 8",
            details(s.h));
}

// The next two run in a child process whose address space is capped; the
// address sanitizer reserves far more address space than any cap allows.

TEST(Limits, ALargeBlockIsReadWithinTheMemoryOfItsCount) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space caps do not work under the address sanitizer";
  RackConfig rack("[module 8]\ninputs = 1\nsources = 1\n");
  int rc = in_child([] {
    qda_session_t h = 0;
    if (qda7720_init("VXI0::8::INSTR", 1, 1, &h)) return report("init failed");
    // A block of 4M samples: 32 MB as doubles, more than the cap allows.
    if (qda7720_setFifoSize(h, 1, 4194304) || qda7720_setBlocksize(h, 1, 4194304) ||
        qda7720_setRange(h, 1, 0.0) || qda7720_setActive(h, 4097, 420) || qda7720_setAmpScale(h, 4097, 3.0) ||
        qda7720_initMeasure(h, 1))
      return report("setup failed");
    if (!limit_growth(16u << 20)) return report("cannot cap the address space");
    double d[2] = {-99.0, -99.0};
    int32_t n = 0;
    qda_status_t st = qda7720_readFloat64Data(h, 1, 0, d, 1, &n, 1);
    if (!lift_limit()) return report("cannot lift the cap");
    if (st != 0) {
      std::fprintf(stderr, "child: read returned %d (%s)\n", st, details(h).c_str());
      return 1;
    }
    if (n != 1 || d[1] != -99.0) return report("the read wrote other than its count");
    int16_t any = 0, lists[3][4];
    if (qda7720_checkOverloads(h, 1, &any, lists[0], lists[1], lists[2]) || any != 1)
      return report("the overload in the block went unseen");
    return qda7720_close(h) == 0 ? 0 : report("close failed");
  });
  EXPECT_EQ(0, rc) << "3: an exception left the driver; -1: the child died";
}

TEST(Limits, ACallThatRunsOutOfMemoryReturnsAStatusAndTheDriverCarriesOn) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space caps do not work under the address sanitizer";
  // The largest rack there is: 255 modules of 256 inputs, far more than the
  // cap leaves room for when init reads it.
  std::string config;
  for (int la = 1; la <= 255; ++la)
    config += "[module " + std::to_string(la) + "]\ninputs = 256\nsources = 64\n";
  RackConfig rack(config);
  int rc = in_child([] {
    if (!limit_growth(8u << 20)) return report("cannot cap the address space");
    qda_session_t h = 77;
    qda_status_t st = qda7720_init("VXI0::8::INSTR", 1, 1, &h);
    if (!lift_limit()) return report("cannot lift the cap");
    if (st != kOutOfMemory) {
      std::fprintf(stderr, "child: init under the cap returned %d\n", st);
      return 1;
    }
    if (h != 0) return report("a failed init wrote a session");
    if (message(st) != "Out of memory: the driver abandoned the call") return report("wrong text");
    // The next init reads the rack afresh and works.
    if (qda7720_init("VXI0::8::INSTR", 1, 1, &h) || h == 0) return report("init after the failure failed");
    int32_t c, i, so, t;
    if (qda7720_getNumChans(h, &c, &i, &so, &t) || i != 256) return report("the rack is not whole");
    return qda7720_close(h) == 0 ? 0 : report("close failed");
  });
  EXPECT_EQ(0, rc) << "3: an exception left the driver; -1: the child died";
}
