# Compiles SOURCE with COMPILER and FLAGS, expecting exactly one error, and
# that one naming harness-run: the layer's message for what it leaves out.
execute_process(COMMAND ${COMPILER} ${FLAGS} ${SOURCE} RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE out)
string(REGEX MATCHALL "error:" found "${errors}")
list(LENGTH found count)
if(status EQUAL 0 OR NOT count EQUAL 1 OR NOT errors MATCHES "not supported when Catch2 tests build against the harness; run the Catch2 build under harness-run")
  message(FATAL_ERROR "expected one error naming harness-run, got status ${status} and ${count} errors:\n${errors}")
endif()
