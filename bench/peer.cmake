# Whole-process benchmarks against the peer programs: our small command-line
# tool, the document opener (document.cmake), a libsndfile reader as the peer
# of our file reading, and the driver that runs both sides in alternating
# pairs and prints the ratios.
if(SNIPORA_BENCH)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SNIPORA_PEER_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  add_executable(snipora_bench_tool ${CMAKE_CURRENT_LIST_DIR}/tools/snipora_bench_tool.cpp)
  snipora_gcc12_string_warnings_off(${CMAKE_CURRENT_LIST_DIR}/tools/snipora_bench_tool.cpp)
  target_link_libraries(snipora_bench_tool PRIVATE
    snipora_document_soundfiles snipora_document_export snipora_engine_slicefiles lum_shell_fake snipora_app_core)
  add_executable(sndfile_read_tool ${CMAKE_CURRENT_LIST_DIR}/tools/sndfile_read_tool.cpp)
  target_link_libraries(sndfile_read_tool PRIVATE PkgConfig::SNIPORA_PEER_SNDFILE)
  snipora_bench(peer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/peer_bench.cpp)
  add_dependencies(peer_bench snipora_bench_tool sndfile_read_tool document_open_tool)
endif()
