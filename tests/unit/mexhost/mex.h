// A small MEX host for the gateway's unit tests, written from the documented
// behaviour of the MEX functions the gateway uses. Class ids deliberately
// differ from every real host's so that a gateway relying on numeric ids
// fails here.
#ifndef QDA_TEST_MEX_H
#define QDA_TEST_MEX_H

#include <cstddef>
#include <cstdint>

typedef size_t mwSize;
typedef bool mxLogical;

typedef enum {
  mxLOGICAL_CLASS = 31,
  mxUINT64_CLASS,
  mxINT64_CLASS,
  mxUINT32_CLASS,
  mxINT32_CLASS,
  mxUINT16_CLASS,
  mxINT16_CLASS,
  mxUINT8_CLASS,
  mxINT8_CLASS,
  mxSINGLE_CLASS,
  mxDOUBLE_CLASS,
  mxCHAR_CLASS,
  mxFUNCTION_CLASS,
  mxOBJECT_CLASS,
  mxSTRUCT_CLASS,
  mxCELL_CLASS,
  mxUNKNOWN_CLASS
} mxClassID;

typedef enum { mxREAL = 7, mxCOMPLEX = 9 } mxComplexity;

struct mxArray;

extern "C" {
void mexErrMsgTxt(const char *text);
// Formats like printf and ends the call with the identifier and the text.
void mexErrMsgIdAndTxt(const char *id, const char *format, ...);
void mexLock(void);
void mexUnlock(void);
mxClassID mxGetClassID(const mxArray *a);
bool mxIsChar(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsInt32(const mxArray *a);
bool mxIsUint32(const mxArray *a);
size_t mxGetNumberOfElements(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);
size_t mxGetM(const mxArray *a);
size_t mxGetN(const mxArray *a);
void mxSetM(mxArray *a, mwSize m);
void *mxGetData(const mxArray *a);
double *mxGetPr(const mxArray *a);
double mxGetScalar(const mxArray *a);
int mxGetString(const mxArray *a, char *buf, mwSize len);
void *mxCalloc(size_t n, size_t size);
void mxFree(void *block);
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classId, mxComplexity flag);
mxArray *mxCreateString(const char *text);
void mxDestroyArray(mxArray *a);
}

#endif
