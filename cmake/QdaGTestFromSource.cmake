# A cross build has no GoogleTest library for its target: Debian's
# googletest package ships the sources (/usr/src/googletest), which are built
# here with the cross compiler. Afterwards find_package(GTest) finds the
# targets GTest::gtest and GTest::gtest_main as on the build host.
if(TARGET GTest::gtest)
  return()
endif()
set(QDA_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${QDA_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${QDA_GTEST_SOURCE_DIR} (install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${QDA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources are not ours to keep warning-free.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
# A compiler in the win32 thread model has no std::mutex, which GoogleTest's
# thread-safe parts need; the tests assert from one thread only.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <mutex>
std::mutex m;
int main() { m.lock(); m.unlock(); }"
                          QDA_HAVE_STD_MUTEX)
if(NOT QDA_HAVE_STD_MUTEX)
  target_compile_definitions(gtest PUBLIC GTEST_IS_THREADSAFE=0)
endif()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(QDA_GTEST_CONFIG_DIR ${CMAKE_BINARY_DIR}/gtest-config)
file(WRITE ${QDA_GTEST_CONFIG_DIR}/GTestConfig.cmake
     "# The targets were defined by QdaGTestFromSource.cmake.\nset(GTest_FOUND TRUE)\n")
set(GTest_DIR ${QDA_GTEST_CONFIG_DIR} CACHE PATH "GoogleTest built from source" FORCE)
