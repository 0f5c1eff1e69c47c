// Source boards and firmware images (source.cpp); the source families are
// declared in families.h.
#ifndef QDA_SIM_SOURCE_H
#define QDA_SIM_SOURCE_H

#include <cstdint>

#include "rack.h"

namespace sim {

// The SRC_STATUS_* bits of a source channel.
uint32_t source_status_bits(const Module &m, int source);

}  // namespace sim

#endif
