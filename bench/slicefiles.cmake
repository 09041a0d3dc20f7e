# VELQ decoding in memory, for judging the decoder alone; its comparison with
# the flac command-line decoder is in peer_bench, both as whole processes.
if(SNIPORA_BENCH)
  snipora_bench(slicefiles_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/slicefiles_bench.cpp
    LIBS snipora_engine_slicefiles)
endif()
