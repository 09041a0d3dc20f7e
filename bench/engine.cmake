# Engine benchmarks: transient analysis against a peer detector, the sampler's
# worst block, and (with the sequencer) the offline renderer.
snipora_bench(engine_transient_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_transient_bench.cpp
  LIBS snipora_engine)
snipora_bench(engine_sampler_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_sampler_bench.cpp
  LIBS snipora_engine)
snipora_bench(engine_exporter_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_exporter_bench.cpp
  LIBS snipora_engine)
