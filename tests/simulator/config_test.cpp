// Rack configuration files and fault injection.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "firmware.h"
#include "sim_test_support.h"

using namespace simtest;

namespace {

// Reads the hardware record of the one module at logical address `la` (a count of 1 with a
// one-element address list) and returns its source-count word. A failing call still returns a word
// from the zeroed record, so the test goes on but counts 0.
int32_t sources_of(qda_session_t h, int32_t la = 8) {
  int32_t rec[QDA_HWCONFIG_WORDS] = {0};
  EXPECT_EQ(0, qda7720_getHWConfig(h, 1, &la, rec));
  return rec[QDA_HWCONFIG_SOURCE_COUNT];
}

// Writes `config` as the rack and expects init to refuse it with kConfig. It then returns the text
// for that status, so each case can look for its own reason in it.
std::string open_error(const std::string &config) {
  RackConfig rack(config);
  // Starts at 9, not 0, so the check below proves that a failed init clears the handle rather than
  // leaving it alone.
  qda_session_t h = 9;
  qda_status_t st = qda7720_init("VXI0::8::INSTR", 1, 1, &h);
  EXPECT_EQ(kConfig, st) << config;
  EXPECT_EQ(0u, h);
  std::string text = message(st);
  // The text must be strictly shorter than QDA_TEXT_MAX, so that it still fits with its
  // terminating NUL.
  EXPECT_LT(text.size(), static_cast<size_t>(QDA_TEXT_MAX));
  return text;
}

}  // namespace

TEST(Config, TheRackHoldsTheConfiguredModules) {
  // Zero is a valid count: a module with no sources still opens and reports 0.
  for (int n : {0, 1, 2, 7}) {
    RackConfig rack("[module 8]\nsources = " + std::to_string(n) + "\n");
    Session s;
    ASSERT_EQ(0, s.status);
    EXPECT_EQ(n, sources_of(s.h));
  }
  // Configures only LA 20; the model and serial keys are accepted beside the counts.
  RackConfig rack("[module 20]\nmodel = 514\nserial = AB12\n");
  qda_session_t h;
  // Once the file names any module, the rack holds only the named ones, so LA 8 is not found.
  EXPECT_EQ(kResourceNotFound, qda7720_init("VXI0::8::INSTR", 1, 1, &h)) << "no default module then";
  Session s("VXI0::20::INSTR");
  ASSERT_EQ(0, s.status);
  char serial[QDA_TEXT_MAX];
  ASSERT_EQ(0, qda7720_getSerialNum(s.h, 0, serial));
  EXPECT_STREQ("AB12", serial);
}

