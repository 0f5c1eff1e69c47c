// Computed readouts: values the module works out when asked. The current
// peak, RMS and FIFO fill of an input (getCurrentValue, getCurrentData), the
// read-only values of the measurement and its channels (getMeasState,
// blockAvailable, getCurrentRpm, getDataRpm, getScale, ...), the overload
// lists (checkOverloads), autoRange's peak search, and the array channel
// list (arrayControl, arrayReadChan).
#include "readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "constants.h"
#include "measure.h"
#include "pace.h"
#include "params.h"
#include "status.h"
#include "tachs.h"

namespace sim {

namespace {

// Peak, RMS or FIFO fill of an input over the latest blocksize of signal.
qda_status_t current_value(Session &s, const ChanRef &r, int32_t selector, double *value, bool *over) {
  const Module &m = *r.mod;
  Measurement &meas = *s.meas;
  *over = false;
  // The FIFO fill comes back at once. An input that is not part of the measurement reports 0, and
  // *over stays false.
  if (selector == int_of(qda7720::CURRENT_VAL_FIFO_AVAIL)) {
    int i = measured_index(s, r);
    *value = i < 0 ? 0.0 : static_cast<double>(samples_waiting(s, static_cast<size_t>(i)));
    return kOk;
  }
  // Only peak and RMS continue past here. Any other selector fails, so callers that test the
  // active flag first never reach this check for inactive inputs.
  if (selector != int_of(qda7720::CURRENT_VAL_PEAK) && selector != int_of(qda7720::CURRENT_VAL_RMS))
    return fail(kErrBadSelector, "selector %d is not CURRENT_VAL_PEAK, _RMS or _FIFO_AVAIL", selector);
  // Without measured data the window is the first Blocksize samples (0..n-1) at the nominal rate
  // of 2.56 × Span. For example, a Span of 20000 gives fs 51200.
  double fs = 2.56 * module_param(m, Param::Span);
  int64_t n = static_cast<int64_t>(module_param(m, Param::Blocksize));
  int64_t end = n;
  // Measured data is used only after the measurement has left the booted state, has at least one
  // block, and includes this input. The window then ends at the end of the latest block and uses
  // the measurement's rate and blocksize.
  if (meas.state != int_of(qda7720::MEAS_STATE_BOOTED) && !meas.blocks.empty() && measured_index(s, r) >= 0) {
    fs = meas.fs;
    n = meas.blocksize;
    end = meas.blocks.back().start + meas.blocksize;
  }
  // A buffer is never larger than 2^20 samples. A larger blocksize keeps the same end, so only the
  // newest 1048576 samples are examined.
  n = std::min<int64_t>(n, 1 << 20);
  std::vector<double> x(static_cast<size_t>(n));
  block_samples(m, r.index, end - n, n, fs, x.data());
  double full = input_full_scale(m, r.index);
  double peak = 0, sq = 0;
  for (double v : x) {
    peak = std::max(peak, std::fabs(v));
    sq += v * v;
  }
  *over = peak >= full;
  // AmpScale multiplies peak or RMS alike; a raw peak of 0.5 V with AmpScale 2 reports 1.0. RMS is
  // the square root of the mean of the n squared samples.
  double amp = param_value(m, Param::AmpScale, ChanType::Input, r.index);
  *value =
      amp * (selector == int_of(qda7720::CURRENT_VAL_PEAK) ? peak : std::sqrt(sq / static_cast<double>(n)));
  return kOk;
}

}  // namespace

// Non-input channels of id are skipped, and the first input found gives the answer. The overload
// flag is computed but dropped here.
qda_status_t meas_current_value(Session &s, int32_t id, int32_t selector, double *value) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  for (const ChanRef &r : refs) {
    if (r.type != ChanType::Input) continue;
    bool over;
    return current_value(s, r, selector, value, &over);
  }
  return fail(kErrWrongChannelType, "getCurrentValue: id %d names no input channel", id);
}

