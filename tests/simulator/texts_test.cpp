// Every text and list the driver writes stays within the room it is given.
#include <cmath>
#include <cstring>
#include <functional>

#include "sim_test_support.h"

using namespace simtest;

namespace {
// Fill byte for output buffers; any byte still equal to it after a call was not written.
constexpr char kCanary = '#';
}

TEST(Texts, ErrorDetailsRespectTheLengthGiven) {
  RackConfig rack("");
  Session s;
  // The refusal leaves a detail text that is then read back at several lengths.
  ASSERT_EQ(kOutOfRange, qda7720_setSpan(s.h, 1, 1e9));
  const std::string full = "setSpan: 1000000000 is above the maximum 78125";
  for (int len : {0, 1, 5, 128}) {
    char buf[200];
    std::memset(buf, kCanary, sizeof buf);
    // A successful errorDetails leaves the detail in place, so every length sees the same text.
    ASSERT_EQ(0, qda7720_errorDetails(s.h, buf, len));
    if (len == 0) {
      EXPECT_EQ(kCanary, buf[0]) << "nothing written when the length is 0";
      continue;
    }
    // len counts the terminator. Length 5 gives "setS" with a terminator at index 4, and 128 gives
    // the whole 46-character text.
    std::string want = full.substr(0, static_cast<size_t>(len - 1));
    EXPECT_EQ(want, std::string(buf));
    // The byte after the terminator must be untouched: for length 5 that is index 5, and for 128
    // it is index 47, because the text ends first.
    EXPECT_EQ(kCanary, buf[std::min<size_t>(want.size() + 1, static_cast<size_t>(len))]);
  }
  char buf[8];
  EXPECT_EQ(kNegativeCount, qda7720_errorDetails(s.h, buf, -1));
  int32_t code = 0;
  std::memset(buf, kCanary, sizeof buf);
  // Length 4 holds three characters of the latest failure's text plus the terminator.
  ASSERT_EQ(0, qda7720_errorDetails2(s.h, buf, 4, &code));
  EXPECT_EQ(kNegativeCount, code) << "the latest failure was the negative length";
  EXPECT_STREQ("err", buf);
}

TEST(Texts, FindRespectsTheCountAndTheLength) {
  RackConfig rack("[module 8]\n[module 9]\n[module 130]\n");
  int32_t las[4] = {-1, -1, -1, -1}, found = 0;
  char res[64];
  std::memset(res, kCanary, sizeof res);
  // Room for two addresses and 30 characters. found still counts all three modules, but las gets
  // only two, and the list ends after the last name that fits whole.
  ASSERT_EQ(0, qda7720_find(0, las, 2, &found, res, 30));
  EXPECT_EQ(3, found);
  EXPECT_EQ(8, las[0]);
  EXPECT_EQ(9, las[1]);
  EXPECT_EQ(-1, las[2]);
  EXPECT_STREQ("VXI0::8::INSTR,VXI0::9::INSTR", res);  // 29 characters: the third name does not fit
  // The 29-character list has its terminator at index 29, so index 30 must keep the fill byte.
  EXPECT_EQ(kCanary, res[30]);
  ASSERT_EQ(0, qda7720_find(0, las, 4, &found, res, 64));
  EXPECT_STREQ("VXI0::8::INSTR,VXI0::9::INSTR,VXI0::130::INSTR", res);
  EXPECT_EQ(130, las[2]);
  std::memset(res, kCanary, sizeof res);
  // A null address array with count 0 and length 0 writes nothing.
  ASSERT_EQ(0, qda7720_find(0, nullptr, 0, &found, res, 0));
  EXPECT_EQ(kCanary, res[0]);
  EXPECT_EQ(kNegativeCount, qda7720_find(0, las, -1, &found, res, 10));
  EXPECT_EQ(kResourceNotFound, qda7720_find(1, las, 4, &found, res, 64));
}

