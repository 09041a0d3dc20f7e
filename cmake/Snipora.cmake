# snipora_test(<name> LABEL <subsystem> [TSAN] [SCREENSHOTS] SOURCES ... LIBS ...)
# One GoogleTest executable whose cases are registered with CTest under the
# subsystem's label, so that `ctest -L engine` runs one subsystem. TSAN also
# builds it under ThreadSanitizer (engine and platform tests always are).
# SCREENSHOTS gives it SNIPORA_SCREENSHOT_DIR, its folder in the build tree.
function(snipora_test name)
  cmake_parse_arguments(T "TSAN;SCREENSHOTS" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "snipora_test(${name}) needs a LABEL")
  endif()
  set(tsan_eligible OFF)
  if((T_LABEL STREQUAL "engine" OR T_LABEL STREQUAL "platform")
     AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "/platform/(lumshell|lumcontrols|lumraster|lumpng)")
    set(tsan_eligible ON)
  endif()
  if(T_TSAN)
    set(tsan_eligible ON)
  endif()
  if(SNIPORA_TSAN AND NOT tsan_eligible)
    return()
  endif()
  # While a tree is being worked on, a test whose sources are not written yet
  # is left out with a warning; the set-up script (and so CI) builds strictly.
  foreach(src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      if(SNIPORA_STRICT)
        message(FATAL_ERROR "snipora_test(${name}): missing ${src}")
      endif()
      message(WARNING "snipora_test(${name}): missing ${src}; test left out")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES} ${SNIPORA_TEST_ENVIRONMENT_SOURCE})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_SCREENSHOTS)
    target_compile_definitions(${name} PRIVATE SNIPORA_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  # CTest of this CMake version passes only single values through the
  # discovered tests' properties, so the environment is compiled in (above)
  # and the ThreadSanitizer build registers only the tests it runs.
  if(tsan_eligible)
    set_property(GLOBAL APPEND PROPERTY SNIPORA_TSAN_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endfunction()

set(SNIPORA_TEST_ENVIRONMENT_SOURCE ${CMAKE_BINARY_DIR}/TestEnvironment.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TestEnvironment.cpp.in ${SNIPORA_TEST_ENVIRONMENT_SOURCE} @ONLY)

# snipora_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target, built only in
# the clang fuzz build (build-fuzz/, target snipora_fuzz_targets); .ci/run runs
# each one for a fixed time.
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

# snipora_gcc12_string_warnings_off(<source>...): GCC 12 at -O3 reports
# writes, reads and overlaps inside the standard library's string and vector
# code that cannot happen (false -Wstringop-overflow, -Wstringop-overread and
# -Wrestrict, from its inlining). The sources where they arise get those
# three off, for that compiler only.
function(snipora_gcc12_string_warnings_off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS
      -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

# snipora_add_subfolders(): adds every subfolder of the current folder. A
# subfolder without a CMakeLists.txt fails the configuration (every folder of
# the program builds), unless it is a tests/ or fuzz/ folder whose sources the
# folder itself builds.
function(snipora_add_subfolders)
  file(GLOB subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub IN LISTS subs)
    get_filename_component(name ${sub} NAME)
    if(NOT IS_DIRECTORY ${sub})
      continue()
    endif()
    if(NOT EXISTS ${sub}/CMakeLists.txt)
      if(name STREQUAL "tests" OR name STREQUAL "fuzz")
        continue()
      endif()
      message(FATAL_ERROR "${sub} has no CMakeLists.txt: every folder of the program builds")
    endif()
    add_subdirectory(${sub})
  endforeach()
endfunction()
