// Sessions, channel ids, groups, and the session families: init, close
// and the group commands.
#include "session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "constants.h"
#include "measure.h"
#include "module.h"
#include "status.h"

namespace sim {

namespace {
// Owns every open session, keyed by handle. Pointers from find_session and create_session point
// into this map and stay valid only until destroy_session erases that handle.
std::map<uint32_t, std::unique_ptr<Session>> g_sessions;
// Each new session takes the current value and then the counter goes up by one, so the first
// session gets 0x9A720001.
uint32_t g_next_handle = 0x9A720001u;  // handles are 2^31 or more
// serve_init refuses to open a new session once this many are open.
constexpr size_t kMaxSessions = 64;

// A channel's id is this base plus its 1-based number among the session's channels of that type.
// The final return covers a value outside the three enumerators.
uint32_t base_of(ChanType t) {
  switch (t) {
    case ChanType::Input: return QDA_INPUT_CHANNEL_BASE;
    case ChanType::Source: return QDA_SOURCE_CHANNEL_BASE;
    case ChanType::Tach: return QDA_TACH_CHANNEL_BASE;
  }
  return 0;
}
}  // namespace

// Every session starts with a fresh Measurement; reset_session_modules later swaps in another one.
Session::Session() : meas(new Measurement) {}
Session::~Session() = default;

Session *find_session(uint32_t handle) {
  auto it = g_sessions.find(handle);
  return it == g_sessions.end() ? nullptr : it->second.get();
}

// Turns an unknown handle into kErrInvalidSession, with the handle in hex. On failure *out is left
// untouched.
qda_status_t get_session(uint32_t handle, Session **out) {
  Session *s = find_session(handle);
  if (!s) return fail(kErrInvalidSession, "session 0x%08X is not open", handle);
  *out = s;
  return kOk;
}

size_t open_session_count() { return g_sessions.size(); }

Session *create_session(std::vector<Module *> modules) {
  auto s = std::make_unique<Session>();
  s->handle = g_next_handle++;
  // If the counter wraps past 0xFFFFFFFF to 0, it drops below 2^31 and restarts at its first
  // value, so handles stay at 2^31 or more.
  if (g_next_handle < 0x80000000u) g_next_handle = 0x9A720001u;
  s->modules = std::move(modules);
  Session *raw = s.get();
  g_sessions[raw->handle] = std::move(s);
  return raw;
}

// Erasing destroys the Session and its Measurement. An unknown handle is ignored.
void destroy_session(uint32_t handle) { g_sessions.erase(handle); }

// Counts the type-t channels on the modules listed before m, then adds the base and the 1-based
// index. Example: with modules of 8 and 16 inputs, index 2 of the second module gives
// QDA_INPUT_CHANNEL_BASE + 8 + 2 + 1.
int32_t channel_id(const Session &s, const Module *m, ChanType t, int index) {
  int before = 0;
  for (const Module *x : s.modules) {
    if (x == m) break;
    before += x->channel_count(t);
  }
  return static_cast<int32_t>(base_of(t)) + before + index + 1;
}

int channel_total(const Session &s, ChanType t) {
  int n = 0;
  for (const Module *m : s.modules) n += m->channel_count(t);
  return n;
}

// The inverse of channel_id. Bases are tested from the highest down to pick the type and a 1-based
// local number, then each module's count is subtracted until the number fits. Example: with two
// 8-input modules, local 11 passes the first module (11 > 8, leaving 3) and lands on index 2 of
// the second.
bool channel_ref(const Session &s, int32_t id, ChanRef *out) {
  // Rejects 0 and every negative (group) id, so neither is ever a channel.
  if (id < 1) return false;
  ChanType t;
  int32_t local;
  if (id > QDA_TACH_CHANNEL_BASE) {
    t = ChanType::Tach;
    local = id - QDA_TACH_CHANNEL_BASE;
  } else if (id > QDA_SOURCE_CHANNEL_BASE) {
    t = ChanType::Source;
    local = id - QDA_SOURCE_CHANNEL_BASE;
  } else {
    t = ChanType::Input;
    local = id - QDA_INPUT_CHANNEL_BASE;
  }
  // Caps tach local numbers at QDA_SOURCE_CHANNEL_BASE - 1. Larger tach ids fail before the module
  // walk.
  if (t == ChanType::Tach && local > QDA_SOURCE_CHANNEL_BASE - 1) return false;
  for (Module *m : s.modules) {
    int n = m->channel_count(t);
    if (local <= n) {
      out->mod = m;
      out->type = t;
      out->index = local - 1;
      out->id = id;
      return true;
    }
    local -= n;
  }
  return false;
}

// *out is cleared first, so it only ever holds this call's channels. A group member that no longer
// resolves is skipped, so a group can yield an empty list with kOk; module_of checks for that.
qda_status_t resolve_ids(const Session &s, int32_t id, std::vector<ChanRef> *out) {
  out->clear();
  if (id < 0) {
    auto it = s.groups.find(id);
    if (it == s.groups.end()) return fail(kErrUnknownId, "no group with id %d", id);
    for (int32_t c : it->second) {
      ChanRef r;
      if (channel_ref(s, c, &r)) out->push_back(r);
    }
    return kOk;
  }
  ChanRef r;
  if (!channel_ref(s, id, &r)) return fail(kErrUnknownId, "no channel with id %d", id);
  out->push_back(r);
  return kOk;
}

// A group with no matching member also fails here. The message names a type only when the mask is
// exactly SRC, TACH or IN; any union is reported as "suitable".
qda_status_t channels_of(const Session &s, const char *command_name, int32_t id, unsigned types,
                         std::vector<ChanRef> *out) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  out->clear();
  for (const ChanRef &r : refs)
    if (types & type_bit(r.type)) out->push_back(r);
  if (!out->empty()) return kOk;
  const char *kind = types == SRC ? "source" : types == TACH ? "tach" : types == IN ? "input" : "suitable";
  return fail(kErrWrongChannelType, "%s: id %d names no %s channel", command_name, id, kind);
}

