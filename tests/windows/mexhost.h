// The Windows MEX test host seen from a host program: load a plug-in, call
// it. The arrays are made and read with the mx functions of mex.h.
#ifndef QDA_TEST_MEXHOST_WINDOWS_H
#define QDA_TEST_MEXHOST_WINDOWS_H

#include "mex.h"

#if defined(QDA_MEXHOST_BUILDING)
#define QDA_MEXHOST_API
#else
#define QDA_MEXHOST_API __declspec(dllimport)
#endif

extern "C" {
// Loads the plug-in file and finds its mexFunction. 0 on success, else a
// nonzero value with the reason in *error.
QDA_MEXHOST_API int qda_mexhost_load(const char *path, const char **error);
// Calls mexFunction once as a host does. 0: the outputs are in plhs[0..nlhs)
// (at least one slot) and belong to the caller. 1: the call ended with an
// error whose text (with its final newline) is in *error; whatever the call
// allocated or created has been released.
QDA_MEXHOST_API int qda_mexhost_call(int nlhs, mxArray **plhs, int nrhs, const mxArray **prhs,
                                     const char **error);
}

#endif
