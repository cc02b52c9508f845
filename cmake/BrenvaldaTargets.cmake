# Shared target settings: warnings, and the test registration every package uses.

function(brenvalda_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    # Options structs are filled with designated initialisers that leave defaults out.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  endif()
endfunction()

# brenvalda_add_tests(NAME name SOURCES ... LIBS ... [GUI])
# One GoogleTest executable per package; tests are discovered when ctest runs, so the
# build never executes test binaries. GUI tests get the offscreen Qt platform.
function(brenvalda_add_tests)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  brenvalda_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set(env "QT_QPA_PLATFORM=offscreen;BRENVALDA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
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
