// The least a plug-in can do to read a column of doubles: create it and let
// the driver fill it. The benchmark compares the gateway against this.
//   [status, data, count] = minimal_read(session, id, a, K, b)
#include "mex.h"
#include "qda7720.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nlhs != 3 || nrhs != 5)
    mexErrMsgTxt("usage: [status, data, count] = minimal_read(session, id, a, K, b)");
  qda_session_t session = static_cast<qda_session_t>(mxGetScalar(prhs[0]));
  qda_int32_t id = static_cast<qda_int32_t>(mxGetScalar(prhs[1]));
  qda_int32_t a = static_cast<qda_int32_t>(mxGetScalar(prhs[2]));
  qda_int32_t count = static_cast<qda_int32_t>(mxGetScalar(prhs[3]));
  qda_int32_t b = static_cast<qda_int32_t>(mxGetScalar(prhs[4]));
  mwSize column[2] = {static_cast<mwSize>(count), 1};
  mwSize scalar[2] = {1, 1};
  plhs[1] = mxCreateNumericArray(2, column, mxDOUBLE_CLASS, mxREAL);
  plhs[2] = mxCreateNumericArray(2, scalar, mxINT32_CLASS, mxREAL);
  plhs[0] = mxCreateNumericArray(2, scalar, mxINT32_CLASS, mxREAL);
  *static_cast<qda_int32_t *>(mxGetData(plhs[0])) =
      qda7720_readFloat64Data(session, id, a, static_cast<double *>(mxGetData(plhs[1])), count,
                              static_cast<qda_int32_t *>(mxGetData(plhs[2])), b);
}
