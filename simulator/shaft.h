// The shaft of a module: its speed profile from initMeasure, the angle and
// the tach edges that follow from it, the input components locked to it,
// and the rack-file values that describe them (shaft.cpp).
#ifndef QDA_SIM_SHAFT_H
#define QDA_SIM_SHAFT_H

#include <cstdint>
#include <string>
#include <vector>

#include "rack.h"

namespace sim {

// Speed of a module's shaft over measurement time t (s from initMeasure):
// a linear ramp from `from` to `to` (rev/min) over `seconds`, then held at
// `to`; before 0 it turns at `from`. Angles are in revolutions, 0 at t = 0.
class Shaft {
 public:
  explicit Shaft(const ModuleConfig &cfg);
  double rpm(double t) const { return 60.0 * speed(t); }
  double speed(double t) const;  // rev/s
  double revs(double t) const;
  // The time the angle reaches `revs` (at or after 0), or +infinity when the
  // shaft never turns that far.
  double time_of(double revs) const;
  // The first time at or after `after` at which the speed reaches `rpm`
  // moving in the direction `direction` (+1 up, -1 down), or +inf.
  double time_at_rpm(double rpm, int direction, double after) const;
  // The angle, speed (rev/s) and acceleration (rev/s^2) at t, those of the
  // piece of the profile that goes on from t: the angle is a quadratic in
  // time up to the next change of piece.
  void local(double t, double *revs, double *speed, double *accel) const;
  // When the ramp ends (s; 0 for a constant speed).
  double ramp_end() const { return ramp_; }

 private:
  double f0_, f1_, ramp_;  // rev/s at 0 and at the end of the ramp; ramp seconds (0: none)
};

// Parses the value of a [module] section's `rpm` key: "RPM" (constant) or
// "FROM, TO, SECONDS" (a ramp). "" when accepted, else the reason.
std::string parse_rpm_profile(const std::string &value, ModuleConfig *cfg);
// Parses an [input LA.K] section's `orders` value "ORDER PEAK, ORDER PEAK,
// ...". "" when accepted, else the reason.
std::string parse_orders(const std::string &value, std::vector<OrderComponent> *out);
// Parses the "LA.K" of an [input LA.K] header. "" when accepted.
std::string parse_input_section(const std::string &rest, int *la, int *input);

// Time stamp (s) of edge k of a tach with `ppr` pulses per revolution: the
// moment the shaft angle reaches k / ppr revolutions.
inline double tach_edge_time(const Shaft &shaft, double ppr, int64_t k) {
  return shaft.time_of(static_cast<double>(k) / ppr);
}

// The components of an input locked to its module's shaft, resolved once
// for a read at sample rate fs.
class OrderSignal {
 public:
  OrderSignal(const Module &m, int input, double fs);
  bool empty() const { return components_.empty(); }
  // Adds the components' volts at samples [start, start + n) to out.
  void add(int64_t start, int64_t n, double *out) const;

 private:
  Shaft shaft_;
  double fs_;
  bool filtered_ = false;  // the input's anti-alias filters are on
  std::vector<OrderComponent> components_;
};

}  // namespace sim

#endif
