// The acquisition state machine: initMeasure, arming and triggering, block
// acquisition and timing, finishing, and the measurement state. What the
// module computes from a measurement when asked is in readouts.cpp.
#include "measure.h"

#include <algorithm>
#include <cmath>

#include "constants.h"
#include "pace.h"
#include "params.h"
#include "shaft.h"
#include "status.h"
#include "tachs.h"

namespace sim {

namespace {

constexpr int kBooted = int_of(qda7720::MEAS_STATE_BOOTED);
constexpr int kIdle = int_of(qda7720::MEAS_STATE_IDLE);
constexpr int kArmed = int_of(qda7720::MEAS_STATE_ARM);  // armed: blocks flow per trigger
// For example, at 51200 samples/s this is 4194304 samples, about 82 s of signal.
constexpr int64_t kTriggerSearchMax = 1 << 22;           // samples searched for a level trigger
// An arm point at or beyond this time, including NaN or infinity, counts as never arriving, and
// acquisition waits.
constexpr double kArmHorizon = 1e9;                      // s: an arm point later than this never comes

// Both arm and trigger settings are read from the timing module alone, whichever channels are
// measured.
bool manual_arm(const Measurement &meas) {
  return module_param(*meas.timing, Param::ArmMode) == qda7720::MANUAL_ARM;
}
bool free_run(const Measurement &meas) {
  return module_param(*meas.timing, Param::AutoTrigger) == qda7720::AUTO_TRIGGER;
}

// First sample at or after `from` where a trigger channel of the session
// fires, or -1. *corr receives the crossing's position relative to it.
int64_t search_trigger(Session &s, int64_t from, double *corr) {
  // Every tach and input with TriggerChannel on is searched, and the earliest firing sample wins.
  // limit shrinks to the best found so far, so each later channel searches only before it. A
  // channel that fires on the same sample as an earlier one does not replace it.
  Measurement &meas = *s.meas;
  int64_t best = -1;
  double best_corr = 0;
  for (const ChanRef &r : all_channels(s)) {
    if (r.type == ChanType::Source) continue;
    if (r.param(Param::TriggerChannel) != qda7720::CHANNEL_ON) continue;
    int64_t limit = best >= 0 ? best : from + kTriggerSearchMax;
    if (r.type == ChanType::Tach) {
      // The first edge at or after the search start.
      if (!tach_on(*r.mod, r.index)) continue;
      const Shaft shaft(r.mod->cfg);
      const double ppr = r.param(Param::TachPpr);
      // k is the index of the first tach edge at or after sample from. For example, 2.3
      // revolutions with ppr 4 gives ceil(9.2) = 10.
      double k = std::ceil(shaft.revs(static_cast<double>(from) / meas.fs) * ppr);
      // Skips a tach whose edge index is not finite or is too large to convert exactly to an
      // integer.
      if (!(std::fabs(k) < 0x1p52)) continue;
      double edge = tach_edge_time(shaft, ppr, static_cast<int64_t>(k));
      // The block starts on the first sample at or after the edge, so best_corr lies in (-1, 0].
      double at = std::ceil(edge * meas.fs);
      if (!(at < static_cast<double>(limit))) continue;  // beyond the window (or never)
      best = static_cast<int64_t>(at);
      best_corr = edge * meas.fs - at;
      continue;
    }
    InputSignal signal(*r.mod, r.index, meas.fs);
    double fsv = signal.full_scale();
    double upper = r.param(Param::TriggerLevelUpper) * fsv;
    double lower = r.param(Param::TriggerLevelLower) * fsv;
    bool pos = r.param(Param::TriggerSlope) == qda7720::TRIGGER_SLOPE_POS;
    bool bound = r.param(Param::TriggerMode) == qda7720::TRIGGER_MODE_BOUND;
    // The armed state comes from the sample just before from, so a crossing at from itself fires
    // only if the signal was already on the far side of the hysteresis. With equal levels, slope
    // mode needs a strict crossing of that one level.
    double prev = signal.at(from - 1);
    bool ready = bound ? (prev >= lower && prev <= upper) : (pos ? prev < lower : prev > upper);
    if (!bound && lower == upper) ready = pos ? prev < upper : prev > lower;
    constexpr int64_t kPiece = 4096;
    double piece[kPiece];
    bool fired = false;
    // The signal is read in 4096-sample pieces up to limit, so that a far trigger does not need a
    // buffer for the whole window.
    for (int64_t at = from; at < limit && !fired; at += kPiece) {
      int64_t len = std::min(kPiece, limit - at);
      signal.samples(at, len, piece);
      for (int64_t i = 0; i < len; ++i) {
        double x = piece[i];
        double level = 0;
        bool fire = false;
        if (bound) {
          // Bound mode fires when the signal leaves the band after having been inside it at least
          // once.
          if (ready && (x > upper || x < lower)) {
            fire = true;
            level = x > upper ? upper : lower;
          }
          ready = ready || (x >= lower && x <= upper);
        } else if (pos) {
          // A positive slope has to fall below lower, re-arming the trigger, before it reaches
          // upper; this hysteresis stops noise near one level from firing over and over.
          if (ready && x >= upper) {
            fire = true;
            level = upper;
          }
          if (x < lower || (lower == upper && x < upper)) ready = true;
        } else {
          if (ready && x <= lower) {
            fire = true;
            level = lower;
          }
          if (x > upper || (lower == upper && x > lower)) ready = true;
        }
        if (fire) {
          best = at + i;
          // Linear interpolation gives where the level was crossed, as a negative fraction of a
          // sample before at + i. For example, prev 0.2, x 0.6 and level 0.5 give 0.75 - 1 =
          // -0.25.
          best_corr = x != prev ? (level - prev) / (x - prev) - 1.0 : 0.0;
          fired = true;
          break;
        }
        prev = x;
      }
    }
  }
  *corr = best_corr;
  return best;
}

// All checks run before s.meas is replaced, so a refused initMeasure leaves the previous
// measurement as it was.
qda_status_t begin_measurement(Session &s, int32_t id) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  auto meas = std::make_unique<Measurement>();
  for (const ChanRef &r : refs) {
    if (r.param(Param::Active) != qda7720::CHANNEL_ON) continue;
    if (r.type == ChanType::Input) meas->inputs.push_back(r);
    if (r.type == ChanType::Tach) meas->tachs.push_back(r);
  }
  // Blocks are taken by the input reads, and the tach time stamps run up to
  // the end of the latest block: without an input nothing would ever flow.
  if (meas->inputs.empty())
    return fail(kErrNoChannels, "initMeasure: %s %d has no active input channel",
                id < 0 ? "group" : "channel", id);
  // The first active input's module sets the timing, and every other measured module must match
  // its span and blocksize.
  meas->timing = meas->inputs[0].mod;
  for (const auto *list : {&meas->inputs, &meas->tachs})
    for (const ChanRef &r : *list)
      if (module_param(*r.mod, Param::Span) != module_param(*meas->timing, Param::Span) ||
          module_param(*r.mod, Param::Blocksize) != module_param(*meas->timing, Param::Blocksize))
        return fail(kErrMixedModules, "initMeasure: modules at LA %d and %d differ in span or blocksize",
                    meas->timing->cfg.la, r.mod->cfg.la);
  // A module's FIFO holds one block of each of its measured inputs.
  std::map<const Module *, int64_t> per_module;
  for (const ChanRef &r : meas->inputs) ++per_module[r.mod];
  for (const auto &[mod, n] : per_module) {
    int64_t block = static_cast<int64_t>(module_param(*mod, Param::Blocksize));
    int64_t fifo = static_cast<int64_t>(module_param(*mod, Param::FifoSize));
    // For example, three inputs of 4096 samples need 12288 FIFO samples on their module.
    if (n * block > fifo)
      return fail(kErrOutOfRange,
                  "initMeasure: %lld inputs of %lld samples do not fit the %lld-sample FIFO of LA %d",
                  static_cast<long long>(n), static_cast<long long>(block), static_cast<long long>(fifo),
                  mod->cfg.la);
  }
  meas->group = id;
  meas->started_at = pace_clock();
  meas->span = module_param(*meas->timing, Param::Span);
  // For example, a span of 20000 Hz gives fs = 51200 samples/s.
  meas->fs = 2.56 * meas->span;
  meas->blocksize = static_cast<int64_t>(module_param(*meas->timing, Param::Blocksize));
  double overlap = module_param(*meas->timing, Param::Overlap);
  // Overlap is ignored in free-running overlap mode, so blocks follow each other without sharing
  // samples.
  if (module_param(*meas->timing, Param::DataMode) == qda7720::DATA_MODE_OVERLAP_FREERUN) overlap = 0;
  // For example, blocksize 1024 with 50% overlap gives a step of 512. The step is at least 1, so
  // even 100% overlap moves forward.
  meas->step =
      std::max<int64_t>(1, std::llround(static_cast<double>(meas->blocksize) * (100.0 - overlap) / 100.0));
  meas->next_block.assign(meas->inputs.size(), 0);
  meas->reading.assign(meas->inputs.size(), InputReading{});
  // With manual arm, the measurement waits in idle until armMeasure.
  meas->state = manual_arm(*meas) ? kIdle : kArmed;
  for (const ChanRef &r : meas->inputs) {
    InputState &in = r.input();
    // Only the current overload and underrange flags are cleared; latched overloads remain until
    // clearLatchedOverloads.
    in.overload = in.underrange = false;
  }
  s.meas = std::move(meas);
  return kOk;
}

qda_status_t need_measurement(Session &s, Cmd cmd) {
  if (s.meas->state == kBooted)
    return fail(kErrMeasState, "%s: no measurement; call initMeasure first", cmd_name(cmd));
  return kOk;
}

}  // namespace

