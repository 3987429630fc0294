# Pipes a command file through the numbers tool and compares its output
# with the expected lines. EMULATOR runs a WebAssembly build of the tool.
execute_process(COMMAND ${EMULATOR} ${TOOL} INPUT_FILE ${COMMANDS} OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ended with ${status}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${output}")
endif()
