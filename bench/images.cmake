# Our PNG glue (lum_png over libpng, scan-line writers, raster bitmaps)
# against QImage loading the same files (Qt's coding, the yardstick, is
# reached through lum_raster_qt_peer).
if(SNIPORA_BENCH)
  snipora_bench(images_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/images_bench.cpp
    LIBS snipora_graphics lum_shell_fake snipora_app_core lum_raster_qt_peer)
endif()
