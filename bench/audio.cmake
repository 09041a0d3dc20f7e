# The render callback of the audio path: cost per device block and the
# allocations it makes (none are allowed).
snipora_bench(audio_render_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_render_bench.cpp
  LIBS snipora_engine_audio snipora_app_core lum_shell_fake)
