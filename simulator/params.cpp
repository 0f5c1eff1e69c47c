// The table-driven parameter engine and the parameter families.
#include "params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "constants.h"
#include "measure.h"
#include "module.h"
#include "status.h"

namespace sim {

namespace {

// Expands parameters.def once more, now into descriptors, in the same order that params.h uses for
// the Param enum, so the entry at index static_cast<int>(p) is p's descriptor. The allowed
// argument passes through QDA_SIM_UNWRAP into the list of allowed values.
const ParamDesc kParams[] = {
#define QDA_C(name) qda7720::name
#define QDA_PARAM(name, kind, scope, applies, mn, mx, def, step, rule, allowed, ...) \
  {#name,                                                                            \
   Kind::kind,                                                                       \
   Scope::scope,                                                                     \
   applies,                                                                          \
   static_cast<double>(mn),                                                          \
   static_cast<double>(mx),                                                          \
   static_cast<double>(def),                                                         \
   static_cast<double>(step),                                                        \
   Rule::rule,                                                                       \
   std::vector<double>{QDA_SIM_UNWRAP allowed}},
#include "parameters.def"
};
// Stops the build if parameters.def yields a different number of descriptors than enum members,
// which would make param_desc index the wrong descriptor.
static_assert(sizeof kParams / sizeof kParams[0] == kParamCount, "one descriptor per parameter");

// Formats with up to ten significant digits for error messages. For example, 0.1 prints as "0.1"
// and 1e-12 as "1e-12", with no trailing zeros.
std::string fmt_value(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Joins the names of the channel types whose bit is set in applies, in input, source, tach order,
// with "/". Bits for input and tach give "input/tach"; no bits give an empty string.
std::string type_list(unsigned applies) {
  std::string out;
  for (ChanType t : {ChanType::Input, ChanType::Source, ChanType::Tach}) {
    if (!(applies & type_bit(t))) continue;
    if (!out.empty()) out += "/";
    out += chan_type_name(t);
  }
  return out;
}

}  // namespace

// Indexes the table by enum value, so it depends on the table order the static_assert guards.
const ParamDesc &param_desc(Param p) { return kParams[static_cast<int>(p)]; }

bool applies_to(Param p, ChanType t) { return (param_desc(p).applies & type_bit(t)) != 0; }

// Type-specific overrides of the table default; param_limits and preset_channels also go through
// it, so they report and restore these values.
double param_default(Param p, ChanType t) {
  // Sources and tachs power up switched off; a source's range is 1 V.
  if (p == Param::Active && t != ChanType::Input) return qda7720::CHANNEL_OFF;
  // 0 dB is 1 V through range_volts: 10^(0/20) = 1.
  if (p == Param::Range && t == ChanType::Source) return 0.0;
  return param_desc(p).def;
}

// Allocates the value store only on the first call; a later call reuses it and resets every value.
// Every channel of every type gets a slot for every parameter, including parameters that do not
// apply to its type.
void init_params(Module &m) {
  if (!m.params) m.params.reset(new ParamValues);
  ParamValues &v = *m.params;
  v.mod.assign(kParamCount, 0.0);
  for (int i = 0; i < kParamCount; ++i) v.mod[i] = param_desc(static_cast<Param>(i)).def;
  for (ChanType t : {ChanType::Input, ChanType::Source, ChanType::Tach}) {
    auto &chans = v.chan[static_cast<int>(t)];
    chans.assign(static_cast<size_t>(m.channel_count(t)), std::vector<double>(kParamCount, 0.0));
    for (auto &c : chans)
      for (int i = 0; i < kParamCount; ++i) c[i] = param_default(static_cast<Param>(i), t);
  }
}

double ChanRef::param(Param p) const { return param_value(*mod, p, type, index); }

// Reads the module-scope vector directly, so init_params must have run on m first.
double module_param(const Module &m, Param p) { return m.params->mod[static_cast<size_t>(p)]; }

// Module-scope parameters ignore t and index. For channel-scope ones, index must lie below the
// channel count of type t.
double param_value(const Module &m, Param p, ChanType t, int index) {
  if (param_desc(p).scope == Scope::MOD) return module_param(m, p);
  return m.params->chan[static_cast<int>(t)][static_cast<size_t>(index)][static_cast<size_t>(p)];
}

// Calls signal_changed before every store, including the stores that after_set and preset_channels
// make. A module-scope store changes the value for all channels of the module.
void store_param(Module &m, Param p, ChanType t, int index, double v) {
  signal_changed();
  if (param_desc(p).scope == Scope::MOD)
    m.params->mod[static_cast<size_t>(p)] = v;
  else
    m.params->chan[static_cast<int>(t)][static_cast<size_t>(index)][static_cast<size_t>(p)] = v;
}

// For example, 20 dB gives 10 V and -6 dB about 0.501 V.
double range_volts(double range_db) { return std::pow(10.0, range_db / 20.0); }

double coerce_span(double requested, double clock) {
  // The offered spans are clock / 2.56 divided by 2^k (k = 0..13) or by
  // 5 x 2^k (k = 0..12): 27 spans. The smallest that still covers the
  // requested one; above the largest span, the largest.
  const double top = clock / 2.56;
  // Lowers the request by one part in 10^9, so that a span equal to the request up to rounding
  // still counts as covering it.
  const double floor = requested * (1.0 - 1e-9);
  // Starting at the top span makes any request above it return the top. For example, with clock
  // 51200 the top is 20000; for a request of 3000 the candidates at or above it are 20000, 10000,
  // 5000 and 4000 (20000 / 5), so the result is 4000.
  double best = top;
  for (int k = 0; k <= 13; ++k) {
    double binary = top / std::ldexp(1.0, k);
    if (binary >= floor && binary < best) best = binary;
    double decimal = binary / 5.0;
    if (k <= 12 && decimal >= floor && decimal < best) best = decimal;
  }
  return best;
}

namespace {

double coerce(const ParamDesc &d, double v, const Module &m) {
  switch (d.rule) {
    // INT and ENUM values are truncated toward zero (2.7 becomes 2, -2.7 becomes -2); REAL values
    // pass unchanged.
    case Rule::NONE: return d.kind == Kind::REAL ? v : std::trunc(v);
    case Rule::STEP: {
      // Rounds to the nearest multiple of step, halves upward, then clamps. With step 0.5, 1.3
      // gives floor(2.6 + 0.5) = 3 steps, which is 1.5.
      double r = std::floor(v / d.step + 0.5) * d.step;
      return std::min(d.max, std::max(d.min, r));
    }
    case Rule::SPAN: return coerce_span(v, module_param(m, Param::ClockFreq));
    case Rule::RANGE: {
      // Rounds up to the next step above min, so the chosen range still covers the request; the
      // 1e-9 keeps a value already on a step from moving up a step. With min -30 and step 10, -4
      // gives ceil(2.6) = 3 steps, which is 0. plan_set has already refused values below min, so
      // only max is clamped.
      double r = d.min + std::ceil((v - d.min) / d.step - 1e-9) * d.step;
      return std::min(d.max, r);
    }
    case Rule::BLOCKSIZE: {
      // Nearest multiple of 16, at least 16, with no upper clamp here: 1000 gives floor(62.5 +
      // 0.5) = 63, which is 1008. plan_set checks the result against the FIFO size.
      double r = std::floor(v / 16.0 + 0.5) * 16.0;
      return std::max(16.0, r);
    }
    case Rule::POW2: {
      // Rounds on a log scale: 3000 has log2 of about 11.55, giving 4096; 2500 has about 11.29,
      // giving 2048.
      double r = std::ldexp(1.0, static_cast<int>(std::lround(std::log2(v))));
      return std::min(d.max, std::max(d.min, r));
    }
  }
  // Returns v unchanged for a rule outside the listed cases.
  return v;
}

// Keeps dependent parameters consistent after a change.
void after_set(Module &m, Param p, ChanType t, int index) {
  // A new clock changes the offered spans, so the module's span and every source span are coerced
  // again to stay among them.
  if (p == Param::ClockFreq) {
    double clock = module_param(m, Param::ClockFreq);
    store_param(m, Param::Span, t, index, coerce_span(module_param(m, Param::Span), clock));
    for (int i = 0; i < m.cfg.sources; ++i)
      store_param(m, Param::SourceSpan, ChanType::Source, i,
                  coerce_span(param_value(m, Param::SourceSpan, ChanType::Source, i), clock));
  } else if (p == Param::FifoSize) {
    double fifo = module_param(m, Param::FifoSize);
    // Keeps blocksize at or below the FIFO size, the rule plan_set enforces, by setting it equal
    // to the new FIFO size.
    if (module_param(m, Param::Blocksize) > fifo) store_param(m, Param::Blocksize, t, index, fifo);
  } else if (p == Param::SrcBufferInit && t == ChanType::Source) {
    double v = param_value(m, p, t, index);
    // Any value other than SRC_BUFFER_INIT_XFER clears that source's buffer.
    if (v != qda7720::SRC_BUFFER_INIT_XFER) m.sources[static_cast<size_t>(index)].buffer.clear();
  }
}

}  // namespace

// Validates and coerces without storing anything, so callers can check several settings before
// committing any. plan->p and the targets are filled in even when a later check fails; plan->value
// is set only on success.
qda_status_t plan_set(Session &s, Cmd cmd, Param p, int32_t id, double value, SetPlan *plan) {
  const ParamDesc &d = param_desc(p);
  const char *command_name = cmd_name(cmd);
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  plan->p = p;
  plan->targets.clear();
  for (const ChanRef &r : refs)
    if (applies_to(p, r.type)) plan->targets.push_back(r);
  // Tells an empty group apart from channels of the wrong type. The message describes the first
  // resolved channel and writes "an input" but "a source".
  if (plan->targets.empty()) {
    if (refs.empty()) return fail(kErrNoChannels, "%s: group %d is empty", command_name, id);
    return fail(kErrWrongChannelType, "%s: %s %d is a%s %s channel; %s applies to %s channels", command_name,
                id < 0 ? "group" : "channel", id, refs[0].type == ChanType::Input ? "n" : "",
                chan_type_name(refs[0].type), d.name, type_list(d.applies).c_str());
  }
  // Non-finite values are refused first: NaN compares false with both min and max, so it would
  // pass the range checks.
  if (!std::isfinite(value)) return fail(kErrOutOfRange, "%s: value is not a finite number", command_name);
  if (d.kind == Kind::ENUM) {
    // Enum values must match an allowed value exactly: 2.0 matches an allowed 2, while 2.5 fails
    // and the message lists every allowed value.
    if (std::find(d.allowed.begin(), d.allowed.end(), value) == d.allowed.end()) {
      std::string list;
      for (double a : d.allowed) list += (list.empty() ? "" : ", ") + fmt_value(a);
      return fail(kErrBadSetting, "%s: %s is not one of %s", command_name, fmt_value(value).c_str(),
                  list.c_str());
    }
  } else {
    // Limits apply to the requested value before coercion.
    if (value < d.min)
      return fail(kErrOutOfRange, "%s: %s is below the minimum %s", command_name, fmt_value(value).c_str(),
                  fmt_value(d.min).c_str());
    if (value > d.max)
      return fail(kErrOutOfRange, "%s: %s is above the maximum %s", command_name, fmt_value(value).c_str(),
                  fmt_value(d.max).c_str());
  }
  // Coercion may depend on the module (a span on its clock): every module
  // of the group must give the same result, or the setting is refused.
  const Module *first = plan->targets[0].mod;
  // Coerced once for the first module, then once for each target on another module. A span request
  // on modules with different clocks can give different spans, and is then refused.
  double coerced = coerce(d, value, *first);
  for (const ChanRef &r : plan->targets) {
    if (r.mod == first) continue;
    double other = coerce(d, value, *r.mod);
    if (other != coerced)
      return fail(kErrMixedModules, "%s: %s becomes %s at LA %d but %s at LA %d", command_name,
                  fmt_value(value).c_str(), fmt_value(coerced).c_str(), first->cfg.la,
                  fmt_value(other).c_str(), r.mod->cfg.la);
  }
  // Checked after coercion: 1000 becomes 1008 and is refused by a module whose FIFO holds 1000.
  if (d.rule == Rule::BLOCKSIZE) {
    for (const ChanRef &r : plan->targets) {
      double fifo = module_param(*r.mod, Param::FifoSize);
      if (coerced > fifo)
        return fail(kErrOutOfRange, "%s: %s is above the FIFO size %s (getBlocksizeCurrentMax)", command_name,
                    fmt_value(coerced).c_str(), fmt_value(fifo).c_str());
    }
  }
  plan->value = coerced;
  return kOk;
}

// Cannot fail. after_set runs once per target, so a module with several target channels repeats
// the module-scope store and its follow-up.
void commit_set(Session &s, const SetPlan &plan) {
  (void)s;
  for (const ChanRef &r : plan.targets) {
    store_param(*r.mod, plan.p, r.type, r.index, plan.value);
    after_set(*r.mod, plan.p, r.type, r.index);
  }
}

qda_status_t param_set(Session &s, Cmd cmd, Param p, int32_t id, double value) {
  SetPlan plan;
  qda_status_t st = plan_set(s, cmd, p, id, value, &plan);
  if (st) return st;
  commit_set(s, plan);
  return kOk;
}

// Returns the value of the first applicable channel among the resolved ones; the others are not
// compared. *value is left untouched on failure.
qda_status_t param_get(Session &s, Cmd cmd, Param p, int32_t id, double *value) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  for (const ChanRef &r : refs) {
    if (!applies_to(p, r.type)) continue;
    *value = param_value(*r.mod, p, r.type, r.index);
    return kOk;
  }
  const ParamDesc &d = param_desc(p);
  if (refs.empty()) return fail(kErrNoChannels, "%s: group %d is empty", cmd_name(cmd), id);
  return fail(kErrWrongChannelType, "%s: %s applies to %s channels, not to %s channel %d", cmd_name(cmd),
              d.name, type_list(d.applies).c_str(), chan_type_name(refs[0].type), refs[0].id);
}

// Minimum, maximum and step come from the table. The default comes from the first applicable
// channel's type, so a group of sources reports a Range default of 0.
qda_status_t param_limits(Session &s, Cmd cmd, Param p, int32_t id, double *minimum, double *maximum,
                          double *default_value, double *step) {
  std::vector<ChanRef> refs;
  qda_status_t st = resolve_ids(s, id, &refs);
  if (st) return st;
  const ParamDesc &d = param_desc(p);
  for (const ChanRef &r : refs) {
    if (!applies_to(p, r.type)) continue;
    *minimum = d.min;
    *maximum = d.max;
    *default_value = param_default(p, r.type);
    *step = d.step;
    return kOk;
  }
  if (refs.empty()) return fail(kErrNoChannels, "%s: group %d is empty", cmd_name(cmd), id);
  return fail(kErrWrongChannelType, "%s: %s applies to %s channels", cmd_name(cmd), d.name,
              type_list(d.applies).c_str());
}

// Resets only channel-scope parameters, every slot of each channel, and calls no after_set;
// module-scope values keep their settings.
qda_status_t preset_channels(Session &s, int32_t id) {
  std::vector<ChanRef> refs;
  if (qda_status_t st = resolve_ids(s, id, &refs)) return st;
  for (const ChanRef &r : refs)
    for (int i = 0; i < kParamCount; ++i)
      if (param_desc(static_cast<Param>(i)).scope == Scope::CHAN)
        store_param(*r.mod, static_cast<Param>(i), r.type, r.index,
                    param_default(static_cast<Param>(i), r.type));
  return kOk;
}

// ---- composite setters ------------------------------------------------------------------

namespace {

// Plans every part of a composite setter before any is applied, so that a
// refused value leaves every parameter as it was.
qda_status_t set_all(Session &s, Cmd cmd, int32_t id, const std::vector<std::pair<Param, double>> &parts) {
  // First pass: any refused part returns before a single value is stored.
  std::vector<SetPlan> plans(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    qda_status_t st = plan_set(s, cmd, parts[i].first, id, parts[i].second, &plans[i]);
    if (st) return st;
  }
  // Commits in part order, so an earlier part's after_set runs before later parts are stored.
  for (const SetPlan &plan : plans) commit_set(s, plan);
  return kOk;
}

}  // namespace

qda_status_t set_data_format(Session &s, Cmd cmd, int32_t id, int32_t blocksize, int32_t data_size,
                             int32_t data_mode, int32_t append_status) {
  return set_all(s, cmd, id,
                 {{Param::Blocksize, blocksize},
                  {Param::DataSize, data_size},
                  {Param::DataMode, data_mode},
                  {Param::AppendStatus, append_status}});
}

qda_status_t set_user_data(Session &s, Cmd, int32_t id, int32_t a, int32_t b, int32_t c, int32_t d) {
  // Frame, sub-block length, sub-block position, word.
  struct {
    const char *what;
    int32_t v;
    double mn, mx;
  } parts[] = {{"frame", a, qda7720::UD_FRAME_MIN, qda7720::UD_FRAME_MAX},
               {"sub-block length", b, qda7720::UD_SUBLEN_MIN, qda7720::UD_SUBLEN_MAX},
               {"sub-block position", c, qda7720::UD_SUBPOS_MIN, qda7720::UD_SUBPOS_MAX},
               {"word", d, qda7720::UD_WORD_MIN, qda7720::UD_WORD_MAX}};
  for (auto &part : parts)
    if (part.v < part.mn || part.v > part.mx)
      return fail(kErrOutOfRange, "setUserData: %s %d is outside %g..%g", part.what, part.v, part.mn,
                  part.mx);
  // The sub-block must end within the maximum length: position c plus length b may not exceed
  // UD_SUBLEN_MAX.
  if (c + b > int_of(qda7720::UD_SUBLEN_MAX))
    return fail(kErrOutOfRange, "setUserData: sub-block %d+%d runs past %d", c, b,
                int_of(qda7720::UD_SUBLEN_MAX));
  std::vector<ChanRef> refs;
  if (qda_status_t st = resolve_ids(s, id, &refs)) return st;
  // Stored on each resolved channel's module, so several channels of one module write the same
  // values again.
  for (const ChanRef &r : refs) r.mod->user_data = {a, b, c, d};
  return kOk;
}

// The five input settings are planned first and stored all or nothing.
qda_status_t serve_setAnalogInput(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t mode, qda_int32_t coupling,
                                  qda_int32_t inputHigh, qda_int32_t inputLow, double range) {
  return set_all(s, cmd, id,
                 {{Param::InputMode, mode},
                  {Param::Coupling, coupling},
                  {Param::InputHigh, inputHigh},
                  {Param::InputLow, inputLow},
                  {Param::Range, range}});
}

qda_status_t serve_setTrigger(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t triggerType, qda_int32_t slope,
                              double level, double hysteresis, qda_int32_t delay, qda_int32_t channel) {
  // The trigger fires when `channel` crosses `level` (fraction of its full
  // scale) in the direction of `slope`, after leaving the band of width
  // `hysteresis` on the other side. The channels of `id` wait for it.
  if (!(hysteresis >= 0.0 && hysteresis <= 2.0))
    return fail(kErrOutOfRange, "setTrigger: hysteresis %g is outside 0..2", hysteresis);
  ChanRef ch;
  if (!channel_ref(s, channel, &ch))
    return fail(kErrUnknownId, "setTrigger: no trigger channel with id %d", channel);
  // With a positive slope, level becomes the upper bound and the lower bound is level minus
  // hysteresis; otherwise level is the lower bound and the upper bound is level plus hysteresis.
  // Positive, level 0.5 and hysteresis 0.2 give 0.5 and 0.3.
  bool pos = slope == int_of(qda7720::TRIGGER_SLOPE_POS);
  double other = pos ? level - hysteresis : level + hysteresis;
  const ParamDesc &band = param_desc(pos ? Param::TriggerLevelLower : Param::TriggerLevelUpper);
  // Clamping keeps a band reaching past full scale from refusing the command: a negative slope at
  // level 0.9 with hysteresis 0.5 gives 1.4, which is clamped to the upper level's maximum.
  other = std::max(band.min, std::min(band.max, other));
  std::vector<SetPlan> plans(7);
  qda_status_t st;
  // The first five plans target the trigger channel; delay and auto trigger target the channels of
  // id. The || chain stops at the first refusal, before any commit.
  if ((st = plan_set(s, cmd, Param::TriggerMode, channel, triggerType, &plans[0])) ||
      (st = plan_set(s, cmd, Param::TriggerSlope, channel, slope, &plans[1])) ||
      (st = plan_set(s, cmd, Param::TriggerLevelUpper, channel, pos ? level : other, &plans[2])) ||
      (st = plan_set(s, cmd, Param::TriggerLevelLower, channel, pos ? other : level, &plans[3])) ||
      (st = plan_set(s, cmd, Param::TriggerChannel, channel, qda7720::CHANNEL_ON, &plans[4])) ||
      (st = plan_set(s, cmd, Param::TriggerDelay, id, delay, &plans[5])) ||
      (st = plan_set(s, cmd, Param::AutoTrigger, id, qda7720::MANUAL_TRIGGER, &plans[6])))
    return st;
  for (const SetPlan &plan : plans) commit_set(s, plan);
  return kOk;
}

qda_status_t serve_setUserWindow(Cmd cmd, Session &s, qda_int32_t id, const double *window, double scale) {
  if (qda_status_t st = check_range(kErrOutOfRange, "setUserWindow: scale", scale,
                                    QDA_SIM_NAMED(WINDOW_SCALE_MIN), QDA_SIM_NAMED(WINDOW_SCALE_MAX)))
    return st;
  std::vector<ChanRef> inputs;
  if (qda_status_t st = channels_of(s, cmd_name(cmd), id, IN, &inputs)) return st;
  // One value per sample of the block: the window is read for the module's
  // blocksize, at most QDA_WINDOW_READ_MAX values.
  size_t n = static_cast<size_t>(module_param(*inputs[0].mod, Param::Blocksize));
  if (n > QDA_WINDOW_READ_MAX)
    return fail(kErrOutOfRange, "setUserWindow: blocksize %zu is above %d", n, QDA_WINDOW_READ_MAX);
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(window[i]))
      return fail(kErrOutOfRange, "setUserWindow: value %zu is not a finite number", i + 1);
  // Every input of id receives the same n values and scale.
  for (const ChanRef &r : inputs) {
    InputState &in = r.input();
    in.user_window.assign(window, window + n);
    in.user_window_scale = scale;
  }
  return kOk;
}

}  // namespace sim
