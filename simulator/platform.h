// What the simulator needs from the operating system beyond standard C++,
// built on the platform's own calls (Win32 on Windows) so that it does not
// depend on the compiler's C++ threads support.
#ifndef QDA_SIM_PLATFORM_H
#define QDA_SIM_PLATFORM_H

namespace sim {

// The one lock every entry point holds while it runs: calls from several
// threads take turns, and a thread that already holds it may take it again.

void lock_driver();
void unlock_driver();

// Holds the driver lock for its lifetime.
class DriverLockHold {
 public:
  DriverLockHold() { lock_driver(); }
  ~DriverLockHold() { unlock_driver(); }
  DriverLockHold(const DriverLockHold &) = delete;
  DriverLockHold &operator=(const DriverLockHold &) = delete;
};

// Suspends the calling thread for ms milliseconds (a slow call).
void sleep_ms(int ms);

// Replaces the file at path by the file at tmp in one step: a reader sees
// the old file or the new one, never a mix or none. false when it fails
// (tmp is then left for the caller to remove).
bool replace_file(const char *tmp, const char *path);

}  // namespace sim

#endif
