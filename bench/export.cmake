# The AIFF and WAVE export to files on disk against the offline renderer
# alone, on the same loop, interleaved.
snipora_bench(export_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export_bench.cpp
  LIBS snipora_document_export snipora_app_core lum_shell_fake)
