// Per-call bookkeeping: faults, temporary blocks, count checks and outputs.
#include "call.h"

#include <cstdlib>

#include "settings.h"

// Keeps the bookkeeping of one host call: a table of up to kTempSlots mxCalloc blocks the call
// owns, argument checks that end the call through fail, and builders of output arrays and text
// buffers. startCall resets the table before a call and releaseTemps frees it afterwards; a call
// ended by fail skips releaseTemps, so the count stays stale until the next startCall. Text
// buffers come from callocTemp and are freed with the other temporaries.
TempAllocList tempAllocList;

[[noreturn]] void fail(const Fault &fault) {
  // The text goes through "%s": it is raised exactly as written.
  mexErrMsgIdAndTxt(fault.id, "%s", fault.text);
  std::abort();  // mexErrMsgIdAndTxt never returns; this only satisfies [[noreturn]]
}

void startCall() { tempAllocList.count = 0; }

void registerTemp(void *block) {
  // The block cannot be recorded, so it is freed here before the fault.
  if (tempAllocList.count >= kTempSlots) {
    mxFree(block);
    fail(fault::tooManyTemporaries);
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

void requireCounts(int nlhs, int n, int nrhs, int m) {
  if (nlhs != n || nrhs != m) fail(fault::parameterCount);
}

qda_int32_t requireSize(qda_int32_t size) {
  if (size < 0) fail(fault::negativeSize);
  return size;
}

void requireVectorLength(size_t length, qda_int32_t count) {
  // A zero or negative count accepts any length; a length of 3 with a count of 5 fails.
  if (count > 0 && length < static_cast<size_t>(count)) fail(fault::vectorTooShort);
}

void *newColumn(mxArray **slot, mxClassID classId, size_t rows) {
  mwSize dims[2] = {static_cast<mwSize>(rows), 1};
  *slot = mxCreateNumericArray(2, dims, classId, mxREAL);
  return mxGetData(*slot);
}

void *newGuardedColumn(mxArray **slot, mxClassID classId, size_t rows, size_t capacity) {
  // With 10 rows and a capacity of 64 the array gets 64 rows.
  return newColumn(slot, classId, rows > capacity ? rows : capacity);
}

void shrinkColumn(mxArray *column, size_t rows) {
  // This only shrinks; a larger row count leaves the column as it is.
  if (static_cast<size_t>(mxGetM(column)) > rows) mxSetM(column, static_cast<mwSize>(rows));
}

static void *newScalar(mxArray **slot, mxClassID classId) {
  mwSize dims[2] = {1, 1};
  *slot = mxCreateNumericArray(2, dims, classId, mxREAL);
  return mxGetData(*slot);
}

qda_int32_t *newInt32(mxArray **slot) { return static_cast<qda_int32_t *>(newScalar(slot, mxINT32_CLASS)); }
qda_int16_t *newInt16(mxArray **slot) { return static_cast<qda_int16_t *>(newScalar(slot, mxINT16_CLASS)); }
uint32_t *newUInt32(mxArray **slot) { return static_cast<uint32_t *>(newScalar(slot, mxUINT32_CLASS)); }
double *newDouble(mxArray **slot) { return static_cast<double *>(newScalar(slot, mxDOUBLE_CLASS)); }

TextBuffer newFixedText() {
  size_t usable = static_cast<size_t>(charBufLen);
  // With charBufLen 80 and a larger QDA_TEXT_MAX, the block has QDA_TEXT_MAX + 1 bytes, but the
  // text is cut to 79 characters.
  size_t room = usable > QDA_TEXT_MAX ? usable : QDA_TEXT_MAX;
  // One spare byte so that the text is terminated whatever the driver wrote.
  return {static_cast<char *>(callocTemp(room + 1, 1)), usable - 1};
}

TextBuffer newSizedText(qda_int32_t length) {
  size_t usable = static_cast<size_t>(length);
  return {static_cast<char *>(callocTemp(usable + 1, 1)), usable};
}

void returnText(mxArray **slot, const TextBuffer &text) {
  // Writing the terminator at limit cuts the text; for a sized buffer this is the spare last byte.
  text.data[text.limit] = '\0';
  *slot = mxCreateString(text.data);
}
