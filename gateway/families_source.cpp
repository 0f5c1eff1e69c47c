// Source families: word transfers to and from a source board, the source
// buffer, the board's revision and states, and the firmware image commands.
#include "families.h"

// An int32 column of count rows holding the first count words of the
// converted input, handed to the driver, which may rewrite it in place.
static qda_int32_t *newWordColumn(mxArray **slot, const qda_int32_t *words, qda_int32_t count) {
    auto *column = static_cast<qda_int32_t *>(newColumn(slot, mxINT32_CLASS, count));
    if (count > 0) std::memcpy(column, words, static_cast<size_t>(count) * sizeof *column);
    return column;
}

// [status, words] = qda7720('srcRxfr', session, id, wordCount, words, in5)
FAMILY_HANDLER(srcRxfr) {
    auto driver = claimCommand(kFamily_srcRxfr, name, nlhs, 2, nrhs, 6);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t wordCount = getIntArg(prhs[3]);
    const qda_int32_t *words = getIntVectorArg(prhs[4]);
    qda_int32_t in5 = getIntArg(prhs[5]);
    requireSize(wordCount);
    requireVectorLength(prhs[4], wordCount);
    qda_int32_t *column = newWordColumn(&plhs[1], words, wordCount);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, wordCount, column, in5);
    return 1;
}

// status = qda7720('writeSrcBufferData', session, id, words, numWords, in5)
FAMILY_HANDLER(writeSrcBufferData) {
    auto driver = claimCommand(kFamily_writeSrcBufferData, name, nlhs, 1, nrhs, 6);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    const qda_int32_t *words = getIntVectorArg(prhs[3]);
    qda_int32_t numWords = getIntArg(prhs[4]);
    qda_int32_t in5 = getIntArg(prhs[5]);
    requireSize(numWords);
    requireVectorLength(prhs[3], numWords);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, words, numWords, in5);
    return 1;
}

// [status, romId, romDate, hardwareId, hardwareDate] = qda7720('srcGetRev', session, channelId)
FAMILY_HANDLER(srcGetRev) {
    auto driver = claimCommand(kFamily_srcGetRev, name, nlhs, 5, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t channelId = getIntArg(prhs[2]);
    qda_int32_t *romId = newInt32(&plhs[1]);
    qda_int32_t *romDate = newInt32(&plhs[2]);
    qda_int32_t *hardwareId = newInt32(&plhs[3]);
    TextBuffer hardwareDate = newFixedText();
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, channelId, romId, romDate, hardwareId, hardwareDate.data);
    returnText(&plhs[4], hardwareDate);
    return 1;
}

// [status, s1, s2, s3, s4] = qda7720('getSrcArbStates', session, id)
FAMILY_HANDLER(getSrcArbStates) {
    auto driver = claimCommand(kFamily_getSrcArbStates, name, nlhs, 5, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    qda_int32_t *s1 = newInt32(&plhs[1]);
    qda_int32_t *s2 = newInt32(&plhs[2]);
    qda_int32_t *s3 = newInt32(&plhs[3]);
    qda_int32_t *s4 = newInt32(&plhs[4]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, s1, s2, s3, s4);
    return 1;
}

// [status, words] = qda7720('srcProgRomImage', session, id, image)
// The caller supplies the image; the driver receives it as an int32 column,
// returned as the driver left it.
FAMILY_HANDLER(srcProgRomImage) {
    auto driver = claimCommand(kFamily_srcProgRomImage, name, nlhs, 2, nrhs, 4);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    qda_int32_t id = getIntArg(prhs[2]);
    const qda_int32_t *image = getIntVectorArg(prhs[3]);
    qda_int32_t numWords = static_cast<qda_int32_t>(elementCount(prhs[3]));
    qda_int32_t *words = newWordColumn(&plhs[1], image, numWords);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, id, words, numWords);
    return 1;
}

// [status, words, firmwareId, firmwareDate] = qda7720('srcGetFwrev', session, image)
FAMILY_HANDLER(srcGetFwrev) {
    auto driver = claimCommand(kFamily_srcGetFwrev, name, nlhs, 4, nrhs, 3);
    if (!driver) return 0;
    qda_session_t session = getIntArg(prhs[1]);
    const qda_int32_t *image = getIntVectorArg(prhs[2]);
    qda_int32_t numWords = static_cast<qda_int32_t>(elementCount(prhs[2]));
    qda_int32_t *words = newWordColumn(&plhs[1], image, numWords);
    qda_int32_t *firmwareId = newInt32(&plhs[2]);
    qda_int32_t *firmwareDate = newInt32(&plhs[3]);
    qda_int32_t *status = newStatus(&plhs[0]);
    *status = driver(session, words, firmwareId, firmwareDate, numWords);
    return 1;
}
