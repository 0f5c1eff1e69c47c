// Arming by shaft speed and by time: where the next arm falls on the
// module's speed profile.
//   ARM_RPM_RUNUP    at RpmLow, RpmLow + RpmInterval, ... up to RpmHigh, each
//                    when the rising speed reaches it;
//   ARM_RPM_RUNDOWN  at RpmHigh, RpmHigh - RpmInterval, ... down to RpmLow,
//                    each when the falling speed reaches it;
//   ARM_RPM_DELTA    first when the speed lies within RpmLow..RpmHigh, then
//                    whenever it has moved RpmInterval from the latest arm;
//   ARM_TIME         every ArmTimeInterval seconds from initMeasure;
//   ARM_TIME_OR_RPM  at initMeasure, then after ArmTimeInterval seconds or a
//                    move of RpmInterval, whichever comes first.
// The speed modes start once the shaft has reached PreArmRpm. Steps that
// pass while the module is still taking the blocks of the previous arm are
// skipped.
#include "arming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "constants.h"
#include "params.h"
#include "shaft.h"

namespace sim {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

int64_t whole_steps(double x) {
  x = std::ceil(x - 1e-9);
  return x < 0 ? 0 : x > 1e15 ? static_cast<int64_t>(1e15) : static_cast<int64_t>(x);
}

// The first move of `interval` away from `last` within low..high, at or
// after `after`.
ArmPoint delta_arm(const Shaft &shaft, double last, double interval, double low, double high, double after) {
  ArmPoint p;
  p.time = kInf;
  const double up = last + interval, down = last - interval;
  double tu = up <= high ? shaft.time_at_rpm(up, +1, after) : kInf;
  double td = down >= low ? shaft.time_at_rpm(down, -1, after) : kInf;
  if (tu <= td && tu < kInf) {
    p.time = tu;
    p.rpm = up;
  } else if (td < kInf) {
    p.time = td;
    p.rpm = down;
  } else {
    p.rpm = up <= high ? up : down;
  }
  return p;
}

}  // namespace

bool arms_by_speed_or_time(const Module &m) {
  double mode = module_param(m, Param::ArmMode);
  return mode == qda7720::ARM_TIME || mode == qda7720::ARM_RPM_RUNUP || mode == qda7720::ARM_RPM_RUNDOWN ||
         mode == qda7720::ARM_RPM_DELTA || mode == qda7720::ARM_TIME_OR_RPM;
}

ArmPoint next_arm(const Module &m, const ArmState &state, double ready) {
  const Shaft shaft(m.cfg);
  const double mode = module_param(m, Param::ArmMode);
  const double low = module_param(m, Param::RpmLow), high = module_param(m, Param::RpmHigh);
  const double interval = module_param(m, Param::RpmInterval);
  const double period = module_param(m, Param::ArmTimeInterval);
  ArmPoint p;
  p.time = kInf;
  p.step = state.next_step;
  ready = std::max(0.0, ready);
  if (mode == qda7720::ARM_TIME) {
    int64_t k = whole_steps(ready / period);
    if (state.arms > 0) k = std::max(k, static_cast<int64_t>(std::llround(state.last_time / period)) + 1);
    p.time = static_cast<double>(k) * period;
    p.rpm = shaft.rpm(p.time);
    return p;
  }
  if (mode == qda7720::ARM_TIME_OR_RPM) {
    if (state.arms == 0) {
      p.time = ready;
      p.rpm = shaft.rpm(ready);
      return p;
    }
    p = delta_arm(shaft, state.last_rpm, interval, 0.0, kInf, ready);
    double by_time = std::max(ready, state.last_time + period);
    if (by_time <= p.time) {
      p.time = by_time;
      p.rpm = shaft.rpm(by_time);
    }
    return p;
  }
  // The speed modes: from the moment the shaft first reaches PreArmRpm.
  const double after = std::max(ready, shaft.time_at_rpm(module_param(m, Param::PreArmRpm), +1, 0.0));
  if (!std::isfinite(after)) return p;
  const double now = shaft.rpm(after);
  if (mode == qda7720::ARM_RPM_RUNUP) {
    p.step = std::max(state.next_step, whole_steps((now - low) / interval));
    p.rpm = low + static_cast<double>(p.step) * interval;
    if (p.rpm <= high * (1 + 1e-12)) p.time = shaft.time_at_rpm(p.rpm, +1, after);
  } else if (mode == qda7720::ARM_RPM_RUNDOWN) {
    p.step = std::max(state.next_step, whole_steps((high - now) / interval));
    p.rpm = high - static_cast<double>(p.step) * interval;
    if (p.rpm >= low * (1 - 1e-12)) p.time = shaft.time_at_rpm(p.rpm, -1, after);
  } else if (state.arms > 0) {  // ARM_RPM_DELTA
    p = delta_arm(shaft, state.last_rpm, interval, low, high, after);
  } else if (now >= low && now <= high) {
    p.time = after;
    p.rpm = now;
  } else {
    p.rpm = now < low ? low : high;
    p.time = shaft.time_at_rpm(p.rpm, now < low ? +1 : -1, after);
  }
  return p;
}

}  // namespace sim
