// Identity, error reports, module discovery and installation, hardware
// configuration, channel counts, and register, I2C and DSP access.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "constants.h"
#include "measure.h"
#include "module.h"
#include "params.h"
#include "status.h"

namespace sim {

uint32_t source_status_bits(const Module &m, int source);  // source.cpp
int meas_state(Session &s);                                // measure.cpp

namespace {

const char kDriverRevision[] = "qda7720_32 1.0.0 (simulated module)";
constexpr int32_t kFirmwareRevision = 0x0201;
constexpr int32_t kHardwareRevision = 0x0103;

std::string with_detail(const ErrorEntry &e) {
  std::string text = status_message(e.status);
  if (!e.detail.empty()) text += " (" + e.detail + ")";
  return text;
}

}  // namespace

qda_status_t serve_revision_query(Cmd, qda_session_t session, char *driverRevision, char *instrumentRevision) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!driverRevision || !instrumentRevision)
    return fail(kErrNullPointer, "revision_query: a text address is NULL");
  char buf[QDA_TEXT_MAX];
  const Module &m = *s->modules[0];
  std::snprintf(buf, sizeof buf, "model %d firmware %X.%02X hardware %X.%02X serial %s (LA %d)", m.cfg.model,
                kFirmwareRevision >> 8, kFirmwareRevision & 0xFF, kHardwareRevision >> 8,
                kHardwareRevision & 0xFF, m.cfg.serial.c_str(), m.cfg.la);
  copy_text(driverRevision, QDA_TEXT_MAX, kDriverRevision);
  copy_text(instrumentRevision, QDA_TEXT_MAX, buf);
  return kOk;
}

qda_status_t serve_self_test(Cmd, qda_session_t session, qda_int16_t *result, char *message) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!result || !message) return fail(kErrNullPointer, "self_test: an output address is NULL");
  char buf[QDA_TEXT_MAX];
  int n = 0;
  for (const Module *m : s->modules) {
    int used = std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%sLA %d passed", n ? "; " : "",
                             m->cfg.la);
    if (used < 0 || n + used >= static_cast<int>(sizeof buf)) break;
    n += used;
  }
  *result = 0;
  copy_text(message, QDA_TEXT_MAX, std::string("Self test passed: ") + buf);
  return kOk;
}

qda_status_t serve_error_query(Cmd, qda_session_t session, qda_int32_t *code, char *message) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!code || !message) return fail(kErrNullPointer, "error_query: an output address is NULL");
  // The session's errors, oldest first; each is reported once.
  if (s->errors.empty()) {
    *code = 0;
    copy_text(message, QDA_TEXT_MAX, status_message(0));
    return kOk;
  }
  ErrorEntry e = s->errors.front();
  s->errors.pop_front();
  *code = e.status;
  copy_text(message, QDA_TEXT_MAX, with_detail(e));
  return kOk;
}

qda_status_t serve_errorDetails(Cmd, qda_session_t session, char *details, qda_int32_t length) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (length < 0) return fail(kErrNegativeCount, "errorDetails: length %d is negative", length);
  if (length == 0) return kOk;
  if (!details) return fail(kErrNullPointer, "errorDetails: details is NULL");
  copy_text(details, length, s->last.status ? s->last.detail : std::string(status_message(0)));
  return kOk;
}

qda_status_t serve_errorDetails2(Cmd, qda_session_t session, char *details, qda_int32_t length, qda_int32_t *code) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!code) return fail(kErrNullPointer, "errorDetails2: code address is NULL");
  if (length < 0) return fail(kErrNegativeCount, "errorDetails2: length %d is negative", length);
  if (length > 0 && !details) return fail(kErrNullPointer, "errorDetails2: details is NULL");
  *code = s->last.status;
  if (length > 0) copy_text(details, length, s->last.status ? s->last.detail : std::string(status_message(0)));
  return kOk;
}

