// The buffer-length settings: static, kept from call to call while the host
// keeps the plug-in loaded, changed only through the dash options.
#ifndef QDA7720_SETTINGS_H
#define QDA7720_SETTINGS_H

#include "qda7720.h"

constexpr qda_int32_t kDefaultCharBufLen = 256;
constexpr qda_int32_t kDefaultIntBufLen = 256;
constexpr qda_int32_t kDefaultRealBufLen = 1024;
extern qda_int32_t charBufLen;  // bytes of a fixed text buffer, terminator included
extern qda_int32_t intBufLen;   // rows of the checkOverloads lists
extern qda_int32_t realBufLen;  // rows of the arrayReadChan column

void resetSettings();

#endif
