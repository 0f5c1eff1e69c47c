// The routing table: for every family that holds several different
// commands, which function serves each command. A command that sets, reads
// or reads the limits of a setting is served by the parameter engine on the
// row its line in driver/commands.def names (QDA_SETTING); every other
// command has one row in its family's table here, in the family's order in
// driver/commands.def, so that a grep for a command's name lands on its row.
// A family of one command (or of aliases that all behave alike: init,
// self_test) is served by its serve_<family> in the file of its topic.
#include <array>
#include <cmath>
#include <iterator>

#include "families.h"

#include "constants.h"
#include "measure.h"
#include "params.h"
#include "readouts.h"
#include "registers.h"
#include "status.h"

namespace sim {

namespace {

// ---- what serves a route ----------------------------------------------------------------

// The initMeasure family: (session, value), value a channel or group id or
// a session setting.
using SessionValue = qda_status_t (*)(Session &, int32_t);

// The master and slave arming steps act as armMeasure, sendTrigger as
// triggerMeasure, and their failures name that command: these two fix the
// command meas_action works on.
qda_status_t arm_measure(Session &s, int32_t id) { return meas_action(s, Cmd::armMeasure, id, 0); }
qda_status_t trigger_measure(Session &s, int32_t id) { return meas_action(s, Cmd::triggerMeasure, id, 0); }

// The register families: (session, id, reg, value) and (session, id, reg, &value).
using WriteWord = qda_status_t (*)(Session &, Cmd, int32_t, int32_t, int32_t);
using ReadWord = qda_status_t (*)(Session &, Cmd, int32_t, int32_t, int32_t *);

// The setDataFormat family: (session, id, four integers).
using FourIntegers = qda_status_t (*)(Session &, Cmd, int32_t, int32_t, int32_t, int32_t, int32_t);
// The getLockMode family: (session, &value).
using SessionRead = qda_status_t (*)(Session &, int32_t *);

// The close family: (session).
using SessionOnly = qda_status_t (*)(Session &);

constexpr Param kNoParam = Param::count_;

// The parameter row of every setting command (QDA_SETTING in the command
// list), kNoParam for every other command.
const Param kSettingOf[] = {
#define QDA_COMMAND(family, command, ...) kNoParam,
#define QDA_SETTING(family, command, parameter, ...) Param::parameter,
#include "commands.def"
};
static_assert(std::size(kSettingOf) == kCommandCount, "one entry per command");

Param setting_of(Cmd cmd) { return kSettingOf[static_cast<size_t>(cmd)]; }

// ---- the tables -------------------------------------------------------------------------

template <typename Serve>
struct Route {
  Cmd cmd;
  Serve serve;
};

using SetInteger = qda_status_t (*)(Session &, Cmd, int32_t, int32_t);
using SetReal = qda_status_t (*)(Session &, Cmd, int32_t, double);
using GetInteger = qda_status_t (*)(Session &, Cmd, int32_t, int32_t *);
using GetReal = qda_status_t (*)(Session &, Cmd, int32_t, double *);

// setBlocksize family: (session, id, value)
const Route<SetInteger> kSetBlocksizeRoutes[] = {
    {Cmd::armMeasure, meas_action},
    {Cmd::channelGroupAdd, group_add_remove},
    {Cmd::channelGroupRemove, group_add_remove},
    {Cmd::initMeasureFinish, meas_action},
    {Cmd::initMeasureToBooted, meas_action},
    {Cmd::octaveCtl, meas_action},
    {Cmd::preArmMeasure, meas_action},
    {Cmd::triggerMeasure, meas_action},
    {Cmd::updateSrcParm, meas_action},
};

// setSpan family: (session, id, value)
const Route<SetReal> kSetSpanRoutes[] = {
    {Cmd::autoRange, meas_auto_range},
};

// getBlocksize family: (session, id, &value)
const Route<GetInteger> kGetBlocksizeRoutes[] = {
    {Cmd::blockAvailable, meas_get_int},     {Cmd::checkSrcOverload, meas_get_int},
    {Cmd::checkSrcOverread, meas_get_int},   {Cmd::checkSrcShutdown, meas_get_int},
    {Cmd::checkSrcUnderrun, meas_get_int},   {Cmd::getBlocksizeCurrentMax, meas_get_int},
    {Cmd::getDecimation, meas_get_int},      {Cmd::getFifoSizeCurrentMax, meas_get_int},
    {Cmd::getInterruptReason, meas_get_int}, {Cmd::getMeasState, meas_get_int},
    {Cmd::getOctaveBlocksize, meas_get_int}, {Cmd::getSamplesToPreArm, meas_get_int},
};

// getSpan family: (session, id, &value)
const Route<GetReal> kGetSpanRoutes[] = {
    {Cmd::getCurrentRpm, meas_get_real},    {Cmd::getDataRpm, meas_get_real},
    {Cmd::getNextArmRpm, meas_get_real},    {Cmd::getScale, meas_get_real},
    {Cmd::getTachClockFreq, meas_get_real}, {Cmd::getTachDelay, meas_get_real},
    {Cmd::getTrigCorr, meas_get_real},
};

// initMeasure family: (session, value)
const Route<SessionValue> kInitMeasureRoutes[] = {
    {Cmd::setLockMode, set_lock_mode},
    {Cmd::armMeasureMasterFinish, arm_measure},
    {Cmd::armMeasureMasterSetup, arm_measure},
    {Cmd::armMeasureSlaveFinish, arm_measure},
    {Cmd::autoZero, check_ids},
    {Cmd::cachedParmUpdate, check_ids},
    {Cmd::clearLatchedOverloads, clear_latched_overloads},
    {Cmd::deleteChannelGroup, delete_group},
    {Cmd::finishMeasure, end_measurement},
    {Cmd::initMeasure, init_measure},
    {Cmd::preset, preset_channels},
    {Cmd::reenableInterrupt, check_ids},
    {Cmd::resetMeasure, end_measurement},
    {Cmd::sendTrigger, trigger_measure},
    {Cmd::setTraceLevel, set_trace_level},
};

// close family: (session)
const Route<SessionOnly> kCloseRoutes[] = {
    {Cmd::displayState, display_state},
    {Cmd::close, close_session},
    {Cmd::deleteAllChanGroups, delete_all_groups},
    {Cmd::reset, reset_session_modules},
};

// writeRegister32 family: (session, id, reg, value)
const Route<WriteWord> kWriteRegister32Routes[] = {
    {Cmd::setEnable, set_enable},
    {Cmd::setInterrupt, set_interrupt},
    {Cmd::writeI2C, write_i2c},
    {Cmd::writeRegister32, write_register32},
};

// readRegister32 family: (session, id, reg, &value)
const Route<ReadWord> kReadRegister32Routes[] = {
    {Cmd::checkSrcArbRdy, check_src_arb_ready},
    {Cmd::getEnable, get_enable},
    {Cmd::readI2C, read_i2c},
    {Cmd::readRegister32, read_register32},
    {Cmd::scaDspDownload, sca_dsp_download},
};

// setDataFormat family: (session, id, a, b, c, d)
const Route<FourIntegers> kSetDataFormatRoutes[] = {
    {Cmd::setDataFormat, set_data_format},
    {Cmd::setUserData, set_user_data},
};

// getLockMode family: (session, &value)
const Route<SessionRead> kGetLockModeRoutes[] = {
    {Cmd::getLockMode, get_lock_mode},
    {Cmd::arrayNextChan, array_next_channel},
};

// setTriggerLevel, getTriggerLevel and getTriggerLevelLimits: the selector
// chooses the parameter row.
struct SelectorRoute {
  double selector;
  Param param;
};
const SelectorRoute kTriggerLevelRoutes[] = {
    {qda7720::TRIGGER_LEVEL_LOWER, Param::TriggerLevelLower},
    {qda7720::TRIGGER_LEVEL_UPPER, Param::TriggerLevelUpper},
};

// The row of cmd in `table`, through an index by command built on first
// use (one per table).
template <const auto &table>
const auto *route_of(Cmd cmd) {
  static const std::array<int, kCommandCount> index = [] {
    std::array<int, kCommandCount> out;
    out.fill(-1);
    for (size_t i = 0; i < std::size(table); ++i)
      out[static_cast<size_t>(table[i].cmd)] = static_cast<int>(i);
    return out;
  }();
  int i = index[static_cast<size_t>(cmd)];
  return i < 0 ? nullptr : &table[i];
}

Param trigger_level_param(int32_t selector) {
  for (const SelectorRoute &r : kTriggerLevelRoutes)
    if (r.selector == selector) return r.param;
  return kNoParam;
}

qda_status_t no_route(Cmd cmd) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }

qda_status_t bad_trigger_selector(Cmd cmd, int32_t selector) {
  return fail(kErrBadSelector, "%s: selector %d is neither TRIGGER_LEVEL_LOWER nor _UPPER", cmd_name(cmd),
              selector);
}

}  // namespace

