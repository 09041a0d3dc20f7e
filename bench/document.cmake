# Document benchmarks: the tool that opens a loop as the program does (run
# as a whole process by peer_bench beside a peer detector), and the sample
# operations and rate converter beside two peer converters (libsamplerate,
# soxr; used by the benchmark only).
if(SNIPORA_BENCH)
  add_executable(document_open_tool ${CMAKE_CURRENT_SOURCE_DIR}/document_open_tool.cpp)
  target_link_libraries(document_open_tool PRIVATE
    snipora_document snipora_document_soundfiles snipora_corvane_sound lum_shell_fake lum_audioport snipora_app_core)
endif()
snipora_bench(document_sample_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_sample_bench.cpp
  LIBS snipora_document lum_shell_fake lum_audioport snipora_app_core samplerate soxr)
