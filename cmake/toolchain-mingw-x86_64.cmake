# Cross build for 64-bit Windows with Debian's MinGW-w64 (x86_64-w64-mingw32);
# see toolchain-mingw-common.cmake for the compiler variants.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QDA_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
