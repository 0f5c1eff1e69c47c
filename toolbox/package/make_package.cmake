# Stages and packs the Octave package (run by the octave_package target):
#   <NAME>/DESCRIPTION, COPYING, INDEX
#   <NAME>/inst/  plug-in, driver library, every .m file of the plug-in's
#                 folder (private/ included), the sample image srcrom.bin
#                 (also in share/qda7720/, romprog's default without VXIPNPPATH)
#   <NAME>/bin/   romprog, mksrcrom (pkg load adds this folder to EXEC_PATH)
#   <NAME>/doc/   README.md, romprog.md, simulator.md, examples/
file(REMOVE_RECURSE ${STAGE})
set(top ${STAGE}/${NAME})
file(MAKE_DIRECTORY ${top}/inst ${top}/bin ${top}/doc/examples)

file(COPY ${DESCRIPTION} ${PROJECT_SOURCE}/COPYING DESTINATION ${top})
file(COPY ${PLUGIN} ${DRIVER} ${BIN_DIR}/srcrom.bin DESTINATION ${top}/inst)
# Also where romprog (bin/) looks for its default image: ../share/qda7720.
file(COPY ${BIN_DIR}/srcrom.bin DESTINATION ${top}/inst/share/qda7720)
file(GLOB mfiles RELATIVE ${BIN_DIR} ${BIN_DIR}/*.m)
file(GLOB private_mfiles ${BIN_DIR}/private/*.m)
foreach(f ${mfiles})
  file(COPY ${BIN_DIR}/${f} DESTINATION ${top}/inst)
endforeach()
if(private_mfiles)
  file(COPY ${private_mfiles} DESTINATION ${top}/inst/private)
endif()
file(COPY ${ROMPROG} ${MKSRCROM} DESTINATION ${top}/bin)
configure_file(${PROJECT_SOURCE}/README.md ${top}/doc/README.md COPYONLY)
configure_file(${PROJECT_SOURCE}/romprog/README.md ${top}/doc/romprog.md COPYONLY)
configure_file(${PROJECT_SOURCE}/simulator/README.md ${top}/doc/simulator.md COPYONLY)
file(GLOB examples ${PROJECT_SOURCE}/examples/*.m)
file(COPY ${examples} DESTINATION ${top}/doc/examples)

# INDEX: the functions a user calls, by category.
set(index "qda7720 >> qda7720 VXI digitizer module\n")
string(APPEND index "Driver gateway\n qda7720\n")
string(APPEND index "Checked calls\n qda7720_call qda7720_open\n")
set(others)
foreach(f ${mfiles})
  string(REGEX REPLACE "\\.m$" "" fn ${f})
  if(NOT fn MATCHES "^(qda7720|qda7720_call|qda7720_open)$")
    list(APPEND others ${fn})
  endif()
endforeach()
if(others)
  list(JOIN others " " others)
  string(APPEND index "Commands and constants\n ${others}\n")
endif()
file(WRITE ${top}/INDEX "${index}")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${TARBALL} ${NAME}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${TARBALL}")
endif()
message(STATUS "Octave package: ${TARBALL}")
