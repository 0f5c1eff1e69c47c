// Measurement data families: the driver writes data straight into the
// columns handed back to the caller, with no intermediate buffer.
#include "families.h"
#include "qda7720_constants.h"

// The class of readRawData's column follows the data size of the channel.
static mxClassID rawDataClass(qda_int32_t dataSize) {
    if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_16)) return mxINT16_CLASS;
    if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_FLOAT32)) return mxSINGLE_CLASS;
    return mxINT32_CLASS;
}

// [status, data, count] = qda7720('readRawData', session, id, a, K, b)
FAMILY_HANDLER(readRawData) {
    auto driver = claimCommand(kFamily_readRawData, name, nlhs, 3, nrhs, 6);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t a = getIntArg(prhs[3]);
    qda_int32_t count = getIntArg(prhs[4]);
    qda_int32_t b = getIntArg(prhs[5]);
    requireSize(count);
    // The query's status is not examined: without an answer the class stays int32.
    qda_int32_t dataSize = 0;
    qda7720_getDataSize(session, id, &dataSize);
    void *data = newColumn(&plhs[1], rawDataClass(dataSize), count);
    qda_int32_t *actualCount = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, a, data, count, actualCount, b);
    return 1;
}

// [status, data, count] = qda7720('readFloat64Data', session, id, a, K, b)
FAMILY_HANDLER(readFloat64Data) {
    auto driver = claimCommand(kFamily_readFloat64Data, name, nlhs, 3, nrhs, 6);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t a = getIntArg(prhs[3]);
    qda_int32_t count = getIntArg(prhs[4]);
    qda_int32_t b = getIntArg(prhs[5]);
    requireSize(count);
    auto *data = static_cast<double *>(newColumn(&plhs[1], mxDOUBLE_CLASS, count));
    qda_int32_t *actualCount = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, a, data, count, actualCount, b);
    return 1;
}

// [status, data, count] = qda7720('getRawTachs', session, a, K)
FAMILY_HANDLER(getRawTachs) {
    auto driver = claimCommand(kFamily_getRawTachs, name, nlhs, 3, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t a = getIntArg(prhs[2]);
    qda_int32_t count = requireSize(getIntArg(prhs[3]));
    auto *data = static_cast<qda_int32_t *>(newColumn(&plhs[1], mxINT32_CLASS, count));
    qda_int32_t *actualCount = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, a, data, count, actualCount);
    return 1;
}

// [status, data, count] = qda7720('sendTachs', session, a, b, K)
FAMILY_HANDLER(sendTachs) {
    auto driver = claimCommand(kFamily_sendTachs, name, nlhs, 3, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t a = getIntArg(prhs[2]);
    qda_int32_t b = getIntArg(prhs[3]);
    qda_int32_t count = requireSize(getIntArg(prhs[4]));
    auto *data = static_cast<qda_int32_t *>(newColumn(&plhs[1], mxINT32_CLASS, count));
    qda_int32_t *actualCount = newInt32(&plhs[2]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, a, b, data, count, actualCount);
    return 1;
}

// [status, count, values] = qda7720('arrayReadChan', session)
// The column is realBufLen rows long, but the driver is not told that
// length: it gets room for the most the driver writes, and is cut to
// realBufLen rows afterwards.
FAMILY_HANDLER(arrayReadChan) {
    auto driver = claimCommand(kFamily_arrayReadChan, name, nlhs, 3, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t *count = newInt32(&plhs[1]);
    auto *values = static_cast<double *>(
        newGuardedColumn(&plhs[2], mxDOUBLE_CLASS, realBufLen, QDA_ARRAY_READ_MAX));
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, count, values);
    shrinkColumn(plhs[2], realBufLen);
    return 1;
}

// [status, t1, t2, t3, t4, i1, i2, t5, t6] = qda7720('readTrailerData', session)
FAMILY_HANDLER(readTrailerData) {
    auto driver = claimCommand(kFamily_readTrailerData, name, nlhs, 9, nrhs, 2);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    double *t1 = newDouble(&plhs[1]);
    double *t2 = newDouble(&plhs[2]);
    double *t3 = newDouble(&plhs[3]);
    double *t4 = newDouble(&plhs[4]);
    qda_int32_t *i1 = newInt32(&plhs[5]);
    qda_int32_t *i2 = newInt32(&plhs[6]);
    double *t5 = newDouble(&plhs[7]);
    double *t6 = newDouble(&plhs[8]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, t1, t2, t3, t4, i1, i2, t5, t6);
    return 1;
}

// [status, value, text] = qda7720('getCurrentData', session, i1, i2, i3)
FAMILY_HANDLER(getCurrentData) {
    auto driver = claimCommand(kFamily_getCurrentData, name, nlhs, 3, nrhs, 5);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t i1 = getIntArg(prhs[2]);
    qda_int32_t i2 = getIntArg(prhs[3]);
    qda_int32_t i3 = getIntArg(prhs[4]);
    qda_int32_t *value = newInt32(&plhs[1]);
    TextBuffer text = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, i1, i2, i3, text.data, value);
    returnText(&plhs[2], text);
    return 1;
}
