// Measurement data: block reads in every data class, spectra, overloads,
// trailers, current values, tach time stamps, warnings and the array
// channel list.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>

#include "constants.h"
#include "measure.h"
#include "params.h"
#include "status.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

void fft(std::vector<std::complex<double>> &a) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double ang = -2.0 * kPi / static_cast<double>(len);
    std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t j = 0; j < len / 2; ++j) {
        std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

double window_value(const InputState &in, double kind, size_t i, size_t n) {
  double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
  if (kind == qda7720::WINDOW_HANNING) return 0.5 - 0.5 * std::cos(x);
  if (kind == qda7720::WINDOW_FLATTOP)
    return 0.21557895 - 0.41663158 * std::cos(x) + 0.277263158 * std::cos(2 * x) -
           0.083578947 * std::cos(3 * x) + 0.006947368 * std::cos(4 * x);
  if ((kind == qda7720::WINDOW_USER1 || kind == qda7720::WINDOW_USER2) && in.user_window.size() == n)
    return in.user_window[i] * in.user_window_scale;
  return 1.0;
}

// Linear magnitude spectrum (peak volts of each line) of a block: N/2 lines
// spaced fs/N, corrected for the window's gain.
std::vector<double> spectrum(const InputState &in, double window, const std::vector<double> &x) {
  size_t n = x.size();
  std::vector<std::complex<double>> a(n);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    double w = window_value(in, window, i, n);
    sum += w;
    a[i] = x[i] * w;
  }
  fft(a);
  if (sum == 0) sum = 1;
  std::vector<double> out(n / 2);
  for (size_t i = 0; i < n / 2; ++i) out[i] = std::abs(a[i]) * (i == 0 ? 1.0 : 2.0) / sum;
  return out;
}

bool pow2(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

bool spectrum_blocksize(int64_t n) {
  return pow2(n) && n >= qda7720::FFT_BLOCKSIZE_MIN && n <= qda7720::FFT_BLOCKSIZE_MAX;
}

enum class Out { F64, I16, I32, F32 };

// Writes n values (volts at the input) into the caller's array from
// position `at`, in its class: engineering units (x AmpScale) for the real
// classes, counts of the full scale for the integer ones.
void put_values(Out out, void *data, int64_t at, const double *v, int64_t n, double amp, double full) {
  switch (out) {
    case Out::F64: {
      double *d = static_cast<double *>(data) + at;
      for (int64_t i = 0; i < n; ++i) d[i] = v[i] * amp;
      break;
    }
    case Out::F32: {
      float *d = static_cast<float *>(data) + at;
      for (int64_t i = 0; i < n; ++i) d[i] = static_cast<float>(v[i] * amp);
      break;
    }
    case Out::I16: {
      int16_t *d = static_cast<int16_t *>(data) + at;
      for (int64_t i = 0; i < n; ++i)
        d[i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::round(v[i] / full * 32767.0))));
      break;
    }
    case Out::I32: {
      int32_t *d = static_cast<int32_t *>(data) + at;
      for (int64_t i = 0; i < n; ++i)
        d[i] = static_cast<int32_t>(
            std::max(-2147483648.0, std::min(2147483647.0, std::round(v[i] / full * 2147483647.0))));
      break;
    }
  }
}

double peak_of(const double *v, int64_t n) {
  double peak = 0;
  for (int64_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(v[i]));
  return peak;
}

