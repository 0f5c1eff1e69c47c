// Registers, the I2C EEPROM, data-type enables, interrupts and the DSP
// (registers.cpp): what serves the commands of the writeRegister32 and
// readRegister32 families (routes.cpp routes them).
#ifndef QDA_SIM_REGISTERS_H
#define QDA_SIM_REGISTERS_H

#include <cstdint>

#include "session.h"

namespace sim {

// writeRegister32 family: (session, id, reg, value).
qda_status_t set_enable(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value);
qda_status_t set_interrupt(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value);
qda_status_t write_i2c(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value);
qda_status_t write_register32(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t value);

// readRegister32 family: (session, id, reg, &value).
qda_status_t get_enable(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value);
qda_status_t read_i2c(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value);
qda_status_t check_src_arb_ready(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value);
qda_status_t sca_dsp_download(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value);
qda_status_t read_register32(Session &s, Cmd cmd, int32_t id, int32_t reg, int32_t *value);

}  // namespace sim

#endif
