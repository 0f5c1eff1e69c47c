// The routing table: for every family that holds several different
// commands, which function serves each command, and for the parameter
// families the parameter row (params.def) it works on. One table per family,
// rows in the family's order in driver/commands.def, so that a grep for a
// command's name lands on its row here. A family of one command (or of
// aliases that all behave alike: init, self_test) is served by its
// serve_<family> in the file of its topic. The simulator's self-check proves
// that every parameter row is bound and that every command of these
// families has exactly one row.
#include "routes.h"

#include <array>
#include <cmath>
#include <iterator>

#include "constants.h"
#include "measure.h"
#include "params.h"
#include "readouts.h"
#include "registers.h"
#include "status.h"

namespace sim {

namespace {

// ---- what serves a route ----------------------------------------------------------------

qda_status_t set_parameter(Session &s, Cmd cmd, Param p, int32_t id, int32_t value) {
  return param_set(s, cmd, p, id, value);
}

qda_status_t set_real_parameter(Session &s, Cmd cmd, Param p, int32_t id, double value) {
  return param_set(s, cmd, p, id, value);
}

qda_status_t get_parameter(Session &s, Cmd cmd, Param p, int32_t id, int32_t *value) {
  double v;
  qda_status_t st = param_get(s, cmd, p, id, &v);
  if (st == kOk) *value = static_cast<int32_t>(std::lround(v));
  return st;
}

qda_status_t get_real_parameter(Session &s, Cmd cmd, Param p, int32_t id, double *value) {
  return param_get(s, cmd, p, id, value);
}

qda_status_t parameter_limits(Session &s, Cmd cmd, Param p, int32_t id, double *minimum, double *maximum,
                              double *default_value, double *step) {
  return param_limits(s, cmd, p, id, minimum, maximum, default_value, step);
}

qda_status_t measurement_action(Session &s, Cmd cmd, Param, int32_t id, int32_t value) {
  return meas_action(s, cmd, id, value);
}

qda_status_t group_add_remove(Session &s, Cmd cmd, Param, int32_t group, int32_t channel) {
  return group_add_remove(s, cmd, group, channel);
}

qda_status_t auto_range(Session &s, Cmd, Param, int32_t id, double seconds) {
  return meas_auto_range(s, id, seconds);
}

qda_status_t measurement_count(Session &s, Cmd cmd, Param, int32_t id, int32_t *value) {
  return meas_get_int(s, cmd, id, value);
}

qda_status_t measurement_value(Session &s, Cmd cmd, Param, int32_t id, double *value) {
  return meas_get_real(s, cmd, id, value);
}

// The initMeasure family: (session, value), value a channel or group id or
// a session setting.
using SessionValue = qda_status_t (*)(Session &, int32_t);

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

// ---- the tables -------------------------------------------------------------------------

template <typename Serve>
struct Route {
  Cmd cmd;
  Serve serve;
  Param param;  // kNoParam: the command is no parameter's
};

using SetInteger = qda_status_t (*)(Session &, Cmd, Param, int32_t, int32_t);
using SetReal = qda_status_t (*)(Session &, Cmd, Param, int32_t, double);
using GetInteger = qda_status_t (*)(Session &, Cmd, Param, int32_t, int32_t *);
using GetReal = qda_status_t (*)(Session &, Cmd, Param, int32_t, double *);
using GetLimits = qda_status_t (*)(Session &, Cmd, Param, int32_t, double *, double *, double *, double *);

// setBlocksize family: (session, id, value)
const Route<SetInteger> kSetBlocksizeRoutes[] = {
    {Cmd::setInternalDebug, set_parameter, Param::InternalDebug},
    {Cmd::setSrcOffMode, set_parameter, Param::SrcOffMode},
    {Cmd::setUserDecimation, set_parameter, Param::UserDecimation},
    {Cmd::setUserFramesPerBlock, set_parameter, Param::UserFramesPerBlock},
    {Cmd::armMeasure, measurement_action, kNoParam},
    {Cmd::channelGroupAdd, group_add_remove, kNoParam},
    {Cmd::channelGroupRemove, group_add_remove, kNoParam},
    {Cmd::initMeasureFinish, measurement_action, kNoParam},
    {Cmd::initMeasureToBooted, measurement_action, kNoParam},
    {Cmd::octaveCtl, measurement_action, kNoParam},
    {Cmd::preArmMeasure, measurement_action, kNoParam},
    {Cmd::resetLbus, set_parameter, Param::LbusReset},
    {Cmd::setActive, set_parameter, Param::Active},
    {Cmd::setAntiAliasAnalog, set_parameter, Param::AntiAliasAnalog},
    {Cmd::setAntiAliasDigital, set_parameter, Param::AntiAliasDigital},
    {Cmd::setAppendStatus, set_parameter, Param::AppendStatus},
    {Cmd::setArmChannel, set_parameter, Param::ArmChannel},
    {Cmd::setArmMode, set_parameter, Param::ArmMode},
    {Cmd::setAutoGroupMeas, set_parameter, Param::AutoGroupMeas},
    {Cmd::setAutoRangeMode, set_parameter, Param::AutoRangeMode},
    {Cmd::setAutoTrigger, set_parameter, Param::AutoTrigger},
    {Cmd::setAvgMode, set_parameter, Param::AvgMode},
    {Cmd::setAvgNumber, set_parameter, Param::AvgNumber},
    {Cmd::setAvgUpdate, set_parameter, Param::AvgUpdate},
    {Cmd::setBlocksize, set_parameter, Param::Blocksize},
    {Cmd::setCalDac, set_parameter, Param::CalDac},
    {Cmd::setCalcData, set_parameter, Param::CalcData},
    {Cmd::setCalin, set_parameter, Param::Calin},
    {Cmd::setClockMaster, set_parameter, Param::ClockMaster},
    {Cmd::setClockSource, set_parameter, Param::ClockSource},
    {Cmd::setCoupling, set_parameter, Param::Coupling},
    {Cmd::setDataMode, set_parameter, Param::DataMode},
    {Cmd::setDataPort, set_parameter, Param::DataPort},
    {Cmd::setDataSize, set_parameter, Param::DataSize},
    {Cmd::setDecimationOutput, set_parameter, Param::DecimationOutput},
    {Cmd::setDecimationOversample, set_parameter, Param::DecimationOversample},
    {Cmd::setDecimationUndersamp, set_parameter, Param::DecimationUndersamp},
    {Cmd::setFifoSize, set_parameter, Param::FifoSize},
    {Cmd::setInputHigh, set_parameter, Param::InputHigh},
    {Cmd::setInputLow, set_parameter, Param::InputLow},
    {Cmd::setInputMode, set_parameter, Param::InputMode},
    {Cmd::setInterruptMask, set_parameter, Param::InterruptMask},
    {Cmd::setInterruptPriority, set_parameter, Param::InterruptPriority},
    {Cmd::setLbusMode, set_parameter, Param::LbusMode},
    {Cmd::setMmfDelay, set_parameter, Param::MmfDelay},
    {Cmd::setMultiSync, set_parameter, Param::MultiSync},
    {Cmd::setOctaveAvgMode, set_parameter, Param::OctaveAvgMode},
    {Cmd::setOctaveHoldMode, set_parameter, Param::OctaveHoldMode},
    {Cmd::setOctaveMeas, set_parameter, Param::OctaveMeas},
    {Cmd::setOctaveMode, set_parameter, Param::OctaveMode},
    {Cmd::setOverlap, set_parameter, Param::Overlap},
    {Cmd::setPeakMode, set_parameter, Param::PeakMode},
    {Cmd::setPreArmMode, set_parameter, Param::PreArmMode},
    {Cmd::setRamp, set_parameter, Param::Ramp},
    {Cmd::setRmsMode, set_parameter, Param::RmsMode},
    {Cmd::setSampleMode, set_parameter, Param::SampleMode},
    {Cmd::setSourceBlocksize, set_parameter, Param::SourceBlocksize},
    {Cmd::setSourceCola, set_parameter, Param::SourceCola},
    {Cmd::setSourceMode, set_parameter, Param::SourceMode},
    {Cmd::setSourceOutput, set_parameter, Param::SourceOutput},
    {Cmd::setSourceSeed, set_parameter, Param::SourceSeed},
    {Cmd::setSourceSum, set_parameter, Param::SourceSum},
    {Cmd::setSrcBufferInit, set_parameter, Param::SrcBufferInit},
    {Cmd::setSrcBufferMode, set_parameter, Param::SrcBufferMode},
    {Cmd::setSrcBufferSize, set_parameter, Param::SrcBufferSize},
    {Cmd::setSrcParmMode, set_parameter, Param::SrcParmMode},
    {Cmd::setSumbus, set_parameter, Param::Sumbus},
    {Cmd::setTachDecimate, set_parameter, Param::TachDecimate},
    {Cmd::setTachIrqNumber, set_parameter, Param::TachIrqNumber},
    {Cmd::setTriggerChannel, set_parameter, Param::TriggerChannel},
    {Cmd::setTriggerDelay, set_parameter, Param::TriggerDelay},
    {Cmd::setTriggerExt, set_parameter, Param::TriggerExt},
    {Cmd::setTriggerMaster, set_parameter, Param::TriggerMaster},
    {Cmd::setTriggerMode, set_parameter, Param::TriggerMode},
    {Cmd::setTriggerSlope, set_parameter, Param::TriggerSlope},
    {Cmd::setTriggersPerArm, set_parameter, Param::TriggersPerArm},
    {Cmd::setTtltrgClock, set_parameter, Param::TtltrgClock},
    {Cmd::setTtltrgGclock, set_parameter, Param::TtltrgGclock},
    {Cmd::setTtltrgLines, set_parameter, Param::TtltrgLines},
    {Cmd::setTtltrgSatrg, set_parameter, Param::TtltrgSatrg},
    {Cmd::setTtltrgTrigger, set_parameter, Param::TtltrgTrigger},
    {Cmd::setWeighting, set_parameter, Param::Weighting},
    {Cmd::setWindow, set_parameter, Param::Window},
    {Cmd::setXferSize, set_parameter, Param::XferSize},
    {Cmd::setZoom, set_parameter, Param::Zoom},
    {Cmd::triggerMeasure, measurement_action, kNoParam},
    {Cmd::updateSrcParm, measurement_action, kNoParam},
};

// setSpan family: (session, id, value)
const Route<SetReal> kSetSpanRoutes[] = {
    {Cmd::autoRange, auto_range, kNoParam},
    {Cmd::setAmpScale, set_real_parameter, Param::AmpScale},
    {Cmd::setArmTimeInterval, set_real_parameter, Param::ArmTimeInterval},
    {Cmd::setAvgWeight, set_real_parameter, Param::AvgWeight},
    {Cmd::setCalVoltage, set_real_parameter, Param::CalVoltage},
    {Cmd::setCenterFreq, set_real_parameter, Param::CenterFreq},
    {Cmd::setClockFreq, set_real_parameter, Param::ClockFreq},
    {Cmd::setCouplingFreq, set_real_parameter, Param::CouplingFreq},
    {Cmd::setDeltaOrder, set_real_parameter, Param::DeltaOrder},
    {Cmd::setDutyCycle, set_real_parameter, Param::DutyCycle},
    {Cmd::setFilterFreq, set_real_parameter, Param::FilterFreq},
    {Cmd::setFilterSettlingTime, set_real_parameter, Param::FilterSettlingTime},
    {Cmd::setInputOffset, set_real_parameter, Param::InputOffset},
    {Cmd::setMaxOrder, set_real_parameter, Param::MaxOrder},
    {Cmd::setMeasTimeLength, set_real_parameter, Param::MeasTimeLength},
    {Cmd::setOctaveIntTime, set_real_parameter, Param::OctaveIntTime},
    {Cmd::setOctaveStartFreq, set_real_parameter, Param::OctaveStartFreq},
    {Cmd::setOctaveStopFreq, set_real_parameter, Param::OctaveStopFreq},
    {Cmd::setOctaveTimeConst, set_real_parameter, Param::OctaveTimeConst},
    {Cmd::setOctaveTimeStep, set_real_parameter, Param::OctaveTimeStep},
    {Cmd::setPeakDecayTime, set_real_parameter, Param::PeakDecayTime},
    {Cmd::setPreArmRpm, set_real_parameter, Param::PreArmRpm},
    {Cmd::setRampRate, set_real_parameter, Param::RampRate},
    {Cmd::setRange, set_real_parameter, Param::Range},
    {Cmd::setRangeCharge, set_real_parameter, Param::RangeCharge},
    {Cmd::setRangeMike, set_real_parameter, Param::RangeMike},
    {Cmd::setRmsAvgTime, set_real_parameter, Param::RmsAvgTime},
    {Cmd::setRmsDecayTime, set_real_parameter, Param::RmsDecayTime},
    {Cmd::setRpmHigh, set_real_parameter, Param::RpmHigh},
    {Cmd::setRpmInterval, set_real_parameter, Param::RpmInterval},
    {Cmd::setRpmLow, set_real_parameter, Param::RpmLow},
    {Cmd::setRpmSmoothing, set_real_parameter, Param::RpmSmoothing},
    {Cmd::setSineFreq, set_real_parameter, Param::SineFreq},
    {Cmd::setSinePhase, set_real_parameter, Param::SinePhase},
    {Cmd::setSourceCenterFreq, set_real_parameter, Param::SourceCenterFreq},
    {Cmd::setSourceSpan, set_real_parameter, Param::SourceSpan},
    {Cmd::setSpan, set_real_parameter, Param::Span},
    {Cmd::setTachHoldoff, set_real_parameter, Param::TachHoldoff},
    {Cmd::setTachMaxTime, set_real_parameter, Param::TachMaxTime},
    {Cmd::setTachPpr, set_real_parameter, Param::TachPpr},
};

// getBlocksize family: (session, id, &value)
const Route<GetInteger> kGetBlocksizeRoutes[] = {
    {Cmd::getInternalDebug, get_parameter, Param::InternalDebug},
    {Cmd::getSrcOffMode, get_parameter, Param::SrcOffMode},
    {Cmd::getUserDecimation, get_parameter, Param::UserDecimation},
    {Cmd::getUserFramesPerBlock, get_parameter, Param::UserFramesPerBlock},
    {Cmd::blockAvailable, measurement_count, kNoParam},
    {Cmd::checkSrcOverload, measurement_count, kNoParam},
    {Cmd::checkSrcOverread, measurement_count, kNoParam},
    {Cmd::checkSrcShutdown, measurement_count, kNoParam},
    {Cmd::checkSrcUnderrun, measurement_count, kNoParam},
    {Cmd::getActive, get_parameter, Param::Active},
    {Cmd::getAntiAliasAnalog, get_parameter, Param::AntiAliasAnalog},
    {Cmd::getAntiAliasDigital, get_parameter, Param::AntiAliasDigital},
    {Cmd::getAppendStatus, get_parameter, Param::AppendStatus},
    {Cmd::getArmChannel, get_parameter, Param::ArmChannel},
    {Cmd::getArmMode, get_parameter, Param::ArmMode},
    {Cmd::getAutoGroupMeas, get_parameter, Param::AutoGroupMeas},
    {Cmd::getAutoRangeMode, get_parameter, Param::AutoRangeMode},
    {Cmd::getAutoTrigger, get_parameter, Param::AutoTrigger},
    {Cmd::getAvgMode, get_parameter, Param::AvgMode},
    {Cmd::getAvgNumber, get_parameter, Param::AvgNumber},
    {Cmd::getAvgUpdate, get_parameter, Param::AvgUpdate},
    {Cmd::getBlocksize, get_parameter, Param::Blocksize},
    {Cmd::getBlocksizeCurrentMax, measurement_count, kNoParam},
    {Cmd::getCalDac, get_parameter, Param::CalDac},
    {Cmd::getCalcData, get_parameter, Param::CalcData},
    {Cmd::getCalin, get_parameter, Param::Calin},
    {Cmd::getClockMaster, get_parameter, Param::ClockMaster},
    {Cmd::getClockSource, get_parameter, Param::ClockSource},
    {Cmd::getCoupling, get_parameter, Param::Coupling},
    {Cmd::getDataMode, get_parameter, Param::DataMode},
    {Cmd::getDataPort, get_parameter, Param::DataPort},
    {Cmd::getDataSize, get_parameter, Param::DataSize},
    {Cmd::getDecimation, measurement_count, kNoParam},
    {Cmd::getDecimationOutput, get_parameter, Param::DecimationOutput},
    {Cmd::getDecimationOversample, get_parameter, Param::DecimationOversample},
    {Cmd::getDecimationUndersamp, get_parameter, Param::DecimationUndersamp},
    {Cmd::getFifoSize, get_parameter, Param::FifoSize},
    {Cmd::getFifoSizeCurrentMax, measurement_count, kNoParam},
    {Cmd::getInputHigh, get_parameter, Param::InputHigh},
    {Cmd::getInputLow, get_parameter, Param::InputLow},
    {Cmd::getInputMode, get_parameter, Param::InputMode},
    {Cmd::getInterruptMask, get_parameter, Param::InterruptMask},
    {Cmd::getInterruptPriority, get_parameter, Param::InterruptPriority},
    {Cmd::getInterruptReason, measurement_count, kNoParam},
    {Cmd::getLbusMode, get_parameter, Param::LbusMode},
    {Cmd::getLbusReset, get_parameter, Param::LbusReset},
    {Cmd::getMeasState, measurement_count, kNoParam},
    {Cmd::getMmfDelay, get_parameter, Param::MmfDelay},
    {Cmd::getMultiSync, get_parameter, Param::MultiSync},
    {Cmd::getOctaveAvgMode, get_parameter, Param::OctaveAvgMode},
    {Cmd::getOctaveBlocksize, measurement_count, kNoParam},
    {Cmd::getOctaveHoldMode, get_parameter, Param::OctaveHoldMode},
    {Cmd::getOctaveMeas, get_parameter, Param::OctaveMeas},
    {Cmd::getOctaveMode, get_parameter, Param::OctaveMode},
    {Cmd::getOverlap, get_parameter, Param::Overlap},
    {Cmd::getPeakMode, get_parameter, Param::PeakMode},
    {Cmd::getPreArmMode, get_parameter, Param::PreArmMode},
    {Cmd::getRamp, get_parameter, Param::Ramp},
    {Cmd::getRmsMode, get_parameter, Param::RmsMode},
    {Cmd::getSampleMode, get_parameter, Param::SampleMode},
    {Cmd::getSamplesToPreArm, measurement_count, kNoParam},
    {Cmd::getSourceBlocksize, get_parameter, Param::SourceBlocksize},
    {Cmd::getSourceCola, get_parameter, Param::SourceCola},
    {Cmd::getSourceMode, get_parameter, Param::SourceMode},
    {Cmd::getSourceOutput, get_parameter, Param::SourceOutput},
    {Cmd::getSourceSeed, get_parameter, Param::SourceSeed},
    {Cmd::getSourceSum, get_parameter, Param::SourceSum},
    {Cmd::getSrcBufferInit, get_parameter, Param::SrcBufferInit},
    {Cmd::getSrcBufferMode, get_parameter, Param::SrcBufferMode},
    {Cmd::getSrcBufferSize, get_parameter, Param::SrcBufferSize},
    {Cmd::getSrcParmMode, get_parameter, Param::SrcParmMode},
    {Cmd::getSumbus, get_parameter, Param::Sumbus},
    {Cmd::getTachDecimate, get_parameter, Param::TachDecimate},
    {Cmd::getTachIrqNumber, get_parameter, Param::TachIrqNumber},
    {Cmd::getTriggerChannel, get_parameter, Param::TriggerChannel},
    {Cmd::getTriggerDelay, get_parameter, Param::TriggerDelay},
    {Cmd::getTriggerExt, get_parameter, Param::TriggerExt},
    {Cmd::getTriggerMaster, get_parameter, Param::TriggerMaster},
    {Cmd::getTriggerMode, get_parameter, Param::TriggerMode},
    {Cmd::getTriggerSlope, get_parameter, Param::TriggerSlope},
    {Cmd::getTriggersPerArm, get_parameter, Param::TriggersPerArm},
    {Cmd::getTtltrgClock, get_parameter, Param::TtltrgClock},
    {Cmd::getTtltrgGclock, get_parameter, Param::TtltrgGclock},
    {Cmd::getTtltrgLines, get_parameter, Param::TtltrgLines},
    {Cmd::getTtltrgSatrg, get_parameter, Param::TtltrgSatrg},
    {Cmd::getTtltrgTrigger, get_parameter, Param::TtltrgTrigger},
    {Cmd::getWeighting, get_parameter, Param::Weighting},
    {Cmd::getWindow, get_parameter, Param::Window},
    {Cmd::getXferSize, get_parameter, Param::XferSize},
    {Cmd::getZoom, get_parameter, Param::Zoom},
};

// getSpan family: (session, id, &value)
const Route<GetReal> kGetSpanRoutes[] = {
    {Cmd::getAmpScale, get_real_parameter, Param::AmpScale},
    {Cmd::getArmTimeInterval, get_real_parameter, Param::ArmTimeInterval},
    {Cmd::getAvgWeight, get_real_parameter, Param::AvgWeight},
    {Cmd::getCalVoltage, get_real_parameter, Param::CalVoltage},
    {Cmd::getCenterFreq, get_real_parameter, Param::CenterFreq},
    {Cmd::getClockFreq, get_real_parameter, Param::ClockFreq},
    {Cmd::getCouplingFreq, get_real_parameter, Param::CouplingFreq},
    {Cmd::getCurrentRpm, measurement_value, kNoParam},
    {Cmd::getDataRpm, measurement_value, kNoParam},
    {Cmd::getDeltaOrder, get_real_parameter, Param::DeltaOrder},
    {Cmd::getDutyCycle, get_real_parameter, Param::DutyCycle},
    {Cmd::getFilterFreq, get_real_parameter, Param::FilterFreq},
    {Cmd::getFilterSettlingTime, get_real_parameter, Param::FilterSettlingTime},
    {Cmd::getInputOffset, get_real_parameter, Param::InputOffset},
    {Cmd::getMaxOrder, get_real_parameter, Param::MaxOrder},
    {Cmd::getMeasTimeLength, get_real_parameter, Param::MeasTimeLength},
    {Cmd::getNextArmRpm, measurement_value, kNoParam},
    {Cmd::getOctaveIntTime, get_real_parameter, Param::OctaveIntTime},
    {Cmd::getOctaveStartFreq, get_real_parameter, Param::OctaveStartFreq},
    {Cmd::getOctaveStopFreq, get_real_parameter, Param::OctaveStopFreq},
    {Cmd::getOctaveTimeConst, get_real_parameter, Param::OctaveTimeConst},
    {Cmd::getOctaveTimeStep, get_real_parameter, Param::OctaveTimeStep},
    {Cmd::getPeakDecayTime, get_real_parameter, Param::PeakDecayTime},
    {Cmd::getPreArmRpm, get_real_parameter, Param::PreArmRpm},
    {Cmd::getRampRate, get_real_parameter, Param::RampRate},
    {Cmd::getRange, get_real_parameter, Param::Range},
    {Cmd::getRangeCharge, get_real_parameter, Param::RangeCharge},
    {Cmd::getRangeMike, get_real_parameter, Param::RangeMike},
    {Cmd::getRmsAvgTime, get_real_parameter, Param::RmsAvgTime},
    {Cmd::getRmsDecayTime, get_real_parameter, Param::RmsDecayTime},
    {Cmd::getRpmHigh, get_real_parameter, Param::RpmHigh},
    {Cmd::getRpmInterval, get_real_parameter, Param::RpmInterval},
    {Cmd::getRpmLow, get_real_parameter, Param::RpmLow},
    {Cmd::getRpmSmoothing, get_real_parameter, Param::RpmSmoothing},
    {Cmd::getScale, measurement_value, kNoParam},
    {Cmd::getSineFreq, get_real_parameter, Param::SineFreq},
    {Cmd::getSinePhase, get_real_parameter, Param::SinePhase},
    {Cmd::getSourceCenterFreq, get_real_parameter, Param::SourceCenterFreq},
    {Cmd::getSourceSpan, get_real_parameter, Param::SourceSpan},
    {Cmd::getSpan, get_real_parameter, Param::Span},
    {Cmd::getTachClockFreq, measurement_value, kNoParam},
    {Cmd::getTachDelay, measurement_value, kNoParam},
    {Cmd::getTachHoldoff, get_real_parameter, Param::TachHoldoff},
    {Cmd::getTachMaxTime, get_real_parameter, Param::TachMaxTime},
    {Cmd::getTachPpr, get_real_parameter, Param::TachPpr},
    {Cmd::getTrigCorr, measurement_value, kNoParam},
};

// getSpanLimits family: (session, id, &minimum, &maximum, &defaultValue, &step)
const Route<GetLimits> kGetSpanLimitsRoutes[] = {
    {Cmd::getInternalDebugLimits, parameter_limits, Param::InternalDebug},
    {Cmd::getAmpScaleLimits, parameter_limits, Param::AmpScale},
    {Cmd::getArmTimeIntervalLimits, parameter_limits, Param::ArmTimeInterval},
    {Cmd::getAvgNumberLimits, parameter_limits, Param::AvgNumber},
    {Cmd::getAvgUpdateLimits, parameter_limits, Param::AvgUpdate},
    {Cmd::getAvgWeightLimits, parameter_limits, Param::AvgWeight},
    {Cmd::getBlocksizeLimits, parameter_limits, Param::Blocksize},
    {Cmd::getCalDacLimits, parameter_limits, Param::CalDac},
    {Cmd::getCalVoltageLimits, parameter_limits, Param::CalVoltage},
    {Cmd::getCenterFreqLimits, parameter_limits, Param::CenterFreq},
    {Cmd::getClockFreqLimits, parameter_limits, Param::ClockFreq},
    {Cmd::getCouplingFreqLimits, parameter_limits, Param::CouplingFreq},
    {Cmd::getDecimationUndersampLimits, parameter_limits, Param::DecimationUndersamp},
    {Cmd::getDeltaOrderLimits, parameter_limits, Param::DeltaOrder},
    {Cmd::getDutyCycleLimits, parameter_limits, Param::DutyCycle},
    {Cmd::getFifoSizeLimits, parameter_limits, Param::FifoSize},
    {Cmd::getFilterFreqLimits, parameter_limits, Param::FilterFreq},
    {Cmd::getFilterSettlingTimeLimits, parameter_limits, Param::FilterSettlingTime},
    {Cmd::getInputOffsetLimits, parameter_limits, Param::InputOffset},
    {Cmd::getInterruptPriorityLimits, parameter_limits, Param::InterruptPriority},
    {Cmd::getMaxOrderLimits, parameter_limits, Param::MaxOrder},
    {Cmd::getMeasTimeLengthLimits, parameter_limits, Param::MeasTimeLength},
    {Cmd::getOctaveIntTimeLimits, parameter_limits, Param::OctaveIntTime},
    {Cmd::getOctaveStartFreqLimits, parameter_limits, Param::OctaveStartFreq},
    {Cmd::getOctaveStopFreqLimits, parameter_limits, Param::OctaveStopFreq},
    {Cmd::getOctaveTimeConstLimits, parameter_limits, Param::OctaveTimeConst},
    {Cmd::getOctaveTimeStepLimits, parameter_limits, Param::OctaveTimeStep},
    {Cmd::getOverlapLimits, parameter_limits, Param::Overlap},
    {Cmd::getPeakDecayTimeLimits, parameter_limits, Param::PeakDecayTime},
    {Cmd::getPreArmRpmLimits, parameter_limits, Param::PreArmRpm},
    {Cmd::getRampRateLimits, parameter_limits, Param::RampRate},
    {Cmd::getRangeChargeLimits, parameter_limits, Param::RangeCharge},
    {Cmd::getRangeLimits, parameter_limits, Param::Range},
    {Cmd::getRangeMikeLimits, parameter_limits, Param::RangeMike},
    {Cmd::getRmsAvgTimeLimits, parameter_limits, Param::RmsAvgTime},
    {Cmd::getRmsDecayTimeLimits, parameter_limits, Param::RmsDecayTime},
    {Cmd::getRpmHighLimits, parameter_limits, Param::RpmHigh},
    {Cmd::getRpmIntervalLimits, parameter_limits, Param::RpmInterval},
    {Cmd::getRpmLowLimits, parameter_limits, Param::RpmLow},
    {Cmd::getRpmSmoothingLimits, parameter_limits, Param::RpmSmoothing},
    {Cmd::getSineFreqLimits, parameter_limits, Param::SineFreq},
    {Cmd::getSinePhaseLimits, parameter_limits, Param::SinePhase},
    {Cmd::getSourceBlocksizeLimits, parameter_limits, Param::SourceBlocksize},
    {Cmd::getSourceCenterFreqLimits, parameter_limits, Param::SourceCenterFreq},
    {Cmd::getSourceSeedLimits, parameter_limits, Param::SourceSeed},
    {Cmd::getSourceSpanLimits, parameter_limits, Param::SourceSpan},
    {Cmd::getSpanLimits, parameter_limits, Param::Span},
    {Cmd::getSrcBufferSizeLimits, parameter_limits, Param::SrcBufferSize},
    {Cmd::getTachDecimateLimits, parameter_limits, Param::TachDecimate},
    {Cmd::getTachHoldoffLimits, parameter_limits, Param::TachHoldoff},
    {Cmd::getTachIrqNumberLimits, parameter_limits, Param::TachIrqNumber},
    {Cmd::getTachMaxTimeLimits, parameter_limits, Param::TachMaxTime},
    {Cmd::getTachPprLimits, parameter_limits, Param::TachPpr},
    {Cmd::getTriggerDelayLimits, parameter_limits, Param::TriggerDelay},
    {Cmd::getTriggersPerArmLimits, parameter_limits, Param::TriggersPerArm},
    {Cmd::getXferSizeLimits, parameter_limits, Param::XferSize},
};

// initMeasure family: (session, value)
const Route<SessionValue> kInitMeasureRoutes[] = {
    {Cmd::setLockMode, set_lock_mode, kNoParam},
    {Cmd::armMeasureMasterFinish, arm_measure, kNoParam},
    {Cmd::armMeasureMasterSetup, arm_measure, kNoParam},
    {Cmd::armMeasureSlaveFinish, arm_measure, kNoParam},
    {Cmd::autoZero, check_ids, kNoParam},
    {Cmd::cachedParmUpdate, check_ids, kNoParam},
    {Cmd::clearLatchedOverloads, clear_latched_overloads, kNoParam},
    {Cmd::deleteChannelGroup, delete_group, kNoParam},
    {Cmd::finishMeasure, end_measurement, kNoParam},
    {Cmd::initMeasure, init_measure, kNoParam},
    {Cmd::preset, preset_channels, kNoParam},
    {Cmd::reenableInterrupt, check_ids, kNoParam},
    {Cmd::resetMeasure, end_measurement, kNoParam},
    {Cmd::sendTrigger, trigger_measure, kNoParam},
    {Cmd::setTraceLevel, set_trace_level, kNoParam},
};

// close family: (session)
const Route<SessionOnly> kCloseRoutes[] = {
    {Cmd::displayState, display_state, kNoParam},
    {Cmd::close, close_session, kNoParam},
    {Cmd::deleteAllChanGroups, delete_all_groups, kNoParam},
    {Cmd::reset, reset_session_modules, kNoParam},
};

// writeRegister32 family: (session, id, reg, value)
const Route<WriteWord> kWriteRegister32Routes[] = {
    {Cmd::setEnable, set_enable, kNoParam},
    {Cmd::setInterrupt, set_interrupt, kNoParam},
    {Cmd::writeI2C, write_i2c, kNoParam},
    {Cmd::writeRegister32, write_register32, kNoParam},
};

// readRegister32 family: (session, id, reg, &value)
const Route<ReadWord> kReadRegister32Routes[] = {
    {Cmd::checkSrcArbRdy, check_src_arb_ready, kNoParam},
    {Cmd::getEnable, get_enable, kNoParam},
    {Cmd::readI2C, read_i2c, kNoParam},
    {Cmd::readRegister32, read_register32, kNoParam},
    {Cmd::scaDspDownload, sca_dsp_download, kNoParam},
};

// setDataFormat family: (session, id, a, b, c, d)
const Route<FourIntegers> kSetDataFormatRoutes[] = {
    {Cmd::setDataFormat, set_data_format, kNoParam},
    {Cmd::setUserData, set_user_data, kNoParam},
};

// getLockMode family: (session, &value)
const Route<SessionRead> kGetLockModeRoutes[] = {
    {Cmd::getLockMode, get_lock_mode, kNoParam},
    {Cmd::arrayNextChan, array_next_channel, kNoParam},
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

template <typename Serve, size_t N>
void list_routes(const Route<Serve> (&table)[N], const char *family, std::vector<RouteInfo> *out) {
  for (const Route<Serve> &r : table) out->push_back({r.cmd, r.param, family});
}

}  // namespace

std::vector<RouteInfo> route_table() {
  std::vector<RouteInfo> out;
  list_routes(kSetBlocksizeRoutes, "setBlocksize", &out);
  list_routes(kSetSpanRoutes, "setSpan", &out);
  list_routes(kGetBlocksizeRoutes, "getBlocksize", &out);
  list_routes(kGetSpanRoutes, "getSpan", &out);
  list_routes(kGetSpanLimitsRoutes, "getSpanLimits", &out);
  list_routes(kInitMeasureRoutes, "initMeasure", &out);
  list_routes(kCloseRoutes, "close", &out);
  list_routes(kWriteRegister32Routes, "writeRegister32", &out);
  list_routes(kReadRegister32Routes, "readRegister32", &out);
  list_routes(kSetDataFormatRoutes, "setDataFormat", &out);
  list_routes(kGetLockModeRoutes, "getLockMode", &out);
  for (const SelectorRoute &r : kTriggerLevelRoutes) {
    out.push_back({Cmd::setTriggerLevel, r.param, "setTriggerLevel"});
    out.push_back({Cmd::getTriggerLevel, r.param, "getTriggerLevel"});
    out.push_back({Cmd::getTriggerLevelLimits, r.param, "getTriggerLevelLimits"});
  }
  out.push_back({Cmd::getCurrentValue, kNoParam, "getTriggerLevel"});
  return out;
}

// ---- the families -----------------------------------------------------------------------

qda_status_t serve_setBlocksize(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kSetBlocksizeRoutes>(cmd);
  return route ? route->serve(*s, cmd, route->param, id, value) : no_route(cmd);
}

qda_status_t serve_setSpan(Cmd cmd, qda_session_t session, qda_int32_t id, double value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kSetSpanRoutes>(cmd);
  return route ? route->serve(*s, cmd, route->param, id, value) : no_route(cmd);
}

qda_status_t serve_getBlocksize(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "%s: value address is NULL", cmd_name(cmd));
  const auto *route = route_of<kGetBlocksizeRoutes>(cmd);
  return route ? route->serve(*s, cmd, route->param, id, value) : no_route(cmd);
}

qda_status_t serve_getSpan(Cmd cmd, qda_session_t session, qda_int32_t id, double *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "%s: value address is NULL", cmd_name(cmd));
  const auto *route = route_of<kGetSpanRoutes>(cmd);
  return route ? route->serve(*s, cmd, route->param, id, value) : no_route(cmd);
}

