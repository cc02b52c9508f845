# ctest: configures the unity_batches fixture in a fresh copy under WORK (its sources are
# written beside its CMakeLists.txt, as batches take only the files of the source tree).
file(REMOVE_RECURSE "${WORK}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/unity_batches/CMakeLists.txt" DESTINATION "${WORK}/src")
get_filename_component(cmake_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
          "-DBRENVALDA_CMAKE_DIR=${cmake_dir}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}\n${err}")
endif()
message("${out}")