TEST(Config, AMalformedConfigurationMakesInitFailWithItsReason) {
  // The reason only has to appear somewhere in the text after the common prefix. In the length
  // cases, "; " plus 250 characters is 252, and "serial = " (9 characters) plus 196 is 205; both
  // exceed 197.
  struct Case {
    std::string config;
    const char *reason;
  } cases[] = {
      {"[module 8]\ninputs = 16\nbogus = 1\n", "line 3: unknown key 'bogus' in [module 8]"},
      {"[modul 8]\n", "line 1: unknown section [modul 8]"},
      {"[module 8]\ninputs = lots\n", "line 2: inputs must be 0..256"},
      {"[module 300]\n", "bad logical address in [module 300] (1..255)"},
      {"[fault x]\ncommand = setSpann\n", "line 2: unknown command 'setSpann' in [fault x]"},
      {"[fault x]\nstatus = -1\n", "[fault x] has no command"},
      {"[fault x]\ncommand = close\n", "[fault x] sets none of status, group_id, delay_ms"},
      {"[source 8.3]\nrom_id = 1\n", "[source 8.3] names no source board of the rack"},
      {"[module 8]\nthis is not ini\n", "line 2: syntax error"},
      // The first error wins, whatever the parser finds after it.
      {"[module 8]\nthis is not ini\nbogus = 1\n", "line 2: syntax error"},
      {"[module 8\ninputs = 4\n", "line 1: section header without ']'"},
      {"[module 8]\n; " + std::string(250, 'x') + "\ninputs = 4\n", "line 2: longer than 197 characters"},
      {"[module 8]\ninputs = 4\nserial = " + std::string(196, 's') + "\n",
       "line 3: longer than 197 characters"},
      {"[module 8]\ninputs = 08x\n", "line 2: inputs must be 0..256"},
      {"[module 8]\nrpm = nan\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = 1e-307\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = inf\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = 4.9\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = -1\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = 200001\n", "line 2: rpm must be 0 or 5..200000"},
      {"[module 8]\nrpm = 600, 6000\n", "line 2: rpm must be RPM or FROM, TO, SECONDS"},
      {"[module 8]\nrpm = 600, 6000, 0\n", "line 2: rpm must be RPM or FROM, TO, SECONDS"},
      {"[module 8]\nrpm = 600, 4, 20\n", "line 2: rpm must be RPM or FROM, TO, SECONDS"},
      {"[module 8]\nrpm = 600, 6000, 20, 1\n", "line 2: rpm must be RPM or FROM, TO, SECONDS"},
      {"[module 8]\nrpm = 600,, 20\n", "line 2: rpm must be RPM or FROM, TO, SECONDS"},
      {"[input 8.1]\norders = 1\n", "line 2: orders must be ORDER PEAK pairs"},
      {"[input 8.1]\norders = 1 0.5,\n", "line 2: orders must be ORDER PEAK pairs"},
      {"[input 8.1]\norders = 0 0.5\n", "line 2: orders must be ORDER PEAK pairs"},
      {"[input 8.1]\norders = 1 -0.5\n", "line 2: orders must be ORDER PEAK pairs"},
      {"[input 8.1]\norders = 1 0.5 2\n", "line 2: orders must be ORDER PEAK pairs"},
      {"[input 8.1]\norders = 1 0.5\nrpm = 3\n", "line 3: unknown key 'rpm' in [input 8.1]"},
      {"[input 8]\n", "line 1: input section must be [input <la>.<k>]"},
      {"[input 8.0]\n", "line 1: input section must be [input <la>.<k>]"},
      {"[input 8.1x]\norders = 1 1\n", "line 1: input section must be [input <la>.<k>]"},
      {"[input 8.17]\norders = 1 0.5\n", "[input 8.17] names no input of the rack"},
      {"[module 9]\n[input 8.1]\norders = 1 0.5\n", "[input 8.1] names no input of the rack"},
      // ';' starts a comment only after white space.
      {"[module 8]\ninputs = 4;5\n", "line 2: inputs must be 0..256"},
      {"[module 8 ; a comment]\n", "line 1: section header without ']'"},
      {"[module 8]\r\ninputs = 4\r\nbogus = 1\r\n", "line 3: unknown key 'bogus' in [module 8]"},
  };
  // Every malformed file fails the same way, with kConfig and no session. Only the text tells the
  // cases apart.
  for (const Case &c : cases) {
    std::string text = open_error(c.config);
    EXPECT_EQ(0u, text.find("Simulator configuration error: ")) << text;
    EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
  }
  // QDA7720_SIM_CONFIG names the configuration file directly. A path that cannot be opened gives
  // "cannot open" with the path, under the same kConfig status.
  setenv("QDA7720_SIM_CONFIG", "/nonexistent/rack.ini", 1);
  qda_session_t h;
  EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  EXPECT_EQ("Simulator configuration error: cannot open /nonexistent/rack.ini", message(kConfig));
  // Cleared so that later tests in the same process do not read this path.
  unsetenv("QDA7720_SIM_CONFIG");
}

TEST(Config, ADirectoryIsNoConfigurationAndNoStateFile) {
  // A directory can be opened but not read, so its error is "cannot read" rather than "cannot
  // open".
  const std::string dir = temp_path("dir");
  ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
  qda_session_t h = 9;
  // The handle stays 9 from above, so the check after init shows that this failure path also
  // writes 0.
  setenv("QDA7720_SIM_CONFIG", dir.c_str(), 1);
  EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  EXPECT_EQ(0u, h);
  EXPECT_EQ("Simulator configuration error: cannot read " + dir, message(kConfig));
  unsetenv("QDA7720_SIM_CONFIG");
  {
    // The second argument names the state file. Its errors carry the prefix "state file" but use
    // the same kConfig status.
    RackConfig rack("", dir);
    EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
    EXPECT_EQ("Simulator configuration error: state file cannot read " + dir, message(kConfig));
  }
  // Removed only after both the configuration path and the state-file path have been tried on it.
  rmdir(dir.c_str());
  // A device that never ends is refused at once rather than read for ever.
  setenv("QDA7720_SIM_CONFIG", "/dev/zero", 1);
  EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  EXPECT_EQ("Simulator configuration error: cannot read /dev/zero", message(kConfig));
  unsetenv("QDA7720_SIM_CONFIG");
  {
    RackConfig rack("", "/dev/zero");
    EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
    EXPECT_EQ("Simulator configuration error: state file cannot read /dev/zero", message(kConfig));
  }
}

