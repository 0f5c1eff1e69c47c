// The hooks of the family handlers.
#include "hooks.h"

#include "qda7720_constants.h"

mxClassID rawDataClass(qda_session_t session, qda_int32_t id) {
  // Starts at zero so that the comparisons below read a defined value even when the driver query
  // writes nothing into it.
  qda_int32_t dataSize = 0;
  qda7720_getDataSize(session, id, &dataSize);
  if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_16)) return mxINT16_CLASS;
  if (dataSize == static_cast<qda_int32_t>(qda7720::DATA_SIZE_FLOAT32)) return mxSINGLE_CLASS;
  return mxINT32_CLASS;
}
