# Our WAVE and AIFF libraries against libsndfile on the same 60-second stereo
# 24-bit files; libsndfile is linked here only, as the yardstick.
if(SNIPORA_BENCH)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SNIPORA_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  snipora_bench(wave_aiff_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_aiff_bench.cpp
    LIBS lum_wave lum_aiff PkgConfig::SNIPORA_SNDFILE)
endif()
