// Session, identity and message families: opening and closing a session,
// revision, self-test, error and warning texts, find and install.
#include "families.h"

// [status, session] = qda7720('init', resource, idQuery, reset)
FAMILY_HANDLER(init) {
    auto driver = claimCommand(kFamily_init, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    const char *resource = getResourceStringArg(prhs[1]);
    qda_int32_t idQuery = getIntArg(prhs[2]);
    qda_int32_t reset = getIntArg(prhs[3]);
    qda_session_t *session = newUInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(resource, idQuery, reset, session);
    return 1;
}

// status = qda7720('close', session)
FAMILY_HANDLER(close) {
    auto driver = claimCommand(kFamily_close, name, nlhs, 1, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session);
    return 1;
}

// [status, driverRevision, instrumentRevision] = qda7720('revision_query', session)
FAMILY_HANDLER(revision_query) {
    auto driver = claimCommand(kFamily_revision_query, name, nlhs, 3, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    TextBuffer driverRevision = newFixedText();
    TextBuffer instrumentRevision = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, driverRevision.data, instrumentRevision.data);
    returnText(&plhs[1], driverRevision);
    returnText(&plhs[2], instrumentRevision);
    return 1;
}

// [status, text] = qda7720('errorDetails', session, length)
FAMILY_HANDLER(errorDetails) {
    auto driver = claimCommand(kFamily_errorDetails, name, nlhs, 2, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t length = requireSize(getIntArg(prhs[2]));
    TextBuffer text = newSizedText(length);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, text.data, length);
    returnText(&plhs[1], text);
    return 1;
}

// [status, text] = qda7720('getMeasWarningString', session, length, warning)
FAMILY_HANDLER(getMeasWarningString) {
    auto driver = claimCommand(kFamily_getMeasWarningString, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t length = getIntArg(prhs[2]);
    qda_int32_t warning = getIntArg(prhs[3]);
    requireSize(length);
    TextBuffer text = newSizedText(length);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, text.data, length, warning);
    returnText(&plhs[1], text);
    return 1;
}

// [status, warnings, count] = qda7720('getMeasWarning', session, integer, K)
FAMILY_HANDLER(getMeasWarning) {
    auto driver = claimCommand(kFamily_getMeasWarning, name, nlhs, 3, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t count = requireSize(getIntArg(prhs[3]));
    auto *warnings = static_cast<qda_int16_t *>(newColumn(&plhs[1], mxINT16_CLASS, count));
    qda_int32_t *numWarnings = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, warnings, count, numWarnings);
    return 1;
}

// status = qda7720('install', session, integer, vector, text)
FAMILY_HANDLER(install) {
    auto driver = claimCommand(kFamily_install, name, nlhs, 1, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t kind = getIntArg(prhs[2]);
    const qda_int32_t *data = getIntVectorArg(prhs[3], QDA_INSTALL_READ_MAX);
    const char *text = getStringArg(prhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, kind, data, text);
    return 1;
}

// [status, addresses, count, resources] = qda7720('find', integer, K, L)
FAMILY_HANDLER(find) {
    auto driver = claimCommand(kFamily_find, name, nlhs, 4, nrhs, 4);
    if (!driver) return 0;
    qda_int32_t interfaceId = getIntArg(prhs[1]);
    qda_int32_t count = getIntArg(prhs[2]);
    qda_int32_t length = getIntArg(prhs[3]);
    requireSize(count);
    requireSize(length);
    auto *list = static_cast<qda_int32_t *>(newColumn(&plhs[1], mxINT32_CLASS, count));
    qda_int32_t *numFound = newInt32(&plhs[2]);
    TextBuffer resources = newSizedText(length);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(interfaceId, list, count, numFound, resources.data, length);
    returnText(&plhs[3], resources);
    return 1;
}

// [status, result, message] = qda7720('self_test', session)
FAMILY_HANDLER(self_test) {
    auto driver = claimCommand(kFamily_self_test, name, nlhs, 3, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int16_t *result = newInt16(&plhs[1]);
    TextBuffer message = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, result, message.data);
    returnText(&plhs[2], message);
    return 1;
}

// [status, code, message] = qda7720('error_query', session)
FAMILY_HANDLER(error_query) {
    auto driver = claimCommand(kFamily_error_query, name, nlhs, 3, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t *code = newInt32(&plhs[1]);
    TextBuffer message = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, code, message.data);
    returnText(&plhs[2], message);
    return 1;
}

// [status, message] = qda7720('error_message', session, status)
FAMILY_HANDLER(error_message) {
    auto driver = claimCommand(kFamily_error_message, name, nlhs, 2, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t errorStatus = getIntArg(prhs[2]);
    TextBuffer message = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, errorStatus, message.data);
    returnText(&plhs[1], message);
    return 1;
}

// [status, serial] = qda7720('getSerialNum', session, integer)
FAMILY_HANDLER(getSerialNum) {
    auto driver = claimCommand(kFamily_getSerialNum, name, nlhs, 2, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    TextBuffer serial = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, serial.data);
    returnText(&plhs[1], serial);
    return 1;
}

// status = qda7720('installFile', session, fileName, integer)
FAMILY_HANDLER(installFile) {
    auto driver = claimCommand(kFamily_installFile, name, nlhs, 1, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    const char *fileName = getStringArg(prhs[2]);
    qda_int32_t kind = getIntArg(prhs[3]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, fileName, kind);
    return 1;
}

// [status, code, text] = qda7720('errorDetails2', session, length)
FAMILY_HANDLER(errorDetails2) {
    auto driver = claimCommand(kFamily_errorDetails2, name, nlhs, 3, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t length = requireSize(getIntArg(prhs[2]));
    TextBuffer text = newSizedText(length);
    qda_int32_t *code = newInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, text.data, length, code);
    returnText(&plhs[2], text);
    return 1;
}