// ---- the families -----------------------------------------------------------------------

qda_status_t serve_setBlocksize(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t value) {
  if (Param p = setting_of(cmd); p != kNoParam) return param_set(s, cmd, p, id, value);
  const auto *route = route_of<kSetBlocksizeRoutes>(cmd);
  return route ? route->serve(s, cmd, id, value) : no_route(cmd);
}

qda_status_t serve_setSpan(Cmd cmd, Session &s, qda_int32_t id, double value) {
  if (Param p = setting_of(cmd); p != kNoParam) return param_set(s, cmd, p, id, value);
  const auto *route = route_of<kSetSpanRoutes>(cmd);
  return route ? route->serve(s, cmd, id, value) : no_route(cmd);
}

qda_status_t serve_getBlocksize(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t *value) {
  if (Param p = setting_of(cmd); p != kNoParam) {
    double v;
    qda_status_t st = param_get(s, cmd, p, id, &v);
    if (st == kOk) *value = static_cast<int32_t>(std::lround(v));
    return st;
  }
  const auto *route = route_of<kGetBlocksizeRoutes>(cmd);
  return route ? route->serve(s, cmd, id, value) : no_route(cmd);
}

qda_status_t serve_getSpan(Cmd cmd, Session &s, qda_int32_t id, double *value) {
  if (Param p = setting_of(cmd); p != kNoParam) return param_get(s, cmd, p, id, value);
  const auto *route = route_of<kGetSpanRoutes>(cmd);
  return route ? route->serve(s, cmd, id, value) : no_route(cmd);
}

