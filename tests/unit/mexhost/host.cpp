// The MEX test host: MEX functions implemented from their documented
// behaviour, with bookkeeping for the tests.
#include "host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The host's array: a class, a dimension list, the raw bytes of the real part and two flags. No
// imaginary part is ever stored, so complex only marks the array for the converters' checks.
struct mxArray {
  mxClassID classId = mxDOUBLE_CLASS;
  std::vector<size_t> dims{0, 0};
  std::vector<unsigned char> data;  // real part; chars are one byte each here
  // Set once by make and left alone by mxSetM, so after a gateway shrinks the row count
  // capacityRows still reports the rows the data was made for.
  size_t capacity = 0;              // bytes allocated for data
  bool complex = false;
  bool sparse = false;
  // Stamped only by mxCreateNumericArray and mxCreateString; arrays built by the test helpers keep
  // 0.
  int event = 0;  // when it was created, on the host's event clock
};

// The entry point that call() runs, given the host's plhs and prhs arrays.
extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

namespace host {
namespace {

// Every mxCalloc block in allocation order. Records stay after mxFree, so tests can read their
// free order and count, until resetBlocks clears them.
std::vector<Block> g_blocks;
// Source of allocOrder and freeOrder, both counted from 1 and restarted together by resetBlocks.
int g_allocCounter = 0;
int g_freeCounter = 0;
// Net count of mexLock minus mexUnlock calls; nothing here resets it.
int g_locks = 0;
// Never reset, so events can only be compared with one another, never with a fixed number.
int g_events = 0;                  // one clock for block allocations and array creations
// Cleared as each call starts. Whatever is still listed when the call ends is deleted, so returned
// outputs must be taken off the list first.
std::vector<mxArray *> g_created;  // arrays created during the current call
size_t g_allocationLimit = SIZE_MAX;

// Raises the host's out-of-memory error for a request of count elements of
// size bytes beyond the limit (or beyond what size_t can count).
void checkAllocation(size_t count, size_t size) {
  // Dividing instead of multiplying tests count * size > limit without overflow. For example, with
  // a limit of 100 and size 8, 100 / 8 = 12, so a count of 12 (96 bytes) passes and 13 (104 bytes)
  // throws. A size of 0 always passes.
  if (size != 0 && count > g_allocationLimit / size) throw OutOfMemory();
}

// An empty dimension list gives 1.
size_t product(const std::vector<size_t> &dims) {
  size_t n = 1;
  for (size_t d : dims) n *= d;
  return n;
}

mxArray *make(mxClassID classId, std::vector<size_t> dims) {
  size_t count = 1;
  for (size_t d : dims) {
    // Each dimension alone, counted as one byte per entry, must also be within the limit.
    checkAllocation(d, 1);
    // Stops the running element count from wrapping. With the check on total bytes below, the byte
    // count computed for capacity cannot overflow either.
    if (d != 0 && count > SIZE_MAX / d) throw OutOfMemory();
    count *= d;
  }
  // Classes whose elementBytes is 0 pass this check and get no data bytes at all.
  checkAllocation(count, elementBytes(classId));
  auto *a = new mxArray;
  a->classId = classId;
  a->dims = std::move(dims);
  a->capacity = product(a->dims) * elementBytes(classId);
  // Exactly the data's size, so that the sanitizers catch a write past it.
  a->data.assign(a->capacity, 0);
  return a;
}

// Writes element i (counted in elements, not bytes) through memcpy, because the byte vector holds
// no T objects and may not be aligned for one.
template <typename T>
void store(mxArray *a, size_t i, double v) {
  T t = static_cast<T>(v);
  std::memcpy(a->data.data() + i * sizeof(T), &t, sizeof(T));
}

template <typename T>
double load(const mxArray *a, size_t i) {
  T t;
  std::memcpy(&t, a->data.data() + i * sizeof(T), sizeof(T));
  return static_cast<double>(t);
}

}  // namespace

// Zero for the cell, struct, object, function and unknown classes. make then gives such arrays no
// data, and capacityRows reports 0 rows for them.
size_t elementBytes(mxClassID c) {
  switch (c) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS: return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
    case mxCHAR_CLASS: return 1;
    default: return 0;
  }
}

