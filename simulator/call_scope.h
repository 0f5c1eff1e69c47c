// What every entry point does around its family implementation: take the
// driver lock, apply the configured faults, and keep the outcome for
// error_query and errorDetails.
#ifndef QDA_SIM_CALL_SCOPE_H
#define QDA_SIM_CALL_SCOPE_H

#include "platform.h"
#include "families.h"
#include "rack.h"

namespace sim {

class CallScope {
 public:
  CallScope(Cmd cmd, uint32_t session, int32_t channel);
  CallScope(const CallScope &) = delete;
  CallScope &operator=(const CallScope &) = delete;

  bool intercepted() const { return intercepted_; }
  qda_status_t status() const { return status_; }
  bool writes_group_id() const { return writes_group_id_; }
  int32_t group_id() const { return group_id_; }
  qda_status_t finish(qda_status_t status);

 private:
  DriverLockHold lock_;
  Cmd cmd_;
  uint32_t session_;
  bool intercepted_ = false;
  qda_status_t status_ = 0;
  bool writes_group_id_ = false;
  int32_t group_id_ = 0;
};

// Called from an entry point's catch handler: the status of a call that an
// exception ended (ERR_OUT_OF_MEMORY for a failed allocation, ERR_INTERNAL
// for anything else), recorded like any other failure. Never throws.
qda_status_t abandoned_call(Cmd cmd, uint32_t session) noexcept;

}  // namespace sim

#endif
