// Status texts and the per-call failure detail.
#include "status.h"

#include "config.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rack.h"

namespace sim {

namespace {

// Built from statuses.def by expanding QDA_STATUS per row. The U suffix makes each code an
// unsigned literal, so codes above the signed range still convert to qda_status_t.
const StatusText kStatusTable[] = {
#define QDA_STATUS(symbol, code, text, ...) {static_cast<qda_status_t>(code##U), #symbol, text},
#include "statuses.def"
};

// Each thread keeps its own detail, so calls running on different threads do not overwrite each
// other's.
thread_local std::string g_detail;

}  // namespace

const StatusText *status_table(int *count) {
  if (count) *count = static_cast<int>(sizeof kStatusTable / sizeof kStatusTable[0]);
  return kStatusTable;
}

std::string status_message(qda_status_t status) {
  char buf[QDA_TEXT_MAX];
  const StatusText *found = nullptr;
  // There is no break, so if two rows share a status, the later row's text is used.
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

namespace {

// The detail, formatted within QDA_TEXT_MAX.
void record_detail(const char *fmt, va_list ap) {
  char buf[QDA_TEXT_MAX];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  g_detail = buf;
}

}  // namespace

void set_detail(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  record_detail(fmt, ap);
  va_end(ap);
}

const std::string &current_detail() { return g_detail; }
void clear_detail() { g_detail.clear(); }

qda_status_t fail(qda_status_t status, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  record_detail(fmt, ap);
  va_end(ap);
  return status;
}

qda_status_t check_range(qda_status_t status, const char *what, double value, NamedConstant minimum,
                         NamedConstant maximum) {
  // A NaN fails both comparisons and so falls through to the failure.
  if (value >= minimum.value && value <= maximum.value) return kOk;
  return fail(status, "%s %.10g is outside %s..%s (%.10g..%.10g)", what, value, minimum.name, maximum.name,
              minimum.value, maximum.value);
}

void copy_text(char *buf, long size, const std::string &text) {
  if (!buf || size < 1) return;
  size_t n = text.size();
  // For example, size 4 and text "abcdef" copies "abc" and writes the terminator at index 3.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

}  // namespace sim
