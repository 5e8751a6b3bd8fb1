# Run after each build of a target given to harness_discover_tests(): lists
# the executable's tests and writes the CTest file that adds one test each.
# Input: -DHARNESS_PARAMS_FILE=<file written by harness_discover_tests>.
cmake_minimum_required(VERSION 3.25)

include("${HARNESS_PARAMS_FILE}")
include("${CMAKE_CURRENT_LIST_DIR}/HarnessDiscoverTests.cmake")

# Characters that CMake's list handling would reinterpret travel as the
# control bytes 1 to 4 while lines are split (a name holding those bytes
# would come out changed).
string(ASCII 1 semicolon_code)
string(ASCII 2 open_code)
string(ASCII 3 close_code)
string(ASCII 4 backslash_code)

# The names of `<exe> --list --format terse <args>`, one per list element,
# with the special characters encoded.
function(harness_list out)
  execute_process(COMMAND ${HARNESS_EXECUTOR} "${HARNESS_EXECUTABLE}" --list --format terse ${ARGN}
                  WORKING_DIRECTORY "${HARNESS_WORKING_DIRECTORY}"
                  TIMEOUT ${HARNESS_DISCOVERY_TIMEOUT}
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "harness_discover_tests: listing the tests of ${HARNESS_TARGET} failed "
                        "(${HARNESS_EXECUTABLE} --list --format terse ${ARGN}: ${status})\n${output}${errors}")
  endif()
  string(REPLACE "\\" "${backslash_code}" output "${output}")
  string(REPLACE ";" "${semicolon_code}" output "${output}")
  string(REPLACE "[" "${open_code}" output "${output}")
  string(REPLACE "]" "${close_code}" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(names "")
  foreach(line IN LISTS lines)
    # Every line is "<name>: test" or "<name>: benchmark"; the kind is last,
    # so a name holding ": " stays whole.
    if(line MATCHES "^(.+): (test|benchmark)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "harness_discover_tests: unexpected listing line of ${HARNESS_TARGET}: ${line}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(harness_decode out encoded)
  string(REPLACE "${backslash_code}" "\\" text "${encoded}")
  string(REPLACE "${semicolon_code}" ";" text "${text}")
  string(REPLACE "${open_code}" "[" text "${text}")
  string(REPLACE "${close_code}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

harness_list(all_names)
# The terse listing does not say which tests are ignored: a second listing
# of just those does.
harness_list(ignored_names --ignored)
foreach(encoded IN LISTS ignored_names)
  string(MD5 key "${encoded}")
  set(ignored_${key} TRUE)
endforeach()

set(quoted_args "")
foreach(arg IN LISTS HARNESS_EXECUTOR)
  _harness_bracket(quoted "${arg}")
  string(APPEND quoted_args " ${quoted}")
endforeach()
_harness_bracket(quoted "${HARNESS_EXECUTABLE}")
string(APPEND quoted_args " ${quoted}")
foreach(arg IN LISTS HARNESS_EXTRA_ARGS)
  _harness_bracket(quoted "${arg}")
  string(APPEND quoted_args " ${quoted}")
endforeach()
string(APPEND quoted_args " --exact --")

# A run that ends early with status 0 (a test calling _exit(0)) reports
# nothing, and CTest would count it as passed: a test passes only when its
# run reports success, in whichever format EXTRA_ARGS chose (pretty and
# terse, JSON, JUnit). CTest then ignores the exit status, but a failed run
# reports failure. CTest adds up PASS_REGULAR_EXPRESSION settings instead of
# replacing them, so a caller's own pattern (even an empty one) takes the
# place of this one only when this one is left out.
# A test that skips itself at run time (HARNESS_SKIP) is reported as the
# run's one ignored test with nothing failed; CTest counts it as skipped,
# which it decides before the pass and fail patterns. The counts are matched
# with `.` for the `;` that would split the pattern list.
# A test renamed since the listing selects nothing: HARNESS_NO_TESTS=error
# makes that run fail, and its message fails the test whatever the summary
# said before it.
set(guard TRUE)
set(fail_guard TRUE)
set(environment_guard TRUE)
set(skip_guard TRUE)
set(index 0)
list(LENGTH HARNESS_PROPERTIES count)
while(index LESS count)
  list(GET HARNESS_PROPERTIES ${index} property)
  if(property STREQUAL "PASS_REGULAR_EXPRESSION")
    set(guard FALSE)
  elseif(property STREQUAL "FAIL_REGULAR_EXPRESSION")
    set(fail_guard FALSE)
  elseif(property STREQUAL "ENVIRONMENT_MODIFICATION")
    set(environment_guard FALSE)
  elseif(property STREQUAL "SKIP_REGULAR_EXPRESSION")
    set(skip_guard FALSE)
  endif()
  math(EXPR index "${index} + 2")
endwhile()
set(quoted_properties "")
if(guard)
  _harness_bracket(quoted_guard [[test result: ok\.;"type": "suite", "event": "ok";<testsuite [^>]*failures="0"]])
  set(quoted_properties " PASS_REGULAR_EXPRESSION ${quoted_guard}")
endif()
if(fail_guard)
  _harness_bracket(quoted_guard [[\(HARNESS_NO_TESTS=error\)]])
  string(APPEND quoted_properties " FAIL_REGULAR_EXPRESSION ${quoted_guard}")
endif()
if(skip_guard)
  _harness_bracket(quoted_guard [[test result: ok\. 0 passed. 0 failed. 1 ignored;"type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 1,;<testsuite [^>]*failures="0" tests="1" skipped="1"]])
  string(APPEND quoted_properties " SKIP_REGULAR_EXPRESSION ${quoted_guard}")
endif()
if(environment_guard)
  string(APPEND quoted_properties " ENVIRONMENT_MODIFICATION [[HARNESS_NO_TESTS=set:error]]")
endif()
foreach(item IN LISTS HARNESS_PROPERTIES)
  _harness_bracket(quoted "${item}")
  string(APPEND quoted_properties " ${quoted}")
endforeach()
_harness_bracket(quoted_dir "${HARNESS_WORKING_DIRECTORY}")

set(script "")
foreach(encoded IN LISTS all_names)
  harness_decode(name "${encoded}")
  _harness_bracket(quoted_name "${name}")
  _harness_bracket(quoted_test "${HARNESS_TEST_PREFIX}${name}${HARNESS_TEST_SUFFIX}")
  string(APPEND script "add_test(${quoted_test}${quoted_args} ${quoted_name})\n")
  string(APPEND script "set_tests_properties(${quoted_test} PROPERTIES WORKING_DIRECTORY ${quoted_dir}")
  string(MD5 key "${encoded}")
  if(ignored_${key})
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script "${quoted_properties})\n")
endforeach()
file(WRITE "${HARNESS_CTEST_FILE}" "${script}")
