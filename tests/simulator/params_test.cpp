// The parameter engine through the entry points: round trips, coercion,
// refusals with their texts, group fan-out and limits.
#include <cmath>
#include <cstring>
#include <set>
#include <type_traits>

#include "sim_test_support.h"

using namespace simtest;

namespace {

// One row per command listed in commands.def: its family, its name, and its entry point cast to a
// common function-pointer type, which must be cast back to the family's own signature before it is
// called.
struct Entry {
  const char *family;
  const char *name;
  void (*fn)();
};
// Built by expanding QDA_COMMAND once per line of commands.def, taking the address of
// qda7720_<command>. A listed command the library does not provide therefore stops the build
// instead of leaving a null row.
const Entry kEntries[] = {
#define QDA_COMMAND(family, command, ...) \
  {#family, #command, reinterpret_cast<void (*)()>(&qda7720_##command)},
#include "commands.def"
};

// Each case's value set, then read back: the same value (a double to within
// a few units in the last place).
template <typename Case, size_t N>
void expectRoundTrips(qda_session_t h, const Case (&cases)[N]) {
  // Each case needs set, get, id and value members. The type of value chooses both the type of the
  // read-back variable and the comparison used.
  for (const Case &c : cases) {
    ASSERT_EQ(0, c.set(h, c.id, c.value)) << details(h);
    // Declared with value's own type so that get receives a pointer of the matching type (int32_t*
    // or double*).
    decltype(c.value) v = 0;
    ASSERT_EQ(0, c.get(h, c.id, &v));
    // For doubles, EXPECT_DOUBLE_EQ allows a difference of a few units in the last place; integers
    // must match exactly.
    if constexpr (std::is_floating_point_v<decltype(v)>)
      EXPECT_DOUBLE_EQ(c.value, v);
    else
      EXPECT_EQ(c.value, v);
  }
}

class Params : public ::testing::Test {
 protected:
  // Declared before the session because members are initialised in declaration order, so the rack
  // configuration exists before the session opens. An empty text gives the default module.
  RackConfig rack{""};
  Session s;
};

}  // namespace

TEST(EntryPoints, EveryCommandOfTheListIsExportedOnce) {
  std::set<std::string> names;
  for (const Entry &e : kEntries) {
    // A null row would mean a listed command with no callable entry point.
    EXPECT_NE(nullptr, e.fn) << e.name;
    names.insert(e.name);
  }
  // The set counts distinct names and the next line counts rows. Both being 399 means no command
  // name appears twice in the list.
  EXPECT_EQ(399u, names.size());
  EXPECT_EQ(399u, sizeof kEntries / sizeof kEntries[0]);
}

TEST_F(Params, EveryParameterCommandIsServed) {
  // No member of the parameter families answers "not supported" for the
  // channel types it applies to.
  int32_t ids[] = {1, 4097, 8193};
  // Each command is tried on ids 1, 4097 and 8193, which the refusal texts elsewhere show to be
  // input, source and tach channels.
  for (const Entry &e : kEntries) {
    std::string fam = e.family;
    for (int32_t id : ids) {
      qda_status_t st = 0;
      int32_t iv;
      double d1, d2, d3, d4;
      // Only these five families are called, each through a cast back to its own signature.
      // Entries of any other family leave st at 0 and pass. initMeasure is listed under the
      // setBlocksize family but is skipped.
      if (fam == "getBlocksize")
        st = reinterpret_cast<qda_getBlocksize_fn>(e.fn)(s.h, id, &iv);
      else if (fam == "getSpan")
        st = reinterpret_cast<qda_getSpan_fn>(e.fn)(s.h, id, &d1);
      else if (fam == "getSpanLimits")
        st = reinterpret_cast<qda_getSpanLimits_fn>(e.fn)(s.h, id, &d1, &d2, &d3, &d4);
      else if (fam == "setSpan")
        st = reinterpret_cast<qda_setSpan_fn>(e.fn)(s.h, id, 1.0);
      else if (fam == "setBlocksize" && std::strcmp(e.name, "initMeasure") != 0)
        st = reinterpret_cast<qda_setBlocksize_fn>(e.fn)(s.h, id, 1);
      // Any other refusal, such as a wrong channel type, still passes here; only kNotSupported
      // fails.
      EXPECT_NE(kNotSupported, st) << e.name << " on " << id;
    }
  }
}

TEST_F(Params, SetThenGetReturnsTheStoredValue) {
  // The setBlocksize and getBlocksize pointer types stand for every setter and getter that takes
  // one int32_t.
  struct IntCase {
    qda_setBlocksize_fn set;
    qda_getBlocksize_fn get;
    int32_t id, value;
  } ints[] = {
      {qda7720_setBlocksize, qda7720_getBlocksize, 1, 4096},
      {qda7720_setDataSize, qda7720_getDataSize, 2, 334},
      {qda7720_setCoupling, qda7720_getCoupling, 3, 431},
      {qda7720_setAvgNumber, qda7720_getAvgNumber, 1, 32767},
      {qda7720_setSourceMode, qda7720_getSourceMode, 4097, 503},
      {qda7720_setTachDecimate, qda7720_getTachDecimate, 8194, 128},
      {qda7720_setOverlap, qda7720_getOverlap, 1, -99},
      {qda7720_setActive, qda7720_getActive, 4098, 420},
      {qda7720_resetLbus, qda7720_getLbusReset, 1, 1},
  };
  // Each pair is set and then read on the same id, so a setter that coerces its value would fail
  // here. These values are chosen to be stored unchanged.
  expectRoundTrips(s.h, ints);
  // The setSpan and getSpan pointer types stand for every setter and getter that takes one double.
  struct RealCase {
    qda_setSpan_fn set;
    qda_getSpan_fn get;
    int32_t id;
    double value;
  } reals[] = {
      {qda7720_setSineFreq, qda7720_getSineFreq, 4097, 1234.5},
      {qda7720_setSinePhase, qda7720_getSinePhase, 4098, -180.0},
      {qda7720_setAmpScale, qda7720_getAmpScale, 5, 1e-6},
      {qda7720_setInputOffset, qda7720_getInputOffset, 6, 2.5},
      {qda7720_setTachPpr, qda7720_getTachPpr, 8193, 60.0},
      {qda7720_setRpmHigh, qda7720_getRpmHigh, 1, 200000.0},
  };
  expectRoundTrips(s.h, reals);
}

TEST_F(Params, ValuesAreCoercedToWhatTheModuleOffers) {
  struct Case {
    qda_setSpan_fn set;
    qda_getSpan_fn get;
    int32_t id;
    double value, want;
  } cases[] = {
      {qda7720_setSpan, qda7720_getSpan, 1, 3000.0, 4000.0},  // 51200 Hz / 2.56 / 5
      {qda7720_setSpan, qda7720_getSpan, 1, 20000.0, 20000.0},
      {qda7720_setSpan, qda7720_getSpan, 1, 78125.0, 20000.0},        // the largest span
      {qda7720_setSpan, qda7720_getSpan, 1, 0.024, 20000.0 / 20480},  // 5 x 4096, the smallest
      {qda7720_setSpan, qda7720_getSpan, 1, 600.0, 625.0},
      {qda7720_setRange, qda7720_getRange, 2, 1.0, 2.0},  // 2 dB steps, upwards
      {qda7720_setRange, qda7720_getRange, 2, -39.5, -38.0},
      {qda7720_setRange, qda7720_getRange, 2, -40.0, -40.0},
      {qda7720_setSourceSpan, qda7720_getSourceSpan, 4097, 7000.0, 10000.0},
      {qda7720_setOctaveIntTime, qda7720_getOctaveIntTime, 1, 0.0051, 0.006},
  };
  // The value read back is compared with want, not with the value that was set, within 1e-9
  // absolute.
  for (const Case &c : cases) {
    ASSERT_EQ(0, c.set(s.h, c.id, c.value));
    double v = 0;
    ASSERT_EQ(0, c.get(s.h, c.id, &v));
    EXPECT_NEAR(c.want, v, 1e-9) << c.value;
  }
  // Block sizes are raised to the next step of 16 (1000 / 16 = 62.5, so 63 × 16 = 1008; 1 becomes
  // 16). FIFO sizes are raised to the next step of 1024 (5000 becomes 5 × 1024 = 5120).
  struct IntCase {
    qda_setBlocksize_fn set;
    qda_getBlocksize_fn get;
    int32_t value, want;
  } ints[] = {{qda7720_setBlocksize, qda7720_getBlocksize, 1000, 1008},
              {qda7720_setBlocksize, qda7720_getBlocksize, 1, 16},
              {qda7720_setBlocksize, qda7720_getBlocksize, 1024, 1024},
              {qda7720_setFifoSize, qda7720_getFifoSize, 5000, 5120},
              {qda7720_setSourceBlocksize, qda7720_getSourceBlocksize, 100, 128}};
  for (const IntCase &c : ints) {
    // The source block size applies only to the source channel 4097; every other case uses input
    // 1.
    int32_t id = c.set == qda7720_setSourceBlocksize ? 4097 : 1;
    ASSERT_EQ(0, c.set(s.h, id, c.value));
    int32_t v = 0;
    ASSERT_EQ(0, c.get(s.h, id, &v));
    EXPECT_EQ(c.want, v) << c.value;
  }
  // A new clock moves the span to the smallest span of the new clock at or
  // above it (4000 Hz: 5120, though 3200 lies nearer), or to the largest.
  struct ClockCase {
    double span, clock, want;
  } clocks[] = {{20000.0, 65536.4, 25600.0}, {4000.0, 65536.0, 5120.0}, {20000.0, 40960.0, 16000.0}};
  for (const ClockCase &c : clocks) {
    // The clock is set back to 51200 Hz before each case, so the span is first coerced against a
    // known clock.
    ASSERT_EQ(0, qda7720_setClockFreq(s.h, 1, 51200.0));
    ASSERT_EQ(0, qda7720_setSpan(s.h, 1, c.span));
    // The source span on 4097 is set to the same value, because both spans must follow the clock
    // change.
    ASSERT_EQ(0, qda7720_setSourceSpan(s.h, 4097, c.span));
    ASSERT_EQ(0, qda7720_setClockFreq(s.h, 1, c.clock));
    double clock, span, source_span;
    ASSERT_EQ(0, qda7720_getClockFreq(s.h, 1, &clock));
    ASSERT_EQ(0, qda7720_getSpan(s.h, 1, &span));
    ASSERT_EQ(0, qda7720_getSourceSpan(s.h, 4097, &source_span));
    // The clock is stored rounded to whole hertz: 65536.4 reads back as 65536. Its largest span is
    // 65536 / 2.56 = 25600, which is the first case's want.
    EXPECT_EQ(std::round(c.clock), clock);
    EXPECT_EQ(c.want, span) << c.span << " Hz at " << c.clock;
    EXPECT_EQ(c.want, source_span) << c.span << " Hz at " << c.clock;
  }
}

TEST(ParamsAcrossModules, ASpanTheModulesWouldCoerceDifferentlyIsRefused) {
  RackConfig rack("[module 8]\ninputs = 2\n[module 9]\ninputs = 2\n");
  Session s("VXI0::8,9::INSTR");
  ASSERT_EQ(0, s.status);
  // Each module has 2 inputs, numbered in resource order, so ids 1 and 3 are input 1 of module 8
  // and input 1 of module 9.
  int32_t g = make_group(s.h, {1, 3});  // input 1 of each module
  ASSERT_EQ(0, qda7720_setSpan(s.h, g, 4000.0)) << "same clocks: one span for both";
  ASSERT_EQ(0, qda7720_setClockFreq(s.h, 3, 65536.0));  // module 9 only: its span becomes 5120
  struct Case {
    double span;
    qda_status_t want;
    const char *detail;
  } cases[] = {
      {4000.0, kMixedModules, "setSpan: 4000 becomes 4000 at LA 8 but 5120 at LA 9"},
      {20000.0, kMixedModules, "setSpan: 20000 becomes 20000 at LA 8 but 25600 at LA 9"},
      {1e6, kOutOfRange, "setSpan: 1000000 is above the maximum 78125"},
  };
  // Every refused group set must leave both modules' spans as they were: 4000 at module 8 and 5120
  // at module 9. A value above the maximum reports kOutOfRange, not kMixedModules.
  for (const Case &c : cases) {
    EXPECT_EQ(c.want, qda7720_setSpan(s.h, g, c.span)) << c.span;
    EXPECT_EQ(c.detail, details(s.h));
    double s8 = 0, s9 = 0;
    ASSERT_EQ(0, qda7720_getSpan(s.h, 1, &s8));
    ASSERT_EQ(0, qda7720_getSpan(s.h, 3, &s9));
    EXPECT_EQ(4000.0, s8) << c.span << ": nothing set";
    EXPECT_EQ(5120.0, s9) << c.span << ": nothing set";
  }
  // Once both clocks match again, the same 4000 Hz group set is accepted.
  ASSERT_EQ(0, qda7720_setClockFreq(s.h, 1, 65536.0));
  ASSERT_EQ(0, qda7720_setSpan(s.h, g, 4000.0)) << "same clocks again";
}

// The statuses are stored while the array is built. Braced initialisers run in order, so the
// refusals happen in the listed order and details(s.h) afterwards holds only the last one's text.
TEST_F(Params, RefusedValuesGiveTheirTextsAndChangeNothing) {
  struct Case {
    qda_status_t st;
    qda_status_t want;
    const char *detail;
  } cases[] = {
      {qda7720_setSpan(s.h, 1, 1e6), kOutOfRange, "setSpan: 1000000 is above the maximum 78125"},
      {qda7720_setSpan(s.h, 1, 0.01), kOutOfRange, "setSpan: 0.01 is below the minimum 0.024"},
      {qda7720_setSpan(s.h, 1, NAN), kOutOfRange, "setSpan: value is not a finite number"},
      {qda7720_setSourceMode(s.h, 4097, 499), kBadSetting,
       "setSourceMode: 499 is not one of 500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, "
       "513, 514, 515, 516, 517, 518, 519"},
      {qda7720_setBlocksize(s.h, 1, 2000000), kOutOfRange,
       "setBlocksize: 2000000 is above the FIFO size 1048576 (getBlocksizeCurrentMax)"},
      {qda7720_setSineFreq(s.h, 1, 100.0), kWrongType,
       "setSineFreq: channel 1 is an input channel; SineFreq applies to source channels"},
      {qda7720_setRange(s.h, 8193, 0.0), kWrongType,
       "setRange: channel 8193 is a tach channel; Range applies to input/source channels"},
      {qda7720_setSpan(s.h, 99, 1000.0), kUnknownId, "no channel with id 99"},
      {qda7720_setSpan(s.h, -5, 1000.0), kUnknownId, "no group with id -5"},
      {qda7720_setAvgNumber(s.h, 1, 0), kOutOfRange, "setAvgNumber: 0 is below the minimum 1"},
  };
  // Only each status can be checked per case; the texts are checked through the error queue below.
  for (const Case &c : cases) {
    EXPECT_EQ(c.want, c.st) << c.detail;
  }
  // The last detail is the last refusal's.
  EXPECT_EQ("setAvgNumber: 0 is below the minimum 1", details(s.h));
  EXPECT_EQ("Parameter value out of range", message(kOutOfRange));
  EXPECT_EQ("Value is not one of the allowed settings", message(kBadSetting));
  EXPECT_EQ("Command does not apply to this channel type", message(kWrongType));
  EXPECT_EQ("Unknown channel or group id", message(kUnknownId));
  double span;
  ASSERT_EQ(0, qda7720_getSpan(s.h, 1, &span));
  // Span keeps its default of 20000 after three refused setSpan calls.
  EXPECT_EQ(20000.0, span);
  double f;
  // Getters refuse too: a wrong channel type, or a null output pointer on a valid source channel.
  EXPECT_EQ(kWrongType, qda7720_getSineFreq(s.h, 1, &f));
  EXPECT_EQ(kNullPointer, qda7720_getSineFreq(s.h, 4097, nullptr));
  // Each refusal's text, in order, from the error queue.
  int32_t code = 0;
  // The queue returns the oldest refusal first, so the first query gives the setSpan 1e6 case,
  // with its status text followed by its detail in parentheses.
  char text[QDA_TEXT_MAX];
  ASSERT_EQ(0, qda7720_error_query(s.h, &code, text));
  EXPECT_EQ(kOutOfRange, code);
  EXPECT_STREQ("Parameter value out of range (setSpan: 1000000 is above the maximum 78125)", text);
}

TEST_F(Params, ASetterOnAGroupSetsEachChannelItAppliesTo) {
  // The group mixes inputs 1 to 3 with source 4097; range applies to both kinds, so all four are
  // set.
  int32_t g = make_group(s.h, {1, 2, 3, 4097});
  ASSERT_EQ(0, qda7720_setRange(s.h, g, -10.0));
  for (int32_t id : {1, 2, 3, 4097}) {
    double r;
    ASSERT_EQ(0, qda7720_getRange(s.h, id, &r));
    EXPECT_EQ(-10.0, r) << id;
  }
  double r4;
  ASSERT_EQ(0, qda7720_getRange(s.h, 4, &r4));
  // 20 is the input range default listed in the limits test below.
  EXPECT_EQ(20.0, r4) << "channels outside the group keep theirs";
  // A source parameter on a mixed group reaches the source only.
  ASSERT_EQ(0, qda7720_setSineFreq(s.h, g, 321.0));
  double f;
  ASSERT_EQ(0, qda7720_getSineFreq(s.h, g, &f));
  EXPECT_EQ(321.0, f);
  int32_t only_inputs = make_group(s.h, {1, 2});
  // When no member of the group is a source, the call is refused with kWrongType.
  EXPECT_EQ(kWrongType, qda7720_setSineFreq(s.h, only_inputs, 321.0));
  // Module-wide parameters are shared by all channels of the module.
  ASSERT_EQ(0, qda7720_setSpan(s.h, only_inputs, 5000.0));
  double span;
  ASSERT_EQ(0, qda7720_getSpan(s.h, 16, &span));
  EXPECT_EQ(5000.0, span);
}

TEST_F(Params, LimitsComeFromTheConstantTable) {
  struct Case {
    qda_getSpanLimits_fn fn;
    int32_t id;
    double mn, mx, def, step;
  } cases[] = {
      {qda7720_getSpanLimits, 1, 0.024, 78125, 20000, 0},
      {qda7720_getBlocksizeLimits, 1, 1, 16777215, 1024, 16},
      {qda7720_getRangeLimits, 1, -40, 30, 20, 2},
      {qda7720_getRangeLimits, 4097, -40, 30, 0, 2},
      {qda7720_getAvgNumberLimits, 2, 1, 32767, 1, 1},
      {qda7720_getSineFreqLimits, 4098, 0, 78125, 1000, 0},
      {qda7720_getTachPprLimits, 8193, 1e-6, 1024, 1, 0},
      {qda7720_getFifoSizeLimits, 1, 2048, 8388608, 1048576, 1024},
  };
  for (const Case &c : cases) {
    double v[4];
    // The four outputs are, in order, minimum, maximum, default and step.
    ASSERT_EQ(0, c.fn(s.h, c.id, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_DOUBLE_EQ(c.mn, v[0]);
    EXPECT_DOUBLE_EQ(c.mx, v[1]);
    EXPECT_DOUBLE_EQ(c.def, v[2]);
    EXPECT_DOUBLE_EQ(c.step, v[3]);
  }
  double v[4];
  EXPECT_EQ(kWrongType, qda7720_getSineFreqLimits(s.h, 1, &v[0], &v[1], &v[2], &v[3]));
  // Trigger level limits take an extra selector argument. With 417 they are -1 to 1; with 418 the
  // call fails with err(20).
  ASSERT_EQ(0, qda7720_getTriggerLevelLimits(s.h, 1, 417, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(-1.0, v[0]);
  EXPECT_EQ(1.0, v[1]);
  EXPECT_EQ(err(20), qda7720_getTriggerLevelLimits(s.h, 1, 418, &v[0], &v[1], &v[2], &v[3]));
}

TEST_F(Params, CompositeSettersApplyAllOrNothing) {
  // Range 99 is above the maximum of 30, so the whole call is refused and the input mode stays at
  // its default of 460.
  EXPECT_EQ(kOutOfRange, qda7720_setAnalogInput(s.h, 1, 461, 431, 440, 451, 99.0));
  int32_t mode;
  ASSERT_EQ(0, qda7720_getInputMode(s.h, 1, &mode));
  EXPECT_EQ(460, mode) << "a refused range leaves the mode as it was";
  // 9.0 is raised to the next 2 dB step, 10.
  ASSERT_EQ(0, qda7720_setAnalogInput(s.h, 1, 461, 431, 440, 451, 9.0));
  double range;
  ASSERT_EQ(0, qda7720_getRange(s.h, 1, &range));
  EXPECT_EQ(10.0, range);
  ASSERT_EQ(0, qda7720_setDataFormat(s.h, 1, 2048, 332, 341, 1));
  int32_t bs, size;
  ASSERT_EQ(0, qda7720_getBlocksize(s.h, 1, &bs));
  ASSERT_EQ(0, qda7720_getDataSize(s.h, 1, &size));
  EXPECT_EQ(2048, bs);
  EXPECT_EQ(332, size);
  // setTrigger: level and hysteresis become the upper and lower levels.
  ASSERT_EQ(0, qda7720_setTrigger(s.h, 1, 412, 414, 0.25, 0.1, 16, 2));
  const TriggerReadback trigger = read_trigger(s.h, 1, 2);
  EXPECT_DOUBLE_EQ(0.25, trigger.upper);
  EXPECT_DOUBLE_EQ(0.15, trigger.lower);
  EXPECT_EQ(420, trigger.channel);
  EXPECT_EQ(411, trigger.auto_trigger);
}
