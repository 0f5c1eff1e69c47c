# Writes the module-definition file of the Windows MEX test host: every
# function that mex.h declares, and the two entry points of the test
# program. The error functions are served by versions that end the call
# without a C++ exception (see mexhost_windows.cpp).
#   cmake -DMEX_H=.../mex.h -DOUT=mexhost.def -P mkmexdef.cmake
file(READ ${MEX_H} text)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(" calls "${text}")
set(names "")
foreach(call IN LISTS calls)
  string(REGEX REPLACE "[ \t]*\\($" "" name "${call}")
  if(name MATCHES "^mx[A-Z]|^mex[A-Z]")
    list(APPEND names ${name})
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
set(def "; Generated from mex.h by mkmexdef.cmake. Do not edit.\nLIBRARY mexhost.dll\nEXPORTS\n")
foreach(name IN LISTS names)
  if(name MATCHES "^mexErrMsg")
    string(APPEND def "    ${name} = qda_mexhost_${name}\n")
  else()
    string(APPEND def "    ${name}\n")
  endif()
endforeach()
string(APPEND def "    qda_mexhost_load\n    qda_mexhost_call\n")
file(WRITE ${OUT}.new "${def}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
file(REMOVE ${OUT}.new)
