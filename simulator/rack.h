// The simulated rack: modules at VXI logical addresses with their input,
// source and tach channels, the source boards' identification, fault rules,
// and the configuration and state files that describe them.
#ifndef QDA_SIM_RACK_H
#define QDA_SIM_RACK_H

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "families.h"

namespace sim {

constexpr int32_t kNoChannel = INT32_MIN;

enum class ChanType { Input = 0, Source = 1, Tach = 2 };
constexpr int kChanTypes = 3;
const char *chan_type_name(ChanType t);

struct SourceBoard {
  uint32_t rom_id = 0;
  uint32_t rom_date = 0;
  int32_t hw_id = 0;
  std::string hw_date;
};

// A component of an input locked to the shaft: peak volts at ORDER x the
// shaft's angle.
struct OrderComponent {
  double order = 0;
  double peak = 0;
};

struct ModuleConfig {
  int la = 8;
  int model = 513;
  std::string serial;
  int inputs = 16;
  int sources = 2;
  int tachs = 2;
  double rpm = 3000.0;       // shaft speed the tach inputs see at initMeasure, revolutions/minute
  double rpm_to = 3000.0;    // speed at the end of the ramp (shaft.h)
  double rpm_seconds = 0.0;  // ramp length, s (0: a constant speed)
  std::map<int, std::vector<OrderComponent>> orders;  // per input (from 0): [input] orders
};

// A rule from a [fault ...] section.
struct FaultRule {
  std::string name;
  Cmd cmd = Cmd::count_;
  bool has_channel = false;
  int32_t channel = 0;
  int call = 0;  // 0: every matching call; n: only the n-th
  bool has_status = false;
  int32_t status = 0;
  bool has_group_id = false;
  int32_t group_id = 0;
  int delay_ms = 0;
  int matches = 0;  // matching calls seen so far
};

struct ParamValues;  // params.h

// Per-channel run-time state beside the parameters.
struct InputState {
  bool overload = false;    // last block exceeded the range
  bool underrange = false;  // last block used less than half the range
  bool latched = false;     // overload since the last clearLatchedOverloads
  std::vector<double> user_window;
  double user_window_scale = 1.0;
  int32_t enables = 1;  // bit n: data type n enabled (time data on)
};

struct SourceState {
  std::vector<int32_t> buffer;  // arbitrary waveform, fractions of full scale
  uint32_t status_bits = 0;     // SRC_STATUS_* flags
  int32_t rxfr_last = 0;
};

struct Module {
  ModuleConfig cfg;
  std::vector<SourceBoard> boards;  // one per source channel
  std::unique_ptr<ParamValues> params;
  std::vector<InputState> inputs;
  std::vector<SourceState> sources;
  std::vector<uint16_t> registers;  // 16-bit words at even offsets 0..REGISTER_MAX
  std::vector<uint8_t> i2c;         // 256-byte identification EEPROM
  std::vector<int32_t> user_data;   // setUserData words
  std::string installed;            // last install/installFile item
  Module();
  ~Module();
  int channel_count(ChanType t) const;
};

class Rack {
 public:
  bool loaded() const { return loaded_; }
  void unload();

  Module *module_at(int la);
  std::vector<int> addresses() const;  // ascending
  std::vector<FaultRule> &faults() { return faults_; }

  const std::string &state_path() const { return state_path_; }
  // [rack] pace = realtime: blocks come at the module's pace (pace.h).
  bool realtime() const { return realtime_; }

 private:
  bool loaded_ = false;
  std::map<int, std::unique_ptr<Module>> modules_;
  std::vector<FaultRule> faults_;
  std::string state_path_;
  bool realtime_ = false;
  // Configuration reading (config.cpp) fills the rack.
  friend struct ConfigParser;
  friend qda_status_t load_rack(Rack &rack_model);
  friend qda_status_t save_rack_state(const Rack &rack_model);
};

Rack &rack();

// Defaults of a source board k (from 1) of the module at la.
SourceBoard default_board(int la, int k);

}  // namespace sim

#endif
