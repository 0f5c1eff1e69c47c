# Cross build for 32-bit Windows with Debian's MinGW-w64 (i686-w64-mingw32);
# see toolchain-mingw-common.cmake for the compiler variants.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QDA_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
