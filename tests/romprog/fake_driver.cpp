/*
 * Stands in for the driver by recording each entry point's call as text in the global fake and
 * answering from its scripted boards, faults and settings. Each entry point records its call
 * first, then counts it per command; when that count equals its fault's call number, it returns
 * the fault's status instead of acting. reset restores the defaults, refills the boards and clears
 * the counts, so it must run before each test for faults to hit the intended call. srcGetFwrev
 * keeps the words it read and srcProgRomImage keeps each programmed image, for tests to compare
 * afterwards.
 */
#include "fake_driver.h"

#include <cstdio>
#include <cstring>
#include <map>

fake_driver fake;

namespace {

// Calls per command since the last reset; it is not a member of fake, so assigning a fresh
// fake_driver leaves it untouched.
std::map<std::string, int> call_counts;

/* Counts the call and tells whether the fault hits it. */
bool hits(const char *command, const fake_fault &fault) {
  // Every call is counted, even with no fault set, so a fault {2, s} hits only the second call
  // after reset and later calls succeed again.
  const int n = ++call_counts[command];
  return fault.call != 0 && fault.call == n;
}

void record(std::string text) { fake.calls.push_back(std::move(text)); }

// Callers pass long long to match the %lld conversions; the unused trailing arguments are ignored,
// and text longer than 127 characters is cut off.
std::string format(const char *fmt, long long a, long long b = 0, long long c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, fmt, a, b, c);
  return text;
}

// "command session count [v1 v2 ...]": a call with a list of ids, as recorded.
std::string with_list(const char *command, qda_session_t session, qda_int32_t count,
                      const qda_int32_t *values) {
  // For example, getHWConfig with session 4660 and ids 8 and 9 records "getHWConfig 4660 2 [8 9]";
  // a count of zero or less records "[]".
  std::string text = command + format(" %lld %lld [", session, count);
  for (qda_int32_t i = 0; i < count; ++i) text += format(i ? " %lld" : "%lld", values[i]);
  return text + "]";
}

fake_board *board_of(qda_int32_t channel) {
  // Channel QDA_SOURCE_CHANNEL_BASE + 1 maps to boards[0]; anything before it or past the last
  // board gives null.
  const long k = static_cast<long>(channel) - QDA_SOURCE_CHANNEL_BASE - 1;
  if (k < 0 || k >= static_cast<long>(fake.boards.size())) return nullptr;
  return &fake.boards[static_cast<size_t>(k)];
}

}  // namespace

void fake_driver::reset() {
  *this = fake_driver();
  boards = {
      {0x7720a101, 0x19990315, 0x5a01, "03/15/1999"}, {0x7720a102, 0x20000101, 0x5a02, "01/01/2000"},
      {0x7720a103, 0x20010101, 0x5a03, "01/01/2001"}, {0x7720a104, 0x20020101, 0x5a04, "01/01/2002"},
      {0x7720a105, 0x20030101, 0x5a05, "01/01/2003"}, {0x7720a106, 0x20040101, 0x5a06, "01/01/2004"},
      {0x7720a107, 0x20050101, 0x5a07, "01/01/2005"},
  };
  call_counts.clear();
}

std::vector<std::string> fake_driver::calls_of(const std::string &command) const {
  std::vector<std::string> out;
  for (const auto &c : calls)
    if (c.compare(0, command.size() + 1, command + " ") == 0) out.push_back(c);
  return out;
}

