# Our PNG glue (lum_png over libpng, scan-line writers, raster bitmaps)
# against QImage loading the same files; Qt is linked here as the yardstick.
if(SNIPORA_BENCH)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  snipora_bench(images_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/images_bench.cpp
    LIBS snipora_graphics lum_shell_fake snipora_app_core Qt6::Gui)
endif()
