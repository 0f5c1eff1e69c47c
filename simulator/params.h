// The parameter engine: one table of parameter descriptors (expanded from
// driver/parameters.def) serves every set, get and limits command of the
// module.
#ifndef QDA_SIM_PARAMS_H
#define QDA_SIM_PARAMS_H

#include <string>
#include <vector>

#include "rack.h"
#include "session.h"

namespace sim {

enum class Param : int {
#define QDA_PARAM(name, ...) name,
#include "parameters.def"
  count_
};
constexpr int kParamCount = static_cast<int>(Param::count_);

enum class Kind { INT, ENUM, REAL };
enum class Scope { CHAN, MOD };
enum class Rule { NONE, STEP, SPAN, RANGE, BLOCKSIZE, POW2 };

struct ParamDesc {
  const char *name;
  Kind kind;
  Scope scope;
  unsigned applies;
  double min, max, def, step;
  Rule rule;
  std::vector<double> allowed;
};

const ParamDesc &param_desc(Param p);

struct ParamValues {
  std::vector<double> mod;                            // MOD-scope values
  std::vector<std::vector<double>> chan[kChanTypes];  // [type][channel][param]
};

bool applies_to(Param p, ChanType t);

// Stored value of p for the channel (MOD-scope parameters: the module's).
double param_value(const Module &m, Param p, ChanType t, int index);
void store_param(Module &m, Param p, ChanType t, int index, double v);
double module_param(const Module &m, Param p);
double param_default(Param p, ChanType t);
void init_params(Module &m);

// Input full scale in volts (peak) from the Range parameter in dB re 1 V.
double range_volts(double range_db);

// The smallest span the module offers at a clock frequency that covers the
// requested one (the largest when none does); no list is built.
double coerce_span(double requested, double clock);

// Engine entry points used by the families and by composite setters.
struct SetPlan {
  Param p = Param::count_;
  double value = 0;
  std::vector<ChanRef> targets;
};
qda_status_t plan_set(Session &s, Cmd cmd, Param p, int32_t id, double value, SetPlan *plan);
void commit_set(Session &s, const SetPlan &plan);
qda_status_t param_set(Session &s, Cmd cmd, Param p, int32_t id, double value);
qda_status_t param_get(Session &s, Cmd cmd, Param p, int32_t id, double *value);
// The setDataFormat family: setDataFormat (blocksize, data size, data mode,
// append status, all or nothing) and setUserData (frame, sub-block length,
// sub-block position, word).
qda_status_t set_data_format(Session &s, Cmd cmd, int32_t id, int32_t blocksize, int32_t data_size,
                             int32_t data_mode, int32_t append_status);
qda_status_t set_user_data(Session &s, Cmd cmd, int32_t id, int32_t a, int32_t b, int32_t c, int32_t d);
// preset: every per-channel parameter of the channels of id to its default.
qda_status_t preset_channels(Session &s, int32_t id);
// Minimum, maximum, default and step of p for the channels of id.
qda_status_t param_limits(Session &s, Cmd cmd, Param p, int32_t id, double *minimum, double *maximum,
                          double *default_value, double *step);

}  // namespace sim

#endif
