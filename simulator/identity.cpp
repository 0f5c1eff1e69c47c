// Identity: revisions, self test, serial numbers, module discovery and
// installation, hardware configuration words and channel counts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "config.h"
#include "constants.h"
#include "measure.h"
#include "module.h"
#include "params.h"
#include "status.h"

namespace sim {

namespace {

const char kDriverRevision[] = "qda7720_32 1.0.0 (simulated module)";

}  // namespace

// Reports on the session's first module only, so the session must hold at least one. Each revision
// word prints as its high byte in hex, a dot, then its low byte as two hex digits; for example,
// 0x0102 gives "1.02".
qda_status_t serve_revision_query(Cmd, Session &s, char *driverRevision, char *instrumentRevision) {
  char buf[QDA_TEXT_MAX];
  const Module &m = *s.modules[0];
  std::snprintf(buf, sizeof buf, "model %d firmware %X.%02X hardware %X.%02X serial %s (LA %d)", m.cfg.model,
                kFirmwareRevision >> 8, kFirmwareRevision & 0xFF, kHardwareRevision >> 8,
                kHardwareRevision & 0xFF, m.cfg.serial.c_str(), m.cfg.la);
  copy_text(driverRevision, QDA_TEXT_MAX, kDriverRevision);
  copy_text(instrumentRevision, QDA_TEXT_MAX, buf);
  return kOk;
}

// Builds one "LA n passed" entry per session module, with "; " between entries, and always reports
// result 0.
qda_status_t serve_self_test(Cmd, Session &s, qda_int16_t *result, char *message) {
  char buf[QDA_TEXT_MAX];
  int n = 0;
  for (const Module *m : s.modules) {
    int used = std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%sLA %d passed", n ? "; " : "",
                             m->cfg.la);
    // snprintf returns the length it would have written. Once an entry would reach the end of buf,
    // appending stops, and the loop never writes past buf.
    if (used < 0 || n + used >= static_cast<int>(sizeof buf)) break;
    n += used;
  }
  *result = 0;
  copy_text(message, QDA_TEXT_MAX, std::string("Self test passed: ") + buf);
  return kOk;
}

// An unknown id fails in module_of with that function's status, and serial is left untouched.
qda_status_t serve_getSerialNum(Cmd, Session &s, qda_int32_t id, char *serial) {
  Module *m = nullptr;
  qda_status_t st = module_of(s, "getSerialNum", id, &m);
  if (st) return st;
  copy_text(serial, QDA_TEXT_MAX, m->cfg.serial);
  return kOk;
}

// *numFound is the number of modules in the rack even when count is smaller; only the first count
// addresses are written to logicalAddresses. The rack is loaded on the first find, and a load
// failure is returned as is.
qda_status_t serve_find(Cmd, qda_int32_t interfaceId, qda_int32_t *logicalAddresses, qda_int32_t count,
                        qda_int32_t *numFound, char *resources, qda_int32_t length) {
  if (count < 0) return fail(kErrNegativeCount, "find: count %d is negative", count);
  if (length < 0) return fail(kErrNegativeCount, "find: length %d is negative", length);
  if (interfaceId != 0) return fail(kErrResourceNotFound, "find: no interface VXI%d", interfaceId);
  if (!rack().loaded()) {
    qda_status_t st = load_rack(rack());
    if (st) return st;
  }
  std::vector<int> las = rack().addresses();
  *numFound = static_cast<int32_t>(las.size());
  for (size_t i = 0; i < las.size() && i < static_cast<size_t>(count); ++i) logicalAddresses[i] = las[i];
  // Resource names separated by commas; only whole names that fit.
  std::string list;
  for (int la : las) {
    char name[32];
    std::snprintf(name, sizeof name, "%sVXI0::%d::INSTR", list.empty() ? "" : ",", la);
    // The + 1 leaves room for the terminating NUL. For example, with length 20, "VXI0::1::INSTR"
    // needs 14 + 1 and fits. ",VXI0::2::INSTR" would bring the total to 14 + 15 + 1 = 30, so the
    // list stops there and no name is cut in half.
    if (list.size() + std::strlen(name) + 1 > static_cast<size_t>(length)) break;
    list += name;
  }
  // With length 0, resources is not written at all.
  if (length > 0) copy_text(resources, length, list);
  return kOk;
}

