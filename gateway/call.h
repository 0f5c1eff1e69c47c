// Per-call bookkeeping of the qda7720 plug-in: the faults that end a call,
// the temporary blocks a call owns, the count checks and the builders of the
// outputs and text buffers from which the family handlers are written.
#ifndef QDA7720_CALL_H
#define QDA7720_CALL_H

#include <cstddef>
#include <cstdint>

#include "mex.h"
#include "qda7720.h"

// ---- faults --------------------------------------------------------------------

// A fault: the identifier qda7720:<name> and the fixed text it is raised with.
struct Fault {
  const char *id;
  const char *text;
};
namespace fault {
#define QDA_FAULT(name, text) inline constexpr Fault name = {"qda7720:" #name, text};
#include "faults.def"
}  // namespace fault

// Ends the call with the fault's identifier and text; never returns.
[[noreturn]] void fail(const Fault &fault);

// ---- per-call temporary blocks -------------------------------------------------

constexpr int kTempSlots = 20;
struct TempAllocList {
  void *block[kTempSlots];
  int32_t count;
};
extern TempAllocList tempAllocList;

// Forgets the blocks of an earlier call that ended in a fault (the host has
// released them).
void startCall();
// Records an mxCalloc block owned by the current call. When every slot is in
// use the block is freed at once and the call ends with a fault, so nothing
// is written past the slots and nothing leaks.
void registerTemp(void *block);
// Frees the registered blocks, last registered first.
void releaseTemps();
// mxCalloc of count * size bytes, registered at once.
void *callocTemp(size_t count, size_t size);

// ---- checks ------------------------------------------------------------------------

// Exactly n outputs and m inputs (the command name counted), or the call ends.
void requireCounts(int nlhs, int n, int nrhs, int m);
// Counts, lengths and sizes given by the caller: a negative one is refused.
qda_int32_t requireSize(qda_int32_t size);
// A list handed over with a separate count must hold at least that many.
void requireVectorLength(size_t length, qda_int32_t count);

// ---- outputs -------------------------------------------------------------------------

// Each returns the address of the new array's data.
qda_int32_t *newInt32(mxArray **slot);
qda_int16_t *newInt16(mxArray **slot);
uint32_t *newUInt32(mxArray **slot);
double *newDouble(mxArray **slot);
void *newColumn(mxArray **slot, mxClassID classId, size_t rows);
// A column whose visible length is rows but which has room for at least
// capacity rows, for drivers that are not told the length; shrinkColumn sets
// the visible row count after the call.
void *newGuardedColumn(mxArray **slot, mxClassID classId, size_t rows, size_t capacity);
void shrinkColumn(mxArray *column, size_t rows);

// Text buffers. A fixed buffer has charBufLen usable bytes and the driver is
// not told its size: it gets room for the driver's longest text regardless,
// and the text is cut to charBufLen - 1 characters afterwards. A sized buffer
// has room for length bytes plus a terminator the driver cannot overwrite.
struct TextBuffer {
  char *data;
  size_t limit;  // characters the text may keep
};
TextBuffer newFixedText();
TextBuffer newSizedText(qda_int32_t length);
void returnText(mxArray **slot, const TextBuffer &text);

#endif
