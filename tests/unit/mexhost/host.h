// Test-side control of the MEX test host: building inputs, inspecting
// outputs, and the record of every mxCalloc/mxFree.
#ifndef QDA_TEST_HOST_H
#define QDA_TEST_HOST_H

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex.h"

namespace host {

// What mexErrMsgTxt and mexErrMsgIdAndTxt throw: the call ends, as in a real
// host. id is empty for mexErrMsgTxt.
struct MexError : std::runtime_error {
  explicit MexError(const std::string &text) : std::runtime_error(text) {}
  MexError(const std::string &text, const std::string &errorId) : std::runtime_error(text), id(errorId) {}
  std::string id;
};

// What the host raises when a block or an array it is asked for exceeds the
// allocation limit: a real host ends the call with its own out-of-memory
// error, and releases what the call had allocated.
struct OutOfMemory : MexError {
  OutOfMemory() : MexError("Out of memory.\n") {}
};

// The largest block or array data, in bytes, the host hands out; beyond it
// mxCalloc and the array creators raise OutOfMemory. Unlimited by default.
void setAllocationLimit(size_t bytes);

struct mxArrayDeleter {
  void operator()(mxArray *a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, mxArrayDeleter>;

Array numeric(mxClassID classId, std::vector<size_t> dims, const std::vector<double> &values,
              bool complex = false);
Array scalar(double value, mxClassID classId = mxDOUBLE_CLASS);
Array doubles(const std::vector<double> &values, size_t rows = 1);
Array int32s(const std::vector<int32_t> &values, size_t rows = 1);
Array text(const std::string &s);
Array charMatrix(size_t rows, size_t cols);
Array ofClass(mxClassID classId);  // an empty array of a non-numeric class
Array sparse(double value);

size_t elementBytes(mxClassID classId);
size_t capacityRows(const mxArray *a);  // rows the data was allocated for
std::string textOf(const mxArray *a);
double valueAt(const mxArray *a, size_t index);

// Calls mexFunction as a host would: outputs come back in plhs (owned by the
// caller), a MexError carries the message of a failed call. When the call
// fails, the host releases every mxCalloc block and every created array of
// the call, as real hosts do.
struct CallResult {
  std::vector<Array> outputs;
};
CallResult call(int nlhs, const std::vector<const mxArray *> &inputs);

// mxCalloc/mxFree bookkeeping.
struct Block {
  void *address;
  size_t bytes;
  int allocOrder;
  int freeOrder;  // -1 while live
  int frees;
  int event;  // when it was allocated, on the clock of creationEvent
};
const std::vector<Block> &blocks();
void resetBlocks();
size_t liveBlocks();
int lockCount();
// When an array was created: block allocations and array creations share
// one clock, so a test can check what was made before what.
int creationEvent(const mxArray *a);

}  // namespace host

#endif