qda_status_t serve_getSpanLimits(Cmd cmd, Session &s, qda_int32_t id, double *minimum, double *maximum,
                                 double *defaultValue, double *step) {
  Param p = setting_of(cmd);
  return p != kNoParam ? param_limits(s, cmd, p, id, minimum, maximum, defaultValue, step) : no_route(cmd);
}

qda_status_t serve_initMeasure(Cmd cmd, Session &s, qda_int32_t value) {
  const auto *route = route_of<kInitMeasureRoutes>(cmd);
  return route ? route->serve(s, value) : no_route(cmd);
}

qda_status_t serve_close(Cmd cmd, Session &s) {
  const auto *route = route_of<kCloseRoutes>(cmd);
  return route ? route->serve(s) : no_route(cmd);
}

qda_status_t serve_writeRegister32(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t reg, qda_int32_t value) {
  const auto *route = route_of<kWriteRegister32Routes>(cmd);
  return route ? route->serve(s, cmd, id, reg, value) : no_route(cmd);
}

qda_status_t serve_readRegister32(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t reg, qda_int32_t *value) {
  const auto *route = route_of<kReadRegister32Routes>(cmd);
  return route ? route->serve(s, cmd, id, reg, value) : no_route(cmd);
}

qda_status_t serve_setDataFormat(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t a, qda_int32_t b,
                                 qda_int32_t c, qda_int32_t d) {
  const auto *route = route_of<kSetDataFormatRoutes>(cmd);
  return route ? route->serve(s, cmd, id, a, b, c, d) : no_route(cmd);
}

qda_status_t serve_getLockMode(Cmd cmd, Session &s, qda_int32_t *value) {
  const auto *route = route_of<kGetLockModeRoutes>(cmd);
  return route ? route->serve(s, value) : no_route(cmd);
}

qda_status_t serve_getTriggerLevel(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t selector, double *value) {
  if (cmd == Cmd::getCurrentValue) return meas_current_value(s, id, selector, value);
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector) : param_get(s, cmd, p, id, value);
}

qda_status_t serve_getTriggerLevelLimits(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t selector,
                                         double *minimum, double *maximum, double *defaultValue,
                                         double *step) {
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector)
                       : param_limits(s, cmd, p, id, minimum, maximum, defaultValue, step);
}

qda_status_t serve_setTriggerLevel(Cmd cmd, Session &s, qda_int32_t id, qda_int32_t selector, double level) {
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector) : param_set(s, cmd, p, id, level);
}

}  // namespace sim
