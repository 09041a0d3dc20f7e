# Document benchmarks: opening a plain loop as a whole process beside a peer
# detector, and the sample operations and rate converter beside two peer
# converters (libsamplerate, soxr; used by the benchmark only).
if(SNIPORA_BENCH)
  add_executable(document_open_tool ${CMAKE_CURRENT_SOURCE_DIR}/document_open_tool.cpp)
  target_link_libraries(document_open_tool PRIVATE
    snipora_document snipora_document_soundfiles snipora_corvane_sound lum_shell_fake lum_audioport snipora_app_core)
endif()
snipora_bench(document_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_bench.cpp
  LIBS snipora_corvane_sound snipora_engine snipora_app_core)
if(TARGET document_bench)
  add_dependencies(document_bench document_open_tool)
  target_compile_definitions(document_bench PRIVATE SNIPORA_DOCUMENT_OPEN_TOOL="$<TARGET_FILE:document_open_tool>")
endif()
snipora_bench(document_sample_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_sample_bench.cpp
  LIBS snipora_document lum_shell_fake lum_audioport snipora_app_core samplerate soxr)
