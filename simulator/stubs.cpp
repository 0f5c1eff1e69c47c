// Families not implemented yet: they refuse with ERR_NOT_SUPPORTED.
#include "families.h"
#include "status.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace sim {

// Every argument is ignored. The detail is just the command's name from cmd_name, recorded in the
// calling thread's detail, and the status is kErrNotSupported.
qda_status_t fam_revision_query(Cmd cmd, qda_session_t session, char *driverRevision, char *instrumentRevision) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// details is never written, so the caller's buffer keeps whatever it held before the call.
qda_status_t fam_errorDetails(Cmd cmd, qda_session_t session, char *details, qda_int32_t length) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getMeasWarningString(Cmd cmd, qda_session_t session, char *text, qda_int32_t length, qda_int32_t warning) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// No measurement state is created, so any later call that reads a measurement still finds none
// from this call.
qda_status_t fam_initMeasure(Cmd cmd, qda_session_t session, qda_int32_t value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getMeasWarning(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int16_t *warnings, qda_int32_t count, qda_int32_t *numWarnings) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// actualCount is left unwritten, so callers must check the status before reading it or data.
qda_status_t fam_readRawData(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t dataType, void *data, qda_int32_t count, qda_int32_t *actualCount, qda_int32_t wait) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_writeRegister16(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_writeRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// receiveData is untouched and sendData is not read, whatever receiveCount and sendCount say.
qda_status_t fam_scaDspExecQuery(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t command, qda_int32_t sendCount, qda_int32_t *sendData, qda_int32_t receiveCount, qda_int32_t *receiveData) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// This refuses even though source.cpp provides serve_srcRxfr; which of the two a command reaches
// depends on how families.h routes it.
qda_status_t fam_srcRxfr(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t numWords, qda_int32_t *words, qda_int32_t mode) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_readRegister16(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int16_t *value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_readRegister32(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t reg, qda_int32_t *value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_readFloat64Data(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t dataType, double *data, qda_int32_t count, qda_int32_t *actualCount, qda_int32_t wait) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_srcProgRomImage(Cmd cmd, qda_session_t session, qda_int32_t channelId, const qda_int32_t *image, qda_int32_t numWords) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_writeSrcBufferData(Cmd cmd, qda_session_t session, qda_int32_t id, const qda_int32_t *words, qda_int32_t numWords, qda_int32_t mode) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// records is not filled for any of the numModules addresses.
qda_status_t fam_getHWConfig(Cmd cmd, qda_session_t session, qda_int32_t numModules, const qda_int32_t *logicalAddresses, qda_int32_t *records) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_srcGetRev(Cmd cmd, qda_session_t session, qda_int32_t channelId, qda_int32_t *romId, qda_int32_t *romDate, qda_int32_t *hardwareId, char *hardwareDate) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// Neither data nor text is read, so no install happens and nothing is saved.
qda_status_t fam_install(Cmd cmd, qda_session_t session, qda_int32_t kind, const qda_int32_t *data, const char *text) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// None of the four overload flags is set; callers must not read them after this status.
qda_status_t fam_checkOverloads(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int16_t *anyOverload, qda_int16_t *overloaded, qda_int16_t *underranged, qda_int16_t *latched) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getRawTachs(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t *data, qda_int32_t count, qda_int32_t *actualCount) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getSrcArbStates(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t *state1, qda_int32_t *state2, qda_int32_t *state3, qda_int32_t *state4) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_arrayControl(Cmd cmd, qda_session_t session, qda_int32_t command, const double *values) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// Takes no session, so the failure is tied to the calling thread's detail alone; numFound and
// resources stay unwritten.
qda_status_t fam_find(Cmd cmd, qda_int32_t interfaceId, qda_int32_t *logicalAddresses, qda_int32_t count, qda_int32_t *numFound, char *resources, qda_int32_t length) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_srcGetFwrev(Cmd cmd, qda_session_t session, const qda_int32_t *image, qda_int32_t *firmwareId, qda_int32_t *firmwareDate, qda_int32_t numWords) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_self_test(Cmd cmd, qda_session_t session, qda_int16_t *result, char *message) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// code and message are not filled, so a caller sees the refusal only through the returned status.
qda_status_t fam_error_query(Cmd cmd, qda_session_t session, qda_int32_t *code, char *message) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// The four counts stay as the caller left them; they do not report zero channels.
qda_status_t fam_getNumChans(Cmd cmd, qda_session_t session, qda_int32_t *channels, qda_int32_t *inputs, qda_int32_t *sources, qda_int32_t *tachs) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_arrayReadChan(Cmd cmd, qda_session_t session, qda_int32_t *count, double *values) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// None of the eight trailer outputs is written.
qda_status_t fam_readTrailerData(Cmd cmd, qda_session_t session, double *t1, double *t2, double *t3, double *t4, qda_int32_t *i1, qda_int32_t *i2, double *t5, double *t6) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getSerialNum(Cmd cmd, qda_session_t session, qda_int32_t id, char *serial) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// Unlike serve_sendTachs, no port or count is checked: a bad mode or a negative count gets the
// same kErrNotSupported.
qda_status_t fam_sendTachs(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t mode, qda_int32_t *data, qda_int32_t count, qda_int32_t *actualCount) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_installFile(Cmd cmd, qda_session_t session, const char *fileName, qda_int32_t kind) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t fam_getCurrentData(Cmd cmd, qda_session_t session, qda_int32_t id, qda_int32_t selector, qda_int32_t index, char *text, qda_int32_t *value) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
// Like errorDetails, neither details nor code is written, so the failing call's detail cannot be
// retrieved this way.
qda_status_t fam_errorDetails2(Cmd cmd, qda_session_t session, char *details, qda_int32_t length, qda_int32_t *code) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }

}  // namespace sim
