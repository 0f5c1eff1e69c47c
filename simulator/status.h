// Status codes of the simulated driver and their texts.
//
// Errors are negative. They follow the instrument-driver convention of the
// bus framework: a few framework codes (invalid session, resource not found,
// timeout) and instrument-specific codes at 0xBFFC0900 + n. No status that
// the driver returns has a zero low byte, so a status used as a process exit
// code never reads as success.
#ifndef QDA_SIM_STATUS_H
#define QDA_SIM_STATUS_H

#include <cstdint>
#include <string>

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

constexpr qda_status_t kOk = 0;

// Framework codes.
constexpr qda_status_t kErrInvalidSession = static_cast<qda_status_t>(0xBFFF000EU);
constexpr qda_status_t kErrResourceNotFound = static_cast<qda_status_t>(0xBFFF0011U);
constexpr qda_status_t kErrBadResourceName = static_cast<qda_status_t>(0xBFFF0012U);
constexpr qda_status_t kErrTimeout = static_cast<qda_status_t>(0xBFFF0015U);
// Instrument-driver framework code: the identification query failed.
constexpr qda_status_t kErrIdQuery = static_cast<qda_status_t>(0xBFFC0011U);

constexpr qda_status_t instr_error(int n) {
  return static_cast<qda_status_t>(0xBFFC0900U + static_cast<uint32_t>(n));
}

// Instrument-specific codes. The table in status.cpp gives each its text.
constexpr qda_status_t kErrNullPointer = instr_error(1);
constexpr qda_status_t kErrOutOfRange = instr_error(2);
constexpr qda_status_t kErrUnknownId = instr_error(3);
constexpr qda_status_t kErrWrongChannelType = instr_error(4);
constexpr qda_status_t kErrBadSetting = instr_error(5);
constexpr qda_status_t kErrTooManyGroups = instr_error(6);
constexpr qda_status_t kErrBadChannelList = instr_error(7);
constexpr qda_status_t kErrNotInGroup = instr_error(8);
constexpr qda_status_t kErrMeasState = instr_error(9);
constexpr qda_status_t kErrNoData = instr_error(10);
constexpr qda_status_t kErrNegativeCount = instr_error(11);
constexpr qda_status_t kErrImageTooShort = instr_error(12);
constexpr qda_status_t kErrImageMagic = instr_error(13);
constexpr qda_status_t kErrImageLength = instr_error(14);
constexpr qda_status_t kErrImageChecksum = instr_error(15);
constexpr qda_status_t kErrConfig = instr_error(16);
constexpr qda_status_t kErrStateFile = instr_error(17);
constexpr qda_status_t kErrBadRegister = instr_error(18);
constexpr qda_status_t kErrReadOnlyRegister = instr_error(19);
constexpr qda_status_t kErrBadSelector = instr_error(20);
constexpr qda_status_t kErrNoModule = instr_error(21);
constexpr qda_status_t kErrDataTypeDisabled = instr_error(22);
constexpr qda_status_t kErrFileNotFound = instr_error(23);
constexpr qda_status_t kErrMixedModules = instr_error(24);
constexpr qda_status_t kErrTooManySessions = instr_error(25);
constexpr qda_status_t kErrBadDspCommand = instr_error(26);
constexpr qda_status_t kErrNoChannels = instr_error(27);
constexpr qda_status_t kErrNotSupported = instr_error(28);
constexpr qda_status_t kErrDuplicateChannel = instr_error(29);
constexpr qda_status_t kErrInjected = instr_error(30);
constexpr qda_status_t kErrOutOfMemory = instr_error(31);
constexpr qda_status_t kErrInternal = instr_error(32);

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

// Copies text into a caller buffer of size bytes (size >= 1), truncating
// and always terminating. Nothing is written when size < 1 or buf is null.
void copy_text(char *buf, long size, const std::string &text);

}  // namespace sim

#endif
