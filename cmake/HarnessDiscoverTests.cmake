# harness_discover_tests(): one CTest test per test of a harness executable,
# found after each build by listing the executable.
#
#   harness_discover_tests(<target>
#     [EXTRA_ARGS <arg>...]          added to every test's command line
#     [WORKING_DIRECTORY <dir>]      where the tests run (default: the
#                                    current binary directory)
#     [TEST_PREFIX <text>]           put before every CTest name
#     [TEST_SUFFIX <text>]           put after every CTest name
#     [PROPERTIES <name> <value>...] set on every discovered test
#     [DISCOVERY_TIMEOUT <seconds>]  limit for each listing (default 5)
#   )
#
# Each test runs as `<exe> <EXTRA_ARGS> --exact -- <name>` and passes only
# when the run reports success (PASS_REGULAR_EXPRESSION on its summary, so
# that a run cut short with status 0 fails); a PASS_REGULAR_EXPRESSION in
# PROPERTIES, even an empty one, replaces that. Ignored tests are
# added with the DISABLED property. Names may hold spaces, quotes,
# semicolons, brackets, `#`, `$` and backslashes, but no line feed. When the
# executable has not been built yet, ctest shows a single failing test
# <target>_NOT_BUILT.

# A bracket argument that holds `text` unchanged, whatever it contains.
function(_harness_bracket out text)
  set(level "")
  # The closing bracket follows the text: a final "]" of it counts too.
  while("${text}]" MATCHES "\\]${level}\\]")
    string(APPEND level "=")
  endwhile()
  set(${out} "[${level}[${text}]${level}]" PARENT_SCOPE)
endfunction()

function(harness_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;DISCOVERY_TIMEOUT"
                        "EXTRA_ARGS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "harness_discover_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "harness_discover_tests: ${target} is not a target")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 5)
  endif()

  # Several calls for one target get files of their own.
  get_property(calls TARGET ${target} PROPERTY HARNESS_DISCOVERY_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY HARNESS_DISCOVERY_CALLS ${calls})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_harness_${calls}")

  # Multi-config generators keep one test file per configuration.
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(ctest_file "${base}_tests-$<CONFIG>.cmake")
    set(ctest_file_at_test_time "${base}_tests-\${CTEST_CONFIGURATION_TYPE}.cmake")
  else()
    set(ctest_file "${base}_tests.cmake")
    set(ctest_file_at_test_time "${ctest_file}")
  endif()

  # The arguments travel in a generated file, as bracket arguments, so that
  # no character of them is reinterpreted on the way.
  set(params "")
  foreach(name IN ITEMS TARGET EXECUTABLE EXECUTOR WORKING_DIRECTORY TEST_PREFIX TEST_SUFFIX DISCOVERY_TIMEOUT
                        CTEST_FILE)
    set(value_${name} "")
  endforeach()
  set(value_TARGET "${target}")
  set(value_EXECUTABLE "$<TARGET_FILE:${target}>")
  set(value_EXECUTOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(value_WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
  set(value_TEST_PREFIX "${arg_TEST_PREFIX}")
  set(value_TEST_SUFFIX "${arg_TEST_SUFFIX}")
  set(value_DISCOVERY_TIMEOUT "${arg_DISCOVERY_TIMEOUT}")
  set(value_CTEST_FILE "${ctest_file}")
  foreach(name IN ITEMS TARGET EXECUTABLE EXECUTOR WORKING_DIRECTORY TEST_PREFIX TEST_SUFFIX DISCOVERY_TIMEOUT
                        CTEST_FILE)
    _harness_bracket(quoted "${value_${name}}")
    string(APPEND params "set(HARNESS_${name} ${quoted})\n")
  endforeach()
  foreach(list_name IN ITEMS EXTRA_ARGS PROPERTIES)
    string(APPEND params "set(HARNESS_${list_name})\n")
    foreach(item IN LISTS arg_${list_name})
      # A value that is itself a list (ENVIRONMENT "A=1;B=2") stays one
      # element of the list it is appended to.
      string(REPLACE ";" "\\;" item "${item}")
      _harness_bracket(quoted "${item}")
      string(APPEND params "list(APPEND HARNESS_${list_name} ${quoted})\n")
    endforeach()
  endforeach()
  set(params_file "${base}_params-$<CONFIG>.cmake")
  file(GENERATE OUTPUT "${params_file}" CONTENT "${params}")

  add_custom_command(TARGET ${target} POST_BUILD
                     BYPRODUCTS "${ctest_file}"
                     COMMAND "${CMAKE_COMMAND}" "-DHARNESS_PARAMS_FILE=${params_file}"
                             -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HarnessAddTests.cmake"
                     VERBATIM)

  _harness_bracket(quoted_file "${ctest_file_at_test_time}")
  if(multi_config)
    # The configuration is only known when ctest runs: no brackets there.
    set(quoted_file "\"${ctest_file_at_test_time}\"")
  endif()
  _harness_bracket(quoted_missing "${target}_NOT_BUILT")
  file(WRITE "${base}_include.cmake"
       "if(EXISTS ${quoted_file})\n"
       "  include(${quoted_file})\n"
       "else()\n"
       "  add_test(${quoted_missing} ${quoted_missing})\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
