# harness_add_foreign_tests(): one CTest test that runs a GoogleTest, Catch2
# or doctest executable under harness-run.
#
#   harness_add_foreign_tests(<target>
#     [EXTRA_ARGS <arg>...]      harness options and filters, after the executable
#     [NAME <name>]              the CTest name (default: <target>)
#     [WORKING_DIRECTORY <dir>]  where it runs (default: the current binary directory)
#   )
#
# The test runs `harness-run $<TARGET_FILE:target> <EXTRA_ARGS>` and passes
# when every selected test passed; its output is the harness's report.
function(harness_add_foreign_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;WORKING_DIRECTORY" "EXTRA_ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "harness_add_foreign_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "harness_add_foreign_tests: ${target} is not a target")
  endif()
  if(NOT TARGET harness::run)
    message(FATAL_ERROR "harness_add_foreign_tests: harness::run is not a target (find_package(harness) or add the harness first)")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  add_test(NAME ${arg_NAME}
           COMMAND $<TARGET_FILE:harness::run> $<TARGET_FILE:${target}> ${arg_EXTRA_ARGS}
           WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
  # A run that ends with status 0 but without its summary (cut short) fails.
  set_tests_properties(${arg_NAME} PROPERTIES
    PASS_REGULAR_EXPRESSION [[test result: ok\.;"type": "suite", "event": "ok";<testsuite [^>]*failures="0"]])
endfunction()