qda_status_t serve_getSerialNum(Cmd, qda_session_t session, qda_int32_t id, char *serial) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!serial) return fail(kErrNullPointer, "getSerialNum: serial is NULL");
  Module *m = nullptr;
  qda_status_t st = module_of(*s, "getSerialNum", id, &m);
  if (st) return st;
  copy_text(serial, QDA_TEXT_MAX, m->cfg.serial);
  return kOk;
}

qda_status_t serve_find(Cmd, qda_int32_t interfaceId, qda_int32_t *logicalAddresses, qda_int32_t count,
                      qda_int32_t *numFound, char *resources, qda_int32_t length) {
  if (count < 0) return fail(kErrNegativeCount, "find: count %d is negative", count);
  if (length < 0) return fail(kErrNegativeCount, "find: length %d is negative", length);
  if (!numFound || (count > 0 && !logicalAddresses) || (length > 0 && !resources))
    return fail(kErrNullPointer, "find: an output address is NULL");
  if (interfaceId != 0) return fail(kErrResourceNotFound, "find: no interface VXI%d", interfaceId);
  if (!rack().loaded()) {
    qda_status_t st = rack().load();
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
    if (list.size() + std::strlen(name) + 1 > static_cast<size_t>(length)) break;
    list += name;
  }
  if (length > 0) copy_text(resources, length, list);
  return kOk;
}

namespace {

qda_status_t install_item(Session &s, const char *command_name, const std::string &name) {
  for (Module *m : s.modules) m->installed = name;
  (void)command_name;
  return kOk;
}

qda_status_t check_file(const char *command_name, const char *fileName) {
  if (!fileName) return fail(kErrNullPointer, "%s: file name is NULL", command_name);
  std::ifstream f(fileName, std::ios::binary);
  if (!f.good()) return fail(kErrFileNotFound, "%s: cannot read \"%.180s\"", command_name, fileName);
  return kOk;
}

}  // namespace

qda_status_t serve_install(Cmd, qda_session_t session, qda_int32_t kind, const qda_int32_t *data, const char *text) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  qda_status_t st;
  if (kind == int_of(qda7720::INSTALL_FILE)) {
    if ((st = check_file("install", text))) return st;
    return install_item(*s, "install", text);
  }
  if (kind != int_of(qda7720::INSTALL_MEM))
    return fail(kErrBadSetting, "install: kind %d is neither INSTALL_MEM nor INSTALL_FILE", kind);
  // In memory: data[0] is the number of words that follow it.
  if (!data) return fail(kErrNullPointer, "install: data is NULL");
  if (data[0] < 0 || data[0] > QDA_INSTALL_READ_MAX - 1)
    return fail(kErrOutOfRange, "install: word count %d is outside 0..%d", data[0], QDA_INSTALL_READ_MAX - 1);
  uint32_t sum = 0;
  for (int32_t i = 1; i <= data[0]; ++i) sum += static_cast<uint32_t>(data[i]);
  char name[QDA_TEXT_MAX];
  std::snprintf(name, sizeof name, "%.200s (%d words, sum 0x%08x)", text ? text : "memory image", data[0], sum);
  return install_item(*s, "install", name);
}

qda_status_t serve_installFile(Cmd, qda_session_t session, const char *fileName, qda_int32_t kind) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (kind < int_of(qda7720::INSTALL_MIN) || kind > int_of(qda7720::INSTALL_MAX))
    return fail(kErrBadSetting, "installFile: kind %d is outside 0..1", kind);
  qda_status_t st = check_file("installFile", fileName);
  if (st) return st;
  return install_item(*s, "installFile", fileName);
}

