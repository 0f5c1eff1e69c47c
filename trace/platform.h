// What the tracer needs from the platform: loading the real driver library,
// opening the trace file for its owner only, a lock for whole lines, and
// a once-only start.
#ifndef QDA_TRACE_PLATFORM_H
#define QDA_TRACE_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace qtrace {

// The real driver: the file QDA7720_TRACE_DRIVER names, else the driver
// library in the folder above the one holding the tracer. Fills entries[i]
// with the address of names[i] (NULL where the library lacks it). Returns
// false, with a message in *error, when no library could be loaded.
bool load_driver(const char *const *names, void **entries, size_t count, std::string *error);

// Opens (creates or empties) the trace file, readable and writable by its
// owner only. NULL with a message in *error when it cannot.
std::FILE *open_trace_file(const char *path, std::string *error);

// Runs start() once, whichever thread calls first; the others wait for it.
void run_once(void (*start)());

class LineLock {
 public:
  LineLock();
  ~LineLock();
  LineLock(const LineLock &) = delete;
  LineLock &operator=(const LineLock &) = delete;
};

}  // namespace qtrace

#endif
