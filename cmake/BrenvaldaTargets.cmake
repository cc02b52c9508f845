# Shared target settings: warnings, and the test registration every package uses.

function(brenvalda_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    # Options structs are filled with designated initialisers that leave defaults out.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  endif()
endfunction()

# brenvalda_add_tests(NAME name SOURCES ... LIBS ... [GUI] [SHARDS n] [ISOLATED test ...])
# One GoogleTest executable per package. ctest runs it as n shards, each one process for its
# share of the tests (a process per test costs more than most tests); a test listed under
# ISOLATED needs a process of its own (it reads state that an earlier test may have set) and
# runs alone. GUI tests get the offscreen Qt platform.
function(brenvalda_add_tests)
  cmake_parse_arguments(T "GUI" "NAME;SHARDS" "SOURCES;LIBS;ISOLATED" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  brenvalda_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # A list inside ENVIRONMENT would split on its semicolons; each variable is set on its own.
  set(tmp "BRENVALDA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  set(platform "QT_QPA_PLATFORM=offscreen")
  set(filter "*")
  if(T_ISOLATED)
    list(JOIN T_ISOLATED ":" isolated)
    set(filter "-${isolated}")
    foreach(test IN LISTS T_ISOLATED)
      add_test(NAME ${T_NAME}.${test} COMMAND ${T_NAME} --gtest_filter=${test} --gtest_brief=1)
      set_tests_properties(${T_NAME}.${test} PROPERTIES ENVIRONMENT "${platform};${tmp}" TIMEOUT 300)
    endforeach()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${T_NAME}.shard${shard})
    add_test(NAME ${test} COMMAND ${T_NAME} --gtest_filter=${filter} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${platform};${tmp};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}"
      TIMEOUT 600)
  endforeach()
endfunction()

# Unity builds: a target's .cpp files are compiled in batches, each batch as one translation
# unit, which saves parsing the same Qt, Boost and GoogleTest headers again for every file.
option(BRENVALDA_UNITY "Compile the large targets in batches of sources (unity build)" ON)

# brenvalda_unity(target BATCHES n)
# A file's batch comes from a hash of its own path, so adding or removing a file never moves
# other files between batches: a clash of file-local names (anonymous namespaces, statics)
# always involves the file just added or edited. Rename the clashing name, or as a last resort
# set SKIP_UNITY_BUILD_INCLUSION on the file.
function(brenvalda_unity target)
  cmake_parse_arguments(U "" "BATCHES" "" ${ARGN})
  if(NOT BRENVALDA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    # Only checked-in sources: generated ones (resources, moc) stay on their own.
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
    string(FIND "${path}/" "${CMAKE_BINARY_DIR}/" in_build)
    if(relative MATCHES "^\\.\\." OR in_build EQUAL 0)
      continue()
    endif()
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 7 hash)
    math(EXPR batch "0x${hash} % ${U_BATCHES}")
    set_property(SOURCE "${source}" PROPERTY UNITY_GROUP "${target}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every batched file for a header and warns about test fixtures in anonymous
    # namespaces, which are right in a source file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
