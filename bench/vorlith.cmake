# The cost of a failure: raising and catching one, adding context, and turning
# it into a framework's result code as a callback does.
snipora_bench(vorlith_failure_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vorlith_failure_bench.cpp
  LIBS snipora_vorlith)
