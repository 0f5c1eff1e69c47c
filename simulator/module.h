// Module-level helpers shared by the families.
#ifndef QDA_SIM_MODULE_H
#define QDA_SIM_MODULE_H

#include "rack.h"

namespace sim {

// The module's firmware and hardware revisions (0x0201: 2.01).
constexpr int32_t kFirmwareRevision = 0x0201;
constexpr int32_t kHardwareRevision = 0x0103;

// Power-on state: every parameter at its default, registers, I2C EEPROM,
// source buffers and overload flags cleared. Source ROMs are kept.
void reset_module(Module &m);

}  // namespace sim

#endif
