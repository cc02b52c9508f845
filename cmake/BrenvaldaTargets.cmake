# Shared target settings: warnings, and the test registration every package uses.

function(brenvalda_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    # Options structs are filled with designated initialisers that leave defaults out.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  endif()
endfunction()

# brenvalda_add_tests(NAME name SOURCES ... LIBS ... [GUI] [SHARDS n] [COST seconds]
#                     [ISOLATED test ...] [STORE_SYNC source ...])
# One GoogleTest executable per package. ctest runs it as n shards, each one process for its
# share of the tests (a process per test costs more than most tests); a test listed under
# ISOLATED needs a process of its own (it reads state that an earlier test may have set) and
# runs alone. GUI tests get the offscreen Qt platform.
# COST is about the seconds one shard takes: a parallel ctest starts the costliest first, so that
# on few cores the short tests fill the end of the run instead of one long shard running alone.
# STORE_SYNC names the sources whose tests cover the store and synchronisation: a sanitized
# build also builds them as the program <name>_store_sync, whose tests are labelled
# "store_sync", for the short sanitizer run of CI (ctest --preset asan-store-sync); the asan
# preset's full run leaves them out.
function(brenvalda_add_tests)
  cmake_parse_arguments(T "GUI" "NAME;SHARDS;COST" "SOURCES;LIBS;ISOLATED;STORE_SYNC" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  brenvalda_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # A list inside ENVIRONMENT would split on its semicolons; each variable is set on its own.
  set(tmp "BRENVALDA_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  set(platform "QT_QPA_PLATFORM=offscreen")
  # Sanitized builds: undefined behaviour and memory errors end the test with a report. Leaks
  # are checked where a test ends with nothing in flight; a GUI test ends with widgets still
  # queued for deletion and requests still waiting for the event loop it no longer runs.
  if(BRENVALDA_SANITIZE)
    set(leaks 1)
    if(T_GUI)
      set(leaks 0)
    endif()
    string(APPEND platform ";ASAN_OPTIONS=detect_leaks=${leaks}:detect_stack_use_after_return=1:check_initialization_order=1"
      ";UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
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
      TIMEOUT 600 COST ${T_COST})
  endforeach()
  if(BRENVALDA_SANITIZE AND T_STORE_SYNC)
    # A program of their own, so that CI builds only these tests (and what they link).
    set(twin ${T_NAME}_store_sync)
    set(headers ${T_SOURCES})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    add_executable(${twin} ${T_STORE_SYNC} ${headers})
    brenvalda_warnings(${twin})
    target_link_libraries(${twin} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    foreach(shard RANGE ${last})
      set(test ${T_NAME}.store_sync${shard})
      add_test(NAME ${test} COMMAND ${twin} --gtest_filter=${filter} --gtest_brief=1)
      set_tests_properties(${test} PROPERTIES LABELS store_sync
        ENVIRONMENT "${platform};${tmp};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}"
        TIMEOUT 600)
    endforeach()
  endif()
endfunction()

# brenvalda_test_targets(out name): the test program and, in sanitized builds, its store and
# sync twin, for the settings both need.
function(brenvalda_test_targets out name)
  set(targets ${name})
  if(TARGET ${name}_store_sync)
    list(APPEND targets ${name}_store_sync)
  endif()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# brenvalda_moc(target): moc for every header of the target, each header a build step of its
# own, in place of AUTOMOC. moc is given no include paths: it needs only the header itself, and
# following every include (Qt, Boost, the standard library) made one moc pass over the program
# the longest single step of a clean build. So a class with Q_OBJECT must not depend on macros
# from other headers. A header without such a class gives an empty file. Call before
# brenvalda_unity, which compiles each output in the batch of its class's source.
function(brenvalda_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # The definitions still count (QT_NO_KEYWORDS frees the names signals, slots and emit).
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(definitions "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>")
  set(outputs "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${source_dir}/${source}")
    endif()
    file(RELATIVE_PATH relative "${source_dir}" "${path}")
    get_filename_component(dir "${relative}" DIRECTORY)
    get_filename_component(name "${relative}" NAME_WE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/moc/${dir}/moc_${name}.cpp")
    # The output sits beside the class's own source in its batch when it has one.
    file(RELATIVE_PATH key "${CMAKE_SOURCE_DIR}" "${path}")
    if(EXISTS "${source_dir}/${dir}/${name}.cpp")
      string(REGEX REPLACE "\\.h$" ".cpp" key "${key}")
    endif()
    # moc writes its output also when it finds no class (an empty file).
    add_custom_command(OUTPUT "${output}"
      COMMAND Qt6::moc --no-notes "${definitions}" -f "${relative}" "${path}" -o "${output}"
      DEPENDS "${path}" Qt6::moc
      COMMENT "moc ${relative}"
      VERBATIM COMMAND_EXPAND_LISTS)
    set_source_files_properties("${output}" PROPERTIES BRENVALDA_MOC_KEY "${key}" SKIP_AUTOMOC ON)
    list(APPEND outputs "${output}")
  endforeach()
  target_sources(${target} PRIVATE ${outputs})
endfunction()

# brenvalda_own_settings(out source): the names of the properties that give one source file
# settings of its own (definitions, options, include folders, dependencies, language, no
# precompiled header); empty when it has none. A batch compiles with its target's settings
# only, so such a file cannot join one.
function(brenvalda_own_settings out source)
  set(properties COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
    OBJECT_DEPENDS SKIP_PRECOMPILE_HEADERS)
  set(configs ${CMAKE_CONFIGURATION_TYPES} ${CMAKE_BUILD_TYPE} Debug Release RelWithDebInfo MinSizeRel)
  list(REMOVE_DUPLICATES configs)
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" config)
    list(APPEND properties COMPILE_DEFINITIONS_${config})
  endforeach()
  set(found "")
  foreach(property IN LISTS properties)
    get_source_file_property(value "${source}" ${property})
    if(value)
      list(APPEND found ${property})
    endif()
  endforeach()
  # Compiled as another language than the batch's.
  get_source_file_property(language "${source}" LANGUAGE)
  if(language AND NOT language STREQUAL "CXX")
    list(APPEND found LANGUAGE)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Unity builds: a target's .cpp files are compiled in batches, each batch as one translation
# unit, which saves parsing the same Qt, Boost and GoogleTest headers again for every file.
option(BRENVALDA_UNITY "Compile the large targets in batches of sources (unity build)" ON)

# brenvalda_unity(target BATCHES n)
# A file's batch comes from a hash of its own path, so adding or removing a file never moves
# other files between batches: a clash of file-local names (anonymous namespaces, statics)
# always involves the file just added or edited. Rename the clashing name, or as a last resort
# set SKIP_UNITY_BUILD_INCLUSION on the file.
# The batch files are our own rather than CMake's: they include their sources by paths
# relative to the checkout, so the compiler cache finds them again from a clone in another
# folder (CMake's own batches name every source by its absolute path).
# A file with settings of its own (brenvalda_own_settings) is compiled on its own, as in
# CMake's unity builds: inside a batch they would be lost. Set them before this call.
function(brenvalda_unity target)
  cmake_parse_arguments(U "" "BATCHES" "" ${ARGN})
  if(NOT BRENVALDA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batches "")
  # Empty, also when called for a twin from inside the call for its program.
  math(EXPR last_batch "${U_BATCHES} - 1")
  foreach(batch RANGE ${last_batch})
    set(batch_${batch} "")
    set(moc_${batch} "")
  endforeach()
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    # The per-header moc outputs of brenvalda_moc join the batch of their class's source.
    get_source_file_property(moc_key "${source}" BRENVALDA_MOC_KEY)
    if(moc_key)
      string(MD5 hash "${moc_key}")
      string(SUBSTRING "${hash}" 0 7 hash)
      math(EXPR batch "0x${hash} % ${U_BATCHES}")
      file(RELATIVE_PATH from_unity "${CMAKE_CURRENT_BINARY_DIR}/unity" "${source}")
      list(APPEND moc_${batch} "${from_unity}")
      list(APPEND batches ${batch})
      set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY ON)
      continue()
    endif()
    # Only checked-in sources: other generated ones (resources) stay on their own.
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${source_dir}/${source}")
    endif()
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
    string(FIND "${path}/" "${CMAKE_BINARY_DIR}/" in_build)
    if(relative MATCHES "^\\.\\." OR in_build EQUAL 0)
      continue()
    endif()
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    brenvalda_own_settings(own "${source}")
    if(own)
      continue()
    endif()
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 7 hash)
    math(EXPR batch "0x${hash} % ${U_BATCHES}")
    list(APPEND batch_${batch} "${relative}")
    list(APPEND batches ${batch})
    set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  list(REMOVE_DUPLICATES batches)
  foreach(batch IN LISTS batches)
    list(SORT batch_${batch})
    set(content "/* generated by the build: one batch of ${target} */\n")
    foreach(relative IN LISTS batch_${batch})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    list(SORT moc_${batch})
    foreach(relative IN LISTS moc_${batch})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${batch}.cpp")
    # Rewritten only when its list changes, so an unchanged batch is not rebuilt.
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}")
    target_sources(${target} PRIVATE "${file}")
  endforeach()
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every batched file for a header and warns about test fixtures in anonymous
    # namespaces, which are right in a source file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # The store and sync twin of a test program: as many batches, so each of its batches holds
  # files that already share one.
  if(TARGET ${target}_store_sync)
    brenvalda_unity(${target}_store_sync BATCHES ${U_BATCHES})
  endif()
endfunction()

# brenvalda_fuzz_unoptimised(target BATCHES n SOURCES ...)
# The fuzz build optimises (-O1) the code its targets fuzz, whose speed is the fuzzing's. Sources
# that run only while a target sets up, or not at all, are compiled there without optimisation,
# still instrumented and checked, in a third of the time: they move to an object library of the
# same settings, compiled in n batches, whose objects the target keeps. Call it once the target
# has its settings, before brenvalda_unity for the target. Other builds, and a fuzz build that
# optimises nothing (BRENVALDA_FUZZ_OPTIMISE off), are left as they are.
function(brenvalda_fuzz_unoptimised target)
  cmake_parse_arguments(U "" "BATCHES" "SOURCES" ${ARGN})
  if(NOT BRENVALDA_FUZZ OR NOT BRENVALDA_FUZZ_OPTIMISE OR NOT U_SOURCES)
    return()
  endif()
  set(part ${target}_unoptimised)
  get_target_property(sources ${target} SOURCES)
  list(REMOVE_ITEM sources ${U_SOURCES})
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  add_library(${part} OBJECT ${U_SOURCES})
  foreach(property LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS PRECOMPILE_HEADERS)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${part} APPEND PROPERTY ${property} ${value})
    endif()
  endforeach()
  # After the build's -O1, so it wins.
  target_compile_options(${part} PRIVATE -O0)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${part}>)
  brenvalda_unity(${part} BATCHES ${U_BATCHES})
endfunction()

# brenvalda_add_resources(target name PREFIX p FILES ...): qt_add_resources, for every resource
# of the project. rcc writes each file's modification time into its output unless it writes the
# first format, which has none; with times, a fresh checkout misses the compiler cache for them.
function(brenvalda_add_resources target name)
  qt_add_resources(${target} ${name} ${ARGN} OPTIONS --format-version 1)
endfunction()

# The record types the program writes, scanned from its sources at every build: the header
# "record_types_written.h" of the target brenvalda_record_types, for the checks that every type
# has a write rule on the server and data in the demo company.
function(brenvalda_record_types)
  set(out_dir "${CMAKE_BINARY_DIR}/generated/record_types")
  set(out "${out_dir}/record_types_written.h")
  file(MAKE_DIRECTORY "${out_dir}")
  file(GLOB_RECURSE scanned CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/brenvalda_core/src/*.h" "${CMAKE_SOURCE_DIR}/brenvalda_core/src/*.cpp"
    "${CMAKE_SOURCE_DIR}/brenvalda_ops/services/*.h" "${CMAKE_SOURCE_DIR}/brenvalda_ops/services/*.cpp"
    "${CMAKE_SOURCE_DIR}/brenvalda_ops/ui/*.h" "${CMAKE_SOURCE_DIR}/brenvalda_ops/ui/*.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/ScanRecordTypes.cmake
    DEPENDS ${scanned} "${CMAKE_SOURCE_DIR}/cmake/ScanRecordTypes.cmake"
    COMMENT "Scanning the record types the program writes" VERBATIM)
  add_custom_target(brenvalda_record_types_scan DEPENDS "${out}")
  add_library(brenvalda_record_types INTERFACE)
  target_include_directories(brenvalda_record_types INTERFACE "${out_dir}")
  add_dependencies(brenvalda_record_types brenvalda_record_types_scan)
endfunction()

# brenvalda_fuzz_target(NAME name SOURCES ... [LIBS ...] [SEEDS dir] [MAX_LEN n])
# A libFuzzer program (the fuzz preset) and its bounded run in ctest (label "fuzz"): from the
# checked-in seeds in SEEDS (default: fuzz/corpus/<name without _fuzz> beside the caller), new
# inputs going to a folder of the build, until a set number of runs or of seconds, whichever
# comes first; a crash, a sanitizer report or a broken promise fails the test and leaves the
# input in the build folder.
set(BRENVALDA_FUZZ_RUNS 200000 CACHE STRING "Inputs of each bounded fuzzing run in ctest")
set(BRENVALDA_FUZZ_SECONDS 20 CACHE STRING "Longest bounded fuzzing run in ctest, seconds")
function(brenvalda_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SEEDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  if(NOT F_SEEDS)
    string(REGEX REPLACE "_fuzz$" "" short ${F_NAME})
    set(F_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${short})
    if(NOT EXISTS ${F_SEEDS})
      set(F_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${short})
    endif()
  endif()
  if(NOT EXISTS ${F_SEEDS})
    message(FATAL_ERROR "${F_NAME}: no seeds in ${F_SEEDS}")
  endif()
  if(NOT BRENVALDA_FUZZ)
    # Without libFuzzer the target replays its seeds and fixed changes of them, in every build;
    # the replaying main is compiled once for all of them.
    if(NOT TARGET brenvalda_fuzz_replay)
      add_library(brenvalda_fuzz_replay STATIC ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay.cpp)
      brenvalda_warnings(brenvalda_fuzz_replay)
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    brenvalda_warnings(${F_NAME})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} brenvalda_fuzz_replay)
    # FuzzedDataProvider is a header of clang's runtime package (scripts/setup.sh installs it);
    # copied alone, as clang's other headers do not read under gcc.
    file(GLOB fuzzer_headers /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
    if(fuzzer_headers)
      list(GET fuzzer_headers 0 fuzzer_header)
      file(COPY "${fuzzer_header}" DESTINATION "${CMAKE_BINARY_DIR}/fuzz_replay_include/fuzzer")
      target_include_directories(${F_NAME} SYSTEM PRIVATE "${CMAKE_BINARY_DIR}/fuzz_replay_include")
    endif()
    add_test(NAME ${F_NAME}.replay COMMAND ${F_NAME} ${F_SEEDS})
    set_tests_properties(${F_NAME}.replay PROPERTIES LABELS fuzz-replay
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  brenvalda_warnings(${F_NAME})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  if(NOT TARGET fuzz)
    add_custom_target(fuzz)
  endif()
  add_dependencies(fuzz ${F_NAME})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${F_NAME})
  add_test(NAME ${F_NAME}.corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  set_tests_properties(${F_NAME}.corpus PROPERTIES FIXTURES_SETUP ${F_NAME}_corpus LABELS fuzz)
  add_test(NAME ${F_NAME}.bounded
    COMMAND ${F_NAME} -runs=${BRENVALDA_FUZZ_RUNS} -max_total_time=${BRENVALDA_FUZZ_SECONDS} -seed=71
            -max_len=${F_MAX_LEN} -timeout=10 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-
            ${corpus} ${F_SEEDS})
  set_tests_properties(${F_NAME}.bounded PROPERTIES FIXTURES_REQUIRED ${F_NAME}_corpus LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/fuzz_leak_suppressions.txt"
    TIMEOUT 300)
endfunction()

# brenvalda_gzip(file out): file compressed as Debian packages keep documentation (best
# compression, no name or time inside); out names the result. Made while configuring, and
# again when the file changes.
function(brenvalda_gzip file out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  get_filename_component(name "${file}" NAME)
  # A file made by the build is compressed beside it; a checked-in one into the build folder.
  string(FIND "${file}" "${CMAKE_BINARY_DIR}/" in_build)
  if(in_build EQUAL 0)
    set(result "${file}.gz")
  else()
    set(result "${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/gz")
  endif()
  execute_process(COMMAND gzip -9 -n -c "${file}" OUTPUT_FILE "${result}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# brenvalda_install_man(page COMPONENT component): a manual page (section 1), compressed.
function(brenvalda_install_man page)
  cmake_parse_arguments(M "" "COMPONENT" "" ${ARGN})
  if(NOT IS_ABSOLUTE "${page}")
    set(page "${CMAKE_CURRENT_SOURCE_DIR}/${page}")
  endif()
  brenvalda_gzip("${page}" compressed)
  install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${M_COMPONENT})
endfunction()
