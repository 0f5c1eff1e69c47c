// Entry point, dispatch and per-call bookkeeping of the qda7720 plug-in.
#include <cstdlib>

#include "families.h"

TempAllocList tempAllocList;

[[noreturn]] void fail(const char *message) {
    mexErrMsgTxt(message);
    std::abort();  // mexErrMsgTxt never returns; this only satisfies [[noreturn]]
}

void registerTemp(void *block) {
    if (tempAllocList.count >= kTempSlots) {
        mxFree(block);
        fail("Too many temporary blocks.\n");
    }
    tempAllocList.block[tempAllocList.count++] = block;
}

void releaseTemps() {
    while (tempAllocList.count > 0) {
        --tempAllocList.count;
        mxFree(tempAllocList.block[tempAllocList.count]);
    }
}

void *callocTemp(size_t count, size_t size) {
    void *block = mxCalloc(count, size);
    registerTemp(block);
    return block;
}

int dispatchCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs < 1) fail("All calls require at least one input.\n");
    if (mxGetClassID(prhs[0]) != mxCHAR_CLASS) fail("First argument must be a string.\n");
    char name[64];
    if (mxGetString(prhs[0], name, sizeof name) != 0) fail("Could not convert string data.\n");
    name[63] = '\0';

    for (size_t i = 0; i < kFamilyCount; ++i) {
        int result = kFamilyHandlers[i](name, nlhs, plhs, nrhs, prhs);
        if (result != 0) return result;
    }
    return handleGatewayOption(name, nlhs, plhs, nrhs, prhs);
}

extern "C"
#if defined(_WIN32)
    __declspec(dllexport)
#else
    __attribute__((visibility("default")))
#endif
    void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    // Blocks left by a call that ended in an error were released by the host.
    tempAllocList.count = 0;
    int result = dispatchCommand(nlhs, plhs, nrhs, prhs);
    releaseTemps();
    if (result == 0) fail("Name not a valid call.\n");
}

// ---- building blocks of the family handlers ----------------------------------

void requireCounts(int nlhs, int n, int nrhs, int m) {
    if (nlhs != n || nrhs != m) fail("Incorrect number of parameters.\n");
}

qda_int32_t requireSize(qda_int32_t size) {
    if (size < 0) fail("Negative size not allowed.\n");
    return size;
}

void requireVectorLength(const mxArray *vector, qda_int32_t count) {
    if (count > 0 && elementCount(vector) < static_cast<size_t>(count))
        fail("Vector shorter than its count.\n");
}

void *newColumn(mxArray **slot, mxClassID classId, size_t rows) {
    mwSize dims[2] = {static_cast<mwSize>(rows), 1};
    *slot = mxCreateNumericArray(2, dims, classId, mxREAL);
    return mxGetData(*slot);
}

void *newGuardedColumn(mxArray **slot, mxClassID classId, size_t rows, size_t capacity) {
    return newColumn(slot, classId, rows > capacity ? rows : capacity);
}

void shrinkColumn(mxArray *column, size_t rows) {
    if (static_cast<size_t>(mxGetM(column)) > rows) mxSetM(column, static_cast<mwSize>(rows));
}

static void *newScalar(mxArray **slot, mxClassID classId) {
    mwSize dims[2] = {1, 1};
    *slot = mxCreateNumericArray(2, dims, classId, mxREAL);
    return mxGetData(*slot);
}

qda_int32_t *newInt32(mxArray **slot) {
    return static_cast<qda_int32_t *>(newScalar(slot, mxINT32_CLASS));
}
qda_int16_t *newInt16(mxArray **slot) {
    return static_cast<qda_int16_t *>(newScalar(slot, mxINT16_CLASS));
}
uint32_t *newUInt32(mxArray **slot) {
    return static_cast<uint32_t *>(newScalar(slot, mxUINT32_CLASS));
}
double *newDouble(mxArray **slot) { return static_cast<double *>(newScalar(slot, mxDOUBLE_CLASS)); }
qda_int32_t *newStatus(mxArray **slot) { return newInt32(slot); }

TextBuffer newFixedText() {
    size_t usable = static_cast<size_t>(charBufLen);
    size_t room = usable > QDA_TEXT_MAX ? usable : QDA_TEXT_MAX;
    // One spare byte so that the text is terminated whatever the driver wrote.
    return {static_cast<char *>(callocTemp(room + 1, 1)), usable - 1};
}

TextBuffer newSizedText(qda_int32_t length) {
    size_t usable = static_cast<size_t>(length);
    return {static_cast<char *>(callocTemp(usable + 1, 1)), usable};
}

void returnText(mxArray **slot, const TextBuffer &text) {
    text.data[text.limit] = '\0';
    *slot = mxCreateString(text.data);
}
