# VELQ decoding against the flac command-line decoder on the same 60-second
# stereo 24-bit loop; flac is run as a program, nothing of it is linked.
if(SNIPORA_BENCH)
  snipora_bench(slicefiles_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/slicefiles_bench.cpp
    LIBS snipora_engine_slicefiles)
endif()