qda_status_t serve_getHWConfig(Cmd, qda_session_t session, qda_int32_t numModules, const qda_int32_t *logicalAddresses,
                             qda_int32_t *records) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (numModules < 0) return fail(kErrNegativeCount, "getHWConfig: module count %d is negative", numModules);
  if (numModules < int_of(qda7720::GET_CONFIG_MIN) || numModules > int_of(qda7720::GET_CONFIG_MAX))
    return fail(kErrOutOfRange, "getHWConfig: module count %d is outside 1..255", numModules);
  if (!logicalAddresses || !records) return fail(kErrNullPointer, "getHWConfig: an address is NULL");
  std::vector<Module *> mods;
  for (int32_t i = 0; i < numModules; ++i) {
    Module *m = rack().module_at(logicalAddresses[i]);
    if (!m) return fail(kErrNoModule, "getHWConfig: no module at logical address %d", logicalAddresses[i]);
    mods.push_back(m);
  }
  for (size_t i = 0; i < mods.size(); ++i) {
    const Module &m = *mods[i];
    int32_t *w = records + i * QDA_HWCONFIG_WORDS;
    std::fill(w, w + QDA_HWCONFIG_WORDS, 0);
    bool in_session = std::find(s->modules.begin(), s->modules.end(), &m) != s->modules.end();
    int scas = std::min(int_of(qda7720::SCAS), (m.cfg.inputs + 7) / 8);
    w[0] = m.cfg.la;
    w[1] = m.cfg.model;
    w[2] = int_of(qda7720::MAN_ID);
    w[3] = m.cfg.inputs;
    w[4] = m.cfg.tachs;
    w[5] = m.cfg.inputs + m.cfg.sources + m.cfg.tachs;
    w[6] = scas;
    for (int k = 0; k < int_of(qda7720::SCAS); ++k) w[7 + k] = k < scas ? int_of(qda7720::SCA_ID_INPUT) : int_of(qda7720::SCA_ID_NONE);
    w[11] = int_of(qda7720::DRAM_32M);
    w[12] = int_of(qda7720::FIFO_SIZE_MAX);
    w[13] = static_cast<int32_t>(module_param(m, Param::ClockFreq));
    w[14] = static_cast<int32_t>(module_param(m, Param::ClockFreq) / 2.56);
    w[15] = kFirmwareRevision;
    w[16] = kHardwareRevision;
    if (in_session) {
      if (m.cfg.inputs) w[17] = channel_id(*s, &m, ChanType::Input, 0);
      if (m.cfg.sources) w[18] = channel_id(*s, &m, ChanType::Source, 0);
      if (m.cfg.tachs) w[19] = channel_id(*s, &m, ChanType::Tach, 0);
    }
    w[20] = m.cfg.model == int_of(qda7720::MODEL_CODE_NOT_BOOTED) ? 0 : 1;
    int32_t serial = 0;
    for (char c : m.cfg.serial)
      if (c >= '0' && c <= '9' && serial < 100000000) serial = serial * 10 + (c - '0');
    w[21] = serial;
    w[QDA_HWCONFIG_SOURCE_COUNT] = m.cfg.sources;
    if (m.cfg.sources) {
      w[23] = static_cast<int32_t>(m.boards[0].rom_id);
      w[24] = static_cast<int32_t>(m.boards[0].rom_date);
    }
    w[25] = in_session ? meas_state(*s) : int_of(qda7720::MEAS_STATE_BOOTED);
    uint32_t sum = 0;
    for (int k = 0; k < QDA_HWCONFIG_WORDS - 1; ++k) sum += static_cast<uint32_t>(w[k]);
    w[26] = static_cast<int32_t>(sum);
  }
  return kOk;
}

qda_status_t serve_getNumChans(Cmd, qda_session_t session, qda_int32_t *channels, qda_int32_t *inputs,
                             qda_int32_t *sources, qda_int32_t *tachs) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!channels || !inputs || !sources || !tachs) return fail(kErrNullPointer, "getNumChans: an address is NULL");
  *inputs = channel_total(*s, ChanType::Input);
  *sources = channel_total(*s, ChanType::Source);
  *tachs = channel_total(*s, ChanType::Tach);
  *channels = *inputs + *sources + *tachs;
  return kOk;
}

// ---- registers ---------------------------------------------------------------------------

