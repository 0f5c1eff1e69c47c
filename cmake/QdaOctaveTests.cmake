# The Octave suites (tests/octave, tests/toolbox): octave-cli, or the reason
# they are skipped, and one CTest test per file of Octave test blocks.
#
#   qda_find_octave_cli(<what>)   sets OCTAVE_CLI, or warns that <what> is
#                                 skipped and leaves it false
#   qda_octave_test_blocks(<name> [<folder>...])
#       the test octave.<name>: octave-cli runs the test blocks of <name>.m,
#       found on the plug-in's folder and the folders given, against the
#       simulated module. It passes when all its blocks do, and there is at
#       least one. A rack of its own, with no state left from elsewhere.

function(qda_find_octave_cli what)
  find_program(OCTAVE_CLI octave-cli)
  if(NOT OCTAVE_CLI OR NOT QDA_HAVE_OCTAVE)
    message(WARNING "octave-cli or the Octave plug-in missing: ${what} skipped")
    set(OCTAVE_CLI FALSE PARENT_SCOPE)
  endif()
endfunction()

function(qda_octave_test_blocks name)
  set(path "addpath('${QDA_BIN_DIR}');")
  foreach(folder IN LISTS ARGN)
    string(APPEND path " addpath('${folder}');")
  endforeach()
  add_test(NAME octave.${name}
           COMMAND ${OCTAVE_CLI} --no-gui --norc --no-history --no-window-system --eval
                   "${path} [n, total] = test('${name}', 'quiet', stdout); exit(double(n != total || total == 0));")
  set_tests_properties(octave.${name} PROPERTIES LABELS octave
    ENVIRONMENT "QDA7720_SIM_CONFIG=;QDA7720_SIM_STATE="
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
