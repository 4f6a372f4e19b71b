# Helpers shared by every folder.

# qmv_add_test(NAME name SOURCES ... [ALONE ...] LIBS ... [QT])
# A GoogleTest executable; every case becomes a CTest test. QT: use the
# offscreen Qt test main (QApplication, temporary XDG folders) instead of gtest_main.
# The SOURCES are compiled as one unit; ALONE sources, whose file-local names
# clash with another source's, on their own.
function(qmv_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${T_ALONE})
  if(T_ALONE)
    set_source_files_properties(${T_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qmv_plat_testing_qt GTest::gtest GTest::gmock)
    qmv_use_pch(${T_NAME})
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qmv_plat_testing GTest::gtest GTest::gmock)
  endif()
  # One translation unit per test executable: gtest and Qt headers are read once.
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_compile_definitions(${T_NAME} PRIVATE QMV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QMV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The tests' own code is optimised for compiling (a third faster than -O2); the
  # libraries it tests keep the build's optimisation.
  target_compile_options(${T_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  math(EXPR T_TIMEOUT "300 * ${QMV_TIME_FACTOR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QMV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QMV_BINARY_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${T_TIMEOUT})
endfunction()

# qmv_add_fuzz(NAME name SOURCE file LIBS ...)
# With QMV_FUZZ: a libFuzzer binary. Otherwise: the same target linked into a
# driver that replays every file of its seed folder, run as a test. The seeds
# of a target are in fuzz/corpus/<name>, for the replay and for scripts/run-fuzz.
function(qmv_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  set(F_CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  file(GLOB seeds ${F_CORPUS}/*)
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${F_NAME} has no seeds in ${F_CORPUS}")
  endif()
  add_executable(${F_NAME} ${F_SOURCE})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(QMV_FUZZ)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${F_NAME} PRIVATE qmv_fuzz_replay)
    add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME} ${F_CORPUS})
    set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# qmv_program(target folder): puts an executable into bin/<folder>, its program folder.
function(qmv_program target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/${folder})
endfunction()
