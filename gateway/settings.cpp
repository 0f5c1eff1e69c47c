// The buffer-length settings and their defaults.
#include "settings.h"

qda_int32_t charBufLen = kDefaultCharBufLen;
qda_int32_t intBufLen = kDefaultIntBufLen;
qda_int32_t realBufLen = kDefaultRealBufLen;

void resetSettings() {
  realBufLen = kDefaultRealBufLen;
  charBufLen = kDefaultCharBufLen;
  intBufLen = kDefaultIntBufLen;
}