// Folds the spectrum of a new block into the input's module average and
// sets what the input offers as frequency data.
//   AVG_NONE  the block's own spectrum.
//   AVG_LIN   mean of the line magnitudes over AvgNumber blocks.
//   AVG_RMS   root of the mean square of the line magnitudes over AvgNumber blocks.
//   AVG_PEAK  each line's largest magnitude over AvgNumber blocks.
//   AVG_EXPO  exponential mean: each block moves it by 1/AvgWeight of the
//             difference (by 1/k for the k-th block while k < AvgWeight).
// A finished average (AvgNumber blocks in) is offered until the next block
// begins a new one. The offered spectrum follows the average every
// AvgUpdate blocks, and always when an average finishes.
void fold_average(const Module &m, int input, InputReading &r, const std::vector<double> &lines) {
  const ChanType type = ChanType::Input;
  double mode = param_value(m, Param::AvgMode, type, input);
  double number = param_value(m, Param::AvgNumber, type, input);
  int64_t update = std::max<int64_t>(1, static_cast<int64_t>(param_value(m, Param::AvgUpdate, type, input)));
  double weight = param_value(m, Param::AvgWeight, type, input);
  if (mode == qda7720::AVG_NONE) {
    r.spectrum = lines;
    r.average_complete = false;
    r.averaged = 0;
    return;
  }
  if (r.finished || r.avg_mode != mode || r.avg_number != number || r.average.size() != lines.size()) {
    r.average.assign(lines.size(), 0.0);
    r.averaged = 0;
    r.finished = false;
    r.avg_mode = mode;
    r.avg_number = number;
  }
  ++r.averaged;
  const double count = static_cast<double>(r.averaged);
  std::vector<double> &acc = r.average;
  for (size_t i = 0; i < lines.size(); ++i) {
    double x = lines[i];
    if (mode == qda7720::AVG_LIN) acc[i] += x;
    else if (mode == qda7720::AVG_RMS) acc[i] += x * x;
    else if (mode == qda7720::AVG_PEAK) acc[i] = std::max(acc[i], x);
    else acc[i] += (x - acc[i]) / std::min(count, weight);  // AVG_EXPO
  }
  r.finished = mode != qda7720::AVG_EXPO && count >= number;
  if (r.averaged % update != 0 && !r.finished && !r.spectrum.empty()) return;
  r.spectrum.resize(acc.size());
  for (size_t i = 0; i < acc.size(); ++i) {
    if (mode == qda7720::AVG_LIN) r.spectrum[i] = acc[i] / count;
    else if (mode == qda7720::AVG_RMS) r.spectrum[i] = std::sqrt(acc[i] / count);
    else r.spectrum[i] = acc[i];
  }
  r.average_complete = r.finished;
}

// Measures the input's current block as a module that computes spectra
// does: the time data are kept and the spectrum folded into the average.
void make_spectrum(const Measurement &meas, const ChanRef &ref, InputReading &r) {
  const Module &m = *ref.mod;
  const InputState &in = m.inputs[static_cast<size_t>(ref.index)];
  r.samples.resize(static_cast<size_t>(meas.blocksize));
  block_samples(m, ref.index, meas.blocks[static_cast<size_t>(r.block)].start, meas.blocksize, meas.fs, r.samples.data());
  r.peak = peak_of(r.samples.data(), meas.blocksize);
  fold_average(m, ref.index, r, spectrum(in, param_value(m, Param::Window, ChanType::Input, ref.index), r.samples));
  r.spectrum_made = true;
}

struct ChannelBlock {
  ChanRef ref;
  int index;      // in the measurement
  bool advance;   // the read takes the input's next block
};

void update_trailer(Session &s, int64_t b, bool overload, bool underrange, bool average_complete) {
  Measurement &meas = *s.meas;
  meas.last_block_read = b;
  int32_t info = int_of(qda7720::TRAILER_INFO_SETTLED);
  if (overload) info |= int_of(qda7720::TRAILER_INFO_OVERLOAD);
  if (!underrange) info |= int_of(qda7720::TRAILER_INFO_NOT_UNDERRANGE);
  if (meas.blocks[static_cast<size_t>(b)].triggered) info |= int_of(qda7720::TRAILER_INFO_TRIGGER);
  if (average_complete) info |= int_of(qda7720::TRAILER_INFO_STOP);
  long dec = std::lround(module_param(*meas.timing, Param::ClockFreq) / 2.56 / meas.span);
  if (dec % 5 == 0) {
    info |= int_of(qda7720::TRAILER_INFO_DEC_5);
    dec /= 5;
  }
  int e = 0;
  while (dec > 1) {
    dec >>= 1;
    ++e;
  }
  info |= (e << int_of(qda7720::TRAILER_INFO_DEC_2_SHIFT)) & int_of(qda7720::TRAILER_INFO_DEC_2_MASK);
  meas.trailer_info = info;
  for (int t = 0; t < 2; ++t)
    meas.trailer_rpm[t] = t < meas.timing->cfg.tachs ? tach_rpm(*meas.timing, t) : 0.0;
}

