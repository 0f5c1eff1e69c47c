#include "measure.h"
#include "status.h"
namespace sim {
qda_status_t meas_action(Session &, Cmd cmd, int32_t, int32_t) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t meas_get_int(Session &, Cmd cmd, int32_t, int32_t *) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t meas_get_real(Session &, Cmd cmd, int32_t, double *) { return fail(kErrNotSupported, "%s", cmd_name(cmd)); }
qda_status_t meas_auto_range(Session &, int32_t, double) { return fail(kErrNotSupported, "autoRange"); }
qda_status_t meas_current_value(Session &, int32_t, int32_t, double *) { return fail(kErrNotSupported, "getCurrentValue"); }
}