TEST(Texts, FixedSizeTextsFitTheDriverLimit) {
  // The serial and date are configured at fixed lengths and must come back whole.
  RackConfig rack("[module 8]\nserial = " + std::string(31, 'S') +
                  "\n[source 8.1]\nhw_date = " + std::string(63, 'd') + "\n");
  Session s;
  ASSERT_EQ(0, s.status);
  // Eight spare bytes let strnlen bound its scan inside the arrays even for an overlong text.
  char a[QDA_TEXT_MAX + 8], b[QDA_TEXT_MAX + 8];
  auto check = [](const char *t) {
    // Each text must be non-empty and shorter than QDA_TEXT_MAX, so the text and its terminator
    // fit that size.
    size_t n = strnlen(t, QDA_TEXT_MAX + 8);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, static_cast<size_t>(QDA_TEXT_MAX));
  };
  ASSERT_EQ(0, qda7720_revision_query(s.h, a, b));
  check(a);
  check(b);
  int16_t result = -1;
  ASSERT_EQ(0, qda7720_self_test(s.h, &result, a));
  EXPECT_EQ(0, result);
  check(a);
  ASSERT_EQ(0, qda7720_getSerialNum(s.h, 1, a));
  EXPECT_EQ(std::string(31, 'S'), std::string(a));
  int32_t x, y, z;
  ASSERT_EQ(0, qda7720_srcGetRev(s.h, 4097, &x, &y, &z, a));
  EXPECT_EQ(std::string(63, 'd'), std::string(a));
  int32_t code;
  ASSERT_EQ(0, qda7720_error_query(s.h, &code, a));
  EXPECT_EQ(0, code);
  EXPECT_STREQ("No error", a);
  ASSERT_EQ(0, qda7720_getCurrentData(s.h, 1, 599, 0, a, &x));
  check(a);
  char small[6];
  std::memset(small, kCanary, sizeof small);
  // Length 4 holds three characters and the terminator, and index 4 keeps the fill byte.
  ASSERT_EQ(0, qda7720_getMeasWarningString(s.h, small, 4, 0));
  EXPECT_STREQ("No ", small);
  EXPECT_EQ(kCanary, small[4]);
  EXPECT_EQ(kOutOfRange, qda7720_getMeasWarningString(s.h, small, 4, 10));
}

TEST(Texts, OutputsWithoutASizeGetOnlyWhatTheyHold) {
  RackConfig rack("");
  Session s;
  // scaDspExecQuery: exactly one word at each address.
  int32_t send[2] = {42, -7}, recv[2] = {-7, -7};
  ASSERT_EQ(0, qda7720_scaDspExecQuery(s.h, 1, 3, 1, send, 1, recv));
  // Only index 0 of each array changes, and send[0] is zeroed by the call.
  EXPECT_EQ(0, send[0]);
  EXPECT_EQ(42, recv[0]) << "command 3 echoes the word sent";
  EXPECT_EQ(-7, send[1]);
  EXPECT_EQ(-7, recv[1]);
  ASSERT_EQ(0, qda7720_scaDspExecQuery(s.h, 4097, 1, 0, send, 1, recv));
  EXPECT_EQ(2, recv[0]);  // SCA_ID_SOURCE
  // checkOverloads: the ids of one input and the 0 ending each list.
  // Input 3 is measured with nothing on it: under-ranged only.
  ASSERT_EQ(0, qda7720_initMeasure(s.h, 3));
  double block[1024];
  int32_t got = 0;
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 3, 0, block, 1024, &got, 1));
  int16_t any, lists[3][4];
  // Each list is filled with 0x7f bytes, so entries the driver leaves alone read 0x7f7f.
  std::memset(lists, 0x7f, sizeof lists);
  ASSERT_EQ(0, qda7720_checkOverloads(s.h, 3, &any, lists[0], lists[1], lists[2]));
  // Row i gives the expected first entry and, for a non-empty list, its terminating 0; an empty
  // list is a lone 0.
  const int16_t want[3][2] = {{0, 0x7f7f}, {3, 0}, {0, 0x7f7f}};  // overloaded, under-ranged, latched
  for (int i = 0; i < 3; ++i) {
    const size_t used = want[i][0] ? 2 : 1;
    for (size_t k = 0; k < used; ++k) EXPECT_EQ(want[i][k], lists[i][k]) << "list " << i << " entry " << k;
    for (size_t k = used; k < 4; ++k)
      EXPECT_EQ(0x7f7f, static_cast<uint16_t>(lists[i][k])) << "list " << i << " entry " << k << " untouched";
  }
  EXPECT_EQ(0, any);
  ASSERT_EQ(0, qda7720_finishMeasure(s.h, 3));
  // arrayReadChan: at most QDA_ARRAY_READ_MAX values.
  ASSERT_EQ(0, qda7720_setBlocksize(s.h, 1, 4096));
  double chans[] = {1, 2};
  ASSERT_EQ(0, qda7720_arrayControl(s.h, 2, chans));
  // One guard value past QDA_ARRAY_READ_MAX must keep its -99.
  std::vector<double> values(QDA_ARRAY_READ_MAX + 1, -99.0);
  int32_t count = 0, next = 0;
  ASSERT_EQ(0, qda7720_arrayNextChan(s.h, &next));
  EXPECT_EQ(1, next);
  ASSERT_EQ(0, qda7720_arrayReadChan(s.h, &count, values.data()));
  EXPECT_EQ(QDA_ARRAY_READ_MAX, count);
  EXPECT_EQ(-99.0, values.back());
  // After channel 1 has been read, the next channel is 2.
  ASSERT_EQ(0, qda7720_arrayNextChan(s.h, &next));
  EXPECT_EQ(2, next);
  double bad[] = {1, 4097};
  // A channel list that includes 4097 is refused with kUnknownId.
  EXPECT_EQ(kUnknownId, qda7720_arrayControl(s.h, 2, bad));
  // Registers: the identification and the logical address.
  int16_t reg = 0;
  ASSERT_EQ(0, qda7720_readRegister16(s.h, 1, 8, &reg));
  EXPECT_EQ(8, reg);
  ASSERT_EQ(0, qda7720_readRegister16(s.h, 1, 0, &reg));
  EXPECT_EQ(0xCFEF, static_cast<uint16_t>(reg));
  // Register 0 refuses writes with err(19), and register 3 refuses reads with err(18).
  EXPECT_EQ(err(19), qda7720_writeRegister16(s.h, 1, 0, 1));
  EXPECT_EQ(err(18), qda7720_readRegister16(s.h, 1, 3, &reg));
  // Register 40 keeps a written 32-bit value for the read back.
  ASSERT_EQ(0, qda7720_writeRegister32(s.h, 1, 40, 0x12345678));
  int32_t r32 = 0;
  ASSERT_EQ(0, qda7720_readRegister32(s.h, 1, 40, &r32));
  EXPECT_EQ(0x12345678, r32);
}

