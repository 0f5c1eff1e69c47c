// Sessions, channel ids and channel groups.
//
// A session opens one or more modules ("VXI0::8::INSTR", "VXI0::8,9::INSTR").
// Channel ids number the channels of the session's modules in the order the
// resource lists them: inputs from 1, sources from 4097, tachs from 8193.
// Group ids are negative.
#ifndef QDA_SIM_SESSION_H
#define QDA_SIM_SESSION_H

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rack.h"

namespace sim {

struct Measurement;      // measure.h
enum class Param : int;  // params.h

// Sets of channel types, as masks of type_bit: the types a parameter
// applies to (driver/parameters.def) or a command accepts.
enum : unsigned { IN = 1, SRC = 2, TACH = 4, ALL = 7, IN_SRC = 3, IN_TACH = 5 };
inline unsigned type_bit(ChanType t) { return 1u << static_cast<int>(t); }

// A channel of a session: its module, type, index and id.
struct ChanRef {
  Module *mod = nullptr;
  ChanType type = ChanType::Input;
  int index = 0;  // from 0 within the module and type
  int32_t id = 0;
  // The channel's stored value of p (a module-wide parameter: its module's).
  double param(Param p) const;  // params.cpp
  // Run-time state of an input channel, of a source channel.
  InputState &input() const { return mod->inputs[static_cast<size_t>(index)]; }
  SourceState &source() const { return mod->sources[static_cast<size_t>(index)]; }
};

struct ErrorEntry {
  qda_status_t status;
  std::string detail;
};

struct Session {
  uint32_t handle = 0;
  std::vector<Module *> modules;
  std::map<int32_t, std::vector<int32_t>> groups;  // id (negative) -> channel ids
  int32_t lock_mode = 0;
  int32_t trace_level = 0;
  ErrorEntry last{0, ""};         // the latest failed call (errorDetails)
  std::deque<ErrorEntry> errors;  // error_query reads and removes the oldest
  std::unique_ptr<Measurement> meas;
  std::vector<int32_t> array_list;  // arrayControl channel list
  size_t array_pos = 0;
  Session();
  ~Session();
};

Session *find_session(uint32_t handle);
// Looks the session up; fails with kErrInvalidSession and a detail.
qda_status_t get_session(uint32_t handle, Session **out);
size_t open_session_count();
Session *create_session(std::vector<Module *> modules);
void destroy_session(uint32_t handle);

int32_t channel_id(const Session &s, const Module *m, ChanType t, int index);
bool channel_ref(const Session &s, int32_t id, ChanRef *out);
// The channels of a channel id or a group id. An id that names neither fails
// with kErrUnknownId.
qda_status_t resolve_ids(const Session &s, int32_t id, std::vector<ChanRef> *out);
// The channels of id whose type is in `types` (IN, SRC, TACH or a union),
// at least one: an id naming none of them fails with
// kErrWrongChannelType ("<command>: id <id> names no source channel").
qda_status_t channels_of(const Session &s, const char *command_name, int32_t id, unsigned types,
                         std::vector<ChanRef> *out);
// The first of them.
qda_status_t first_channel_of(const Session &s, const char *command_name, int32_t id, unsigned types,
                              ChanRef *out);
// The module a channel or group id names; 0 names the session's first.
qda_status_t module_of(const Session &s, const char *command_name, int32_t id, Module **out,
                       ChanRef *first = nullptr);
// All channels of the session, in id order: inputs, sources, tachs.
std::vector<ChanRef> all_channels(const Session &s);
int channel_total(const Session &s, ChanType t);

qda_status_t group_add_remove(Session &s, Cmd cmd, int32_t group, int32_t channel);

// The close family: close, deleteAllChanGroups, reset (every parameter of
// the session's modules to its default), displayState (to standard error).
qda_status_t close_session(Session &s);
qda_status_t delete_all_groups(Session &s);
qda_status_t reset_session_modules(Session &s);
qda_status_t display_state(Session &s);
// Session settings.
qda_status_t set_lock_mode(Session &s, int32_t value);
qda_status_t set_trace_level(Session &s, int32_t value);
// The getLockMode family: getLockMode, arrayNextChan.
qda_status_t get_lock_mode(Session &s, int32_t *value);
qda_status_t array_next_channel(Session &s, int32_t *value);
// Accepts any channel or group id of the session and does nothing else
// (autoZero, cachedParmUpdate, reenableInterrupt: nothing to do in the
// simulated module).
qda_status_t check_ids(Session &s, int32_t id);
qda_status_t delete_group(Session &s, int32_t group);

// Group ids are allocated from -1 downwards, the highest free one first.
constexpr int kMaxGroups = 8000;

}  // namespace sim

#endif
