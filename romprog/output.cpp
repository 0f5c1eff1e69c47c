#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

bool output_intact(FILE *out, int *error) {
  errno = 0;
  const int flushed = std::fflush(out);
  const int flush_error = errno;
  /* The error indicator stays set after any failed write, so an earlier
     * fprintf whose text was lost is seen here too. */
  if (flushed == 0 && !std::ferror(out)) {
    *error = 0;
    return true;
  }
  *error = flushed != 0 ? flush_error : 0;
  return false;
}

const char *output_failure_reason(int error) {
  static char reason[128];
  if (error == 0) return "";
  std::snprintf(reason, sizeof reason, " (%s)", std::strerror(error));
  return reason;
}

void print_error(FILE *out, FILE *err, const char *format, ...) {
  std::fflush(out);
  va_list args;
  va_start(args, format);
  std::vfprintf(err, format, args);
  va_end(args);
  std::fflush(err);
}
