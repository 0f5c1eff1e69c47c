// The floor for bench/dispatch.m: a plug-in that makes exactly the driver
// call of each benchmarked command and nothing else. The command is chosen by
// a number, so no name is compared; inputs are read with mxGetScalar and
// outputs created as the gateway creates them.
//   status               = minimal_dispatch(1, session)            deleteAllChanGroups
//   [status, value]      = minimal_dispatch(2, session, id)        getSpan
//   [status, value]      = minimal_dispatch(3, session, id)        getTrigCorr
//   [status, code, text] = minimal_dispatch(4, session, length)    errorDetails2
//   status               = minimal_dispatch(5, session, id, value) setSpan
#include <cstdlib>

#include "mex.h"
#include "qda7720.h"

static void *scalar(mxArray **slot, mxClassID classId) {
  mwSize dims[2] = {1, 1};
  *slot = mxCreateNumericArray(2, dims, classId, mxREAL);
  return mxGetData(*slot);
}

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs < 2) mexErrMsgTxt("usage: minimal_dispatch(which, session, ...)");
  int which = static_cast<int>(mxGetScalar(prhs[0]));
  qda_session_t session = static_cast<qda_session_t>(mxGetScalar(prhs[1]));
  (void)nlhs;
  switch (which) {
    case 1: {
      auto *status = static_cast<qda_int32_t *>(scalar(&plhs[0], mxINT32_CLASS));
      *status = qda7720_deleteAllChanGroups(session);
      break;
    }
    case 2:
    case 3: {
      qda_int32_t id = static_cast<qda_int32_t>(mxGetScalar(prhs[2]));
      auto *value = static_cast<double *>(scalar(&plhs[1], mxDOUBLE_CLASS));
      auto *status = static_cast<qda_int32_t *>(scalar(&plhs[0], mxINT32_CLASS));
      *status = which == 2 ? qda7720_getSpan(session, id, value) : qda7720_getTrigCorr(session, id, value);
      break;
    }
    case 4: {
      qda_int32_t length = static_cast<qda_int32_t>(mxGetScalar(prhs[2]));
      char *text = static_cast<char *>(mxCalloc(static_cast<size_t>(length) + 1, 1));
      auto *code = static_cast<qda_int32_t *>(scalar(&plhs[1], mxINT32_CLASS));
      auto *status = static_cast<qda_int32_t *>(scalar(&plhs[0], mxINT32_CLASS));
      *status = qda7720_errorDetails2(session, text, length, code);
      plhs[2] = mxCreateString(text);
      mxFree(text);
      break;
    }
    case 5: {
      qda_int32_t id = static_cast<qda_int32_t>(mxGetScalar(prhs[2]));
      double value = mxGetScalar(prhs[3]);
      auto *status = static_cast<qda_int32_t *>(scalar(&plhs[0], mxINT32_CLASS));
      *status = qda7720_setSpan(session, id, value);
      break;
    }
    default: mexErrMsgTxt("minimal_dispatch: unknown command number");
  }
}