namespace {

bool writable(int32_t reg) {
  return reg == int_of(qda7720::CONTROL_REG) || reg == int_of(qda7720::OFFSET_REG) || reg == int_of(qda7720::PAGE_MAP_REG) ||
         reg == int_of(qda7720::IRQ_CONFIG_REG) || reg == int_of(qda7720::PORT_CTL_REG) || reg == int_of(qda7720::MEAS_WATCHDOG_REG) ||
         reg >= 40;  // 40..REGISTER_MAX: scratch registers
}

qda_status_t check_reg(const char *command_name, int32_t reg, int width) {
  // Written so that no offset, however large, overflows the comparison.
  if (reg < int_of(qda7720::REGISTER_MIN) || reg > int_of(qda7720::REGISTER_MAX) - (width - 2) || reg % 2)
    return fail(kErrBadRegister, "%s: offset %d is not an even offset within 0..%d", command_name, reg,
                int_of(qda7720::REGISTER_MAX) - width + 2);
  return kOk;
}

uint16_t read_reg(Session &s, Module &m, int32_t reg) {
  if (reg == int_of(qda7720::MEAS_STATE_REG)) return static_cast<uint16_t>(meas_state(s));
  if (reg == int_of(qda7720::SRC_STATUS_REG)) {
    uint32_t bits = 0;
    for (int i = 0; i < m.cfg.sources && i < 3; ++i) bits |= source_status_bits(m, i) << (4 * i);
    return static_cast<uint16_t>(bits);
  }
  return m.registers[static_cast<size_t>(reg / 2)];
}

qda_status_t write_reg(Module &m, const char *command_name, int32_t reg, uint16_t v) {
  if (!writable(reg)) return fail(kErrReadOnlyRegister, "%s: register at offset %d is read-only", command_name, reg);
  if (reg == int_of(qda7720::CONTROL_REG)) {
    // Control shares the offset of Status: a write controls, a read shows
    // the status. The reset bit is a hardware reset of the module.
    if (v & int_of(qda7720::CONTROL_RESET_ON)) {
      std::vector<SourceBoard> keep = m.boards;
      reset_module(m);
      m.boards = keep;
    }
    return kOk;
  }
  m.registers[static_cast<size_t>(reg / 2)] = v;
  return kOk;
}

}  // namespace

qda_status_t serve_writeRegister16(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  Module *m = nullptr;
  qda_status_t st = module_of(*s, cmd_name(cmd), id, &m);
  if (st || (st = check_reg(cmd_name(cmd), reg, 2))) return st;
  if (value < -32768 || value > 65535)
    return fail(kErrOutOfRange, "writeRegister16: value %d does not fit 16 bits", value);
  return write_reg(*m, cmd_name(cmd), reg, static_cast<uint16_t>(value));
}

qda_status_t serve_readRegister16(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int16_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "readRegister16: value address is NULL");
  Module *m = nullptr;
  qda_status_t st = module_of(*s, cmd_name(cmd), id, &m);
  if (st || (st = check_reg(cmd_name(cmd), reg, 2))) return st;
  *value = static_cast<int16_t>(read_reg(*s, *m, reg));
  return kOk;
}

namespace {

qda_status_t enable_type(const char *command_name, int32_t type) {
  if (type < int_of(qda7720::ENABLE_TYPE_TIME) || type > int_of(qda7720::ENABLE_TYPE_USER2))
    return fail(kErrBadSelector, "%s: enable type %d is outside 0..6", command_name, type);
  return kOk;
}


}  // namespace

