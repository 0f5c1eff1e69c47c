// Parameter families: set, get and limits of every driver parameter, the
// setters that take several values, and the session-level actions.
#include "families.h"

// status = qda7720('initMeasure', session, integer)
FAMILY_HANDLER(initMeasure) {
    auto driver = claimCommand(kFamily_initMeasure, name, nlhs, 1, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t value = getIntArg(prhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, value);
    return 1;
}

// status = qda7720('setBlocksize', session, id, value)
FAMILY_HANDLER(setBlocksize) {
    auto driver = claimCommand(kFamily_setBlocksize, name, nlhs, 1, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t value = getIntArg(prhs[3]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, value);
    return 1;
}

// status = qda7720('setSpan', session, id, value)
FAMILY_HANDLER(setSpan) {
    auto driver = claimCommand(kFamily_setSpan, name, nlhs, 1, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    double value = getRealArg(prhs[3]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, value);
    return 1;
}

// [status, value] = qda7720('getBlocksize', session, id)
FAMILY_HANDLER(getBlocksize) {
    auto driver = claimCommand(kFamily_getBlocksize, name, nlhs, 2, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t *value = newInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, value);
    return 1;
}

// [status, value] = qda7720('getSpan', session, id)
FAMILY_HANDLER(getSpan) {
    auto driver = claimCommand(kFamily_getSpan, name, nlhs, 2, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    double *value = newDouble(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, value);
    return 1;
}

// [status, limit1, limit2, limit3, limit4] = qda7720('getSpanLimits', session, id)
FAMILY_HANDLER(getSpanLimits) {
    auto driver = claimCommand(kFamily_getSpanLimits, name, nlhs, 5, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    double *limit1 = newDouble(&plhs[1]);
    double *limit2 = newDouble(&plhs[2]);
    double *limit3 = newDouble(&plhs[3]);
    double *limit4 = newDouble(&plhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, limit1, limit2, limit3, limit4);
    return 1;
}

// [status, value] = qda7720('getLockMode', session)
FAMILY_HANDLER(getLockMode) {
    auto driver = claimCommand(kFamily_getLockMode, name, nlhs, 2, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t *value = newInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, value);
    return 1;
}

// [status, value] = qda7720('getTriggerLevel', session, id, selector)
FAMILY_HANDLER(getTriggerLevel) {
    auto driver = claimCommand(kFamily_getTriggerLevel, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t selector = getIntArg(prhs[3]);
    double *value = newDouble(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, selector, value);
    return 1;
}

// [status, limit1, limit2, limit3, limit4] = qda7720('getTriggerLevelLimits', session, id, selector)
FAMILY_HANDLER(getTriggerLevelLimits) {
    auto driver = claimCommand(kFamily_getTriggerLevelLimits, name, nlhs, 5, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t selector = getIntArg(prhs[3]);
    double *limit1 = newDouble(&plhs[1]);
    double *limit2 = newDouble(&plhs[2]);
    double *limit3 = newDouble(&plhs[3]);
    double *limit4 = newDouble(&plhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, selector, limit1, limit2, limit3, limit4);
    return 1;
}

// status = qda7720('setTriggerLevel', session, id, selector, level)
FAMILY_HANDLER(setTriggerLevel) {
    auto driver = claimCommand(kFamily_setTriggerLevel, name, nlhs, 1, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t selector = getIntArg(prhs[3]);
    double level = getRealArg(prhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, selector, level);
    return 1;
}

// status = qda7720('setDataFormat', session, id, i1, i2, i3, i4)
FAMILY_HANDLER(setDataFormat) {
    auto driver = claimCommand(kFamily_setDataFormat, name, nlhs, 1, nrhs, 7);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t i1 = getIntArg(prhs[3]);
    qda_int32_t i2 = getIntArg(prhs[4]);
    qda_int32_t i3 = getIntArg(prhs[5]);
    qda_int32_t i4 = getIntArg(prhs[6]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, i1, i2, i3, i4);
    return 1;
}

// status = qda7720('setAnalogInput', session, id, i1, i2, i3, i4, r)
FAMILY_HANDLER(setAnalogInput) {
    auto driver = claimCommand(kFamily_setAnalogInput, name, nlhs, 1, nrhs, 8);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t i1 = getIntArg(prhs[3]);
    qda_int32_t i2 = getIntArg(prhs[4]);
    qda_int32_t i3 = getIntArg(prhs[5]);
    qda_int32_t i4 = getIntArg(prhs[6]);
    double r = getRealArg(prhs[7]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, i1, i2, i3, i4, r);
    return 1;
}

// status = qda7720('setTrigger', session, id, i1, i2, r1, r2, i3, i4)
FAMILY_HANDLER(setTrigger) {
    auto driver = claimCommand(kFamily_setTrigger, name, nlhs, 1, nrhs, 9);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t i1 = getIntArg(prhs[3]);
    qda_int32_t i2 = getIntArg(prhs[4]);
    double r1 = getRealArg(prhs[5]);
    double r2 = getRealArg(prhs[6]);
    qda_int32_t i3 = getIntArg(prhs[7]);
    qda_int32_t i4 = getIntArg(prhs[8]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, i1, i2, r1, r2, i3, i4);
    return 1;
}

// status = qda7720('setUserWindow', session, id, window, r)
FAMILY_HANDLER(setUserWindow) {
    auto driver = claimCommand(kFamily_setUserWindow, name, nlhs, 1, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    const double *window = getRealVectorArg(prhs[3], QDA_WINDOW_READ_MAX);
    double r = getRealArg(prhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, window, r);
    return 1;
}
