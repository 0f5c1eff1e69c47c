// What a family's row cannot say and its handler calls by name: the hooks
// named in the handling lists of commands.def.
#ifndef QDA7720_HOOKS_H
#define QDA7720_HOOKS_H

#include "mex.h"
#include "qda7720.h"

// The class of readRawData's column: asks the driver for the channel's data
// size (int16 for DATA_SIZE_16, single for DATA_SIZE_FLOAT32, int32 for any
// other). The query's status is not examined: without an answer the class
// stays int32.
mxClassID rawDataClass(qda_session_t session, qda_int32_t id);

#endif
