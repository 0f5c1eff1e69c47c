// An adversarial driver for the gateway's fuzz harness: every entry point of
// the command list, each of which reads every value it may read and fills
// every buffer it is given to the limit that driver/qda7720.h states, with
// arbitrary contents (texts without a terminator where a length is given,
// counts that need not match what was written, NaN and extreme numbers), and
// returns an arbitrary status. A gateway buffer shorter than the driver's
// stated limit shows up as a sanitizer report.
//
// The contents and statuses come from a generator the harness seeds from
// each fuzz input, so a finding replays from its input.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "qda7720.h"
#include "qda7720_constants.h"
#include "qda7720_params.h"

namespace {

uint64_t g_state = 0;
// What the last data-size query answered: readRawData writes values of that
// width.
qda_int32_t g_dataSize = 0;
volatile uint64_t g_sink = 0;  // keeps the reads of input values
const char *g_command = "";    // the command being served

uint64_t next() {
  // splitmix64
  uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr qda_int32_t kIntMin = std::numeric_limits<qda_int32_t>::min();
constexpr qda_int32_t kIntMax = std::numeric_limits<qda_int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

qda_int32_t anyInt() {
  static const qda_int32_t special[] = {0, 1, -1, 2, 255, 256, 1024, 4097, 65535, 65536, kIntMax, kIntMin};
  uint64_t r = next();
  if (r % 4 == 0) return static_cast<qda_int32_t>(r >> 32);
  return special[(r >> 8) % (sizeof special / sizeof special[0])];
}

double anyDouble() {
  static const double special[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 5e-324, kInf, -kInf, kNaN};
  uint64_t r = next();
  if (r % 2 == 0) {
    uint64_t bits = next();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  return special[(r >> 8) % (sizeof special / sizeof special[0])];
}

qda_status_t anyStatus() {
  // Success most often, warnings and errors the driver documents or not.
  static const qda_status_t statuses[] = {0, 0, 0, 1, -1, 0x3FFC0101, -1074001918, kIntMin, kIntMax};
  return statuses[next() % (sizeof statuses / sizeof statuses[0])];
}

// ---- filling and reading -------------------------------------------------------

// An unsized text buffer: the longest text the driver writes, QDA_TEXT_MAX - 1
// characters and the terminator.
void fillText(char *text) {
  for (int i = 0; i < QDA_TEXT_MAX - 1; ++i) text[i] = static_cast<char>('!' + next() % 94);
  text[QDA_TEXT_MAX - 1] = '\0';
}

// A text buffer of `length` bytes: filled whole, without a terminator.
void fillSized(char *text, qda_int32_t length) {
  for (qda_int32_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + next() % 94);
}

void fill(qda_int32_t *values, qda_int32_t count) {
  for (qda_int32_t i = 0; i < count; ++i) values[i] = anyInt();
}
void fill(qda_int16_t *values, qda_int32_t count) {
  for (qda_int32_t i = 0; i < count; ++i) values[i] = static_cast<qda_int16_t>(anyInt());
}
void fill(double *values, qda_int32_t count) {
  for (qda_int32_t i = 0; i < count; ++i) values[i] = anyDouble();
}
void fill(float *values, qda_int32_t count) {
  for (qda_int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(anyInt());
}

// One value into each of several outputs, in order.
template <typename... T>
void fillEach(T *...outputs) {
  (fill(outputs, 1), ...);
}

template <typename T>
void read(const T *values, qda_int32_t count) {
  uint64_t sum = 0;
  for (qda_int32_t i = 0; i < count; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof(T));
    sum += bits;
  }
  g_sink = g_sink + sum;
}

void readText(const char *text) {
  if (text != nullptr) g_sink = g_sink + std::strlen(text);
}

}  // namespace

// ---- one function per family, with the family's parameters -------------------

namespace adversary {

using s_t = qda_session_t;
using i32 = qda_int32_t;
using i16 = qda_int16_t;

qda_status_t init(const char *resource, i32, i32, s_t *session) {
  readText(resource);
  *session = static_cast<s_t>(anyInt());
  return anyStatus();
}
qda_status_t close(s_t) { return anyStatus(); }
qda_status_t revision_query(s_t, char *driverRevision, char *instrumentRevision) {
  fillText(driverRevision);
  fillText(instrumentRevision);
  return anyStatus();
}
qda_status_t errorDetails(s_t, char *details, i32 length) {
  fillSized(details, length);
  return anyStatus();
}
qda_status_t getMeasWarningString(s_t, char *text, i32 length, i32) {
  fillSized(text, length);
  return anyStatus();
}
qda_status_t initMeasure(s_t, i32) { return anyStatus(); }
qda_status_t getMeasWarning(s_t, i32, i16 *warnings, i32 count, i32 *numWarnings) {
  fill(warnings, count);
  *numWarnings = anyInt();
  return anyStatus();
}
qda_status_t setBlocksize(s_t, i32, i32) { return anyStatus(); }
qda_status_t readRawData(s_t, i32, i32, void *data, i32 count, i32 *actualCount, i32) {
  if (g_dataSize == static_cast<i32>(qda7720::DATA_SIZE_16))
    fill(static_cast<i16 *>(data), count);
  else if (g_dataSize == static_cast<i32>(qda7720::DATA_SIZE_FLOAT32))
    fill(static_cast<float *>(data), count);
  else
    fill(static_cast<i32 *>(data), count);
  *actualCount = anyInt();
  return anyStatus();
}
qda_status_t writeRegister16(s_t, i32, i32, i32) { return anyStatus(); }
qda_status_t writeRegister32(s_t, i32, i32, i32) { return anyStatus(); }
qda_status_t setDataFormat(s_t, i32, i32, i32, i32, i32) { return anyStatus(); }
qda_status_t setAnalogInput(s_t, i32, i32, i32, i32, i32, double) { return anyStatus(); }
qda_status_t scaDspExecQuery(s_t, i32, i32, i32, i32 *sendData, i32, i32 *receiveData) {
  // One value at each address, whatever the counts.
  read(sendData, 1);
  fillEach(sendData, receiveData);
  return anyStatus();
}
qda_status_t setTrigger(s_t, i32, i32, i32, double, double, i32, i32) { return anyStatus(); }
qda_status_t srcRxfr(s_t, i32, i32 numWords, i32 *words, i32) {
  read(words, numWords);
  fill(words, numWords);
  return anyStatus();
}
qda_status_t readRegister16(s_t, i32, i32, i16 *value) {
  fill(value, 1);
  return anyStatus();
}
qda_status_t readRegister32(s_t, i32, i32, i32 *value) {
  fill(value, 1);
  return anyStatus();
}
qda_status_t getGroupInfo(s_t, i32, i32, i32 *info, i32 size) {
  fill(info, size);
  return anyStatus();
}
qda_status_t getTriggerLevel(s_t, i32, i32, double *value) {
  fill(value, 1);
  return anyStatus();
}
qda_status_t getTriggerLevelLimits(s_t, i32, i32, double *minimum, double *maximum, double *defaultValue,
                                   double *step) {
  fillEach(minimum, maximum, defaultValue, step);
  return anyStatus();
}
qda_status_t setTriggerLevel(s_t, i32, i32, double) { return anyStatus(); }
qda_status_t readFloat64Data(s_t, i32, i32, double *data, i32 count, i32 *actualCount, i32) {
  fill(data, count);
  *actualCount = anyInt();
  return anyStatus();
}
qda_status_t srcProgRomImage(s_t, i32, const i32 *image, i32 numWords) {
  read(image, numWords);
  return anyStatus();
}
qda_status_t writeSrcBufferData(s_t, i32, const i32 *words, i32 numWords, i32) {
  read(words, numWords);
  return anyStatus();
}
qda_status_t getHWConfig(s_t, i32 numModules, const i32 *logicalAddresses, i32 *records) {
  read(logicalAddresses, numModules);
  if (numModules > 0) fill(records, numModules * QDA_HWCONFIG_WORDS);
  return anyStatus();
}
qda_status_t srcGetRev(s_t, i32, i32 *romId, i32 *romDate, i32 *hardwareId, char *hardwareDate) {
  fillEach(romId, romDate, hardwareId);
  fillText(hardwareDate);
  return anyStatus();
}
qda_status_t createChannelGroup(s_t, i32 numChannels, const i32 *channelIds, i32 *groupId) {
  read(channelIds, numChannels);
  fill(groupId, 1);
  return anyStatus();
}
qda_status_t install(s_t, i32, const i32 *data, const char *text) {
  read(data, QDA_INSTALL_READ_MAX);
  readText(text);
  return anyStatus();
}
qda_status_t checkOverloads(s_t, i32, i16 *anyOverload, i16 *overloaded, i16 *underranged, i16 *latched) {
  fill(anyOverload, 1);
  fill(overloaded, QDA_OVERLOAD_LIST_MAX);
  fill(underranged, QDA_OVERLOAD_LIST_MAX);
  fill(latched, QDA_OVERLOAD_LIST_MAX);
  return anyStatus();
}
qda_status_t getBlocksize(s_t, i32, i32 *value) {
  fill(value, 1);
  if (std::strcmp(g_command, "getDataSize") == 0) {
    // Mostly a data size the driver knows, so that each width is used.
    static const double sizes[] = {qda7720::DATA_SIZE_16, qda7720::DATA_SIZE_FLOAT32};
    uint64_t r = next();
    if (r % 4 != 0) *value = static_cast<i32>(sizes[(r >> 8) % 2]);
    g_dataSize = *value;
  }
  return anyStatus();
}
qda_status_t getRawTachs(s_t, i32, i32 *data, i32 count, i32 *actualCount) {
  fill(data, count);
  *actualCount = anyInt();
  return anyStatus();
}
qda_status_t getSrcArbStates(s_t, i32, i32 *state1, i32 *state2, i32 *state3, i32 *state4) {
  fillEach(state1, state2, state3, state4);
  return anyStatus();
}
qda_status_t getSpan(s_t, i32, double *value) {
  fill(value, 1);
  return anyStatus();
}
qda_status_t getSpanLimits(s_t, i32, double *minimum, double *maximum, double *defaultValue, double *step) {
  fillEach(minimum, maximum, defaultValue, step);
  return anyStatus();
}
qda_status_t setSpan(s_t, i32, double) { return anyStatus(); }
qda_status_t arrayControl(s_t, i32, const double *values) {
  read(values, QDA_ARRAY_CONTROL_READ_MAX);
  return anyStatus();
}
qda_status_t find(i32, i32 *logicalAddresses, i32 count, i32 *numFound, char *resources, i32 length) {
  fill(logicalAddresses, count);
  *numFound = anyInt();
  fillSized(resources, length);
  return anyStatus();
}
qda_status_t srcGetFwrev(s_t, const i32 *image, i32 *firmwareId, i32 *firmwareDate, i32 numWords) {
  read(image, numWords);
  fillEach(firmwareId, firmwareDate);
  return anyStatus();
}
qda_status_t self_test(s_t, i16 *result, char *message) {
  fill(result, 1);
  fillText(message);
  return anyStatus();
}
qda_status_t getLockMode(s_t, i32 *value) {
  fill(value, 1);
  return anyStatus();
}
qda_status_t error_query(s_t, i32 *code, char *message) {
  fill(code, 1);
  fillText(message);
  return anyStatus();
}
qda_status_t getNumChans(s_t, i32 *channels, i32 *inputs, i32 *sources, i32 *tachs) {
  fillEach(channels, inputs, sources, tachs);
  return anyStatus();
}
qda_status_t arrayReadChan(s_t, i32 *count, double *values) {
  fill(count, 1);
  fill(values, QDA_ARRAY_READ_MAX);
  return anyStatus();
}
qda_status_t readTrailerData(s_t, double *t1, double *t2, double *t3, double *t4, i32 *i1, i32 *i2,
                             double *t5, double *t6) {
  for (double *t : {t1, t2, t3, t4, t5, t6}) fill(t, 1);
  fillEach(i1, i2);
  return anyStatus();
}
qda_status_t error_message(s_t, i32, char *message) {
  fillText(message);
  return anyStatus();
}
qda_status_t getSerialNum(s_t, i32, char *serial) {
  fillText(serial);
  return anyStatus();
}
qda_status_t setUserWindow(s_t, i32, const double *window, double) {
  read(window, QDA_WINDOW_READ_MAX);
  return anyStatus();
}
qda_status_t sendTachs(s_t, i32, i32, i32 *data, i32 count, i32 *actualCount) {
  read(data, count);
  fill(data, count);
  *actualCount = anyInt();
  return anyStatus();
}
qda_status_t installFile(s_t, const char *fileName, i32) {
  readText(fileName);
  return anyStatus();
}
qda_status_t getCurrentData(s_t, i32, i32, i32, char *text, i32 *value) {
  fillText(text);
  fill(value, 1);
  return anyStatus();
}
qda_status_t errorDetails2(s_t, char *details, i32 length, i32 *code) {
  fillSized(details, length);
  fill(code, 1);
  return anyStatus();
}

}  // namespace adversary

extern "C" void qda_fuzz_adversary_seed(uint64_t seed) {
  g_state = seed;
  g_dataSize = 0;
}

// Every entry point forwards to its family's function, with its own name.
#define QDA_COMMAND(family, command, ...)                                          \
  extern "C" QDA_API qda_status_t QDA_CALL qda7720_##command QDA_PARAMS_##family { \
    g_command = #command;                                                          \
    return adversary::family QDA_ARGS_##family;                                    \
  }
#include "commands.def"
