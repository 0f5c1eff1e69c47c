// Sessions, resources, channel ids, groups and status texts.
#include <array>
#include <set>

#include "sim_test_support.h"

using namespace simtest;

namespace {

// What getNumChans answers: all channels, inputs, sources, tachs.
using Counts = std::array<int32_t, 4>;

Counts channelCounts(qda_session_t h) {
  // Prefilled with -1 so that any count the call leaves unwritten shows up in the comparison.
  Counts n = {-1, -1, -1, -1};
  EXPECT_EQ(0, qda7720_getNumChans(h, &n[0], &n[1], &n[2], &n[3]));
  return n;
}

}  // namespace

TEST(Sessions, EveryInitVariantOpensTheDefaultModuleWithAHandleAbove2To31) {
  RackConfig rack("");
  qda_init_fn variants[] = {qda7720_initA,  qda7720_initB, qda7720_initB2,
                            qda7720_initB3, qda7720_initC, qda7720_init};
  std::set<qda_session_t> handles;
  for (qda_init_fn f : variants) {
    qda_session_t h = 0;
    ASSERT_EQ(0, f("VXI0::8::INSTR", 1, 1, &h));
    // Every handle must be at least 0x80000000.
    EXPECT_GE(h, 0x80000000u);
    handles.insert(h);
  }
  // Six distinct handles means each init call opened its own session.
  EXPECT_EQ(6u, handles.size());
  for (qda_session_t h : handles) EXPECT_EQ(0, qda7720_close(h));
}

TEST(Sessions, BadResourcesAndEmptySlotsFailAndWriteANullSession) {
  RackConfig rack("");
  struct Case {
    const char *resource;
    qda_status_t status;
  } cases[] = {
      {"", kBadResourceName},
      {"VXI0::8", kBadResourceName},
      {"GPIB0::8::INSTR", kBadResourceName},
      {"VXI0::x::INSTR", kBadResourceName},
      {"VXI0::256::INSTR", kBadResourceName},
      {"VXI0::0::INSTR", kBadResourceName},
      {"VXI0::8::INSTR::", kBadResourceName},
      {"VXI0::9::INSTR", kResourceNotFound},
      {"VXI0::8,9::INSTR", kResourceNotFound},
  };
  for (const Case &c : cases) {
    // Preset to 77, so a failed init is seen to write 0, not merely leave the handle untouched.
    qda_session_t h = 77;
    EXPECT_EQ(c.status, qda7720_init(c.resource, 1, 1, &h)) << c.resource;
    EXPECT_EQ(0u, h) << c.resource;
  }
  EXPECT_EQ(kNullPointer, qda7720_init("VXI0::8::INSTR", 1, 1, nullptr));
  qda_session_t h = 0;
  EXPECT_EQ(kNullPointer, qda7720_init(nullptr, 1, 1, &h));
  // Lower-case resource names are accepted, so matching ignores case.
  EXPECT_EQ(0, qda7720_init("vxi0::8::instr", 0, 0, &h)) << "resource names ignore case";
  qda7720_close(h);
}

