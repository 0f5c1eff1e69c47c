// Power-on state of a module.
#include "module.h"

#include <cstring>

#include "constants.h"
#include "measure.h"
#include "params.h"

namespace sim {

void reset_module(Module &m) {
  signal_changed();
  init_params(m);
  m.inputs.assign(static_cast<size_t>(m.cfg.inputs), InputState{});
  m.sources.assign(static_cast<size_t>(m.cfg.sources), SourceState{});
  m.user_data.assign(4, 0);
  m.installed.clear();
  // Register file: 16-bit words at even byte offsets 0..REGISTER_MAX.
  m.registers.assign(static_cast<size_t>(int_of(qda7720::REGISTER_MAX)) / 2 + 1, 0);
  // Maps an even byte offset to its word index, so offset 6 selects registers[3]; fractional
  // offsets truncate before halving.
  auto reg = [&](double offset) -> uint16_t & { return m.registers[static_cast<size_t>(offset) / 2]; };
  reg(qda7720::ID_REG) = static_cast<uint16_t>(0xC000 | int_of(qda7720::MAN_ID));  // register-based, A16/A24
  reg(qda7720::DEVICE_TYPE_REG) = static_cast<uint16_t>(m.cfg.model);
  reg(qda7720::STATUS_REG) = static_cast<uint16_t>(
      int_of(qda7720::STATUS_PASSED) | int_of(qda7720::STATUS_READY) | int_of(qda7720::STATUS_HW_OK) |
      int_of(qda7720::STATUS_LOADED) | int_of(qda7720::STATUS_CMD_READY) | int_of(qda7720::STATUS_MODID_N));
  reg(qda7720::LOGICAL_ADDRESS_REG) = static_cast<uint16_t>(m.cfg.la);
  reg(qda7720::MEAS_STATE_REG) = static_cast<uint16_t>(int_of(qda7720::MEAS_STATE_BOOTED));
  // I2C identification EEPROM: serial number text, then model and counts.
  m.i2c.assign(256, 0xFF);
  // Zeroing all 32 bytes first and copying at most 31 keeps byte 31 zero, so the serial text is
  // always NUL-terminated; a 40-character serial keeps only its first 31.
  std::memset(m.i2c.data(), 0, 32);
  std::memcpy(m.i2c.data(), m.cfg.serial.data(), m.cfg.serial.size() < 31 ? m.cfg.serial.size() : 31);
  // The model is stored high byte first: model 0x1234 gives bytes 0x12, 0x34.
  m.i2c[32] = static_cast<uint8_t>(m.cfg.model >> 8);
  m.i2c[33] = static_cast<uint8_t>(m.cfg.model & 0xFF);
  // Each count is truncated to one byte; bytes 37..255 keep the 0xFF fill.
  m.i2c[34] = static_cast<uint8_t>(m.cfg.inputs);
  m.i2c[35] = static_cast<uint8_t>(m.cfg.sources);
  m.i2c[36] = static_cast<uint8_t>(m.cfg.tachs);
}

}  // namespace sim
