// The shaft of a module: speed profile, angle, tach edge times, the input
// components locked to the angle, and the rack-file values describing them.
#include "shaft.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "constants.h"
#include "filters.h"
#include "params.h"
#include "signals.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxRampSeconds = 86400.0;
constexpr double kMaxOrderPeak = 100.0;  // volts
constexpr size_t kMaxOrderComponents = 64;

std::string trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A whole text that is one number.
bool number(const std::string &text, double *out) {
  std::string t = trim(text);
  if (t.empty()) return false;
  errno = 0;
  char *end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  *out = v;
  return true;
}

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    size_t next = s.find(sep, at);
    parts.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + 1;
  }
}

bool speed_ok(double rpm) {
  return rpm == 0 || (rpm >= qda7720::RPM_HIGH_MIN && rpm <= qda7720::RPM_HIGH_MAX);
}

// A decimal number of at most `digits` digits, nothing else.
bool small_number(const std::string &s, size_t digits, int *out) {
  if (s.empty() || s.size() > digits) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

// ---- the speed profile -----------------------------------------------------------------

Shaft::Shaft(const ModuleConfig &cfg)
    : f0_(cfg.rpm / 60.0),
      f1_(cfg.rpm_seconds > 0 ? cfg.rpm_to / 60.0 : cfg.rpm / 60.0),
      ramp_(cfg.rpm_seconds > 0 ? cfg.rpm_seconds : 0.0) {}

double Shaft::speed(double t) const {
  if (!(t > 0)) return f0_;
  if (t < ramp_) return f0_ + (f1_ - f0_) * t / ramp_;
  return f1_;
}

double Shaft::revs(double t) const {
  if (!(t > 0)) return f0_ * t;
  if (t < ramp_) return f0_ * t + 0.5 * (f1_ - f0_) / ramp_ * t * t;
  return 0.5 * (f0_ + f1_) * ramp_ + f1_ * (t - ramp_);
}

double Shaft::time_of(double r) const {
  if (!(r > 0)) return r == 0 ? 0.0 : f0_ > 0 ? r / f0_ : -kInf;
  const double in_ramp = 0.5 * (f0_ + f1_) * ramp_;
  if (r <= in_ramp && ramp_ > 0) {
    // a t^2 / 2 + f0 t = r, in the form that keeps its precision when a
    // is small or negative.
    double a = (f1_ - f0_) / ramp_;
    double root = std::sqrt(std::max(0.0, f0_ * f0_ + 2.0 * a * r));
    double den = f0_ + root;
    return den > 0 ? 2.0 * r / den : kInf;
  }
  if (!(f1_ > 0)) return kInf;
  return ramp_ + (r - in_ramp) / f1_;
}

void Shaft::local(double t, double *r, double *v, double *a) const {
  *r = revs(t);
  if (t < 0 || !(t < ramp_)) {
    *v = t < 0 ? f0_ : f1_;
    *a = 0;
    return;
  }
  *a = (f1_ - f0_) / ramp_;
  *v = f0_ + *a * t;
}

double Shaft::time_at_rpm(double rpm, int direction, double after) const {
  const double f = rpm / 60.0;
  after = std::max(0.0, after);
  const double now = speed(after);
  if (direction > 0 ? now >= f : now <= f) return after;
  if (!(ramp_ > 0) || after >= ramp_) return kInf;
  const bool rising = f1_ > f0_;
  if ((direction > 0) != rising) return kInf;
  if (direction > 0 ? f > f1_ : f < f1_) return kInf;
  double t = (f - f0_) / (f1_ - f0_) * ramp_;
  return std::max(t, after);
}

// ---- rack-file values ----------------------------------------------------------------------

std::string parse_rpm_profile(const std::string &value, ModuleConfig *cfg) {
  std::vector<std::string> parts = split(value, ',');
  double v[3];
  if (parts.size() == 1) {
    if (!number(parts[0], &v[0]) || !speed_ok(v[0])) return "rpm must be 0 or 5..200000";
    cfg->rpm = cfg->rpm_to = v[0];
    cfg->rpm_seconds = 0;
    return "";
  }
  const char *what =
      "rpm must be RPM or FROM, TO, SECONDS (speeds 0 or 5..200000, SECONDS above 0 up to 86400)";
  if (parts.size() != 3) return what;
  for (int i = 0; i < 3; ++i)
    if (!number(parts[static_cast<size_t>(i)], &v[i])) return what;
  if (!speed_ok(v[0]) || !speed_ok(v[1]) || !(v[2] > 0 && v[2] <= kMaxRampSeconds)) return what;
  cfg->rpm = v[0];
  cfg->rpm_to = v[1];
  cfg->rpm_seconds = v[2];
  return "";
}

std::string parse_orders(const std::string &value, std::vector<OrderComponent> *out) {
  const char *what =
      "orders must be ORDER PEAK pairs separated by commas (ORDER above 0 up to 1600, PEAK 0..100 V, at most "
      "64 in all)";
  std::vector<OrderComponent> found;
  for (const std::string &part : split(value, ',')) {
    std::string p = trim(part);
    size_t gap = p.find_first_of(" \t");
    if (gap == std::string::npos) return what;
    OrderComponent c;
    if (!number(p.substr(0, gap), &c.order) || !number(p.substr(gap), &c.peak)) return what;
    if (!(c.order > 0 && c.order <= qda7720::MAX_ORDER_MAX) || !(c.peak >= 0 && c.peak <= kMaxOrderPeak))
      return what;
    found.push_back(c);
  }
  if (out->size() + found.size() > kMaxOrderComponents) return what;
  out->insert(out->end(), found.begin(), found.end());
  return "";
}

std::string parse_input_section(const std::string &rest, int *la, int *input) {
  const char *what = "input section must be [input <la>.<k>] (la 1..255, k 1..256)";
  size_t dot = rest.find('.');
  if (dot == std::string::npos) return what;
  if (!small_number(rest.substr(0, dot), 3, la) || !small_number(rest.substr(dot + 1), 3, input)) return what;
  if (*la < 1 || *la > 255 || *input < 1 || *input > 256) return what;
  return "";
}

// ---- components locked to the shaft ------------------------------------------------------

OrderSignal::OrderSignal(const Module &m, int input, double fs) : shaft_(m.cfg), fs_(fs) {
  auto it = m.cfg.orders.find(input);
  if (it != m.cfg.orders.end()) components_ = it->second;
  filtered_ = anti_alias_on(m, input);
}

// Over a stretch of samples within one piece of the profile the angle is
// R + d k + q k^2 at sample k of the stretch, so each component is a chirp
// that two complex rotations follow; the exact phase starts every stretch.
void OrderSignal::add(int64_t start, int64_t n, double *out) const {
  if (components_.empty()) return;
  constexpr int64_t kStretch = 256;
  const double ramp_end = shaft_.ramp_end() * fs_;  // in samples
  const int64_t bend = ramp_end > 0 && ramp_end < 0x1p62 ? static_cast<int64_t>(std::ceil(ramp_end)) : -1;
  for (int64_t at = start; at < start + n;) {
    int64_t end = std::min(start + n, at + kStretch);
    if (at < 0 && end > 0) end = 0;           // the profile starts at sample 0
    if (at < bend && end > bend) end = bend;  // and the ramp ends at sample bend
    double r, v, a;
    shaft_.local(static_cast<double>(at) / fs_, &r, &v, &a);
    const double d = v / fs_, q = 0.5 * a / (fs_ * fs_);
    double *o = out + (at - start);
    const int64_t len = end - at;
    for (const OrderComponent &c : components_) {
      auto turn = [](double cycles) { return 2.0 * kPi * (cycles - std::floor(cycles)); };
      const double p0 = turn(c.order * r), s0 = turn(c.order * (d + q)), g = turn(c.order * 2.0 * q);
      double zr = std::cos(p0), zi = std::sin(p0);      // the component's phase
      double sr = std::cos(s0), si = std::sin(s0);      // its step to the next sample
      const double gr = std::cos(g), gi = std::sin(g);  // the step's own change
      // With the anti-alias filters on, each order at the filters' gain at
      // its frequency at the stretch's start.
      const double peak = filtered_ ? c.peak * anti_alias_gain(c.order * v, fs_) : c.peak;
      for (int64_t k = 0; k < len; ++k) {
        o[k] += peak * zi;
        const double nr = zr * sr - zi * si, ni = zr * si + zi * sr;
        zr = nr;
        zi = ni;
        const double tr = sr * gr - si * gi, ti = sr * gi + si * gr;
        sr = tr;
        si = ti;
      }
    }
    at = end;
  }
}

}  // namespace sim