qda_status_t read_data(Cmd cmd, qda_session_t session, int32_t id, int32_t dataType, void *data,
                       int32_t count, int32_t *actualCount, int32_t wait, Out out) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  if (!actualCount) return fail(kErrNullPointer, "%s: actual count address is NULL", command_name);
  if (!data && count > 0) return fail(kErrNullPointer, "%s: data address is NULL", command_name);
  *actualCount = 0;
  if (dataType != int_of(qda7720::TIME_DATA) && dataType != int_of(qda7720::FREQ_DATA))
    return fail(kErrBadSelector, "%s: data type %d is not TIME_DATA or FREQ_DATA", command_name, dataType);
  // The class of raw data follows the data size that getDataSize reports
  // for the same id.
  if (out != Out::F64) {
    double size;
    qda_status_t st = param_get(*s, Cmd::getDataSize, Param::DataSize, id, &size);
    if (st) return st;
    out = size == qda7720::DATA_SIZE_16 ? Out::I16 : size == qda7720::DATA_SIZE_FLOAT32 ? Out::F32 : Out::I32;
  }
  Measurement &meas = *s->meas;
  if (meas.state == int_of(qda7720::MEAS_STATE_BOOTED))
    return fail(kErrMeasState, "%s: no measurement; call initMeasure first", command_name);
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(*s, id, &refs);
  if (st) return st;
  const unsigned type_bit = 1u << dataType;
  std::vector<ChannelBlock> blocks;
  for (const ChanRef &r : refs) {
    int i = r.type == ChanType::Input ? measured_index(*s, r) : -1;
    if (i < 0) continue;
    const InputReading &reading = meas.reading[static_cast<size_t>(i)];
    blocks.push_back({r, i, reading.block < 0 || (reading.delivered & type_bit) != 0});
  }
  if (blocks.empty())
    return fail(kErrNoChannels, "%s: id %d names no active input of the measurement", command_name, id);
  for (const ChannelBlock &cb : blocks) {
    if (!(cb.ref.mod->inputs[static_cast<size_t>(cb.ref.index)].enables & (1 << dataType)))
      return fail(kErrDataTypeDisabled, "%s: data type %d is not enabled on channel %d", command_name,
                  dataType, cb.ref.id);
  }
  const bool freq = dataType == int_of(qda7720::FREQ_DATA);
  if (freq && !spectrum_blocksize(meas.blocksize))
    return fail(kErrOutOfRange, "%s: spectra need a power-of-two blocksize of 64..8192, not %lld", command_name,
                static_cast<long long>(meas.blocksize));
  for (const ChannelBlock &cb : blocks) {
    if (!cb.advance) continue;
    Avail a = acquire(*s, meas.next_block[static_cast<size_t>(cb.index)]);
    if (a == Avail::Never) return fail(kErrMeasState, "%s: the measurement has ended", command_name);
    if (a == Avail::Later) {
      if (wait) return fail(kErrTimeout, "%s: no trigger arrived (state %d)", command_name, meas.state);
      return fail(kErrNoData, "%s: no block available yet", command_name);
    }
  }
  // Every channel's block, written channel after channel. Only what fits
  // the count is kept: the rest of a time block is streamed through for its
  // peak (overload, under-range) and dropped, so a read's memory follows
  // its count, not the blocksize. Time data are made piece by piece across
  // the channels, so that a source seen by several inputs is computed once.
  struct Stream {
    InputSignal signal;
    size_t channel;  // in blocks
    int64_t start, at, keep;
    double amp, full;
  };
  std::vector<Stream> streams;
  std::vector<double> peaks(blocks.size(), 0.0);
  SourceBank bank;
  int64_t written = 0, total = 0;
  bool average_complete = false;
  int64_t last_b = 0;
  for (size_t c = 0; c < blocks.size(); ++c) {
    const ChannelBlock &cb = blocks[c];
    const size_t i = static_cast<size_t>(cb.index);
    InputReading &reading = meas.reading[i];
    const Module &m = *cb.ref.mod;
    const InputState &in = m.inputs[static_cast<size_t>(cb.ref.index)];
    if (cb.advance) {
      reading.block = meas.next_block[i]++;
      reading.delivered = 0;
      reading.spectrum_made = false;
      reading.samples.clear();
      // An input whose frequency data are on has every block measured into
      // its spectrum (and its average), whichever data a read takes.
      if ((in.enables & (1 << int_of(qda7720::FREQ_DATA))) && spectrum_blocksize(meas.blocksize))
        make_spectrum(meas, cb.ref, reading);
    }
    if (freq && !reading.spectrum_made) make_spectrum(meas, cb.ref, reading);
    reading.delivered |= type_bit;
    last_b = std::max(last_b, reading.block);
    const double full = range_volts(param_value(m, Param::Range, ChanType::Input, cb.ref.index));
    const double amp = param_value(m, Param::AmpScale, ChanType::Input, cb.ref.index);
    const std::vector<double> *kept = freq ? &reading.spectrum : reading.samples.empty() ? nullptr : &reading.samples;
    const int64_t size = kept ? static_cast<int64_t>(kept->size()) : meas.blocksize;
    const int64_t keep = std::min(size, count - written);
    if (kept) {
      put_values(out, data, written, kept->data(), keep, amp, full);
      peaks[c] = reading.peak;
      if (freq) average_complete = average_complete || reading.average_complete;
    } else {
      streams.push_back({InputSignal(m, cb.ref.index, meas.fs, &bank), c,
                         meas.blocks[static_cast<size_t>(reading.block)].start, written, keep, amp, full});
    }
    written += keep;
    total += size;
  }
  constexpr int64_t kChunk = 2048;
  double chunk[kChunk];
  for (int64_t off = 0; off < meas.blocksize && !streams.empty(); off += kChunk) {
    int64_t n = std::min(kChunk, meas.blocksize - off);
    for (Stream &st : streams) {
      int64_t keep = std::min(n, st.keep - off);
      double peak;
      if (out == Out::F64 && keep == n) {
        // Straight into the caller's doubles, in engineering units.
        peak = st.signal.clipped(st.start + off, n, static_cast<double *>(data) + st.at + off, st.amp);
      } else {
        peak = st.signal.clipped(st.start + off, n, chunk);
        if (keep > 0) put_values(out, data, st.at + off, chunk, keep, st.amp, st.full);
      }
      peaks[st.channel] = std::max(peaks[st.channel], peak);
    }
  }
  bool overload = false, underrange = false;
  for (size_t c = 0; c < blocks.size(); ++c) {
    const ChanRef &ref = blocks[c].ref;
    InputState &in = ref.mod->inputs[static_cast<size_t>(ref.index)];
    double full = range_volts(param_value(*ref.mod, Param::Range, ChanType::Input, ref.index));
    in.overload = peaks[c] >= full;
    in.underrange = peaks[c] < 0.5 * full;
    in.latched = in.latched || in.overload;
    overload = overload || in.overload;
    underrange = underrange || in.underrange;
  }
  if (written < total) add_warning(meas, int_of(qda7720::LOST_DATA_SHIFTED_OUT_FIFO));
  *actualCount = static_cast<int32_t>(written);
  update_trailer(*s, last_b, overload, underrange, average_complete);
  return kOk;
}

}  // namespace