qda_status_t serve_writeRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const char *command_name = cmd_name(cmd);
  qda_status_t st;
  switch (cmd) {
    case Cmd::setEnable: {  // reg: ENABLE_TYPE_*, value: ENABLE_ON/OFF
      std::vector<ChanRef> ins;
      if ((st = enable_type(command_name, reg)) || (st = channels_of(*s, command_name, id, IN, &ins))) return st;
      if (value != int_of(qda7720::ENABLE_ON) && value != int_of(qda7720::ENABLE_OFF))
        return fail(kErrBadSetting, "setEnable: %d is neither ENABLE_ON nor ENABLE_OFF", value);
      if (reg > int_of(qda7720::ENABLE_TYPE_FREQ) && value == int_of(qda7720::ENABLE_ON))
        return fail(kErrNotSupported, "setEnable: data type %d is not produced by the simulated module", reg);
      for (const ChanRef &r : ins) {
        int32_t &bits = r.input().enables;
        bits = value ? (bits | (1 << reg)) : (bits & ~(1 << reg));
      }
      return kOk;
    }
    case Cmd::setInterrupt: {  // reg: priority (0 disables), value: mask
      std::vector<ChanRef> refs;
      if ((st = resolve_ids(*s, id, &refs))) return st;
      if (reg < int_of(qda7720::IRQ_PRIORITY_NONE) || reg > int_of(qda7720::IRQ_PRIORITY_MAX))
        return fail(kErrOutOfRange, "setInterrupt: priority %d is outside 0..7", reg);
      if (value < int_of(qda7720::INT_MASK_MIN) || value > int_of(qda7720::INT_MASK_MAX))
        return fail(kErrOutOfRange, "setInterrupt: mask %d is outside 0..255", value);
      for (const ChanRef &r : refs) {
        store_param(*r.mod, Param::InterruptMask, r.type, r.index, reg == 0 ? 0 : value);
        if (reg) store_param(*r.mod, Param::InterruptPriority, r.type, r.index, reg);
      }
      return kOk;
    }
    case Cmd::writeI2C: {  // reg: address, value: byte
      Module *m = nullptr;
      if ((st = module_of(*s, command_name, id, &m))) return st;
      if (reg < int_of(qda7720::I2C_ADDRESS_MIN) || reg > int_of(qda7720::I2C_ADDRESS_MAX))
        return fail(kErrOutOfRange, "writeI2C: address %d is outside 0..255", reg);
      if (value < int_of(qda7720::I2C_MIN) || value > int_of(qda7720::I2C_MAX))
        return fail(kErrOutOfRange, "writeI2C: value %d is outside 0..255", value);
      if (reg < 64) return fail(kErrReadOnlyRegister, "writeI2C: addresses 0..63 hold the identification");
      m->i2c[static_cast<size_t>(reg)] = static_cast<uint8_t>(value);
      return kOk;
    }
    default: {  // writeRegister32: the word at reg (high half) and reg + 2
      Module *m = nullptr;
      if ((st = module_of(*s, command_name, id, &m)) || (st = check_reg(command_name, reg, 4))) return st;
      if (!writable(reg) || !writable(reg + 2))
        return fail(kErrReadOnlyRegister, "%s: register at offset %d is read-only", command_name, reg);
      uint32_t v = static_cast<uint32_t>(value);
      if ((st = write_reg(*m, command_name, reg, static_cast<uint16_t>(v >> 16)))) return st;
      return write_reg(*m, command_name, reg + 2, static_cast<uint16_t>(v & 0xFFFF));
    }
  }
}