namespace {
// This starts at 1 while no_trigger_generation starts at 0, so the first trigger poll of a
// measurement always searches.
uint64_t g_signal_generation = 1;
}  // namespace

uint64_t signal_generation() { return g_signal_generation; }
void signal_changed() { ++g_signal_generation; }

void add_warning(Measurement &meas, int warning) {
  meas.warnings.push_back(warning);
  // Keeps only the newest kMaxWarnings; the oldest pending warning is dropped first.
  if (meas.warnings.size() > kMaxWarnings) meas.warnings.pop_front();
}

double measurement_time(const Session &s) {
  const Measurement &meas = *s.meas;
  if (meas.state == kBooted || meas.blocks.empty()) return 0.0;
  // For example, a latest block starting at sample 1024, with blocksize 1024 and fs 51200, gives
  // 2048 / 51200 = 0.04 s.
  return static_cast<double>(meas.blocks.back().start + meas.blocksize) / meas.fs;
}

bool measuring(const Session &s) { return s.meas->state == kArmed || s.meas->state == kIdle; }

int measured_index(const Session &s, const ChanRef &r) {
  const auto &v = s.meas->inputs;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].mod == r.mod && v[i].index == r.index) return static_cast<int>(i);
  return -1;
}

// Each pass of the loop takes one block, until block b exists or none can be taken. from is where
// a trigger search begins (the previous start plus step, or 0). natural is where a free-running
// block starts; only the first block is offset by the trigger delay there.
Avail acquire(Session &s, int64_t b) {
  Measurement &meas = *s.meas;
  while (static_cast<int64_t>(meas.blocks.size()) <= b) {
    if (meas.state == kBooted) return Avail::Never;
    if (meas.state != kArmed) return Avail::Later;
    int64_t delay = static_cast<int64_t>(module_param(*meas.timing, Param::TriggerDelay));
    BlockInfo blk;
    int64_t from = meas.blocks.empty() ? 0 : meas.blocks.back().start + meas.step;
    int64_t natural = meas.blocks.empty() ? delay : meas.blocks.back().start + meas.step;
    if (arms_by_speed_or_time(*meas.timing)) {
      ArmState &arm = meas.arm;
      if (arm.blocks_left <= 0) {
        // The next arm point on the shaft's profile; none: no more blocks.
        ArmPoint p = next_arm(*meas.timing, arm, static_cast<double>(from) / meas.fs);
        if (!(p.time < kArmHorizon)) return Avail::Later;
        ++arm.arms;
        arm.next_step = p.step + 1;
        arm.last_time = p.time;
        arm.last_rpm = Shaft(meas.timing->cfg).rpm(p.time);
        arm.from = std::max(from, static_cast<int64_t>(std::ceil(p.time * meas.fs - 1e-6)));
        arm.blocks_left = static_cast<int64_t>(module_param(*meas.timing, Param::TriggersPerArm));
      }
      from = std::max(from, arm.from);
      natural = std::max(natural, arm.from + delay);
    }
    // Free run takes precedence over software triggers, and software triggers over the level
    // search, so pending triggers stay unused while the module is free-running.
    if (free_run(meas)) {
      blk.start = natural;
    } else if (meas.pending_triggers > 0) {
      --meas.pending_triggers;
      blk.start = from + delay;
      blk.triggered = true;
    } else {
      // A poll with nothing new to find returns at once instead of
      // searching the same window again.
      if (meas.no_trigger_from == from && meas.no_trigger_generation == signal_generation())
        return Avail::Later;
      double corr = 0;
      int64_t n = search_trigger(s, from, &corr);
      if (n < 0) {
        meas.no_trigger_from = from;
        meas.no_trigger_generation = signal_generation();
        return Avail::Later;
      }
      blk.start = n + delay;
      blk.trig_corr = corr;
      blk.triggered = true;
    }
    meas.blocks.push_back(blk);
    // blocks_left is decremented on every block but only read when arming by speed or time.
    --meas.arm.blocks_left;
    // With manual arm, the measurement goes idle after TriggersPerArm blocks, and armMeasure
    // resets that count.
    if (manual_arm(meas) &&
        ++meas.triggers_this_arm >= static_cast<int64_t>(module_param(*meas.timing, Param::TriggersPerArm)))
      meas.state = kIdle;  // this arm's blocks are all taken; armMeasure again
  }
  return Avail::Yes;
}

