// The simulator's platform calls.
#include "platform.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#endif

namespace sim {

namespace {

#if defined(_WIN32)
// A critical section may be entered again by the thread that holds it.
struct PlatformLock {
  CRITICAL_SECTION cs;
  PlatformLock() { InitializeCriticalSection(&cs); }
  ~PlatformLock() { DeleteCriticalSection(&cs); }
  void lock() { EnterCriticalSection(&cs); }
  void unlock() { LeaveCriticalSection(&cs); }
};
#else
struct PlatformLock {
  std::recursive_mutex m;
  void lock() { m.lock(); }
  void unlock() { m.unlock(); }
};
#endif

PlatformLock &the_lock() {
  static PlatformLock lock;
  return lock;
}

}  // namespace

void lock_driver() { the_lock().lock(); }
void unlock_driver() { the_lock().unlock(); }

#if defined(_WIN32)
void sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms)); }

// rename() does not replace an existing file on Windows; MoveFileEx does,
// as one step on the same volume, and the write-through flag returns only
// once the move is on disk.
bool replace_file(const char *tmp, const char *path) {
  return MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool replace_file(const char *tmp, const char *path) { return std::rename(tmp, path) == 0; }
#endif

}  // namespace sim