qda_status_t first_channel_of(const Session &s, const char *command_name, int32_t id, unsigned types,
                              ChanRef *out) {
  std::vector<ChanRef> refs;
  qda_status_t st = channels_of(s, command_name, id, types, &refs);
  // refs[0] exists because channels_of returns kOk only with a nonempty list.
  if (st == kOk) *out = refs[0];
  return st;
}

// Id 0 returns the first module and leaves *first as it was. modules[0] exists because serve_init
// only creates sessions with at least one module.
qda_status_t module_of(const Session &s, const char *command_name, int32_t id, Module **out, ChanRef *first) {
  if (id == 0) {
    *out = s.modules[0];
    return kOk;
  }
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  if (refs.empty()) return fail(kErrNoChannels, "%s: group %d is empty", command_name, id);
  *out = refs[0].mod;
  if (first) *first = refs[0];
  return kOk;
}

// Rebuilds each id from base + i through channel_ref, so the result is in id order and every entry
// carries its id.
std::vector<ChanRef> all_channels(const Session &s) {
  std::vector<ChanRef> out;
  for (ChanType t : {ChanType::Input, ChanType::Source, ChanType::Tach}) {
    int n = channel_total(s, t);
    for (int i = 1; i <= n; ++i) {
      ChanRef r;
      if (channel_ref(s, static_cast<int32_t>(base_of(t)) + i, &r)) out.push_back(r);
    }
  }
  return out;
}

// ---- init family ------------------------------------------------------------------