TEST(Sessions, ClosedAndUnknownSessionsAreRefused) {
  RackConfig rack("");
  qda_session_t h = 0;
  ASSERT_EQ(0, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
  ASSERT_EQ(0, qda7720_close(h));
  double v = -1;
  EXPECT_EQ(kInvalidSession, qda7720_close(h));
  EXPECT_EQ(kInvalidSession, qda7720_setSpan(h, 1, 1000.0));
  EXPECT_EQ(kInvalidSession, qda7720_getSpan(h, 1, &v));
  // A refused getter leaves its output untouched.
  EXPECT_EQ(-1, v);
  // Handles that were never opened, including 0, are refused the same way as closed ones.
  EXPECT_EQ(kInvalidSession, qda7720_reset(12345u));
  EXPECT_EQ(kInvalidSession, qda7720_displayState(0u));
  EXPECT_EQ("Invalid session: not open, or already closed", message(kInvalidSession));
}

TEST(Sessions, EveryStatusHasItsOwnShortTextAndUnknownOnesAGenericOne) {
  std::vector<qda_status_t> statuses = {kInvalidSession, kResourceNotFound, kBadResourceName, kTimeout,
                                        static_cast<qda_status_t>(0xBFFC0011U)};
  for (int n = 1; n <= 32; ++n) statuses.push_back(err(n));
  std::set<std::string> texts;
  for (qda_status_t st : statuses) {
    std::string t = message(st);
    EXPECT_LT(t.size(), static_cast<size_t>(QDA_TEXT_MAX));
    // find returning anything but 0, including npos, means the text does not start with "Unknown
    // error", so each listed status has text of its own.
    EXPECT_NE(0u, t.find("Unknown error")) << st;
    EXPECT_NE(0u, static_cast<unsigned>(st) & 0xFFu) << "no status reads as a zero exit code";
    texts.insert(t);
  }
  // As many distinct texts as statuses means no two listed statuses share a text.
  EXPECT_EQ(statuses.size(), texts.size());
  EXPECT_EQ("No error", message(0));
  // Unknown negative codes read as errors and unknown positive codes as warnings, each with the
  // code in hex.
  EXPECT_EQ("Unknown error -5 (0xFFFFFFFB)", message(-5));
  EXPECT_EQ("Unknown warning 5 (0x00000005)", message(5));
  EXPECT_EQ("Warning: order tracking lost the block: RPM too low", message(7));
}

TEST(Sessions, ChannelCountsAndGroupsOfTheDefaultModule) {
  RackConfig rack("");
  Session s;
  ASSERT_EQ(0, s.status);
  // The total of 20 is 16 inputs, 2 sources and 2 tachs.
  EXPECT_EQ((Counts{20, 16, 2, 2}), channelCounts(s.h));

  int32_t g1 = make_group(s.h, {1, 2, 4097, 8193});
  int32_t g2 = make_group(s.h, {3});
  // Group ids are negative and count down from -1.
  EXPECT_EQ(-1, g1);
  EXPECT_EQ(-2, g2);
  int32_t info[8];
  struct Case {
    int32_t selector;
    std::vector<int32_t> want;
  } cases[] = {{0, {4}},     {1, {2}},     {2, {1}},     {3, {1}}, {4, {1}}, {10, {1, 2, 4097, 8193}},
               {11, {1, 2}}, {12, {4097}}, {13, {8193}}, {14, {8}}};
  for (const Case &cs : cases) {
    // Filled with -7 so each case can check that nothing was written past its list.
    std::fill(info, info + 8, -7);
    ASSERT_EQ(0, qda7720_getGroupInfo(s.h, g1, cs.selector, info, 8)) << cs.selector;
    for (size_t k = 0; k < cs.want.size(); ++k) EXPECT_EQ(cs.want[k], info[k]) << cs.selector;
    EXPECT_EQ(-7, info[cs.want.size()]) << "nothing beyond the list";
  }
  // The size bounds what is written.
  std::fill(info, info + 8, -7);
  // A size of 2 limits the write to two entries, even though the group has four members.
  ASSERT_EQ(0, qda7720_getGroupInfo(s.h, g1, 10, info, 2));
  EXPECT_EQ(2, info[1]);
  EXPECT_EQ(-7, info[2]);
  EXPECT_EQ(kNegativeCount, qda7720_getGroupInfo(s.h, g1, 10, info, -1));
  // A null buffer is accepted when its size is 0.
  EXPECT_EQ(0, qda7720_getGroupInfo(s.h, g1, 10, nullptr, 0));

  EXPECT_EQ(0, qda7720_channelGroupAdd(s.h, g2, 5));
  // Adding a member twice gives err(29), the same status as a duplicate id in createChannelGroup.
  EXPECT_EQ(err(29), qda7720_channelGroupAdd(s.h, g2, 5));
  // The default module has 16 inputs, so input 17 does not exist.
  EXPECT_EQ(kUnknownId, qda7720_channelGroupAdd(s.h, g2, 17));
  EXPECT_EQ(0, qda7720_channelGroupRemove(s.h, g2, 3));
  EXPECT_EQ(kNotInGroup, qda7720_channelGroupRemove(s.h, g2, 3));
  ASSERT_EQ(0, qda7720_getGroupInfo(s.h, g2, 10, info, 8));
  EXPECT_EQ(5, info[0]);
  EXPECT_EQ(0, qda7720_deleteChannelGroup(s.h, g1));
  EXPECT_EQ(kUnknownId, qda7720_getGroupInfo(s.h, g1, 0, info, 1));
  // With -1 deleted and -2 still in use, the next group gets -1 again.
  EXPECT_EQ(-1, make_group(s.h, {6})) << "the highest free id is reused";
  EXPECT_EQ(0, qda7720_deleteAllChanGroups(s.h));
  // deleteAllChanGroups removes g2 as well, so its id is unknown afterwards.
  EXPECT_EQ(kUnknownId, qda7720_setSpan(s.h, g2, 1000.0));
}

TEST(Sessions, ChannelListsAreChecked) {
  RackConfig rack("");
  Session s;
  int32_t g = 5;
  int32_t ids[] = {1, 17, 2};
  EXPECT_EQ(kUnknownId, qda7720_createChannelGroup(s.h, 3, ids, &g));
  // Entries are counted from 1: 17 is ids[1], reported as entry 2.
  EXPECT_EQ("entry 2 of the channel list: no channel with id 17", details(s.h));
  int32_t dup[] = {1, 2, 1};
  EXPECT_EQ(err(29), qda7720_createChannelGroup(s.h, 3, dup, &g));
  // A count of zero or below is refused with err(7).
  EXPECT_EQ(err(7), qda7720_createChannelGroup(s.h, 0, ids, &g));
  EXPECT_EQ(err(7), qda7720_createChannelGroup(s.h, -3, ids, &g));
  EXPECT_EQ(kNullPointer, qda7720_createChannelGroup(s.h, 1, nullptr, &g));
  EXPECT_EQ(5, g) << "no group id written on failure";
}

TEST(Sessions, ASessionOverTwoModulesNumbersTheirChannelsInResourceOrder) {
  RackConfig rack(
      "[module 8]\ninputs = 8\nsources = 1\ntachs = 1\n[module 12]\ninputs = 4\nsources = 2\ntachs = 0\n");
  // Channels are numbered in resource order: module 12's 4 inputs get ids 1 to 4 and module 8's 8
  // inputs get ids 5 to 12. Sources 4097 and 4098 belong to module 12 and 4099 to module 8.
  Session s("VXI0::12,8::INSTR");
  ASSERT_EQ(0, s.status);
  EXPECT_EQ((Counts{16, 12, 3, 1}), channelCounts(s.h));
  int32_t g = make_group(s.h, {4, 5, 4098, 4099});
  int32_t las[4] = {0};
  // Selector 14 lists the group's modules in order: ids 4 and 4098 are on module 12, ids 5 and
  // 4099 on module 8.
  ASSERT_EQ(0, qda7720_getGroupInfo(s.h, g, 14, las, 4));
  EXPECT_EQ(12, las[0]);
  EXPECT_EQ(8, las[1]);
  char serial[QDA_TEXT_MAX];
  ASSERT_EQ(0, qda7720_getSerialNum(s.h, 5, serial));
  EXPECT_STREQ("US41000008", serial);
  ASSERT_EQ(0, qda7720_getSerialNum(s.h, 4, serial));
  EXPECT_STREQ("US41000012", serial);
  // There are 12 inputs in all, so id 13 is unknown.
  EXPECT_EQ(kUnknownId, qda7720_setRange(s.h, 13, 0.0));
  int32_t rom_id, rom_date, hardware_id;
  // There are 3 sources, so 4100 is unknown.
  EXPECT_EQ(kUnknownId, qda7720_srcGetRev(s.h, 4100, &rom_id, &rom_date, &hardware_id, serial));
}
