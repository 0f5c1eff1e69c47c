// The MEX test host as a Windows DLL: the plug-in imports its mx and mex
// functions from here, as it would from a real host.
//
// An error ends the call as in a real host: nothing of the plug-in runs
// after it. The plug-in carries its own C++ runtime, and a 32-bit C++
// exception cannot cross from this DLL through its frames, so the error
// functions the plug-in calls jump straight back to the point where this
// host entered mexFunction; from there the test host's usual path (an
// exception within this DLL) releases what the call allocated or created.
// A fault the test host itself raises from an mx function (its allocation
// limit, a misuse it refuses) is an exception that cannot cross the plug-in
// either: it ends the program, which is enough for a check that expects none.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host.h"
#include "mexhost.h"

namespace {

typedef void (*MexFunction)(int, mxArray *[], int, const mxArray *[]);

MexFunction g_plugin = nullptr;
void *g_jump[5];  // __builtin_setjmp buffer of the call in progress
bool g_in_call = false;
std::string g_error;  // text of the error that ended the last call

[[noreturn]] void end_call(const char *text) {
  g_error = text ? text : "";
  if (!g_in_call) {
    std::fprintf(stderr, "mexhost: error outside a call: %s", g_error.c_str());
    std::abort();
  }
  __builtin_longjmp(g_jump, 1);
}

}  // namespace

extern "C" {

void qda_mexhost_mexErrMsgTxt(const char *text) { end_call(text); }

void qda_mexhost_mexErrMsgIdAndTxt(const char *id, const char *format, ...) {
  (void)id;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  end_call(text);
}

// The test host's call() enters the plug-in through this function.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  g_in_call = true;
  if (__builtin_setjmp(g_jump) == 0) {
    g_plugin(nlhs, plhs, nrhs, prhs);
    g_in_call = false;
    return;
  }
  g_in_call = false;
  throw host::MexError(g_error);
}

int qda_mexhost_load(const char *path, const char **error) {
  static std::string reason;
  // As a MEX host does: the plug-in's own folder is searched first for the
  // libraries it imports (the driver library lies beside it).
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  HMODULE module =
      n > 0 && n < MAX_PATH ? LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
  if (!module) {
    reason = "cannot load " + std::string(path) + " (error " + std::to_string(GetLastError()) + ")";
    *error = reason.c_str();
    return 1;
  }
  g_plugin =
      reinterpret_cast<MexFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "mexFunction")));
  if (!g_plugin) {
    reason = std::string(path) + " exports no mexFunction";
    *error = reason.c_str();
    return 1;
  }
  return 0;
}

int qda_mexhost_call(int nlhs, mxArray **plhs, int nrhs, const mxArray **prhs, const char **error) {
  static std::string text;
  try {
    host::CallResult result = host::call(nlhs, std::vector<const mxArray *>(prhs, prhs + nrhs));
    for (int i = 0; i < (nlhs > 0 ? nlhs : 1); ++i) plhs[i] = nullptr;
    for (size_t i = 0; i < result.outputs.size(); ++i) plhs[i] = result.outputs[i].release();
    return 0;
  } catch (const host::MexError &e) {
    text = e.what();
    *error = text.c_str();
    return 1;
  }
}

}  // extern "C"
