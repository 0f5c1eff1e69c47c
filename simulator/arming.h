// Arming by shaft speed and by time (arming.cpp): ARM_RPM_RUNUP,
// ARM_RPM_RUNDOWN, ARM_RPM_DELTA, ARM_TIME and ARM_TIME_OR_RPM.
#ifndef QDA_SIM_ARMING_H
#define QDA_SIM_ARMING_H

#include <cstdint>

#include "rack.h"

namespace sim {

// What a measurement remembers of its arms.
struct ArmState {
  int64_t arms = 0;       // arms so far
  int64_t next_step = 0;  // run-up/run-down: the lowest step index not yet armed on
  double last_time = 0;   // time (s) and speed (rev/min) of the latest arm
  double last_rpm = 0;
  int64_t from = 0;         // sample from which the latest arm's blocks may start
  int64_t blocks_left = 0;  // blocks the latest arm still allows
};

// The next arm point of the module's arm mode at or after time `ready`
// (s from initMeasure): its time (+inf when the shaft never gets there),
// the speed that arms it, and the step index it uses.
struct ArmPoint {
  double time = 0;
  double rpm = 0;
  int64_t step = 0;
};

// Whether the module arms by speed or time.
bool arms_by_speed_or_time(const Module &m);
ArmPoint next_arm(const Module &m, const ArmState &state, double ready);

}  // namespace sim

#endif
