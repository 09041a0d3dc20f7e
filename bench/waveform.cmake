# The waveform editor: the float values and the peak table of a 600 s stereo
# loop, and the waveform drawing of the detail view and the navigator.
snipora_bench(waveform_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/waveform_bench.cpp
  LIBS snipora_mainwindow lum_shell_fake lum_audioport snipora_app_core)
