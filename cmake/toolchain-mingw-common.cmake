# What both MinGW-w64 cross builds share; the toolchain files name the
# target (CMAKE_SYSTEM_PROCESSOR, QDA_MINGW_PREFIX) and include this.
#
# Either thread model of the compiler builds the deliverables: the plain
# name is Debian's default; name a variant with e.g.
# -DCMAKE_CXX_COMPILER=<prefix>-g++-posix -DCMAKE_C_COMPILER=<prefix>-gcc-posix
# (the unit tests need the posix model's C++ threads). The generators the
# build runs come from a native build when -DQDA_HOST_TOOLS names its
# qda7720_host_tools.cmake (see the top CMakeLists.txt); without it they, like
# mksrcrom, run under wine.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER ${QDA_MINGW_PREFIX}-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${QDA_MINGW_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${QDA_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${QDA_MINGW_PREFIX}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${QDA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
