# Views and layers: composing a screen-sized view tree at scale 2, beside plain Cairo drawing the
# same shapes (the floor any compositor on Cairo stands on).
scriblo_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/UiBench.cpp DEPS scriblo_ui deps::cairo)
# Scrolling a three-column collection of about 60 picture cells on a phone screen: one frame with
# the kept frame (redraw of what changed, cells drawn from their pictures) beside a whole redraw.
scriblo_bench(bench_scroll SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/ScrollBench.cpp DEPS scriblo_ui)
