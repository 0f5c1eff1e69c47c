// Computed readouts of the inputs: current peak, RMS and FIFO fill
// (getCurrentValue, getCurrentData), and the array channel list
// (arrayControl, arrayReadChan).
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
  if (selector == int_of(qda7720::CURRENT_VAL_FIFO_AVAIL)) {
    int i = measured_index(s, r);
    *value = i < 0 ? 0.0 : static_cast<double>(samples_waiting(s, static_cast<size_t>(i)));
    return kOk;
  }
  if (selector != int_of(qda7720::CURRENT_VAL_PEAK) && selector != int_of(qda7720::CURRENT_VAL_RMS))
    return fail(kErrBadSelector, "selector %d is not CURRENT_VAL_PEAK, _RMS or _FIFO_AVAIL", selector);
  double fs = 2.56 * module_param(m, Param::Span);
  int64_t n = static_cast<int64_t>(module_param(m, Param::Blocksize));
  int64_t end = n;
  if (meas.state != int_of(qda7720::MEAS_STATE_BOOTED) && !meas.blocks.empty() && measured_index(s, r) >= 0) {
    fs = meas.fs;
    n = meas.blocksize;
    end = meas.blocks.back().start + meas.blocksize;
  }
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
  double amp = param_value(m, Param::AmpScale, ChanType::Input, r.index);
  *value =
      amp * (selector == int_of(qda7720::CURRENT_VAL_PEAK) ? peak : std::sqrt(sq / static_cast<double>(n)));
  return kOk;
}

}  // namespace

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

qda_status_t serve_getCurrentData(Cmd, qda_session_t session, qda_int32_t id, qda_int32_t selector,
                                  qda_int32_t index, char *text, qda_int32_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!text || !value) return fail(kErrNullPointer, "getCurrentData: an output address is NULL");
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(*s, id, &refs);
  if (st) return st;
  std::vector<ChanRef> inputs;
  for (const ChanRef &r : refs)
    if (r.type == ChanType::Input) inputs.push_back(r);
  if (index < 0 || static_cast<size_t>(index) >= inputs.size())
    return fail(kErrOutOfRange, "getCurrentData: index %d is outside the %zu input(s) of id %d", index,
                inputs.size(), id);
  const ChanRef &r = inputs[static_cast<size_t>(index)];
  char buf[QDA_TEXT_MAX];
  if (r.param(Param::Active) != qda7720::CHANNEL_ON) {
    *value = int_of(qda7720::CVT_DATA_NONE);
    std::snprintf(buf, sizeof buf, "input %d: inactive", r.id);
    copy_text(text, QDA_TEXT_MAX, buf);
    return kOk;
  }
  double v;
  bool over;
  if ((st = current_value(*s, r, selector, &v, &over))) return st;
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
    uv = std::max(qda7720::CVT_DATA_NONE + 1.0, std::min(qda7720::CVT_DATA_OVLD - 1.0, uv));
    *value = over ? int_of(qda7720::CVT_DATA_OVLD) : static_cast<int32_t>(uv);
    std::snprintf(buf, sizeof buf, "input %d: %s %.6g V%s", r.id, what, v, over ? " (overload)" : "");
  }
  copy_text(text, QDA_TEXT_MAX, buf);
  return kOk;
}

// ---- array channel list --------------------------------------------------------------------

qda_status_t serve_arrayControl(Cmd, qda_session_t session, qda_int32_t command, const double *values) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  // command = number of channel ids in values (1..200); 0 clears the list.
  if (command == 0) {
    s->array_list.clear();
    s->array_pos = 0;
    return kOk;
  }
  if (qda_status_t st =
          check_range(kErrOutOfRange, "arrayControl: channel count", command,
                      QDA_SIM_NAMED(ARRAYCONTROL_MIN_CHANS), QDA_SIM_NAMED(ARRAYCONTROL_MAX_CHANS)))
    return st;
  if (command > QDA_ARRAY_CONTROL_READ_MAX)
    return fail(kErrOutOfRange, "arrayControl: channel count %d is above QDA_ARRAY_CONTROL_READ_MAX (%d)",
                command, QDA_ARRAY_CONTROL_READ_MAX);
  if (!values) return fail(kErrNullPointer, "arrayControl: values is NULL");
  std::vector<int32_t> list;
  for (int i = 0; i < command; ++i) {
    double v = values[i];
    ChanRef r;
    if (!(v >= 1 && v <= 2147483647.0) || !channel_ref(*s, static_cast<int32_t>(v), &r) ||
        r.type != ChanType::Input)
      return fail(kErrUnknownId, "arrayControl: value %d (%g) is not an input channel id", i + 1, v);
    list.push_back(static_cast<int32_t>(v));
  }
  s->array_list = list;
  s->array_pos = 0;
  return kOk;
}

qda_status_t serve_arrayReadChan(Cmd, qda_session_t session, qda_int32_t *count, double *values) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!count || !values) return fail(kErrNullPointer, "arrayReadChan: an address is NULL");
  if (s->array_list.empty()) return fail(kErrNoChannels, "arrayReadChan: arrayControl set no channel list");
  ChanRef r;
  int32_t id = s->array_list[s->array_pos % s->array_list.size()];
  if (!channel_ref(*s, id, &r)) return fail(kErrUnknownId, "arrayReadChan: no channel %d", id);
  // The latest blocksize of the channel's signal, at most QDA_ARRAY_READ_MAX
  // values, scaled to engineering units.
  Measurement &meas = *s->meas;
  double fs = 2.56 * module_param(*r.mod, Param::Span);
  int64_t n = static_cast<int64_t>(module_param(*r.mod, Param::Blocksize)), end = n;
  if (!meas.blocks.empty() && measured_index(*s, r) >= 0) {
    fs = meas.fs;
    n = meas.blocksize;
    end = meas.blocks.back().start + n;
  }
  n = std::min<int64_t>(n, QDA_ARRAY_READ_MAX);
  block_samples(*r.mod, r.index, end - n, n, fs, values);
  double amp = param_value(*r.mod, Param::AmpScale, ChanType::Input, r.index);
  for (int64_t i = 0; i < n; ++i) values[i] *= amp;
  *count = static_cast<int32_t>(n);
  ++s->array_pos;
  return kOk;
}

}  // namespace sim
