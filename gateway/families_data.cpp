// Measurement data families: the driver writes data straight into the
// columns handed back to the caller, with no intermediate buffer.
#include "families.h"
#include "qda7720_constants.h"
#include "settings.h"

// The class of readRawData's column follows the data size of the channel.
static mxClassID rawDataClass(qda_int32_t dataSize) {
  if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_16)) return mxINT16_CLASS;
  if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_FLOAT32)) return mxSINGLE_CLASS;
  return mxINT32_CLASS;
}

// [status, data, actualCount] = qda7720('readRawData', session, id, dataType, count, wait)
FAMILY_HANDLER(readRawData) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t dataType = getIntArg(in.dataType);
  qda_int32_t count = getIntArg(in.count);
  qda_int32_t wait = getIntArg(in.wait);
  requireSize(count);
  // The query's status is not examined: without an answer the class stays int32.
  qda_int32_t dataSize = 0;
  qda7720_getDataSize(session, id, &dataSize);
  void *data = newColumn(out.data, rawDataClass(dataSize), count);
  qda_int32_t *actualCount = newInt32(out.actualCount);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, dataType, data, count, actualCount, wait);
}

// [status, data, actualCount] = qda7720('readFloat64Data', session, id, dataType, count, wait)
FAMILY_HANDLER(readFloat64Data) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t dataType = getIntArg(in.dataType);
  qda_int32_t count = getIntArg(in.count);
  qda_int32_t wait = getIntArg(in.wait);
  requireSize(count);
  double *data = newColumn(out.data, count);
  qda_int32_t *actualCount = newInt32(out.actualCount);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, dataType, data, count, actualCount, wait);
}

// [status, data, actualCount] = qda7720('getRawTachs', session, id, count)
FAMILY_HANDLER(getRawTachs) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t count = requireSize(getIntArg(in.count));
  qda_int32_t *data = newColumn(out.data, count);
  qda_int32_t *actualCount = newInt32(out.actualCount);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, data, count, actualCount);
}

// [status, data, actualCount] = qda7720('sendTachs', session, id, mode, count)
FAMILY_HANDLER(sendTachs) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t mode = getIntArg(in.mode);
  qda_int32_t count = requireSize(getIntArg(in.count));
  qda_int32_t *data = newColumn(out.data, count);
  qda_int32_t *actualCount = newInt32(out.actualCount);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, mode, data, count, actualCount);
}

// [status, count, values] = qda7720('arrayReadChan', session)
// The column is realBufLen rows long, but the driver is not told that
// length: it gets room for the most the driver writes, and is cut to
// realBufLen rows afterwards.
FAMILY_HANDLER(arrayReadChan) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t *count = newInt32(out.count);
  double *values = newGuardedColumn(out.values, realBufLen, QDA_ARRAY_READ_MAX);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, count, values);
  shrinkColumn(out.values, realBufLen);
}

// [status, blockStart, triggerPosition, rpm1, rpm2, info, blockNumber, span, sampleRate] =
//     qda7720('readTrailerData', session)
FAMILY_HANDLER(readTrailerData) {
  qda_session_t session = getIntArg(in.session);
  double *blockStart = newDouble(out.blockStart);
  double *triggerPosition = newDouble(out.triggerPosition);
  double *rpm1 = newDouble(out.rpm1);
  double *rpm2 = newDouble(out.rpm2);
  qda_int32_t *info = newInt32(out.info);
  qda_int32_t *blockNumber = newInt32(out.blockNumber);
  double *span = newDouble(out.span);
  double *sampleRate = newDouble(out.sampleRate);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, blockStart, triggerPosition, rpm1, rpm2, info, blockNumber, span, sampleRate);
}

// [status, value, text] = qda7720('getCurrentData', session, id, selector, index)
FAMILY_HANDLER(getCurrentData) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t selector = getIntArg(in.selector);
  qda_int32_t index = getIntArg(in.index);
  qda_int32_t *value = newInt32(out.value);
  TextBuffer text = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, selector, index, text.data, value);
  returnText(out.text, text);
}
