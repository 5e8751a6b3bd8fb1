# Install rules: the headers, every module library, harness::harness and
# harness::main as an exported CMake package, and pkg-config files.
include(CMakePackageConfigHelpers)

get_property(harness_modules GLOBAL PROPERTY HARNESS_MODULE_TARGETS)
set(harness_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/harness)

install(TARGETS harness harness_main harness-run ${harness_modules}
        EXPORT harness-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every header, so whatever harness/harness.hpp reaches comes along.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/harness/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/harness
        FILES_MATCHING PATTERN "*.hpp")
# The framework layers (harness::gtest and the like) and their include/
# folders, whose .h files the pattern above leaves out.
get_property(harness_layers GLOBAL PROPERTY HARNESS_LAYERS)
foreach(layer IN LISTS harness_layers)
  install(TARGETS harness_${layer} harness_${layer}_main EXPORT harness-targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/harness/${layer}_layer/include/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/harness/${layer}_layer/include)
endforeach()
install(EXPORT harness-targets NAMESPACE harness:: DESTINATION ${harness_cmake_dir})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/harness-config.cmake.in
                              ${PROJECT_BINARY_DIR}/harness-config.cmake
                              INSTALL_DESTINATION ${harness_cmake_dir})
# 0.x: a new minor version may break users.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/harness-config-version.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/harness-config.cmake
              ${PROJECT_BINARY_DIR}/harness-config-version.cmake
              ${PROJECT_SOURCE_DIR}/cmake/HarnessDiscoverTests.cmake
              ${PROJECT_SOURCE_DIR}/cmake/HarnessAddTests.cmake
              ${PROJECT_SOURCE_DIR}/cmake/HarnessForeignTests.cmake
        DESTINATION ${harness_cmake_dir})

# pkg-config: static libraries, so every module is named, each before the
# modules it uses (README: dependencies point one way).
set(harness_link_order foreign_run entry check console execution formatters selection cli term bench model foreign
                       platform support)
set(harness_pc_libs "")
foreach(module IN LISTS harness_link_order)
  string(APPEND harness_pc_libs " -lharness_${module}")
endforeach()
list(TRANSFORM harness_link_order PREPEND harness_ OUTPUT_VARIABLE ordered)
list(SORT ordered)
list(SORT harness_modules)
if(NOT ordered STREQUAL harness_modules)
  message(FATAL_ERROR "harness_link_order in ${CMAKE_CURRENT_LIST_FILE} must name every module: ${harness_modules}")
endif()
# Relocatable: the prefix is found from where the .pc file lies.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(harness_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(harness_pc_prefix "\${pcfiledir}/${up}")
endif()
foreach(pc IN ITEMS harness harness-main)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
