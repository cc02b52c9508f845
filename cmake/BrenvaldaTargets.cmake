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
