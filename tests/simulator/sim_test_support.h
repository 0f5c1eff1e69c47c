// Helpers for the simulator tests: sessions that close themselves, rack
// configurations in temporary files, and status texts.
#ifndef SIM_TEST_SUPPORT_H
#define SIM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qda7720.h"

namespace simtest {

// Status values the driver documents (README "Statuses").
constexpr qda_status_t kInvalidSession = static_cast<qda_status_t>(0xBFFF000EU);
constexpr qda_status_t kResourceNotFound = static_cast<qda_status_t>(0xBFFF0011U);
constexpr qda_status_t kBadResourceName = static_cast<qda_status_t>(0xBFFF0012U);
constexpr qda_status_t kTimeout = static_cast<qda_status_t>(0xBFFF0015U);
constexpr qda_status_t err(int n) {
  return static_cast<qda_status_t>(0xBFFC0900U + static_cast<unsigned>(n));
}
constexpr qda_status_t kNullPointer = err(1), kOutOfRange = err(2), kUnknownId = err(3), kWrongType = err(4),
                       kBadSetting = err(5), kNotInGroup = err(8), kMeasState = err(9), kNoData = err(10),
                       kNegativeCount = err(11), kImageTooShort = err(12), kImageMagic = err(13),
                       kImageLength = err(14), kImageChecksum = err(15), kConfig = err(16),
                       kStateFile = err(17), kBadRegister = err(18), kMixedModules = err(24),
                       kNoChannels = err(27), kNotSupported = err(28), kOutOfMemory = err(31);
constexpr qda_status_t kBadChannelList = err(7);

std::string message(qda_status_t st);
std::string details(qda_session_t s);

// Points QDA7720_SIM_CONFIG at a file holding `text` (or unsets it for an
// empty text) for the life of the object; QDA7720_SIM_STATE likewise.
class RackConfig {
 public:
  explicit RackConfig(const std::string &text, const std::string &state_path = "");
  ~RackConfig();
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

std::string temp_path(const std::string &name);

// An open session on a module, closed at the end of the scope.
class Session {
 public:
  explicit Session(const char *resource = "VXI0::8::INSTR");
  ~Session();
  qda_session_t h = 0;
  qda_status_t status = 0;
};

int32_t make_group(qda_session_t h, std::vector<int32_t> ids);

// What the trigger settings read back: the upper and lower level
// (TRIGGER_LEVEL_UPPER 417, TRIGGER_LEVEL_LOWER 416) and the trigger-channel
// state of the channel an input's trigger names, and the input's auto
// trigger.
struct TriggerReadback {
  double upper = -5, lower = -5;
  int32_t channel = 0, auto_trigger = 0;
};

inline TriggerReadback read_trigger(qda_session_t h, int32_t input, int32_t trigger_channel) {
  TriggerReadback r;
  EXPECT_EQ(0, qda7720_getTriggerLevel(h, trigger_channel, 417, &r.upper));
  EXPECT_EQ(0, qda7720_getTriggerLevel(h, trigger_channel, 416, &r.lower));
  EXPECT_EQ(0, qda7720_getTriggerChannel(h, trigger_channel, &r.channel));
  EXPECT_EQ(0, qda7720_getAutoTrigger(h, input, &r.auto_trigger));
  return r;
}

}  // namespace simtest

#endif
