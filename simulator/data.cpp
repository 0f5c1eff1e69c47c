// Measurement data: block reads in every data class, spectra, trailers,
// tach time stamps and warnings.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>

#include "constants.h"
#include "measure.h"
#include "pace.h"
#include "params.h"
#include "frequency_data.h"
#include "order_tracking.h"
#include "status.h"
#include "tachs.h"

namespace sim {

namespace {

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

// Measures the input's current block as a module that computes spectra
// does: the time data are kept and the spectrum folded into the average.
void make_spectrum(const Measurement &meas, const ChanRef &ref, InputReading &r, SourceBank *bank) {
  const Module &m = *ref.mod;
  const InputState &in = m.inputs[static_cast<size_t>(ref.index)];
  r.samples.resize(static_cast<size_t>(meas.blocksize));
  // The read's sources are shared through bank: computed once for its inputs.
  InputSignal(m, ref.index, meas.fs, bank)
      .clipped(meas.blocks[static_cast<size_t>(r.block)].start, meas.blocksize, r.samples.data());
  r.peak = peak_of(r.samples.data(), meas.blocksize);
  std::vector<double> lines =
      spectrum(in, param_value(m, Param::Window, ChanType::Input, ref.index), r.samples);
  apply_weighting(param_value(m, Param::Weighting, ChanType::Input, ref.index), meas.fs, lines);
  fold_average(m, ref.index, r.average, lines, &r.spectrum, &r.average_complete);
  r.spectrum_made = true;
}

// The octave data of the input at the end of its current block: its
// analysis runs on the input's stream from the start of the measurement
// (the read's sources, shared through bank, computed once for its inputs).
void make_octave(const Measurement &meas, const ChanRef &ref, InputReading &r, SourceBank *bank) {
  if (!r.octave_bank) r.octave_bank = std::make_shared<OctaveBank>(*ref.mod, ref.index, meas.fs);
  r.octave_bank->values_at(*ref.mod, ref.index,
                           meas.blocks[static_cast<size_t>(r.block)].start + meas.blocksize, &r.octave, bank);
  r.octave_made = true;
}

struct ChannelBlock {
  ChanRef ref;
  int index;     // in the measurement
  bool advance;  // the read takes the input's next block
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
  // The speed of tach 1 and 2 at the block's first sample.
  const double t0 = static_cast<double>(meas.blocks[static_cast<size_t>(b)].start) / meas.fs;
  for (int t = 0; t < 2; ++t)
    meas.trailer_rpm[t] = t < meas.timing->cfg.tachs ? tach_rpm(*meas.timing, t, t0) : 0.0;
}

qda_status_t read_data(Cmd cmd, Session &s, int32_t id, int32_t dataType, void *data, int32_t count,
                       int32_t *actualCount, int32_t wait, Out out) {
  const char *command_name = cmd_name(cmd);
  if (count < 0) return fail(kErrNegativeCount, "%s: count %d is negative", command_name, count);
  *actualCount = 0;
  if (dataType != int_of(qda7720::TIME_DATA) && dataType != int_of(qda7720::FREQ_DATA) &&
      dataType != int_of(qda7720::OCTAVE_DATA) && dataType != int_of(qda7720::ORDER_DATA))
    return fail(kErrBadSelector, "%s: data type %d is not TIME_DATA, FREQ_DATA, ORDER_DATA or OCTAVE_DATA",
                command_name, dataType);
  // The class of raw data follows the data size that getDataSize reports
  // for the same id.
  if (out != Out::F64) {
    double size;
    qda_status_t st = param_get(s, Cmd::getDataSize, Param::DataSize, id, &size);
    if (st) return st;
    out = size == qda7720::DATA_SIZE_16 ? Out::I16 : size == qda7720::DATA_SIZE_FLOAT32 ? Out::F32 : Out::I32;
  }
  Measurement &meas = *s.meas;
  if (meas.state == int_of(qda7720::MEAS_STATE_BOOTED))
    return fail(kErrMeasState, "%s: no measurement; call initMeasure first", command_name);
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  const unsigned type_bit = 1u << dataType;
  std::vector<ChannelBlock> blocks;
  for (const ChanRef &r : refs) {
    int i = r.type == ChanType::Input ? measured_index(s, r) : -1;
    if (i < 0) continue;
    const InputReading &reading = meas.reading[static_cast<size_t>(i)];
    blocks.push_back({r, i, reading.block < 0 || (reading.delivered & type_bit) != 0});
  }
  if (blocks.empty())
    return fail(kErrNoChannels, "%s: id %d names no active input of the measurement", command_name, id);
  for (const ChannelBlock &cb : blocks) {
    if (!(cb.ref.input().enables & (1 << dataType)))
      return fail(kErrDataTypeDisabled, "%s: data type %d is not enabled on channel %d", command_name,
                  dataType, cb.ref.id);
  }
  const bool freq = dataType == int_of(qda7720::FREQ_DATA);
  const bool octave = dataType == int_of(qda7720::OCTAVE_DATA);
  if (freq && !spectrum_blocksize(meas.blocksize))
    return fail(kErrOutOfRange, "%s: spectra need a power-of-two blocksize of 64..8192, not %lld",
                command_name, static_cast<long long>(meas.blocksize));
  const bool order = dataType == int_of(qda7720::ORDER_DATA);
  for (const ChannelBlock &cb : blocks)
    if (order && order_record(*cb.ref.mod) > int_of(qda7720::ORDER_BLOCKSIZE_MAX))
      return fail(kErrOutOfRange,
                  "%s: an order record of %lld samples (2.56 x MaxOrder / DeltaOrder) is above %d",
                  command_name, static_cast<long long>(order_record(*cb.ref.mod)),
                  int_of(qda7720::ORDER_BLOCKSIZE_MAX));
  bool shifted_out = false;
  for (const ChannelBlock &cb : blocks) {
    if (!cb.advance) continue;
    shift_out_lost(s, static_cast<size_t>(cb.index), &shifted_out);
    Avail a = wait_for_block(s, meas.next_block[static_cast<size_t>(cb.index)], wait != 0);
    if (a == Avail::Never) return fail(kErrMeasState, "%s: the measurement has ended", command_name);
    if (a == Avail::Later) {
      if (wait) return fail(kErrTimeout, "%s: no block arrived (state %d)", command_name, meas.state);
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
  std::vector<int> lost;  // order tracking's warnings, each once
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
      reading.octave_made = false;
      reading.samples.clear();
      // An input whose frequency data are on has every block measured into
      // its spectrum (and its average), whichever data a read takes.
      if ((in.enables & (1 << int_of(qda7720::FREQ_DATA))) && spectrum_blocksize(meas.blocksize))
        make_spectrum(meas, cb.ref, reading, &bank);
    }
    if (freq && !reading.spectrum_made) make_spectrum(meas, cb.ref, reading, &bank);
    if (octave && !reading.octave_made) make_octave(meas, cb.ref, reading, &bank);
    reading.delivered |= type_bit;
    last_b = std::max(last_b, reading.block);
    const double full = input_full_scale(m, cb.ref.index);
    const double amp = param_value(m, Param::AmpScale, ChanType::Input, cb.ref.index);
    const std::vector<double> *kept = freq                      ? &reading.spectrum
                                      : octave                  ? &reading.octave
                                      : reading.samples.empty() ? nullptr
                                                                : &reading.samples;
    std::vector<double> orders;
    double order_peak = 0;
    if (order) {
      int w = order_spectrum(m, cb.ref.index, meas.blocks[static_cast<size_t>(reading.block)].start,
                             meas.blocksize, meas.fs, meas.span, &orders, &order_peak, &bank);
      if (w && std::find(lost.begin(), lost.end(), w) == lost.end()) lost.push_back(w);
      kept = &orders;
    }
    const int64_t size = kept ? static_cast<int64_t>(kept->size()) : meas.blocksize;
    const int64_t keep = std::min(size, count - written);
    if (kept) {
      put_values(out, data, written, kept->data(), keep, amp, full);
      peaks[c] = order ? order_peak : reading.peak;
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
    InputState &in = ref.input();
    double full = input_full_scale(*ref.mod, ref.index);
    in.overload = peaks[c] >= full;
    in.underrange = peaks[c] < 0.5 * full;
    in.latched = in.latched || in.overload;
    overload = overload || in.overload;
    underrange = underrange || in.underrange;
  }
  if (written < total) add_warning(meas, int_of(qda7720::LOST_DATA_SHIFTED_OUT_FIFO));
  *actualCount = static_cast<int32_t>(written);
  update_trailer(s, last_b, overload, underrange, average_complete);
  forget_unreadable_blocks(s);
  // A block order tracking could not follow is delivered as zeros, with its
  // warning as the read's status.
  for (int w : lost) add_warning(meas, w);
  return lost.empty() ? kOk : lost.front();
}

}  // namespace

qda_status_t serve_readFloat64Data(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t dataType, double *data,
                                   qda_int32_t count, qda_int32_t *actualCount, qda_int32_t wait) {
  return read_data(cmd, s, id, dataType, data, count, actualCount, wait, Out::F64);
}

qda_status_t serve_readRawData(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t dataType, void *data,
                               qda_int32_t count, qda_int32_t *actualCount, qda_int32_t wait) {
  return read_data(cmd, s, id, dataType, data, count, actualCount, wait, Out::I32);
}

qda_status_t serve_readTrailerData(Cmd, Session &s, double *t1, double *t2, double *t3, double *t4,
                                   qda_int32_t *i1, qda_int32_t *i2, double *t5, double *t6) {
  Measurement &meas = *s.meas;
  if (meas.last_block_read < 0) return fail(kErrNoData, "readTrailerData: no block has been read");
  const BlockInfo &b = meas.blocks[static_cast<size_t>(meas.last_block_read)];
  *t1 = static_cast<double>(b.start) / meas.fs;  // block start, s since initMeasure
  *t2 = b.trig_corr;                             // trigger position, samples
  *t3 = meas.trailer_rpm[0];                     // tach 1 and 2, rev/min
  *t4 = meas.trailer_rpm[1];
  *i1 = meas.trailer_info;                               // TRAILER_INFO_* bits
  *i2 = static_cast<int32_t>(meas.last_block_read + 1);  // block number from 1
  *t5 = meas.span;                                       // Hz
  *t6 = meas.fs;                                         // sample rate, Hz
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

qda_status_t serve_getMeasWarning(Cmd, Session &s, qda_int32_t id, qda_int16_t *warnings, qda_int32_t count,
                                  qda_int32_t *numWarnings) {
  if (count < 0) return fail(kErrNegativeCount, "getMeasWarning: count %d is negative", count);
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  std::deque<int> &w = s.meas->warnings;
  *numWarnings = static_cast<int32_t>(w.size());
  size_t n = std::min(w.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i) warnings[i] = static_cast<int16_t>(w[i]);
  w.erase(w.begin(), w.begin() + static_cast<long>(n));
  return kOk;
}

qda_status_t serve_getMeasWarningString(Cmd, Session &, char *text, qda_int32_t length, qda_int32_t warning) {
  if (length < 0) return fail(kErrNegativeCount, "getMeasWarningString: length %d is negative", length);
  if (qda_status_t st = check_range(kErrOutOfRange, "getMeasWarningString: warning", warning,
                                    QDA_SIM_NAMED(MEAS_WARNING_MIN), QDA_SIM_NAMED(MEAS_WARNING_MAX)))
    return st;
  if (length == 0) return kOk;
  copy_text(text, length, kWarningTexts[warning]);
  return kOk;
}

}  // namespace sim