qda_status_t serve_readFloat64Data(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t dataType,
                                 double *data, qda_int32_t count, qda_int32_t *actualCount,
                                 qda_int32_t wait) {
  return read_data(cmd, session, id, dataType, data, count, actualCount, wait, Out::F64);
}

qda_status_t serve_readRawData(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t dataType,
                             void *data, qda_int32_t count, qda_int32_t *actualCount, qda_int32_t wait) {
  return read_data(cmd, session, id, dataType, data, count, actualCount, wait, Out::I32);
}

qda_status_t serve_readTrailerData(Cmd, qda_session_t session, double *t1, double *t2, double *t3,
                                 double *t4, qda_int32_t *i1, qda_int32_t *i2, double *t5, double *t6) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!t1 || !t2 || !t3 || !t4 || !i1 || !i2 || !t5 || !t6)
    return fail(kErrNullPointer, "readTrailerData: an output address is NULL");
  Measurement &meas = *s->meas;
  if (meas.last_block_read < 0) return fail(kErrNoData, "readTrailerData: no block has been read");
  const BlockInfo &b = meas.blocks[static_cast<size_t>(meas.last_block_read)];
  *t1 = static_cast<double>(b.start) / meas.fs;  // block start, s since initMeasure
  *t2 = b.trig_corr;                           // trigger position, samples
  *t3 = meas.trailer_rpm[0];                      // tach 1 and 2, rev/min
  *t4 = meas.trailer_rpm[1];
  *i1 = meas.trailer_info;                        // TRAILER_INFO_* bits
  *i2 = static_cast<int32_t>(meas.last_block_read + 1);  // block number from 1
  *t5 = meas.span;                                // Hz
  *t6 = meas.fs;                                  // sample rate, Hz
  return kOk;
}

