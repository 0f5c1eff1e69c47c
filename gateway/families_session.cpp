// Session, identity and message families: opening and closing a session,
// revision, self-test, error and warning texts, find and install.
#include "families.h"

// [status, session] = qda7720('init', resource, idQuery, reset)
FAMILY_HANDLER(init) {
  const char *resource = getResourceStringArg(in.resource);
  qda_int32_t idQuery = getIntArg(in.idQuery);
  qda_int32_t reset = getIntArg(in.reset);
  qda_session_t *session = newUInt32(out.session);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(resource, idQuery, reset, session);
}

// status = qda7720('close', session)
FAMILY_HANDLER(close) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session);
}

// [status, driverRevision, instrumentRevision] = qda7720('revision_query', session)
FAMILY_HANDLER(revision_query) {
  qda_session_t session = getIntArg(in.session);
  TextBuffer driverRevision = newFixedText();
  TextBuffer instrumentRevision = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, driverRevision.data, instrumentRevision.data);
  returnText(out.driverRevision, driverRevision);
  returnText(out.instrumentRevision, instrumentRevision);
}

// [status, details] = qda7720('errorDetails', session, length)
FAMILY_HANDLER(errorDetails) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t length = requireSize(getIntArg(in.length));
  TextBuffer details = newSizedText(length);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, details.data, length);
  returnText(out.details, details);
}

// [status, text] = qda7720('getMeasWarningString', session, length, warning)
FAMILY_HANDLER(getMeasWarningString) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t length = getIntArg(in.length);
  qda_int32_t warning = getIntArg(in.warning);
  requireSize(length);
  TextBuffer text = newSizedText(length);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, text.data, length, warning);
  returnText(out.text, text);
}

// [status, warnings, numWarnings] = qda7720('getMeasWarning', session, id, count)
FAMILY_HANDLER(getMeasWarning) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t count = requireSize(getIntArg(in.count));
  qda_int16_t *warnings = newColumn(out.warnings, count);
  qda_int32_t *numWarnings = newInt32(out.numWarnings);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, warnings, count, numWarnings);
}

// status = qda7720('install', session, kind, data, text)
// The driver reads the data without their length: a shorter vector is padded.
FAMILY_HANDLER(install) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t kind = getIntArg(in.kind);
  const qda_int32_t *data = getIntVectorArg(in.data, QDA_INSTALL_READ_MAX);
  const char *text = getStringArg(in.text);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, kind, data, text);
}

// [status, logicalAddresses, numFound, resources] = qda7720('find', interfaceId, count, length)
FAMILY_HANDLER(find) {
  qda_int32_t interfaceId = getIntArg(in.interfaceId);
  qda_int32_t count = getIntArg(in.count);
  qda_int32_t length = getIntArg(in.length);
  requireSize(count);
  requireSize(length);
  qda_int32_t *logicalAddresses = newColumn(out.logicalAddresses, count);
  qda_int32_t *numFound = newInt32(out.numFound);
  TextBuffer resources = newSizedText(length);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(interfaceId, logicalAddresses, count, numFound, resources.data, length);
  returnText(out.resources, resources);
}

// [status, result, message] = qda7720('self_test', session)
FAMILY_HANDLER(self_test) {
  qda_session_t session = getIntArg(in.session);
  qda_int16_t *result = newInt16(out.result);
  TextBuffer message = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, result, message.data);
  returnText(out.message, message);
}

// [status, code, message] = qda7720('error_query', session)
FAMILY_HANDLER(error_query) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t *code = newInt32(out.code);
  TextBuffer message = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, code, message.data);
  returnText(out.message, message);
}

// [status, message] = qda7720('error_message', session, errorStatus)
FAMILY_HANDLER(error_message) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t errorStatus = getIntArg(in.errorStatus);
  TextBuffer message = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, errorStatus, message.data);
  returnText(out.message, message);
}

// [status, serial] = qda7720('getSerialNum', session, id)
FAMILY_HANDLER(getSerialNum) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  TextBuffer serial = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, serial.data);
  returnText(out.serial, serial);
}

// status = qda7720('installFile', session, fileName, kind)
FAMILY_HANDLER(installFile) {
  qda_session_t session = getIntArg(in.session);
  const char *fileName = getStringArg(in.fileName);
  qda_int32_t kind = getIntArg(in.kind);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, fileName, kind);
}

// [status, code, details] = qda7720('errorDetails2', session, length)
FAMILY_HANDLER(errorDetails2) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t length = requireSize(getIntArg(in.length));
  TextBuffer details = newSizedText(length);
  qda_int32_t *code = newInt32(out.code);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, details.data, length, code);
  returnText(out.details, details);
}
