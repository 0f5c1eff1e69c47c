// Rack configuration files and fault injection.
#include <chrono>

#include "firmware.h"
#include "sim_test_support.h"

using namespace simtest;

namespace {

int32_t sources_of(qda_session_t h, int32_t la = 8) {
  int32_t rec[QDA_HWCONFIG_WORDS] = {0};
  EXPECT_EQ(0, qda7720_getHWConfig(h, 1, &la, rec));
  return rec[QDA_HWCONFIG_SOURCE_COUNT];
}

std::string open_error(const std::string &config) {
  RackConfig rack(config);
  qda_session_t h = 9;
  qda_status_t st = qda7720_init("VXI0::8::INSTR", 1, 1, &h);
  EXPECT_EQ(kConfig, st) << config;
  EXPECT_EQ(0u, h);
  std::string text = message(st);
  EXPECT_LT(text.size(), static_cast<size_t>(QDA_TEXT_MAX));
  return text;
}

}  // namespace

TEST(Config, TheRackHoldsTheConfiguredModules) {
  for (int n : {0, 1, 2, 7}) {
    RackConfig rack("[module 8]\nsources = " + std::to_string(n) + "\n");
    Session s;
    ASSERT_EQ(0, s.status);
    EXPECT_EQ(n, sources_of(s.h));
  }
  RackConfig rack("[module 20]\nmodel = 514\nserial = AB12\n");
  qda_session_t h;
  EXPECT_EQ(kResourceNotFound, qda7720_init("VXI0::8::INSTR", 1, 1, &h)) << "no default module then";
  Session s("VXI0::20::INSTR");
  ASSERT_EQ(0, s.status);
  char serial[QDA_TEXT_MAX];
  ASSERT_EQ(0, qda7720_getSerialNum(s.h, 0, serial));
  EXPECT_STREQ("AB12", serial);
}

TEST(Config, AMalformedConfigurationMakesInitFailWithItsReason) {
  struct Case {
    const char *config;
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
  };
  for (const Case &c : cases) {
    std::string text = open_error(c.config);
    EXPECT_EQ(0u, text.find("Simulator configuration error: ")) << text;
    EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
  }
  setenv("QDA7720_SIM_CONFIG", "/nonexistent/rack.ini", 1);
  qda_session_t h;
  EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  EXPECT_EQ("Simulator configuration error: cannot open /nonexistent/rack.ini", message(kConfig));
  unsetenv("QDA7720_SIM_CONFIG");
}

TEST(Faults, AChosenCallFailsWithTheChosenStatus) {
  RackConfig rack(
      "[fault init]\ncommand = init\nstatus = -1073807343\ncall = 2\n"
      "[fault hw]\ncommand = getHWConfig\nstatus = -1074001600\n"
      "[fault active]\ncommand = setActive\nstatus = -1074001601\n"
      "[fault rev]\ncommand = srcGetRev\nchannel = 4098\nstatus = -1074001602\n");
  Session first;
  ASSERT_EQ(0, first.status) << "only the second init fails";
  qda_session_t h;
  EXPECT_EQ(-1073807343, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  Session third;
  EXPECT_EQ(0, third.status);
  int32_t la = 8, rec[QDA_HWCONFIG_WORDS];
  EXPECT_EQ(-1074001600, qda7720_getHWConfig(first.h, 1, &la, rec));
  int32_t g = make_group(first.h, {4097, 4098});
  EXPECT_EQ(-1074001601, qda7720_setActive(first.h, g, 420));
  int32_t active;
  ASSERT_EQ(0, qda7720_getActive(first.h, 4097, &active));
  EXPECT_EQ(421, active) << "a failed call does nothing";
  int32_t a, b, c;
  char date[QDA_TEXT_MAX];
  EXPECT_EQ(0, qda7720_srcGetRev(first.h, 4097, &a, &b, &c, date));
  EXPECT_EQ(-1074001602, qda7720_srcGetRev(first.h, 4098, &a, &b, &c, date));
  EXPECT_EQ("srcGetRev: failure injected by [fault rev]", details(first.h));
}

TEST(Faults, GroupIdsSilentFailuresAndCallCounts) {
  RackConfig rack(
      "[fault group]\ncommand = createChannelGroup\nstatus = 0\ngroup_id = 5\n"
      "[fault prog]\ncommand = srcProgRomImage\nchannel = 4098\ncall = 2\nstatus = -1074001603\n"
      "[fault silent]\ncommand = srcProgRomImage\nchannel = 4097\nstatus = 0\n");
  Session s;
  int32_t ids[] = {4097, 4098}, g = -1;
  EXPECT_EQ(0, qda7720_createChannelGroup(s.h, 2, ids, &g));
  EXPECT_EQ(5, g);
  std::vector<uint32_t> w = fw::build(0x7720a1aa, 0x20250505, 32);
  std::vector<int32_t> img(w.begin(), w.end());
  int32_t n = static_cast<int32_t>(img.size()), rom, date, hw;
  char text[QDA_TEXT_MAX];
  // Silent: status 0, ROM unchanged.
  EXPECT_EQ(0, qda7720_srcProgRomImage(s.h, 4097, img.data(), n));
  ASSERT_EQ(0, qda7720_srcGetRev(s.h, 4097, &rom, &date, &hw, text));
  EXPECT_EQ(static_cast<int32_t>(0x7720a101), rom);
  // The second call naming channel 4098 fails, the others work.
  EXPECT_EQ(0, qda7720_srcProgRomImage(s.h, 4098, img.data(), n));
  EXPECT_EQ(-1074001603, qda7720_srcProgRomImage(s.h, 4098, img.data(), n));
  EXPECT_EQ(0, qda7720_srcProgRomImage(s.h, 4098, img.data(), n));
  ASSERT_EQ(0, qda7720_srcGetRev(s.h, 4098, &rom, &date, &hw, text));
  EXPECT_EQ(static_cast<int32_t>(0x7720a1aa), rom);
}

TEST(Faults, ASlowCallStillWorksAfterItsDelay) {
  RackConfig rack("[fault slow]\ncommand = getNumChans\ndelay_ms = 60\n");
  Session s;
  int32_t c, i, so, t;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(0, qda7720_getNumChans(s.h, &c, &i, &so, &t));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 60);
  EXPECT_EQ(16, i);
}

TEST(Faults, CountersStartAgainWithAFreshRack) {
  RackConfig rack("[fault once]\ncommand = getNumChans\ncall = 1\nstatus = -1074001604\n");
  for (int run = 0; run < 2; ++run) {
    Session s;
    int32_t c, i, so, t;
    EXPECT_EQ(-1074001604, qda7720_getNumChans(s.h, &c, &i, &so, &t));
    EXPECT_EQ(0, qda7720_getNumChans(s.h, &c, &i, &so, &t));
  }
}
