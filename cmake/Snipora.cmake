# snipora_test(<name> LABEL <subsystem> SOURCES ... LIBS ... [ENV ...])
# One GoogleTest executable whose cases are registered with CTest under the
# subsystem's label, so that `ctest -L engine` runs one subsystem.
function(snipora_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "snipora_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(env "SNIPORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${T_ENV})
  if(T_LABEL STREQUAL "gui" OR T_LABEL STREQUAL "app" OR T_LABEL STREQUAL "mainwindow")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()

# snipora_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target, built only in
# the clang fuzz build; .ci/run runs each one for a fixed time.
function(snipora_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SNIPORA_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY SNIPORA_FUZZ_TARGETS ${name})
endfunction()

# snipora_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(snipora_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SNIPORA_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
