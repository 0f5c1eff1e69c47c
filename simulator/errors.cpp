// Error reports: error_message (the text of a status), and the session's
// error_query, errorDetails, errorDetails2.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "constants.h"
#include "measure.h"
#include "module.h"
#include "params.h"
#include "source.h"
#include "status.h"

namespace sim {

namespace {

// Gives the status's own text, followed by the entry's detail in parentheses only when that detail
// is not empty.
std::string with_detail(const ErrorEntry &e) {
  std::string text = status_message(e.status);
  if (!e.detail.empty()) text += " (" + e.detail + ")";
  return text;
}

}  // namespace

// An empty queue still succeeds, reporting code 0 with the text of status 0; otherwise the front
// entry is removed, so the next call reports the entry after it.
qda_status_t serve_error_query(Cmd, Session &s, qda_int32_t *code, char *message) {
  // The session's errors, oldest first; each is reported once.
  if (s.errors.empty()) {
    *code = 0;
    copy_text(message, QDA_TEXT_MAX, status_message(0));
    return kOk;
  }
  ErrorEntry e = s.errors.front();
  s.errors.pop_front();
  *code = e.status;
  copy_text(message, QDA_TEXT_MAX, with_detail(e));
  return kOk;
}

// Reads s.last rather than the queue, so nothing is consumed; a length of 0 writes nothing and
// succeeds, and while the last status is 0 the text of status 0 is written instead of the detail.
qda_status_t serve_errorDetails(Cmd, Session &s, char *details, qda_int32_t length) {
  if (length < 0) return fail(kErrNegativeCount, "errorDetails: length %d is negative", length);
  if (length == 0) return kOk;
  copy_text(details, length, s.last.status ? s.last.detail : std::string(status_message(0)));
  return kOk;
}

qda_status_t serve_errorDetails2(Cmd, Session &s, char *details, qda_int32_t length, qda_int32_t *code) {
  if (length < 0) return fail(kErrNegativeCount, "errorDetails2: length %d is negative", length);
  *code = s.last.status;
  if (length > 0) copy_text(details, length, s.last.status ? s.last.detail : std::string(status_message(0)));
  return kOk;
}

qda_status_t serve_error_message(Cmd, qda_session_t, qda_int32_t status, char *message) {
  copy_text(message, QDA_TEXT_MAX, status_message(status));
  return kOk;
}

}  // namespace sim