// ---- actions ---------------------------------------------------------------------------

qda_status_t init_measure(Session &s, int32_t id) { return begin_measurement(s, id); }

// After the id is checked, the whole measurement is replaced by a new booted one, whatever id was
// named.
qda_status_t end_measurement(Session &s, int32_t id) {
  std::vector<ChanRef> refs;
  if (qda_status_t st = resolve_ids(s, id, &refs)) return st;
  s.meas.reset(new Measurement);
  return kOk;
}

qda_status_t clear_latched_overloads(Session &s, int32_t id) {
  std::vector<ChanRef> refs;
  if (qda_status_t st = resolve_ids(s, id, &refs)) return st;
  for (const ChanRef &r : refs)
    if (r.type == ChanType::Input) r.input().latched = false;
  return kOk;
}

qda_status_t meas_action(Session &s, Cmd cmd, int32_t id, int32_t value) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  Measurement &meas = *s.meas;
  switch (cmd) {
    case Cmd::armMeasure:
      if ((st = need_measurement(s, cmd))) return st;
      // Arming sets the state to armed and resets the count of blocks taken in this arm.
      meas.state = kArmed;
      meas.triggers_this_arm = 0;
      ++meas.arms;
      return kOk;
    case Cmd::preArmMeasure:
    case Cmd::initMeasureFinish: return need_measurement(s, cmd);
    // Unlike the other actions, this needs no measurement to exist and always returns to booted.
    case Cmd::initMeasureToBooted: s.meas.reset(new Measurement); return kOk;
    case Cmd::triggerMeasure:
      if ((st = need_measurement(s, cmd))) return st;
      if (meas.state != kArmed) return fail(kErrMeasState, "%s: the measurement is not armed", cmd_name(cmd));
      ++meas.pending_triggers;
      return kOk;
    case Cmd::octaveCtl:
      // octaveCtl only checks that its value is in range; the measurement is not changed.
      if (value < int_of(qda7720::OCTAVE_CTL_STOP) || value > int_of(qda7720::OCTAVE_CTL_CONTINUE))
        return fail(kErrBadSetting, "octaveCtl: %d is not one of 0, 1, 2", value);
      return kOk;
    case Cmd::updateSrcParm:
      if (qda_status_t st =
              check_range(kErrBadSetting, "updateSrcParm:", value, QDA_SIM_NAMED(SRCPARM_UPDATE_IMMED),
                          QDA_SIM_NAMED(SRCPARM_UPDATE_TRGINTRGOUT)))
        return st;
      // Succeeds when at least one channel named by id is a source.
      for (const ChanRef &r : refs)
        if (r.type == ChanType::Source) return kOk;
      return fail(kErrWrongChannelType, "updateSrcParm: id %d names no source channel", id);
    default: return fail(kErrNotSupported, "%s", cmd_name(cmd));
  }
}

// ---- the measurement state -------------------------------------------------------------

int meas_state(Session &s) {
  Measurement &meas = *s.meas;
  // Idle with blocks an input has not read yet reports CONVERT. Otherwise the stored state is
  // reported.
  if (meas.state != kArmed) {
    if (meas.state == kIdle) {
      for (size_t i = 0; i < meas.inputs.size(); ++i)
        if (meas.next_block[i] < static_cast<int64_t>(meas.blocks.size()))
          return int_of(qda7720::MEAS_STATE_CONVERT);
    }
    return meas.state;
  }
  // When armed, a block will come without waiting (free run or a pending software trigger), or
  // unread blocks remain, so the state is CONVERT. Otherwise the module is waiting for a trigger.
  if (free_run(meas) || meas.pending_triggers > 0) return int_of(qda7720::MEAS_STATE_CONVERT);
  for (size_t i = 0; i < meas.inputs.size(); ++i)
    if (meas.next_block[i] < static_cast<int64_t>(meas.blocks.size()))
      return int_of(qda7720::MEAS_STATE_CONVERT);
  return int_of(qda7720::MEAS_STATE_TRIGGER);
}

}  // namespace sim
