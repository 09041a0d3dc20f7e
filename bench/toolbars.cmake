# The toolbar rows on the real Qt shell (offscreen): a knob drag step, a row's
# repaint and one idle tick of both meters.
if(SNIPORA_BENCH)
  snipora_bench(toolbars_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolbars_bench.cpp
            ${PROJECT_SOURCE_DIR}/mainwindow/toolbars/tests/ToolbarTestWindow.cpp ${SNIPORA_TEST_ENVIRONMENT_SOURCE}
    LIBS snipora_app lum_controls lum_shell GTest::gtest snipora_app_core)
  target_include_directories(toolbars_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(toolbars_bench PRIVATE SNIPORA_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
