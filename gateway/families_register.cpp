// Register, configuration and group families: register, I2C and DSP access,
// channel groups, the hardware configuration, overloads and channel counts.
#include "families.h"
#include "settings.h"

// status = qda7720('writeRegister16', session, id, reg, value)
FAMILY_HANDLER(writeRegister16) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t reg = getIntArg(in.reg);
  qda_int32_t value = getIntArg(in.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, reg, value);
}

// status = qda7720('writeRegister32', session, id, reg, value)
FAMILY_HANDLER(writeRegister32) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t reg = getIntArg(in.reg);
  qda_int32_t value = getIntArg(in.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, reg, value);
}

// [status, value] = qda7720('readRegister16', session, id, reg)
FAMILY_HANDLER(readRegister16) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t reg = getIntArg(in.reg);
  qda_int16_t *value = newInt16(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, reg, value);
}

// [status, value] = qda7720('readRegister32', session, id, reg)
FAMILY_HANDLER(readRegister32) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t reg = getIntArg(in.reg);
  qda_int32_t *value = newInt32(out.value);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, reg, value);
}

// [status, sendData, receiveData] =
//     qda7720('scaDspExecQuery', session, id, command, sendCount, receiveCount)
// The two output addresses sit between the inputs in the driver call.
FAMILY_HANDLER(scaDspExecQuery) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t command = getIntArg(in.command);
  qda_int32_t sendCount = getIntArg(in.sendCount);
  qda_int32_t receiveCount = getIntArg(in.receiveCount);
  qda_int32_t *sendData = newInt32(out.sendData);
  qda_int32_t *receiveData = newInt32(out.receiveData);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, command, sendCount, sendData, receiveCount, receiveData);
}

// [status, info] = qda7720('getGroupInfo', session, groupId, selector, size)
FAMILY_HANDLER(getGroupInfo) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t groupId = getIntArg(in.groupId);
  qda_int32_t selector = getIntArg(in.selector);
  qda_int32_t size = requireSize(getIntArg(in.size));
  qda_int32_t *info = newColumn(out.info, size);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, groupId, selector, info, size);
}

// [status, records] = qda7720('getHWConfig', session, numModules, logicalAddresses)
FAMILY_HANDLER(getHWConfig) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t numModules = getIntArg(in.numModules);
  const qda_int32_t *logicalAddresses = getIntVectorArg(in.logicalAddresses);
  requireSize(numModules);
  requireVectorLength(elementCount(in.logicalAddresses), numModules);
  qda_int32_t *records = newColumn(out.records, static_cast<size_t>(numModules) * QDA_HWCONFIG_WORDS);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, numModules, logicalAddresses, records);
}

// [status, groupId] = qda7720('createChannelGroup', session, numChannels, channelIds)
FAMILY_HANDLER(createChannelGroup) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t numChannels = getIntArg(in.numChannels);
  const qda_int32_t *channelIds = getIntVectorArg(in.channelIds);
  requireSize(numChannels);
  requireVectorLength(elementCount(in.channelIds), numChannels);
  qda_int32_t *groupId = newInt32(out.groupId);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, numChannels, channelIds, groupId);
}

// [status, anyOverload, overloaded, underranged, latched] = qda7720('checkOverloads', session, id)
// The three lists are intBufLen rows long, but the driver is not told that
// length: each gets room for the most the driver writes, and is cut to
// intBufLen rows afterwards.
FAMILY_HANDLER(checkOverloads) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int16_t *anyOverload = newInt16(out.anyOverload);
  qda_int16_t *overloaded = newGuardedColumn(out.overloaded, intBufLen, QDA_OVERLOAD_LIST_MAX);
  qda_int16_t *underranged = newGuardedColumn(out.underranged, intBufLen, QDA_OVERLOAD_LIST_MAX);
  qda_int16_t *latched = newGuardedColumn(out.latched, intBufLen, QDA_OVERLOAD_LIST_MAX);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, anyOverload, overloaded, underranged, latched);
  shrinkColumn(out.overloaded, intBufLen);
  shrinkColumn(out.underranged, intBufLen);
  shrinkColumn(out.latched, intBufLen);
}

// status = qda7720('arrayControl', session, command, values)
// The driver reads the values without their length: a shorter vector is padded.
FAMILY_HANDLER(arrayControl) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t command = getIntArg(in.command);
  const double *values = getRealVectorArg(in.values, QDA_ARRAY_CONTROL_READ_MAX);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, command, values);
}

// [status, channels, inputs, sources, tachs] = qda7720('getNumChans', session)
FAMILY_HANDLER(getNumChans) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t *channels = newInt32(out.channels);
  qda_int32_t *inputs = newInt32(out.inputs);
  qda_int32_t *sources = newInt32(out.sources);
  qda_int32_t *tachs = newInt32(out.tachs);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, channels, inputs, sources, tachs);
}