// index counts only the input channels of id, in the order resolve_ids returns them; index 0 is
// the first input, whatever other channels id also names.
qda_status_t serve_getCurrentData(Cmd, Session &s, qda_int32_t id, qda_int32_t selector, qda_int32_t index,
                                  char *text, qda_int32_t *value) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  std::vector<ChanRef> inputs;
  for (const ChanRef &r : refs)
    if (r.type == ChanType::Input) inputs.push_back(r);
  if (index < 0 || static_cast<size_t>(index) >= inputs.size())
    return fail(kErrOutOfRange, "getCurrentData: index %d is outside the %zu input(s) of id %d", index,
                inputs.size(), id);
  const ChanRef &r = inputs[static_cast<size_t>(index)];
  char buf[QDA_TEXT_MAX];
  // This check comes before selector validation, so an inactive input returns CVT_DATA_NONE and
  // its text even for a selector that current_value would reject.
  if (r.param(Param::Active) != qda7720::CHANNEL_ON) {
    *value = int_of(qda7720::CVT_DATA_NONE);
    std::snprintf(buf, sizeof buf, "input %d: inactive", r.id);
    copy_text(text, QDA_TEXT_MAX, buf);
    return kOk;
  }
  double v;
  bool over;
  if ((st = current_value(s, r, selector, &v, &over))) return st;
  const char *what = selector == int_of(qda7720::CURRENT_VAL_PEAK)  ? "peak"
                     : selector == int_of(qda7720::CURRENT_VAL_RMS) ? "rms"
                                                                    : "fifo";
  if (selector == int_of(qda7720::CURRENT_VAL_FIFO_AVAIL)) {
    *value = static_cast<int32_t>(std::min(v, 2147483647.0));
    std::snprintf(buf, sizeof buf, "input %d: %.0f samples available", r.id, v);
  } else {
    // Current-value table units: microvolts. CVT_DATA_OVLD and
    // CVT_DATA_NONE are markers, so a value that is neither overloaded nor
    // inactive stays strictly between them (1 V and more reads
    // CVT_DATA_OVLD - 1; the text gives the value itself).
    double uv = std::round(v * 1e6);
    // A value of 0.25 V rounds to 250000 µV and is kept. An overload still replaces any value with
    // CVT_DATA_OVLD on the next line.
    uv = std::max(qda7720::CVT_DATA_NONE + 1.0, std::min(qda7720::CVT_DATA_OVLD - 1.0, uv));
    *value = over ? int_of(qda7720::CVT_DATA_OVLD) : static_cast<int32_t>(uv);
    std::snprintf(buf, sizeof buf, "input %d: %s %.6g V%s", r.id, what, v, over ? " (overload)" : "");
  }
  copy_text(text, QDA_TEXT_MAX, buf);
  return kOk;
}

// ---- computed values ---------------------------------------------------------------------

namespace {

// *shifted_out: a call's inputs share one warning of blocks lost.
bool block_ready(Session &s, const ChanRef &r, bool *shifted_out) {
  // An input that is not measured is never ready. Lost blocks are shifted out before the due test,
  // so the test looks at the oldest block still held.
  int i = measured_index(s, r);
  if (i < 0) return false;
  shift_out_lost(s, static_cast<size_t>(i), shifted_out);
  return block_due(s, s.meas->next_block[static_cast<size_t>(i)]) == Avail::Yes;
}

}  // namespace

