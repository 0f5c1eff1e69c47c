// Parameter families: set, get and limits of every driver parameter, the
// setters that take several values, and the session-level actions.
#include "families.h"

// status = qda7720('initMeasure', session, value)
FAMILY_HANDLER(initMeasure) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t value = getIntArg(in.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, value);
}

// status = qda7720('setBlocksize', session, id, value)
FAMILY_HANDLER(setBlocksize) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t value = getIntArg(in.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, value);
}

// status = qda7720('setSpan', session, id, value)
FAMILY_HANDLER(setSpan) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  double value = getRealArg(in.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, value);
}

// [status, value] = qda7720('getBlocksize', session, id)
FAMILY_HANDLER(getBlocksize) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t *value = newInt32(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, value);
}

// [status, value] = qda7720('getSpan', session, id)
FAMILY_HANDLER(getSpan) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  double *value = newDouble(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, value);
}

// [status, minimum, maximum, defaultValue, step] = qda7720('getSpanLimits', session, id)
FAMILY_HANDLER(getSpanLimits) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  double *minimum = newDouble(out.minimum);
  double *maximum = newDouble(out.maximum);
  double *defaultValue = newDouble(out.defaultValue);
  double *step = newDouble(out.step);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, minimum, maximum, defaultValue, step);
}

// [status, value] = qda7720('getLockMode', session)
FAMILY_HANDLER(getLockMode) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t *value = newInt32(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, value);
}

// [status, value] = qda7720('getTriggerLevel', session, id, selector)
FAMILY_HANDLER(getTriggerLevel) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t selector = getIntArg(in.selector);
  double *value = newDouble(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, selector, value);
}

// [status, minimum, maximum, defaultValue, step] =
//     qda7720('getTriggerLevelLimits', session, id, selector)
FAMILY_HANDLER(getTriggerLevelLimits) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t selector = getIntArg(in.selector);
  double *minimum = newDouble(out.minimum);
  double *maximum = newDouble(out.maximum);
  double *defaultValue = newDouble(out.defaultValue);
  double *step = newDouble(out.step);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, selector, minimum, maximum, defaultValue, step);
}

// status = qda7720('setTriggerLevel', session, id, selector, level)
FAMILY_HANDLER(setTriggerLevel) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t selector = getIntArg(in.selector);
  double level = getRealArg(in.level);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, selector, level);
}

// status = qda7720('setDataFormat', session, id, value1, value2, value3, value4)
FAMILY_HANDLER(setDataFormat) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t value1 = getIntArg(in.value1);
  qda_int32_t value2 = getIntArg(in.value2);
  qda_int32_t value3 = getIntArg(in.value3);
  qda_int32_t value4 = getIntArg(in.value4);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, value1, value2, value3, value4);
}

// status = qda7720('setAnalogInput', session, id, mode, coupling, inputHigh, inputLow, range)
FAMILY_HANDLER(setAnalogInput) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t mode = getIntArg(in.mode);
  qda_int32_t coupling = getIntArg(in.coupling);
  qda_int32_t inputHigh = getIntArg(in.inputHigh);
  qda_int32_t inputLow = getIntArg(in.inputLow);
  double range = getRealArg(in.range);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, mode, coupling, inputHigh, inputLow, range);
}

// status = qda7720('setTrigger', session, id, triggerType, slope, level, hysteresis, delay, channel)
FAMILY_HANDLER(setTrigger) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t triggerType = getIntArg(in.triggerType);
  qda_int32_t slope = getIntArg(in.slope);
  double level = getRealArg(in.level);
  double hysteresis = getRealArg(in.hysteresis);
  qda_int32_t delay = getIntArg(in.delay);
  qda_int32_t channel = getIntArg(in.channel);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, triggerType, slope, level, hysteresis, delay, channel);
}

// status = qda7720('setUserWindow', session, id, window, scale)
// The driver reads the window without its length: a shorter one is padded.
FAMILY_HANDLER(setUserWindow) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  const double *window = getRealVectorArg(in.window, QDA_WINDOW_READ_MAX);
  double scale = getRealArg(in.scale);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, window, scale);
}