// A value outside the limits a constant pair sets is refused with a detail
// that names both constants and gives their values, and the setting stays.
TEST(Texts, ARangeRefusalNamesTheConstantsAndTheirValues) {
  RackConfig rack("");
  Session s;
  // A NaN time fails the range check and prints as nan in the detail.
  const double nan = std::nan("");
  double values[] = {1};
  struct Case {
    const char *what;
    // Each call is deferred so that its detail is read right after its own refusal.
    std::function<qda_status_t()> call;
    qda_status_t want;
    std::string detail;
  } cases[] = {
      {"trace level", [&] { return qda7720_setTraceLevel(s.h, 1000); }, kOutOfRange,
       "setTraceLevel: 1000 is outside TRACE_LEVEL_MIN..TRACE_LEVEL_MAX (0..999)"},
      {"I2C address", [&] { return qda7720_writeI2C(s.h, 1, 256, 0); }, kOutOfRange,
       "writeI2C: address 256 is outside I2C_ADDRESS_MIN..I2C_ADDRESS_MAX (0..255)"},
      {"I2C byte", [&] { return qda7720_writeI2C(s.h, 1, 64, -1); }, kOutOfRange,
       "writeI2C: value -1 is outside I2C_MIN..I2C_MAX (0..255)"},
      {"array channel count", [&] { return qda7720_arrayControl(s.h, -1, values); }, kOutOfRange,
       "arrayControl: channel count -1 is outside ARRAYCONTROL_MIN_CHANS..ARRAYCONTROL_MAX_CHANS (1..200)"},
      {"auto-range time", [&] { return qda7720_autoRange(s.h, 1, nan); }, kOutOfRange,
       "autoRange: seconds nan is outside AUTO_RANGE_TIME_MIN..AUTO_RANGE_TIME_MAX (0.01..100)"},
      {"source data mode", [&] { return qda7720_srcRxfr(s.h, 4096, 0, nullptr, 0); }, kBadSetting,
       "srcRxfr: mode 0 is outside SRC_DATA_MODE_A..SRC_DATA_MODE_READNCLRSTATUS (1..15)"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.want, c.call()) << c.what;
    EXPECT_EQ(c.detail, details(s.h)) << c.what;
  }
  // Byte 64 was the target of the refused I2C write, so reading it back shows the setting stayed.
  int32_t byte = -1;
  ASSERT_EQ(0, qda7720_readI2C(s.h, 1, 64, &byte));
  EXPECT_EQ(0xFF, byte) << "a refused write leaves the byte as it powered up";
}
