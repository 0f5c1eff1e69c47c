// Status codes of the simulated driver (driver/statuses.def) and the
// detail of the failure being reported.
#ifndef QDA_SIM_STATUS_H
#define QDA_SIM_STATUS_H

#include <cstdint>
#include <string>

#include "constants.h"
#include "qda7720.h"

// printf-style checking of the format arguments. MinGW's C++ library
// formats with its own ISO printf (%zu, %lld), not the Microsoft one, and
// says which rules apply through __MINGW_PRINTF_FORMAT.
#if defined(__MINGW32__)
#define QDA_SIM_PRINTF(fmt, first) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, first)))
#elif defined(__GNUC__)
#define QDA_SIM_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define QDA_SIM_PRINTF(fmt, first)
#endif

namespace sim {

// One constant per row of driver/statuses.def: kOk, kErrInvalidSession,
// kErrOutOfRange, ...
#define QDA_SUCCESS(symbol, code, text, name, ...) \
  constexpr qda_status_t k##name = static_cast<qda_status_t>(code##U);
#define QDA_STATUS(symbol, code, text, name, ...) \
  constexpr qda_status_t kErr##name = static_cast<qda_status_t>(code##U);
#include "statuses.def"

// One row per status the driver defines.
struct StatusText {
  qda_status_t status;
  const char *name;  // symbolic name, as the README lists it
  const char *text;
};
const StatusText *status_table(int *count);

// The message for any status, always shorter than QDA_TEXT_MAX. For the
// configuration error it includes what the parser found.
std::string status_message(qda_status_t status);

// Detail of the failure being reported by the current call ("setSpan: 1e+06
// is above the maximum 78125"). Set by the code that fails; the call scope
// keeps it per session for errorDetails and error_query.
void set_detail(const char *fmt, ...) QDA_SIM_PRINTF(1, 2);
const std::string &current_detail();
void clear_detail();

// Returns status after recording a detail; the usual way to fail.
qda_status_t fail(qda_status_t status, const char *fmt, ...) QDA_SIM_PRINTF(2, 3);

// kOk when minimum <= value <= maximum (a NaN is not); otherwise fails with
// status and the detail "<what> <value> is outside <MIN>..<MAX> (<min>..<max>)",
// which names the constants and gives their values.
qda_status_t check_range(qda_status_t status, const char *what, double value, NamedConstant minimum,
                         NamedConstant maximum);

// Copies text into a caller buffer of size bytes (size >= 1), truncating
// and always terminating. Nothing is written when size < 1 or buf is null.
void copy_text(char *buf, long size, const std::string &text);

}  // namespace sim

#endif