qda_status_t serve_checkOverloads(Cmd, qda_session_t session, qda_int32_t id, qda_int16_t *anyOverload,
                                qda_int16_t *overloaded, qda_int16_t *underranged, qda_int16_t *latched) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!anyOverload || !overloaded || !underranged || !latched)
    return fail(kErrNullPointer, "checkOverloads: an output address is NULL");
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(*s, id, &refs);
  if (st) return st;
  // Each list holds channel ids, ended by 0 when shorter than
  // QDA_OVERLOAD_LIST_MAX.
  std::vector<int16_t> lists[3];
  for (const ChanRef &r : refs) {
    if (r.type != ChanType::Input) continue;
    const InputState &in = r.mod->inputs[static_cast<size_t>(r.index)];
    if (in.overload) lists[0].push_back(static_cast<int16_t>(r.id));
    if (in.underrange) lists[1].push_back(static_cast<int16_t>(r.id));
    if (in.latched) lists[2].push_back(static_cast<int16_t>(r.id));
  }
  int16_t *outs[3] = {overloaded, underranged, latched};
  for (int i = 0; i < 3; ++i) {
    if (lists[i].size() < QDA_OVERLOAD_LIST_MAX) lists[i].push_back(0);
    lists[i].resize(std::min<size_t>(lists[i].size(), QDA_OVERLOAD_LIST_MAX));
    std::copy(lists[i].begin(), lists[i].end(), outs[i]);
  }
  *anyOverload = lists[0].size() > 1 || lists[0][0] != 0 ? 1 : 0;
  return kOk;
}