qda_status_t meas_get_int(Session &s, Cmd cmd, int32_t id, int32_t *value) {
  ChanRef r;
  qda_status_t st;
  std::vector<ChanRef> refs;
  switch (cmd) {
    // The id is resolved only so that an unknown id fails; the state itself is measurement-wide.
    case Cmd::getMeasState:
      if ((st = resolve_ids(s, id, &refs))) return st;
      *value = meas_state(s);
      return kOk;
    case Cmd::blockAvailable: {
      if ((st = resolve_ids(s, id, &refs))) return st;
      // Example: two measured inputs, one ready and one not, give 0. Because of the &&
      // short-circuit, block_ready and its shifting out of lost blocks stop at the first input
      // that is not ready.
      bool any = false, all = true, shifted_out = false;
      for (const ChanRef &c : refs) {
        if (c.type != ChanType::Input || measured_index(s, c) < 0) continue;
        any = true;
        all = all && block_ready(s, c, &shifted_out);
      }
      *value = any && all ? 1 : 0;
      return kOk;
    }
    // Overload and shutdown give the same answer, from the first source of id.
    case Cmd::checkSrcOverload:
    case Cmd::checkSrcShutdown:
      if ((st = first_channel_of(s, cmd_name(cmd), id, SRC, &r))) return st;
      *value = source_shut_down(*r.mod, r.index) ? 1 : 0;
      return kOk;
    // An overread is never reported; the call only validates that id holds a source.
    case Cmd::checkSrcOverread:
      if ((st = first_channel_of(s, cmd_name(cmd), id, SRC, &r))) return st;
      *value = 0;
      return kOk;
    // An underrun is reported only for an active arbitrary-waveform source whose buffer holds no
    // words.
    case Cmd::checkSrcUnderrun:
      if ((st = first_channel_of(s, cmd_name(cmd), id, SRC, &r))) return st;
      *value = r.param(Param::Active) == qda7720::CHANNEL_ON && source_is_arb(*r.mod, r.index) &&
                       r.source().buffer.empty()
                   ? 1
                   : 0;
      return kOk;
    // The current blocksize maximum is the module's FifoSize setting, not a fixed limit.
    case Cmd::getBlocksizeCurrentMax:
      if ((st = first_channel_of(s, cmd_name(cmd), id, ALL, &r))) return st;
      *value = static_cast<int32_t>(module_param(*r.mod, Param::FifoSize));
      return kOk;
    case Cmd::getFifoSizeCurrentMax:
      if ((st = first_channel_of(s, cmd_name(cmd), id, ALL, &r))) return st;
      *value = int_of(qda7720::FIFO_SIZE_MAX);
      return kOk;
    // Decimation is ClockFreq / (2.56 × Span), rounded to the nearest whole number. For example,
    // 102400 / (2.56 × 20000) = 2.
    case Cmd::getDecimation:
      if ((st = first_channel_of(s, cmd_name(cmd), id, ALL, &r))) return st;
      *value = static_cast<int32_t>(
          std::lround(module_param(*r.mod, Param::ClockFreq) / 2.56 / module_param(*r.mod, Param::Span)));
      return kOk;
    // Block-ready counts only measured inputs. Overload-change is set by any input whose last
    // block overloaded, and the warning bit is set by any pending measurement warning.
    case Cmd::getInterruptReason: {
      if ((st = resolve_ids(s, id, &refs))) return st;
      int32_t bits = 0;
      bool shifted_out = false;
      for (const ChanRef &c : refs) {
        if (c.type != ChanType::Input) continue;
        if (measured_index(s, c) >= 0 && block_ready(s, c, &shifted_out))
          bits |= int_of(qda7720::IRQ_BLOCK_READY);
        if (c.input().overload) bits |= int_of(qda7720::IRQ_OVERLOAD_CHANGE);
      }
      if (!s.meas->warnings.empty()) bits |= int_of(qda7720::IRQ_MEAS_WARNING);
      *value = bits;
      return kOk;
    }
    case Cmd::getOctaveBlocksize:
      // Values an octave read gives per input (octave_band_mids).
      if ((st = first_channel_of(s, cmd_name(cmd), id, IN, &r))) return st;
      *value =
          static_cast<int32_t>(octave_band_mids(*r.mod, r.index, module_param(*r.mod, Param::Span)).size());
      return kOk;
    // Always 0 once id resolves.
    case Cmd::getSamplesToPreArm:
      if ((st = resolve_ids(s, id, &refs))) return st;
      *value = 0;
      return kOk;
    default: return fail(kErrNotSupported, "%s", cmd_name(cmd));
  }
}

