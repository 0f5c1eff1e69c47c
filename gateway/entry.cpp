// Entry point and dispatch of the qda7720 plug-in.
#include <cstring>

#include "call.h"
#include "chain.h"
#include "convert.h"
#include "options.h"

int dispatchCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs < 1) fail(fault::noInput);
  if (!mxIsChar(prhs[0])) fail(fault::nameNotText);
  char name[64];
  if (mxGetString(prhs[0], name, sizeof name) != 0) fail(fault::nameTooLong);
  name[63] = '\0';
  // A name with a NUL character in it is no command's or option's name,
  // though the text before the NUL may be.
  if (std::strlen(name) != elementCount(prhs[0])) return 0;

  int command = findCommand(name);
  if (command >= 0) return kCommands[command].run(kCommands[command].row, nlhs, plhs, nrhs, prhs);
  return handleGatewayOption(name, nlhs, plhs, nrhs, prhs);
}

extern "C"
#if defined(_WIN32)
    __declspec(dllexport)
#else
    __attribute__((visibility("default")))
#endif
        void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  // Blocks left by a call that ended in a fault were released by the host.
  startCall();
  int result = dispatchCommand(nlhs, plhs, nrhs, prhs);
  releaseTemps();
  if (result == 0) fail(fault::invalidName);
}