// Reads element i as the array's own class and widens it to double. Classes without data give 0.
double valueAt(const mxArray *a, size_t i) {
  switch (a->classId) {
    case mxDOUBLE_CLASS: return load<double>(a, i);
    case mxSINGLE_CLASS: return load<float>(a, i);
    case mxINT8_CLASS: return load<int8_t>(a, i);
    case mxUINT8_CLASS: return load<uint8_t>(a, i);
    case mxINT16_CLASS: return load<int16_t>(a, i);
    case mxUINT16_CLASS: return load<uint16_t>(a, i);
    case mxINT32_CLASS: return load<int32_t>(a, i);
    case mxUINT32_CLASS: return load<uint32_t>(a, i);
    case mxINT64_CLASS: return load<int64_t>(a, i);
    case mxUINT64_CLASS: return load<uint64_t>(a, i);
    case mxLOGICAL_CLASS: return load<uint8_t>(a, i);
    case mxCHAR_CLASS: return load<char>(a, i);
    default: return 0;
  }
}

// Extra values beyond the element count are dropped, and missing ones stay zero from make. A char
// array built here stores nothing, so all its bytes are zero.
Array numeric(mxClassID classId, std::vector<size_t> dims, const std::vector<double> &values, bool complex) {
  mxArray *a = make(classId, std::move(dims));
  a->complex = complex;
  for (size_t i = 0; i < values.size() && i < product(a->dims); ++i) {
    switch (classId) {
      case mxDOUBLE_CLASS: store<double>(a, i, values[i]); break;
      case mxSINGLE_CLASS: store<float>(a, i, values[i]); break;
      case mxINT8_CLASS: store<int8_t>(a, i, values[i]); break;
      case mxUINT8_CLASS: store<uint8_t>(a, i, values[i]); break;
      case mxINT16_CLASS: store<int16_t>(a, i, values[i]); break;
      case mxUINT16_CLASS: store<uint16_t>(a, i, values[i]); break;
      case mxINT32_CLASS: store<int32_t>(a, i, values[i]); break;
      case mxUINT32_CLASS: store<uint32_t>(a, i, values[i]); break;
      case mxINT64_CLASS: store<int64_t>(a, i, values[i]); break;
      case mxUINT64_CLASS: store<uint64_t>(a, i, values[i]); break;
      // Any nonzero value becomes 1.
      case mxLOGICAL_CLASS: store<uint8_t>(a, i, values[i] != 0); break;
      default: break;
    }
  }
  return Array(a);
}

Array scalar(double value, mxClassID classId) { return numeric(classId, {1, 1}, {value}); }

Array doubles(const std::vector<double> &values, size_t rows) {
  // rows 0 gives a 0x0 array. Otherwise, for example, four values with rows 2 give a 2x2 array
  // filled column by column. Values left over when rows does not divide the count are dropped.
  size_t cols = rows == 0 ? 0 : values.size() / rows;
  return numeric(mxDOUBLE_CLASS, {rows, cols}, values);
}

Array int32s(const std::vector<int32_t> &values, size_t rows) {
  std::vector<double> v(values.begin(), values.end());
  size_t cols = rows == 0 ? 0 : values.size() / rows;
  return numeric(mxINT32_CLASS, {rows, cols}, v);
}

Array text(const std::string &s) {
  // An empty string becomes 0x0 and any other string becomes 1xN; mxCreateString instead makes 1x0
  // for empty text.
  mxArray *a = make(mxCHAR_CLASS, {s.empty() ? 0u : 1u, s.size()});
  if (!s.empty()) std::memcpy(a->data.data(), s.data(), s.size());
  return Array(a);
}

Array charMatrix(size_t rows, size_t cols) {
  mxArray *a = make(mxCHAR_CLASS, {rows, cols});
  if (rows * cols > 0) std::memset(a->data.data(), 'x', rows * cols);
  return Array(a);
}

// Always 1x1 by its dimensions, but for a non-numeric class it holds no data bytes.
Array ofClass(mxClassID classId) { return Array(make(classId, {1, 1})); }

