// Internal interface of the qda7720 MEX plug-in: per-call bookkeeping, the
// argument converters, the constant table and settings, and the helpers from
// which every command family handler is written.
#ifndef QDA7720_GATEWAY_H
#define QDA7720_GATEWAY_H

#include <cstdint>
#include <cstring>

#include "mex.h"
#include "qda7720.h"

// Every element of the handler chain has this signature. Result 0: the name
// is not this handler's and nothing was touched; result 1: handled. Faults
// never return (they end the call through mexErrMsgTxt).
using CommandHandler = int (*)(const char *name, int nlhs, mxArray *plhs[], int nrhs,
                               const mxArray *prhs[]);

// ---- per-call temporary blocks -------------------------------------------

constexpr int kTempSlots = 20;
struct TempAllocList {
    void *block[kTempSlots];
    int32_t count;
};
extern TempAllocList tempAllocList;

// Records an mxCalloc block owned by the current call. When every slot is in
// use the block is freed at once and the call ends with a fixed message, so
// nothing is written past the slots and nothing leaks.
void registerTemp(void *block);
// Frees the registered blocks, last registered first.
void releaseTemps();
// mxCalloc of count * size bytes, registered at once.
void *callocTemp(size_t count, size_t size);

// ---- entry and dispatch ------------------------------------------------------

int dispatchCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

// Ends the call with one of the gateway's fixed messages.
[[noreturn]] void fail(const char *message);

// ---- argument conversion ----------------------------------------------------

void checkNumericArg(const mxArray *a);
void checkScalarArg(const mxArray *a);
double getScalarArg(const mxArray *a);
qda_int32_t getIntArg(const mxArray *a);
double getRealArg(const mxArray *a);
qda_int32_t *getIntVectorArg(const mxArray *a);
double *getRealVectorArg(const mxArray *a);
// For vectors the driver reads without being told their length: the result
// has at least minCount elements, zero-padded in a converted copy when the
// input is shorter (an input of the driver's element type and enough length
// is still handed over as it is).
qda_int32_t *getIntVectorArg(const mxArray *a, size_t minCount);
double *getRealVectorArg(const mxArray *a, size_t minCount);
char *getResourceStringArg(const mxArray *a);
char *getStringArg(const mxArray *a);

// Truncation toward zero to 64 bits, low 32 bits kept; NaN, infinities and
// values outside the 64-bit range give 0.
qda_int32_t integerConversion(double value);
// Element count of a vector input (the converters have checked its shape).
size_t elementCount(const mxArray *a);

// ---- constants and settings -----------------------------------------------

struct ConstantEntry {
    const char *name;
    double value;
};
extern const ConstantEntry ConstantTable[];
extern const size_t ConstantTableSize;
double lookupConstant(const char *name);

constexpr qda_int32_t kDefaultCharBufLen = 256;
constexpr qda_int32_t kDefaultIntBufLen = 256;
constexpr qda_int32_t kDefaultRealBufLen = 1024;
extern qda_int32_t charBufLen;
extern qda_int32_t intBufLen;
extern qda_int32_t realBufLen;

int handleGatewayOption(const char *name, int nlhs, mxArray *plhs[], int nrhs,
                        const mxArray *prhs[]);

// ---- building blocks of the family handlers --------------------------------

template <typename Fn>
struct FamilyEntry {
    const char *name;
    Fn entry;
};

// The driver entry of the row whose name equals name, or nullptr.
template <typename Fn, size_t N>
Fn findCommand(const FamilyEntry<Fn> (&table)[N], const char *name) {
    for (const FamilyEntry<Fn> &row : table)
        if (std::strcmp(row.name, name) == 0) return row.entry;
    return nullptr;
}

// Claims a command: returns nullptr when the family does not hold the name,
// otherwise the driver entry, after requiring exactly n outputs and m inputs.
void requireCounts(int nlhs, int n, int nrhs, int m);
template <typename Fn, size_t N>
Fn claimCommand(const FamilyEntry<Fn> (&table)[N], const char *name, int nlhs, int n,
                int nrhs, int m) {
    Fn entry = findCommand(table, name);
    if (entry != nullptr) requireCounts(nlhs, n, nrhs, m);
    return entry;
}

// Counts, lengths and sizes given by the caller: a negative one is refused.
qda_int32_t requireSize(qda_int32_t size);
// A list handed over with a separate count must hold at least that many.
void requireVectorLength(const mxArray *vector, qda_int32_t count);

// Output creation: each returns the address of the new array's data.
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
// The status output, created last among the numeric outputs.
qda_int32_t *newStatus(mxArray **slot);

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