qda_status_t meas_get_real(Session &s, Cmd cmd, int32_t id, double *value) {
  ChanRef r;
  qda_status_t st;
  switch (cmd) {
    // getCurrentRpm reads the tach at the present measurement time. getDataRpm reads it at the
    // start of the block last read.
    case Cmd::getCurrentRpm:
    case Cmd::getDataRpm:
      if ((st = first_channel_of(s, cmd_name(cmd), id, TACH, &r))) return st;
      if (cmd == Cmd::getDataRpm) {
        // The speed at the first sample of the latest block read (0 before
        // the first).
        const Measurement &meas = *s.meas;
        if (meas.last_block_read < 0) {
          *value = 0.0;
          return kOk;
        }
        const BlockInfo &b = meas.blocks[static_cast<size_t>(meas.last_block_read)];
        *value = tach_rpm(*r.mod, r.index, static_cast<double>(b.start) / meas.fs);
        return kOk;
      }
      *value = tach_rpm(*r.mod, r.index, measurement_time(s));
      return kOk;
    case Cmd::getNextArmRpm:
      if ((st = first_channel_of(s, cmd_name(cmd), id, ALL, &r))) return st;
      // When arming by speed or time, the next arm is searched from the start of the block after
      // the latest one, (start + step) / fs, or from 0 s before any block.
      if (arms_by_speed_or_time(*r.mod)) {
        // The speed of the arm point the module waits for.
        const Measurement &meas = *s.meas;
        double ready =
            meas.blocks.empty() ? 0.0 : static_cast<double>(meas.blocks.back().start + meas.step) / meas.fs;
        *value = next_arm(*r.mod, meas.arm, ready).rpm;
        return kOk;
      }
      *value = module_param(*r.mod, Param::RpmLow) +
               static_cast<double>(s.meas->arms) * module_param(*r.mod, Param::RpmInterval);
      return kOk;
    case Cmd::getScale: {
      // Volts per count of the raw data: of the input's data size, or of
      // the source's 24-bit converter.
      if ((st = first_channel_of(s, cmd_name(cmd), id, IN | SRC, &r))) return st;
      double full =
          r.type == ChanType::Input ? input_full_scale(*r.mod, r.index) : range_volts(r.param(Param::Range));
      // A source count is 1 / 8388607 of its range, the largest positive 24-bit value; a 10 V
      // range gives about 1.19e-6 V per count.
      if (r.type == ChanType::Source) {
        *value = full / 8388607.0;
        return kOk;
      }
      double size = r.param(Param::DataSize);
      double amp = r.param(Param::AmpScale);
      // 16-bit data divides full scale by 32767, and 32-bit integer data by 2147483647. Float32
      // samples use AmpScale alone, without a full-scale factor.
      if (size == qda7720::DATA_SIZE_16)
        *value = amp * full / 32767.0;
      else if (size == qda7720::DATA_SIZE_FLOAT32)
        *value = amp;
      else
        *value = amp * full / 2147483647.0;
      return kOk;
    }
    case Cmd::getTachClockFreq:
      if ((st = first_channel_of(s, cmd_name(cmd), id, TACH, &r))) return st;
      *value = tach_clock();
      return kOk;
    case Cmd::getTachDelay:
      if ((st = first_channel_of(s, cmd_name(cmd), id, TACH, &r))) return st;
      *value = qda7720::ANALOG_DELAY;
      return kOk;
    case Cmd::getTrigCorr: {
      std::vector<ChanRef> refs;
      if ((st = resolve_ids(s, id, &refs))) return st;
      // Both values are 0 before the first block is read; otherwise they come from the block last
      // read.
      int64_t b = s.meas->last_block_read;
      *value = b >= 0 ? s.meas->blocks[static_cast<size_t>(b)].trig_corr : 0.0;
      return kOk;
    }
    default: return fail(kErrNotSupported, "%s", cmd_name(cmd));
  }
}