namespace {

// Sets the same installed name on every module of the session.
qda_status_t install_item(Session &s, const char *command_name, const std::string &name) {
  for (Module *m : s.modules) m->installed = name;
  (void)command_name;
  return kOk;
}

// Only checks that the file can be opened for reading; its contents are never read. The path is
// cut to 180 characters in the error message.
qda_status_t check_file(const char *command_name, const char *fileName) {
  std::ifstream f(fileName, std::ios::binary);
  if (!f.good()) return fail(kErrFileNotFound, "%s: cannot read \"%.180s\"", command_name, fileName);
  return kOk;
}

}  // namespace

// For INSTALL_FILE, text is a path that must be readable. For INSTALL_MEM, data[0] counts the
// words after it, and these are summed to name what was installed. For example, data {2, 5, 7}
// with text "x" gives "x (2 words, sum 0x0000000c)".
qda_status_t serve_install(Cmd, Session &s, qda_int32_t kind, const qda_int32_t *data, const char *text) {
  qda_status_t st;
  if (kind == int_of(qda7720::INSTALL_FILE)) {
    if ((st = check_file("install", text))) return st;
    return install_item(s, "install", text);
  }
  if (kind != int_of(qda7720::INSTALL_MEM))
    return fail(kErrBadSetting, "install: kind %d is neither INSTALL_MEM nor INSTALL_FILE", kind);
  // In memory: data[0] is the number of words that follow it.
  if (data[0] < 0 || data[0] > QDA_INSTALL_READ_MAX - 1)
    return fail(kErrOutOfRange, "install: word count %d is outside 0..%d", data[0], QDA_INSTALL_READ_MAX - 1);
  uint32_t sum = 0;
  // The unsigned sum wraps modulo 2^32 instead of overflowing.
  for (int32_t i = 1; i <= data[0]; ++i) sum += static_cast<uint32_t>(data[i]);
  char name[QDA_TEXT_MAX];
  std::snprintf(name, sizeof name, "%.200s (%d words, sum 0x%08x)", text, data[0], sum);
  return install_item(s, "install", name);
}

// Checks only that kind is within INSTALL_MIN..INSTALL_MAX and that the file opens.
qda_status_t serve_installFile(Cmd, Session &s, const char *fileName, qda_int32_t kind) {
  if (qda_status_t st = check_range(kErrBadSetting, "installFile: kind", kind, QDA_SIM_NAMED(INSTALL_MIN),
                                    QDA_SIM_NAMED(INSTALL_MAX)))
    return st;
  qda_status_t st = check_file("installFile", fileName);
  if (st) return st;
  return install_item(s, "installFile", fileName);
}

