// Source families: word transfers to and from a source board, the source
// buffer, the board's revision and states, and the firmware image commands.
#include <cstring>

#include "families.h"

// The first count words of words copied into a new int32 column, which the
// driver may rewrite in place.
static qda_int32_t *newWordColumn(Out<OutKind::Column, qda_int32_t> column, const qda_int32_t *words,
                                  qda_int32_t count) {
  qda_int32_t *data = newColumn(column, count);
  if (count > 0) std::memcpy(data, words, static_cast<size_t>(count) * sizeof *data);
  return data;
}

// [status, words] = qda7720('srcRxfr', session, id, numWords, words, mode)
// The words go to the driver in the output column, which returns them as
// the driver left them.
FAMILY_HANDLER(srcRxfr) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t numWords = getIntArg(in.numWords);
  const qda_int32_t *words = getIntVectorArg(in.words);
  qda_int32_t mode = getIntArg(in.mode);
  requireSize(numWords);
  requireVectorLength(elementCount(in.words), numWords);
  qda_int32_t *column = newWordColumn(out.words, words, numWords);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, numWords, column, mode);
}

// status = qda7720('writeSrcBufferData', session, id, words, numWords, mode)
FAMILY_HANDLER(writeSrcBufferData) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  const qda_int32_t *words = getIntVectorArg(in.words);
  qda_int32_t numWords = getIntArg(in.numWords);
  qda_int32_t mode = getIntArg(in.mode);
  requireSize(numWords);
  requireVectorLength(elementCount(in.words), numWords);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, words, numWords, mode);
}

// [status, romId, romDate, hardwareId, hardwareDate] = qda7720('srcGetRev', session, channelId)
FAMILY_HANDLER(srcGetRev) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t channelId = getIntArg(in.channelId);
  qda_int32_t *romId = newInt32(out.romId);
  qda_int32_t *romDate = newInt32(out.romDate);
  qda_int32_t *hardwareId = newInt32(out.hardwareId);
  TextBuffer hardwareDate = newFixedText();
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, channelId, romId, romDate, hardwareId, hardwareDate.data);
  returnText(out.hardwareDate, hardwareDate);
}

// [status, state1, state2, state3, state4] = qda7720('getSrcArbStates', session, id)
FAMILY_HANDLER(getSrcArbStates) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t id = getIntArg(in.id);
  qda_int32_t *state1 = newInt32(out.state1);
  qda_int32_t *state2 = newInt32(out.state2);
  qda_int32_t *state3 = newInt32(out.state3);
  qda_int32_t *state4 = newInt32(out.state4);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, id, state1, state2, state3, state4);
}

// [status, image] = qda7720('srcProgRomImage', session, channelId, image)
// The caller supplies the image; the driver receives it, numWords long, in
// the output column, returned as the driver left it.
FAMILY_HANDLER(srcProgRomImage) {
  qda_session_t session = getIntArg(in.session);
  qda_int32_t channelId = getIntArg(in.channelId);
  const qda_int32_t *words = getIntVectorArg(in.image);
  qda_int32_t numWords = static_cast<qda_int32_t>(elementCount(in.image));
  qda_int32_t *image = newWordColumn(out.image, words, numWords);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, channelId, image, numWords);
}

// [status, image, firmwareId, firmwareDate] = qda7720('srcGetFwrev', session, image)
FAMILY_HANDLER(srcGetFwrev) {
  qda_session_t session = getIntArg(in.session);
  const qda_int32_t *words = getIntVectorArg(in.image);
  qda_int32_t numWords = static_cast<qda_int32_t>(elementCount(in.image));
  qda_int32_t *image = newWordColumn(out.image, words, numWords);
  qda_int32_t *firmwareId = newInt32(out.firmwareId);
  qda_int32_t *firmwareDate = newInt32(out.firmwareDate);
  qda_int32_t *status = newStatus(out.status);
  *status = driver(session, image, firmwareId, firmwareDate, numWords);
}