qda_status_t meas_auto_range(Session &s, Cmd, int32_t id, double seconds) {
  // The seconds check comes before id is resolved, so a bad duration fails even for an unknown id.
  if (qda_status_t st = check_range(kErrOutOfRange, "autoRange: seconds", seconds,
                                    QDA_SIM_NAMED(AUTO_RANGE_TIME_MIN), QDA_SIM_NAMED(AUTO_RANGE_TIME_MAX)))
    return st;
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  bool any = false;
  for (const ChanRef &r : refs) {
    if (r.type != ChanType::Input) continue;
    any = true;
    // The range of the input's mode (Range, RangeCharge or RangeMike).
    const Param range_param = input_range_param(*r.mod, r.index);
    const ParamDesc &d = param_desc(range_param);
    // The nominal rate 2.56 × Span is used, not a running measurement's rate. The sample count is
    // capped at 2^20, so long durations examine at most 1048576 samples.
    double fs = 2.56 * module_param(*r.mod, Param::Span);
    int64_t n = std::min<int64_t>(std::llround(seconds * fs), 1 << 20);
    double peak = 0;
    InputSignal signal(*r.mod, r.index, fs);
    constexpr int64_t kPiece = 4096;
    double piece[kPiece];
    // The signal is read in 4096-sample pieces into a stack buffer, so memory use stays the same
    // whatever the duration.
    for (int64_t at = 0; at < n; at += kPiece) {
      int64_t len = std::min(kPiece, n - at);
      signal.samples(at, len, piece);
      for (int64_t i = 0; i < len; ++i) peak = std::max(peak, std::fabs(piece[i]));
    }
    // Smallest range that holds the peak with 1 dB to spare.
    double want = 20.0 * std::log10(std::max(peak, 1e-12)) + 1.0;
    // Rounds up onto the grid d.min + k × step, and the -1e-9 keeps an exact grid value from
    // moving up a step. With d.min -20 and step 10, a 0.5 V peak wants -5.02 dB and gets 0 dB.
    double range = d.min + std::ceil(std::max(0.0, want - d.min) / d.step - 1e-9) * d.step;
    range = std::min(d.max, range);
    double old = r.param(range_param);
    double mode = r.param(Param::AutoRangeMode);
    // UP mode only ever raises the range and DOWN mode only ever lowers it; other modes store the
    // computed range as is.
    if (mode == qda7720::AUTO_RANGE_MODE_UP) range = std::max(range, old);
    if (mode == qda7720::AUTO_RANGE_MODE_DOWN) range = std::min(range, old);
    store_param(*r.mod, range_param, r.type, r.index, range);
  }
  // Ranges are stored input by input. This fails only when id held no input at all, in which case
  // nothing was changed.
  if (!any) return fail(kErrWrongChannelType, "autoRange: id %d names no input channel", id);
  return kOk;
}

qda_status_t serve_checkOverloads(Cmd, Session &s, qda_int32_t id, qda_int16_t *anyOverload,
                                  qda_int16_t *overloaded, qda_int16_t *underranged, qda_int16_t *latched) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  // Each list holds channel ids, ended by 0 when shorter than
  // QDA_OVERLOAD_LIST_MAX.
  std::vector<int16_t> lists[3];
  for (const ChanRef &r : refs) {
    if (r.type != ChanType::Input) continue;
    const InputState &in = r.input();
    // Channel ids are narrowed to 16 bits for the output lists.
    if (in.overload) lists[0].push_back(static_cast<int16_t>(r.id));
    if (in.underrange) lists[1].push_back(static_cast<int16_t>(r.id));
    if (in.latched) lists[2].push_back(static_cast<int16_t>(r.id));
  }
  int16_t *outs[3] = {overloaded, underranged, latched};
  for (int i = 0; i < 3; ++i) {
    // The 0 terminator is added only when there is room. A full list is cut to
    // QDA_OVERLOAD_LIST_MAX, and output entries past the copied ones are left untouched.
    if (lists[i].size() < QDA_OVERLOAD_LIST_MAX) lists[i].push_back(0);
    lists[i].resize(std::min<size_t>(lists[i].size(), QDA_OVERLOAD_LIST_MAX));
    std::copy(lists[i].begin(), lists[i].end(), outs[i]);
  }
  *anyOverload = lists[0].size() > 1 || lists[0][0] != 0 ? 1 : 0;
  return kOk;
}