namespace {

// Peak, RMS or FIFO fill of an input over the latest blocksize of signal.
qda_status_t current_value(Session &s, const ChanRef &r, int32_t selector, double *value, bool *over) {
  const Module &m = *r.mod;
  Measurement &meas = *s.meas;
  *over = false;
  if (selector == int_of(qda7720::CURRENT_VAL_FIFO_AVAIL)) {
    int i = measured_index(s, r);
    *value = i < 0 ? 0.0
                   : static_cast<double>(std::max<int64_t>(0, static_cast<int64_t>(meas.blocks.size()) -
                                                                  meas.next_block[static_cast<size_t>(i)]) *
                                         meas.blocksize);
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
  double full = range_volts(param_value(m, Param::Range, ChanType::Input, r.index));
  double peak = 0, sq = 0;
  for (double v : x) {
    peak = std::max(peak, std::fabs(v));
    sq += v * v;
  }
  *over = peak >= full;
  double amp = param_value(m, Param::AmpScale, ChanType::Input, r.index);
  *value = amp * (selector == int_of(qda7720::CURRENT_VAL_PEAK) ? peak : std::sqrt(sq / static_cast<double>(n)));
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
  if (param_value(*r.mod, Param::Active, r.type, r.index) != qda7720::CHANNEL_ON) {
    *value = int_of(qda7720::CVT_DATA_NONE);
    std::snprintf(buf, sizeof buf, "input %d: inactive", r.id);
    copy_text(text, QDA_TEXT_MAX, buf);
    return kOk;
  }
  double v;
  bool over;
  if ((st = current_value(*s, r, selector, &v, &over))) return st;
  const char *what = selector == int_of(qda7720::CURRENT_VAL_PEAK) ? "peak" : selector == int_of(qda7720::CURRENT_VAL_RMS) ? "rms" : "fifo";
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

// ---- tachs -------------------------------------------------------------------------------

namespace {

// Edge time stamps of a tach from time *from (s since initMeasure,
// inclusive) up to sample `to` (exclusive), at most `limit` of them, every
// TachDecimate-th edge. *from moves past the edges delivered: halfway to
// the next edge after the last one, or to the time of sample `to` when
// none is left. With a limit of 0 nothing is delivered and nothing moves.
std::vector<int32_t> tach_edges(const Session &s, const ChanRef &r, double *from, int64_t to, size_t limit) {
  const Measurement &meas = *s.meas;
  std::vector<int32_t> out;
  double rpm = tach_rpm(*r.mod, r.index);
  double ppr = param_value(*r.mod, Param::TachPpr, r.type, r.index);
  double t1 = static_cast<double>(to) / meas.fs;
  if (!(rpm > 0) || !(*from < t1) || limit == 0) return out;
  double period = 60.0 / (rpm * ppr);
  if (!(period > 0) || !std::isfinite(period)) return out;
  double phase = 0.1 * (r.index + 1) * period;  // tachs are not in phase
  int64_t dec = static_cast<int64_t>(param_value(*r.mod, Param::TachDecimate, r.type, r.index));
  // Edge indices and counter values must stay exact integers.
  double first = std::ceil((*from - phase) / period);
  if (!(std::fabs(first) < 0x1p52)) return out;
  int64_t j = static_cast<int64_t>(first);
  j = ((j + dec - 1) / dec) * dec;
  for (; out.size() < limit; j += dec) {
    double t = phase + static_cast<double>(j) * period;
    if (t >= t1) {
      *from = t1;
      return out;
    }
    if (t < *from) continue;
    double ticks = std::round(t * tach_clock());
    if (!(ticks < 0x1p62)) break;
    // The 24 MHz counter wraps at 2^32.
    out.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks))));
    *from = t + 0.5 * period;
  }
  return out;
}

qda_status_t tach_of(Session &s, const char *command_name, int32_t id, ChanRef *out) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  for (const ChanRef &r : refs)
    if (r.type == ChanType::Tach) {
      *out = r;
      return kOk;
    }
  return fail(kErrWrongChannelType, "%s: id %d names no tach channel", command_name, id);
}

int64_t measured_until(const Session &s) {
  const Measurement &meas = *s.meas;
  return meas.blocks.empty() ? 0 : meas.blocks.back().start + meas.blocksize;
}

}  // namespace

