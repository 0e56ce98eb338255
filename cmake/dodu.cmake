# dodu_library(NAME SOURCES ... DEPS ...)
#   A subsystem library: public headers under src/<name>/, private ones under
#   src/<name>/internal/. Include paths are "<subsystem>/<header>.h".
function(dodu_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(dodu_${name} STATIC ${ARG_SOURCES})
  target_include_directories(dodu_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(dodu_${name} PUBLIC ${ARG_DEPS})
  dodu_precompiled_headers(dodu_${name} dodu_platform)
  if(DODU_UNITY_BUILD)
    set_target_properties(dodu_${name} PROPERTIES UNITY_BUILD ON
                                                  UNITY_BUILD_BATCH_SIZE ${DODU_UNITY_LIB_BATCH})
  endif()
endfunction()

# dodu_precompiled_headers(TARGET FIRST)
#   With DODU_PCH, the standard headers most files include, and the most used
#   of our own (status, decimal, tables, the toolkit), are parsed once, for
#   the target FIRST, and that precompiled header serves every target built with
#   the same flags (the libraries share one, the test binaries another). Parsing
#   them was about a third of a file's compile time. The .gch is not the same
#   twice, so a compiler cache shared between checkouts misses after it is
#   rebuilt: a developer whose builds come from the cache sets DODU_PCH=OFF.
set(DODU_PCH_HEADERS
  <algorithm> <array> <chrono> <cstdint> <cstdio> <functional> <map> <memory>
  <optional> <set> <span> <string> <string_view> <utility> <variant> <vector>
  [["platform/status.h"]] [["platform/env.h"]] [["core/decimal.h"]] [["core/codepage.h"]]
  [["core/variables.h"]] [["store/table.h"]] [["store/opener.h"]] [["store/work_areas.h"]]
  [["screen/toolkit.h"]] [["screen/message_box.h"]])
function(dodu_precompiled_headers target first)
  if(NOT DODU_PCH)
    return()
  endif()
  if(target STREQUAL first)
    target_precompile_headers(${target} PRIVATE ${DODU_PCH_HEADERS} ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${first})
  endif()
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

# The precompiled header of the test binaries, built once with their flags.
function(dodu_test_pch)
  if(DODU_PCH AND NOT TARGET dodu_test_pch)
    if(NOT EXISTS ${CMAKE_BINARY_DIR}/dodu_test_pch.cc)
      file(WRITE ${CMAKE_BINARY_DIR}/dodu_test_pch.cc "")
    endif()
    add_library(dodu_test_pch OBJECT ${CMAKE_BINARY_DIR}/dodu_test_pch.cc)
    target_include_directories(dodu_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(dodu_test_pch PRIVATE GTest::gtest GTest::gmock)
    dodu_fast_test_build(dodu_test_pch)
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
  dodu_precompiled_headers(${target} dodu_test_pch <gtest/gtest.h> <gmock/gmock.h>)
  if(DODU_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                               UNITY_BUILD_BATCH_SIZE ${DODU_UNITY_BATCH})
  endif()
endfunction()

# dodu_test(SUBSYSTEM [COST n] SOURCES ... DEPS ...)
#   One GoogleTest binary per subsystem, tests/<subsystem>/<subsystem>_test.
#   COST: how long its tests take beside the others'. ctest starts the costly
#   ones first, so that a long test of the real program does not start last
#   and keep the run waiting (a fresh build has no timings of earlier runs).
function(dodu_test name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  dodu_test_paths()
  dodu_test_pch()
  add_executable(${name}_test ${ARG_SOURCES})
  target_include_directories(${name}_test PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  dodu_fast_test_build(${name}_test)
  target_link_libraries(${name}_test PRIVATE ${ARG_DEPS} dodu_test_paths
    GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "DODU_TEST=1" COST ${ARG_COST})
endfunction()
