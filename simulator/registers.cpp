// Registers, the I2C identification EEPROM, data-type enables, interrupts
// and the signal-conditioning DSP.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "registers.h"

#include "constants.h"
#include "measure.h"
#include "module.h"
#include "params.h"
#include "source.h"
#include "status.h"

namespace sim {

namespace {

// The named control registers and every offset from 40 up may be written; all others are
// read-only.
bool writable(int32_t reg) {
  return reg == int_of(qda7720::CONTROL_REG) || reg == int_of(qda7720::OFFSET_REG) ||
         reg == int_of(qda7720::PAGE_MAP_REG) || reg == int_of(qda7720::IRQ_CONFIG_REG) ||
         reg == int_of(qda7720::PORT_CTL_REG) || reg == int_of(qda7720::MEAS_WATCHDOG_REG) ||
         reg >= 40;  // 40..REGISTER_MAX: scratch registers
}

// width is the access size in bytes (2 or 4). The top allowed offset is REGISTER_MAX - width + 2,
// so the second word of a 32-bit access stays in range, and odd offsets fail.
qda_status_t check_reg(const char *command_name, int32_t reg, int width) {
  // Written so that no offset, however large, overflows the comparison.
  if (reg < int_of(qda7720::REGISTER_MIN) || reg > int_of(qda7720::REGISTER_MAX) - (width - 2) || reg % 2)
    return fail(kErrBadRegister, "%s: offset %d is not an even offset within 0..%d", command_name, reg,
                int_of(qda7720::REGISTER_MAX) - width + 2);
  return kOk;
}

// The measurement state and source status are computed live; every other offset reads the stored
// word at index reg / 2.
uint16_t read_reg(Session &s, Module &m, int32_t reg) {
  if (reg == int_of(qda7720::MEAS_STATE_REG)) return static_cast<uint16_t>(meas_state(s));
  if (reg == int_of(qda7720::SRC_STATUS_REG)) {
    uint32_t bits = 0;
    // Up to three sources each contribute their status shifted by 4 × i. For example, flags 0x3 on
    // source 1 read as 0x30.
    for (int i = 0; i < m.cfg.sources && i < 3; ++i) bits |= source_status_bits(m, i) << (4 * i);
    return static_cast<uint16_t>(bits);
  }
  return m.registers[static_cast<size_t>(reg / 2)];
}

qda_status_t write_reg(Module &m, const char *command_name, int32_t reg, uint16_t v) {
  if (!writable(reg))
    return fail(kErrReadOnlyRegister, "%s: register at offset %d is read-only", command_name, reg);
  if (reg == int_of(qda7720::CONTROL_REG)) {
    // Control shares the offset of Status: a write controls, a read shows
    // the status. The reset bit is a hardware reset of the module.
    if (v & int_of(qda7720::CONTROL_RESET_ON)) {
      // The source boards are copied out and restored, so their identification survives
      // reset_module. No other bit of a control write is stored.
      std::vector<SourceBoard> keep = m.boards;
      reset_module(m);
      m.boards = keep;
    }
    return kOk;
  }
  // Control writes never reach this store, so the word at CONTROL_REG is left unchanged by them.
  m.registers[static_cast<size_t>(reg / 2)] = v;
  return kOk;
}

}  // namespace

qda_status_t serve_writeRegister16(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t reg, qda_int32_t value) {
  Module *m = nullptr;
  qda_status_t st = module_of(s, cmd_name(cmd), id, &m);
  if (st || (st = check_reg(cmd_name(cmd), reg, 2))) return st;
  // Both the signed and unsigned 16-bit forms are accepted. The cast stores -1 as 0xFFFF, which
  // reads back as -1 through readRegister16's signed result.
  if (value < -32768 || value > 65535)
    return fail(kErrOutOfRange, "writeRegister16: value %d does not fit 16 bits", value);
  return write_reg(*m, cmd_name(cmd), reg, static_cast<uint16_t>(value));
}

qda_status_t serve_readRegister16(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t reg, qda_int16_t *value) {
  Module *m = nullptr;
  qda_status_t st = module_of(s, cmd_name(cmd), id, &m);
  if (st || (st = check_reg(cmd_name(cmd), reg, 2))) return st;
  *value = static_cast<int16_t>(read_reg(s, *m, reg));
  return kOk;
}

namespace {

qda_status_t enable_type(const char *command_name, int32_t type) {
  char what[64];
  std::snprintf(what, sizeof what, "%s: enable type", command_name);
  // The type must lie between the time and user2 enable types; the message names the calling
  // command.
  return check_range(kErrBadSelector, what, type, QDA_SIM_NAMED(ENABLE_TYPE_TIME),
                     QDA_SIM_NAMED(ENABLE_TYPE_USER2));
}

}  // namespace

// reg: ENABLE_TYPE_*, value: ENABLE_ON/OFF.
qda_status_t set_enable(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value) {
  const char *command_name = cmd_name(cmd);
  std::vector<ChanRef> ins;
  qda_status_t st;
  if ((st = enable_type(command_name, reg)) || (st = channels_of(s, command_name, id, IN, &ins))) return st;
  if (value != int_of(qda7720::ENABLE_ON) && value != int_of(qda7720::ENABLE_OFF))
    return fail(kErrBadSetting, "setEnable: %d is neither ENABLE_ON nor ENABLE_OFF", value);
  // Data types above ORDER, except OCTAVE, can be switched off but never on.
  if (reg > int_of(qda7720::ENABLE_TYPE_ORDER) && reg != int_of(qda7720::ENABLE_TYPE_OCTAVE) &&
      value == int_of(qda7720::ENABLE_ON))
    return fail(kErrNotSupported, "setEnable: data type %d is not produced by the simulated module", reg);
  for (const ChanRef &r : ins) {
    int32_t &bits = r.input().enables;
    // Sets or clears bit reg on every input of id, leaving other data types' bits as they were.
    bits = value ? (bits | (1 << reg)) : (bits & ~(1 << reg));
  }
  return kOk;
}

// reg: priority (0 disables), value: mask.
qda_status_t set_interrupt(Session &s, Cmd, int32_t id, int32_t reg, int32_t value) {
  std::vector<ChanRef> refs;
  if (qda_status_t st = resolve_ids(s, id, &refs)) return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "setInterrupt: priority", reg,
                                    QDA_SIM_NAMED(IRQ_PRIORITY_NONE), QDA_SIM_NAMED(IRQ_PRIORITY_MAX)))
    return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "setInterrupt: mask", value, QDA_SIM_NAMED(INT_MASK_MIN),
                                    QDA_SIM_NAMED(INT_MASK_MAX)))
    return st;
  for (const ChanRef &r : refs) {
    // Priority 0 clears the mask and leaves the stored priority unchanged. Otherwise the mask and
    // priority are stored on every channel of id.
    store_param(*r.mod, Param::InterruptMask, r.type, r.index, reg == 0 ? 0 : value);
    if (reg) store_param(*r.mod, Param::InterruptPriority, r.type, r.index, reg);
  }
  return kOk;
}

