# The render thread's try-lock and the small appends of the memory medium.
snipora_bench(corvane_core_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/corvane_core_bench.cpp
  LIBS snipora_corvane)
