// The dash options: buffer lengths, constant lookup, pinning the plug-in.
#include "options.h"

#include <cstring>

#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

namespace {

enum Option { kReset, kCharBufLen, kIntBufLen, kRealBufLen, kConstant, kLock, kUnlock };

// "-charBufLen", "-intBufLen", "-realBufLen": set with one value and no
// output, or read with one output and no value. The value is taken as
// getIntArg takes a number.
void bufferLengthOption(qda_int32_t &setting, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nlhs == 0 && nrhs == 2) {
    checkScalarArg(prhs[1]);
    qda_int32_t length = integerOfScalar(prhs[1]);
    if (length < 1) fail(fault::lengthNotPositive);
    setting = length;
  } else if (nlhs == 1 && nrhs == 1) {
    *newInt32(&plhs[0]) = setting;
  } else {
    fail(fault::argumentCount);
  }
}

// "-constant": the value of the constant named by the second input. The
// output exists before the lookup.
void constantOption(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nlhs != 1 || nrhs != 2) fail(fault::argumentCount);
  if (!mxIsChar(prhs[1])) fail(fault::stringArgumentExpected);
  const char *name = copyText(prhs[1], fault::resourceConversion);
  double *value = newDouble(&plhs[0]);
  if (name == nullptr) fail(fault::constantLookup);  // a NUL inside: no constant's name
  *value = lookupConstant(name);
}

void requireNoArguments(int nlhs, int nrhs) {
  if (nlhs != 0 || nrhs != 1) fail(fault::argumentCount);
}

}  // namespace

int claimOption(const char *name) {
  for (size_t i = 0; i < kOptionCount; ++i)
    if (std::strcmp(name, kOptionNames[i]) == 0) return static_cast<int>(i);
  return -1;
}

int runOption(int option, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  switch (option) {
    case kReset:
      if (nlhs != 0 && nrhs != 1) fail(fault::argumentCount);
      resetSettings();
      break;
    case kCharBufLen: bufferLengthOption(charBufLen, nlhs, plhs, nrhs, prhs); break;
    case kIntBufLen: bufferLengthOption(intBufLen, nlhs, plhs, nrhs, prhs); break;
    case kRealBufLen: bufferLengthOption(realBufLen, nlhs, plhs, nrhs, prhs); break;
    case kConstant: constantOption(nlhs, plhs, nrhs, prhs); break;
    case kLock:
      requireNoArguments(nlhs, nrhs);
      mexLock();
      break;
    case kUnlock:
      requireNoArguments(nlhs, nrhs);
      mexUnlock();
      break;
  }
  return 1;
}

int handleGatewayOption(const char *name, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  int option = claimOption(name);
  return option < 0 ? 0 : runOption(option, nlhs, plhs, nrhs, prhs);
}