namespace {

// Only a is uppercased; b is compared as given, so callers pass uppercase literals.
bool equal_nocase(const std::string &a, const char *b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// "VXI0::8::INSTR" or "VXI0::8,9::INSTR" (case-insensitive; "VXI" alone is
// interface 0).
bool parse_resource(const char *text, std::vector<int> *las) {
  // Splits at the first two "::" into interface, address list and class. "VXI0::8,9::INSTR" gives
  // "VXI0", "8,9" and "INSTR". Anything after the second "::" counts as the class, so a trailing
  // "::X" fails the class check.
  std::string r(text);
  size_t a = r.find("::");
  if (a == std::string::npos) return false;
  size_t b = r.find("::", a + 2);
  if (b == std::string::npos) return false;
  std::string intf = r.substr(0, a), addr = r.substr(a + 2, b - a - 2), cls = r.substr(b + 2);
  if (!equal_nocase(intf, "VXI0") && !equal_nocase(intf, "VXI")) return false;
  if (!equal_nocase(cls, "INSTR")) return false;
  size_t pos = 0;
  // Each comma-separated part must be one to three digits. A trailing comma leaves an empty part
  // and fails: for "8,", pos 2 reaches the loop again and substr gives "".
  while (pos <= addr.size()) {
    size_t comma = addr.find(',', pos);
    std::string part = addr.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (part.empty() || part.size() > 3) return false;
    for (char c : part)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    int la = std::atoi(part.c_str());
    if (la < int_of(qda7720::LA_MIN) || la > int_of(qda7720::LA_MAX)) return false;
    // A repeated address such as "8,8" rejects the whole name.
    if (std::find(las->begin(), las->end(), la) != las->end()) return false;
    las->push_back(la);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  // Requires one to MOD_MAX addresses.
  return !las->empty() && las->size() <= static_cast<size_t>(int_of(qda7720::MOD_MAX));
}

}  // namespace

// Checks run in this order: parse, load the rack once, check the session limit, look up each
// address, run the id query. Modules are reset only after every address passed, so a failure
// leaves no module reset and no session created.
qda_status_t serve_init(Cmd, const char *resource, qda_int32_t idQuery, qda_int32_t resetDevice,
                        qda_session_t *session) {
  std::vector<int> las;
  if (!parse_resource(resource, &las))
    return fail(kErrBadResourceName, "cannot parse resource name \"%.160s\"", resource);
  if (!rack().loaded()) {
    qda_status_t st = load_rack(rack());
    if (st != kOk) return st;
  }
  if (g_sessions.size() >= kMaxSessions)
    return fail(kErrTooManySessions, "%zu sessions are open", g_sessions.size());
  std::vector<Module *> mods;
  for (int la : las) {
    Module *m = rack().module_at(la);
    if (!m) return fail(kErrResourceNotFound, "no module at VXI logical address %d", la);
    // A nonzero idQuery rejects any module whose model code marks it unbooted.
    if (idQuery && m->cfg.model == int_of(qda7720::MODEL_CODE_NOT_BOOTED))
      return fail(kErrIdQuery, "module at logical address %d has not booted (model code %d)", la,
                  m->cfg.model);
    mods.push_back(m);
  }
  if (resetDevice)
    for (Module *m : mods) reset_module(*m);
  // Modules keep the resource's order, which fixes the channel numbering.
  Session *s = create_session(std::move(mods));
  *session = s->handle;
  return kOk;
}

// ---- close family -----------------------------------------------------------------

qda_status_t close_session(Session &s) {
  // Destroys s itself, so the caller must not touch s after this returns.
  destroy_session(s.handle);
  return kOk;
}

qda_status_t delete_all_groups(Session &s) {
  // With no groups left, the next createChannelGroup gets -1 again.
  s.groups.clear();
  return kOk;
}

qda_status_t reset_session_modules(Session &s) {
  for (Module *m : s.modules) reset_module(*m);
  // Discards all measurement state. Groups, lock mode, trace level and the error queue are kept.
  s.meas.reset(new Measurement);
  return kOk;
}

qda_status_t display_state(Session &s) {
  std::fprintf(stderr, "qda7720 session 0x%08X: %zu module(s), %zu group(s), state %d\n", s.handle,
               s.modules.size(), s.groups.size(), s.meas->state);
  for (Module *m : s.modules)
    std::fprintf(stderr, "  LA %d model %d serial %s: %d inputs, %d sources, %d tachs\n", m->cfg.la,
                 m->cfg.model, m->cfg.serial.c_str(), m->cfg.inputs, m->cfg.sources, m->cfg.tachs);
  return kOk;
}

qda_status_t set_lock_mode(Session &s, int32_t value) {
  // Only 0 and 1 are accepted; lock_mode is unchanged on failure.
  if (value != 0 && value != 1) return fail(kErrBadSetting, "setLockMode: %d is neither 0 nor 1", value);
  s.lock_mode = value;
  return kOk;
}

qda_status_t set_trace_level(Session &s, int32_t value) {
  // check_range returns a nonzero status when value is outside the limits, which this if returns
  // before trace_level changes.
  if (qda_status_t st = check_range(kErrOutOfRange, "setTraceLevel:", value, QDA_SIM_NAMED(TRACE_LEVEL_MIN),
                                    QDA_SIM_NAMED(TRACE_LEVEL_MAX)))
    return st;
  s.trace_level = value;
  return kOk;
}

// Resolves into a throwaway vector only to validate the id. An empty group passes.
qda_status_t check_ids(Session &s, int32_t id) {
  std::vector<ChanRef> refs;
  return resolve_ids(s, id, &refs);
}

// ---- groups --------------------------------------------------------------------------

namespace {

// Group ids fail here because channel_ref rejects ids below 1. Each entry is compared with all
// earlier ones, and the first bad entry is reported by its 1-based position.
qda_status_t check_channel_list(const Session &s, const std::vector<int32_t> &ids) {
  for (size_t i = 0; i < ids.size(); ++i) {
    ChanRef r;
    if (!channel_ref(s, ids[i], &r))
      return fail(kErrUnknownId, "entry %zu of the channel list: no channel with id %d", i + 1, ids[i]);
    for (size_t j = 0; j < i; ++j)
      if (ids[j] == ids[i]) return fail(kErrDuplicateChannel, "channel %d listed twice", ids[i]);
  }
  return kOk;
}

}  // namespace

qda_status_t serve_createChannelGroup(Cmd, Session &s, qda_int32_t numChannels, const qda_int32_t *channelIds,
                                      qda_int32_t *groupId) {
  // The count is checked first, so exactly numChannels entries are read from channelIds.
  if (qda_status_t st = check_range(kErrBadChannelList, "channel count", numChannels,
                                    QDA_SIM_NAMED(NUM_CHANNELS_MIN), QDA_SIM_NAMED(NUM_CHANNELS_MAX)))
    return st;
  std::vector<int32_t> ids(channelIds, channelIds + numChannels);
  if (qda_status_t st = check_channel_list(s, ids)) return st;
  // Takes the highest free negative id. Example: with -1, -2 and -3 taken and -2 deleted, the next
  // group gets -2.
  int32_t id = -1;
  while (s.groups.count(id)) --id;
  // Checked after the search: when -1 through -8000 are all taken, id reaches -8001 and the call
  // fails.
  if (-id > kMaxGroups) return fail(kErrTooManyGroups, "%d groups exist", kMaxGroups);
  s.groups[id] = ids;
  *groupId = id;
  return kOk;
}

// Any cmd other than channelGroupAdd removes. The channel must exist in the session even when it
// is only being removed.
qda_status_t group_add_remove(Session &s, Cmd cmd, int32_t group, int32_t channel) {
  auto it = s.groups.find(group);
  if (it == s.groups.end()) return fail(kErrUnknownId, "no group with id %d", group);
  ChanRef r;
  if (!channel_ref(s, channel, &r)) return fail(kErrUnknownId, "no channel with id %d", channel);
  auto &v = it->second;
  auto pos = std::find(v.begin(), v.end(), channel);
  if (cmd == Cmd::channelGroupAdd) {
    if (pos != v.end())
      return fail(kErrDuplicateChannel, "channel %d is already in group %d", channel, group);
    // Same size cap as createChannelGroup.
    if (v.size() >= static_cast<size_t>(int_of(qda7720::NUM_CHANNELS_MAX)))
      return fail(kErrBadChannelList, "group %d is full", group);
    v.push_back(channel);
    return kOk;
  }
  if (pos == v.end()) return fail(kErrNotInGroup, "channel %d is not in group %d", channel, group);
  v.erase(pos);
  return kOk;
}

qda_status_t delete_group(Session &s, int32_t group) {
  // erase returns the number of entries removed, so 0 means no such group.
  if (!s.groups.erase(group)) return fail(kErrUnknownId, "no group with id %d", group);
  return kOk;
}

// A channel id is also accepted and acts as a one-channel list. Each NUM_ selector sets count_only
// and falls through to its LIST_ case to build the same list.
qda_status_t serve_getGroupInfo(Cmd, Session &s, qda_int32_t groupId, qda_int32_t selector, qda_int32_t *info,
                                qda_int32_t size) {
  qda_status_t st;
  if (size < 0) return fail(kErrNegativeCount, "size %d is negative", size);
  std::vector<ChanRef> refs;
  if ((st = resolve_ids(s, groupId, &refs))) return st;
  std::vector<int32_t> list;
  bool count_only = false;
  auto of_type = [&](ChanType t) {
    for (const ChanRef &r : refs)
      if (r.type == t) list.push_back(r.id);
  };
  switch (selector) {
    case int_of(qda7720::GROUP_INFO_NUM_CHANNELS): count_only = true; [[fallthrough]];
    case int_of(qda7720::GROUP_INFO_LIST_CHANNELS):
      for (const ChanRef &r : refs) list.push_back(r.id);
      break;
    case int_of(qda7720::GROUP_INFO_NUM_INPUTS): count_only = true; [[fallthrough]];
    case int_of(qda7720::GROUP_INFO_LIST_INPUTS): of_type(ChanType::Input); break;
    case int_of(qda7720::GROUP_INFO_NUM_SOURCES): count_only = true; [[fallthrough]];
    case int_of(qda7720::GROUP_INFO_LIST_SOURCES): of_type(ChanType::Source); break;
    case int_of(qda7720::GROUP_INFO_NUM_TACHS): count_only = true; [[fallthrough]];
    case int_of(qda7720::GROUP_INFO_LIST_TACHS): of_type(ChanType::Tach); break;
    case int_of(qda7720::GROUP_INFO_NUM_MODULES): count_only = true; [[fallthrough]];
    case int_of(qda7720::GROUP_INFO_LIST_MODULES):
      // Modules are listed by logical address, each once, in the order their first channel
      // appears.
      for (const ChanRef &r : refs)
        if (std::find(list.begin(), list.end(), r.mod->cfg.la) == list.end()) list.push_back(r.mod->cfg.la);
      break;
    default: return fail(kErrBadSelector, "group info selector %d is unknown", selector);
  }
  // Size 0 only validates the id and selector; nothing is written.
  if (size == 0) return kOk;
  if (count_only) {
    info[0] = static_cast<int32_t>(list.size());
    return kOk;
  }
  // The list is cut to size entries, and the rest of info is left untouched. Only the NUM_
  // selectors report the full length.
  size_t n = std::min(list.size(), static_cast<size_t>(size));
  std::copy(list.begin(), list.begin() + static_cast<long>(n), info);
  return kOk;
}

// ---- lock mode, array channel list -----------------------------------------------------

qda_status_t get_lock_mode(Session &s, int32_t *value) {
  *value = s.lock_mode;
  return kOk;
}

qda_status_t array_next_channel(Session &s, int32_t *value) {
  // The channel the next arrayReadChan reads.
  if (s.array_list.empty()) return fail(kErrNoChannels, "arrayControl set no channel list");
  *value = s.array_list[s.array_pos % s.array_list.size()];
  return kOk;
}

}  // namespace sim
