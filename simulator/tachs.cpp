// Tach channels: the shaft speed they see and the edge time stamps of
// getRawTachs and sendTachs.
#include "tachs.h"

#include <algorithm>
#include <cmath>

#include "constants.h"
#include "measure.h"
#include "params.h"
#include "shaft.h"
#include "status.h"

namespace sim {

namespace {
constexpr double kTachClock = 24e6;  // tach time-stamp counter, Hz
}  // namespace

double tach_clock() { return kTachClock; }

bool tach_on(const Module &m, int tach) {
  return param_value(m, Param::Active, ChanType::Tach, tach) == qda7720::CHANNEL_ON;
}

double tach_rpm(const Module &m, int tach, double t) { return tach_on(m, tach) ? Shaft(m.cfg).rpm(t) : 0.0; }

namespace {

// Edge time stamps of a tach from time *from (s since initMeasure,
// inclusive) up to sample `to` (exclusive), at most `limit` of them, every
// TachDecimate-th edge (edge k when the shaft angle reaches k / TachPpr
// revolutions). *from moves past the edges delivered: halfway to the next
// edge after the last one, or to the time of sample `to` when none is left.
// With a limit of 0 nothing is delivered and nothing moves.
std::vector<int32_t> tach_edges(const Session &s, const ChanRef &r, double *from, int64_t to, size_t limit) {
  const Measurement &meas = *s.meas;
  std::vector<int32_t> out;
  double t1 = static_cast<double>(to) / meas.fs;
  if (!tach_on(*r.mod, r.index) || !(*from < t1) || limit == 0) return out;
  const Shaft shaft(r.mod->cfg);
  const double ppr = r.param(Param::TachPpr);
  const int64_t dec = static_cast<int64_t>(r.param(Param::TachDecimate));
  // Edge indices and counter values must stay exact integers.
  double first = std::ceil(shaft.revs(*from) * ppr);
  if (!(std::fabs(first) < 0x1p52)) return out;
  int64_t j = static_cast<int64_t>(first);
  j = ((j + dec - 1) / dec) * dec;
  for (; out.size() < limit; j += dec) {
    double t = tach_edge_time(shaft, ppr, j);
    if (!(t < t1)) {
      *from = t1;
      return out;
    }
    if (t < *from) continue;
    double ticks = std::round(t * tach_clock());
    if (!(ticks < 0x1p62)) break;
    // The 24 MHz counter wraps at 2^32.
    out.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks))));
    double next = tach_edge_time(shaft, ppr, j + dec);
    *from = std::isfinite(next) ? 0.5 * (t + next) : t1;
  }
  return out;
}

int64_t measured_until(const Session &s) {
  const Measurement &meas = *s.meas;
  return meas.blocks.empty() ? 0 : meas.blocks.back().start + meas.blocksize;
}

}  // namespace

qda_status_t serve_getRawTachs(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t *data, qda_int32_t count,
                               qda_int32_t *actualCount) {
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  ChanRef r;
  qda_status_t st = first_channel_of(s, command_name, id, TACH, &r);
  if (st) return st;
  double &pos = s.meas->tach_time[r.id];
  std::vector<int32_t> e = tach_edges(s, r, &pos, measured_until(s), static_cast<size_t>(count));
  std::copy(e.begin(), e.end(), data);
  *actualCount = static_cast<int32_t>(e.size());
  return kOk;
}

qda_status_t serve_sendTachs(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t mode, qda_int32_t *data,
                             qda_int32_t count, qda_int32_t *actualCount) {
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  if (mode != int_of(qda7720::SEND_PORT_VME) && mode != int_of(qda7720::SEND_PORT_LBUS) &&
      mode != int_of(qda7720::SEND_PORT_LBUS_EAVES))
    return fail(kErrBadSetting, "%s: port %d is not SEND_PORT_VME, _LBUS or _LBUS_EAVES", command_name, mode);
  ChanRef r;
  qda_status_t st = first_channel_of(s, command_name, id, TACH, &r);
  if (st) return st;
  // The pending time stamps are sent without being consumed: over VME into
  // the caller's array, over the local bus to the next module.
  double pos = s.meas->tach_time[r.id];
  std::vector<int32_t> e = tach_edges(s, r, &pos, measured_until(s), static_cast<size_t>(count));
  if (mode == int_of(qda7720::SEND_PORT_VME)) std::copy(e.begin(), e.end(), data);
  *actualCount = static_cast<int32_t>(e.size());
  return kOk;
}

}  // namespace sim
