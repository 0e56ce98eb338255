# dodu_library(NAME SOURCES ... DEPS ...)
#   A subsystem library: public headers under src/<name>/, private ones under
#   src/<name>/internal/. Include paths are "<subsystem>/<header>.h".
function(dodu_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(dodu_${name} STATIC ${ARG_SOURCES})
  target_include_directories(dodu_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(dodu_${name} PUBLIC ${ARG_DEPS})
endfunction()

# The source and shared folders the tests read, compiled into one small
# library so that no other test object carries the checkout's path (the
# objects of two checkouts are then the same, and a compiler cache serves both).
function(dodu_test_paths)
  if(NOT TARGET dodu_test_paths)
    add_library(dodu_test_paths STATIC ${CMAKE_SOURCE_DIR}/tests/test_paths.cc)
    target_compile_definitions(dodu_test_paths PRIVATE
      DODU_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      DODU_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  endif()
endfunction()

# dodu_fast_test_build(TARGET)
#   The test sources are compiled for a short build, not for speed: without
#   optimisation and with line tables only (enough for a backtrace), and, with
#   DODU_UNITY_BUILD, several test files to one compilation, so that GoogleTest
#   and the standard headers are read once per batch instead of once per file.
#   The libraries under test keep the product's flags.
function(dodu_fast_test_build target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  if(DODU_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                               UNITY_BUILD_BATCH_SIZE ${DODU_UNITY_BATCH})
  endif()
endfunction()

# dodu_test(SUBSYSTEM SOURCES ... DEPS ...)
#   One GoogleTest binary per subsystem, tests/<subsystem>/<subsystem>_test.
function(dodu_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  dodu_test_paths()
  add_executable(${name}_test ${ARG_SOURCES})
  target_include_directories(${name}_test PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  dodu_fast_test_build(${name}_test)
  target_link_libraries(${name}_test PRIVATE ${ARG_DEPS} dodu_test_paths
    GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "DODU_TEST=1")
endfunction()