qda_status_t serve_getSpanLimits(Cmd cmd, qda_session_t session, qda_int32_t id, double *minimum,
                                 double *maximum, double *defaultValue, double *step) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kGetSpanLimitsRoutes>(cmd);
  return route ? route->serve(*s, cmd, route->param, id, minimum, maximum, defaultValue, step)
               : no_route(cmd);
}

qda_status_t serve_initMeasure(Cmd cmd, qda_session_t session, qda_int32_t value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kInitMeasureRoutes>(cmd);
  return route ? route->serve(*s, value) : no_route(cmd);
}

qda_status_t serve_close(Cmd cmd, qda_session_t session) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kCloseRoutes>(cmd);
  return route ? route->serve(*s) : no_route(cmd);
}

qda_status_t serve_writeRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg,
                                   qda_int32_t value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kWriteRegister32Routes>(cmd);
  return route ? route->serve(*s, cmd, id, reg, value) : no_route(cmd);
}

qda_status_t serve_readRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg,
                                  qda_int32_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "%s: value address is NULL", cmd_name(cmd));
  const auto *route = route_of<kReadRegister32Routes>(cmd);
  return route ? route->serve(*s, cmd, id, reg, value) : no_route(cmd);
}

qda_status_t serve_setDataFormat(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t a, qda_int32_t b,
                                 qda_int32_t c, qda_int32_t d) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  const auto *route = route_of<kSetDataFormatRoutes>(cmd);
  return route ? route->serve(*s, cmd, id, a, b, c, d) : no_route(cmd);
}

qda_status_t serve_getLockMode(Cmd cmd, qda_session_t session, qda_int32_t *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "value address is NULL");
  const auto *route = route_of<kGetLockModeRoutes>(cmd);
  return route ? route->serve(*s, value) : no_route(cmd);
}

qda_status_t serve_getTriggerLevel(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t selector,
                                   double *value) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  if (!value) return fail(kErrNullPointer, "%s: value address is NULL", cmd_name(cmd));
  if (cmd == Cmd::getCurrentValue) return meas_current_value(*s, id, selector, value);
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector) : param_get(*s, cmd, p, id, value);
}

qda_status_t serve_getTriggerLevelLimits(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t selector,
                                         double *minimum, double *maximum, double *defaultValue,
                                         double *step) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector)
                       : param_limits(*s, cmd, p, id, minimum, maximum, defaultValue, step);
}

qda_status_t serve_setTriggerLevel(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t selector,
                                   double level) {
  Session *s = nullptr;
  if (qda_status_t status = get_session(session, &s)) return status;
  Param p = trigger_level_param(selector);
  return p == kNoParam ? bad_trigger_selector(cmd, selector) : param_set(*s, cmd, p, id, level);
}

}  // namespace sim
