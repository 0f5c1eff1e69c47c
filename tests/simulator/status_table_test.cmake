# The table of statuses in the simulated module's README against the one the
# build writes from driver/statuses.def (TABLE): the same lines, in the same
# order. Run as cmake -DREADME=... -DTABLE=... -P status_table_test.cmake.
file(READ ${TABLE} want)
file(READ ${README} text)
string(FIND "${text}" "| Status | Name | Text |\n" start)
if(start LESS 0)
  message(FATAL_ERROR "${README}: no table headed \"| Status | Name | Text |\"")
endif()
string(SUBSTRING "${text}" ${start} -1 text)
# The table ends at the first line that is not a table row.
string(REGEX MATCH "^(\\|[^\n]*\n)+" have "${text}")
if(NOT have STREQUAL want)
  message(FATAL_ERROR "${README}: the status table differs from driver/statuses.def; it should read:\n${want}")
endif()