// Fills one block of QDA_HWCONFIG_WORDS words per logical address, in the order given.
qda_status_t serve_getHWConfig(Cmd, Session &s, qda_int32_t numModules, const qda_int32_t *logicalAddresses,
                               qda_int32_t *records) {
  if (numModules < 0) return fail(kErrNegativeCount, "getHWConfig: module count %d is negative", numModules);
  if (qda_status_t st = check_range(kErrOutOfRange, "getHWConfig: module count", numModules,
                                    QDA_SIM_NAMED(GET_CONFIG_MIN), QDA_SIM_NAMED(GET_CONFIG_MAX)))
    return st;
  std::vector<Module *> mods;
  // Every address is looked up before any record is written, so an unknown address fails with
  // records untouched.
  for (int32_t i = 0; i < numModules; ++i) {
    Module *m = rack().module_at(logicalAddresses[i]);
    if (!m) return fail(kErrNoModule, "getHWConfig: no module at logical address %d", logicalAddresses[i]);
    mods.push_back(m);
  }
  for (size_t i = 0; i < mods.size(); ++i) {
    const Module &m = *mods[i];
    int32_t *w = records + i * QDA_HWCONFIG_WORDS;
    std::fill(w, w + QDA_HWCONFIG_WORDS, 0);
    // Channel ids and the live measurement state are reported only for modules of this session.
    // Other modules keep zeros there and report MEAS_STATE_BOOTED.
    bool in_session = std::find(s.modules.begin(), s.modules.end(), &m) != s.modules.end();
    // One SCA per eight inputs, rounded up and capped at SCAS; 12 inputs give (12 + 7) / 8 = 2.
    int scas = std::min(int_of(qda7720::SCAS), (m.cfg.inputs + 7) / 8);
    w[0] = m.cfg.la;
    w[1] = m.cfg.model;
    w[2] = int_of(qda7720::MAN_ID);
    w[3] = m.cfg.inputs;
    w[4] = m.cfg.tachs;
    w[5] = m.cfg.inputs + m.cfg.sources + m.cfg.tachs;
    w[6] = scas;
    for (int k = 0; k < int_of(qda7720::SCAS); ++k)
      w[7 + k] = k < scas ? int_of(qda7720::SCA_ID_INPUT) : int_of(qda7720::SCA_ID_NONE);
    w[11] = int_of(qda7720::DRAM_32M);
    w[12] = int_of(qda7720::FIFO_SIZE_MAX);
    // Rounded, not truncated: with x87 arithmetic (32-bit Windows) the
    // quotient 51200 / 2.56 comes out just below 20000.
    w[13] = static_cast<int32_t>(std::lround(module_param(m, Param::ClockFreq)));
    w[14] = static_cast<int32_t>(std::lround(module_param(m, Param::ClockFreq) / 2.56));
    w[15] = kFirmwareRevision;
    w[16] = kHardwareRevision;
    if (in_session) {
      if (m.cfg.inputs) w[17] = channel_id(s, &m, ChanType::Input, 0);
      if (m.cfg.sources) w[18] = channel_id(s, &m, ChanType::Source, 0);
      if (m.cfg.tachs) w[19] = channel_id(s, &m, ChanType::Tach, 0);
    }
    w[20] = m.cfg.model == int_of(qda7720::MODEL_CODE_NOT_BOOTED) ? 0 : 1;
    int32_t serial = 0;
    // Only the digits of the serial count, so "AB-1234" gives 1234. Once the value reaches
    // 100000000, further digits are ignored, which keeps it below 10^9 and within int32.
    for (char c : m.cfg.serial)
      if (c >= '0' && c <= '9' && serial < 100000000) serial = serial * 10 + (c - '0');
    w[21] = serial;
    w[QDA_HWCONFIG_SOURCE_COUNT] = m.cfg.sources;
    if (m.cfg.sources) {
      w[23] = static_cast<int32_t>(m.boards[0].rom_id);
      w[24] = static_cast<int32_t>(m.boards[0].rom_date);
    }
    w[25] = in_session ? meas_state(s) : int_of(qda7720::MEAS_STATE_BOOTED);
    // The last word holds the wrapping sum of all the words before it.
    uint32_t sum = 0;
    for (int k = 0; k < QDA_HWCONFIG_WORDS - 1; ++k) sum += static_cast<uint32_t>(w[k]);
    w[26] = static_cast<int32_t>(sum);
  }
  return kOk;
}

// Totals over every module of the session; channels is the sum of the three kinds.
qda_status_t serve_getNumChans(Cmd, Session &s, qda_int32_t *channels, qda_int32_t *inputs,
                               qda_int32_t *sources, qda_int32_t *tachs) {
  *inputs = channel_total(s, ChanType::Input);
  *sources = channel_total(s, ChanType::Source);
  *tachs = channel_total(s, ChanType::Tach);
  *channels = *inputs + *sources + *tachs;
  return kOk;
}

}  // namespace sim
