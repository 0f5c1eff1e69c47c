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
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(QDA_GTEST_CONFIG_DIR ${CMAKE_BINARY_DIR}/gtest-config)
file(WRITE ${QDA_GTEST_CONFIG_DIR}/GTestConfig.cmake
     "# The targets were defined by QdaGTestFromSource.cmake.\nset(GTest_FOUND TRUE)\n")
set(GTest_DIR ${QDA_GTEST_CONFIG_DIR} CACHE PATH "GoogleTest built from source" FORCE)