qda_status_t serve_getRawTachs(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t *data,
                             qda_int32_t count, qda_int32_t *actualCount) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  if (!actualCount || (!data && count > 0)) return fail(kErrNullPointer, "%s: an address is NULL", command_name);
  ChanRef r;
  qda_status_t st = tach_of(*s, command_name, id, &r);
  if (st) return st;
  double &pos = s->meas->tach_time[r.id];
  std::vector<int32_t> e = tach_edges(*s, r, &pos, measured_until(*s), static_cast<size_t>(count));
  std::copy(e.begin(), e.end(), data);
  *actualCount = static_cast<int32_t>(e.size());
  return kOk;
}

qda_status_t serve_sendTachs(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t mode,
                           qda_int32_t *data, qda_int32_t count, qda_int32_t *actualCount) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  if (!actualCount || (!data && count > 0)) return fail(kErrNullPointer, "%s: an address is NULL", command_name);
  if (mode != int_of(qda7720::SEND_PORT_VME) && mode != int_of(qda7720::SEND_PORT_LBUS) && mode != int_of(qda7720::SEND_PORT_LBUS_EAVES))
    return fail(kErrBadSetting, "%s: port %d is not SEND_PORT_VME, _LBUS or _LBUS_EAVES", command_name, mode);
  ChanRef r;
  qda_status_t st = tach_of(*s, command_name, id, &r);
  if (st) return st;
  // The pending time stamps are sent without being consumed: over VME into
  // the caller's array, over the local bus to the next module.
  double pos = s->meas->tach_time[r.id];
  std::vector<int32_t> e = tach_edges(*s, r, &pos, measured_until(*s), static_cast<size_t>(count));
  if (mode == int_of(qda7720::SEND_PORT_VME)) std::copy(e.begin(), e.end(), data);
  *actualCount = static_cast<int32_t>(e.size());
  return kOk;
}

// ---- warnings ------------------------------------------------------------------------------

namespace {
const char *const kWarningTexts[] = {
    "No warning",
    "Data lost: block data shifted out of the FIFO",
    "Data lost: the FIFO was emptied",
    "Not enough data in the FIFO",
    "Not enough tach pulses",
    "Resampling error",
    "RPM too high",
    "RPM too low",
    "Too many points required",
    "Too many tach pulses",
};
}  // namespace

qda_status_t serve_getMeasWarning(Cmd, qda_session_t session, qda_int32_t id, qda_int16_t *warnings,
                                qda_int32_t count, qda_int32_t *numWarnings) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (count < 0) return fail(kErrNegativeCount, "getMeasWarning: count %d is negative", count);
  if (!numWarnings || (!warnings && count > 0))
    return fail(kErrNullPointer, "getMeasWarning: an address is NULL");
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(*s, id, &refs);
  if (st) return st;
  std::deque<int> &w = s->meas->warnings;
  *numWarnings = static_cast<int32_t>(w.size());
  size_t n = std::min(w.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i) warnings[i] = static_cast<int16_t>(w[i]);
  w.erase(w.begin(), w.begin() + static_cast<long>(n));
  return kOk;
}

qda_status_t serve_getMeasWarningString(Cmd, qda_session_t session, char *text, qda_int32_t length,
                                      qda_int32_t warning) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (length < 0) return fail(kErrNegativeCount, "getMeasWarningString: length %d is negative", length);
  if (warning < int_of(qda7720::MEAS_WARNING_MIN) || warning > int_of(qda7720::MEAS_WARNING_MAX))
    return fail(kErrOutOfRange, "getMeasWarningString: warning %d is outside 0..9", warning);
  if (length == 0) return kOk;
  if (!text) return fail(kErrNullPointer, "getMeasWarningString: text address is NULL");
  copy_text(text, length, kWarningTexts[warning]);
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
  if (command < int_of(qda7720::ARRAYCONTROL_MIN_CHANS) || command > int_of(qda7720::ARRAYCONTROL_MAX_CHANS) ||
      command > QDA_ARRAY_CONTROL_READ_MAX)
    return fail(kErrOutOfRange, "arrayControl: channel count %d is outside 0..%d", command,
                int_of(qda7720::ARRAYCONTROL_MAX_CHANS));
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