// Only the flag marks it as sparse; the array is still an ordinary 1x1 double.
Array sparse(double value) {
  Array a = scalar(value);
  a->sparse = true;
  return a;
}

size_t capacityRows(const mxArray *a) {
  // Only the second dimension is used. A column count of 0 is treated as 1 so the division below
  // never divides by zero. Example: a 3x2 double has capacity 48, so 48 / 16 = 3 rows, and it
  // still reports 3 after mxSetM(a, 1).
  size_t cols = a->dims.size() > 1 ? a->dims[1] : 1;
  size_t bytes = elementBytes(a->classId) * (cols == 0 ? 1 : cols);
  return bytes == 0 ? 0 : a->capacity / bytes;
}

std::string textOf(const mxArray *a) {
  if (a->classId != mxCHAR_CLASS) throw std::logic_error("not a char array");
  // Copies the bytes in storage order without reordering the columns, which is the text itself for
  // a 1xN string.
  return std::string(reinterpret_cast<const char *>(a->data.data()), product(a->dims));
}

CallResult call(int nlhs, const std::vector<const mxArray *> &inputs) {
  // At least one output slot is always passed, even for nlhs 0, because a MEX function may fill
  // plhs[0] for the answer variable.
  std::vector<mxArray *> plhs(std::max(nlhs, 1), nullptr);
  std::vector<const mxArray *> prhs(inputs);
  g_created.clear();
  try {
    mexFunction(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  } catch (const MexError &) {
    // The host releases everything the failed call allocated or created.
    for (Block &b : g_blocks)
      if (b.freeOrder < 0) {
        std::free(b.address);
        b.freeOrder = ++g_freeCounter;
        b.frees = -1;  // released by the host, not by the gateway
      }
    // This deletes any array the call had already placed in plhs as well, so a failed call returns
    // no outputs.
    for (mxArray *a : g_created) delete a;
    g_created.clear();
    throw;
  }
  CallResult result;
  for (mxArray *&out : plhs) {
    if (out == nullptr) continue;
    // A returned array leaves the created list, so the cleanup below does not delete it, and its
    // ownership passes to the result. Outputs keep their plhs slot order, with empty slots
    // skipped.
    g_created.erase(std::remove(g_created.begin(), g_created.end(), out), g_created.end());
    result.outputs.emplace_back(out);
  }
  for (mxArray *a : g_created) delete a;  // created but not returned
  g_created.clear();
  return result;
}

// Every mxCalloc and every array creation checks against this value through checkAllocation.
void setAllocationLimit(size_t bytes) { g_allocationLimit = bytes; }

const std::vector<Block> &blocks() { return g_blocks; }

void resetBlocks() {
  // Only blocks still live are freed. Freed ones were already released, either by mxFree or by
  // call()'s cleanup.
  for (Block &b : g_blocks)
    if (b.freeOrder < 0) std::free(b.address);
  g_blocks.clear();
  // The event clock is left running, so creationEvent and block events stay comparable after a
  // reset.
  g_allocCounter = g_freeCounter = 0;
}

size_t liveBlocks() {
  return static_cast<size_t>(
      std::count_if(g_blocks.begin(), g_blocks.end(), [](const Block &b) { return b.freeOrder < 0; }));
}

int lockCount() { return g_locks; }

int creationEvent(const mxArray *a) { return a->event; }

}  // namespace host

using namespace host;