extern "C" {

qda_status_t QDA_CALL qda7720_init(const char *resource, qda_int32_t idQuery, qda_int32_t resetDevice,
                                   qda_session_t *session) {
  record(std::string("init ") + resource + format(" %lld %lld", idQuery, resetDevice));
  // A failing init still writes a session, session_on_failure, so a caller that uses it can be
  // observed.
  if (hits("init", fake.init)) {
    *session = fake.session_on_failure;
    return fake.init.status;
  }
  *session = fake.session;
  return 0;
}

qda_status_t QDA_CALL qda7720_getHWConfig(qda_session_t session, qda_int32_t numModules,
                                          const qda_int32_t *logicalAddresses, qda_int32_t *records) {
  record(with_list("getHWConfig", session, numModules, logicalAddresses));
  if (hits("getHWConfig", fake.hw_config)) return fake.hw_config.status;
  for (qda_int32_t m = 0; m < numModules; ++m) {
    qda_int32_t *r = records + m * QDA_HWCONFIG_WORDS;
    // The caller's buffer must hold numModules records of QDA_HWCONFIG_WORDS words; only the
    // source count word carries a scripted value.
    for (int w = 0; w < QDA_HWCONFIG_WORDS; ++w) r[w] = 1000 + w; /* every other word holds something */
    r[QDA_HWCONFIG_SOURCE_COUNT] = fake.sources;
  }
  return 0;
}

qda_status_t QDA_CALL qda7720_createChannelGroup(qda_session_t session, qda_int32_t numChannels,
                                                 const qda_int32_t *channelIds, qda_int32_t *groupId) {
  record(with_list("createChannelGroup", session, numChannels, channelIds));
  if (hits("createChannelGroup", fake.create_group)) return fake.create_group.status;
  *groupId = fake.group_id;
  return 0;
}

qda_status_t QDA_CALL qda7720_setActive(qda_session_t session, qda_int32_t id, qda_int32_t value) {
  record(format("setActive %lld %lld %lld", session, id, value));
  return hits("setActive", fake.set_active) ? fake.set_active.status : 0;
}

qda_status_t QDA_CALL qda7720_setSrcBufferInit(qda_session_t session, qda_int32_t id, qda_int32_t value) {
  record(format("setSrcBufferInit %lld %lld %lld", session, id, value));
  return hits("setSrcBufferInit", fake.buffer_init) ? fake.buffer_init.status : 0;
}

qda_status_t QDA_CALL qda7720_srcGetRev(qda_session_t session, qda_int32_t channelId, qda_int32_t *romId,
                                        qda_int32_t *romDate, qda_int32_t *hardwareId, char *hardwareDate) {
  record(format("srcGetRev %lld %lld", session, channelId));
  if (hits("srcGetRev", fake.get_rev)) return fake.get_rev.status;
  const fake_board *b = board_of(channelId);
  // A channel with no board fails only after the fault check, so it still advances the call count.
  if (b == nullptr) return -1074003951;
  *romId = b->rom_id;
  *romDate = b->rom_date;
  *hardwareId = b->hardware_id;
  /* The driver writes up to QDA_TEXT_MAX bytes into this buffer. */
  std::snprintf(hardwareDate, QDA_TEXT_MAX, "%s", b->hardware_date.c_str());
  return 0;
}

qda_status_t QDA_CALL qda7720_srcGetFwrev(qda_session_t session, const qda_int32_t *image,
                                          qda_int32_t *firmwareId, qda_int32_t *firmwareDate,
                                          qda_int32_t numWords) {
  record(format("srcGetFwrev %lld %lld", session, numWords));
  /* Reads every word it is given, as a driver checking an image would. */
  fake.fwrev_words.assign(image, image + numWords);
  if (hits("srcGetFwrev", fake.get_fwrev)) return fake.get_fwrev.status;
  // A valid image has at least three words with the magic first; the id and date then come from
  // words 1 and 2, and the status may be a positive warning.
  if (numWords < 3 || image[0] != fake_image_magic) {
    *firmwareId = 0xbad;
    *firmwareDate = 0xdead;
    return fake_invalid_image;
  }
  *firmwareId = image[1];
  *firmwareDate = image[2];
  return fake.fwrev_status;
}

qda_status_t QDA_CALL qda7720_srcProgRomImage(qda_session_t session, qda_int32_t channelId,
                                              const qda_int32_t *image, qda_int32_t numWords) {
  record(format("srcProgRomImage %lld %lld %lld", session, channelId, numWords));
  if (hits("srcProgRomImage", fake.prog_rom)) return fake.prog_rom.status;
  // Each image is recorded unless the fault hits, even when no board matches or the board keeps
  // its old ROM.
  fake.programmed.emplace_back(image, image + numWords);
  fake_board *b = board_of(channelId);
  // Images shorter than three words carry no id and date, so the board keeps its old ROM and a
  // later srcGetRev still reports it.
  if (b != nullptr && !fake.prog_silently_fails && numWords >= 3) {
    b->rom_id = image[1];
    b->rom_date = image[2];
  }
  // The hook runs after the board has changed, so a test can act on the programmed state in
  // mid-run.
  if (fake.during_prog) fake.during_prog(channelId);
  return 0;
}

qda_status_t QDA_CALL qda7720_error_message(qda_session_t session, qda_int32_t status, char *message) {
  record(format("error_message %lld %lld", session, status));
  std::snprintf(message, QDA_TEXT_MAX, "fake error %d", static_cast<int>(status));
  return 0;
}

}  // extern "C"
