# Runs `rx4160-sim --list-commands` and compares its output with the committed list; a
# difference fails with a unified diff. Arguments: -DSERVER=<program> -DEXPECTED=<file>
# -DACTUAL=<file to write>.
execute_process(COMMAND ${SERVER} --list-commands
  OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SERVER} --list-commands failed: ${status}")
endif()
execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "The command set differs from ${EXPECTED} (diff above). If the change "
    "is meant, refresh the file: rx4160-sim --list-commands > tests/sim/command_list.txt")
endif()