extern "C" {

// The exception unwinds out of mexFunction to call()'s catch, which is how the call ends.
void mexErrMsgTxt(const char *text) { throw MexError(text); }
void mexErrMsgIdAndTxt(const char *id, const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first pass only measures the text. args is consumed by it, which is why the copy made by
  // va_copy is used for the second pass.
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length, reported for a bad format, leaves the text empty.
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // Passing size + 1 lets vsnprintf write its terminating NUL into the slot std::string keeps
  // after its last character.
  std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  throw MexError(text, id);
}
void mexLock(void) { ++g_locks; }
void mexUnlock(void) { --g_locks; }
mxClassID mxGetClassID(const mxArray *a) { return a->classId; }
bool mxIsChar(const mxArray *a) { return a->classId == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray *a) { return a->classId == mxDOUBLE_CLASS; }
bool mxIsInt32(const mxArray *a) { return a->classId == mxINT32_CLASS; }
bool mxIsUint32(const mxArray *a) { return a->classId == mxUINT32_CLASS; }
size_t mxGetNumberOfElements(const mxArray *a) { return product(a->dims); }
bool mxIsComplex(const mxArray *a) { return a->complex; }
bool mxIsSparse(const mxArray *a) { return a->sparse; }
mwSize mxGetNumberOfDimensions(const mxArray *a) { return a->dims.size(); }
size_t mxGetM(const mxArray *a) { return a->dims[0]; }
// Multiplies all dimensions after the first, so a 1x2x3 array reports 6 columns.
size_t mxGetN(const mxArray *a) {
  size_t n = 1;
  for (size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}
// Only the first dimension changes; the data and capacity stay as they were.
void mxSetM(mxArray *a, mwSize m) { a->dims[0] = m; }
void *mxGetData(const mxArray *a) {
  // A zero-element array still yields a non-null address (the array object itself), which must not
  // be read through.
  if (a->data.empty()) return const_cast<mxArray *>(a);  // a non-null address of no elements
  return const_cast<unsigned char *>(a->data.data());
}
double *mxGetPr(const mxArray *a) {
  // A std::logic_error escapes call()'s catch, so misuse reaches the test directly and is not
  // turned into a MEX error.
  if (a->classId != mxDOUBLE_CLASS) throw std::logic_error("mxGetPr on a non-double array");
  return static_cast<double *>(mxGetData(a));
}
double mxGetScalar(const mxArray *a) { return valueAt(a, 0); }

int mxGetString(const mxArray *a, char *buf, mwSize len) {
  // A non-char array or a zero length returns 1 and leaves buf untouched.
  if (a->classId != mxCHAR_CLASS || len == 0) return 1;
  size_t n = product(a->dims);
  size_t copied = std::min(n, static_cast<size_t>(len) - 1);
  // Column-major order, as the host stores characters.
  size_t rows = a->dims[0], cols = n == 0 ? 0 : n / rows;
  size_t k = 0;
  for (size_t c = 0; c < cols && k < copied; ++c)
    for (size_t r = 0; r < rows && k < copied; ++r) buf[k++] = static_cast<char>(a->data[c * rows + r]);
  buf[copied] = '\0';
  // Returns 1 when the text was cut short. For example, 5 characters with len 4 copy 3 and return
  // 1.
  return copied < n ? 1 : 0;
}

void *mxCalloc(size_t n, size_t size) {
  checkAllocation(n, size);
  // Zero counts or sizes still allocate one byte, so each block gets its own address, while the
  // record keeps the requested n * size (0 in that case).
  void *p = std::calloc(n == 0 ? 1 : n, size == 0 ? 1 : size);
  g_blocks.push_back({p, n * size, ++g_allocCounter, -1, 0, ++g_events});
  return p;
}

void mxFree(void *block) {
  // Only live records match. A reused address therefore finds its new block, and a second free or
  // an unknown address falls through to the logic_error.
  for (Block &b : g_blocks)
    if (b.address == block && b.freeOrder < 0) {
      b.freeOrder = ++g_freeCounter;
      b.frees = 1;
      std::free(block);
      return;
    }
  throw std::logic_error("mxFree of a block that is not live");
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classId, mxComplexity flag) {
  // Anything but mxREAL is rejected with a logic_error, which call() does not catch.
  if (flag != mxREAL) throw std::logic_error("complex output requested");
  mxArray *a = make(classId, std::vector<size_t>(dims, dims + ndim));
  a->event = ++g_events;
  // Listed so call() deletes it unless the gateway returns it in plhs.
  g_created.push_back(a);
  return a;
}

mxArray *mxCreateString(const char *text) {
  size_t n = std::strlen(text);
  mxArray *a = make(mxCHAR_CLASS, {1, n});
  if (n > 0) std::memcpy(a->data.data(), text, n);
  a->event = ++g_events;
  g_created.push_back(a);
  return a;
}

void mxDestroyArray(mxArray *a) { delete a; }
}
