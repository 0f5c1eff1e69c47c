// The tracer's platform layer: POSIX (dlopen, pthreads) and Windows
// (LoadLibrary, slim reader/writer lock, one-time initialisation).
#include "platform.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qtrace {

#if defined(_WIN32)

namespace {

// Looked for in the folder above the tracer's own, unless QDA7720_TRACE_DRIVER names a path.
const char kLibraryFile[] = "qda7720_32.dll";

SRWLOCK line_lock = SRWLOCK_INIT;
INIT_ONCE once = INIT_ONCE_STATIC_INIT;

// InitOnceExecuteOnce hands the start routine over as the parameter, and TRUE marks the
// initialisation as done.
BOOL CALLBACK call_start(PINIT_ONCE, PVOID start, PVOID *) {
  reinterpret_cast<void (*)()>(start)();
  return TRUE;
}

// Reads GetLastError, so it must run before any other call changes it; the system text ends in CR
// LF, which is stripped, and it stays empty if no text is found.
std::string last_error_text() {
  char buf[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, buf,
                 sizeof buf, nullptr);
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// The folder above the one holding this library, with a trailing separator.
std::string parent_folder() {
  HMODULE self = nullptr;
  // Finds the module holding this code, the tracer library itself, without adding to its reference
  // count.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&parent_folder), &self))
    return "";
  char path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(self, path, sizeof path);
  if (n == 0 || n >= sizeof path) return "";
  std::string p(path, n);
  // The first cut drops the file name, the second the folder holding it: C:\q\bin\t.dll gives
  // C:\q\.
  for (int up = 0; up < 2; ++up) {
    size_t cut = p.find_last_of("\\/");
    if (cut == std::string::npos) return "";
    p.erase(cut);
  }
  return p + "\\";
}

}  // namespace

bool load_driver(const char *const *names, void **entries, size_t count, std::string *error) {
  const char *named = std::getenv("QDA7720_TRACE_DRIVER");
  // An empty QDA7720_TRACE_DRIVER counts as unset.
  std::string path = named && *named ? named : parent_folder() + kLibraryFile;
  HMODULE lib = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // Loading a path that names the tracer itself returns the tracer's own handle, and its entry
  // points would then call themselves; comparing handles refuses that.
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&load_driver), &self);
  if (!lib || lib == self) {
    *error =
        "cannot load the driver " + path + (lib ? ": it is the tracer itself" : ": " + last_error_text());
    return false;
  }
  // A name the driver does not export leaves a null entry, and the load still returns true.
  for (size_t i = 0; i < count; ++i) entries[i] = reinterpret_cast<void *>(GetProcAddress(lib, names[i]));
  return true;
}

std::FILE *open_trace_file(const char *path, std::string *error) {
  // Full access for the file's owner, nothing for anyone else, and no
  // inherited entries.
  PSECURITY_DESCRIPTOR sd = nullptr;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
  // If the conversion fails, the file is created with default security.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr))
    sa.lpSecurityDescriptor = sd;
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The descriptor is needed only while the file is created.
  if (sd) LocalFree(sd);
  if (h == INVALID_HANDLE_VALUE) {
    *error = last_error_text();
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  std::FILE *f = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!f) {
    // Once the descriptor exists it owns the handle, and _close releases both; CloseHandle is used
    // only when no descriptor was made.
    if (fd >= 0)
      _close(fd);
    else
      CloseHandle(h);
    *error = "cannot use the opened file";
  }
  return f;
}

void run_once(void (*start)()) {
  // Runs start at most once in the process; a thread that arrives during that first run waits for
  // it to finish.
  InitOnceExecuteOnce(&once, call_start, reinterpret_cast<PVOID>(start), nullptr);
}

// One process-wide lock, held for the lifetime of a LineLock, around each trace line written.
LineLock::LineLock() { AcquireSRWLockExclusive(&line_lock); }
LineLock::~LineLock() { ReleaseSRWLockExclusive(&line_lock); }

#else

namespace {

const char kLibraryFile[] = "libqda7720_32.so";

pthread_mutex_t line_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t once = PTHREAD_ONCE_INIT;
std::atomic<void (*)()> once_start{nullptr};
// pthread_once passes no argument, so the start routine travels through an atomic.
void call_start() { once_start.load()(); }

std::string parent_folder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(&parent_folder), &info) || !info.dli_fname) return "";
  std::string p = info.dli_fname;
  for (int up = 0; up < 2; ++up) {
    size_t cut = p.rfind('/');
    // A bare file name such as t.so yields "../"; a name with a single separator such as lib/t.so
    // yields "".
    if (cut == std::string::npos) return up == 0 ? "../" : "";
    p.erase(cut);
  }
  // /opt/q/lib/t.so gives /opt/q/, and /lib/t.so leaves an empty path that becomes "/".
  return p.empty() ? "/" : p + "/";
}

bool same_file(const char *a, const char *b) {
  struct stat sa, sb;
  // Device and inode match when two different paths, through links or a relative form, name the
  // same file.
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool load_driver(const char *const *names, void **entries, size_t count, std::string *error) {
  const char *named = std::getenv("QDA7720_TRACE_DRIVER");
  std::string path = named && *named ? named : parent_folder() + kLibraryFile;
  Dl_info self;
  // Checked before dlopen, since loading the tracer as the driver would make each entry point call
  // itself.
  if (dladdr(reinterpret_cast<void *>(&load_driver), &self) && self.dli_fname &&
      same_file(self.dli_fname, path.c_str())) {
    *error = "cannot load the driver " + path + ": it is the tracer itself";
    return false;
  }
  // The driver's own calls between its entry points stay inside it
  // (RTLD_DEEPBIND): the tracer, loaded first, would otherwise take them.
  int flags = RTLD_NOW | RTLD_LOCAL;
#ifdef RTLD_DEEPBIND
  flags |= RTLD_DEEPBIND;
#endif
  void *lib = dlopen(path.c_str(), flags);
  if (!lib) {
    const char *why = dlerror();
    *error = "cannot load the driver " + path + ": " + (why ? why : "unknown error");
    return false;
  }
  // dlsym gives null for a name the driver lacks, and the load still returns true.
  for (size_t i = 0; i < count; ++i) entries[i] = dlsym(lib, names[i]);
  return true;
}

std::FILE *open_trace_file(const char *path, std::string *error) {
  // O_CLOEXEC keeps the descriptor out of any program started with exec.
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  // An existing file keeps its mode on open: narrow it to the owner too.
  (void)fchmod(fd, S_IRUSR | S_IWUSR);
  // If fdopen fails, the descriptor is closed here and the reason is taken from errno.
  std::FILE *f = fdopen(fd, "w");
  if (!f) {
    *error = std::strerror(errno);
    close(fd);
  }
  return f;
}

void run_once(void (*start)()) {
  // Only ever called with the one start routine of the tracer.
  once_start = start;
  // The routine is stored before pthread_once, so call_start finds it on whichever thread runs
  // first.
  pthread_once(&once, call_start);
}

LineLock::LineLock() { pthread_mutex_lock(&line_lock); }
LineLock::~LineLock() { pthread_mutex_unlock(&line_lock); }

#endif

}  // namespace qtrace
