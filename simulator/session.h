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

struct Measurement;  // measure.h

struct ChanRef {
  Module *mod = nullptr;
  ChanType type = ChanType::Input;
  int index = 0;  // from 0 within the module and type
  int32_t id = 0;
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
// All channels of the session, in id order: inputs, sources, tachs.
std::vector<ChanRef> all_channels(const Session &s);
int channel_total(const Session &s, ChanType t);

qda_status_t group_add_remove(Session &s, Cmd cmd, int32_t group, int32_t channel);
qda_status_t delete_group(Session &s, int32_t group);

// Group ids are allocated from -1 downwards, the highest free one first.
constexpr int kMaxGroups = 8000;

}  // namespace sim

#endif
