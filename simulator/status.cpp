// Status texts and the per-call failure detail.
#include "status.h"

#include "config.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rack.h"

namespace sim {

namespace {

const StatusText kStatusTable[] = {
    {kOk, "SUCCESS", "No error"},
    {kErrInvalidSession, "ERR_INVALID_SESSION", "Invalid session: not open, or already closed"},
    {kErrResourceNotFound, "ERR_RESOURCE_NOT_FOUND", "No module at this resource"},
    {kErrBadResourceName, "ERR_BAD_RESOURCE_NAME",
     "Invalid resource name (expected VXI0::<logical address>::INSTR)"},
    {kErrTimeout, "ERR_TIMEOUT", "Timeout: no data block arrived while waiting"},
    {kErrIdQuery, "ERR_ID_QUERY", "Identification query failed: module not booted"},
    {kErrNullPointer, "ERR_NULL_POINTER", "A required pointer argument is NULL"},
    {kErrOutOfRange, "ERR_OUT_OF_RANGE", "Parameter value out of range"},
    {kErrUnknownId, "ERR_UNKNOWN_ID", "Unknown channel or group id"},
    {kErrWrongChannelType, "ERR_WRONG_CHANNEL_TYPE", "Command does not apply to this channel type"},
    {kErrBadSetting, "ERR_BAD_SETTING", "Value is not one of the allowed settings"},
    {kErrTooManyGroups, "ERR_TOO_MANY_GROUPS", "Too many channel groups"},
    {kErrBadChannelList, "ERR_BAD_CHANNEL_LIST", "Invalid channel count or channel list"},
    {kErrNotInGroup, "ERR_NOT_IN_GROUP", "Channel is not a member of the group"},
    {kErrMeasState, "ERR_MEAS_STATE", "Command not allowed in the current measurement state"},
    {kErrNoData, "ERR_NO_DATA", "No data block available"},
    {kErrNegativeCount, "ERR_NEGATIVE_COUNT", "Negative count or buffer length"},
    {kErrImageTooShort, "ERR_IMAGE_TOO_SHORT", "Firmware image shorter than its header"},
    {kErrImageMagic, "ERR_IMAGE_MAGIC", "Not a source firmware image (bad magic word)"},
    {kErrImageLength, "ERR_IMAGE_LENGTH", "Firmware image length does not match its header"},
    {kErrImageChecksum, "ERR_IMAGE_CHECKSUM", "Firmware image checksum mismatch"},
    {kErrConfig, "ERR_CONFIG", "Simulator configuration error"},
    {kErrStateFile, "ERR_STATE_FILE", "Cannot write the simulator state file"},
    {kErrBadRegister, "ERR_BAD_REGISTER", "Invalid register offset"},
    {kErrReadOnlyRegister, "ERR_READ_ONLY_REGISTER", "Register is read-only"},
    {kErrBadSelector, "ERR_BAD_SELECTOR", "Invalid selector or data type"},
    {kErrNoModule, "ERR_NO_MODULE", "No module at this logical address"},
    {kErrDataTypeDisabled, "ERR_DATA_TYPE_DISABLED",
     "Data type not enabled for this channel (see setEnable)"},
    {kErrFileNotFound, "ERR_FILE_NOT_FOUND", "File not found or not readable"},
    {kErrMixedModules, "ERR_MIXED_MODULES", "Group spans modules whose span or blocksize differ"},
    {kErrTooManySessions, "ERR_TOO_MANY_SESSIONS", "Too many open sessions"},
    {kErrBadDspCommand, "ERR_BAD_DSP_COMMAND", "Invalid signal-conditioning DSP command"},
    {kErrNoChannels, "ERR_NO_CHANNELS", "No active input channel to measure"},
    {kErrNotSupported, "ERR_NOT_SUPPORTED", "Operation not supported by this module"},
    {kErrDuplicateChannel, "ERR_DUPLICATE_CHANNEL", "Channel listed twice"},
    {kErrInjected, "ERR_INJECTED", "Failure injected by the simulator configuration"},
    {kErrOutOfMemory, "ERR_OUT_OF_MEMORY", "Out of memory: the driver abandoned the call"},
    {kErrInternal, "ERR_INTERNAL", "Internal driver error: the driver abandoned the call"},
};

thread_local std::string g_detail;

}  // namespace

const StatusText *status_table(int *count) {
  if (count) *count = static_cast<int>(sizeof kStatusTable / sizeof kStatusTable[0]);
  return kStatusTable;
}

std::string status_message(qda_status_t status) {
  char buf[QDA_TEXT_MAX];
  const StatusText *found = nullptr;
  for (const StatusText &row : kStatusTable)
    if (row.status == status) found = &row;
  if (found && status == kErrConfig && !config_error_text().empty()) {
    std::snprintf(buf, sizeof buf, "%s: %s", found->text, config_error_text().c_str());
  } else if (found) {
    std::snprintf(buf, sizeof buf, "%s", found->text);
  } else if (status > 0) {
    std::snprintf(buf, sizeof buf, "Unknown warning %d (0x%08X)", status, static_cast<unsigned>(status));
  } else {
    std::snprintf(buf, sizeof buf, "Unknown error %d (0x%08X)", status, static_cast<unsigned>(status));
  }
  return buf;  // snprintf kept it below QDA_TEXT_MAX
}

void set_detail(const char *fmt, ...) {
  char buf[QDA_TEXT_MAX];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_detail = buf;
}

const std::string &current_detail() { return g_detail; }
void clear_detail() { g_detail.clear(); }

qda_status_t fail(qda_status_t status, const char *fmt, ...) {
  char buf[QDA_TEXT_MAX];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_detail = buf;
  return status;
}

void copy_text(char *buf, long size, const std::string &text) {
  if (!buf || size < 1) return;
  size_t n = text.size();
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

}  // namespace sim