// reg: address, value: byte.
qda_status_t write_i2c(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value) {
  Module *m = nullptr;
  if (qda_status_t st = module_of(s, cmd_name(cmd), id, &m)) return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "writeI2C: address", reg, QDA_SIM_NAMED(I2C_ADDRESS_MIN),
                                    QDA_SIM_NAMED(I2C_ADDRESS_MAX)))
    return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "writeI2C: value", value, QDA_SIM_NAMED(I2C_MIN),
                                    QDA_SIM_NAMED(I2C_MAX)))
    return st;
  // The range check allows the whole EEPROM, but the first 64 bytes cannot be written.
  if (reg < 64) return fail(kErrReadOnlyRegister, "writeI2C: addresses 0..63 hold the identification");
  m->i2c[static_cast<size_t>(reg)] = static_cast<uint8_t>(value);
  return kOk;
}

// The word at reg (high half) and reg + 2.
qda_status_t write_register32(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value) {
  const char *command_name = cmd_name(cmd);
  Module *m = nullptr;
  qda_status_t st;
  if ((st = module_of(s, command_name, id, &m)) || (st = check_reg(command_name, reg, 4))) return st;
  // Both words are checked before either is written. For example, 0x12345678 puts 0x1234 at reg
  // and 0x5678 at reg + 2; a reset bit in the high half at CONTROL_REG resets the module.
  if (!writable(reg) || !writable(reg + 2))
    return fail(kErrReadOnlyRegister, "%s: register at offset %d is read-only", command_name, reg);
  uint32_t v = static_cast<uint32_t>(value);
  if ((st = write_reg(*m, command_name, reg, static_cast<uint16_t>(v >> 16)))) return st;
  return write_reg(*m, command_name, reg + 2, static_cast<uint16_t>(v & 0xFFFF));
}

qda_status_t get_enable(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value) {
  const char *command_name = cmd_name(cmd);
  std::vector<ChanRef> ins;
  qda_status_t st;
  if ((st = enable_type(command_name, reg)) || (st = channels_of(s, command_name, id, IN, &ins))) return st;
  *value = (ins[0].input().enables >> reg) & 1;
  return kOk;
}

qda_status_t read_i2c(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value) {
  Module *m = nullptr;
  if (qda_status_t st = module_of(s, cmd_name(cmd), id, &m)) return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "readI2C: address", reg, QDA_SIM_NAMED(I2C_ADDRESS_MIN),
                                    QDA_SIM_NAMED(I2C_ADDRESS_MAX)))
    return st;
  *value = m->i2c[static_cast<size_t>(reg)];
  return kOk;
}

