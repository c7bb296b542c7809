# Frame times of the main road in the real SDL window (under xvfb-run when there is no display): a
# crop zoom, style taps, a slider drag on a 1600 x 1600 photo, the export and a scroll of the home
# grid, each step's median, 99th percentile and worst frame beside the 16.7 ms of a 60 Hz frame.
scriblo_bench(bench_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/WindowFramesBench.cpp
              DEPS scriblo_appdelegate scriblo_archiveclasses scriblo_host scriblo_home scriblo_editor scriblo_panels
                   deps::sdl2)
add_dependencies(bench_window scriblo_resources)
