// The rack model: modules, their channels and source boards.
#include "rack.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "constants.h"
#include "ini_reader.h"
#include "module.h"
#include "params.h"
#include "platform.h"
#include "status.h"

namespace sim {

const char *chan_type_name(ChanType t) {
  switch (t) {
    case ChanType::Input: return "input";
    case ChanType::Source: return "source";
    case ChanType::Tach: return "tach";
  }
  // Returned for a value outside the three enum members.
  return "?";
}

SourceBoard default_board(int la, int k) {
  (void)la;
  SourceBoard b;
  b.rom_id = 0x7720a101u;
  b.rom_date = 0x19990315u;
  // Only hw_id varies, by adding k to a fixed base, so each board of a module gets a distinct
  // hw_id.
  b.hw_id = 0x5a00 + k;
  b.hw_date = "03/15/1999";
  return b;
}

Module::Module() = default;
Module::~Module() = default;

int Module::channel_count(ChanType t) const {
  switch (t) {
    case ChanType::Input: return cfg.inputs;
    case ChanType::Source: return cfg.sources;
    case ChanType::Tach: return cfg.tachs;
  }
  // Zero for a value outside the three enum members.
  return 0;
}

Rack &rack() {
  // A single function-local rack, built on the first call.
  static Rack r;
  return r;
}

void Rack::unload() {
  modules_.clear();
  faults_.clear();
  state_path_.clear();
  // Resets the pace to immediate along with everything else, leaving the rack empty and marked
  // unloaded.
  realtime_ = false;
  loaded_ = false;
}

Module *Rack::module_at(int la) {
  auto it = modules_.find(la);
  // nullptr when no module is at la; the rack keeps ownership of the returned module.
  return it == modules_.end() ? nullptr : it->second.get();
}

std::vector<int> Rack::addresses() const {
  std::vector<int> out;
  for (const auto &kv : modules_) out.push_back(kv.first);
  return out;
}

}  // namespace sim
