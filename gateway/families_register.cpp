// Register, configuration and group families: register, I2C and DSP access,
// channel groups, the hardware configuration, overloads and channel counts.
#include "families.h"

// status = qda7720('writeRegister16', session, in2, in3, in4), and likewise
// for the writeRegister32 family: the same shape with a table of its own.
template <typename Fn, size_t N>
static int writeRegisterShape(const FamilyEntry<Fn> (&table)[N], const char *name, int nlhs,
                              mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    auto driver = claimCommand(table, name, nlhs, 1, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t in2 = getIntArg(prhs[2]);
    qda_int32_t in3 = getIntArg(prhs[3]);
    qda_int32_t in4 = getIntArg(prhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, in2, in3, in4);
    return 1;
}

FAMILY_HANDLER(writeRegister16) {
    return writeRegisterShape(kFamily_writeRegister16, name, nlhs, plhs, nrhs, prhs);
}

FAMILY_HANDLER(writeRegister32) {
    return writeRegisterShape(kFamily_writeRegister32, name, nlhs, plhs, nrhs, prhs);
}

// [status, value] = qda7720('readRegister16', session, in2, in3)
FAMILY_HANDLER(readRegister16) {
    auto driver = claimCommand(kFamily_readRegister16, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t in2 = getIntArg(prhs[2]);
    qda_int32_t in3 = getIntArg(prhs[3]);
    qda_int16_t *value = newInt16(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, in2, in3, value);
    return 1;
}

// [status, value] = qda7720('readRegister32', session, in2, in3)
FAMILY_HANDLER(readRegister32) {
    auto driver = claimCommand(kFamily_readRegister32, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t in2 = getIntArg(prhs[2]);
    qda_int32_t in3 = getIntArg(prhs[3]);
    qda_int32_t *value = newInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, in2, in3, value);
    return 1;
}

// [status, out1, out2] = qda7720('scaDspExecQuery', session, in2, in3, in4, in5)
FAMILY_HANDLER(scaDspExecQuery) {
    auto driver = claimCommand(kFamily_scaDspExecQuery, name, nlhs, 3, nrhs, 6);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t in2 = getIntArg(prhs[2]);
    qda_int32_t in3 = getIntArg(prhs[3]);
    qda_int32_t in4 = getIntArg(prhs[4]);
    qda_int32_t in5 = getIntArg(prhs[5]);
    qda_int32_t *out1 = newInt32(&plhs[1]);
    qda_int32_t *out2 = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, in2, in3, in4, out1, in5, out2);
    return 1;
}

// [status, info] = qda7720('getGroupInfo', session, groupId, selector, size)
FAMILY_HANDLER(getGroupInfo) {
    auto driver = claimCommand(kFamily_getGroupInfo, name, nlhs, 2, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t groupId = getIntArg(prhs[2]);
    qda_int32_t selector = getIntArg(prhs[3]);
    qda_int32_t size = requireSize(getIntArg(prhs[4]));
    auto *info = static_cast<qda_int32_t *>(newColumn(&plhs[1], mxINT32_CLASS, size));
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, groupId, selector, info, size);
    return 1;
}

// [status, records] = qda7720('getHWConfig', session, moduleCount, logicalAddresses)
FAMILY_HANDLER(getHWConfig) {
    auto driver = claimCommand(kFamily_getHWConfig, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t moduleCount = getIntArg(prhs[2]);
    const qda_int32_t *addresses = getIntVectorArg(prhs[3]);
    requireSize(moduleCount);
    requireVectorLength(prhs[3], moduleCount);
    auto *records = static_cast<qda_int32_t *>(newColumn(
        &plhs[1], mxINT32_CLASS, static_cast<size_t>(moduleCount) * QDA_HWCONFIG_WORDS));
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, moduleCount, addresses, records);
    return 1;
}

// [status, groupId] = qda7720('createChannelGroup', session, channelCount, channelIds)
FAMILY_HANDLER(createChannelGroup) {
    auto driver = claimCommand(kFamily_createChannelGroup, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t channelCount = getIntArg(prhs[2]);
    const qda_int32_t *channelIds = getIntVectorArg(prhs[3]);
    requireSize(channelCount);
    requireVectorLength(prhs[3], channelCount);
    qda_int32_t *groupId = newInt32(&plhs[1]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, channelCount, channelIds, groupId);
    return 1;
}

// [status, any, list2, list3, list4] = qda7720('checkOverloads', session, id)
// The three lists are intBufLen rows long, but the driver is not told that
// length: each gets room for the most the driver writes, and is cut to
// intBufLen rows afterwards.
FAMILY_HANDLER(checkOverloads) {
    auto driver = claimCommand(kFamily_checkOverloads, name, nlhs, 5, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int16_t *any = newInt16(&plhs[1]);
    qda_int16_t *lists[3];
    for (int k = 0; k < 3; ++k)
        lists[k] = static_cast<qda_int16_t *>(
            newGuardedColumn(&plhs[2 + k], mxINT16_CLASS, intBufLen, QDA_OVERLOAD_LIST_MAX));
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, any, lists[0], lists[1], lists[2]);
    for (int k = 0; k < 3; ++k) shrinkColumn(plhs[2 + k], intBufLen);
    return 1;
}

// status = qda7720('arrayControl', session, in2, vector)
FAMILY_HANDLER(arrayControl) {
    auto driver = claimCommand(kFamily_arrayControl, name, nlhs, 1, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t command = getIntArg(prhs[2]);
    const double *values = getRealVectorArg(prhs[3], QDA_ARRAY_CONTROL_READ_MAX);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, command, values);
    return 1;
}

// [status, count1, count2, count3, count4] = qda7720('getNumChans', session)
FAMILY_HANDLER(getNumChans) {
    auto driver = claimCommand(kFamily_getNumChans, name, nlhs, 5, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t *count1 = newInt32(&plhs[1]);
    qda_int32_t *count2 = newInt32(&plhs[2]);
    qda_int32_t *count3 = newInt32(&plhs[3]);
    qda_int32_t *count4 = newInt32(&plhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, count1, count2, count3, count4);
    return 1;
}