// Each variant of the syntax must give the same kind of result: the input count it names, read
// back from the opened module.
TEST(Config, TheFileFormat) {
  struct Case {
    std::string config;
    int32_t inputs;
  } cases[] = {
      {"[module 8]\ninputs = 4\n", 4},
      {"[module 8]\n  inputs = 5\n", 5},  // indented, but no entry to continue
      {"[module 8]\r\ninputs = 6\r\n", 6},
      {"\xEF\xBB\xBF[module 8]\ninputs = 7\n", 7},
      {"[module 8]\ninputs: 8\n", 8},
      {"; rack\n# rack\n[module 8] ; the module\ninputs = 9 ; nine\n  ; more comment\n", 9},
      {"[module 8]\ninputs = 3\n  10\n", 10},  // a continuation line gives the entry again
      {"[module 8]\n\n\t\ninputs\t=\t11\t\n", 11},
      {"[module 8]\ninputs = 12", 12},  // no line end at the end of the file
  };
  for (const Case &c : cases) {
    RackConfig rack(c.config);
    Session s;
    // On failure this prints the configuration and the status text, since the whole file is the
    // case.
    ASSERT_EQ(0, s.status) << c.config << ": " << message(s.status);
    int32_t all, in, so, t;
    ASSERT_EQ(0, qda7720_getNumChans(s.h, &all, &in, &so, &t));
    EXPECT_EQ(c.inputs, in) << c.config;
  }
}

// Each count is accepted exactly at its limit and refused one above it. For example, inputs = 256
// opens, while inputs = 257 fails with "inputs must be 0..256".
TEST(Config, ChannelCountsUpToTheirLimits) {
  struct Case {
    const char *key;
    int limit;
    const char *reason;
  } cases[] = {{"inputs", 256, "line 2: inputs must be 0..256"},
               {"sources", 64, "line 2: sources must be 0..64"},
               {"tachs", 16, "line 2: tachs must be 0..16"}};
  for (const Case &c : cases) {
    {
      RackConfig rack("[module 8]\n" + std::string(c.key) + " = " + std::to_string(c.limit) + "\n");
      Session s;
      ASSERT_EQ(0, s.status) << c.key << ": " << message(s.status);
      // The three counts come back in the order of getNumChans' parameters after the total:
      // inputs, sources, tachs.
      int32_t all, counts[3];
      ASSERT_EQ(0, qda7720_getNumChans(s.h, &all, &counts[0], &counts[1], &counts[2]));
      // Picks the slot of `counts` that matches the key, following the order of the getNumChans
      // outputs.
      const int which = std::string(c.key) == "inputs" ? 0 : std::string(c.key) == "sources" ? 1 : 2;
      EXPECT_EQ(c.limit, counts[which]) << c.key;
    }
    // The refused value is built the same way, one above the limit.
    std::string text =
        open_error("[module 8]\n" + std::string(c.key) + " = " + std::to_string(c.limit + 1) + "\n");
    EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
  }
}

// A leading 0 is still decimal: "010" reads as 10 and "08" as 8. Only a 0x or 0X prefix switches
// to hexadecimal, so "0X1f" reads as 31.
TEST(Config, NumbersAreDecimalOrHexadecimal) {
  struct Case {
    const char *text;
    int32_t inputs;
  } cases[] = {{"010", 10}, {"08", 8}, {"0x10", 16}, {"0X1f", 31}, {" 7", 7}, {"+9", 9}};
  for (const Case &c : cases) {
    // The section header follows the same rule, so [module 010] is LA 10 and the session opens
    // VXI0::10.
    RackConfig rack(std::string("[module 010]\ninputs = ") + c.text + "\n");
    Session s("VXI0::10::INSTR");
    ASSERT_EQ(0, s.status) << c.text << ": " << message(s.status);
    int32_t all, in, so, t;
    ASSERT_EQ(0, qda7720_getNumChans(s.h, &all, &in, &so, &t));
    EXPECT_EQ(c.inputs, in) << c.text;
  }
  // A bare prefix, trailing junk after digits, a sign separated from its digits, an unknown
  // prefix, or a missing leading digit all fail.
  for (const char *bad : {"0x", "1x0", "- 3", "0o7", "x10"}) {
    std::string text = open_error(std::string("[module 8]\ninputs = ") + bad + "\n");
    EXPECT_NE(std::string::npos, text.find("line 2: inputs must be 0..256")) << bad << ": " << text;
  }
  // Both ends of the accepted low range are used, 0 and 5. One session spans both modules through
  // the "8,9" address.
  RackConfig rack("[module 8]\nrpm = 0\n[module 9]\nrpm = 5\n");
  Session s("VXI0::8,9::INSTR");
  EXPECT_EQ(0, s.status) << "0 (a stopped shaft) and 5 are speeds";
}

