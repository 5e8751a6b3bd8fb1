# harness_layer(<fw> MAIN <source> SOURCES <sources...>): a framework layer,
# harness::<fw> (the framework's headers under include/ and a small runtime
# library) and harness::<fw>_main (the main() the framework would bring).
# The layers ask for C++17 only, not harness::harness's C++20: suites
# written for the frameworks are often C++17, and the layer's headers
# compile as C++17, so a suite keeps the language level it asks for.
# cmake/harness_install.cmake installs every layer listed in
# HARNESS_LAYERS.
function(harness_layer fw)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES" ${ARGN})
  set(target harness_${fw})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/harness/${fw}_layer/include>)
  target_link_libraries(${target} PUBLIC harness_entry)
  target_compile_features(${target} INTERFACE cxx_std_17)
  harness_warnings(${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${fw})
  add_library(harness::${fw} ALIAS ${target})

  add_library(${target}_main STATIC ${ARG_MAIN})
  target_link_libraries(${target}_main PUBLIC ${target})
  harness_warnings(${target}_main)
  set_target_properties(${target}_main PROPERTIES EXPORT_NAME ${fw}_main)
  add_library(harness::${fw}_main ALIAS ${target}_main)

  set_property(GLOBAL APPEND PROPERTY HARNESS_LAYERS ${fw})
endfunction()