// reg: buffer 0 (A) or 1 (B); 1 while it takes more words.
qda_status_t check_src_arb_ready(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value) {
  Module *m = nullptr;
  ChanRef ref;
  if (qda_status_t st = module_of(s, cmd_name(cmd), id, &m, &ref)) return st;
  // An id of 0 fails even if it resolves to a source.
  if (ref.type != ChanType::Source || id == 0)
    return fail(kErrWrongChannelType, "checkSrcArbRdy: id %d names no source channel", id);
  if (reg != 0 && reg != 1) return fail(kErrBadSelector, "checkSrcArbRdy: buffer %d is neither 0 nor 1", reg);
  // The answer is 1 while the buffer holds fewer words than SrcBufferSize. Buffers 0 and 1 are
  // validated, but both are answered from the one buffer.
  size_t room = static_cast<size_t>(ref.param(Param::SrcBufferSize));
  *value = ref.source().buffer.size() < room ? 1 : 0;
  return kOk;
}

// reg: code set 0..3; value: checksum of what was loaded.
qda_status_t sca_dsp_download(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value) {
  Module *m = nullptr;
  if (qda_status_t st = module_of(s, cmd_name(cmd), id, &m)) return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "scaDspDownload: code set", reg,
                                    QDA_SIM_NAMED(SCADOWNLOAD_MIN), QDA_SIM_NAMED(SCADOWNLOAD_MAX)))
    return st;
  *value = static_cast<int32_t>(0x5CA0D000u + static_cast<uint32_t>(reg));
  return kOk;
}

qda_status_t read_register32(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value) {
  const char *command_name = cmd_name(cmd);
  Module *m = nullptr;
  qda_status_t st;
  if ((st = module_of(s, command_name, id, &m)) || (st = check_reg(command_name, reg, 4))) return st;
  *value =
      static_cast<int32_t>((static_cast<uint32_t>(read_reg(s, *m, reg)) << 16) | read_reg(s, *m, reg + 2));
  return kOk;
}

qda_status_t serve_scaDspExecQuery(Cmd, Session &s, qda_int32_t id, qda_int32_t command,
                                   qda_int32_t sendCount, qda_int32_t *sendData, qda_int32_t receiveCount,
                                   qda_int32_t *receiveData) {
  // All three counts are checked before id is resolved, so a bad command number fails even for an
  // unknown id.
  if (qda_status_t st = check_range(kErrBadDspCommand, "scaDspExecQuery: command", command,
                                    QDA_SIM_NAMED(EXEC_CMD_MIN), QDA_SIM_NAMED(EXEC_CMD_MAX)))
    return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "scaDspExecQuery: send count", sendCount,
                                    QDA_SIM_NAMED(EXEC_DATA_SIZE_MIN), QDA_SIM_NAMED(EXEC_DATA_SIZE_MAX)))
    return st;
  if (qda_status_t st = check_range(kErrOutOfRange, "scaDspExecQuery: receive count", receiveCount,
                                    QDA_SIM_NAMED(QUERY_DATA_SIZE_MIN), QDA_SIM_NAMED(QUERY_DATA_SIZE_MAX)))
    return st;
  Module *m = nullptr;
  ChanRef ref;
  qda_status_t st = module_of(s, "scaDspExecQuery", id, &m, &ref);
  if (st) return st;
  // One word is read from sendData (when sendCount >= 1); exactly one word
  // is written to each address: the DSP's status (0) and its answer.
  int32_t first = sendCount >= 1 ? *sendData : 0;
  int32_t answer;
  switch (command) {
    case 1:  // identify the SCA holding the channel
      // An id of 0 (the whole module) answers as an input SCA.
      answer = id == 0 || ref.type == ChanType::Input ? int_of(qda7720::SCA_ID_INPUT)
               : ref.type == ChanType::Source         ? int_of(qda7720::SCA_ID_SOURCE)
                                                      : int_of(qda7720::SCA_ID_TACH);
      break;
    case 2: answer = kFirmwareRevision; break;
    case 3: answer = first; break;  // echo
    default:
      // Command in the high bits is XORed with the first word, sendCount shifted left 8 and
      // receiveCount. For example, command 5, first 0 and both counts 1 give 0x50101.
      answer =
          static_cast<int32_t>((static_cast<uint32_t>(command) << 16) ^ static_cast<uint32_t>(first) ^
                               static_cast<uint32_t>(sendCount << 8) ^ static_cast<uint32_t>(receiveCount));
      break;
  }
  *sendData = 0;
  *receiveData = answer;
  return kOk;
}

}  // namespace sim