TEST(Faults, AChosenCallFailsWithTheChosenStatus) {
  // A rule with `call` fires only on that numbered call of its command. A rule without it fires on
  // every call. A `channel` rule fires only when that channel is named.
  RackConfig rack(
      "[fault init]\ncommand = init\nstatus = -1073807343\ncall = 2\n"
      "[fault hw]\ncommand = getHWConfig\nstatus = -1074001600\n"
      "[fault active]\ncommand = setActive\nstatus = -1074001601\n"
      "[fault rev]\ncommand = srcGetRev\nchannel = 4098\nstatus = -1074001602\n");
  Session first;
  // This is the first init, so the call = 2 rule lets it through.
  ASSERT_EQ(0, first.status) << "only the second init fails";
  qda_session_t h;
  EXPECT_EQ(-1073807343, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  // The third init succeeds again, so the rule fires on the second call only and does not keep
  // firing after it.
  Session third;
  EXPECT_EQ(0, third.status);
  int32_t la = 8, rec[QDA_HWCONFIG_WORDS];
  EXPECT_EQ(-1074001600, qda7720_getHWConfig(first.h, 1, &la, rec));
  int32_t g = make_group(first.h, {4097, 4098});
  EXPECT_EQ(-1074001601, qda7720_setActive(first.h, g, 420));
  int32_t active;
  // A group member is checked separately: a value of 421 rather than the requested 420 means the
  // failed setActive changed nothing.
  ASSERT_EQ(0, qda7720_getActive(first.h, 4097, &active));
  EXPECT_EQ(421, active) << "a failed call does nothing";
  int32_t a, b, c;
  char date[QDA_TEXT_MAX];
  // Channel 4097 is not named by the rule, so the same command succeeds on it.
  EXPECT_EQ(0, qda7720_srcGetRev(first.h, 4097, &a, &b, &c, date));
  EXPECT_EQ(-1074001602, qda7720_srcGetRev(first.h, 4098, &a, &b, &c, date));
  // On failure the session's details name both the command and the fault section that fired.
  EXPECT_EQ("srcGetRev: failure injected by [fault rev]", details(first.h));
}

TEST(Faults, GroupIdsSilentFailuresAndCallCounts) {
  // A status of 0 with group_id makes createChannelGroup succeed and hand back 5 as the group id.
  RackConfig rack(
      "[fault group]\ncommand = createChannelGroup\nstatus = 0\ngroup_id = 5\n"
      "[fault prog]\ncommand = srcProgRomImage\nchannel = 4098\ncall = 2\nstatus = -1074001603\n"
      "[fault silent]\ncommand = srcProgRomImage\nchannel = 4097\nstatus = 0\n");
  Session s;
  int32_t ids[] = {4097, 4098}, g = -1;
  EXPECT_EQ(0, qda7720_createChannelGroup(s.h, 2, ids, &g));
  EXPECT_EQ(5, g);
  // Builds a firmware image carrying `id` with fw::build. The words are converted to the int32
  // elements the driver takes.
  auto image = [](uint32_t id) {
    std::vector<uint32_t> w = fw::build(id, 0x20250505, 32);
    return std::vector<int32_t>(w.begin(), w.end());
  };
  // Returns the ROM id that srcGetRev reports for the channel, as unsigned, so that it compares
  // with the image ids.
  auto rom_of = [&](int32_t channel) {
    int32_t rom = 0, date, hw;
    char text[QDA_TEXT_MAX];
    EXPECT_EQ(0, qda7720_srcGetRev(s.h, channel, &rom, &date, &hw, text));
    return static_cast<uint32_t>(rom);
  };
  // Silent: status 0, ROM unchanged.
  std::vector<int32_t> img = image(0x7720a1aa);
  EXPECT_EQ(0, qda7720_srcProgRomImage(s.h, 4097, img.data(), static_cast<int32_t>(img.size())));
  // The silent rule reports success but installs nothing, so 4097 keeps its starting ROM,
  // 0x7720a101.
  EXPECT_EQ(0x7720a101u, rom_of(4097));
  // Only the second call naming channel 4098 fails: each call brings an
  // image of its own, and the board shows which ones it took.
  struct Step {
    uint32_t id;
    qda_status_t want;
    uint32_t rom_after;
  } steps[] = {
      {0x7720a1b1, 0, 0x7720a1b1}, {0x7720a1b2, -1074001603, 0x7720a1b1}, {0x7720a1b3, 0, 0x7720a1b3}};
  for (const Step &st : steps) {
    img = image(st.id);
    EXPECT_EQ(st.want, qda7720_srcProgRomImage(s.h, 4098, img.data(), static_cast<int32_t>(img.size())))
        << std::hex << st.id;
    EXPECT_EQ(st.rom_after, rom_of(4098)) << std::hex << st.id;
  }
  // The silent rule has no call count, so every call on 4097 hits it, however many calls on 4098
  // came in between.
  EXPECT_EQ(0x7720a101u, rom_of(4097)) << "the silent rule keeps hitting channel 4097";
  img = image(0x7720a1c0);
  EXPECT_EQ(0, qda7720_srcProgRomImage(s.h, 4097, img.data(), static_cast<int32_t>(img.size())));
  EXPECT_EQ(0x7720a101u, rom_of(4097));
}

TEST(Faults, AChannelRuleNamesTheIdArgumentWhateverItIsCalled) {
  // initMeasure's id argument is called value, deleteChannelGroup's too.
  RackConfig rack(
      "[fault measure]\ncommand = initMeasure\nchannel = 2\nstatus = -1074001605\n"
      "[fault delete]\ncommand = deleteChannelGroup\nchannel = 3\nstatus = -1074001606\n");
  Session s;
  // The rule names channel 2, and with_2 is a group that contains it.
  int32_t with_2 = make_group(s.h, {1, 2}), with_3 = make_group(s.h, {3});
  // Passing the group fails just as passing channel 2 itself does on the next line.
  EXPECT_EQ(-1074001605, qda7720_initMeasure(s.h, with_2));
  EXPECT_EQ(-1074001605, qda7720_initMeasure(s.h, 2));
  EXPECT_EQ("initMeasure: failure injected by [fault measure]", details(s.h));
  // finishMeasure ends this measurement before the group deletions below.
  ASSERT_EQ(0, qda7720_initMeasure(s.h, 1)) << "channel 1 alone is not named by the rule";
  ASSERT_EQ(0, qda7720_finishMeasure(s.h, 1));
  // The group holding channel 3 is refused, while the group {1, 2} is deleted normally.
  EXPECT_EQ(-1074001606, qda7720_deleteChannelGroup(s.h, with_3));
  EXPECT_EQ(0, qda7720_deleteChannelGroup(s.h, with_2));
}

TEST(Faults, ASlowCallStillWorksAfterItsDelay) {
  RackConfig rack("[fault slow]\ncommand = getNumChans\ndelay_ms = 60\n");
  Session s;
  int32_t c, i, so, t;
  // A steady clock is used, so changes to the wall clock cannot shorten or lengthen the measured
  // delay.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(0, qda7720_getNumChans(s.h, &c, &i, &so, &t));
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 60);
  // The delay does not change the result: the default rack still reports 16 inputs.
  EXPECT_EQ(16, i);
}

TEST(Faults, CountersStartAgainWithAFreshRack) {
  RackConfig rack("[fault once]\ncommand = getNumChans\ncall = 1\nstatus = -1074001604\n");
  // Each run opens a new session. Both runs must fail on the first call and succeed on the second,
  // so the call count starts again with each init.
  for (int run = 0; run < 2; ++run) {
    Session s;
    int32_t c, i, so, t;
    EXPECT_EQ(-1074001604, qda7720_getNumChans(s.h, &c, &i, &so, &t));
    EXPECT_EQ(0, qda7720_getNumChans(s.h, &c, &i, &so, &t));
  }
}