qda_status_t serve_readRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const char *command_name = cmd_name(cmd);
  if (!value) return fail(kErrNullPointer, "%s: value address is NULL", command_name);
  qda_status_t st;
  Module *m = nullptr;
  ChanRef ref;
  switch (cmd) {
    case Cmd::getEnable: {
      std::vector<ChanRef> ins;
      if ((st = enable_type(command_name, reg)) || (st = channels_of(*s, command_name, id, IN, &ins))) return st;
      *value = (ins[0].mod->inputs[static_cast<size_t>(ins[0].index)].enables >> reg) & 1;
      return kOk;
    }
    case Cmd::readI2C:
      if ((st = module_of(*s, command_name, id, &m))) return st;
      if (reg < int_of(qda7720::I2C_ADDRESS_MIN) || reg > int_of(qda7720::I2C_ADDRESS_MAX))
        return fail(kErrOutOfRange, "readI2C: address %d is outside 0..255", reg);
      *value = m->i2c[static_cast<size_t>(reg)];
      return kOk;
    case Cmd::checkSrcArbRdy: {  // reg: buffer 0 (A) or 1 (B); 1 when it takes more words
      if ((st = module_of(*s, command_name, id, &m, &ref))) return st;
      if (ref.type != ChanType::Source || id == 0)
        return fail(kErrWrongChannelType, "checkSrcArbRdy: id %d names no source channel", id);
      if (reg != 0 && reg != 1) return fail(kErrBadSelector, "checkSrcArbRdy: buffer %d is neither 0 nor 1", reg);
      size_t room = static_cast<size_t>(param_value(*m, Param::SrcBufferSize, ref.type, ref.index));
      *value = m->sources[static_cast<size_t>(ref.index)].buffer.size() < room ? 1 : 0;
      return kOk;
    }
    case Cmd::scaDspDownload:  // reg: code set 0..3; value: checksum of what was loaded
      if ((st = module_of(*s, command_name, id, &m))) return st;
      if (reg < int_of(qda7720::SCADOWNLOAD_MIN) || reg > int_of(qda7720::SCADOWNLOAD_MAX))
        return fail(kErrOutOfRange, "scaDspDownload: code set %d is outside 0..3", reg);
      *value = static_cast<int32_t>(0x5CA0D000u + static_cast<uint32_t>(reg));
      return kOk;
    default:
      if ((st = module_of(*s, command_name, id, &m)) || (st = check_reg(command_name, reg, 4))) return st;
      *value = static_cast<int32_t>((static_cast<uint32_t>(read_reg(*s, *m, reg)) << 16) |
                                    read_reg(*s, *m, reg + 2));
      return kOk;
  }
}

qda_status_t serve_scaDspExecQuery(Cmd, qda_session_t session, qda_int32_t id, qda_int32_t command,
                                 qda_int32_t sendCount, qda_int32_t *sendData, qda_int32_t receiveCount,
                                 qda_int32_t *receiveData) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!sendData || !receiveData) return fail(kErrNullPointer, "scaDspExecQuery: an address is NULL");
  if (command < int_of(qda7720::EXEC_CMD_MIN) || command > int_of(qda7720::EXEC_CMD_MAX))
    return fail(kErrBadDspCommand, "scaDspExecQuery: command %d is outside 0..255", command);
  if (sendCount < int_of(qda7720::EXEC_DATA_SIZE_MIN) || sendCount > int_of(qda7720::EXEC_DATA_SIZE_MAX))
    return fail(kErrOutOfRange, "scaDspExecQuery: send count %d is outside 0..224", sendCount);
  if (receiveCount < int_of(qda7720::QUERY_DATA_SIZE_MIN) || receiveCount > int_of(qda7720::QUERY_DATA_SIZE_MAX))
    return fail(kErrOutOfRange, "scaDspExecQuery: receive count %d is outside 0..224", receiveCount);
  Module *m = nullptr;
  ChanRef ref;
  qda_status_t st = module_of(*s, "scaDspExecQuery", id, &m, &ref);
  if (st) return st;
  // One word is read from sendData (when sendCount >= 1); exactly one word
  // is written to each address: the DSP's status (0) and its answer.
  int32_t first = sendCount >= 1 ? *sendData : 0;
  int32_t answer;
  switch (command) {
    case 1:  // identify the SCA holding the channel
      answer = id == 0 || ref.type == ChanType::Input ? int_of(qda7720::SCA_ID_INPUT)
               : ref.type == ChanType::Source         ? int_of(qda7720::SCA_ID_SOURCE)
                                                      : int_of(qda7720::SCA_ID_TACH);
      break;
    case 2: answer = kFirmwareRevision; break;
    case 3: answer = first; break;  // echo
    default:
      answer = static_cast<int32_t>((static_cast<uint32_t>(command) << 16) ^ static_cast<uint32_t>(first) ^
                                    static_cast<uint32_t>(sendCount << 8) ^ static_cast<uint32_t>(receiveCount));
      break;
  }
  *sendData = 0;
  *receiveData = answer;
  return kOk;
}

}  // namespace sim