// ---- array channel list --------------------------------------------------------------------

qda_status_t serve_arrayControl(Cmd, Session &s, qda_int32_t command, const double *values) {
  // command = number of channel ids in values (1..200); 0 clears the list.
  if (command == 0) {
    // A command of 0 clears the list and restarts reading at its first channel.
    s.array_list.clear();
    s.array_pos = 0;
    return kOk;
  }
  if (qda_status_t st =
          check_range(kErrOutOfRange, "arrayControl: channel count", command,
                      QDA_SIM_NAMED(ARRAYCONTROL_MIN_CHANS), QDA_SIM_NAMED(ARRAYCONTROL_MAX_CHANS)))
    return st;
  // Beyond the range check, the count must also fit QDA_ARRAY_CONTROL_READ_MAX.
  if (command > QDA_ARRAY_CONTROL_READ_MAX)
    return fail(kErrOutOfRange, "arrayControl: channel count %d is above QDA_ARRAY_CONTROL_READ_MAX (%d)",
                command, QDA_ARRAY_CONTROL_READ_MAX);
  std::vector<int32_t> list;
  for (int i = 0; i < command; ++i) {
    double v = values[i];
    ChanRef r;
    // NaN fails the comparison, and fractional values are truncated (3.7 names channel 3). The
    // error reports the value's position from 1, and the session list changes only after every
    // value passes.
    if (!(v >= 1 && v <= 2147483647.0) || !channel_ref(s, static_cast<int32_t>(v), &r) ||
        r.type != ChanType::Input)
      return fail(kErrUnknownId, "arrayControl: value %d (%g) is not an input channel id", i + 1, v);
    list.push_back(static_cast<int32_t>(v));
  }
  s.array_list = list;
  s.array_pos = 0;
  return kOk;
}

qda_status_t serve_arrayReadChan(Cmd, Session &s, qda_int32_t *count, double *values) {
  if (s.array_list.empty()) return fail(kErrNoChannels, "arrayReadChan: arrayControl set no channel list");
  ChanRef r;
  // Reading goes round robin: with 3 channels, the 4th call reads the first again. The position
  // advances only on success.
  int32_t id = s.array_list[s.array_pos % s.array_list.size()];
  if (!channel_ref(s, id, &r)) return fail(kErrUnknownId, "arrayReadChan: no channel %d", id);
  // The latest blocksize of the channel's signal, at most QDA_ARRAY_READ_MAX
  // values, scaled to engineering units.
  Measurement &meas = *s.meas;
  // Same window as current_value, except that there is no booted-state test and at most
  // QDA_ARRAY_READ_MAX values are returned, so values needs room for that many.
  double fs = 2.56 * module_param(*r.mod, Param::Span);
  int64_t n = static_cast<int64_t>(module_param(*r.mod, Param::Blocksize)), end = n;
  if (!meas.blocks.empty() && measured_index(s, r) >= 0) {
    fs = meas.fs;
    n = meas.blocksize;
    end = meas.blocks.back().start + n;
  }
  n = std::min<int64_t>(n, QDA_ARRAY_READ_MAX);
  block_samples(*r.mod, r.index, end - n, n, fs, values);
  double amp = param_value(*r.mod, Param::AmpScale, ChanType::Input, r.index);
  for (int64_t i = 0; i < n; ++i) values[i] *= amp;
  *count = static_cast<int32_t>(n);
  ++s.array_pos;
  return kOk;
}

}  // namespace sim
