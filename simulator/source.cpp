// Source boards: word transfers, arbitrary-waveform buffers, revisions and
// flash ROM programming.
#include <algorithm>

#include "config.h"
#include "constants.h"
#include "source.h"
#include "firmware.h"
#include "measure.h"
#include "params.h"
#include "status.h"

namespace sim {

namespace {

// Resolves id to one channel with channel_ref and fails with kErrUnknownId when none exists, or
// with kErrWrongChannelType when it is not a source. The article becomes "an" only for input
// channels. On failure the caller must not use *out.
qda_status_t source_channel(Session &s, const char *command_name, int32_t id, ChanRef *out) {
  if (!channel_ref(s, id, out)) return fail(kErrUnknownId, "%s: no channel with id %d", command_name, id);
  if (out->type != ChanType::Source)
    return fail(kErrWrongChannelType, "%s: channel %d is a%s %s channel, not a source channel", command_name,
                id, out->type == ChanType::Input ? "n" : "", chan_type_name(out->type));
  return kOk;
}

// Gives each fw::Check failure its own error code, with the detail "image " followed by
// fw::check_text, so callers can tell a short image from a bad checksum.
qda_status_t image_status(fw::Check c, const char *command_name) {
  switch (c) {
    case fw::Check::Ok: return kOk;
    case fw::Check::TooShort: return fail(kErrImageTooShort, "%s: image %s", command_name, fw::check_text(c));
    case fw::Check::BadMagic: return fail(kErrImageMagic, "%s: image %s", command_name, fw::check_text(c));
    case fw::Check::BadLength: return fail(kErrImageLength, "%s: image %s", command_name, fw::check_text(c));
    case fw::Check::BadChecksum:
      return fail(kErrImageChecksum, "%s: image %s", command_name, fw::check_text(c));
  }
  // Reached only for a value outside the listed enumerators; it returns kErrImageMagic directly,
  // so no detail is recorded for it.
  return kErrImageMagic;
}

}  // namespace

// The overload and shutdown bits are worked out from the current amplitude at each call, not
// stored. Clearing status_bits therefore leaves them set for as long as source_shut_down holds.
uint32_t source_status_bits(const Module &m, int source) {
  uint32_t bits = m.sources[static_cast<size_t>(source)].status_bits;
  if (source_shut_down(m, source))
    bits |=
        static_cast<uint32_t>(int_of(qda7720::SRC_STATUS_OVERLOAD0) | int_of(qda7720::SRC_STATUS_SHUTDOWN0));
  return bits;
}

// Checks the count, the mode and the id before anything is touched, then applies the mode to every
// source channel the id names. Buffer modes change each source's buffer. Read modes write into the
// one words array, so with several sources the last one's values are what the caller gets.
qda_status_t serve_srcRxfr(Cmd, Session &s, qda_int32_t id, qda_int32_t numWords, qda_int32_t *words,
                           qda_int32_t mode) {
  if (numWords < 0) return fail(kErrNegativeCount, "srcRxfr: word count %d is negative", numWords);
  if (numWords > int_of(qda7720::SRC_DATA_NUMWORDS_MAX))
    return fail(kErrOutOfRange, "srcRxfr: word count %d is above %d", numWords,
                int_of(qda7720::SRC_DATA_NUMWORDS_MAX));
  // The mode must lie numerically between SRC_DATA_MODE_A and SRC_DATA_MODE_READNCLRSTATUS; values
  // inside that range that no case names fall through to the default branch.
  if (qda_status_t st = check_range(kErrBadSetting, "srcRxfr: mode", mode, QDA_SIM_NAMED(SRC_DATA_MODE_A),
                                    QDA_SIM_NAMED(SRC_DATA_MODE_READNCLRSTATUS)))
    return st;
  std::vector<ChanRef> srcs;
  qda_status_t st = channels_of(s, "srcRxfr", id, SRC, &srcs);
  if (st) return st;
  size_t n = static_cast<size_t>(numWords);
  const bool append = mode == int_of(qda7720::SRC_DATA_MODE_A) || mode == int_of(qda7720::SRC_DATA_MODE_B) ||
                      mode == int_of(qda7720::SRC_DATA_MODE_AB);
  // Words appended to a group go to every source or to none.
  if (append) {
    // Every source is checked before any is written. For example, room 1024, 1000 words loaded and
    // n 30 gives 1030 > 1024, so the call fails and no buffer in the group grows.
    for (const ChanRef &r : srcs) {
      size_t room = static_cast<size_t>(r.param(Param::SrcBufferSize));
      size_t have = r.source().buffer.size();
      if (have + n > room)
        return fail(kErrOutOfRange,
                    "srcRxfr: %zu words do not fit the %zu-word buffer of channel %d (%zu loaded)", n, room,
                    r.id, have);
    }
  }
  for (const ChanRef &r : srcs) {
    SourceState &ss = r.source();
    const SourceBoard &b = r.mod->boards[static_cast<size_t>(r.index)];
    switch (mode) {
      case int_of(qda7720::SRC_DATA_MODE_A):
      case int_of(qda7720::SRC_DATA_MODE_B):
      case int_of(qda7720::SRC_DATA_MODE_AB):
        ss.buffer.insert(ss.buffer.end(), words, words + n);
        signal_changed();
        break;
      case int_of(qda7720::SRC_DATA_MODE_RESETA):
      case int_of(qda7720::SRC_DATA_MODE_RESETB):
        ss.buffer.clear();
        signal_changed();
        break;
      // With n 2 only the ROM id and date are returned; with n 5 the three identifiers are
      // followed by two zeros.
      case int_of(qda7720::SRC_DATA_MODE_READID): {
        // Identification: ROM id, ROM date, hardware id.
        const int32_t ident[3] = {static_cast<int32_t>(b.rom_id), static_cast<int32_t>(b.rom_date), b.hw_id};
        std::fill(words, words + n, 0);
        std::copy(ident, ident + std::min<size_t>(3, n), words);
        break;
      }
      // Echoes the last word the board accepted through the default branch, repeated across all n
      // words.
      case int_of(qda7720::SRC_DATA_MODE_RAWREAD): std::fill(words, words + n, ss.rxfr_last); break;
      case int_of(qda7720::SRC_DATA_MODE_READSTATUS):
      case int_of(qda7720::SRC_DATA_MODE_READNCLRSTATUS):
        // With n 0 nothing is returned, but READNCLRSTATUS still clears the stored bits.
        if (n > 0) words[0] = static_cast<int32_t>(source_status_bits(*r.mod, r.index));
        if (mode == int_of(qda7720::SRC_DATA_MODE_READNCLRSTATUS)) ss.status_bits = 0;
        break;
      default:  // raw commands and data, waits: accepted by the board
        // Only the last word of the transfer is kept, for a later RAWREAD to echo.
        if (n > 0) ss.rxfr_last = words[n - 1];
        break;
    }
  }
  return kOk;
}

// Unlike srcRxfr's append modes, A and AB replace the buffer here. All sources are size-checked
// first, then all are written, and signal_changed is called once at the end.
qda_status_t serve_writeSrcBufferData(Cmd, Session &s, qda_int32_t id, const qda_int32_t *words,
                                      qda_int32_t numWords, qda_int32_t mode) {
  // mode SRC_DATA_MODE_A or _AB loads the buffer from its start, _B
  // appends; each word is a signed fraction of the source's full scale.
  if (numWords < 0) return fail(kErrNegativeCount, "writeSrcBufferData: word count %d is negative", numWords);
  if (mode != int_of(qda7720::SRC_DATA_MODE_A) && mode != int_of(qda7720::SRC_DATA_MODE_B) &&
      mode != int_of(qda7720::SRC_DATA_MODE_AB))
    return fail(kErrBadSetting, "writeSrcBufferData: mode %d is not SRC_DATA_MODE_A, _B or _AB", mode);
  std::vector<ChanRef> srcs;
  qda_status_t st = channels_of(s, "writeSrcBufferData", id, SRC, &srcs);
  if (st) return st;
  size_t n = static_cast<size_t>(numWords);
  for (const ChanRef &r : srcs) {
    size_t room = static_cast<size_t>(r.param(Param::SrcBufferSize));
    // Only mode B counts the words already loaded. For example, B with 100 loaded, room 128 and n
    // 40 needs 140 and fails, while A with the same numbers needs 40 and succeeds.
    size_t have = mode == int_of(qda7720::SRC_DATA_MODE_B) ? r.source().buffer.size() : 0;
    if (have + n > room)
      return fail(kErrOutOfRange,
                  "writeSrcBufferData: %zu words do not fit the %zu-word buffer of channel %d", have + n,
                  room, r.id);
  }
  for (const ChanRef &r : srcs) {
    std::vector<int32_t> &buf = r.source().buffer;
    if (mode != int_of(qda7720::SRC_DATA_MODE_B)) buf.clear();
    buf.insert(buf.end(), words, words + n);
  }
  signal_changed();
  return kOk;
}

qda_status_t serve_srcGetRev(Cmd, Session &s, qda_int32_t channelId, qda_int32_t *romId, qda_int32_t *romDate,
                             qda_int32_t *hardwareId, char *hardwareDate) {
  ChanRef r;
  qda_status_t st = source_channel(s, "srcGetRev", channelId, &r);
  if (st) return st;
  // Boards are indexed by the source's index within its module.
  const SourceBoard &b = r.mod->boards[static_cast<size_t>(r.index)];
  *romId = static_cast<int32_t>(b.rom_id);
  *romDate = static_cast<int32_t>(b.rom_date);
  *hardwareId = b.hw_id;
  // The hardware date is truncated to fit QDA_TEXT_MAX and always terminated.
  copy_text(hardwareDate, QDA_TEXT_MAX, b.hw_date);
  return kOk;
}

qda_status_t serve_getSrcArbStates(Cmd, Session &s, qda_int32_t id, qda_int32_t *state1, qda_int32_t *state2,
                                   qda_int32_t *state3, qda_int32_t *state4) {
  std::vector<ChanRef> srcs;
  qda_status_t st = channels_of(s, "getSrcArbStates", id, SRC, &srcs);
  if (st) return st;
  // Only the first channel the id names is reported.
  const ChanRef &r = srcs[0];
  const std::vector<int32_t> &buf = r.source().buffer;
  int32_t size = static_cast<int32_t>(r.param(Param::SrcBufferSize));
  // RDY is always set. AVAIL means at least one word is loaded, and FULL means the loaded count
  // has reached SrcBufferSize.
  int32_t bits = int_of(qda7720::SRCBUF_RDY);
  if (!buf.empty()) bits |= int_of(qda7720::SRCBUF_AVAIL);
  if (static_cast<int32_t>(buf.size()) >= size) bits |= int_of(qda7720::SRCBUF_FULL);
  // OUT needs all three conditions: the channel is on, its wave is arbitrary, and the buffer is
  // non-empty.
  if (r.param(Param::Active) == qda7720::CHANNEL_ON && source_is_arb(*r.mod, r.index) && !buf.empty())
    bits |= int_of(qda7720::SRCBUF_OUT);
  *state1 = bits;                              // SRCBUF_* flags
  *state2 = static_cast<int32_t>(buf.size());  // words loaded
  *state3 = size;                              // buffer size
  *state4 = static_cast<int32_t>(r.param(Param::SrcBufferMode));
  return kOk;
}

qda_status_t serve_srcProgRomImage(Cmd, Session &s, qda_int32_t channelId, const qda_int32_t *image,
                                   qda_int32_t numWords) {
  ChanRef r;
  qda_status_t st = source_channel(s, "srcProgRomImage", channelId, &r);
  if (st) return st;
  if (numWords < 0) return fail(kErrNegativeCount, "srcProgRomImage: word count %d is negative", numWords);
  uint32_t id = 0, date = 0;
  // The image words are read as unsigned for fw::check, which validates the image and extracts its
  // id and date.
  const uint32_t *w = reinterpret_cast<const uint32_t *>(image);
  if ((st = image_status(fw::check(w, numWords, &id, &date), "srcProgRomImage"))) return st;
  // The new id is kept only when the state file (if one is named) took it:
  // a failed save leaves the board as it was.
  SourceBoard &b = r.mod->boards[static_cast<size_t>(r.index)];
  // The whole board is copied so that a failed save can put back both the id and the date.
  const SourceBoard before = b;
  b.rom_id = id;
  b.rom_date = date;
  // The new id and date are written first because save_rack_state saves the rack as it stands at
  // that moment.
  if ((st = save_rack_state(rack()))) b = before;
  return st;
}

// Needs no session or channel: it only inspects the caller's image.
qda_status_t serve_srcGetFwrev(Cmd, Session &, const qda_int32_t *image, qda_int32_t *firmwareId,
                               qda_int32_t *firmwareDate, qda_int32_t numWords) {
  if (numWords < 0) return fail(kErrNegativeCount, "srcGetFwrev: word count %d is negative", numWords);
  uint32_t id = 0, date = 0;
  fw::Check c = fw::check(reinterpret_cast<const uint32_t *>(image), numWords, &id, &date);
  // Id and date are reported whenever the header is there.
  if (c != fw::Check::TooShort && c != fw::Check::BadMagic) {
    *firmwareId = static_cast<int32_t>(id);
    *firmwareDate = static_cast<int32_t>(date);
  }
  // The status is still reported after the outputs are written. For example, a bad checksum
  // returns id and date along with kErrImageChecksum, while a missing header leaves both outputs
  // unwritten.
  return image_status(c, "srcGetFwrev");
}

}  // namespace sim
