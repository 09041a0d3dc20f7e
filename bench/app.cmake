# The real program's start-up and shut-down, each iteration a whole process.
if(SNIPORA_BENCH AND TARGET snipora)
  snipora_bench(app_startup_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_startup_bench.cpp
    LIBS snipora_app_core)
  target_compile_definitions(app_startup_bench PRIVATE SNIPORA_PROGRAM_PATH="$<TARGET_FILE:snipora>")
  target_include_directories(app_startup_bench PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(app_startup_bench snipora)
endif()
